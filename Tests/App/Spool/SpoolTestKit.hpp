// Test stand-ins for what the application gives the spool server: a main
// thread that runs posted tasks in order, a clock held still, a record of the
// log lines, and a scratch incoming folder.
#pragma once

#include "App/Spool/SpoolServer.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "Tests/Support/TestFolder.hpp"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orlix::test {

// A thread that runs posted tasks one at a time, like the main thread.
class MainLoop {
public:
    MainLoop() : thread_([this] { run(); }) {}
    ~MainLoop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    SpoolServer::Executor executor() {
        return [this](std::function<void()> task) {
            {
                std::lock_guard lock(mutex_);
                tasks_.push_back(std::move(task));
            }
            wake_.notify_all();
        };
    }
    std::thread::id id() const { return thread_.get_id(); }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stop_ = false;
    std::thread thread_;
};

class FixedClock : public WallClock {
public:
    explicit FixedClock(double seconds) : date_{seconds} {}
    Date now() const override { return date_; }
    CivilTime local(Date date) const override { return civilUtc(date); }

private:
    Date date_;
};

// Every log line written while it lives.
class LogLines {
public:
    LogLines() {
        Log::setLineWritten([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1)); // drop the stamp
        });
    }
    ~LogLines() { Log::setLineWritten(nullptr); }
    // "I message", "W message", "E message" in order.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A fresh folder of the test's (a TestFolder) and the entries it holds.
class ScratchDir : public TestFolder {
public:
    explicit ScratchDir(const std::string& name) : TestFolder("orlix-spool-" + name) {}
    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(path(), ignored)) found.push_back(e.path());
        return found;
    }
};

inline int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

} // namespace orlix::test
