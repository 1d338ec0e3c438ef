// orlix-pages FILE.pdf FIRST LAST: turns pages FIRST..LAST (1-based, inclusive) of a PDF into the
// printer's page data the way the application does, from opening the document to the last
// compressed stream, and writes nothing but one summary line. Run as a whole process beside a
// reference renderer on the same pages, so start-up, opening and every page count on both sides.
// The summary's digest of the streams shows that two runs made the same pages. Pages are drawn as a
// print job draws them; ORLIX_PAGE_WORKERS=N sets the pages drawn at once (0: all on one thread), and
// ORLIX_PAGE_LOG=1 writes a line a page to standard error: its number, placement, step, bytes and digest.
#include "App/Pdf/PdfDocument.hpp"
#include "OrlixCore/Job/PageRenderer.hpp"
#include "OrlixCore/Job/PagesAhead.hpp"
#include "OrlixCore/Raster/PageMemory.hpp"

#include <optional>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: orlix-pages FILE.pdf FIRST LAST\n");
    return 2;
}

bool number(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

// FNV-1a over every stream in page order, eight bytes a step (a byte a step cost the main thread
// about 25 ms over 100 pages, time the job itself does not spend).
void digest(uint64_t& h, const orlix::Bytes& bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h ^= word;
        h *= 1099511628211ull;
    }
    for (; i < bytes.size(); ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
}

} // namespace

int main(int argc, char** argv) {
    long first = 0, last = 0;
    if (argc != 4 || !number(argv[2], first) || !number(argv[3], last) || first < 1 || last < first) return usage();
    orlix::PageMemory::giveBackLargeBlocks(); // as the application does
    try {
        orlix::PdfDocument document(argv[1]);
        if (last > document.pageCount()) {
            std::fprintf(stderr, "orlix-pages: the document has %lld pages\n", (long long)document.pageCount());
            return 2;
        }
        int workers = orlix::PagesAhead::defaultWorkers();
        long asked = 0;
        if (const char* w = std::getenv("ORLIX_PAGE_WORKERS"); w && number(w, asked) && asked >= 0)
            workers = int(asked);
        orlix::PageRenderer renderer;
        orlix::CancelFlag cancel;
        std::optional<orlix::PagesAhead> ahead;
        if (workers > 0) {
            ahead.emplace(document, renderer.options, workers, 2 * workers, cancel, first - 1, last);
            if (!ahead->running()) ahead.reset();
        }
        const bool logPages = std::getenv("ORLIX_PAGE_LOG") != nullptr;
        uint64_t h = 1469598103934665603ull;
        int64_t bytes = 0;
        for (long p = first - 1; p < last; ++p) {
            const orlix::RenderedPage page = ahead ? ahead->take(p) : renderer.render(document, p);
            digest(h, page.data.compressed);
            if (logPages)
                std::fprintf(stderr, "page %ld %s step %d %zu B\n", p + 1,
                             page.mode == orlix::PlaceMode::fit ? "fit" : "actual", page.step,
                             page.data.compressed.size());
            bytes += int64_t(page.data.compressed.size());
        }
        std::printf("pages %ld bytes %lld digest %016llx\n", last - first + 1, (long long)bytes, (unsigned long long)h);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlix-pages: %s\n", e.what());
        return 1;
    }
}
