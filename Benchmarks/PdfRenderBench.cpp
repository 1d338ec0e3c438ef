// How fast real PDF pages become 600-dpi gray, against Ghostscript and MuPDF's own tool on
// the same pages (reference timings only), and how much memory a long run takes. The pages are
// those of PdfSamples.hpp.
#include "PdfSamples.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace orlix::bench {
namespace {

constexpr double dpi = 600;

void ours(benchmark::State& state, PdfSample s, bool parallel, bool reuse) {
    if (!skipUnlessInstalled(state, s)) return;
    SamplePages cycle(s);
    GrayImage page;
    for (auto _ : state) {
        PdfDocument& doc = cycle.document(state, [&](PdfDocument& d) { d.setBanding({0, parallel, false}); });
        if (reuse) {
            doc.renderGrayInto(cycle.page(), dpi, page);
        } else {
            page = doc.renderGray(cycle.page(), dpi);
        }
        benchmark::DoNotOptimize(page.pixels.data());
        cycle.next();
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}

// Pages of a long job into one reused buffer: the memory a 100-page document takes.
void hundredPages(benchmark::State& state) {
    const PdfSample& s = pdfSamples[0];
    if (!installed(s)) {
        state.SkipWithError("the text sample is not installed");
        return;
    }
    for (auto _ : state) {
        PdfDocument doc(s.path);
        GrayImage page;
        for (int i = 0; i < 100; ++i) {
            doc.renderGrayInto(i % doc.pageCount(), dpi, page);
        }
        benchmark::DoNotOptimize(page.pixels.data());
    }
    state.counters["pages"] = 100;
    state.counters["peak_rss_MB"] = peakRssMb();
}

const bool registered = [] {
    for (const PdfSample& s : pdfSamples) {
        const std::string n = s.name;
        benchmark::RegisterBenchmark(("gray600/" + n + "/parallel_reused").c_str(), ours, s, true, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(("gray600/" + n + "/one_thread_reused").c_str(), ours, s, false, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(("gray600/" + n + "/parallel_fresh").c_str(), ours, s, true, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        registerReferences(s);
    }
    benchmark::RegisterBenchmark("gray600/text/100_pages_reused", hundredPages)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    return true;
}();

} // namespace
} // namespace orlix::bench
