// A PDF file as the engine's page source: page sizes from the crop box and rotation, pages
// drawn to 8-bit gray at their own size or placed on a canvas (a page fitted to its paper), whole or
// handed over band by band, landscape pages turned onto a portrait bitmap. A page is drawn within the
// limits (PageTooComplex beyond them) and stops midway when the watched cancel is raised.
#pragma once

#include "App/Pdf/PdfError.hpp"
#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/PageLimits.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct orlix_pdf;
struct orlix_pdf_page;

namespace orlix {

struct PdfCanvas;
struct PdfTallBands;
struct PdfPageGeometry;

class PdfDocument final : public PageDocument {
public:
    using LogFn = std::function<void(const std::string&)>;

    // How a page is cut into bands for drawing; the result is the same whatever the cut.
    struct Banding {
        int rows = 0;           // rows per band; 0 chooses from the page and the cores
        bool parallel = true;   // draw the bands on all cores
        bool alwaysRgb = false; // draw every page through RGB, as colour-managed pages are
    };

    // Opens the file; throws PdfUnusable "not a PDF document" or "the document is locked", or PdfError
    // when the file cannot be read or there is no memory to open it.
    // The renderer's own messages go to `log` (from any thread, one at a time), never to stderr.
    explicit PdfDocument(const std::string& path, LogFn log = {});
    ~PdfDocument() override;
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int64_t pageCount() const override;
    PageSizePt pageSizePt(int64_t index) const override;
    GrayImage renderGray(int64_t index, double dpi) override;
    void renderGrayInto(int64_t index, double dpi, GrayImage& out) override;
    // Drawing bands side by side, a document draws as many at once as there are cores, then hands them
    // over in order; a copy hands over each band as it draws it.
    bool renderGrayBands(int64_t index, double dpi, GrayBandSink& sink) override;
    bool renderPlacedBands(int64_t index, double dpi, const CanvasPlacement& placement, GrayBandSink& sink) override;
    void watchCancel(const CancelFlag* cancel) override { cancel_ = cancel; }
    // The same file opened again, with a MuPDF context of its own, the same limits, and one band a
    // page (drawn on the calling thread, as pages are drawn side by side); messages go to the same log.
    std::unique_ptr<PageDocument> openCopy() const override;
    // Heavy: a band too tall to cut was drawn, or MuPDF's memory grew by more than a few megabytes.
    bool lastPageHeavy() const override { return heavy_; }
    // Light: the page's resources hold no image, nor do those of the forms it draws.
    bool pageLooksLight(int64_t index) override;

    // A copy keeps drawing one band at a time whatever the banding says: it has no locks.
    void setBanding(const Banding& banding) {
        banding_ = banding;
        banding_.parallel = banding_.parallel && !oneThread_;
    }
    // The memory limit counts everything MuPDF holds for the document while a page is drawn.
    void setLimits(const PageLimits& limits);

private:
    struct LogSink;

    // With an `original`: a copy of it, drawn on one thread at a time, one band after another.
    PdfDocument(const std::string& path, std::shared_ptr<LogSink> sink, std::shared_ptr<PdfTallBands> tall,
                orlix_pdf* original);

    // Hands the page drawn onto `c` to `sink` band by band: one after another on the calling thread,
    // or, when the banding says so, a band a core drawn at once, then handed over in order.
    struct Bands;
    bool handOver(int64_t index, const PdfPageGeometry& g, const PdfCanvas& c, GrayBandSink& sink);
    bool handOverOneByOne(Bands& bands, GrayBandSink& sink);
    bool handOverSideBySide(Bands& bands, GrayBandSink& sink);
    // Draws the page onto `c` into `out` (sized here), on all cores when the banding says so.
    void drawWhole(int64_t index, const PdfPageGeometry& g, const PdfCanvas& c, GrayImage& out);
    // Draws rows [y0, y1) of `c` for a loaded page on the calling thread into `gray`, through RGB rows
    // in `rgb` when it is given (sized there; the caller holds the turn of shared ones).
    int drawBandHere(orlix_pdf_page* page, const PdfCanvas& c, int y0, int y1, std::vector<uint8_t>* rgb, uint8_t* gray,
                     ptrdiff_t stride);

    bool oneThread_ = false;        // a copy: drawn on one thread at a time, without MuPDF's locks
    std::string path_;              // the file, for copies
    std::shared_ptr<LogSink> sink_; // outlives `doc_`, which reports into it; shared with copies
    orlix_pdf* doc_ = nullptr;      // the MuPDF document, held for the object's life
    int64_t pages_ = 0;
    Banding banding_;
    PageLimits limits_;
    const CancelFlag* cancel_ = nullptr; // the job's cancel while it prints the document
    GrayImage band_;                     // the band handed over last, its storage kept for the next
    std::vector<uint8_t> rgb_;           // the RGB rows of an ordinary band drawn on the calling thread
    struct BandBuffers {
        GrayImage gray;
        std::vector<uint8_t> rgb;
    };
    std::vector<BandBuffers> sideBySide_; // the bands drawn at once, a core each
    std::shared_ptr<PdfTallBands> tall_;  // shared with copies: the memory of bands that cannot be cut
    bool heavy_ = false;                  // what lastPageHeavy says

    // Watches one page's memory from construction to `heavy`.
    class Weighing;
};

} // namespace orlix
