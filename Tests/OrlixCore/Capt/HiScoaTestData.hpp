// Helpers for the Hi-SCoA tests: streams spelled as bit strings (so expected bytes read like the
// code words they hold) and rasters of the kinds a page renderer produces, all from fixed seeds.
#pragma once

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::hiscoatest {

using Raster = std::vector<uint8_t>;

// "1101 00000001" -> bytes, scrambled with 0x43; spaces are ignored, the bit count must fill bytes.
inline std::vector<uint8_t> scrambledBits(std::string_view bits) {
    std::vector<uint8_t> out;
    unsigned value = 0;
    int count = 0;
    for (char c : bits) {
        if (c == ' ') continue;
        if (c != '0' && c != '1') throw std::invalid_argument("bit strings hold 0, 1 and spaces");
        value = (value << 1) | unsigned(c == '1');
        if (++count == 8) {
            out.push_back(static_cast<uint8_t>(value ^ 0x43));
            value = 0;
            count = 0;
        }
    }
    if (count != 0) throw std::invalid_argument("bit string does not fill whole bytes");
    return out;
}

inline size_t bitCount(std::string_view bits) {
    size_t n = 0;
    for (char c : bits) n += (c == '0' || c == '1');
    return n;
}

// One band: its code words, the end code word with `endCode`, then 1-bits to a multiple of 32.
inline std::vector<uint8_t> bandBits(std::string_view codes, unsigned endCode = 0) {
    std::string all(codes);
    all += " 11111110 ";
    all += (endCode & 2) ? '1' : '0';
    all += (endCode & 1) ? '1' : '0';
    while (bitCount(all) % 32 != 0) all += '1';
    return scrambledBits(all);
}

inline std::vector<uint8_t> closingBlock() { return {0xBD, 0x3C, 0xBC, 0xBC}; }

inline std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Raster filled(size_t bytes, uint8_t value) { return Raster(bytes, value); }

inline Raster randomRaster(size_t bytes, uint32_t seed) {
    std::mt19937 rng(seed);
    Raster r(bytes);
    for (auto& b : r) b = static_cast<uint8_t>(rng());
    return r;
}

// Each pixel black with probability `density`.
inline Raster sparseRaster(size_t lineSize, size_t lines, double density, uint32_t seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution dot(density);
    Raster r(lineSize * lines, 0);
    for (auto& b : r) {
        for (int bit = 0; bit < 8; ++bit) {
            if (dot(rng)) b |= static_cast<uint8_t>(0x80 >> bit);
        }
    }
    return r;
}

// Rows of text: a small alphabet of glyphs 2 bytes wide and 24 lines high, set in words with
// gaps, line spacing and margins, so long blank runs alternate with repeated shapes.
inline Raster textRaster(size_t lineSize, size_t lines, uint32_t seed) {
    std::mt19937 rng(seed);
    constexpr size_t glyphWidth = 2, glyphHeight = 24, leading = 36, alphabet = 40;
    std::vector<std::vector<uint8_t>> glyphs(alphabet, std::vector<uint8_t>(glyphWidth * glyphHeight));
    for (auto& glyph : glyphs) {
        for (size_t row = 4; row < glyphHeight - 2; ++row) {
            const uint16_t strokes = static_cast<uint16_t>(rng() & rng());
            glyph[row * glyphWidth] = static_cast<uint8_t>(strokes >> 8);
            glyph[row * glyphWidth + 1] = static_cast<uint8_t>(strokes & 0xF0);
        }
    }
    Raster r(lineSize * lines, 0);
    const size_t margin = lineSize / 10;
    for (size_t top = leading; top + glyphHeight <= lines; top += leading) {
        size_t x = margin;
        while (x + glyphWidth + margin <= lineSize) {
            if (rng() % 6 == 0) {
                x += glyphWidth; // a space between words
                continue;
            }
            const auto& glyph = glyphs[rng() % alphabet];
            for (size_t row = 0; row < glyphHeight; ++row) {
                for (size_t c = 0; c < glyphWidth; ++c) r[(top + row) * lineSize + x + c] = glyph[row * glyphWidth + c];
            }
            x += glyphWidth;
        }
    }
    return r;
}

} // namespace orlix::hiscoatest
