// How fast a real PDF page becomes compressed printer data (drawn, placed, toned, halftoned and
// compressed, the link left out), beside Ghostscript's 1-bit page and MuPDF's own gray page of the
// same PDFs (reference timings only), and how much memory a 100-page run takes.
//
// Documents: Debian's own documentation, written by nobody here: a text-heavy manual
// (libtasn1-doc), the CUPS test page (vector graphics), and Ghostscript's colour management
// guide (a CMYK photograph on page 21, a JPEG one on page 19).
#include "App/Pdf/PdfDocument.hpp"
#include "OrlixCore/Job/PageRenderer.hpp"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using orlix::PageRenderer;
using orlix::PdfDocument;
using orlix::RenderedPage;

struct Sample {
    const char* name;
    const char* path;
    int firstPage; // 1-based, as the tools count
    int lastPage;
};

const Sample kSamples[] = {
    {"text", "/usr/share/doc/libtasn1-doc/libtasn1.pdf", 5, 14},
    {"vector", "/usr/share/cups/data/default-testpage.pdf", 1, 1},
    {"photo-cmyk", "/usr/share/doc/ghostscript/GS9_Color_Management.pdf", 21, 21},
    {"photo-jpeg", "/usr/share/doc/ghostscript/GS9_Color_Management.pdf", 19, 19},
};

bool present(const Sample& s) { return ::access(s.path, R_OK) == 0; }

double peakRssMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One renderer for the whole run, as a print job keeps one: its page buffers are reused.
void wholePage(benchmark::State& state, Sample s, bool oneThread) {
    if (!present(s)) {
        state.SkipWithError((std::string(s.path) + " is not installed (scripts/install-deps)").c_str());
        return;
    }
    std::optional<tbb::global_control> threads;
    if (oneThread) threads.emplace(tbb::global_control::max_allowed_parallelism, 1);
    PageRenderer renderer;
    std::unique_ptr<PdfDocument> doc;
    int64_t bytes = 0, pages = 0, steps = 0;
    int p = s.firstPage - 1;
    for (auto _ : state) {
        // The document is opened afresh (untimed) each time round its pages, so images are
        // decoded for every page, as in a job, not served from MuPDF's cache.
        if (p == s.firstPage - 1) {
            state.PauseTiming();
            doc.reset();
            doc = std::make_unique<PdfDocument>(s.path);
            state.ResumeTiming();
        }
        const RenderedPage page = renderer.render(*doc, p);
        bytes += static_cast<int64_t>(page.data.compressed.size());
        steps += page.step;
        ++pages;
        p = p + 1 > s.lastPage - 1 ? s.firstPage - 1 : p + 1;
    }
    state.counters["compressed_KB_per_page"] = double(bytes) / 1024.0 / double(std::max<int64_t>(pages, 1));
    state.counters["mean_step"] = double(steps) / double(std::max<int64_t>(pages, 1));
    state.counters["peak_rss_MB"] = peakRssMb();
}

// The same pipeline stage by stage, to show where a page's time goes.
void stages(benchmark::State& state, Sample s) {
    if (!present(s)) {
        state.SkipWithError((std::string(s.path) + " is not installed (scripts/install-deps)").c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    orlix::PageBuffers buffers;
    const orlix::Tone tone(0, orlix::Tone::defaultWhitePoint);
    std::unique_ptr<PdfDocument> doc;
    double draw = 0, place = 0, rest = 0;
    int64_t pages = 0;
    int p = s.firstPage - 1;
    for (auto _ : state) {
        if (p == s.firstPage - 1) {
            state.PauseTiming();
            doc.reset();
            doc = std::make_unique<PdfDocument>(s.path);
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        doc->renderGrayInto(p, 600, buffers.gray);
        const auto t1 = Clock::now();
        const orlix::PageSizePt size = doc->pageSizePt(p);
        const orlix::CaptPage paper = orlix::CaptPage::match(size.width, size.height).value_or(orlix::CaptPage::A4);
        buffers.placer.place(buffers.gray, paper, orlix::PlaceMode::actual, 5.0, buffers.placed);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(PageRenderer::compress(buffers.placed, tone, 1'450'000, buffers));
        const auto t3 = Clock::now();
        draw += ms(t0, t1);
        place += ms(t1, t2);
        rest += ms(t2, t3);
        ++pages;
        p = p + 1 > s.lastPage - 1 ? s.firstPage - 1 : p + 1;
    }
    const double n = double(std::max<int64_t>(pages, 1));
    state.counters["draw_ms"] = draw / n;
    state.counters["place_ms"] = place / n;
    state.counters["halftone_compress_ms"] = rest / n;
}

// Seconds for one run of a shell command; negative when it failed.
double timed(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : -1;
}

// A reference tool on the sample's pages, per page: the run at 600 dpi less the same run at
// 10 dpi, which leaves out start-up, parsing and image decoding. The whole run per page is
// reported beside it.
void reference(benchmark::State& state, Sample s, std::string tool) {
    if (!present(s)) {
        state.SkipWithError((std::string(s.path) + " is not installed (scripts/install-deps)").c_str());
        return;
    }
    const std::string first = std::to_string(s.firstPage), last = std::to_string(s.lastPage);
    const int pages = s.lastPage - s.firstPage + 1;
    const auto command = [&](const std::string& dpi) {
        if (tool == "gs") {
            return "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r" + dpi + " -dFirstPage=" + first +
                   " -dLastPage=" + last + " -sOutputFile=/dev/null '" + s.path + "' >/dev/null 2>&1";
        }
        return "mutool draw -q -r " + dpi + " -c gray '" + std::string(s.path) + "' " + first + "-" +
               last + " >/dev/null 2>&1";
    };
    for (auto _ : state) {
        const double low = timed(command("10"));
        const double total = timed(command("600"));
        if (total < 0 || low < 0) {
            state.SkipWithError((tool + " failed or is not installed").c_str());
            return;
        }
        state.SetIterationTime(std::max(total - low, 1e-6) / pages);
        state.counters["whole_run_ms_per_page"] = total * 1000 / pages;
    }
}

// A 100-page job through one renderer: the memory a long document takes (its pages again and
// again when it has fewer). getrusage's peak covers the whole process, so run each of these in a
// process of its own (--benchmark_filter=100_pages/text and so on).
void hundredPages(benchmark::State& state, Sample s) {
    if (!present(s)) {
        state.SkipWithError((std::string(s.path) + " is not installed (scripts/install-deps)").c_str());
        return;
    }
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
    for (const Sample& s : kSamples) {
        benchmark::RegisterBenchmark(("100_pages/" + std::string(s.name)).c_str(), hundredPages, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    for (const Sample& s : kSamples) {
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
        benchmark::RegisterBenchmark(("reference/" + n + "/gs_pbmraw").c_str(), reference, s, std::string("gs"))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("reference/" + n + "/mutool_gray").c_str(), reference, s, std::string("mutool"))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    return true;
}();

} // namespace
