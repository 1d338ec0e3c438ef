// How long one A4 page takes to compress, on one thread and on every core. The renderer compresses
// a page once per coarseness step, so this time is paid several times a page in the worst case.
#include <benchmark/benchmark.h>

#include <random>
#include <thread>

#include <tbb/global_control.h>

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Capt/HiScoa.hpp"

namespace {

using orlix::Bytes;
using orlix::CaptPage;

const size_t lineSize = static_cast<size_t>(CaptPage::A4.lineSize());
const size_t lines = static_cast<size_t>(CaptPage::A4.lines);

Bytes blankPage() { return Bytes(lineSize * lines, 0); }

Bytes randomPage() {
    std::mt19937 rng(1);
    Bytes page(lineSize * lines);
    for (auto& b : page) b = static_cast<uint8_t>(rng());
    return page;
}

// 10-point text at 600 dpi within 1-inch margins: glyphs about 40 x 70 dots from a set of 60
// shapes made of strokes, words of 2 to 9 glyphs, 100 lines from baseline to baseline.
Bytes textPage() {
    std::mt19937 rng(2);
    constexpr size_t glyphBytes = 5, glyphLines = 70, leading = 100, margin = 75, shapes = 60;
    std::vector<Bytes> glyphs(shapes, Bytes(glyphBytes * glyphLines, 0));
    for (auto& g : glyphs) {
        for (int stroke = 0; stroke < 4; ++stroke) {
            const bool vertical = rng() % 2;
            const size_t x = rng() % (glyphBytes * 8 - 6), y = 10 + rng() % (glyphLines - 20);
            const size_t length = 10 + rng() % 40;
            for (size_t t = 0; t < length; ++t) {
                for (size_t w = 0; w < 5; ++w) {
                    const size_t px = vertical ? x + w : std::min(x + t, glyphBytes * 8 - 1);
                    const size_t py = vertical ? std::min(y + t, glyphLines - 1) : y + w;
                    g[py * glyphBytes + px / 8] |= static_cast<uint8_t>(0x80 >> (px % 8));
                }
            }
        }
    }
    Bytes page(lineSize * lines, 0);
    for (size_t top = margin * 8; top + glyphLines + margin * 8 <= lines; top += leading) {
        size_t x = margin;
        while (x + 9 * glyphBytes + margin <= lineSize) {
            const size_t word = 2 + rng() % 8;
            for (size_t i = 0; i < word; ++i, x += glyphBytes) {
                const Bytes& g = glyphs[rng() % shapes];
                for (size_t row = 0; row < glyphLines; ++row) {
                    for (size_t c = 0; c < glyphBytes; ++c)
                        page[(top + row) * lineSize + x + c] = g[row * glyphBytes + c];
                }
            }
            x += glyphBytes; // the space between words
        }
    }
    return page;
}

void encodePage(benchmark::State& state, const Bytes& page) {
    const auto threads = static_cast<size_t>(state.range(0));
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    const auto params = CaptPage::A4.hiScoa();
    orlix::HiScoa::Buffers buffers;
    Bytes out;
    orlix::HiScoa::encode(page, static_cast<int64_t>(lines), params, buffers, out); // warm the job's buffers
    for (auto _ : state) {
        orlix::HiScoa::encode(page, static_cast<int64_t>(lines), params, buffers, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.counters["compressed"] = static_cast<double>(out.size());
    state.counters["threads"] = static_cast<double>(threads);
}

void BM_EncodeA4Blank(benchmark::State& state) {
    static const Bytes page = blankPage();
    encodePage(state, page);
}
void BM_EncodeA4Text(benchmark::State& state) {
    static const Bytes page = textPage();
    encodePage(state, page);
}
void BM_EncodeA4Random(benchmark::State& state) {
    static const Bytes page = randomPage();
    encodePage(state, page);
}

// A fresh call without reused buffers: what a caller pays that keeps nothing between pages.
void BM_EncodeA4TextFresh(benchmark::State& state) {
    static const Bytes page = textPage();
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Bytes out = orlix::HiScoa::encode(page, static_cast<int64_t>(lines), CaptPage::A4.hiScoa());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void threadCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    const auto all = static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    if (all > 1) b->Arg(all);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_EncodeA4Blank)->Apply(threadCounts);
BENCHMARK(BM_EncodeA4Text)->Apply(threadCounts);
BENCHMARK(BM_EncodeA4Random)->Apply(threadCounts);
BENCHMARK(BM_EncodeA4TextFresh)->Apply(threadCounts);

} // namespace
