/*
 * Settles a page's paper from its size in points: a chosen kind wins, yet the size match still
 * runs to set foreign.
 */
#include "OrlixCore/Job/PagePaper.hpp"

namespace orlix {

PagePaper PagePaper::of(PageSizePt size, std::optional<PaperKind> chosen) {
    const std::optional<CaptPage> matched = CaptPage::match(size.width, size.height);
    if (chosen) return PagePaper{CaptPage::of(*chosen), !matched || matched->paper != *chosen, false};
    if (matched) return PagePaper{*matched, false, false};
    return PagePaper{CaptPage::A4, true, true};
}

} // namespace orlix
