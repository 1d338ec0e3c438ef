// One job on the worker's thread: the waiting passes until the printer can be used, the print run,
// its progress and outcome in the job record, and the move of a printed document to the done folder.
#include "OrlixCore/Service/PrintWorker.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "OrlixCore/Job/CopiesDocument.hpp"
#include "OrlixCore/Job/PageRenderer.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Service/JobOutcome.hpp"

namespace orlix {

namespace {

bool fileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Closes the port on every way out of a run; a failing close has nothing left to report to.
struct PortCloser {
    std::shared_ptr<PrinterPort> port;
    ~PortCloser() {
        if (!port) return;
        try {
            port->close();
        } catch (...) {
        }
    }
};

} // namespace

void PrintService::Worker::end(JobRecord& record, JobState state, const std::string& messageKey,
                               const std::string& message) {
    record.state = state;
    record.stateKey.clear();
    record.messageKey = messageKey;
    record.message = message;
    record.finished = s.clock->now();
    s.jobs->update(record);
}

void PrintService::Worker::run(JobRecord& record, const CancelFlag& flag) {
    const std::string& id = record.id;
    PortCloser closer;
    std::string serial;

    // Waiting passes until the port opens.
    for (;;) {
        const auto entry = s.book->byNumber(number);
        if (!entry) {
            end(record, JobState::canceled, "job.printerremoved", "printer " + std::to_string(number) + " was removed");
            return;
        }
        if (flag.isCanceled()) {
            end(record, JobState::canceled, "job.canceled", "canceled before it started");
            return;
        }
        std::string key;
        if (entry->serial.empty()) {
            key = "state.unbound";
        } else {
            bool there = false;
            {
                std::lock_guard<std::mutex> g(s.lock_);
                there = s.connectedSet_.count(PrinterBook::upper(entry->serial)) != 0;
            }
            if (!there) {
                key = "state.unplugged";
            } else {
                try {
                    closer.port = s.ports->open(entry->serial);
                } catch (const UsbPortBusy&) {
                    key = "state.busy";
                } catch (const UsbGone&) {
                    key = "state.unplugged";
                } catch (const std::exception& e) {
                    Log::warn("job " + id + ": cannot open " + entry->serial + ": " + e.what());
                    key = "state.busy";
                } catch (...) {
                    Log::warn("job " + id + ": cannot open " + entry->serial + ": unknown error");
                    key = "state.busy";
                }
            }
            if (record.printerSerial != entry->serial) record.printerSerial = entry->serial;
            if (closer.port) {
                serial = entry->serial;
                break;
            }
        }
        set(record, JobState::queued, key);

        // Short slices, so a cancel or a stop is seen within one of them.
        const double slice = std::min(s.waitStep, 0.05);
        for (double counted = 0; counted < s.waitStep && !flag.isCanceled() && !stopped(); counted += slice)
            std::this_thread::sleep_for(std::chrono::duration<double>(slice));
    }

    record.printerSerial = serial;
    record.pagesSent = 0;
    set(record, JobState::rendering, "");
    Log::info("job " + id + ": printing on " + serial + " from page " + std::to_string(record.startAt + 1));

    std::shared_ptr<PageDocument> document;
    try {
        document = s.openDocument ? s.openDocument(record.file) : nullptr;
        if (!document) throw std::runtime_error("the document cannot be opened");
    } catch (const std::exception& e) {
        end(record, JobState::failed, fileExists(record.file) ? "job.render" : "job.nofile", e.what());
        return;
    } catch (...) {
        end(record, JobState::failed, fileExists(record.file) ? "job.render" : "job.nofile", "unknown error");
        return;
    }
    if (record.copies >= 2) document = std::make_shared<CopiesDocument>(document, record.copies);

    const AppConfig config = s.config();
    RenderOptions options(config.darkness, config.fullBleedFit, config.fullBleedMarginMm);
    options.pageBudget = RenderOptions::defaultPageBudget;
    PrintJob job(*closer.port, PageRenderer(options), [&id](const std::string& line) { Log::info("job " + id + ": " + line); });
    if (s.sessionFactory) job.sessionFactory = s.sessionFactory;
    job.render = s.renderOverride;

    JobRecord working = record;
    const int64_t startAt = record.startAt;
    const JobResult result = job.print(
        *document, startAt, [&](const JobProgress& report) { progress(working, report, startAt); }, flag);

    record = std::move(working);
    if (result.pages >= 1) record.pages = result.pages;
    record.pagesPrinted = std::max(record.pagesPrinted, result.pagesDone);
    record.otherSize = record.otherSize || result.otherSize;
    const auto outcome = JobOutcome::ofResult(result.outcome, result.failure, result.serviceUnit, result.renderFailed);
    end(record, outcome.state, outcome.key, result.detail);
    if (result.outcome == CaptOutcome::printed) moveToDone(record);
    Log::info("job " + id + ": " + record.messageKey + " - " + std::to_string(record.pagesPrinted) + "/" +
              std::to_string(record.pages) + " out (" + result.detail + ")");
}

void PrintService::Worker::set(JobRecord& record, JobState state, const std::string& key) {
    if (record.state == state && record.stateKey == key) return;
    record.state = state;
    record.stateKey = key;
    s.jobs->update(record);
}

void PrintService::Worker::progress(JobRecord& record, const JobProgress& report, int64_t startAt) {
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
        if (counted) s.jobs->update(record);
        return;
    }
    record.state = standing.state;
    record.stateKey = standing.key;
    s.jobs->update(record);
}

void PrintService::Worker::moveToDone(JobRecord& record) {
    const std::string target = PrivateFiles::join(s.done, lastComponent(record.file));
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
    record.file = target;
    s.jobs->update(record);
}

} // namespace orlix
