// A one-page PDF printed by a print job into a test printer of its own: the page the printer decoded,
// its dots, and the job's log lines.
#pragma once

#include "App/Pdf/PdfDocument.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "Tests/Support/TestPrinter.hpp"
#include "Tests/Support/TestPrinterLink.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace orlix::test {

class OnePagePrint {
public:
    // Prints the document's one page; false (with a test failure) when it did not print as one page.
    bool print(PdfDocument& pdf) {
        TestPrinterLink link(printer_);
        PrintJob job(link, PageRenderer(), [&](const std::string& line) { logs_.push_back(line); });
        CancelFlag cancel;
        const JobResult r = job.print(pdf, 0, {}, cancel);
        EXPECT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
        EXPECT_EQ(printer_.printed().size(), 1u);
        return r.outcome == CaptOutcome::printed && printer_.printed().size() == 1;
    }

    const PrintedPage& page() const { return printer_.printed()[0]; }

    // Whether a line of the job's log starts with `start`.
    bool logged(const std::string& start) const {
        return std::any_of(logs_.begin(), logs_.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }

    // Whether the printed page has a dot at (x, y) of its printable raster; none outside it.
    bool dot(int64_t x, int64_t y) const {
        const PrintedPage& out = page();
        if (x < 0 || y < 0 || x >= out.lineSize * 8 || y >= out.lines) return false;
        return (out.raster[static_cast<size_t>(y * out.lineSize + x / 8)] & (0x80 >> (x % 8))) != 0;
    }

private:
    TestPrinter printer_;
    std::vector<std::string> logs_;
};

} // namespace orlix::test
