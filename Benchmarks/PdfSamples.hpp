// The real PDF pages the page benchmarks draw, and what those benchmarks do alike with them: skip a
// document that is not installed, go round its pages, time a reference tool on the same pages, and
// read the process's peak memory. One place, so both programs measure the same pages the same way.
//
// Documents: Debian's own documentation, written by nobody here: a text-heavy manual
// (libtasn1-doc), the CUPS test page (vector graphics), and Ghostscript's colour management
// guide (a CMYK photograph on page 21, a JPEG one on page 19).
#pragma once

#include "App/Pdf/PdfDocument.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace orlix::bench {

struct PdfSample {
    const char* name;
    const char* path;
    int firstPage; // 1-based, as the tools count
    int lastPage;
};

inline constexpr PdfSample pdfSamples[] = {
    {"text", "/usr/share/doc/libtasn1-doc/libtasn1.pdf", 5, 14},
    {"vector", "/usr/share/cups/data/default-testpage.pdf", 1, 1},
    {"photo-cmyk", "/usr/share/doc/ghostscript/GS9_Color_Management.pdf", 21, 21},
    {"photo-jpeg", "/usr/share/doc/ghostscript/GS9_Color_Management.pdf", 19, 19},
};

inline bool installed(const PdfSample& s) { return ::access(s.path, R_OK) == 0; }

// False, with the benchmark marked skipped and why, when the sample's document is missing.
inline bool skipUnlessInstalled(benchmark::State& state, const PdfSample& s) {
    if (installed(s)) return true;
    state.SkipWithError((std::string(s.path) + " is not installed (scripts/install-deps)").c_str());
    return false;
}

inline double peakRssMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Goes round the sample's pages, one a benchmark iteration. The document is opened afresh (untimed)
// each time round, so images are decoded for every page drawn, as in a job, not served from MuPDF's
// cache.
class SamplePages {
public:
    explicit SamplePages(const PdfSample& s) : sample_(s), page_(s.firstPage - 1) {}

    // The document for this iteration's page; `opened` sets up a freshly opened one, still untimed.
    template <typename Opened>
    PdfDocument& document(benchmark::State& state, Opened opened) {
        if (page_ == sample_.firstPage - 1) {
            state.PauseTiming();
            doc_.reset();
            doc_ = std::make_unique<PdfDocument>(sample_.path);
            opened(*doc_);
            state.ResumeTiming();
        }
        return *doc_;
    }
    PdfDocument& document(benchmark::State& state) {
        return document(state, [](PdfDocument&) {});
    }

    int page() const { return page_; } // 0-based
    void next() { page_ = page_ + 1 > sample_.lastPage - 1 ? sample_.firstPage - 1 : page_ + 1; }

private:
    PdfSample sample_;
    int page_;
    std::unique_ptr<PdfDocument> doc_;
};

// Seconds for one run of a shell command; negative when it failed.
inline double timed(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : -1;
}

// A reference tool ("gs" or "mutool") on the sample's pages, per page: the run at 600 dpi less the
// same run at 10 dpi, which leaves out start-up, parsing and image decoding. The whole run per page is
// reported beside it.
inline void reference(benchmark::State& state, PdfSample s, std::string tool) {
    if (!skipUnlessInstalled(state, s)) return;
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

// Both reference tools on the sample, as reference/<sample>/gs_pbmraw and reference/<sample>/mutool_gray.
inline void registerReferences(const PdfSample& s) {
    const std::string n = s.name;
    benchmark::RegisterBenchmark(("reference/" + n + "/gs_pbmraw").c_str(), reference, s, std::string("gs"))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("reference/" + n + "/mutool_gray").c_str(), reference, s, std::string("mutool"))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
}

} // namespace orlix::bench
