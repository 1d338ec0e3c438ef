// The cancel flag and its watches.
#include "OrlixCore/Capt/CancelFlag.hpp"

#include <algorithm>

namespace orlix {

// One mutex serialises raising, registering and unregistering, so a callback runs at most once:
// from the raise, or at once when registered late. It runs with the lock held, so a watch's
// destructor waits for it to finish.
void CancelFlag::cancel() {
    std::lock_guard<std::mutex> g(lock_);
    if (value_) return;
    value_ = true;
    for (auto& [id, raised] : watchers_) raised();
}

bool CancelFlag::isCanceled() const {
    std::lock_guard<std::mutex> g(lock_);
    return value_;
}

CancelFlag::Watch CancelFlag::watch(std::function<void()> raised) const {
    std::lock_guard<std::mutex> g(lock_);
    if (value_) raised();
    watchers_.emplace_back(++lastId_, std::move(raised));
    return Watch(this, lastId_);
}

void CancelFlag::unwatch(uint64_t id) const {
    std::lock_guard<std::mutex> g(lock_);
    watchers_.erase(std::remove_if(watchers_.begin(), watchers_.end(), [id](const auto& w) { return w.first == id; }),
                    watchers_.end());
}

// The emptied source has no flag, so its destructor unregisters nothing.
CancelFlag::Watch::Watch(Watch&& other) noexcept
    : flag_(std::exchange(other.flag_, nullptr)), id_(std::exchange(other.id_, 0)) {}

CancelFlag::Watch& CancelFlag::Watch::operator=(Watch&& other) noexcept {
    // Without this test a self-move would unregister the callback yet keep the flag and id.
    if (this != &other) {
        if (flag_) flag_->unwatch(id_);
        flag_ = std::exchange(other.flag_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CancelFlag::Watch::~Watch() {
    if (flag_) flag_->unwatch(id_);
}

} // namespace orlix
