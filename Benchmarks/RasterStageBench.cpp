// The raster stage of a real page against the memory floor, in one process: a page already drawn to
// gray (untimed) is placed on its paper, toned, halftoned and compressed as a print job does it (always
// through the placed copy, which a job skips when a page is placed as drawn: the dearer way), and
// beside it a 32 MB copy between two warm buffers runs on one thread. Reports both times per page and
// their ratio (raster_over_memcpy). Run on all cores, as a job does, and on one thread. The pages are
// those of PdfSamples.hpp.
#include "OrlixCore/Job/PageRenderer.hpp"
#include "PdfSamples.hpp"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace orlix::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The printable raster of A4, as the halftone writes it: about 32 MB of gray.
constexpr size_t copyBytes = size_t(4736) * 6776;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One copy between two warm buffers, in milliseconds.
double copyMs(std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
    const auto start = Clock::now();
    std::memcpy(to.data(), from.data(), copyBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    return msSince(start);
}

void rasterStage(benchmark::State& state, PdfSample s, bool oneThread) {
    if (!skipUnlessInstalled(state, s)) return;
    std::optional<tbb::global_control> threads;
    if (oneThread) threads.emplace(tbb::global_control::max_allowed_parallelism, 1);
    PdfDocument doc(s.path);
    const int index = s.firstPage - 1;
    const PageSizePt size = doc.pageSizePt(index);
    const CaptPage paper = CaptPage::match(size.width, size.height).value_or(CaptPage::A4);
    const RenderOptions options;
    const Tone tone(options.darkness, Tone::defaultWhitePoint);
    PageBuffers buffers;
    doc.renderGrayInto(index, CaptPage::dpi, buffers.gray);
    std::vector<uint8_t> from(copyBytes, 1), to(copyBytes, 2);
    copyMs(from, to); // both buffers warm before the first timed copy

    double raster = 0, copy = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        buffers.placer.place(buffers.gray, paper, PlaceMode::actual, options.fullBleedMarginMm, buffers.placed);
        benchmark::DoNotOptimize(PageRenderer::compress(buffers.placed, tone, options.pageBudget, buffers));
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000);
        raster += ms;
        state.PauseTiming();
        copy += copyMs(from, to);
        state.ResumeTiming();
        ++pages;
    }
    const double n = double(std::max<int64_t>(pages, 1));
    state.counters["raster_ms"] = raster / n;
    state.counters["memcpy32MB_ms"] = copy / n;
    state.counters["raster_over_memcpy"] = copy > 0 ? raster / copy : 0;
}

const bool registered = [] {
    for (const PdfSample& s : pdfSamples) {
        const std::string n = s.name;
        benchmark::RegisterBenchmark(("raster_stage/" + n + "/all_cores").c_str(), rasterStage, s, false)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(("raster_stage/" + n + "/one_thread").c_str(), rasterStage, s, true)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(2);
    }
    return true;
}();

} // namespace
} // namespace orlix::bench
