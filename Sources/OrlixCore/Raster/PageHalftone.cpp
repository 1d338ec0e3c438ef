// The halftone. Step 0 (the page of nearly every print) is one pass: per line,
// 32-pixel blocks of gray compared against a matrix row already run backwards
// through the tone curve, packed to bits. Coarser steps sum toned values per
// cell. Cell rows run in parallel; each writes only its own lines, so the
// raster does not depend on how the work is split.
#include "OrlixCore/Raster/PageHalftone.hpp"

#include "OrlixCore/Raster/BlueNoise.hpp"
#include "OrlixCore/Raster/Simd.hpp"
#include "OrlixCore/Raster/StrokeWeight.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace orlix {

namespace {

// The last pixels of a row, fewer than 32, from x on.
void thresholdTail(const uint8_t* src, const uint8_t* thresholds, int64_t x, int64_t width, uint8_t* out) {
    if (x < width) {
        uint8_t mask[32];
        for (int64_t i = 0; x + i < width; ++i) mask[i] = src[x + i] <= thresholds[i] ? 0xFF : 0;
        simd::packBitsTail(mask, width - x, out + x / 8);
    }
}

// Compares a row against a 32-entry threshold row: a dot where the value is at
// most the threshold.
void thresholdRowPlain(const uint8_t* src, const uint8_t* thresholds, int64_t width, uint8_t* out) {
    using namespace simd;
    const simd::Block t = load(thresholds);
    int64_t x = 0;
    for (; x + 32 <= width; x += 32) packBits(le(load(src + x), t), out + x / 8);
    thresholdTail(src, thresholds, x, width, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, 32 pixels a step in one register where the processor has AVX2: the bytes of each group
// of eight are reversed before their top bits are gathered, so that the leftmost pixel lands in
// the top bit of its byte with no bit shuffling after.
__attribute__((target("avx2"))) void thresholdRowAvx2(const uint8_t* src, const uint8_t* thresholds, int64_t width,
                                                      uint8_t* out) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(thresholds));
    const __m256i mirror = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                            0, 15, 14, 13, 12, 11, 10, 9, 8);
    int64_t x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i dot = _mm256_cmpeq_epi8(_mm256_min_epu8(v, t), v);
        const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_shuffle_epi8(dot, mirror)));
        std::memcpy(out + x / 8, &bits, 4); // little-endian: pixels 0..7 land in the first byte
    }
    thresholdTail(src, thresholds, x, width, out);
}

#endif

void thresholdRow(const uint8_t* src, const uint8_t* thresholds, int64_t width, uint8_t* out) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) {
        thresholdRowAvx2(src, thresholds, width, out);
        return;
    }
#endif
    thresholdRowPlain(src, thresholds, width, out);
}

// Adds the toned values of one line to the sums of its cells of K columns
// (first: the sums start from this line).
template <int K>
void addCells(const uint8_t* src, const uint8_t* curve, int64_t width, bool first, uint32_t* sums) {
    for (int64_t c = 0; c < width / K; ++c) {
        uint32_t sum = first ? 0 : sums[c];
        for (int j = 0; j < K; ++j) sum += curve[src[c * K + j]];
        sums[c] = sum;
    }
}

void addCells(const uint8_t* src, const uint8_t* curve, int64_t width, int64_t k, bool first, uint32_t* sums) {
    for (int64_t c = 0; c < width / k; ++c) {
        uint32_t sum = first ? 0 : sums[c];
        for (int64_t j = 0; j < k; ++j) sum += curve[src[c * k + j]];
        sums[c] = sum;
    }
}

// Per pixel column, 0xFF where its cell of K columns gets a dot. The common
// cell sides get their own copies so the inner loops unroll.
template <int K>
void markCells(const uint32_t* sums, const uint64_t* limit, int64_t width, uint8_t* cellBit) {
    for (int64_t c = 0; c < width / K; ++c) {
        const uint8_t bit = sums[c] < limit[c & 31] ? 0xFF : 0;
        for (int j = 0; j < K; ++j) cellBit[c * K + j] = bit;
    }
}

void markCells(const uint32_t* sums, const uint64_t* limit, int64_t width, int64_t k, uint8_t* cellBit) {
    for (int64_t c = 0; c < width / k; ++c) {
        const uint8_t bit = sums[c] < limit[c & 31] ? 0xFF : 0;
        for (int64_t j = 0; j < k; ++j) cellBit[c * k + j] = bit;
    }
}

} // namespace

void Halftoner::load(const PlacedPage& page, const Tone& tone) {
    const int64_t width = page.width(), lines = page.lines();
    assert(static_cast<int64_t>(page.gray.size()) >= width * lines);
    width_ = width;
    lines_ = lines;
    gray_ = page.gray.data();
    rowSource_.resize(static_cast<size_t>(lines));
    weighed_ = tone.darkness == 0;
    if (weighed_)
        for (int64_t y = 0; y < lines; ++y) rowSource_[y] = page.gray.data() + y * width;
    else if (weighted_.size() < static_cast<size_t>(width * lines))
        weighted_.resize(static_cast<size_t>(width * lines));
    loadTone(tone);
}

void Halftoner::load(std::span<const uint8_t* const> rows, int64_t width, const Tone& tone) {
    assert(tone.darkness == 0);
    width_ = width;
    lines_ = static_cast<int64_t>(rows.size());
    gray_ = nullptr;
    paper_.assign(static_cast<size_t>(width), 255);
    rowSource_.resize(rows.size());
    for (size_t y = 0; y < rows.size(); ++y) rowSource_[y] = rows[y] ? rows[y] : paper_.data();
    weighed_ = true;
    loadTone(tone);
}

void Halftoner::loadTone(const Tone& tone) {
    tone_ = tone;
    const auto& c = tone.curve;
    direct_ = c[0] == 0 && c[255] == 255 && std::is_sorted(c.begin(), c.end());
    if (direct_) {
        // reach[t]: the largest gray value whose toned value is at most t.
        std::array<uint8_t, 256> reach{};
        int u = 0;
        for (int t = 0; t < 256; ++t) {
            while (u < 255 && c[u + 1] <= t) ++u;
            reach[t] = static_cast<uint8_t>(u);
        }
        for (size_t i = 0; i < directTable_.size(); ++i) directTable_[i] = reach[BlueNoise::table[i]];
        blackUpTo_ = reach[0];
        whiteFrom_ = static_cast<uint8_t>(reach[254] + 1); // reach[254] < 255 because the curve ends at 255
    }
}

void Halftoner::weighLines(int64_t from, int64_t to) {
    const int64_t width = width_, lines = lines_;
    const uint8_t* gray = gray_;
    auto weigh = [&](int64_t y, bool changes) {
        if (changes) {
            StrokeWeight::weigh(gray, width, lines, tone_, y, weighted_.data() + y * width);
            rowSource_[y] = weighted_.data() + y * width;
        } else {
            rowSource_[y] = gray + y * width;
        }
    };
    if (tone_.darkness > 0) {
        // Thickening touches a row only when it or a row next to it has ink;
        // the ink of each row is looked for once.
        bool above = from > 0 && StrokeWeight::hasInk(gray, width, from - 1);
        bool here = StrokeWeight::hasInk(gray, width, from);
        for (int64_t y = from; y < to; ++y) {
            const bool below = y + 1 < lines && StrokeWeight::hasInk(gray, width, y + 1);
            weigh(y, above || here || below);
            above = here;
            here = below;
        }
    } else {
        for (int64_t y = from; y < to; ++y) weigh(y, StrokeWeight::hasInk(gray, width, y));
    }
}

void Halftoner::fineRow(int64_t y, Scratch& scratch, uint8_t* out) const {
    const int64_t width = width_;
    const size_t noise = static_cast<size_t>((y & 31) * 32);
    if (direct_) {
        // Paper gets no dot whatever the threshold: a row of paper (most rows of a text page)
        // only needs to be seen to be paper, not compared.
        if (!simd::anyAtMost(rowSource_[y], width, static_cast<uint8_t>(whiteFrom_ - 1)))
            std::memset(out, 0, static_cast<size_t>(width / 8));
        else thresholdRow(rowSource_[y], &directTable_[noise], width, out);
        return;
    }
    // A curve that falls somewhere: tone the row first, then compare.
    uint8_t* toned = scratch.toned.data();
    const uint8_t* src = rowSource_[y];
    for (int64_t x = 0; x < width; ++x) toned[x] = tone_.curve[src[x]];
    thresholdRow(toned, &BlueNoise::table[noise], width, out);
}

void Halftoner::coarseRow(int64_t r, Coarseness step, Scratch& scratch, uint8_t* out) const {
    using namespace simd;
    const int64_t width = width_, lines = lines_, k = step.cell, lineSize = width / 8;
    const int64_t first = r * k, n = std::min(lines, first + k) - first;
    const uint8_t* curve = tone_.curve.data();

    // Toned values summed per cell, line by line: one accumulator per cell.
    uint32_t* sums = scratch.sums.data();
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t* src = rowSource_[first + i];
        if (k == 2) addCells<2>(src, curve, width, i == 0, sums);
        else if (k == 4) addCells<4>(src, curve, width, i == 0, sums);
        else addCells(src, curve, width, k, i == 0, sums);
    }

    // A cell gets a dot when its threshold reaches the mean, the mean being
    // sum / (k n) with the remainder dropped: threshold >= mean exactly when
    // sum < (threshold + 1) k n, which needs no division.
    const uint64_t area = static_cast<uint64_t>(k * n);
    const uint8_t* noise = &BlueNoise::table[static_cast<size_t>((r & 31) * 32)];
    uint64_t limit[32];
    for (int i = 0; i < 32; ++i) limit[i] = (static_cast<uint64_t>(noise[i]) + 1) * area;
    uint8_t* cellBit = scratch.cellBit.data();
    if (k == 2) markCells<2>(sums, limit, width, cellBit);
    else if (k == 4) markCells<4>(sums, limit, width, cellBit);
    else markCells(sums, limit, width, k, cellBit);

    const int64_t blocks = width / 32 * 32;
    if (step.whole) {
        uint8_t* row = out + first * lineSize;
        for (int64_t x = 0; x < blocks; x += 32) packBits(simd::load(cellBit + x), row + x / 8);
        packBitsTail(cellBit + blocks, width - blocks, row + blocks / 8);
        for (int64_t i = 1; i < n; ++i) std::memcpy(row + i * lineSize, row, static_cast<size_t>(lineSize));
        return;
    }
    // Pure white stays paper and pure black stays a dot, whatever the cell says.
    // With the usual curve those are the gray values up to blackUpTo_ and from
    // whiteFrom_; otherwise the line is toned first and its values compared.
    const Block white = splat(direct_ ? whiteFrom_ : 255), black = splat(direct_ ? blackUpTo_ : 0);
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t* line = rowSource_[first + i];
        if (!direct_) {
            uint8_t* toned = scratch.toned.data();
            for (int64_t x = 0; x < width; ++x) toned[x] = curve[line[x]];
            line = toned;
        }
        uint8_t* row = out + (first + i) * lineSize;
        int64_t x = 0;
        for (; x < blocks; x += 32) {
            const Block v = simd::load(line + x);
            packBits(andNot(simd::load(cellBit + x), ge(v, white)) | le(v, black), row + x / 8);
        }
        if (x < width) {
            uint8_t mask[32];
            for (int64_t j = 0; x + j < width; ++j) {
                const uint8_t t = direct_ ? line[x + j] : curve[line[x + j]];
                const bool isBlack = direct_ ? t <= blackUpTo_ : t == 0;
                const bool isWhite = direct_ ? t >= whiteFrom_ : t == 255;
                mask[j] = isBlack ? 0xFF : isWhite ? 0 : cellBit[x + j];
            }
            packBitsTail(mask, width - x, row + x / 8);
        }
    }
}

struct Halftoner::Workers {
    tbb::enumerable_thread_specific<Scratch> each;
};

Halftoner::Halftoner() : scratch_(std::make_unique<Workers>()) {}
Halftoner::~Halftoner() = default;
Halftoner::Halftoner(Halftoner&&) noexcept = default;
Halftoner& Halftoner::operator=(Halftoner&&) noexcept = default;

void Halftoner::bits(Coarseness step, std::span<uint8_t> out) {
    assert(!rowSource_.empty() || lines_ == 0);
    const int64_t width = width_, lines = lines_, k = step.cell;
    assert(k >= 1 && width % 8 == 0 && width % k == 0);
    assert(static_cast<int64_t>(out.size()) == lines * (width / 8));
    const int64_t cellRows = (lines + k - 1) / k;
    // About 16 lines a task: enough work to share out, few enough that freshly
    // weighted lines are still in cache when they are halftoned.
    const int64_t grain = std::max<int64_t>(1, 16 / k);
    const bool weigh = !weighed_;
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, cellRows, grain),
        [&](const tbb::blocked_range<int64_t>& range) {
            Scratch& scratch = scratch_->each.local();
            if (static_cast<int64_t>(scratch.toned.size()) < width) scratch.toned.resize(static_cast<size_t>(width));
            if (k > 1 && static_cast<int64_t>(scratch.sums.size()) < width) {
                scratch.sums.resize(static_cast<size_t>(width));
                scratch.cellBit.resize(static_cast<size_t>(width));
            }
            if (weigh) weighLines(range.begin() * k, std::min(lines, range.end() * k));
            for (int64_t r = range.begin(); r < range.end(); ++r) {
                if (k == 1) fineRow(r, scratch, out.data() + r * (width / 8));
                else coarseRow(r, step, scratch, out.data());
            }
        },
        tbb::simple_partitioner());
    weighed_ = true;
}

void Halftoner::fineLines(int64_t from, std::span<const uint8_t* const> rows, std::span<uint8_t> out) {
    const int64_t to = from + static_cast<int64_t>(rows.size());
    // Rows loaded as rows are never weighed (darkness 0), so no line depends on its neighbours.
    assert(weighed_ && gray_ == nullptr && from >= 0 && to <= lines_ && width_ % 8 == 0);
    assert(static_cast<int64_t>(out.size()) == lines_ * (width_ / 8));
    for (size_t i = 0; i < rows.size(); ++i)
        rowSource_[static_cast<size_t>(from) + i] = rows[i] ? rows[i] : paper_.data();
    // On the calling thread: pieces come from page workers, which keep the cores busy between them.
    Scratch& scratch = scratch_->each.local();
    if (static_cast<int64_t>(scratch.toned.size()) < width_) scratch.toned.resize(static_cast<size_t>(width_));
    const int64_t lineSize = width_ / 8;
    for (int64_t y = from; y < to; ++y) fineRow(y, scratch, out.data() + y * lineSize);
}

namespace PageHalftone {

std::vector<uint8_t> bits(const PlacedPage& page, const Tone& tone, Coarseness step) {
    std::vector<uint8_t> out(static_cast<size_t>(page.lines() * (page.width() / 8)));
    Halftoner halftoner;
    halftoner.load(page, tone);
    halftoner.bits(step, out);
    return out;
}

} // namespace PageHalftone

} // namespace orlix
