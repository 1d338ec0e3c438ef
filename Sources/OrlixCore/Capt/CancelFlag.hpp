// The job's cancel: raised by the service, read by the engine, never lowered again. Work that cannot
// look at the flag while it runs (a page being drawn by a library) is told through a watch.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace orlix {

class CancelFlag {
public:
    // Keeps a callback registered with a flag; the registration ends when the watch does, and once
    // the destructor has returned the callback is neither running nor called again.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept;
        Watch& operator=(Watch&& other) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch();

    private:
        friend class CancelFlag;
        Watch(const CancelFlag* flag, uint64_t id) : flag_(flag), id_(id) {}
        const CancelFlag* flag_ = nullptr; // the flag watched, or none
        uint64_t id_ = 0;                  // the callback's number with it
    };

    CancelFlag() = default;
    CancelFlag(const CancelFlag&) = delete;
    CancelFlag& operator=(const CancelFlag&) = delete;

    // Raises the flag and calls every watch's callback, once, on this thread.
    void cancel();
    bool isCanceled() const;

    // Calls `raised` when the flag is raised (at once when it already is) for as long as the returned
    // watch lives. The callback runs under the flag's lock on the raising thread: it must be quick, must
    // not throw and must not use the flag. The flag must outlive the watch.
    [[nodiscard]] Watch watch(std::function<void()> raised) const;

private:
    void unwatch(uint64_t id) const;

    mutable std::mutex lock_;                                                  // guards the fields below
    bool value_ = false;                                                       // raised
    mutable uint64_t lastId_ = 0;                                              // the number given to the newest watch
    mutable std::vector<std::pair<uint64_t, std::function<void()>>> watchers_; // callbacks of live watches
};

} // namespace orlix
