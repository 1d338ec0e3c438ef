// The timer thread: pass, wait for the next deadline or a stop, repeat.
#include "OrlixCore/Service/Foundation/RepeatingTimer.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "OrlixCore/Service/Foundation/ThreadName.hpp"

namespace orlix {

struct RepeatingTimer::State {
    std::string name;                             // the thread's name
    std::chrono::steady_clock::duration period{}; // between the starts of two passes
    std::function<void()> pass;                   // one pass
    std::mutex lock;                              // guards stopping
    std::condition_variable wake;                 // signalled by stop
    bool stopping = false;                        // no further pass is to start
};

RepeatingTimer::RepeatingTimer(std::string name, std::chrono::steady_clock::duration period, std::function<void()> pass)
    : state_(std::make_shared<State>()) {
    state_->name = std::move(name);
    state_->period = period;
    state_->pass = std::move(pass);
    thread_ = std::thread([st = state_] {
        using Clock = std::chrono::steady_clock;
        nameThisThread(st->name);
        auto next = Clock::now();
        for (;;) {
            {
                std::unique_lock<std::mutex> g(st->lock);
                st->wake.wait_until(g, next, [&] { return st->stopping; });
                if (st->stopping) return;
            }
            st->pass();
            next += st->period;
            const auto now = Clock::now();
            if (next < now) next = now;
        }
    });
}

RepeatingTimer::~RepeatingTimer() { stop(); }

void RepeatingTimer::stop() {
    {
        std::lock_guard<std::mutex> g(state_->lock);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
}

} // namespace orlix
