// Page matching and the page-parameter packet of a geometry.
#include "OrlixCore/Capt/CaptPage.hpp"

#include <cassert>
#include <cmath>

namespace orlix {

namespace {

// Page-parameter packet D0A9 as the printer expects it for an A4 page with the standard
// distances; a page changes only the geometry and distance bytes.
constexpr std::array<uint8_t, 68> pageParamsTemplate{
    0xA9, 0xD0, 0x44, 0x00,                                                       // D0A9, 68 bytes
    0xA0, 0xD0, 0x2C, 0x00,                                                       // D0A0, 44 bytes
    0x00, 0x00, 0x31, 0x2A, 0x02, 0x00, 0x00, 0x00, 0x1F, 0x1F, 0x1F, 0x1F, 0x00,
    0x11, 0x04, 0x00, 0x01, 0x01, 0x02, 0x00, 0x01, 0x00, 0x78, 0x00, 0x60, 0x00,
    0x50, 0x02,                                                                   // bytes per line
    0x78, 0x1A,                                                                   // lines
    0x60, 0x13,                                                                   // paper width px
    0x66, 0x1B,                                                                   // paper height px
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0xA4, 0xD0, 0x0C, 0x00,                                                       // D0A4, 12 bytes
    0x01,                                                                         // l3
    0x04,                                                                         // l5
    0x01, 0x01,
    0x00,                                                                         // l0
    0xF9,                                                                         // l2
    0x80, 0x00,                                                                   // l4
    0xA1, 0xD0, 0x04, 0x00,                                                       // D0A1, empty
    0xA2, 0xD0, 0x04, 0x00,                                                       // D0A2, empty
};

void put16(Bytes& packet, size_t at, int64_t value) {
    assert(value >= 0 && value <= 0xFFFF);
    assert(at + 1 < packet.size());
    packet[at] = static_cast<uint8_t>(value & 0xFF);
    packet[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

const std::array<CaptPage, 5>& CaptPage::all() {
    static constexpr std::array<CaptPage, 5> pages{A4, A5, B5, Letter, Legal};
    return pages;
}

const CaptPage& CaptPage::of(PaperKind kind) {
    return all()[static_cast<size_t>(kind)];
}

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
    const HiScoaParams hs = hiScoa();
    Bytes packet(pageParamsTemplate.begin(), pageParamsTemplate.end());
    put16(packet, 34, lineSize());
    put16(packet, 36, lines);
    put16(packet, 38, paperWidthPx);
    put16(packet, 40, paperHeightPx);
    packet[52] = static_cast<uint8_t>(hs.l3);
    packet[53] = static_cast<uint8_t>(hs.l5);
    packet[56] = static_cast<uint8_t>(static_cast<int8_t>(hs.l0));
    packet[57] = static_cast<uint8_t>(static_cast<int8_t>(hs.l2));
    put16(packet, 58, static_cast<uint16_t>(static_cast<int16_t>(hs.l4)));
    return packet;
}

} // namespace orlix
