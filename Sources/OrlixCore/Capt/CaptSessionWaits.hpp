// The session's fixed waits and counts: how often it looks while the printer gets ready, opens a
// scope, closes or cancels a job, and how long each may take. The tunables (reply time-out, poll and
// status intervals, ring budget, stall and hold limits) are the session's public fields instead.
// Seconds on the link's clock.
#pragma once

namespace orlix::CaptSessionWaits {

// Draining the input before a job: reads this short, at most this many.
inline constexpr double drainRead = 0.06;
inline constexpr int drainReads = 32;

// Replies of other packets skipped while waiting for one; the next stale one means out of step.
inline constexpr int staleRepliesSkipped = 3;

// Jobs left open on the printer by someone else, cancelled before the printer counts as holding one.
inline constexpr int staleCancels = 3;

// Waiting for ready: a quick look for the first cycles, then one a status interval.
inline constexpr int readyQuickCycles = 20;
inline constexpr double readyQuickWait = 0.3;

// Pages sent but not yet fired, at most: rendering runs only shortly ahead of the paper.
inline constexpr int pagesAheadOfFiring = 2;

// Opening a scope: quick looks for the first cycles, slower ones after.
inline constexpr int scopeQuickCycles = 20;
inline constexpr double scopeQuickWait = 0.05;
inline constexpr double scopeSlowWait = 0.3;

// Once the last page is fired and the printer idles or finishes: the status this often.
inline constexpr double closingStatusInterval = 0.3;

// Closing a printed job: status reads until the gate closes.
inline constexpr int closeReads = 8;
inline constexpr double closeReadWait = 0.2;

// Cancelling on the printer. A jam first gets this many reads to reach the stage where the job may be
// declared again; pages in progress get this long to come out; then the job's end is read for.
inline constexpr int jamReads = 50;
inline constexpr double jamReadWait = 0.2;
inline constexpr double pagesOutLimit = 90.0;
inline constexpr double pagesOutWait = 0.3;
inline constexpr int cancelReads = 12;
inline constexpr double cancelReadWait = 0.3;

} // namespace orlix::CaptSessionWaits
