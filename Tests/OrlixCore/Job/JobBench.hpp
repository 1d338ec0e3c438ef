// A print job wired to the test printer on a virtual clock, small in-memory documents to print, and
// what the job reports collected for the tests to check against the pages the printer decoded.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Capt/HiScoa.hpp"
#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "Tests/Support/TestPrinter.hpp"
#include "Tests/Support/TestPrinterLink.hpp"

namespace orlix::test {

// A filled rectangle on a page, in points from the page's top-left corner.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint8_t gray = 0;
};

// A pixel rectangle [x0, x1) x [y0, y1).
struct PxRect {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline int64_t ptToPx(double pt, double dpi) { return static_cast<int64_t>(std::llround(pt * dpi / 72.0)); }

inline PxRect pxRect(const Box& b, double dpi = 600) {
    return PxRect{ptToPx(b.x0, dpi), ptToPx(b.y0, dpi), ptToPx(b.x1, dpi), ptToPx(b.y1, dpi)};
}

struct BoxPage {
    double widthPt = 595.28;
    double heightPt = 841.89;
    std::vector<Box> boxes;
};

// Pages of white paper with filled boxes, drawn exactly at any resolution. Pages listed in
// `failing` cannot be drawn. Counts every drawing and how often a buffer had to grow.
class BoxDocument : public PageDocument {
public:
    explicit BoxDocument(std::vector<BoxPage> pages) : pages_(std::move(pages)) {}

    std::set<int64_t> failing;
    std::vector<int64_t> drawn;           // page indexes drawn, in order
    std::vector<const uint8_t*> handedIn; // the pixel storage each drawing was given to reuse

    int64_t pageCount() const override { return static_cast<int64_t>(pages_.size()); }
    PageSizePt pageSizePt(int64_t index) const override {
        const BoxPage& p = pages_.at(static_cast<size_t>(index));
        return PageSizePt{p.widthPt, p.heightPt};
    }
    GrayImage renderGray(int64_t index, double dpi) override {
        GrayImage out;
        renderGrayInto(index, dpi, out);
        return out;
    }
    void renderGrayInto(int64_t index, double dpi, GrayImage& out) override {
        drawn.push_back(index);
        handedIn.push_back(out.pixels.data());
        if (failing.count(index)) throw std::runtime_error("the page's content stream is damaged");
        const BoxPage& p = pages_.at(static_cast<size_t>(index));
        const int64_t w = ptToPx(p.widthPt, dpi), h = ptToPx(p.heightPt, dpi);
        out.width = w;
        out.height = h;
        out.stride = w;
        out.rotated = false;
        out.pixels.assign(static_cast<size_t>(w * h), 255);
        for (const Box& b : p.boxes) {
            const PxRect r = pxRect(b, dpi);
            for (int64_t y = std::max<int64_t>(r.y0, 0); y < std::min(r.y1, h); ++y)
                for (int64_t x = std::max<int64_t>(r.x0, 0); x < std::min(r.x1, w); ++x)
                    out.pixels[static_cast<size_t>(y * w + x)] = b.gray;
        }
    }

private:
    std::vector<BoxPage> pages_;
};

// A document of `count` pages that must never be drawn (its pages come from a render hook).
class CountingDocument : public PageDocument {
public:
    explicit CountingDocument(int64_t count) : count_(count) {}
    int64_t pageCount() const override { return count_; }
    PageSizePt pageSizePt(int64_t) const override { return PageSizePt{595.28, 841.89}; }
    GrayImage renderGray(int64_t, double) override { throw std::logic_error("drawn without the render hook"); }

private:
    int64_t count_;
};

// A small geometry so that long documents stay fast; the printer takes any geometry it is told about.
inline constexpr CaptPage tinyPage{PaperKind::A5, 256, 48, 300, 60, 36.0, 7.2};

// A raster of the tiny page that names document page p in its first line and is otherwise blank.
inline Bytes numberedRaster(int64_t p) {
    Bytes raster(static_cast<size_t>(tinyPage.rasterBytes()), 0);
    raster[0] = static_cast<uint8_t>(p >> 8);
    raster[1] = static_cast<uint8_t>(p & 0xFF);
    raster[2] = 0xA5;
    return raster;
}

// The document page a numbered raster names; -1 when it is not one.
inline int64_t pageNumberOf(const Bytes& raster) {
    if (raster.size() < 3 || raster[2] != 0xA5) return -1;
    return (int64_t{raster[0]} << 8) | raster[1];
}

// A render hook that yields numbered tiny pages and records the pages it was asked for.
inline PrintJob::RenderFn numberedPages(std::vector<int64_t>& asked) {
    return [&asked](PageDocument&, int64_t p) {
        asked.push_back(p);
        const Bytes raster = numberedRaster(p);
        return RenderedPage(CaptPageData(tinyPage, HiScoa::encode(raster, tinyPage.lines, tinyPage.hiScoa())), 0,
                            PlaceMode::actual, false);
    };
}

// The numbered pages, each changed by `change` (given the page's index) before it is handed on.
inline PrintJob::RenderFn numberedPagesChanged(std::vector<int64_t>& asked,
                                               std::function<void(RenderedPage& page, int64_t index)> change) {
    return [pages = numberedPages(asked), change = std::move(change)](PageDocument& d, int64_t p) {
        RenderedPage page = pages(d, p);
        change(page, p);
        return page;
    };
}

inline bool dot(const PrintedPage& page, int64_t x, int64_t y) {
    return (page.raster[static_cast<size_t>(y * page.lineSize + x / 8)] & (0x80 >> (x % 8))) != 0;
}

// Dots in [x0, x1) x [y0, y1) of a decoded page.
inline int64_t dotsIn(const PrintedPage& page, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int64_t n = 0;
    for (int64_t y = std::max<int64_t>(y0, 0); y < std::min(y1, page.lines); ++y)
        for (int64_t x = std::max<int64_t>(x0, 0); x < std::min(x1, page.lineSize * 8); ++x) n += dot(page, x, y);
    return n;
}

struct JobBench {
    TestPrinter printer;
    TestPrinterLink link;
    std::vector<std::string> logs;
    PrintJob job;
    CancelFlag cancel;
    std::vector<JobProgress> reports;
    int sessions = 0;              // sessions the job made
    std::vector<int> sessionPages; // pages of each printer job, as its session declared them

    explicit JobBench(RenderOptions options = {}, TestPrinterConfig config = {})
        : printer(config),
          link(printer),
          job(link, PageRenderer(options), [this](const std::string& line) { logs.push_back(line); }) {
        job.sessionFactory = [this](CaptLink& l, const PrintJob::LogFn& log) {
            ++sessions;
            auto session = std::make_unique<CaptSession>(l, [this, log](const std::string& line) {
                const std::string declared = "capt: job declared, ";
                if (line.rfind(declared, 0) == 0) sessionPages.push_back(std::stoi(line.substr(declared.size())));
                log(line);
            });
            return session;
        };
    }

    JobResult print(PageDocument& document, int64_t startAt = 0) {
        return job.print(
            document, startAt, [this](const JobProgress& p) { reports.push_back(p); }, cancel);
    }

    bool logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }

    std::vector<std::string> jobLines() const {
        std::vector<std::string> out;
        for (const std::string& l : logs)
            if (l.rfind("job: ", 0) == 0) out.push_back(l);
        return out;
    }
};

} // namespace orlix::test
