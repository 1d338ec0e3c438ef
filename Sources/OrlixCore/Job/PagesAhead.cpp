#include "OrlixCore/Job/PagesAhead.hpp"

#include "OrlixCore/Job/PageLimits.hpp"
#include "OrlixCore/Job/PageRenderer.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace orlix {

int PagesAhead::defaultWorkers() {
    // The cores this process may run on, not all the machine's: a job pinned to two has two.
    int cores = int(std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    // Four at most: on six cores a fifth and a sixth made text no faster and plots a sixth faster,
    // for about 15 MB more each; on eight, 100 pages of plots took as long with eight workers as
    // with four (about 2.0 s each), for 50 MB more.
    return std::clamp(cores, 1, 4);
}

PagesAhead::PagesAhead(PageDocument& document, RenderOptions options, int workers, int lookAhead,
                       const CancelFlag& cancel, int64_t from, int64_t to, int64_t held)
    : document_(document),
      options_(options),
      end_(to < 0 ? document.pageCount() : std::min(to, document.pageCount())),
      lookAhead_(std::max(lookAhead, 1)),
      reach_(std::max(lookAhead_, farthestAhead)),
      held_(held),
      first_(std::max<int64_t>(from, 0)) {
    // A single page is drawn fastest by the caller, whose document spreads one page over every core.
    if (end_ - first_ < 2) return;
    // The first copy tells whether the document can be copied at all.
    std::unique_ptr<PageDocument> copy = document_.openCopy();
    if (!copy) return;
    // The other workers wait for a light page before they start, unless the first page looks light
    // already: then a job of text starts on every worker at once, and one of photographs does not.
    lastHeavy_ = !copy->pageLooksLight(first_);
    jobCancel_ = cancel.watch([this] {
        {
            std::lock_guard guard(lock_);
            stopped_ = true;
        }
        changed_.notify_all();
        stop_.cancel();
    });
    const int count = std::clamp(workers, 1, lookAhead_);
    workers_.reserve(size_t(count));
    for (int w = 0; w < count; ++w) {
        workers_.emplace_back(
            [this, w, c = w == 0 ? std::move(copy) : nullptr]() mutable { work(std::move(c), w < steadyWorkers); });
    }
}

PagesAhead::~PagesAhead() {
    jobCancel_ = CancelFlag::Watch();
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    stop_.cancel();
    for (std::thread& t : workers_) t.join();
}

int64_t PagesAhead::heldNow() const {
    int64_t bytes = 0;
    for (const auto& [p, slot] : slots_)
        if (slot.page) bytes += int64_t(slot.page->data.compressed.size());
    return bytes;
}

int64_t PagesAhead::nextToDraw() const {
    const int64_t end = std::min(first_ + reach_, end_);
    for (int64_t p = first_; p < end; ++p) {
        if (slots_.contains(p)) continue;
        // Past the look-ahead only while the pages finished ahead are small.
        return p < first_ + lookAhead_ || heldNow() < held_ ? p : -1;
    }
    return -1;
}

void PagesAhead::work(std::unique_ptr<PageDocument> copy, bool steady) {
    pthread_setname_np(pthread_self(), "orlix-page");
    PageRenderer renderer(options_);
    renderer.keepWholePages(false);
    if (copy) copy->watchCancel(&stop_);
    std::unique_lock lock(lock_);
    for (;;) {
        changed_.wait(lock, [&] { return ending_ || (!stopped_ && nextToDraw() >= 0 && (steady || !lastHeavy_)); });
        if (ending_) return;
        const int64_t p = nextToDraw();
        slots_[p];
        lock.unlock();
        std::optional<RenderedPage> page;
        std::exception_ptr error;
        bool heavy = true;
        try {
            if (!copy) {
                copy = document_.openCopy();
                if (!copy) throw std::runtime_error("the document cannot be opened again");
                copy->watchCancel(&stop_);
            }
            page.emplace(renderer.render(*copy, p));
            heavy = copy->lastPageHeavy();
        } catch (...) {
            // Whatever drawing the page threw (too complex, canceled, a broken page or anything else) is
            // that page's failure, not this thread's: it goes to the thread that takes the page, where
            // the print job names it and the session logs it. The worker goes on with the next page.
            error = std::current_exception();
        }
        lock.lock();
        Slot& slot = slots_[p];
        slot.done = true;
        slot.page = std::move(page);
        slot.error = error;
        lastHeavy_ = heavy;
        if (!inReach(p)) slots_.erase(p);
        changed_.notify_all();
    }
}

RenderedPage PagesAhead::take(int64_t index) {
    // A page outside the range: drawn on the calling thread (a missing one fails there).
    if (index < 0 || index >= end_) return PageRenderer(options_).render(document_, index);
    std::unique_lock lock(lock_);
    first_ = index;
    std::erase_if(slots_, [&](const auto& s) { return s.second.done && !inReach(s.first); });
    changed_.notify_all();
    changed_.wait(lock, [&] {
        const auto it = slots_.find(index);
        return (it != slots_.end() && it->second.done) || (it == slots_.end() && stopped_);
    });
    const auto it = slots_.find(index);
    if (it == slots_.end()) throw PageCanceled(index);
    Slot slot = std::move(it->second);
    slots_.erase(it);
    first_ = index + 1;
    changed_.notify_all();
    lock.unlock();
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(*slot.page);
}

} // namespace orlix
