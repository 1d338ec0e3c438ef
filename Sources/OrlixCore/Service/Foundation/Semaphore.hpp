// A counting semaphore whose waits are bounded on the steady clock. The workers sleep on one between
// jobs (woken early by new work, looks, resumption and stopping) and signal another when their thread
// has ended, which the service waits on against a deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orlix {

class Semaphore {
public:
    using Clock = std::chrono::steady_clock;

    void signal() {
        {
            std::lock_guard<std::mutex> g(lock_);
            ++count_;
        }
        ready_.notify_one();
    }

    // Takes one signal, waiting until `deadline` at most. False when none came in time.
    bool waitUntil(Clock::time_point deadline) {
        std::unique_lock<std::mutex> g(lock_);
        if (!ready_.wait_until(g, deadline, [this] { return count_ > 0; })) return false;
        --count_;
        return true;
    }

    // The same, waiting `seconds` at most.
    bool waitFor(double seconds) {
        return waitUntil(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds > 0 ? seconds : 0)));
    }

private:
    std::mutex lock_;                 // guards count_
    std::condition_variable ready_;   // signalled with count_ raised
    int64_t count_ = 0;               // signals not yet taken
};

} // namespace orlix
