// How fast a real PDF page becomes compressed printer data (drawn, placed, toned, halftoned and
// compressed, the link left out), beside Ghostscript's 1-bit page and MuPDF's own gray page of the
// same PDFs (reference timings only), and how much memory a 100-page run takes. The pages are those
// of PdfSamples.hpp.
#include "OrlixCore/Job/PageRenderer.hpp"
#include "PdfSamples.hpp"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace orlix::bench {
namespace {

// One renderer for the whole run, as a print job keeps one: its page buffers are reused.
void wholePage(benchmark::State& state, PdfSample s, bool oneThread) {
    if (!skipUnlessInstalled(state, s)) return;
    std::optional<tbb::global_control> threads;
    if (oneThread) threads.emplace(tbb::global_control::max_allowed_parallelism, 1);
    PageRenderer renderer;
    SamplePages cycle(s);
    int64_t bytes = 0, pages = 0, steps = 0;
    for (auto _ : state) {
        const RenderedPage page = renderer.render(cycle.document(state), cycle.page());
        bytes += static_cast<int64_t>(page.data.compressed.size());
        steps += page.step;
        ++pages;
        cycle.next();
    }
    state.counters["compressed_KB_per_page"] = double(bytes) / 1024.0 / double(std::max<int64_t>(pages, 1));
    state.counters["mean_step"] = double(steps) / double(std::max<int64_t>(pages, 1));
    state.counters["peak_rss_MB"] = peakRssMb();
}

// The same pipeline stage by stage, to show where a page's time goes.
void stages(benchmark::State& state, PdfSample s) {
    if (!skipUnlessInstalled(state, s)) return;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    PageBuffers buffers;
    const Tone tone(0, Tone::defaultWhitePoint);
    SamplePages cycle(s);
    double draw = 0, place = 0, rest = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        PdfDocument& doc = cycle.document(state);
        const int p = cycle.page();
        const auto t0 = Clock::now();
        doc.renderGrayInto(p, 600, buffers.gray);
        const auto t1 = Clock::now();
        const PageSizePt size = doc.pageSizePt(p);
        const CaptPage paper = CaptPage::match(size.width, size.height).value_or(CaptPage::A4);
        buffers.placer.place(buffers.gray, paper, PlaceMode::actual, 5.0, buffers.placed);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(PageRenderer::compress(buffers.placed, tone, 1'450'000, buffers));
        const auto t3 = Clock::now();
        draw += ms(t0, t1);
        place += ms(t1, t2);
        rest += ms(t2, t3);
        ++pages;
        cycle.next();
    }
    const double n = double(std::max<int64_t>(pages, 1));
    state.counters["draw_ms"] = draw / n;
    state.counters["place_ms"] = place / n;
    state.counters["halftone_compress_ms"] = rest / n;
}

// A 100-page job through one renderer: the memory a long document takes (its pages again and
// again when it has fewer). getrusage's peak covers the whole process, so run each of these in a
// process of its own (--benchmark_filter=100_pages/text and so on).
void hundredPages(benchmark::State& state, PdfSample s) {
    if (!skipUnlessInstalled(state, s)) return;
    const double before = peakRssMb();
    for (auto _ : state) {
        PdfDocument doc(s.path);
        PageRenderer renderer;
        int64_t bytes = 0;
        const int span = s.lastPage - s.firstPage + 1;
        for (int i = 0; i < 100; ++i) {
            bytes += static_cast<int64_t>(renderer.render(doc, s.firstPage - 1 + i % span).data.compressed.size());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages"] = 100;
    state.counters["peak_rss_MB"] = peakRssMb();
    state.counters["peak_rss_MB_before"] = before;
}

const bool registered = [] {
    for (const PdfSample& s : pdfSamples) {
        benchmark::RegisterBenchmark(("100_pages/" + std::string(s.name)).c_str(), hundredPages, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    for (const PdfSample& s : pdfSamples) {
        const std::string n = s.name;
        benchmark::RegisterBenchmark(("whole600/" + n + "/parallel").c_str(), wholePage, s, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(("stages600/" + n).c_str(), stages, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(("whole600/" + n + "/one_thread").c_str(), wholePage, s, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        registerReferences(s);
    }
    return true;
}();

} // namespace
} // namespace orlix::bench
