// One job on the worker's thread: the waiting passes until the printer can be used, the print run,
// its progress and outcome in the job record, and the move of a printed document to the done folder.
#include "OrlixCore/Service/PrintWorker.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "OrlixCore/Job/CopiesDocument.hpp"
#include "OrlixCore/Job/PageRenderer.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Service/JobLayout.hpp"
#include "OrlixCore/Service/JobOutcome.hpp"
#include "OrlixCore/Service/PortCloser.hpp"
#include "OrlixCore/Service/SpoolFolder.hpp"

namespace orlix {

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

void PrintWorker::end(JobRecord& record, JobState state, const std::string& messageKey, const std::string& message) {
    record.state = state;
    record.stateKey.clear();
    record.messageKey = messageKey;
    record.message = message;
    record.finished = parts_.clock->now();
    parts_.jobs->update(record);
}

void PrintWorker::run(JobRecord& record, const CancelFlag& flag) {
    std::shared_ptr<PrinterPort> port = waitForPort(record, flag); // names the printer in the record
    const PortCloser closer(std::move(port), record.printerSerial);
    if (!closer.port()) return;
    record.pagesSent = 0;
    set(record, JobState::rendering, "");
    Log::info("job " + record.id + ": printing on " + record.printerSerial + " from page " +
              std::to_string(record.startAt + 1));

    const PrintSetup setup = host_.printSetup();
    std::shared_ptr<PageDocument> document = openDocument(record, setup.openDocument);
    if (!document) return;
    document = JobLayout::selected(std::move(document), record.layout);
    if (record.copies >= 2) document = std::make_shared<CopiesDocument>(document, record.copies);
    print(record, *closer.port(), *document, setup, flag);
}

// Waiting passes until the port of the job's printer opens; the record then names the printer's serial.
// None when the job ended meanwhile (its printer removed, or canceled), with its ending written.
std::shared_ptr<PrinterPort> PrintWorker::waitForPort(JobRecord& record, const CancelFlag& flag) {
    for (;;) {
        const auto entry = parts_.book->byNumber(number);
        if (!entry) {
            end(record, JobState::canceled, "job.printerremoved", "printer " + std::to_string(number) + " was removed");
            return nullptr;
        }
        if (flag.isCanceled()) {
            end(record, JobState::canceled, "job.canceled", "canceled before it started");
            return nullptr;
        }
        std::string key = "state.unbound";
        if (!entry->serial.empty()) {
            std::shared_ptr<PrinterPort> port;
            key = tryOpen(record, entry->serial, port);
            if (record.printerSerial != entry->serial) record.printerSerial = entry->serial;
            if (port) return port;
        }
        set(record, JobState::queued, key);
        pauseBetweenPasses(flag);
    }
}

// One try at the port of `serial`: the port when it opened, else the state key that says why not.
std::string PrintWorker::tryOpen(const JobRecord& record, const std::string& serial,
                                 std::shared_ptr<PrinterPort>& port) {
    if (!host_.isConnected(PrinterBook::upper(serial))) return "state.unplugged";
    try {
        port = parts_.ports->open(serial);
        return "";
    } catch (const UsbPortBusy&) {
        return "state.busy";
    } catch (const UsbGone&) {
        return "state.unplugged";
    } catch (const std::exception& e) {
        Log::warn("job " + record.id + ": cannot open " + serial + ": " + e.what());
    } catch (...) {
        Log::warn("job " + record.id + ": cannot open " + serial + ": unknown error");
    }
    return "state.busy";
}

// One step between two waiting passes, in slices so a cancel or a stop is seen within one of them.
void PrintWorker::pauseBetweenPasses(const CancelFlag& flag) {
    const WallClock& clock = *parts_.clock;
    const WallClock::SteadyTime until = clock.steadyNow() + host_.waits().waitStep;
    for (auto now = clock.steadyNow(); now < until && !flag.isCanceled() && !stopped(); now = clock.steadyNow())
        clock.sleepFor(std::min<WallClock::Steady::duration>(until - now, waitSlice));
}

// The job's document, or none when it cannot be opened, with the failure written. A document that can
// never be opened (not a PDF, locked) leaves the spool at once: there is nothing to continue or print
// again, and kept it would only take room.
std::shared_ptr<PageDocument> PrintWorker::openDocument(JobRecord& record, const DocumentOpener& open) {
    const auto failed = [&](const std::string& why) {
        end(record, JobState::failed, fileExists(record.file) ? "job.render" : "job.nofile", why);
        return nullptr;
    };
    try {
        std::shared_ptr<PageDocument> document = open ? open(record.file) : nullptr;
        if (!document) throw std::runtime_error("the document cannot be opened");
        return document;
    } catch (const std::exception& e) {
        // The opener's own failures ("not a PDF document", "the document is locked") are the job's message.
        failed(e.what());
        if (dynamic_cast<const UnusableDocument*>(&e)) removeUnusable(record);
        return nullptr;
    } catch (...) {
        Log::warn("job " + record.id + ": the document cannot be opened: unknown error");
        return failed("unknown error");
    }
}

// The print run itself, its progress written as it comes and its outcome at the end.
void PrintWorker::print(JobRecord& record, PrinterPort& port, PageDocument& document, const PrintSetup& setup,
                        const CancelFlag& flag) {
    const std::string& id = record.id;
    RenderOptions options = JobLayout::renderOptions(
        RenderOptions(setup.config.darkness, setup.config.fullBleedFit, setup.config.fullBleedMarginMm), record.layout);
    options.pageBudget = RenderOptions::defaultPageBudget;
    PrintJob job(port, PageRenderer(options), [&id](const std::string& line) { Log::info("job " + id + ": " + line); });
    if (setup.sessionFactory) job.sessionFactory = setup.sessionFactory;
    job.render = setup.render;

    JobRecord working = record;
    const int64_t startAt = record.startAt;
    const JobResult result = job.print(
        document, startAt, [&](const JobProgress& report) { progress(working, report, startAt); }, flag);

    record = std::move(working);
    if (result.pages >= 1) record.pages = result.pages;
    record.pagesPrinted = std::max(record.pagesPrinted, result.pagesDone);
    record.otherSize = record.otherSize || result.otherSize;
    const auto outcome = JobOutcome::ofResult(result.outcome, result.failure, result.serviceUnit, result.renderFailed);
    // The document is in the done folder before the record says printed, so no reader of the record
    // ever finds a printed job naming a file that is no longer where it says.
    if (result.outcome == CaptOutcome::printed) moveToDone(record);
    end(record, outcome.state, outcome.key, result.detail);
    Log::info("job " + id + ": " + record.messageKey + " - " + std::to_string(record.pagesPrinted) + "/" +
              std::to_string(record.pages) + " out (" + result.detail + ")");
}

void PrintWorker::set(JobRecord& record, JobState state, const std::string& key) {
    if (record.state == state && record.stateKey == key) return;
    record.state = state;
    record.stateKey = key;
    parts_.jobs->update(record);
}

void PrintWorker::progress(JobRecord& record, const JobProgress& report, int64_t startAt) {
    bool counted = false;
    if (report.pages != record.pages) {
        record.pages = report.pages;
        counted = true;
    }
    if (report.pagesDone > record.pagesPrinted) {
        record.pagesPrinted = report.pagesDone;
        counted = true;
    }
    const int64_t sent = std::max<int64_t>(report.pagesSent - startAt, 0);
    if (sent != record.pagesSent) {
        record.pagesSent = sent;
        counted = true;
    }
    const auto standing = JobOutcome::ofProgress(report.phase, report.condition);
    if (record.state == standing.state && record.stateKey == standing.key) {
        if (counted) parts_.jobs->update(record);
        return;
    }
    record.state = standing.state;
    record.stateKey = standing.key;
    parts_.jobs->update(record);
}

void PrintWorker::removeUnusable(const JobRecord& record) {
    // Only a file of the spool's own; a record never names another, but a file is deleted on its word.
    if (!SpoolFolder::holds(parts_.incoming, record.file) && !SpoolFolder::holds(parts_.done, record.file)) return;
    struct stat st {};
    if (::lstat(record.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (::unlink(record.file.c_str()) != 0) {
        Log::warn("job " + record.id + ": the document that cannot be printed is not removed: " + std::strerror(errno));
        return;
    }
    Log::info("job " + record.id + ": the document (" + std::to_string(st.st_size) +
              " B) is removed: it cannot be printed, so there is nothing to continue");
}

void PrintWorker::moveToDone(JobRecord& record) {
    const std::string target = PrivateFiles::join(parts_.done, PrivateFiles::nameOf(record.file));
    if (target == record.file) return;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
        if (!std::filesystem::remove(target, ec) && ec) {
            Log::warn("job " + record.id + ": not moved to done: " + ec.message());
            return;
        }
    }
    std::filesystem::rename(record.file, target, ec);
    if (ec) {
        Log::warn("job " + record.id + ": not moved to done: " + ec.message());
        return;
    }
    record.file = target; // written with the job's ending
}

} // namespace orlix
