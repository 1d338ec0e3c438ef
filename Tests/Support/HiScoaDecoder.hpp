// A Hi-SCoA decoder for tests and the test printer: it turns a page stream back into the 1-bit
// raster, so what the engine sends can be checked against what it meant to print. Written from the
// stream format alone and sharing nothing with the engine's encoder, so a fault in one is not
// mirrored by the other. Input is untrusted: every malformed stream ends in HiScoaDecodeError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orlix {

enum class HiScoaFault {
    badGeometry,         // line size or line count the printer cannot take
    truncated,           // the stream ends inside a band or before a band's padding is done
    forbiddenCodeWord,   // 11111111 where a code word was due
    badEndCode,          // end code 2 or 3, or 1 where a band was due
    bandTooLong,         // a literal or copy would run past the band's last byte
    copyBeforeBand,      // a copy reaching before the band's first byte
    zeroLengthCopy,      // a copy of no bytes outside the long-copy form
    badEscape,           // the long-copy escape not followed by a copy code word
    wrongBandLength,     // a band ending short of its line count
    badPadding,          // padding after an end code that is not all 1-bits
    missingClosingBlock, // the stream ends without the closing block
    trailingBytes,       // bytes after the closing block
};

const char* faultName(HiScoaFault fault);

struct HiScoaDecodeError : std::runtime_error {
    HiScoaDecodeError(HiScoaFault fault, size_t band, size_t bitOffset, const std::string& detail);
    HiScoaFault fault;
    size_t band;      // band index where it went wrong (the band count for the closing block)
    size_t bitOffset; // position in the stream, in bits
};

// The back-reference distances a stream was made with, as the page parameters announce them.
struct HiScoaDistances {
    int64_t l0 = 0;
    int64_t l2 = -7;
    int64_t l3 = 1;
    int64_t l4 = 128;
    int64_t l5 = 4;
};

// Decodes a whole page stream of `lineCount` lines of `lineSize` bytes; returns lineSize x lineCount
// raster bytes. Throws HiScoaDecodeError on any malformed stream.
std::vector<uint8_t> decodeHiScoa(std::span<const uint8_t> stream, size_t lineSize, size_t lineCount,
                                  const HiScoaDistances& distances = {});

} // namespace orlix
