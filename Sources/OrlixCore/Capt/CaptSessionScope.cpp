// Opening a page scope on the printer and feeding it pages within its memory budget, never more than
// two pages ahead of firing.
#include <numeric>
#include <string>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Capt/CaptSessionWaits.hpp"

namespace orlix {

namespace P = CaptPackets;
namespace W = CaptSessionWaits;

// Starts a scope at the first page not yet done, then sends pages as firing and printer memory
// allow. startScope resets the per-scope state and polls until the gate opens; its false covers a
// cancel, a service error and a time-out alike, so the caller must tell them apart. sendPages
// returns when it may send no more and can be called again, because its position lives in
// sentInScope and drawn pages stay in cache.
bool CaptSession::startScope(const ProgressFn& progress, const CancelFlag& cancel) {
    settled = false;
    jamAsked = false;
    jamRedeclared = false;
    finalized = false;
    settleArmed = true;
    fired = 0;
    sentInScope = 0;
    scopeFirst = done;
    // Only the memory account is emptied; cache is kept, so a resumed job can send its drawn pages
    // again without drawing them anew.
    inRing.clear();
    const double start = link.now();
    for (int cycle = 0;; ++cycle) {
        if (cancel.isCanceled()) return false;
        statusAndShort();
        const CaptStatus& s = *st;
        if (s.isService()) return false;
        if (s.scopeOpen()) {
            decBase = s.decoding();
            log("capt: scope open at page " + std::to_string(scopeFirst + 1) + " (decoding base " +
                std::to_string(decBase) + ")");
            return true;
        }
        // The opening packets are repeated on each cycle that finds the gate at noScope and
        // nothing held, until a status shows the scope open.
        if (s.noScope() && !s.heldAtAll()) {
            send(P::E0A3);
            send(P::E0A2);
            send(P::E0A4);
            send(P::E0A5);
        } else {
            const CaptCondition condition = s.condition(a0a1);
            // condition() falls through to ready for a fault gate it has no rule for; a held
            // report saying ready would mislead, so warming is shown.
            report(progress, CaptPhase::held,
                   s.gate() == gate::fault && condition == CaptCondition::ready ? CaptCondition::warming : condition);
        }
        if (link.now() - start > holdLimit) return false;
        link.wait(cycle < W::scopeQuickCycles ? W::scopeQuickWait : W::scopeSlowWait);
    }
}

void CaptSession::sendPages(Run& r) {
    for (;;) {
        // With fired at 1 and sentInScope at 3, the two-page lead is used up and nothing is sent
        // until another page fires.
        if (sentInScope >= pages - scopeFirst || sentInScope >= fired + W::pagesAheadOfFiring) return;
        const int index = scopeFirst + sentInScope;
        auto found = cache.find(index);
        if (found == cache.end()) {
            report(r.progress, sendingPhase(), std::nullopt);
            found = cache.insert_or_assign(index, r.getPage(index)).first;
        }
        const CaptPageData& page = found->second;
        const int64_t size = static_cast<int64_t>(page.compressed.size());
        // Such a page would not fit even in an empty ring, so waiting could not help.
        if (size > ringBudget) {
            throw CaptPageTooLarge("page " + std::to_string(index + 1) + " is too large for the printer's memory (" +
                                   std::to_string(size) + " B compressed)");
        }
        const int64_t held = std::accumulate(inRing.begin(), inRing.end(), int64_t{0},
                                             [](int64_t sum, const auto& entry) { return sum + entry.second; });
        // With a budget of 100, 70 held and a page of 40, the page waits while a sent page is
        // unfired. Once all sent pages have fired it goes out regardless of the sum.
        if (fired < sentInScope && held + size > ringBudget) return;
        cmd(page.page.pageParams(), false);
        for (const Bytes& chunk : P::raster(page.compressed)) cmd(chunk, false);
        cmd(P::C0A4, false);
        inRing[index] = size;
        sentInScope += 1;
        log("capt: page " + std::to_string(index + 1) + " sent (" + std::to_string(size) + " B, " +
            std::string(rawValue(page.page.paper)) + ")");
        report(r.progress, sendingPhase(), std::nullopt);
    }
}

} // namespace orlix
