// A repeating timer on a thread of its own: the first pass at once, then one pass every period on the
// steady clock. Passes never overlap (one thread runs them all); a pass that overruns its period is
// followed by the next at once rather than by a burst of missed ones. `stop` ends the waiting at once,
// lets a running pass finish and joins the thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace orlix {

class RepeatingTimer {
public:
    // Starts the thread, named `name`, which calls `pass` until stopped.
    RepeatingTimer(std::string name, std::chrono::steady_clock::duration period, std::function<void()> pass);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Idempotent. Called from a pass (the timer's owner let go there), it cannot wait for itself: the
    // thread then ends after that pass on its own.
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_; // shared with the thread, which may outlive this object after a stop from a pass
    std::thread thread_;           // runs the passes; joined by stop
};

} // namespace orlix
