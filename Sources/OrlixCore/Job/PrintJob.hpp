// The engine's entry point for one document: the document is cut into printer jobs of at most 255
// pages, each run by its own CAPT session, and every page is rendered only when the session asks
// for it. Progress and the result count over the whole document.
#pragma once

#include "OrlixCore/Capt/CaptLink.hpp"
#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Job/JobProgress.hpp"
#include "OrlixCore/Job/JobResult.hpp"
#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/PageRenderer.hpp"
#include "OrlixCore/Job/PagesAhead.hpp"
#include "OrlixCore/Job/RenderedPage.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orlix {

class PrintJob {
public:
    using LogFn = std::function<void(const std::string&)>;
    using SessionFactory = std::function<std::unique_ptr<CaptSession>(CaptLink& link, const LogFn& log)>;
    using RenderFn = std::function<RenderedPage(PageDocument& document, int64_t index)>;
    using ProgressFn = std::function<void(const JobProgress&)>;

    static constexpr int maxPagesPerCaptJob = 255;

    // The link must outlive the job. Without a log callback the job and its sessions log nothing.
    PrintJob(CaptLink& link, PageRenderer renderer, LogFn log = {});

    CaptLink& link;
    PageRenderer renderer;
    LogFn log;
    // Makes each printer job's session; by default a plain CaptSession on the link and the log.
    SessionFactory sessionFactory;
    // When set, renders pages in place of the renderer, one at a time on the calling thread.
    RenderFn render;
    // Pages the renderer draws at once, each on a thread of its own ahead of the session, when the
    // document can be copied (PageDocument::openCopy); 0 draws every page on the calling thread.
    int pageWorkers = PagesAhead::defaultWorkers();

    // Prints the document from page startAt (from 0; a negative start is 0) on the calling thread,
    // which also receives every progress report and log line. Never throws: every failure is in
    // the result.
    JobResult print(PageDocument& document, int64_t startAt, const ProgressFn& progress, const CancelFlag& cancel);

private:
    // The session's page callback for document page p of n.
    CaptPageData page(PageDocument& document, PagesAhead* ahead, int64_t p, int64_t n, bool& otherSize);
};

} // namespace orlix
