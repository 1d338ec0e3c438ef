// The cell through which the result of `take` travels from the main thread
// back to the connection thread that waits for it. Written once, read once;
// the wait has no time limit, as the main thread always answers (or drops
// the task, which the box reports too, so the waiting thread never hangs).
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace orlix {

class IdBox {
public:
    enum class Outcome { taken, refused, dropped };

    // The result of `take`: a job id, or none for a refusal.
    void put(std::optional<std::string> id) { settle(id ? Outcome::taken : Outcome::refused, std::move(id)); }
    // The task was destroyed without running (its executor went away).
    void drop() { settle(Outcome::dropped, std::nullopt); }

    // Blocks until put or drop; the first of them counts.
    Outcome wait() {
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [this] { return outcome_.has_value(); });
        return *outcome_;
    }
    // The job id once wait returned taken.
    const std::optional<std::string>& id() const { return id_; }

private:
    void settle(Outcome outcome, std::optional<std::string> id) {
        {
            std::lock_guard lock(mutex_);
            if (outcome_) return;
            outcome_ = outcome;
            id_ = std::move(id);
        }
        settled_.notify_one();
    }

    std::mutex mutex_;                // guards outcome_ and id_
    std::condition_variable settled_; // signalled once, when outcome_ is set
    std::optional<Outcome> outcome_;  // none until the main thread answered
    std::optional<std::string> id_;   // the job id when taken
};

} // namespace orlix
