// Every packet the engine sends to the printer, byte for byte as the firmware wants it, and the
// printable name of any packet or reply for log lines and error texts. Stateless.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "OrlixCore/Capt/CaptLink.hpp"

namespace orlix {

struct HiScoaParams; // OrlixCore/Capt/HiScoaParams.hpp

namespace CaptPackets {

inline constexpr int headerLength = 4;
inline constexpr int maxPacket = 65535; // the largest total length the length field can carry
inline constexpr int usbPacket = 64;    // bulk pipe packet size: no raster packet may be a multiple of it

// Fixed packets, in the order sent on the wire.
inline const Bytes A1A1{0xA1, 0xA1, 0x04, 0x00};
inline const Bytes A0A8{0xA8, 0xA0, 0x04, 0x00};
inline const Bytes A0A1{0xA1, 0xA0, 0x04, 0x00};
inline const Bytes E0A0{0xA0, 0xE0, 0x04, 0x00};
inline const Bytes A2A1{0xA1, 0xA2, 0x04, 0x00};
inline const Bytes A2A2{0xA2, 0xA2, 0x04, 0x00};
inline const Bytes E0A2{0xA2, 0xE0, 0x04, 0x00};
inline const Bytes E0A3{0xA3, 0xE0, 0x04, 0x00};
inline const Bytes E0A4{0xA4, 0xE0, 0x04, 0x00};
inline const Bytes E0A6{0xA6, 0xE0, 0x04, 0x00};
inline const Bytes C0A4{0xA4, 0xC0, 0x04, 0x00};
inline const Bytes E0A5{0xA5, 0xE0, 0x14, 0x00, 0xEE, 0xDB, 0xEA, 0xAD, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
inline const Bytes E1A2Zero{0xA2, 0xE1, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
inline const Bytes E1A2Suspend{0xA2, 0xE1, 0x10, 0x00, 0x00, 0x00, 0x06, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
inline const Bytes E1A2PaperSettle{0xA2, 0xE1, 0x10, 0x00, 0x00, 0x00, 0x01, 0x02,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};

// The page-parameter packet of an A4 page with the standard compressor parameters; every D0A9 is a
// copy of it with the geometry and compressor bytes overwritten.
extern const Bytes d0a9Template;

// Job phases carried at offset 20 of the job header.
inline constexpr uint8_t phaseDeclare = 1;
inline constexpr uint8_t phaseRedeclare = 2;
inline constexpr uint8_t phaseCancel = 4;
inline constexpr uint8_t phaseFinalize = 6;

// Opens a job (value 0) or settles one (the low byte of the printer's job counter).
Bytes A2A0(uint8_t value);
// Orders the printer to print the next page; page is the running fire count of the scope.
Bytes fire(int64_t page);
// Closes a job on the printer; value is the printer's job counter (its low byte is sent).
Bytes E0A9(int64_t value);
// The 36-byte job header; pages is clamped to 0...255, the date is written in UTC.
Bytes E1A1(int64_t pages, uint8_t phase, uint8_t seq, std::chrono::system_clock::time_point utc);
// The page-parameter packet for a raster geometry and compressor parameters.
Bytes pageParams(int64_t lineSize, int64_t lines, int64_t paperWidthPx, int64_t paperHeightPx, const HiScoaParams& hs);
// The C0A0 chunks that carry a compressed page, in order; no chunk's total length is a multiple of
// usbPacket, so no bulk transfer ends exactly on a USB packet boundary.
std::vector<Bytes> raster(const Bytes& compressed);
// The opcode, high byte first, in upper-case hexadecimal ("A0A8"); "?" for fewer than 2 bytes.
std::string name(const Bytes& packet);

// Writes value little-endian at pos; value must fit 16 bits and both bytes lie inside the array.
void put16(Bytes& bytes, size_t pos, int64_t value);

} // namespace CaptPackets
} // namespace orlix
