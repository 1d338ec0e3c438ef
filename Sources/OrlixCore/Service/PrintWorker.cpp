// The worker's thread and the requests other threads make of it: queueing, cancelling, stopping,
// looks. The running of one job is in PrintWorkerRun.cpp.
#include "OrlixCore/Service/PrintWorker.hpp"

#include <algorithm>
#include <thread>

#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/ThreadName.hpp"
#include "OrlixCore/Service/PortCloser.hpp"

namespace orlix {

std::shared_ptr<PrintWorker> PrintWorker::start(const std::shared_ptr<WorkerHost>& host, WorkerParts parts,
                                                int64_t number) {
    auto worker = std::make_shared<PrintWorker>(*host, std::move(parts), number);
    std::thread([worker, host] {
        nameThisThread("printer " + std::to_string(worker->number));
        worker->loop();
        worker->finished_.signal();
    }).detach();
    return worker;
}

PrintWorker::PrintWorker(WorkerHost& host, WorkerParts parts, int64_t number)
    : number(number), host_(host), parts_(std::move(parts)) {}

void PrintWorker::add(const std::string& id) {
    {
        std::lock_guard<std::mutex> g(lock_);
        queue_.push_back(id);
        if (cancels_.find(id) == cancels_.end()) cancels_.emplace(id, std::make_shared<CancelFlag>());
    }
    wake_.signal();
}

void PrintWorker::cancel(const std::string& id) {
    {
        std::lock_guard<std::mutex> g(lock_);
        if (auto it = cancels_.find(id); it != cancels_.end()) it->second->cancel();
    }
    wake_.signal();
}

void PrintWorker::stop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stopped_ = true;
        for (auto& [id, flag] : cancels_) flag->cancel();
    }
    wake_.signal();
}

bool PrintWorker::waitFinished(WallClock::SteadyTime deadline) {
    if (!finished_.waitUntil(*parts_.clock, deadline)) return false;
    finished_.signal(); // stays observable for a later look
    return true;
}

void PrintWorker::askLook() {
    {
        std::lock_guard<std::mutex> g(lock_);
        lookWanted_ = true;
    }
    wake_.signal();
}

std::string PrintWorker::current() const {
    std::lock_guard<std::mutex> g(lock_);
    return current_;
}

bool PrintWorker::stopped() const {
    std::lock_guard<std::mutex> g(lock_);
    return stopped_;
}

void PrintWorker::loop() {
    if (stopped()) return;
    while (!stopped()) {
        wake_.waitFor(*parts_.clock, host_.waits().wakeWait);
        takeQueuedJobs();
        if (takeLookWanted() && !stopped()) doLook();
    }
}

// Runs the queued jobs one by one until the queue is empty, intake is paused or the worker stops.
void PrintWorker::takeQueuedJobs() {
    while (!stopped() && !host_.intakePaused()) {
        const std::optional<Turn> turn = takeNext();
        if (!turn) return;
        if (auto record = parts_.jobs->get(turn->id); record && !record->isTerminal()) run(*record, *turn->flag);
        letGo(turn->id);
    }
}

std::optional<PrintWorker::Turn> PrintWorker::takeNext() {
    std::lock_guard<std::mutex> g(lock_);
    if (queue_.empty()) return std::nullopt;
    Turn turn{queue_.front(), nullptr};
    queue_.pop_front();
    auto& held = cancels_[turn.id];
    if (!held) held = std::make_shared<CancelFlag>();
    turn.flag = held;
    current_ = turn.id;
    return turn;
}

void PrintWorker::letGo(const std::string& id) {
    std::lock_guard<std::mutex> g(lock_);
    // The id may have been queued again meanwhile (printed again at once): its flag then stays for that
    // turn, unless it is the raised flag of the run that just ended.
    const bool queuedAgain = std::find(queue_.begin(), queue_.end(), id) != queue_.end();
    auto it = cancels_.find(id);
    if (it != cancels_.end() && (!queuedAgain || it->second->isCanceled())) cancels_.erase(it);
    current_.clear();
}

bool PrintWorker::takeLookWanted() {
    std::lock_guard<std::mutex> g(lock_);
    const bool wanted = lookWanted_;
    lookWanted_ = false;
    return wanted;
}

void PrintWorker::doLook() {
    const auto entry = parts_.book->byNumber(number);
    if (!entry || entry->serial.empty()) return;
    const std::string serial = PrinterBook::upper(entry->serial);
    if (!host_.isConnected(serial)) return;
    host_.lookTaken(takeLook(serial, entry->serial));
}

// Opens the port for a status read only; a busy port or a failure is a look of its own.
PrinterLook PrintWorker::takeLook(const std::string& serial, const std::string& portSerial) {
    const WallClock& clock = *parts_.clock;
    try {
        std::optional<CaptCondition> condition;
        {
            const PortCloser closer(parts_.ports->open(portSerial), serial);
            CaptSession session(*closer.port());
            condition = session.readStatus().condition();
        }
        PrinterLook look(serial, true, condition, false, clock.now());
        parts_.notices->onLook(serial, condition);
        return look;
    } catch (const UsbPortBusy&) {
        return PrinterLook(serial, true, std::nullopt, true, clock.now());
    } catch (const std::exception& e) {
        Log::warn("usb: status of " + serial + ": " + e.what());
    } catch (...) {
        Log::warn("usb: status of " + serial + ": unknown error");
    }
    return PrinterLook(serial, host_.isConnected(serial), std::nullopt, false, clock.now());
}

} // namespace orlix
