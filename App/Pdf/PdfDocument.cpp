// Records a page once into a display list, then rasterises horizontal bands of it onto the page's
// bitmap, or onto a canvas where the page is placed (a page fitted to its paper): handed on band by
// band as they are drawn (a copy: one after another on the calling thread; the document: a band a
// core at once, then handed on in order), or drawn whole into one buffer on all cores.
#include "App/Pdf/PdfDocument.hpp"

#include "App/Pdf/PdfGlue.h"
#include "App/Pdf/PdfPageGeometry.hpp"
#include "App/Pdf/PdfPageWatch.hpp"
#include "App/Pdf/PdfTallBands.hpp"
#include "OrlixCore/Raster/PageMemory.hpp"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace orlix {

struct PdfDocument::LogSink {
    std::mutex mutex; // bands report from several threads
    LogFn log;

    static void receive(void* user, const char* line) noexcept {
        auto* sink = static_cast<LogSink*>(user);
        try {
            std::lock_guard lock(sink->mutex);
            if (sink->log) {
                std::string text = line ? line : "";
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                    text.pop_back();
                }
                sink->log("pdf: " + text);
            }
        } catch (const std::exception&) {
            // No memory for the line, or the log failing: the message is dropped; drawing goes on.
        } catch (...) {
            // Nothing may reach MuPDF's C code through here, and this is the log: a log callback that
            // throws anything else loses its line the same way.
        }
    }
};

// A page whose drawing makes MuPDF's memory grow by more than this is heavy: a few megabytes of
// fonts and glyphs are light, a photograph's decoded image or a page-sized mask is not.
constexpr size_t heavyGrowthBytes = size_t(16) << 20;

class PdfDocument::Weighing {
public:
    explicit Weighing(PdfDocument& doc) : doc_(doc) {
        orlix_pdf_reset_peak(doc_.doc_);
        start_ = orlix_pdf_memory(doc_.doc_);
        doc_.heavy_ = true; // until the page is drawn
    }
    // The page was drawn; `tall`: one of its bands was too tall to cut.
    void drawn(bool tall) {
        const size_t peak = orlix_pdf_reset_peak(doc_.doc_);
        doc_.heavy_ = tall || peak > start_ + heavyGrowthBytes;
    }

private:
    PdfDocument& doc_;
    size_t start_ = 0;
};

namespace {

constexpr double maxSide = 20000;
// An RGB band stays under about 1 MB at 600 dpi.
constexpr int rgbBandRows = 64;
constexpr int minBandRows = 128;
// A page handed over band by band: bands small enough that each is still in cache when taken.
constexpr int streamedBandRows = 256;
// A band drawn on its own thread: its largest pixmap (an RGB group with alpha) stays near 20 MB.
constexpr int serialBandRows = 1024;
// A text page may have a few rules and boxes; this many glyphs for each path still counts as text.
constexpr int glyphsPerPath = 8;

std::string pageText(int64_t index) { return "page " + std::to_string(index + 1); }

std::string pixels(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

struct PageHandle {
    orlix_pdf* doc;
    orlix_pdf_page* page;
    PageHandle(orlix_pdf* d, orlix_pdf_page* p) : doc(d), page(p) {}
    PageHandle(const PageHandle&) = delete;
    PageHandle& operator=(const PageHandle&) = delete;
    ~PageHandle() { orlix_pdf_drop_page(doc, page); }
};

// Text is drawn from cached glyph bitmaps, cheap and spread evenly down the page: there one
// band a thread does best, as every band replays the whole display list. Paths, images and
// shadings may crowd into a few rows, and two bands a core balance those far better.
bool mostlyText(const orlix_pdf_page* page) {
    int glyphs = 0, paths = 0, pictures = 0;
    orlix_pdf_page_mix(page, &glyphs, &paths, &pictures);
    return pictures == 0 && int64_t(paths) * glyphsPerPath <= glyphs;
}

// The threads that will draw the bands: a global limit counts as well as the cores.
int drawingThreads(bool parallel) {
    if (!parallel) {
        return 1;
    }
    const size_t cores = size_t(std::max(1, tbb::this_task_arena::max_concurrency()));
    const size_t allowed = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    return int(std::max<size_t>(1, std::min(cores, allowed)));
}

int defaultBandRows(const orlix_pdf_page* page, int height, bool rgb, bool parallel) {
    // On one thread a gray page is drawn in few bands, as every band replays the whole display
    // list; but not in one, since a transparency group takes a pixmap as large as its band.
    if (!parallel) {
        return rgb ? rgbBandRows : std::min(height, serialBandRows);
    }
    if (!rgb && mostlyText(page)) {
        const int threads = drawingThreads(parallel);
        return std::max((height + threads - 1) / threads, minBandRows);
    }
    // Two bands a core: each band replays the whole display list and clones a context,
    // so many thin bands cost more than they balance.
    const int slots = std::max(1, tbb::this_task_arena::max_concurrency()) * 2;
    const int rows = std::clamp((height + slots - 1) / slots, minBandRows, 1024);
    return rgb ? std::min(rows, rgbBandRows) : rows;
}

std::string cannotDraw(int64_t index, const PdfPageGeometry& g) {
    return pageText(index) + " cannot be drawn (" + pixels(g.bitmapWidth) + " x " + pixels(g.bitmapHeight) + " px)";
}

// The page's bitmap geometry at `dpi`; throws when the page is missing or its bitmap too large.
PdfPageGeometry geometryOf(orlix_pdf* doc, int64_t pages, int64_t index, double dpi) {
    double box[4];
    int rotate = 0;
    if (index < 0 || index >= pages || orlix_pdf_page_box(doc, int(index), box, &rotate) != ORLIX_PDF_OK) {
        throw PdfError(pageText(index) + " is missing");
    }
    const PdfPageGeometry g = PdfPageGeometry::of({box[0], box[1], box[2], box[3], rotate}, dpi);
    const auto inRange = [](double side) { return side >= 1 && side <= maxSide; };
    if (!inRange(g.bitmapWidth) || !inRange(g.bitmapHeight)) {
        throw PdfError(cannotDraw(index, g));
    }
    return g;
}

// The page recorded once, under `watch`; throws when it is missing or cannot be read.
PageHandle loadPage(orlix_pdf* doc, int64_t index, const PdfPageWatch& watch, bool& needsRgb) {
    orlix_pdf_page* recorded = nullptr;
    int rgb = 0;
    const int loaded = orlix_pdf_load_page(doc, int(index), &recorded, &rgb);
    watch.check(index, loaded);
    switch (loaded) {
    case ORLIX_PDF_OK: break;
    case ORLIX_PDF_MISSING: throw PdfError(pageText(index) + " is missing");
    default: throw PdfError(pageText(index) + ": no bitmap");
    }
    needsRgb = rgb != 0;
    return PageHandle{doc, recorded};
}

// Sizes `out` for the canvas, reusing its storage when it is large enough: no page faults on a warm buffer.
void sizeFor(GrayImage& out, const PdfCanvas& c, const PdfPageGeometry& g, int64_t index) {
    try {
        PageMemory::resizeFresh(out.pixels, size_t(c.width) * size_t(c.height));
    } catch (const std::bad_alloc&) {
        throw PdfError(cannotDraw(index, g));
    }
    out.width = c.width;
    out.height = c.height;
    out.stride = c.width;
    out.rotated = g.landscape;
}

// Where the bands over rows [from, to) of `canvas` start, about `rows` apart, each edge moved down past
// any image it would cut; the last entry is `to`.
std::vector<int> bandStarts(orlix_pdf_page* page, const PdfCanvas& canvas, int from, int to, int rows) {
    std::vector<unsigned char> noCut(size_t(canvas.height), 0);
    orlix_pdf_mark_uncut_rows(page, canvas.toPixels.data(), canvas.height, noCut.data());
    std::vector<int> starts;
    for (int y = from; y < to;) {
        starts.push_back(y);
        y += rows;
        while (y < to && noCut[size_t(y)]) {
            ++y;
        }
    }
    starts.push_back(to);
    return starts;
}

// Rows [y0, y1) of the canvas, `width` bytes a row `stride` apart from `gray`, drawn: the page where
// it covers them, paper beside it. RGB rows, when given, hold 3 x the covered width x the rows.
int drawCanvasRows(orlix_pdf* doc, orlix_pdf_page* page, const PdfCanvas& c, int y0, int y1, uint8_t* gray,
                   ptrdiff_t stride, uint8_t* rgb) {
    if (c.x0 >= c.x1) {
        for (int y = 0; y < y1 - y0; ++y) std::memset(gray + ptrdiff_t(y) * stride, 255, size_t(c.width));
        return ORLIX_PDF_OK;
    }
    const int drawn = orlix_pdf_draw_window(doc, page, c.toPixels.data(), c.x0, c.x1, y0, y1, gray + c.x0, stride, rgb);
    // After the drawing: a band turned from RGB to gray in its own rows writes them over these bytes.
    if (c.x0 > 0 || c.x1 < c.width) {
        for (int y = 0; y < y1 - y0; ++y) {
            std::memset(gray + ptrdiff_t(y) * stride, 255, size_t(c.x0));
            std::memset(gray + ptrdiff_t(y) * stride + c.x1, 255, size_t(c.width - c.x1));
        }
    }
    return drawn;
}

// Whether a band of `rows` rows of `c` drawn through RGB may become gray in place, in its own RGB
// rows packed at the start of the band's memory (each gray row must land at or before the RGB bytes
// it comes from): always so when the page covers the canvas's width.
bool grayInPlace(const PdfCanvas& c) {
    const int w = c.x1 - c.x0;
    return 3 * w >= c.width && c.x0 <= 2 * w;
}

// A band drawn side by side keeps at most this much memory for the next page.
constexpr size_t keptSideBySideBytes = size_t(4) << 20;

// A band stretched over what cannot be cut until its rows (gray, and RGB when drawn through RGB)
// take more memory than this is drawn in its turn, into the shared buffers.
constexpr size_t tallBandBytes = size_t(8) << 20;

bool isTall(int width, int bandRows, int rows, bool rgb) {
    return bandRows > rows && size_t(rgb ? 4 : 1) * size_t(width) * size_t(bandRows) > tallBandBytes;
}

// `buffer` sized for the RGB rows of a band `rows` high, returned.
uint8_t* rgbRowsIn(std::vector<uint8_t>& buffer, int width, int rows) {
    const size_t bytes = size_t(3) * size_t(width) * size_t(rows);
    if (buffer.size() < bytes) {
        PageMemory::resizeFresh(buffer, bytes);
    }
    return buffer.data();
}

// Draws the bands that start at `starts` into `out` (the canvas's size), on all cores. Returns the
// first failing band's status, or ORLIX_PDF_OK.
int drawBandsSideBySide(orlix_pdf* doc, orlix_pdf_page* page, const PdfCanvas& c, const std::vector<int>& starts,
                        bool rgb, GrayImage& out) {
    const int width = c.x1 - c.x0;
    const int bands = int(starts.size()) - 1;
    const size_t smallRgb = size_t(3) * size_t(width) * size_t(rgbBandRows);
    std::atomic<bool> failed{false};
    std::atomic<int> failure{ORLIX_PDF_OK}; // the first band's failure

    const auto drawOne = [&](int b) {
        thread_local std::vector<uint8_t> scratch; // RGB rows of an ordinary band, kept per thread
        const int y0 = starts[size_t(b)];
        const int y1 = starts[size_t(b) + 1];
        std::vector<uint8_t> large; // a band stretched over an image: freed when drawn
        uint8_t* rgbRows = nullptr;
        if (rgb) {
            const size_t bytes = size_t(3) * size_t(width) * size_t(y1 - y0);
            rgbRows = rgbRowsIn(bytes <= std::max(smallRgb, scratch.size()) ? scratch : large, width, y1 - y0);
        }
        const int drawn = drawCanvasRows(doc, page, c, y0, y1, out.row(y0), out.stride, rgbRows);
        if (drawn != ORLIX_PDF_OK) {
            int none = ORLIX_PDF_OK;
            failure.compare_exchange_strong(none, drawn);
            failed = true;
        }
    };
    tbb::parallel_for(tbb::blocked_range<int>(0, bands, 1), [&](const tbb::blocked_range<int>& r) {
        for (int b = r.begin(); b < r.end() && !failed.load(std::memory_order_relaxed); ++b) {
            drawOne(b);
        }
    });
    // The rows the page does not reach are paper.
    if (!starts.empty()) {
        std::memset(out.row(0), 255, size_t(out.stride) * size_t(starts.front()));
        std::memset(out.row(starts.back()), 255, size_t(out.stride) * size_t(out.height - starts.back()));
    }
    return failure;
}

} // namespace

PdfDocument::PdfDocument(const std::string& path, LogFn log)
    : PdfDocument(
          path,
          [&log] {
              auto sink = std::make_shared<LogSink>();
              sink->log = std::move(log);
              return sink;
          }(),
          std::make_shared<PdfTallBands>(), nullptr) {}

PdfDocument::PdfDocument(const std::string& path, std::shared_ptr<LogSink> sink, std::shared_ptr<PdfTallBands> tall,
                         orlix_pdf* original)
    : oneThread_(original != nullptr), path_(path), sink_(std::move(sink)), tall_(std::move(tall)) {
    // A copy draws its pages on one worker's thread, one band after another: no lock to take.
    const int opened = original ? orlix_pdf_open_copy(original, path.c_str(), &LogSink::receive, sink_.get(), &doc_)
                                : orlix_pdf_open(path.c_str(), &LogSink::receive, sink_.get(), &doc_);
    switch (opened) {
    case ORLIX_PDF_OK: break;
    case ORLIX_PDF_LOCKED: throw PdfUnusable("the document is locked");
    case ORLIX_PDF_NOT_PDF: {
        // MuPDF says the same of a file it could not open at all; only one that opens is no PDF.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw PdfError(std::string("the document cannot be read: ") + std::strerror(errno));
        ::close(fd);
        throw PdfUnusable("not a PDF document");
    }
    default: throw PdfError("not enough memory to open the document");
    }
    pages_ = orlix_pdf_page_count(doc_);
    setLimits(limits_);
}

void PdfDocument::setLimits(const PageLimits& limits) {
    limits_ = limits;
    orlix_pdf_set_memory_limit(doc_, size_t(std::max<int64_t>(limits.memoryBytes, 1)));
}

std::unique_ptr<PageDocument> PdfDocument::openCopy() const {
    std::unique_ptr<PdfDocument> copy(new PdfDocument(path_, sink_, tall_, doc_));
    copy->setLimits(limits_);
    copy->setBanding(banding_); // one band at a time: a copy has no locks
    return copy;
}

PdfDocument::~PdfDocument() { orlix_pdf_close(doc_); }

int64_t PdfDocument::pageCount() const { return pages_; }

PageSizePt PdfDocument::pageSizePt(int64_t index) const {
    double box[4];
    int rotate = 0;
    if (index < 0 || index >= pages_ || orlix_pdf_page_box(doc_, int(index), box, &rotate) != ORLIX_PDF_OK) {
        return {595.28, 841.89};
    }
    return pageSizeOf({box[0], box[1], box[2], box[3], rotate});
}

bool PdfDocument::pageLooksLight(int64_t index) {
    return index >= 0 && index < pages_ && orlix_pdf_page_shows_images(doc_, int(index)) == 0;
}

GrayImage PdfDocument::renderGray(int64_t index, double dpi) {
    GrayImage image;
    renderGrayInto(index, dpi, image);
    return image;
}

bool PdfDocument::renderGrayBands(int64_t index, double dpi, GrayBandSink& sink) {
    const PdfPageGeometry g = geometryOf(doc_, pages_, index, dpi);
    return handOver(index, g, g.bitmap(), sink);
}

bool PdfDocument::renderPlacedBands(int64_t index, double dpi, const CanvasPlacement& placement, GrayBandSink& sink) {
    const PdfPageGeometry g = geometryOf(doc_, pages_, index, dpi);
    if (!(placement.width >= 1 && placement.width <= maxSide && placement.height >= 1 && placement.height <= maxSide)) {
        throw PdfError(cannotDraw(index, g));
    }
    return handOver(index, g, g.placed(placement), sink);
}

// What a page handed over in bands needs while its bands are drawn.
struct PdfDocument::Bands {
    int64_t index;
    const PdfPageGeometry& g;
    const PdfCanvas& c;
    orlix_pdf_page* page;
    const PdfPageWatch& watch;
    bool rgb;                // drawn through RGB
    int rows;                // the height of an ordinary band
    std::vector<int> starts; // where the bands start, the canvas's last covered row after them
    bool anyTall = false;    // a band was too tall to cut

    // Throws the page's error when a band could not be drawn.
    void check(int drawn) const {
        if (drawn != ORLIX_PDF_OK) {
            watch.check(index, drawn);
            throw PdfError(pageText(index) + ": no bitmap");
        }
    }
};

bool PdfDocument::handOver(int64_t index, const PdfPageGeometry& g, const PdfCanvas& c, GrayBandSink& sink) {
    if (!sink.begin(c.width, c.height, g.landscape)) {
        return false;
    }
    const PdfPageWatch watch(doc_, cancel_, limits_.time);
    Weighing weighing(*this);
    bool needsRgb = false;
    const PageHandle page = loadPage(doc_, index, watch, needsRgb);
    const bool rgb = needsRgb || banding_.alwaysRgb;
    const int rows = std::max(1,
                              std::min(banding_.rows > 0 ? banding_.rows
                                           : rgb         ? rgbBandRows
                                                         : streamedBandRows,
                                       c.y1 - c.y0));
    Bands bands{index, g, c, page.page, watch, rgb, rows, bandStarts(page.page, c, c.y0, c.y1, rows)};
    if (!(banding_.parallel ? handOverSideBySide(bands, sink) : handOverOneByOne(bands, sink))) {
        return false;
    }
    weighing.drawn(bands.anyTall);
    return true;
}

bool PdfDocument::handOverSideBySide(Bands& bands, GrayBandSink& sink) {
    const PdfCanvas& c = bands.c;
    const int width = c.width;
    const bool inPlace = grayInPlace(c);
    const std::vector<int>& starts = bands.starts;
    const int count = int(starts.size()) - 1;
    const int group = drawingThreads(true);
    sideBySide_.resize(size_t(group));
    for (int first = 0; first < count; first += group) {
        const int n = std::min(group, count - first);
        std::atomic<int> failure{ORLIX_PDF_OK}; // the first band's failure
        try {
            tbb::parallel_for(0, n, [&](int i) {
                const int y0 = starts[size_t(first + i)];
                const int y1 = starts[size_t(first + i) + 1];
                const bool ordinary = y1 - y0 <= bands.rows;
                BandBuffers& slot = sideBySide_[size_t(i)];
                const size_t bytes =
                    size_t(bands.rgb && !ordinary && inPlace ? 3 : 1) * size_t(width) * size_t(y1 - y0);
                if (slot.gray.pixels.size() < bytes) {
                    PageMemory::resizeFresh(slot.gray.pixels, bytes);
                }
                slot.gray.width = slot.gray.stride = width;
                slot.gray.height = y1 - y0;
                slot.gray.rotated = bands.g.landscape;
                // A long band drawn through RGB becomes gray in place, as a band handed over alone does.
                std::vector<uint8_t>* rgbRows = !bands.rgb ? nullptr
                    : !ordinary && inPlace                 ? &slot.gray.pixels
                                                           : &slot.rgb;
                const int drawn = drawCanvasRows(doc_, bands.page, c, y0, y1, slot.gray.row(0), width,
                                                 rgbRows ? rgbRowsIn(*rgbRows, c.x1 - c.x0, y1 - y0) : nullptr);
                if (drawn != ORLIX_PDF_OK) {
                    int none = ORLIX_PDF_OK;
                    failure.compare_exchange_strong(none, drawn);
                }
            });
        } catch (const std::bad_alloc&) {
            throw PdfError(cannotDraw(bands.index, bands.g));
        }
        bands.check(failure);
        for (int i = 0; i < n; ++i) {
            const GrayImage& band = sideBySide_[size_t(i)].gray;
            bands.anyTall = bands.anyTall || isTall(width, int(band.height), bands.rows, bands.rgb);
            if (!sink.band(band, starts[size_t(first + i)])) {
                return false;
            }
        }
    }
    // Bands stretched over a page-sized picture are rare: their memory is not kept for the next page.
    for (BandBuffers& slot : sideBySide_) {
        if (slot.gray.pixels.capacity() + slot.rgb.capacity() > keptSideBySideBytes) {
            slot = BandBuffers();
        }
    }
    return true;
}

bool PdfDocument::handOverOneByOne(Bands& bands, GrayBandSink& sink) {
    const PdfCanvas& c = bands.c;
    const int width = c.width;
    const int rows = bands.rows;
    const bool rgb = bands.rgb;
    // A band stretched over what cannot be cut, but not so far that it waits for its turn, is drawn
    // into the shared buffers when they are free, else into buffers of this page only: workers side
    // by side keep ordinary bands between pages, and fresh memory for every such band cost more in
    // clearing and page faults than drawing it.
    GrayImage stretched;
    std::vector<uint8_t> stretchedRgb; // the RGB rows of a long band that cannot become gray in place
    const bool inPlace = grayInPlace(c);
    for (size_t b = 0; b + 1 < bands.starts.size(); ++b) {
        const int y0 = bands.starts[b];
        const int y1 = bands.starts[b + 1];
        const bool tall = isTall(width, y1 - y0, rows, rgb);
        bands.anyTall = bands.anyTall || tall;
        const bool ordinary = y1 - y0 <= rows;
        const size_t bytes = size_t(rgb && !ordinary && inPlace ? 3 : 1) * size_t(width) * size_t(y1 - y0);
        std::optional<PdfTallBands::Turn> turn;
        if (tall) {
            turn.emplace(*tall_, bytes);
        } else if (!ordinary) {
            turn.emplace(*tall_, std::try_to_lock);
        }
        GrayImage& band = turn && turn->held() ? turn->gray() : ordinary ? band_ : stretched;
        // A long band drawn through RGB becomes gray in place, front to back, in its own RGB rows: its
        // gray rows need no memory of their own.
        std::vector<uint8_t>* rgbRows = !rgb ? nullptr : ordinary ? &rgb_ : inPlace ? &band.pixels : &stretchedRgb;
        int drawn = ORLIX_PDF_OK;
        try {
            if (band.pixels.size() < bytes) {
                PageMemory::resizeFresh(band.pixels, bytes);
            }
            band.width = width;
            band.height = y1 - y0;
            band.stride = width;
            band.rotated = bands.g.landscape;
            drawn = drawBandHere(bands.page, c, y0, y1, rgbRows, band.row(0), band.stride);
        } catch (const std::bad_alloc&) {
            throw PdfError(cannotDraw(bands.index, bands.g));
        }
        bands.check(drawn);
        if (!sink.band(band, y0)) {
            return false;
        }
    }
    return true;
}

int PdfDocument::drawBandHere(orlix_pdf_page* page, const PdfCanvas& c, int y0, int y1, std::vector<uint8_t>* rgb,
                              uint8_t* gray, ptrdiff_t stride) {
    uint8_t* rgbRows = rgb ? rgbRowsIn(*rgb, c.x1 - c.x0, y1 - y0) : nullptr;
    return drawCanvasRows(doc_, page, c, y0, y1, gray, stride, rgbRows);
}

void PdfDocument::renderGrayInto(int64_t index, double dpi, GrayImage& out) {
    const PdfPageGeometry g = geometryOf(doc_, pages_, index, dpi);
    drawWhole(index, g, g.bitmap(), out);
}

void PdfDocument::drawWhole(int64_t index, const PdfPageGeometry& g, const PdfCanvas& c, GrayImage& out) {
    // From here the page can be stopped: by the cancel, the time limit or the memory limit.
    const PdfPageWatch watch(doc_, cancel_, limits_.time);
    heavy_ = true; // a page drawn whole is page-sized memory
    if (oneThread_) {
        // A copy drawing a page whole, beside others drawing theirs, first lets go of the memory kept
        // idle for bands: the page needs several times a band's.
        tall_->letGoIdle();
        orlix_pdf_let_go_kept(doc_);
    }
    bool needsRgb = false;
    const PageHandle page = loadPage(doc_, index, watch, needsRgb);
    const bool rgb = needsRgb || banding_.alwaysRgb;
    sizeFor(out, c, g, index);
    const int height = c.y1 - c.y0;
    const int rows = std::max(
        1,
        std::min(banding_.rows > 0 ? banding_.rows : defaultBandRows(page.page, height, rgb, banding_.parallel),
                 height));
    const std::vector<int> starts = bandStarts(page.page, c, c.y0, c.y1, rows);
    int failure = ORLIX_PDF_OK;
    try {
        if (banding_.parallel && starts.size() > 2) {
            failure = drawBandsSideBySide(doc_, page.page, c, starts, rgb, out);
        } else {
            std::memset(out.row(0), 255, size_t(out.stride) * size_t(c.y0));
            std::memset(out.row(c.y1), 255, size_t(out.stride) * size_t(out.height - c.y1));
            std::vector<uint8_t> stretchedRgb; // as for a page handed over in bands
            for (size_t b = 0; b + 1 < starts.size() && failure == ORLIX_PDF_OK; ++b) {
                const int y0 = starts[b];
                const int y1 = starts[b + 1];
                const bool tall = isTall(int(out.width), y1 - y0, rows, rgb);
                std::optional<PdfTallBands::Turn> turn;
                if (tall && rgb) {
                    turn.emplace(*tall_, size_t(3) * size_t(out.width) * size_t(y1 - y0)); // the RGB rows are lent
                }
                std::vector<uint8_t>& rgbRows = turn ? turn->rgb() : y1 - y0 > rows ? stretchedRgb : rgb_;
                failure = drawBandHere(page.page, c, y0, y1, rgb ? &rgbRows : nullptr, out.row(y0), out.stride);
            }
        }
    } catch (const std::bad_alloc&) {
        throw PdfError(cannotDraw(index, g));
    }
    if (failure != ORLIX_PDF_OK) {
        watch.check(index, failure);
        throw PdfError(pageText(index) + ": no bitmap");
    }
}

} // namespace orlix
