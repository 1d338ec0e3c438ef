// Pages drawn ahead of the session, several at once: each worker thread draws whole pages with a
// copy of the document of its own (no lock shared with another page's drawing) and its own page
// renderer (its buffers reused from one page to the next, but for those of a page drawn whole).
// Pages are still handed over one at a time, in the order asked. The pages within the look-ahead of
// the one asked last are always drawn; further ones, up to farthestAhead, only while the finished
// pages waiting to be taken are small (heldBytes), so that one slow page (a plot of 50,000 shapes
// takes twenty times an ordinary page) does not leave the other workers idle behind it, and a long
// document still holds a few megabytes of finished pages at most. What a worker makes of a page does
// not depend on how many workers there are.
#pragma once

#include "OrlixCore/Capt/CancelFlag.hpp"
#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/RenderOptions.hpp"
#include "OrlixCore/Job/RenderedPage.hpp"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orlix {

class PagesAhead {
public:
    // Workers a job uses by default on this computer: up to one a core, at most four. Halftoning and
    // compressing use every core as well.
    static int defaultWorkers();
    // Workers that draw whatever the pages are. The others draw only while the page finished last
    // was light (PageDocument::lastPageHeavy), so that a job of photographs or page-wide figures
    // holds page-sized memory in this many workers at most. Before a page is finished they wait,
    // unless the first page looks light (PageDocument::pageLooksLight).
    static constexpr int steadyWorkers = 2;
    // Pages past the look-ahead are drawn while the finished pages not yet taken hold fewer bytes
    // than this, and none farther than this many pages from the one asked last.
    static constexpr int64_t heldBytes = int64_t(4) << 20;
    static constexpr int farthestAhead = 32;

    // `document` must outlive the object; its copies are drawn from, never it. A raised `cancel`
    // stops every page being drawn (they end with PageCanceled). At most `workers` pages are drawn at
    // once; the `lookAhead` pages from the one asked last always, those after them while the finished
    // pages hold fewer than `held` bytes. Drawing starts at page `from` and never goes past page
    // `to` - 1 (a negative `to`: the document's last page).
    PagesAhead(PageDocument& document, RenderOptions options, int workers, int lookAhead, const CancelFlag& cancel,
               int64_t from = 0, int64_t to = -1, int64_t held = heldBytes);
    // Stops the pages still being drawn and waits for the workers to end.
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // False when the document cannot be copied, or the range holds one page at most: then nothing
    // is drawn ahead and the caller draws.
    bool running() const { return !workers_.empty(); }

    // Page `index` (from 0), drawn, or the error its drawing ended with. Asking a page outside the
    // look-ahead starts it anew from there.
    RenderedPage take(int64_t index);

private:
    struct Slot {
        bool done = false;                // drawn, or failed
        std::optional<RenderedPage> page; // the drawn page
        std::exception_ptr error;         // or why it failed
    };

    void work(std::unique_ptr<PageDocument> copy, bool steady);
    // The lowest page of the window that no worker has taken yet; -1 when there is none. Under lock_.
    int64_t nextToDraw() const;
    // The compressed bytes of the drawn pages waiting in slots_ (a few dozen at most). Under lock_.
    int64_t heldNow() const;
    // Whether page `p` is in the window: from the one asked last to farthestAhead after it. Under lock_.
    bool inReach(int64_t p) const { return p >= first_ && p < first_ + reach_; }

    PageDocument& document_;
    const RenderOptions options_;
    const int64_t end_; // no page from here on is drawn ahead
    const int lookAhead_;
    const int reach_;                 // lookAhead_, or farthestAhead when that is farther
    const int64_t held_;              // the bytes of finished pages beyond which no page past the look-ahead starts
    CancelFlag stop_;                 // stops the copies' pages: the job's cancel, or the end
    CancelFlag::Watch jobCancel_;     // raises stop_ with the job's cancel
    std::mutex lock_;                 // guards every field below
    std::condition_variable changed_; // a page claimed or finished, the window moved, or the end
    int64_t first_ = 0;               // the page asked last: the window starts there
    std::map<int64_t, Slot> slots_;   // pages of the window claimed by a worker, drawn or not
    bool stopped_ = false;            // the job's cancel was raised: nothing more is drawn
    bool lastHeavy_ = true;           // the page finished last was heavy, or (none finished yet) the first looks heavy
    bool ending_ = false;             // the object is going: workers leave
    std::vector<std::thread> workers_;
};

} // namespace orlix
