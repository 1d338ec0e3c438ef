/*
 * Prints a document as a run of sessions, each fetching its pages through a callback. print sets
 * up the source of pages once; page takes one page from it, turning an error into
 * CaptPageUnavailable. The render hook comes first if set, then the pages drawn ahead, then the
 * renderer. A session that does not end as printed ends the job; otherwise the next one starts
 * after the pages reported done.
 */
#include "OrlixCore/Job/PrintJob.hpp"

#include "OrlixCore/Capt/PaperKind.hpp"
#include "OrlixCore/Job/PageLimits.hpp"
#include "OrlixCore/Raster/PlaceMode.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace orlix {

// An empty log becomes one that does nothing, so log can be called without a test.
PrintJob::PrintJob(CaptLink& link, PageRenderer renderer, LogFn log)
    : link(link),
      renderer(std::move(renderer)),
      log(log ? std::move(log) : LogFn([](const std::string&) {})),
      sessionFactory([](CaptLink& l, const LogFn& f) { return std::make_unique<CaptSession>(l, f); }) {}

CaptPageData PrintJob::page(PageDocument& document, PagesAhead* ahead, int64_t p, int64_t n, bool& otherSize) {
    std::optional<RenderedPage> rendered;
    // PageTooComplex is a std::exception too, so its handler must come first to keep its own text.
    try {
        rendered.emplace(render ? render(document, p) : ahead ? ahead->take(p) : renderer.render(document, p));
    } catch (const PageTooComplex&) {
        // A page beyond the drawing limits is not broken, only too much to print: it has a text of its own.
        throw CaptPageUnavailable(PageTooComplex(p).what());
    } catch (const std::exception& e) {
        throw CaptPageUnavailable("page " + std::to_string(p + 1) + " cannot be rendered: " + e.what());
    } catch (...) {
        throw CaptPageUnavailable("page " + std::to_string(p + 1) + " cannot be rendered: unknown error");
    }
    // Never cleared here, so one such page marks the whole job.
    if (rendered->otherSize) otherSize = true;
    log("job: page " + std::to_string(p + 1) + "/" + std::to_string(n) + " " +
        std::string(rawValue(rendered->data.page.paper)) + " " + std::string(rawValue(rendered->mode)) + " step " +
        std::to_string(rendered->step) + " " + std::to_string(rendered->data.compressed.size()) + " B");
    return std::move(rendered->data);
}

JobResult PrintJob::print(PageDocument& document, int64_t startAt, const ProgressFn& progress,
                          const CancelFlag& cancel) {
    const int64_t n = document.pageCount();
    // A negative count can only come from a broken source; it has no pages either.
    if (n <= 0) {
        return JobResult{
            CaptOutcome::failed, CaptFailure::none, 0, 0, noServiceUnit, false, "the document has no pages", true};
    }
    // A cancel stops the page being drawn as well as the session.
    struct CancelWatch {
        // Clears the watch on every way out, exceptions included, so the document keeps no pointer
        // to the caller's cancel flag.
        PageDocument& document;
        ~CancelWatch() { document.watchCancel(nullptr); }
    } watching{document};
    document.watchCancel(&cancel);

    bool otherSize = false;
    int64_t s = std::max<int64_t>(startAt, 0);
    // Ahead of the session by twice the workers (one page each being drawn, one each waiting), and
    // further while the pages waiting are small.
    std::optional<PagesAhead> ahead;
    // Made once for all the sessions, so pages drawn past the end of one are kept for the next.
    // With 4 workers the look-ahead is 8 pages.
    if (!render && pageWorkers > 0 && s < n) {
        ahead.emplace(document, renderer.options, pageWorkers, 2 * pageWorkers, cancel, s);
        if (!ahead->running()) ahead.reset();
    }
    while (s < n) {
        const int c = static_cast<int>(std::min<int64_t>(n - s, maxPagesPerCaptJob));
        std::unique_ptr<CaptSession> session = sessionFactory(link, log);
        CaptSession::ProgressFn chunkProgress;
        if (progress) {
            // A session counts its pages from 0, so s is added: with s at 100, 3 pages sent are
            // reported as 103.
            chunkProgress = [&progress, s, n](const CaptProgress& p) {
                progress(JobProgress{p.phase, p.pagesSent + s, p.pagesDone + s, n, p.condition});
            };
        }
        const int64_t first = s;
        const CaptResult r = session->print(
            c, [&](int i) { return page(document, ahead ? &*ahead : nullptr, first + i, n, otherSize); }, chunkProgress,
            cancel);
        // Counted from the document's first page: a start at 10 with 3 pages done gives 13.
        const int64_t done = s + r.pagesDone;
        // Tested before the outcome, so a page that could not be made fails the job whatever
        // outcome the session gave.
        if (r.failure == CaptFailure::pageUnavailable) {
            return JobResult{
                CaptOutcome::failed, CaptFailure::pageUnavailable, n, done, noServiceUnit, otherSize, r.detail, true};
        }
        if (r.outcome != CaptOutcome::printed) {
            return JobResult{r.outcome, r.failure, n, done, r.serviceUnit, otherSize, r.detail, false};
        }
        s = done;
    }
    return JobResult{CaptOutcome::printed,
                     CaptFailure::none,
                     n,
                     n,
                     noServiceUnit,
                     otherSize,
                     std::to_string(n) + " page(s) printed",
                     false};
}

} // namespace orlix
