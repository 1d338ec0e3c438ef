// The worker's thread and the requests other threads make of it: queueing, cancelling, stopping,
// looks. The running of one job is in PrintWorkerRun.cpp.
#include "OrlixCore/Service/PrintWorker.hpp"

#include <algorithm>
#include <thread>

#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/ThreadName.hpp"

namespace orlix {

std::shared_ptr<PrintService::Worker> PrintService::Worker::start(const std::shared_ptr<PrintService>& service,
                                                                  int64_t number) {
    auto worker = std::make_shared<Worker>(*service, number);
    std::thread([worker, service] {
        nameThisThread("printer " + std::to_string(worker->number));
        worker->loop();
        worker->finished_.signal();
    }).detach();
    return worker;
}

PrintService::Worker::Worker(PrintService& service, int64_t number) : number(number), s(service) {}

void PrintService::Worker::add(const std::string& id) {
    {
        std::lock_guard<std::mutex> g(lock_);
        queue_.push_back(id);
        if (cancels_.find(id) == cancels_.end()) cancels_.emplace(id, std::make_shared<CancelFlag>());
    }
    wake_.signal();
}

void PrintService::Worker::cancel(const std::string& id) {
    {
        std::lock_guard<std::mutex> g(lock_);
        if (auto it = cancels_.find(id); it != cancels_.end()) it->second->cancel();
    }
    wake_.signal();
}

void PrintService::Worker::stop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        stopped_ = true;
        for (auto& [id, flag] : cancels_) flag->cancel();
    }
    wake_.signal();
}

bool PrintService::Worker::waitFinished(Semaphore::Clock::time_point deadline) {
    if (!finished_.waitUntil(deadline)) return false;
    finished_.signal();  // stays observable for a later look
    return true;
}

void PrintService::Worker::askLook() {
    {
        std::lock_guard<std::mutex> g(lock_);
        lookWanted_ = true;
    }
    wake_.signal();
}

std::string PrintService::Worker::current() const {
    std::lock_guard<std::mutex> g(lock_);
    return current_;
}

bool PrintService::Worker::stopped() const {
    std::lock_guard<std::mutex> g(lock_);
    return stopped_;
}

void PrintService::Worker::loop() {
    if (stopped()) return;
    while (!stopped()) {
        wake_.waitFor(s.wakeWait);
        while (!stopped()) {
            {
                std::lock_guard<std::mutex> g(s.lock_);
                if (s.paused_) break;
            }
            std::string id;
            std::shared_ptr<CancelFlag> flag;
            {
                std::lock_guard<std::mutex> g(lock_);
                if (queue_.empty()) break;
                id = queue_.front();
                queue_.pop_front();
                auto& held = cancels_[id];
                if (!held) held = std::make_shared<CancelFlag>();
                flag = held;
                current_ = id;
            }
            if (auto record = s.jobs->get(id); record && !record->isTerminal()) run(*record, *flag);
            {
                std::lock_guard<std::mutex> g(lock_);
                // The id may have been queued again meanwhile (printed again at once): its flag then
                // stays for that turn, unless it is the raised flag of the run that just ended.
                const bool queuedAgain = std::find(queue_.begin(), queue_.end(), id) != queue_.end();
                auto it = cancels_.find(id);
                if (it != cancels_.end() && (!queuedAgain || it->second->isCanceled())) cancels_.erase(it);
                current_.clear();
            }
        }
        bool look = false;
        {
            std::lock_guard<std::mutex> g(lock_);
            look = lookWanted_;
            lookWanted_ = false;
        }
        if (look && !stopped()) doLook();
    }
}

void PrintService::Worker::doLook() {
    const auto entry = s.book->byNumber(number);
    if (!entry || entry->serial.empty()) return;
    const std::string serial = PrinterBook::upper(entry->serial);
    auto present = [&] {
        std::lock_guard<std::mutex> g(s.lock_);
        return s.connectedSet_.count(serial) != 0;
    };
    if (!present()) return;

    PrinterLook look;
    try {
        std::shared_ptr<PrinterPort> port = s.ports->open(entry->serial);
        std::optional<CaptCondition> condition;
        try {
            CaptSession session(*port);
            condition = session.readStatus().condition();
        } catch (...) {
            try { port->close(); } catch (...) {}
            throw;
        }
        try { port->close(); } catch (...) {}
        look = PrinterLook(serial, true, condition, false, s.clock->now());
        s.notices->onLook(serial, condition);
    } catch (const UsbPortBusy&) {
        look = PrinterLook(serial, true, std::nullopt, true, s.clock->now());
    } catch (const std::exception& e) {
        Log::warn("usb: status of " + serial + ": " + e.what());
        look = PrinterLook(serial, present(), std::nullopt, false, s.clock->now());
    } catch (...) {
        Log::warn("usb: status of " + serial + ": unknown error");
        look = PrinterLook(serial, present(), std::nullopt, false, s.clock->now());
    }

    std::optional<PrinterLook> previous;
    {
        std::lock_guard<std::mutex> g(s.lock_);
        if (auto it = s.looks_.find(serial); it != s.looks_.end()) previous = it->second;
        s.looks_[serial] = look;
    }
    if (!previous || previous->condition != look.condition || previous->busy != look.busy ||
        previous->present != look.present)
        s.notifyPrintersChanged();
}

} // namespace orlix
