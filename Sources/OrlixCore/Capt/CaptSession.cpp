// The normal course of a printer job: opening, waiting for ready, declaring, and the main loop that
// sends, fires, counts and closes. Faults, cancels and errors are handled in CaptSessionFaults.cpp.
#include "OrlixCore/Capt/CaptSession.hpp"

#include <algorithm>
#include <cassert>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "OrlixCore/Capt/CaptReplies.hpp"
#include "OrlixCore/Capt/CaptSessionWaits.hpp"

namespace orlix {

namespace P = CaptPackets;
namespace W = CaptSessionWaits;

// Drives one print job from the first packet to a CaptResult, turning every exception caught on
// the way into a result. Control passes through run, waitForReady, declare and mainLoop, and the
// first step that yields a result ends the job. The steps share the last status in st, the page
// counters held as members, and the clocks and last-seen counters in Run. A status must be read
// before waitForReady, and the job declared before the main loop sends or fires pages.
CaptResult CaptSession::print(int jobPages, const GetPage& getPage, const ProgressFn& progress,
                              const CancelFlag& cancel) {
    assert(jobPages >= 1 && jobPages <= 255);
    pages = jobPages;
    Run r{getPage, progress, cancel};
    try {
        return run(r);
    } catch (const CaptLinkError& e) {
        log("capt: link lost: " + e.message());
        return result(CaptOutcome::linkLost, CaptFailure::none, e.message());
    } catch (const CaptPageTooLarge& e) {
        return errorResult(CaptOutcome::failed, CaptFailure::pageTooLarge, e.message());
    } catch (const CaptPageUnavailable& e) {
        // A page that fails after the user canceled is handled as a cancel, not as a failure.
        if (r.cancel.isCanceled()) return canceledPage(r);
        return errorResult(CaptOutcome::failed, CaptFailure::pageUnavailable, e.message());
    } catch (const std::exception& e) {
        return errorResult(CaptOutcome::failed, CaptFailure::pageUnavailable, e.what());
    } catch (...) {
        return errorResult(CaptOutcome::failed, CaptFailure::pageUnavailable, "unknown error");
    }
}

CaptResult CaptSession::run(Run& r) {
    drain();
    send(P::A1A1);
    // waitForReady dereferences st without a check, so this read has to come first.
    statusAndShort();
    r.start = link.now();
    if (r.cancel.isCanceled()) {
        return result(CaptOutcome::canceled, CaptFailure::none, "canceled before it started");
    }
    // A filled optional is the job's final result; an empty one means carry on.
    if (auto ended = waitForReady(r)) return *ended;
    if (auto ended = declare(r)) return *ended;
    return mainLoop(r);
}

// Loops until the printer can take a job, and returns empty when it can. The order of the tests
// matters: a service error ends the job at once, and an open earlier job is canceled before the
// busy test could merely wait for it.
std::optional<CaptResult> CaptSession::waitForReady(Run& r) {
    for (;;) {
        const CaptStatus& s = *st;
        const CaptCondition condition = s.condition(a0a1);
        if (condition == CaptCondition::serviceError) return service(r.progress);
        // The cap keeps a job that will not go away from being canceled forever; after it, the
        // branches below wait under holdLimit.
        if (s.jobActive() && s.jobCounter() != 0 && r.staleCancels < W::staleCancels) {
            log("capt: a job is still open on the printer (" + s.description() + ") - canceling it");
            // Both values are copied before anything is sent, so the cancel packets describe the
            // job seen in this status. E0A9 transmits only the low byte, so a counter of 300 is
            // sent as 0x2C.
            const uint16_t counter = s.jobCounter();
            const uint8_t inJob = s.pagesInJob();
            send(P::E1A2Suspend);
            send(P::E1A1(inJob, P::phaseCancel, 1, link.date()));
            r.staleCancels += 1;
            send(P::E0A9(counter));
        } else if (s.busy()) {
            // A busy printer whose condition reads ready is reported as warming, so progress does
            // not claim readiness while the job still waits.
            report(r.progress, CaptPhase::waiting,
                   condition == CaptCondition::ready ? CaptCondition::warming : condition);
            if (link.now() - r.start > holdLimit) {
                return result(CaptOutcome::failed, CaptFailure::neverReady, "the printer did not become ready");
            }
        } else if (s.isIdle()) {
            // Sheets of an earlier job still under way: wait for them, with no report and no limit.
            if (!s.sheetsMoving()) return std::nullopt;
        } else if (s.jobActive() && r.staleCancels >= W::staleCancels) {
            report(r.progress, CaptPhase::waiting, condition);
            if (link.now() - r.start > holdLimit) {
                return result(CaptOutcome::failed, CaptFailure::neverReady, "the printer kept a job open");
            }
        } else {
            return std::nullopt;
        }
        // The first cycles use the short wait, later ones the normal status interval.
        link.wait(r.tries < W::readyQuickCycles ? W::readyQuickWait : statusInterval);
        r.tries += 1;
        statusAndShort();
        if (r.cancel.isCanceled()) {
            return result(CaptOutcome::canceled, CaptFailure::none, "canceled before it started");
        }
    }
}

std::optional<CaptResult> CaptSession::declare(Run& r) {
    // The sequence byte comes from the reply to the opening packet, or is 1 if that reply is
    // missing or short. The finalizing header must repeat it.
    seq = CaptReplies::jobSequence(cmd(P::A2A0(0), true));
    send(P::E1A1(pages, P::phaseDeclare, seq, link.date()));
    send(P::E1A2Zero);
    send(P::E0A6);
    declared = true;
    log("capt: job declared, " + std::to_string(pages) + " page(s), seq " + std::to_string(seq));
    report(r.progress, CaptPhase::sending, std::nullopt);
    if (!startScope(r.progress, r.cancel)) {
        // startScope also returns false on a cancel, so the flag is tested before blaming the
        // printer.
        if (r.cancel.isCanceled()) return cancelJob(r.progress);
        return result(CaptOutcome::failed, CaptFailure::notUnlocked, "the printer did not open the job");
    }
    // The limit for the first page counts from here, so time spent waiting for readiness does not
    // use it up.
    r.openedAt = link.now();
    r.lastMove = r.openedAt;
    r.heldSince.reset();
    if (r.cancel.isCanceled()) return cancelJob(r.progress);
    return std::nullopt;
}

// Each turn sends pages, polls, refreshes the status if due, lets the fault steps act, then
// counts, fires and checks for the end. A step returning Flow::end has filled in ended;
// Flow::cancelCheck skips the remaining steps and the pause, going straight to the cancel test.
CaptResult CaptSession::mainLoop(Run& r) {
    for (;;) {
        CaptResult ended;
        Flow flow = Flow::next;
        if (!settled && !jamAsked && !finalized) sendPages(r);

        const bool changed = CaptReplies::statusChanged(cmd(P::E0A0, true));
        const double interval = finalized && (st->isIdle() || r.closing) ? W::closingStatusInterval : statusInterval;
        // A full status is read when the poll flags a change or the interval has run out. With the
        // defaults of 1.0 s and 0.15 s, a quiet printer is read about every seventh turn.
        if (changed || link.now() - lastStatus >= interval) statusAndShort();

        const CaptCondition condition = st->condition(a0a1);
        if (condition == CaptCondition::serviceError) {
            // Pages that came out before the printer stopped count, or a continued job prints them twice.
            countCompleted(*st);
            return service(r.progress);
        }
        flow = settleOrJam(r);
        if (flow == Flow::next) flow = resume(r, ended);
        if (flow == Flow::end) return ended;
        if (flow == Flow::next) flow = holdIfHeld(r, st->condition(a0a1), ended);
        if (flow == Flow::end) return ended;

        if (flow == Flow::next) {
            // Counting comes first because the closing and limit checks below rely on an
            // up-to-date done.
            countCompleted(*st);
            noteMovement(r, *st);
            if (!finalized) fireDecodedPage(r, *st);
            if (auto closed = closeWhenAllOut(r)) return *closed;
            if (auto stopped = checkLimits(r)) return *stopped;
            report(r.progress, sendingPhase(), st->jobHeld() ? CaptCondition::paused : st->condition(a0a1));
            link.wait(pollInterval);
        }
        // Tested last, so a job found closed in this turn ends as printed even if a cancel has
        // just arrived.
        if (r.cancel.isCanceled()) return cancelJob(r.progress);
    }
}

void CaptSession::noteMovement(Run& r, const CaptStatus& s) {
    // Any difference counts as movement, a counter that wraps to a lower value included.
    if (s.decoding() != r.lastDecoding || s.printingCount() != r.lastPrinting || s.completed() != r.lastCompleted) {
        r.lastMove = link.now();
        r.lastDecoding = s.decoding();
        r.lastPrinting = s.printingCount();
        r.lastCompleted = s.completed();
    }
}

// The printer's decoding counter is 16 bits wide and may wrap during a scope, so the pages decoded
// since the scope opened are counted modulo 2^16. The last page fired finalizes the job.
void CaptSession::fireDecodedPage(Run& r, const CaptStatus& s) {
    // With decBase 65534 and a count now at 1, the difference of -65533 becomes 3 pages.
    const int decodedInScope = static_cast<uint16_t>(s.decoding() - decBase);
    // Fires at most one page per call, and never one that is not both sent and decoded in this
    // scope.
    if (fired >= decodedInScope || fired >= sentInScope || s.noScope()) return;
    fired += 1;
    send(P::fire(fired));
    log("capt: FIRE page " + std::to_string(scopeFirst + fired) + " (scope #" + std::to_string(fired) + ")");
    r.lastMove = link.now();
    // With 5 pages, a scope starting at index 3 finalizes on its second fire, as 3 + 2 reaches 5.
    // Once finalized is set, the main loop neither sends nor fires again.
    if (scopeFirst + fired >= pages) {
        const uint8_t counter = counterOrOne();
        send(P::E1A1(pages, P::phaseFinalize, seq, link.date()));
        send(P::E0A9(counter));
        finalized = true;
    }
}

// Returns a result only when the job is finalized, all pages are counted and the printer is idle
// with no pages or moving sheets. Otherwise the next turn tries again.
std::optional<CaptResult> CaptSession::closeWhenAllOut(Run& r) {
    if (!finalized || done < pages || !st->isIdle() || st->pagesInJob() != 0) return std::nullopt;
    if (st->sheetsMoving()) {
        r.closing = true;
    } else if (st->s1() == subState::idle) {
        // Waits a bounded number of reads for the scope to disappear; the job counts as printed
        // even if it never does.
        for (int i = 0; i < W::closeReads; ++i) {
            if (statusRead("A0A8 reply too short").noScope()) break;
            link.wait(W::closeReadWait);
        }
        report(r.progress, CaptPhase::printing, std::nullopt);
        log("capt: job closed, " + std::to_string(done) + " page(s)");
        return result(CaptOutcome::printed, CaptFailure::none, std::to_string(done) + " page(s) printed");
    }
    return std::nullopt;
}

// A job that has begun must keep moving; one that has not must begin within the hold limit.
std::optional<CaptResult> CaptSession::checkLimits(Run& r) {
    const double now = link.now();
    if (fired > 0 || done > 0) {
        if (now - r.lastMove > stallLimit) {
            return result(CaptOutcome::failed, CaptFailure::stoppedMoving,
                          "the printer stopped moving (" + std::to_string(done) + " of " + std::to_string(pages) +
                              " out)");
        }
    } else if (now - r.openedAt > holdLimit) {
        return result(CaptOutcome::failed, CaptFailure::neverReady, "the printer never started the job");
    } else {
        // Until the first page fires, the stall clock is pulled along with the present, so the
        // wait before printing never counts as a stall.
        r.lastMove = now;
    }
    return std::nullopt;
}

} // namespace orlix
