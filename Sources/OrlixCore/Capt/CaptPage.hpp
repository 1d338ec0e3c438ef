// The five fixed paper geometries at 600 dpi, and a compressed page ready to send.
// The renderer draws into a geometry's raster; the session announces the same geometry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "OrlixCore/Capt/CaptLink.hpp"
#include "OrlixCore/Capt/HiScoaParams.hpp"
#include "OrlixCore/Capt/PaperKind.hpp"

namespace orlix {

struct CaptPage {
    PaperKind paper = PaperKind::A4;
    int64_t widthPx = 0;      // printable raster width, a multiple of 8
    int64_t lines = 0;        // printable raster height in lines
    int64_t paperWidthPx = 0; // whole sheet at 600 dpi, portrait
    int64_t paperHeightPx = 0;
    double paperWidthPt = 0; // whole sheet in points, portrait; what pages are matched against
    double paperHeightPt = 0;

    static constexpr int64_t dpi = 600;
    static constexpr int64_t maxWidthPx = 4736;

    static const CaptPage A4;
    static const CaptPage A5;
    static const CaptPage B5;
    static const CaptPage Letter;
    static const CaptPage Legal;

    constexpr int64_t lineSize() const { return widthPx / 8; }
    constexpr int64_t rasterBytes() const { return lineSize() * lines; }
    constexpr int64_t originXPx() const { return (paperWidthPx - widthPx) / 2; }
    constexpr int64_t originYPx() const { return (paperHeightPx - lines) / 2; }
    constexpr HiScoaParams hiScoa() const { return HiScoaParams::standard(lineSize()); }

    // The five geometries in PaperKind order.
    static const std::array<CaptPage, 5>& all();
    static const CaptPage& of(PaperKind kind);

    // The paper a page of this size (in points, either orientation) prints on; none when no
    // paper lies within 3 points on both sides.
    static std::optional<CaptPage> match(double widthPt, double heightPt);

    // The 68-byte page-parameter packet announcing this geometry with the standard distances.
    Bytes pageParams() const;

    friend constexpr bool operator==(const CaptPage&, const CaptPage&) = default;
};

inline constexpr CaptPage CaptPage::A4{PaperKind::A4, 4736, 6776, 4960, 7014, 595.28, 841.89};
inline constexpr CaptPage CaptPage::A5{PaperKind::A5, 3264, 4722, 3496, 4960, 419.53, 595.28};
inline constexpr CaptPage CaptPage::B5{PaperKind::B5, 4064, 5832, 4299, 6070, 515.91, 728.5};
inline constexpr CaptPage CaptPage::Letter{PaperKind::Letter, 4736, 6362, 5100, 6600, 612, 792};
inline constexpr CaptPage CaptPage::Legal{PaperKind::Legal, 4736, 8162, 5100, 8400, 612, 1008};

// One compressed page and the geometry it was rendered for.
struct CaptPageData {
    CaptPage page;
    Bytes compressed; // the page's Hi-SCoA stream

    CaptPageData(const CaptPage& page, Bytes compressed) : page(page), compressed(std::move(compressed)) {}

    friend bool operator==(const CaptPageData&, const CaptPageData&) = default;
};

} // namespace orlix
