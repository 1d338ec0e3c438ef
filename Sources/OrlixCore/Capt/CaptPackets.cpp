// Builders of the variable CAPT packets and the raster chunking.
#include "OrlixCore/Capt/CaptPackets.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "OrlixCore/Capt/HiScoaParams.hpp"

namespace orlix::CaptPackets {

// Builds CAPT packets as byte arrays that share one frame: two opcode bytes, low byte first, then
// a 16-bit little-endian total length that includes this 4-byte header. Short packets are written
// out whole. The page-parameter packet starts as a copy of this template and has its geometry and
// compressor bytes overwritten at fixed offsets, so inserting or removing a template byte breaks
// those offsets. A compressed page is split into as many framed chunks as it needs.
const Bytes d0a9Template{
    0xA9, 0xD0, 0x44, 0x00, // D0A9, 68 bytes
    0xA0, 0xD0, 0x2C, 0x00, // D0A0, 44 bytes
    0x00, 0x00, 0x31, 0x2A, 0x02, 0x00, 0x00, 0x00, 0x1F, 0x1F, 0x1F, 0x1F, 0x00, 0x11,
    0x04, 0x00, 0x01, 0x01, 0x02, 0x00, 0x01, 0x00, 0x78, 0x00, 0x60, 0x00, 0x50, 0x02, // bytes per line
    0x78, 0x1A,                                                                         // lines
    0x60, 0x13,                                                                         // paper width px
    0x66, 0x1B,                                                                         // paper height px
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xA4, 0xD0, 0x0C, 0x00,                         // D0A4, 12 bytes
    0x01, 0x04, 0x01, 0x01, 0x00, 0xF9, 0x80, 0x00,                                     // l3 l5 . . l0 l2 l4
    0xA1, 0xD0, 0x04, 0x00,                                                             // D0A1
    0xA2, 0xD0, 0x04, 0x00,                                                             // D0A2
};

// Callers whose value may be negative must first cast it to its 16-bit two's complement form. A
// value of 592 (0x0250) is stored as 50 02.
void put16(Bytes& bytes, size_t pos, int64_t value) {
    assert(value >= 0 && value <= 0xFFFF);
    assert(pos + 1 < bytes.size());
    bytes[pos] = static_cast<uint8_t>(value & 0xFF);
    bytes[pos + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

Bytes A2A0(uint8_t value) { return Bytes{0xA0, 0xA2, 0x0C, 0x00, value, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00}; }

Bytes fire(int64_t page) {
    // The count wraps modulo 65536, and 300 (0x012C) goes out as 2C 01.
    const auto low = static_cast<uint16_t>(page);
    return Bytes{0xA7, 0xE0, 0x06, 0x00, static_cast<uint8_t>(low & 0xFF), static_cast<uint8_t>(low >> 8)};
}

Bytes E0A9(int64_t value) { return Bytes{0xA9, 0xE0, 0x06, 0x00, static_cast<uint8_t>(value & 0xFF), 0x00}; }

Bytes E1A1(int64_t pages, uint8_t phase, uint8_t seq, std::chrono::system_clock::time_point utc) {
    using namespace std::chrono;
    // Zero-filled, so bytes not assigned below go out as 0, including the high length byte at
    // offset 3.
    Bytes p(36, 0);
    p[0] = 0xA1;
    p[1] = 0xE1;
    p[2] = 0x24;
    // Clamping before the cast keeps 256 pages from wrapping to 0; it is sent as 255.
    p[8] = static_cast<uint8_t>(std::clamp<int64_t>(pages, 0, 255));
    p[20] = phase;
    p[21] = 0x01;
    p[22] = seq;
    // Flooring to the day rounds towards the past, so the time of day left over is never negative,
    // even for times before the clock's epoch.
    const auto day = floor<days>(utc);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{floor<seconds>(utc - day)};
    // The civil calendar supplies every component of any representable date; the fallback date of
    // the packet layout is only needed for a calendar that cannot (an invalid result).
    const bool ok = ymd.ok();
    const int year = ok ? static_cast<int>(ymd.year()) : 2026;
    p[28] = static_cast<uint8_t>(year & 0xFF);
    p[29] = static_cast<uint8_t>((year >> 8) & 0xFF);
    p[30] = static_cast<uint8_t>(ok ? static_cast<unsigned>(ymd.month()) : 1);
    p[31] = static_cast<uint8_t>(ok ? static_cast<unsigned>(ymd.day()) : 1);
    p[32] = static_cast<uint8_t>(ok ? hms.hours().count() : 0);
    p[33] = static_cast<uint8_t>(ok ? hms.minutes().count() : 0);
    p[34] = static_cast<uint8_t>(ok ? hms.seconds().count() : 0);
    return p;
}

Bytes pageParams(int64_t lineSize, int64_t lines, int64_t paperWidthPx, int64_t paperHeightPx, const HiScoaParams& hs) {
    assert(lineSize == hs.lineSize);
    assert(hs.l3 >= 0 && hs.l3 <= 255 && hs.l5 >= 0 && hs.l5 <= 255);
    assert(hs.l0 >= -128 && hs.l0 <= 127 && hs.l2 >= -128 && hs.l2 <= 127);
    assert(hs.l4 >= -32768 && hs.l4 <= 32767);
    // Works on a copy, so the shared template stays intact and the bytes not overwritten below
    // keep its values.
    Bytes p = d0a9Template;
    put16(p, 34, lineSize);
    put16(p, 36, lines);
    put16(p, 38, paperWidthPx);
    put16(p, 40, paperHeightPx);
    p[52] = static_cast<uint8_t>(hs.l3);
    p[53] = static_cast<uint8_t>(hs.l5);
    // Signed parameters travel in two's complement; the template's 0xF9 at offset 57 is an l2 of
    // -7.
    p[56] = static_cast<uint8_t>(static_cast<int8_t>(hs.l0));
    p[57] = static_cast<uint8_t>(static_cast<int8_t>(hs.l2));
    // The unsigned cast lets a negative l4 pass the range check in put16: -1 becomes 65535, sent
    // as FF FF.
    put16(p, 58, static_cast<uint16_t>(static_cast<int16_t>(hs.l4)));
    return p;
}

std::vector<Bytes> raster(const Bytes& compressed) {
    std::vector<Bytes> out;
    const size_t n = compressed.size();
    size_t at = 0;
    while (at < n) {
        // At most 65531 payload bytes fit, since the length field also counts the 4 header bytes.
        size_t c = std::min<size_t>(n - at, static_cast<size_t>(maxPacket - headerLength));
        // A remainder of 60 would make the total a multiple of 64. With 60 bytes left, 59 go out
        // in a 63-byte packet and the last byte follows in a 5-byte one. At least 59 bytes remain
        // in c, so the loop still advances.
        if (c % usbPacket == static_cast<size_t>(usbPacket - headerLength)) c -= 1;
        Bytes packet;
        packet.reserve(c + headerLength);
        packet.push_back(0xA0);
        packet.push_back(0xC0);
        packet.push_back(static_cast<uint8_t>((c + headerLength) & 0xFF));
        packet.push_back(static_cast<uint8_t>((c + headerLength) >> 8));
        packet.insert(packet.end(), compressed.begin() + static_cast<ptrdiff_t>(at),
                      compressed.begin() + static_cast<ptrdiff_t>(at + c));
        out.push_back(std::move(packet));
        at += c;
    }
    return out;
}

std::string name(const Bytes& packet) {
    if (packet.size() < 2) return "?";
    char text[8];
    // The opcode is stored low byte first, so the bytes are swapped for printing: A8 A0 reads
    // "A0A8".
    std::snprintf(text, sizeof text, "%02X%02X", packet[1], packet[0]);
    return text;
}

} // namespace orlix::CaptPackets
