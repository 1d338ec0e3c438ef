// The paper a document page prints on: the one the person chose for the job, else the one the page
// matches, else A4 (marked as another size).
#pragma once

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Capt/PaperKind.hpp"
#include "OrlixCore/Job/PageDocument.hpp"

#include <optional>

namespace orlix {

struct PagePaper {
    CaptPage page = CaptPage::A4;
    bool foreign = false;   // the page is not of this paper's size (one larger than it is fitted to it)
    bool otherSize = false; // the page matched no paper and nobody chose one: printed on A4

    static PagePaper of(PageSizePt size, std::optional<PaperKind> chosen);
};

} // namespace orlix
