// What the session does when the printer stops on its own, takes a job up again, reports a service
// error, when the person cancels, and when an error ends a run.
#include <algorithm>
#include <cstdio>
#include <string>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "OrlixCore/Capt/CaptReplies.hpp"
#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Capt/CaptSessionWaits.hpp"

namespace orlix {

namespace P = CaptPackets;
namespace W = CaptSessionWaits;

CaptSession::Flow CaptSession::settleOrJam(Run& r) {
    (void)r;
    if (!st->needsSettle()) {
        settleArmed = true;
    } else if (settleArmed) {
        log("capt: fault onset (" + st->description() + ") - settling");
        send(P::A2A0(counterOrOne()));
        send(P::E1A1(pages, P::phaseRedeclare, seq, link.date()));
        for (const Bytes* packet : {&P::E0A6, &P::E0A3, &P::E0A2, &P::E0A4, &P::E0A5, &P::E1A2PaperSettle, &P::E0A6}) {
            send(*packet);
        }
        settled = true;
        settleArmed = false;
        statusAndShort();
        return Flow::cancelCheck;
    }
    if (st->isJam()) {
        if (!jamAsked) {
            send(P::A2A1);
            jamAsked = true;
            log("capt: paper jam");
        }
        if (st->jamMid() && !jamRedeclared) {
            send(P::A2A0(counterOrOne()));
            send(P::E1A1(pages, P::phaseRedeclare, seq, link.date()));
            jamRedeclared = true;
        }
    }
    return Flow::next;
}

CaptSession::Flow CaptSession::resume(Run& r, CaptResult& out) {
    if (!st->resumeFrame() || !declared) return Flow::next;
    accountScope(*st);
    log("capt: the printer resumes the job (" + std::to_string(done) + " of " + std::to_string(pages) +
        " out) - re-sending from page " + std::to_string(done + 1));
    send(P::E1A2Zero);
    if (!startScope(r.progress, r.cancel)) {
        out = r.cancel.isCanceled()
            ? cancelJob(r.progress)
            : result(CaptOutcome::failed, CaptFailure::notUnlocked, "the printer did not resume the job");
        return Flow::end;
    }
    r.heldSince.reset();
    r.lastMove = link.now();
    return Flow::cancelCheck;
}

CaptSession::Flow CaptSession::holdIfHeld(Run& r, CaptCondition condition, CaptResult& out) {
    bool held = false;
    switch (condition) {
    case CaptCondition::paperOut:
    case CaptCondition::paperReloaded:
    case CaptCondition::jam:
    case CaptCondition::coverOpen:
    case CaptCondition::noCartridge: held = true; break;
    case CaptCondition::warming: held = settled || jamAsked || st->gateShowsFault(); break;
    default: break;
    }
    if (!held) {
        r.heldSince.reset();
        return Flow::next;
    }
    if (!r.heldSince) r.heldSince = link.now();
    if (link.now() - *r.heldSince > holdLimit) {
        // The pages that came out before the printer stopped count, as in a cycle that is not held.
        countCompleted(*st);
        out = result(CaptOutcome::failed, CaptFailure::heldTooLong,
                     "the printer waited too long (" + std::string(rawValue(condition)) + ")");
        return Flow::end;
    }
    report(r.progress, CaptPhase::held, condition);
    link.wait(pollInterval);
    return Flow::cancelCheck;
}

void CaptSession::countCompleted(const CaptStatus& s) {
    if (scopeFirst + s.completed() > done) done = std::min(scopeFirst + static_cast<int>(s.completed()), pages);
    forgetDone();
}

void CaptSession::accountScope(const CaptStatus& s) {
    countCompleted(s);
    if (done < s.perPageDone() && s.perPageDone() <= pages) done = s.perPageDone();
    // Pages known printed are never sent again: keeping them would hold every printed page of a job
    // that resumes until the session ends.
    forgetDone();
}

void CaptSession::forgetDone() {
    cache.erase(cache.begin(), cache.lower_bound(done));
    inRing.erase(inRing.begin(), inRing.lower_bound(done));
}

CaptResult CaptSession::service(const ProgressFn& progress) {
    // The unit is only a detail of the report: a printer that does not answer the query leaves it unknown.
    try {
        if (const std::optional<uint8_t> unit = CaptReplies::failingUnit(cmd(P::A2A2, true))) serviceUnit = *unit;
    } catch (const CaptLinkError&) {
    } catch (const std::exception& e) {
        log(std::string("capt: the service unit stays unknown: ") + e.what());
    } catch (...) {
        log("capt: the service unit stays unknown: unknown error");
    }
    report(progress, CaptPhase::held, CaptCondition::serviceError);
    char line[64];
    std::snprintf(line, sizeof line, "capt: service error (unit %02X)", serviceUnit);
    log(line);
    const char* detail = serviceUnit == fuserUnit ? "fuser unit"
        : serviceUnit == laserScannerUnit         ? "laser/scanner unit"
                                                  : "unknown unit";
    return result(CaptOutcome::serviceError, CaptFailure::none, detail);
}

CaptResult CaptSession::cancelJob(const ProgressFn& progress) {
    log("capt: canceling");
    if (declared) cancelOnBoard(&progress);
    return result(CaptOutcome::canceled, CaptFailure::none,
                  done >= 1 ? "canceled; " + std::to_string(done) + " page(s) were already out" : "canceled");
}

// A page that could not be had because the cancel stopped its drawing: the job was canceled, not failed.
CaptResult CaptSession::canceledPage(Run& r) {
    try {
        return cancelJob(r.progress);
    } catch (const CaptLinkError& e) {
        log("capt: link lost: " + e.message());
        return result(CaptOutcome::linkLost, CaptFailure::none, e.message());
    } catch (const std::exception& e) {
        log(std::string("capt: ") + e.what());
    } catch (...) {
        log("capt: unknown error");
    }
    // The person's cancel stays what ended the job, whatever stopped the printer being told.
    return result(CaptOutcome::canceled, CaptFailure::none, "canceled");
}

void CaptSession::cancelOnBoard(const ProgressFn* progress) {
    const ProgressFn none;
    const ProgressFn& report_ = progress ? *progress : none;
    statusAndShort();
    if (st->isJam() && !jamRedeclared) {
        if (!jamAsked) {
            send(P::A2A1);
            jamAsked = true;
        }
        for (int i = 0; i < W::jamReads; ++i) {
            if (!st->isJam() || jamRedeclared) break;
            if (st->jamMid()) {
                send(P::A2A0(counterOrOne()));
                send(P::E1A1(pages, P::phaseRedeclare, seq, link.date()));
                jamRedeclared = true;
                break;
            }
            link.wait(W::jamReadWait);
            statusAndShort();
        }
    }
    const CaptCondition condition = st->condition(a0a1);
    if (condition == CaptCondition::coverOpen) send(P::E1A2Suspend);
    const bool stopped = condition == CaptCondition::paperOut || condition == CaptCondition::jam ||
        condition == CaptCondition::coverOpen || condition == CaptCondition::noCartridge;
    if (!settled && !jamAsked && !stopped) {
        // Let the pages in progress come out before the job is cancelled.
        send(P::E1A2Suspend);
        const double deadline = link.now() + W::pagesOutLimit;
        for (;;) {
            statusAndShort();
            if (scopeFirst + st->completed() > done) {
                done = std::min(scopeFirst + static_cast<int>(st->completed()), pages);
            }
            if (st->completed() >= fired && st->s1() != subState::printingSheetsMoving) break;
            report(report_, CaptPhase::printing, std::nullopt);
            link.wait(W::pagesOutWait);
            if (link.now() > deadline) break;
        }
    }
    send(P::E1A1(pages, P::phaseCancel, seq, link.date()));
    send(P::E0A9(counterOrOne()));
    for (int i = 0; i < W::cancelReads; ++i) {
        const CaptStatus& s = statusRead("A0A8 reply too short");
        if (s.noScope() || s.idleAndStill()) break;
        link.wait(W::cancelReadWait);
    }
}

CaptResult CaptSession::errorResult(CaptOutcome outcome, CaptFailure failure, const std::string& detail) {
    log("capt: " + detail);
    if (declared) cancelQuietly();
    return result(outcome, failure, detail);
}

// The run has already failed: a printer that cannot be told (the link failing) is left to time the job
// out; anything else that stops the telling is logged, and the run's failure stands.
void CaptSession::cancelQuietly() {
    try {
        cancelOnBoard(nullptr);
    } catch (const CaptLinkError&) {
    } catch (const std::exception& e) {
        log(std::string("capt: the printer was not told to cancel: ") + e.what());
    } catch (...) {
        log("capt: the printer was not told to cancel: unknown error");
    }
}

} // namespace orlix
