// Decodes a page stream by walking its prefix code one bit at a time. Deliberately plain: it is
// the reference the encoder is checked against, so clarity beats speed here.
#include "Tests/Support/HiScoaDecoder.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace orlix {

// Turns a scrambled, bit-packed stream back into raster bytes and reports the first breach of the
// format as an exception. decodeHiScoa cuts the page into bands of up to 256 lines and calls
// decodeBand for each, which reads code words until an end code and writes literals or copies of
// earlier bytes. One BitSource runs through the whole stream, while the literal cache and the
// distance slots start afresh in each band. After the last band a closing block with end code 1
// must follow, and nothing after that.
const char* faultName(HiScoaFault fault) {
    switch (fault) {
    case HiScoaFault::badGeometry: return "bad geometry";
    case HiScoaFault::truncated: return "truncated stream";
    case HiScoaFault::forbiddenCodeWord: return "forbidden code word 11111111";
    case HiScoaFault::badEndCode: return "bad end code";
    case HiScoaFault::bandTooLong: return "band too long";
    case HiScoaFault::copyBeforeBand: return "copy reaches before the band";
    case HiScoaFault::zeroLengthCopy: return "zero-length copy";
    case HiScoaFault::badEscape: return "long-copy escape without a copy";
    case HiScoaFault::wrongBandLength: return "band of the wrong length";
    case HiScoaFault::badPadding: return "padding not all one-bits";
    case HiScoaFault::missingClosingBlock: return "no closing block";
    case HiScoaFault::trailingBytes: return "bytes after the closing block";
    }
    return "unknown fault";
}

// Keeps the fault, band and offset beside the message so that callers can test them, as
// decodeHiScoa does. A message reads "Hi-SCoA: bad end code in band 2 at bit 64: end code 3".
HiScoaDecodeError::HiScoaDecodeError(HiScoaFault fault, size_t band, size_t bitOffset, const std::string& detail)
    : std::runtime_error(std::string("Hi-SCoA: ") + faultName(fault) + " in band " + std::to_string(band) + " at bit " +
                         std::to_string(bitOffset) + (detail.empty() ? "" : ": " + detail)),
      fault(fault),
      band(band),
      bitOffset(bitOffset) {}

namespace {

// Reads the descrambled stream most significant bit first.
class BitSource {
public:
    explicit BitSource(std::span<const uint8_t> data) : data_(data) {}

    bool atEnd() const { return at_ == data_.size() * 8; }
    size_t position() const { return at_; }
    size_t remaining() const { return data_.size() * 8 - at_; }

    // Throws `truncated` for the current band when the stream has run out.
    unsigned bit(size_t band) {
        if (atEnd()) throw HiScoaDecodeError(HiScoaFault::truncated, band, at_, "stream ends inside a band");
        const uint8_t byte = data_[at_ / 8] ^ 0x43;
        // Bit 0 of the stream is the top bit of byte 0. At position 10 this takes byte 1 and
        // shifts it right by 7 - 2 = 5.
        const unsigned value = (byte >> (7 - at_ % 8)) & 1u;
        ++at_;
        return value;
    }

    // A count of 0 reads nothing and gives 0, which the smallest class of the long-copy escape
    // relies on.
    uint32_t bits(int count, size_t band) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 1) | bit(band);
        return value;
    }

private:
    std::span<const uint8_t> data_;
    size_t at_ = 0;
};

enum class Token { copy0, copy1, copy2, copy3, copy4, cachedLiteral, newLiteral, zeroLiteral, escape, end };

// The code words form a prefix code; the only 8-bit pattern with no meaning is 11111111.
Token readToken(BitSource& in, size_t band) {
    // Kept so that the fault points at the start of the code word and not behind it.
    const size_t start = in.position();
    if (in.bit(band) == 0) return Token::copy0;         // 0
    if (in.bit(band) == 0) return Token::cachedLiteral; // 10
    const uint32_t two = in.bits(2, band);
    if (two == 0b00) return Token::copy1;       // 1100
    if (two == 0b01) return Token::newLiteral;  // 1101
    if (two == 0b10) return Token::copy2;       // 1110
    if (in.bit(band) == 0) return Token::copy3; // 11110
    if (in.bit(band) == 0) return Token::copy4; // 111110
    const uint32_t last = in.bits(2, band);
    if (last == 0b00) return Token::escape;      // 11111100
    if (last == 0b01) return Token::zeroLiteral; // 11111101
    if (last == 0b10) return Token::end;         // 11111110
    throw HiScoaDecodeError(HiScoaFault::forbiddenCodeWord, band, start, "");
}

// Gives -1 for whatever is not a copy. The escape itself is among these, so one escape cannot
// follow another.
int copySlot(Token token) {
    switch (token) {
    case Token::copy0: return 0;
    case Token::copy1: return 1;
    case Token::copy2: return 2;
    case Token::copy3: return 3;
    case Token::copy4: return 4;
    default: return -1;
    }
}

// Numbers 0...127: 111111 is 0; 00, 011, 010 are 1, 2, 3; otherwise k-1 ones, a zero and k bits
// holding 2^(k+1)-1-n.
uint32_t readNumber(BitSource& in, size_t band) {
    if (in.bit(band) == 0) {
        if (in.bit(band) == 0) return 1;
        return in.bit(band) == 1 ? 2 : 3;
    }
    // The first one-bit is already read, so counting starts at 1. Six ones end the number without
    // a zero after them.
    int ones = 1;
    while (ones < 6 && in.bit(band) == 1) ++ones;
    if (ones == 6) return 0;
    const int k = ones + 1;
    const uint32_t stored = in.bits(k, band);
    // The bits are stored inverted. With one leading one, k is 2 and the stored values 0 to 3 give
    // 7 down to 4; with five, k is 6 and the result runs from 127 down to 64.
    return (1u << (k + 1)) - 1 - stored;
}

struct BandState {
    // Index 0 is the most recent literal. A value may be present more than once: the cache starts
    // that way, and a new literal is pushed in without a search.
    std::array<uint8_t, 16> cache{0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xFF,
                                  0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xFF};
    std::array<int64_t, 5> slots{};
};

// Decodes one band into out[0, expected) and returns its end code, 0 or 1.
uint32_t decodeBand(BitSource& in, size_t band, uint8_t* out, size_t expected, size_t lineSize,
                    const HiScoaDistances& dist) {
    BandState state;
    const int64_t line = static_cast<int64_t>(lineSize);
    // The first two distances are relative to the line size, the others are absolute: with lines
    // of 600 bytes and l0 = 8, slot 0 reaches back 608 bytes.
    state.slots = {line + dist.l0, line + dist.l2, dist.l3, dist.l4, dist.l5};
    size_t pos = 0;

    auto emit = [&](uint8_t value, size_t at) {
        if (pos + 1 > expected) {
            throw HiScoaDecodeError(HiScoaFault::bandTooLong, band, at,
                                    "literal past the band's " + std::to_string(expected) + " bytes");
        }
        out[pos++] = value;
    };

    // A full band does not end the loop; the end code must still be read. Each pass consumes bits,
    // so a stream without one ends in a truncated fault.
    for (;;) {
        const size_t at = in.position();
        Token token = readToken(in, band);
        switch (token) {
        case Token::end: {
            const uint32_t code = in.bits(2, band);
            if (code > 1) {
                throw HiScoaDecodeError(HiScoaFault::badEndCode, band, at, "end code " + std::to_string(code));
            }
            // Padding runs to a 32-bit boundary counted from the start of the stream: from
            // position 45, 19 one-bits must follow. A stream that stops before the boundary is
            // reported as truncated.
            while (in.position() % 32 != 0) {
                if (in.bit(band) != 1) {
                    throw HiScoaDecodeError(HiScoaFault::badPadding, band, in.position() - 1, "");
                }
            }
            // Only end code 0 is checked for length here. Code 1 goes back to the caller, which
            // knows whether a closing block was due.
            if (code == 0 && pos != expected) {
                throw HiScoaDecodeError(HiScoaFault::wrongBandLength, band, at,
                                        std::to_string(pos) + " bytes where " + std::to_string(expected) + " were due");
            }
            return code;
        }
        case Token::cachedLiteral: {
            // The index is stored inverted: 1111 means entry 0, the most recent, and 0000 means
            // entry 15. The entry then moves to the front, and those before it shift back by one.
            const size_t index = 15 - in.bits(4, band);
            const uint8_t value = state.cache[index];
            for (size_t i = index; i > 0; --i) state.cache[i] = state.cache[i - 1];
            state.cache[0] = value;
            emit(value, at);
            break;
        }
        case Token::newLiteral:
        case Token::zeroLiteral: {
            const uint8_t value = token == Token::newLiteral ? static_cast<uint8_t>(in.bits(8, band)) : 0;
            for (size_t i = 15; i > 0; --i) state.cache[i] = state.cache[i - 1];
            state.cache[0] = value;
            emit(value, at);
            break;
        }
        default: {
            size_t length = 0;
            if (token == Token::escape) {
                const int cls = static_cast<int>(in.bits(2, band));
                const uint32_t stored = in.bits(cls, band);
                // Class 0 gives 1 block, class 1 gives 2 or 3, class 2 gives 4 to 7 and class 3
                // gives 8 to 15. As there is at least one block, the number that follows may be 0,
                // and the longest copy is 15 * 128 + 127 = 2047 bytes.
                const size_t blocks = ((size_t{2} << cls) - 1) - stored;
                token = readToken(in, band);
                if (copySlot(token) < 0) {
                    throw HiScoaDecodeError(HiScoaFault::badEscape, band, at, "");
                }
                length = blocks * 128 + readNumber(in, band);
            } else {
                length = readNumber(in, band);
                if (length == 0) throw HiScoaDecodeError(HiScoaFault::zeroLengthCopy, band, at, "");
            }
            const int slot = copySlot(token);
            const int64_t distance = state.slots[static_cast<size_t>(slot)];
            // pos counts from the start of this band, so a copy cannot reach into the band before
            // it.
            if (distance < 1 || distance > static_cast<int64_t>(pos)) {
                throw HiScoaDecodeError(HiScoaFault::copyBeforeBand, band, at,
                                        "slot " + std::to_string(slot) + " distance " + std::to_string(distance) +
                                            " at byte " + std::to_string(pos));
            }
            // pos never exceeds expected, so the subtraction cannot wrap around.
            if (length > expected - pos) {
                throw HiScoaDecodeError(HiScoaFault::bandTooLong, band, at,
                                        "copy of " + std::to_string(length) + " past the band's " +
                                            std::to_string(expected) + " bytes");
            }
            // Byte by byte: a copy may overlap the bytes it is producing.
            const size_t from = pos - static_cast<size_t>(distance);
            // With distance 1 and length 5 the last byte is repeated five times, which a memmove
            // would not do.
            for (size_t k = 0; k < length; ++k) out[pos + k] = out[from + k];
            pos += length;
            // The distance just used moves to a slot with a shorter code: slot 4 (six bits) trades
            // with slot 2 (four bits), and slot 1 (four bits) with slot 0 (one bit). This affects
            // later copies only, as the distance was read before.
            if (slot == 4) std::swap(state.slots[2], state.slots[4]);
            if (slot == 1) std::swap(state.slots[0], state.slots[1]);
            break;
        }
        }
    }
}

} // namespace

std::vector<uint8_t> decodeHiScoa(std::span<const uint8_t> stream, size_t lineSize, size_t lineCount,
                                  const HiScoaDistances& distances) {
    constexpr size_t linesPerBand = 256;
    constexpr size_t largestPage = size_t{1} << 30;
    // The zero test must come before the division. Dividing the limit, instead of multiplying
    // lines by bytes, keeps a huge lineCount from overflowing the check.
    if (lineSize == 0 || lineSize > 65535 || lineCount > largestPage / lineSize) {
        throw HiScoaDecodeError(HiScoaFault::badGeometry, 0, 0,
                                std::to_string(lineCount) + " lines of " + std::to_string(lineSize) + " bytes");
    }
    BitSource in(stream);
    std::vector<uint8_t> raster;
    // Rounds up: 300 lines make two bands, of 256 and 44 lines. With no lines there is no band and
    // the stream holds just the closing block.
    const size_t bandCount = (lineCount + linesPerBand - 1) / linesPerBand;
    for (size_t band = 0; band < bandCount; ++band) {
        const size_t lines = std::min(linesPerBand, lineCount - band * linesPerBand);
        const size_t expected = lines * lineSize;
        if (in.atEnd()) {
            throw HiScoaDecodeError(HiScoaFault::missingClosingBlock, band, in.position(),
                                    "stream ends where band " + std::to_string(band) + " was due");
        }
        const size_t start = raster.size();
        // Growing the vector may move its storage, so the pointer for decodeBand is taken
        // afterwards.
        raster.resize(start + expected);
        const size_t at = in.position();
        const uint32_t code = decodeBand(in, band, raster.data() + start, expected, lineSize, distances);
        if (code == 1) {
            throw HiScoaDecodeError(HiScoaFault::wrongBandLength, band, at,
                                    "closing block where band " + std::to_string(band) + " of " +
                                        std::to_string(expected) + " bytes was due");
        }
    }
    if (in.atEnd()) {
        throw HiScoaDecodeError(HiScoaFault::missingClosingBlock, bandCount, in.position(), "");
    }
    const size_t at = in.position();
    // Gives decodeBand a valid pointer; with 0 bytes expected it is never written to.
    uint8_t nothing = 0;
    uint32_t code = 0;
    try {
        code = decodeBand(in, bandCount, &nothing, 0, lineSize, distances);
    } catch (const HiScoaDecodeError& e) {
        // A literal in the closing block arrives as bandTooLong and gets a clearer detail. A copy
        // there fails earlier as copyBeforeBand, since no byte precedes it, and passes on
        // unchanged like the other faults.
        if (e.fault != HiScoaFault::bandTooLong) throw;
        throw HiScoaDecodeError(HiScoaFault::bandTooLong, bandCount, e.bitOffset, "data after the last band");
    }
    if (code == 0) {
        throw HiScoaDecodeError(HiScoaFault::missingClosingBlock, bandCount, at,
                                "an empty band where the closing block was due");
    }
    if (!in.atEnd()) {
        throw HiScoaDecodeError(HiScoaFault::trailingBytes, bandCount, in.position(),
                                std::to_string(in.remaining() / 8) + " bytes");
    }
    return raster;
}

} // namespace orlix
