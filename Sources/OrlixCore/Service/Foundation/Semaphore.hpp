// A counting semaphore whose waits are bounded on the steady time of the clock they are given. The
// workers sleep on one between jobs (woken early by new work, looks, resumption and stopping) and signal
// another when their thread has ended, which the service waits on against a deadline.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix {

class Semaphore {
public:
    void signal() {
        {
            std::lock_guard<std::mutex> g(lock_);
            ++count_;
        }
        ready_.notify_one();
    }

    // Takes one signal, waiting until `deadline` on `clock` at most. False when none came in time.
    bool waitUntil(const WallClock& clock, WallClock::SteadyTime deadline) {
        std::unique_lock<std::mutex> g(lock_);
        if (!clock.waitUntil(ready_, g, deadline, [this] { return count_ > 0; })) return false;
        --count_;
        return true;
    }

    // The same, waiting `span` at most.
    bool waitFor(const WallClock& clock, WallClock::Steady::duration span) {
        return waitUntil(clock, clock.steadyNow() + std::max(span, WallClock::Steady::duration::zero()));
    }

private:
    std::mutex lock_;               // guards count_
    std::condition_variable ready_; // signalled with count_ raised
    int64_t count_ = 0;             // signals not yet taken
};

} // namespace orlix
