// A session wired to the test printer on a virtual clock, with a document of encoded pages and
// everything the session reports collected for the test to check.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Capt/HiScoa.hpp"
#include "Tests/Support/TestPrinter.hpp"
#include "Tests/Support/TestPrinterLink.hpp"

namespace orlix::test {

// A small geometry so that long jobs stay fast; the printer takes any geometry it is told about.
inline constexpr CaptPage smallPage{PaperKind::A5, 256, 48, 300, 60, 36.0, 7.2};

// A raster with a few seeded marks per line, different for every seed.
inline Bytes markedRaster(const CaptPage& page, uint32_t seed, int marksPerLine = 3) {
    Bytes raster(static_cast<size_t>(page.rasterBytes()), 0);
    std::mt19937 rng(seed);
    const size_t lineSize = static_cast<size_t>(page.lineSize());
    for (size_t line = 0; line < static_cast<size_t>(page.lines); line += 1 + rng() % 7) {
        for (int m = 0; m < marksPerLine; ++m) raster[line * lineSize + rng() % lineSize] = static_cast<uint8_t>(rng());
    }
    return raster;
}

struct SessionBench {
    TestPrinter printer;
    TestPrinterLink link;
    std::vector<std::string> logs;
    CaptSession session;
    CancelFlag cancel;
    std::vector<CaptProgress> reports;
    std::vector<Bytes> rasters;                        // the document, page by page
    std::vector<CaptPageData> pages;                   // the same, compressed
    std::vector<int> asked;                            // page indexes getPage was called with
    std::function<void(int)> onAsk;                    // runs inside getPage, before the page is handed out
    std::function<void(const CaptProgress&)> onReport; // runs inside every progress report

    explicit SessionBench(TestPrinterConfig config = {})
        : printer(config), link(printer), session(link, [this](const std::string& line) { logs.push_back(line); }) {}

    void document(int count, const std::vector<CaptPage>& papers = {smallPage}) {
        for (int i = 0; i < count; ++i) {
            const CaptPage& page = papers[static_cast<size_t>(i) % papers.size()];
            rasters.push_back(markedRaster(page, 1000u + static_cast<uint32_t>(i)));
            pages.emplace_back(page, HiScoa::encode(rasters.back(), page.lines, page.hiScoa()));
        }
    }

    CaptResult print() {
        return session.print(
            static_cast<int>(pages.size()),
            [this](int index) {
                asked.push_back(index);
                if (onAsk) onAsk(index);
                return pages.at(static_cast<size_t>(index));
            },
            [this](const CaptProgress& p) {
                reports.push_back(p);
                if (onReport) onReport(p);
            },
            cancel);
    }

    bool logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }
    int loggedCount(const std::string& line) const {
        return static_cast<int>(std::count(logs.begin(), logs.end(), line));
    }

    // Every page of the document came out exactly once, in order.
    bool printedExactly() const {
        if (printer.printed().size() != rasters.size()) return false;
        for (size_t i = 0; i < rasters.size(); ++i) {
            if (printer.printed()[i].raster != rasters[i]) return false;
        }
        return true;
    }

    // Job headers sent, as (phase, seq) pairs.
    std::vector<std::pair<int, int>> headers() const {
        std::vector<std::pair<int, int>> out;
        for (const TranscriptEntry& e : printer.transcript()) {
            if (e.name == "E1A1" && e.bytes.size() == 36) out.emplace_back(e.bytes[20], e.bytes[22]);
        }
        return out;
    }

    bool reported(CaptPhase phase, std::optional<CaptCondition> condition) const {
        return std::any_of(reports.begin(), reports.end(),
                           [&](const CaptProgress& p) { return p.phase == phase && p.condition == condition; });
    }

    int64_t bytesSent() const {
        int64_t sum = 0;
        for (const TranscriptEntry& e : printer.transcript()) sum += static_cast<int64_t>(e.size);
        return sum;
    }
};

} // namespace orlix::test
