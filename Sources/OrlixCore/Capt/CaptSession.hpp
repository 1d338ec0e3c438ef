// One CAPT printer job of ready compressed pages over a byte link, or one status look. The session
// waits for the printer, declares the job, feeds pages within the printer's memory, fires them as
// the printer decodes them, follows faults and resumptions, and ends with a result that never
// throws. Everything runs on the caller's thread; only the cancel flag is shared.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "OrlixCore/Capt/CaptLink.hpp"
#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Capt/CaptResult.hpp"
#include "OrlixCore/Capt/CaptStatus.hpp"

namespace orlix {

class CaptSession {
public:
    using LogFn = std::function<void(const std::string&)>;
    using GetPage = std::function<CaptPageData(int index)>;
    using ProgressFn = std::function<void(const CaptProgress&)>;

    // The link must outlive the session. Without a log callback the session logs nothing.
    explicit CaptSession(CaptLink& link, LogFn log = {});

    // Tunables; change them between creation and print.
    double replyTimeout = 5.0;    // seconds allowed for each read of a reply
    double pollInterval = 0.15;   // pause at the end of a main-loop cycle
    double statusInterval = 1.0;  // longest time between two full status reads
    int64_t ringBudget = 1450000; // compressed bytes the printer may hold while a page is unfired
    double stallLimit = 300.0;    // longest time without movement once printing has begun
    double holdLimit = 7200.0;    // longest wait for readiness, a scope, the first page or a held printer

    // Runs a job of 1...255 pages (anything else stops the program). getPage yields page `index`
    // (from 0) compressed and may throw; it is called at most once per page while the page is kept.
    CaptResult print(int pages, const GetPage& getPage, const ProgressFn& progress, const CancelFlag& cancel);

    // A full status and the short reply, for a look at an otherwise idle printer. Throws CaptLinkError.
    CaptSnapshot readStatus();

private:
    friend struct CaptSessionProbe; // lets tests see which pages the session still keeps

    // The locals of one run of print.
    struct Run {
        Run(const GetPage& g, const ProgressFn& p, const CancelFlag& c) : getPage(g), progress(p), cancel(c) {}
        const GetPage& getPage;
        const ProgressFn& progress;
        const CancelFlag& cancel;
        int tries = 0;                   // cycles of the waiting phase
        int staleCancels = 0;            // stale jobs cancelled, at most 3
        double start = 0;                // when the run started
        double openedAt = 0;             // when the first scope opened
        double lastMove = 0;             // when movement was last seen
        std::optional<double> heldSince; // since when the printer has been held
        bool closing = false;            // the printer reported the end of the job: poll fast
        int lastDecoding = -1;           // the last seen counters, for movement
        int lastPrinting = -1;
        int lastCompleted = -1;
    };

    // How a step of the main loop lets the cycle go on.
    enum class Flow { next, cancelCheck, end };

    std::optional<Bytes> cmd(const Bytes& packet, bool readReply);
    void send(const Bytes& packet) { cmd(packet, true); }
    void drain();
    void status();
    void statusAndShort();
    const CaptStatus& statusRead(const char* why);

    CaptResult run(Run& r);
    std::optional<CaptResult> waitForReady(Run& r);
    std::optional<CaptResult> declare(Run& r);
    CaptResult mainLoop(Run& r);
    // The steps of one turn of the main loop while nothing holds the job.
    void noteMovement(Run& r, const CaptStatus& s);
    void fireDecodedPage(Run& r, const CaptStatus& s);
    std::optional<CaptResult> closeWhenAllOut(Run& r);
    std::optional<CaptResult> checkLimits(Run& r);
    bool startScope(const ProgressFn& progress, const CancelFlag& cancel);
    void sendPages(Run& r);
    void report(const ProgressFn& progress, CaptPhase phase, std::optional<CaptCondition> condition);
    CaptPhase sendingPhase() const;

    // Fault handling.
    Flow settleOrJam(Run& r);
    Flow resume(Run& r, CaptResult& out);
    Flow holdIfHeld(Run& r, CaptCondition condition, CaptResult& out);
    // Counts the pages the status shows out in the open scope and forgets them.
    void countCompleted(const CaptStatus& s);
    void accountScope(const CaptStatus& s);
    void forgetDone();
    CaptResult service(const ProgressFn& progress);
    CaptResult cancelJob(const ProgressFn& progress);
    CaptResult canceledPage(Run& r);
    void cancelOnBoard(const ProgressFn* progress);
    CaptResult errorResult(CaptOutcome outcome, CaptFailure failure, const std::string& detail);
    void cancelQuietly();

    CaptResult result(CaptOutcome outcome, CaptFailure failure, std::string detail) const;
    uint8_t counterOrOne() const;

    CaptLink& link;
    LogFn log;
    int64_t bytes = 0;                   // total bytes sent through the link
    std::optional<CaptStatus> st;        // the last full status
    std::optional<Bytes> a0a1;           // the last short status reply
    double lastStatus = -1e300;          // when st was last read (the distant past at first)
    int pages = 0;                       // pages of this printer job
    uint8_t seq = 0;                     // the job's sequence byte
    bool declared = false;               // the job header has been sent
    int done = 0;                        // pages known to be printed
    int scopeFirst = 0;                  // index of the first page of the current scope
    int fired = 0;                       // pages fired in the current scope
    int sentInScope = 0;                 // pages sent in the current scope
    int decBase = 0;                     // the printer's decoding count when the scope opened
    bool finalized = false;              // the finalizing header has been sent
    std::map<int, CaptPageData> cache;   // pages obtained and not yet known printed
    std::map<int, int64_t> inRing;       // compressed size of each page sent in the scope, not yet printed
    bool settled = false;                // a fault was settled in this scope
    bool jamAsked = false;               // the jam packet was sent in this scope
    bool jamRedeclared = false;          // the job was declared again after a jam in this scope
    bool settleArmed = true;             // a new fault onset may be settled
    uint8_t serviceUnit = noServiceUnit; // unit reported by the printer after a service error
};

} // namespace orlix
