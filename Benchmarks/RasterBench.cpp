// The raster pipeline on an A4 page (4736 x 6776 placed, 32 MB of gray in,
// 4 MB of bits out): placement, the tone curve and the halftone at every step
// of the ladder, on one thread and on all cores, beside a plain 32 MB copy
// that marks the memory-bandwidth floor. Buffers are made once and reused, as
// the job does, so page faults are not what gets measured.
#include "OrlixCore/Raster/PageHalftone.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"
#include "OrlixCore/Raster/Tone.hpp"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace orlix;

enum Content { text, photo, blank };
const char* const contentNames[] = {"text", "photo", "blank"};

// A page as the page source draws it at 600 dpi: 4961 x 7016 pixels.
constexpr int64_t renderW = 4961, renderH = 7016;

GrayImage render(Content content) {
    GrayImage img = GrayImage::blank(renderW, renderH);
    std::mt19937 rng(42);
    if (content == photo) {
        for (int64_t y = 0; y < renderH; ++y)
            for (int64_t x = 0; x < renderW; ++x) {
                const double v = 128 + 90 * std::sin(x / 310.0) * std::cos(y / 270.0) + 30 * std::sin((x + y) / 45.0);
                img.row(y)[x] = static_cast<uint8_t>(std::clamp(v + static_cast<int>(rng() % 17) - 8, 0.0, 255.0));
            }
    } else if (content == text) {
        // Lines of glyph-like strokes, 3.5 mm high, with anti-aliased edges,
        // inside 20 mm margins.
        for (int64_t top = 470; top + 100 < renderH - 470; top += 150)
            for (int64_t left = 470; left + 50 < renderW - 470; left += 58) {
                if (rng() % 7 == 0) continue; // a space
                for (int s = 0; s < 3; ++s) {
                    const bool vertical = rng() % 2;
                    const int64_t x0 = left + static_cast<int64_t>(rng() % 40),
                                  y0 = top + static_cast<int64_t>(rng() % 80);
                    const int64_t w = vertical ? 7 : 30, h = vertical ? 40 : 7;
                    for (int64_t y = y0 - 1; y <= std::min(y0 + h, top + 100); ++y)
                        for (int64_t x = x0 - 1; x <= std::min(x0 + w, left + 50); ++x) {
                            const bool edge = y < y0 || x < x0 || y == y0 + h || x == x0 + w;
                            uint8_t& p = img.row(y)[x];
                            p = std::min<uint8_t>(p, edge ? 140 : 0);
                        }
                }
            }
    }
    return img;
}

const GrayImage& rendered(Content content) {
    static std::map<Content, std::unique_ptr<GrayImage>> cache;
    auto& slot = cache[content];
    if (!slot) slot = std::make_unique<GrayImage>(render(content));
    return *slot;
}

const PlacedPage& placed(Content content) {
    static std::map<Content, std::unique_ptr<PlacedPage>> cache;
    auto& slot = cache[content];
    if (!slot)
        slot = std::make_unique<PlacedPage>(PlacedPage::place(rendered(content), CaptPage::A4, PlaceMode::actual, 5.0));
    return *slot;
}

int threadsFor(int64_t arg) { return arg == 0 ? tbb::info::default_concurrency() : static_cast<int>(arg); }

constexpr int64_t pageBytes = 4736 * 6776;

// The floor: one 32 MB copy between two warm buffers.
void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> a(pageBytes, 1), b(pageBytes, 2);
    const int threads = threadsFor(state.range(0));
    tbb::task_arena arena(threads);
    for (auto _ : state) {
        if (threads == 1) {
            std::memcpy(b.data(), a.data(), pageBytes);
        } else {
            arena.execute([&] {
                tbb::parallel_for(tbb::blocked_range<int64_t>(0, 6776, 16), [&](const tbb::blocked_range<int64_t>& r) {
                    std::memcpy(b.data() + r.begin() * 4736, a.data() + r.begin() * 4736,
                                static_cast<size_t>(r.size() * 4736));
                });
            });
        }
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pageBytes);
}
BENCHMARK(BM_Memcpy)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// args: content, mode (0 actual, 1 fit), threads (0 = all cores)
void BM_Place(benchmark::State& state) {
    const auto content = static_cast<Content>(state.range(0));
    const PlaceMode mode = state.range(1) == 0 ? PlaceMode::actual : PlaceMode::fit;
    const GrayImage& img = rendered(content);
    tbb::task_arena arena(threadsFor(state.range(2)));
    Placer placer;
    PlacedPage out;
    arena.execute([&] { placer.place(img, CaptPage::A4, mode, 5.0, out); }); // the job's first page
    for (auto _ : state) {
        arena.execute([&] { placer.place(img, CaptPage::A4, mode, 5.0, out); });
        benchmark::DoNotOptimize(out.gray.data());
    }
    state.SetBytesProcessed(state.iterations() * pageBytes);
    state.SetLabel(std::string(contentNames[content]) + (mode == PlaceMode::fit ? " fit" : " actual"));
}
BENCHMARK(BM_Place)
    ->ArgNames({"content", "fit", "threads"})
    ->ArgsProduct({{text, photo, blank}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Tone(benchmark::State& state) {
    int64_t d = -5;
    for (auto _ : state) {
        Tone tone(d, Tone::defaultWhitePoint);
        benchmark::DoNotOptimize(tone.curve.data());
        d = d == 5 ? -5 : d + 1;
    }
}
BENCHMARK(BM_Tone);

// args: content, ladder step, darkness, threads (0 = all cores). Step 0 is
// timed from the page's load, stroke weighting included; a coarser step is
// timed as the renderer meets it, after step 0 has weighted the rows.
void BM_Bits(benchmark::State& state) {
    const auto content = static_cast<Content>(state.range(0));
    const auto step = static_cast<size_t>(state.range(1));
    const Tone tone(state.range(2), Tone::defaultWhitePoint);
    const PlacedPage& page = placed(content);
    tbb::task_arena arena(threadsFor(state.range(3)));
    Halftoner halftoner;
    std::vector<uint8_t> out(static_cast<size_t>(CaptPage::A4.rasterBytes()));
    arena.execute([&] {
        halftoner.load(page, tone);
        halftoner.bits(Coarseness::ladder[0], out);
    });
    for (auto _ : state) {
        arena.execute([&] {
            if (step == 0) halftoner.load(page, tone);
            halftoner.bits(Coarseness::ladder[step], out);
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * pageBytes);
    state.SetLabel(contentNames[content]);
}
BENCHMARK(BM_Bits)
    ->ArgNames({"content", "step", "darkness", "threads"})
    ->ArgsProduct({{text, photo, blank}, {0, 1, 2, 3}, {0, 3, -3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
