// What the main thread does to jobs: submit, cancel, continue, print again, dismiss, room in the spool, and
// intake pausing.
#include <algorithm>
#include <filesystem>

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/PrintService.hpp"
#include "OrlixCore/Service/PrintWorker.hpp"
#include "SpoolWire/SpoolWire.hpp"

namespace orlix {

// Turns requests into changes of a job record and hands the job's id to the worker of its printer
// number. The record is stored first and the id queued after it, because the worker looks the id
// up in the store when its turn comes and skips one it cannot find. Canceling only raises a flag
// through the worker, which writes the ending itself. Ended jobs come back through again(), which
// resets the record and queues it the same way.
JobRecord PrintService::submit(const std::string& path, const std::string& name, int64_t printer, int64_t copies,
                               const SpoolWire::Layout& layout) {
    const Date now = clock->now();
    JobRecord record;
    record.id = JobStore::makeId(now);
    record.name = name;
    record.file = path;
    record.created = now;
    record.state = JobState::queued;
    record.printer = printer;
    // A count out of range is pulled to the nearest limit, not refused: 0 or -3 becomes 1.
    record.copies = std::clamp<int64_t>(copies, 1, SpoolWire::maxCopies);
    record.layout = layout;
    jobs->update(record);

    const auto entry = book->byNumber(printer);
    std::string line = "job " + record.id + ": \"" + name + "\" for printer " + std::to_string(printer) + " (" +
        (entry ? entry->queueName : std::string("?")) + ")";
    if (copies >= 2) line += " x" + std::to_string(record.copies) + " copies";
    if (!layout.isDefault()) line += " (" + SpoolWire::describe(layout) + ")";
    Log::info(line);

    enqueue(record);
    return record;
}

void PrintService::enqueue(const JobRecord& record) {
    std::shared_ptr<PrintWorker> worker;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = workers_.find(record.printer);
        worker = it != workers_.end() ? it->second : makeWorkerLocked(record.printer);
    }
    worker->add(record.id);
}

void PrintService::cancel(const std::string& id) {
    const auto record = jobs->get(id);
    if (!record || record->isTerminal()) return;
    std::shared_ptr<PrintWorker> worker;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (auto it = workers_.find(record->printer); it != workers_.end()) worker = it->second;
    }
    if (worker) worker->cancel(id);
}

void PrintService::continueJob(const std::string& id) { again(id, false); }

void PrintService::printAgain(const std::string& id) { again(id, true); }

void PrintService::again(const std::string& id, bool fromStart) {
    auto record = jobs->get(id);
    if (!record || !record->isTerminal()) return;
    std::error_code ec;
    if (!std::filesystem::exists(record->file, ec)) return;
    // A job whose printer has left the book moves to the entry with the lowest number. With an
    // empty book it keeps its old number, and the worker then ends it as canceled.
    if (!book->byNumber(record->printer)) {
        const auto entries = book->all();
        if (!entries.empty()) record->printer = entries.front().number;
    }
    if (fromStart) {
        record->pagesPrinted = 0;
        record->startAt = 0;
    } else {
        // After 4 of 10 pages, startAt becomes 4 and printing goes on with page 5.
        record->startAt = record->pagesPrinted;
    }
    // Zero here, with pagesPrinted equal to startAt, is how recover() knows a queued job that had
    // not begun and may be queued again after a restart.
    record->pagesSent = 0;
    record->state = JobState::queued;
    record->messageKey.clear();
    record->message.clear();
    record->stateKey.clear();
    record->finished.reset();
    record->attempts += 1;
    jobs->update(*record);
    enqueue(*record);
}

void PrintService::dismiss(const std::string& id) {
    auto record = jobs->get(id);
    if (!record || !record->isTerminal()) return;
    // The state stays terminal, so a dismissed job can still be continued or printed again.
    record->messageKey = "job.dismissed";
    jobs->update(*record);
}

SpoolRoom::Outcome PrintService::makeRoom(int64_t needed, int64_t cap) {
    return SpoolRoom::make(incoming, done, jobs->all(), needed, cap);
}

void PrintService::pauseIntake() {
    std::lock_guard<std::mutex> g(lock_);
    // A running job goes on, since workers check for the pause only before they take the next id.
    paused_ = true;
}

void PrintService::resumeIntake() {
    std::vector<std::shared_ptr<PrintWorker>> all;
    {
        std::lock_guard<std::mutex> g(lock_);
        paused_ = false;
        for (auto& [n, w] : workers_) all.push_back(w);
    }
    // Woken only after the flag is lowered: a worker woken earlier could still find intake paused
    // and go back to its timed wait.
    for (auto& w : all) w->wakeUp();
}

bool PrintService::isIdle() const { return jobs->unfinished().empty(); }

} // namespace orlix
