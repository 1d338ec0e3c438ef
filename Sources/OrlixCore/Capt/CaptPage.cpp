// Page matching, and the page-parameter packet of a geometry (its layout lives with the packets).
#include "OrlixCore/Capt/CaptPage.hpp"

#include <cmath>

#include "OrlixCore/Capt/CaptPackets.hpp"

namespace orlix {

const std::array<CaptPage, 5>& CaptPage::all() {
    static constexpr std::array<CaptPage, 5> pages{A4, A5, B5, Letter, Legal};
    return pages;
}

const CaptPage& CaptPage::of(PaperKind kind) { return all()[static_cast<size_t>(kind)]; }

std::optional<CaptPage> CaptPage::match(double widthPt, double heightPt) {
    // fmin/fmax would quietly drop a NaN side, so an unmeasurable page matches nothing.
    if (std::isnan(widthPt) || std::isnan(heightPt)) return std::nullopt;
    // A landscape page prints on the same sheet as its portrait form.
    const double shortSide = std::fmin(widthPt, heightPt);
    const double longSide = std::fmax(widthPt, heightPt);
    for (const CaptPage& page : all()) {
        if (std::fabs(shortSide - page.paperWidthPt) <= 3.0 && std::fabs(longSide - page.paperHeightPt) <= 3.0) {
            return page;
        }
    }
    return std::nullopt;
}

Bytes CaptPage::pageParams() const {
    return CaptPackets::pageParams(lineSize(), lines, paperWidthPx, paperHeightPx, hiScoa());
}

} // namespace orlix
