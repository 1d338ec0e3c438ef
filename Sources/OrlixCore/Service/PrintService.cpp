// The service's workers, their stopping, and what it knows of the printers.
#include "OrlixCore/Service/PrintService.hpp"

#include <algorithm>

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/RepeatingTimer.hpp"
#include "OrlixCore/Service/PrintWorker.hpp"

namespace orlix {

// Keeps a map of worker threads in step with the printer book, gives them their settings, and
// collects the status looks they report. syncPrinters creates and retires workers; a retired one
// leaves the map under lock_ and is stopped once the lock is free. Workers call back through the
// WorkerHost side, where lookTaken stores what look later returns. Stopping goes through
// stopWorkers, both for removed printers and for stopAll.
std::shared_ptr<PrintService> PrintService::create(ConfigProvider config, std::shared_ptr<PrinterBook> book,
                                                   std::shared_ptr<JobStore> jobs,
                                                   std::shared_ptr<NoticeCenter> notices,
                                                   std::shared_ptr<PrinterPorts> ports, DocumentOpener openDocument,
                                                   std::string incomingDir, std::string doneDir,
                                                   std::shared_ptr<WallClock> clock) {
    auto service = std::make_shared<PrintService>(Key{}, std::move(config), std::move(book), std::move(jobs),
                                                  std::move(notices), std::move(ports), std::move(openDocument),
                                                  std::move(incomingDir), std::move(doneDir), std::move(clock));
    // The service owns the store and the book, and they own these callbacks; a strong pointer here
    // would close a cycle and the service would never be freed.
    std::weak_ptr<PrintService> weak = service;
    service->jobs->setChanged([weak](const JobRecord& record) {
        auto self = weak.lock();
        if (!self) return;
        // The notices take the record first, so a jobChanged hook that reads them finds them
        // already up to date.
        self->notices->onJob(record);
        if (self->jobChanged) self->jobChanged(record);
    });
    service->book->setChanged([weak] {
        if (auto self = weak.lock()) self->notifyPrintersChanged();
    });
    return service;
}

// The constructor has to be public for make_shared, but Key is private, so outside code cannot
// call it. The callbacks are not installed here because no weak pointer to the service exists
// until construction is over.
PrintService::PrintService(Key, ConfigProvider config, std::shared_ptr<PrinterBook> book,
                           std::shared_ptr<JobStore> jobs, std::shared_ptr<NoticeCenter> notices,
                           std::shared_ptr<PrinterPorts> ports, DocumentOpener openDocument, std::string incomingDir,
                           std::string doneDir, std::shared_ptr<WallClock> clock)
    : config(std::move(config)),
      book(std::move(book)),
      jobs(std::move(jobs)),
      notices(std::move(notices)),
      ports(std::move(ports)),
      incoming(std::move(incomingDir)),
      done(std::move(doneDir)),
      clock(std::move(clock)),
      sessionFactory(
          [](CaptLink& link, const PrintJob::LogFn& log) { return std::make_unique<CaptSession>(link, log); }),
      openDocument(std::move(openDocument)) {}

// Every worker thread holds the service, so by now none is running; only the watch may be.
PrintService::~PrintService() {
    // stopAll resets timer_, so it is still set here only when the service goes away without that
    // call.
    if (timer_) timer_->stop();
}

// The caller holds lock_ and has checked that the number is absent: emplace would keep an existing
// entry, and the new worker would run outside the map, where no stop reaches it.
std::shared_ptr<PrintWorker> PrintService::makeWorkerLocked(int64_t number) {
    // The worker's thread holds the service through its host side, which it alone sees.
    const std::shared_ptr<WorkerHost> host(shared_from_this(), static_cast<WorkerHost*>(this));
    auto worker = PrintWorker::start(host, WorkerParts{book, jobs, notices, ports, clock, done, incoming}, number);
    workers_.emplace(number, worker);
    return worker;
}

// Call without lock_ held: a hook that asks for look or connected would lock the same
// non-recursive mutex again and hang. It runs on the caller's thread, which may be a worker's.
void PrintService::notifyPrintersChanged() {
    if (printersChanged) printersChanged();
}

bool PrintService::intakePaused() const {
    std::lock_guard<std::mutex> g(lock_);
    return paused_;
}

// The serial is used as the key just as it comes, while look searches in upper case, so it must
// arrive in upper case to be found. A first look notifies; later ones do so only when condition,
// busy or present differs, though the new look is stored either way.
void PrintService::lookTaken(const PrinterLook& look) {
    std::optional<PrinterLook> previous;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (auto it = looks_.find(look.serial); it != looks_.end()) previous = it->second;
        looks_[look.serial] = look;
    }
    if (!previous || previous->condition != look.condition || previous->busy != look.busy ||
        previous->present != look.present)
        notifyPrintersChanged();
}

WorkerWaits PrintService::waits() const { return WorkerWaits{waitStep, wakeWait}; }

PrintSetup PrintService::printSetup() const {
    return PrintSetup{config(), openDocument, sessionFactory, renderOverride};
}

std::vector<bool> PrintService::stopWorkers(const std::vector<std::shared_ptr<PrintWorker>>& list) {
    // Every flag first, so the threads wind down together and quitting takes one wait, not one per printer.
    for (const auto& w : list) w->stop();
    // One deadline for the whole list: with stopWait at 5000 ms, if the first thread takes 3 s to
    // end, the others have 2 s left. The results stand in the order of the list, which
    // syncPrinters relies on.
    const WallClock::SteadyTime deadline = clock->steadyNow() + stopWait;
    std::vector<bool> finished;
    finished.reserve(list.size());
    for (const auto& w : list) finished.push_back(w->waitFinished(deadline));
    return finished;
}

void PrintService::syncPrinters() {
    // Read before lock_ is taken, since the book has a lock of its own. With numbers 1 and 3 in
    // the book and workers 1 and 2 in the map, the pass below creates 3 and retires 2.
    const std::vector<PrinterEntry> entries = book->all();
    std::vector<std::shared_ptr<PrintWorker>> removed;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (const auto& e : entries)
            if (workers_.find(e.number) == workers_.end()) makeWorkerLocked(e.number);
        for (auto it = workers_.begin(); it != workers_.end();) {
            const int64_t n = it->first;
            if (std::none_of(entries.begin(), entries.end(), [n](const PrinterEntry& e) { return e.number == n; })) {
                removed.push_back(it->second);
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Waiting happens with lock_ free: a worker winding down may still call intakePaused or
    // lookTaken, which need it, and would otherwise be held up until the deadline.
    const std::vector<bool> finished = stopWorkers(removed);
    for (size_t i = 0; i < removed.size(); ++i) {
        const int64_t n = removed[i]->number;
        // A worker still printing after the wait writes its job's ending itself; writing it here too
        // would let the two writes race and the job flip back from canceled.
        const std::string running = finished[i] ? std::string() : removed[i]->current();
        for (JobRecord record : jobs->unfinished()) {
            // An empty `running` spares nothing, so a worker that has ended gets all its
            // unfinished jobs canceled; one that has not keeps its current job.
            if (record.printer != n || (!running.empty() && record.id == running)) continue;
            record.state = JobState::canceled;
            record.messageKey = "job.printerremoved";
            record.message = "printer " + std::to_string(n) + " was removed";
            record.stateKey.clear();
            record.finished = clock->now();
            jobs->update(record);
            Log::info("job " + record.id + ": canceled - its printer " + std::to_string(n) + " was removed");
        }
    }
    notifyPrintersChanged();
}

void PrintService::stopAll() {
    if (timer_) {
        timer_->stop();
        // Leaves timer_ null, so a second stopAll and the destructor pass it by.
        timer_.reset();
    }
    std::vector<std::shared_ptr<PrintWorker>> all;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto& [n, w] : workers_) all.push_back(w);
        workers_.clear();
    }
    stopWorkers(all);
}

std::vector<std::string> PrintService::connected() const {
    std::vector<std::string> out;
    {
        std::lock_guard<std::mutex> g(lock_);
        out.assign(connectedSet_.begin(), connectedSet_.end());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool PrintService::isConnected(const std::string& serial) const {
    const std::string s = PrinterBook::upper(serial);
    std::lock_guard<std::mutex> g(lock_);
    return connectedSet_.count(s) != 0;
}

std::optional<PrinterLook> PrintService::look(const std::string& serial) const {
    const std::string s = PrinterBook::upper(serial);
    std::lock_guard<std::mutex> g(lock_);
    if (auto it = looks_.find(s); it != looks_.end()) return it->second;
    return std::nullopt;
}

void PrintService::letGo(const std::string& serial) {
    const std::string upper = PrinterBook::upper(serial);
    // An empty serial in the set would make wasLetGo true for every printer without one.
    if (upper.empty()) return;
    std::lock_guard<std::mutex> g(lock_);
    letGo_.insert(upper);
}

void PrintService::takeBack(const std::string& serial) {
    std::lock_guard<std::mutex> g(lock_);
    letGo_.erase(PrinterBook::upper(serial));
}

bool PrintService::wasLetGo(const std::string& serial) const {
    std::lock_guard<std::mutex> g(lock_);
    return letGo_.count(PrinterBook::upper(serial)) != 0;
}

std::vector<std::string> PrintService::lettingGo() const {
    std::lock_guard<std::mutex> g(lock_);
    return {letGo_.begin(), letGo_.end()};
}

void PrintService::requestLook(const std::string& serial) {
    const auto entry = book->bySerial(serial);
    if (!entry) return;
    // Holding a shared pointer keeps the worker alive if syncPrinters drops it from the map before
    // askLook runs. A serial the book does not hold, or a number with no worker, ends the request
    // silently.
    std::shared_ptr<PrintWorker> worker;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (auto it = workers_.find(entry->number); it != workers_.end()) worker = it->second;
    }
    if (worker) worker->askLook();
}

} // namespace orlix
