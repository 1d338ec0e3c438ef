// How fast real PDF pages become 600-dpi gray, against Ghostscript and MuPDF's own tool on
// the same pages (reference timings only), and how much memory a long run takes.
//
// Documents: Debian's own documentation, written by nobody here: a text-heavy manual
// (libtasn1-doc), the CUPS test page (vector graphics), and Ghostscript's colour management
// guide (photographs, CMYK ones on page 21).
#include "App/Pdf/PdfDocument.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using orlix::GrayImage;
using orlix::PdfDocument;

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

constexpr double kDpi = 600;

bool present(const Sample& s) {
    return ::access(s.path, R_OK) == 0;
}

double peakRssMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void ours(benchmark::State& state, Sample s, bool parallel, bool reuse) {
    if (!present(s)) {
        state.SkipWithError((std::string(s.path) + " is not installed (scripts/install-deps)").c_str());
        return;
    }
    // The document is opened afresh (untimed) each time round its pages, so images are
    // decoded for every page drawn, as in a job, not served from MuPDF's cache.
    std::unique_ptr<PdfDocument> doc;
    GrayImage page;
    int p = s.firstPage - 1;
    for (auto _ : state) {
        if (p == s.firstPage - 1) {
            state.PauseTiming();
            doc.reset();
            doc = std::make_unique<PdfDocument>(s.path);
            doc->setBanding({0, parallel, false});
            state.ResumeTiming();
        }
        if (reuse) {
            doc->renderGrayInto(p, kDpi, page);
        } else {
            page = doc->renderGray(p, kDpi);
        }
        benchmark::DoNotOptimize(page.pixels.data());
        p = p + 1 > s.lastPage - 1 ? s.firstPage - 1 : p + 1;
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}

// Seconds for one run of a shell command.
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
        return "mutool draw -q -r " + dpi + " -c gray '" + std::string(s.path) + "' " + first + "-" + last +
               " >/dev/null 2>&1";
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

// Pages of a long job into one reused buffer: the memory a 100-page document takes.
void hundredPages(benchmark::State& state) {
    const Sample& s = kSamples[0];
    if (!present(s)) {
        state.SkipWithError("the text sample is not installed");
        return;
    }
    for (auto _ : state) {
        PdfDocument doc(s.path);
        GrayImage page;
        for (int i = 0; i < 100; ++i) {
            doc.renderGrayInto(i % doc.pageCount(), kDpi, page);
        }
        benchmark::DoNotOptimize(page.pixels.data());
    }
    state.counters["pages"] = 100;
    state.counters["peak_rss_MB"] = peakRssMb();
}

const bool registered = [] {
    for (const Sample& s : kSamples) {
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
        benchmark::RegisterBenchmark(("reference/" + n + "/gs_pbmraw").c_str(), reference, s, std::string("gs"))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("reference/" + n + "/mutool_gray").c_str(), reference, s, std::string("mutool"))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    benchmark::RegisterBenchmark("gray600/text/100_pages_reused", hundredPages)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    return true;
}();

} // namespace
