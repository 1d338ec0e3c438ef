// The session against a printer that stops: one table of fault scenarios on the test printer's
// virtual clock, each checked by the packets sent, the conditions reported, the pages that came out
// and the result.
#include <gtest/gtest.h>

#include <map>

#include "Tests/OrlixCore/Capt/SessionBench.hpp"

namespace orlix {

// Gives the tests a look at the session's page cache, which holds pages that may have to be sent
// again. The keys are page indexes counted from 0, and they are copied out, so the list doesn't
// change as the session goes on.
struct CaptSessionProbe {
    static std::vector<int> kept(const CaptSession& s) {
        std::vector<int> out;
        for (const auto& entry : s.cache) out.push_back(entry.first);
        return out;
    }
};

} // namespace orlix

using namespace orlix;
using namespace orlix::test;

namespace {

// Scripts a fault that begins at a page counted from 1: paper out at page 3 leaves two pages out.
// Without a duration it lasts for good, so the job must end some other way, and unit -1 stands for
// a service error that names no unit.
FaultScript at(PrinterFault kind, int page, double lasting = std::numeric_limits<double>::infinity(), int unit = -1) {
    FaultScript f;
    f.kind = kind;
    f.atPage = page;
    f.lasting = lasting;
    f.unit = unit;
    return f;
}

// Sets the kind alone and leaves the other fields at their defaults, for behaviour that isn't tied
// to a page, such as a printer that is never ready.
FaultScript quirk(PrinterFault kind) { return FaultScript{kind}; }

// The whole document came out; or a first part of it (pages the session counted done, or more when
// it stopped before counting them); or exactly the pages the session counted done.
enum class Out { all, prefix, all_out };

// One row of the table: what goes wrong, what the session must answer and what must be seen on the
// way. A row without a report, packets or lines skips those checks, so a new row states only what
// matters to it.
struct Scenario {
    const char* name;
    int pages;
    std::vector<FaultScript> faults;
    std::vector<LinkFault> linkFaults;
    // Runs on the new bench before the document is made, and may be null. It usually installs a
    // hook that raises the cancel flag at a chosen moment.
    std::function<void(SessionBench&)> setup;
    CaptOutcome outcome;
    CaptFailure failure;
    std::string detail; // "" when the detail depends on pages done (checked below)
    std::optional<std::pair<CaptPhase, CaptCondition>> report; // a report that must appear
    // A count of 0 is a check too: the packet must not have been sent. A name left out of the map
    // isn't checked at all.
    std::map<std::string, int> packets;                        // exact counts of packets by name
    std::vector<std::string> lines;                            // log lines that must appear
    Out out;
    // A lower bound only, for rows where the exact number of finished pages is left open.
    int minDone = 0;
    uint8_t unit = noServiceUnit; // the failing unit the result names
};

// Marks rows whose detail text depends on how many pages were out. The loop then builds the
// expected text from the result's own page count.
const std::string anyDetail;

} // namespace

// Runs each row on its own bench: script the faults, install the hooks, print, then compare the
// result, the traffic and the pages. A row is a complete case, so a new fault usually needs a row
// and no new code.
TEST(CaptSessionFaults, Scenarios) {
    using PF = PrinterFault;
    using LK = LinkFaultKind;
    using C = CaptCondition;
    // Makes a setup step that cancels the job at the first progress report for which `when` holds,
    // which ties the cancel to the job's state and not to a time.
    auto cancelWhen = [](std::function<bool(const CaptProgress&)> when) {
        // `when` is copied into both lambdas because they run long after cancelWhen has returned.
        return [when](SessionBench& b) {
            // The bench is held by reference, which works because the hook is stored in that same
            // bench and ends with it.
            b.onReport = [&b, when](const CaptProgress& p) {
                // The condition may hold for many reports in a row. Raising the flag again changes
                // nothing, so no "already done" mark is needed.
                if (when(p)) b.cancel.cancel();
            };
        };
    };
    // The packet counts tell the path taken. In the first row E1A2 goes out three times: at the
    // declaration, when the fault is settled and on resuming. A2A0 goes out twice, as the job is
    // set up again before page 3. The row held past the limit has no resume, so its E1A2 count
    // stops at two.
    const Scenario scenarios[] = {
        {"paper out then reloaded",
         5,
         {at(PF::paperOut, 3, 60)},
         {},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "5 page(s) printed",
         {{CaptPhase::held, C::paperOut}},
         {{"A2A0", 2}, {"E1A2", 3}, {"A2A1", 0}},
         {"capt: the printer resumes the job (2 of 5 out) - re-sending from page 3"},
         Out::all},
        {"jam",
         4,
         {at(PF::jam, 2, 30)},
         {},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "4 page(s) printed",
         {{CaptPhase::held, C::jam}},
         {{"A2A1", 1}, {"A2A0", 2}},
         {"capt: paper jam", "capt: the printer resumes the job (1 of 4 out) - re-sending from page 2"},
         Out::all},
        {"jam, second form",
         4,
         {at(PF::jamVariant, 2, 30)},
         {},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "4 page(s) printed",
         {{CaptPhase::held, C::jam}},
         {{"A2A1", 0}, {"A2A0", 1}},
         {"capt: the printer resumes the job (1 of 4 out) - re-sending from page 2"},
         Out::all},
        {"cover open then closed",
         3,
         {at(PF::coverOpen, 2, 45)},
         {},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "3 page(s) printed",
         {{CaptPhase::held, C::coverOpen}},
         {{"A2A0", 2}},
         {"capt: the printer resumes the job (1 of 3 out) - re-sending from page 2"},
         Out::all},
        {"no cartridge then inserted",
         3,
         {at(PF::noCartridge, 3, 45)},
         {},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "3 page(s) printed",
         {{CaptPhase::held, C::noCartridge}},
         {{"A2A0", 2}},
         {"capt: the printer resumes the job (2 of 3 out) - re-sending from page 3"},
         Out::all},
        {"warming and cleaning mid-job",
         4,
         {at(PF::warming, 2, 20), at(PF::cleaning, 3, 15), at(PF::paused, 4, 10)},
         {},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "4 page(s) printed",
         {{CaptPhase::printing, C::cleaning}},
         {{"A2A0", 1}, {"E1A2", 1}},
         {},
         Out::all},
        {"paused for a while by the clock",
         3,
         {FaultScript{PF::paused, 0, 2.0, 25.0}},
         {},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "3 page(s) printed",
         {{CaptPhase::printing, C::paused}},
         {{"A2A0", 1}},
         {},
         Out::all},
        {"service error, fuser",
         3,
         {at(PF::serviceError, 2, std::numeric_limits<double>::infinity(), 0)},
         {},
         nullptr,
         CaptOutcome::serviceError,
         CaptFailure::none,
         "fuser unit",
         {{CaptPhase::held, C::serviceError}},
         {{"A2A2", 1}},
         {"capt: service error (unit 00)"},
         Out::all_out,
         1,
         0},
        {"service error, laser",
         3,
         {at(PF::serviceError, 1, std::numeric_limits<double>::infinity(), 1)},
         {},
         nullptr,
         CaptOutcome::serviceError,
         CaptFailure::none,
         "laser/scanner unit",
         {{CaptPhase::held, C::serviceError}},
         {{"A2A2", 1}},
         {"capt: service error (unit 01)"},
         Out::all_out,
         0,
         1},
        {"service error, no unit",
         3,
         {at(PF::serviceError, 3)},
         {},
         nullptr,
         CaptOutcome::serviceError,
         CaptFailure::none,
         "unknown unit",
         {{CaptPhase::held, C::serviceError}},
         {{"A2A2", 1}},
         {"capt: service error (unit FF)"},
         Out::all_out,
         2},
        {"held past the hold limit",
         3,
         {at(PF::paperOut, 2)},
         {},
         nullptr,
         CaptOutcome::failed,
         CaptFailure::heldTooLong,
         "the printer waited too long (paperOut)",
         {{CaptPhase::held, C::paperOut}},
         {{"E1A2", 2}},
         {},
         Out::all_out,
         1},
        {"never ready",
         2,
         {quirk(PF::neverReady)},
         {},
         nullptr,
         CaptOutcome::failed,
         CaptFailure::neverReady,
         "the printer did not become ready",
         {{CaptPhase::waiting, C::warming}},
         {{"E1A1", 0}, {"A2A0", 0}},
         {},
         Out::prefix},
        {"no scope",
         2,
         {quirk(PF::noScope)},
         {},
         nullptr,
         CaptOutcome::failed,
         CaptFailure::notUnlocked,
         "the printer did not open the job",
         {{CaptPhase::held, C::printing}},
         {{"E1A1", 1}, {"D0A9", 0}, {"E0A5", 0}},
         {},
         Out::prefix},
        {"stopped moving",
         3,
         {quirk(PF::noMovement)},
         {},
         nullptr,
         CaptOutcome::failed,
         CaptFailure::stoppedMoving,
         "the printer stopped moving (0 of 3 out)",
         std::nullopt,
         {{"E0A7", 1}, {"E1A1", 1}},
         {"capt: FIRE page 1 (scope #1)"},
         Out::prefix},
        {"stale job found open",
         2,
         {quirk(PF::staleJob)},
         {},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "2 page(s) printed",
         std::nullopt,
         {{"E1A1", 3}, {"E0A9", 2}},
         {},
         Out::all},
        {"cancel while waiting",
         2,
         {quirk(PF::neverReady)},
         {},
         [](SessionBench& b) { b.link.at(100, [&b] { b.cancel.cancel(); }); },
         CaptOutcome::canceled,
         CaptFailure::none,
         "canceled before it started",
         {{CaptPhase::waiting, C::warming}},
         {{"E1A1", 0}},
         {},
         Out::prefix},
        {"cancel while sending",
         4,
         {},
         {},
         [](SessionBench& b) {
             // The hook runs when the session asks for a page, so the cancel falls between pages
             // while the job is still being sent.
             b.onAsk = [&b](int index) {
                 // Indexes count from 0, so this is the second page.
                 if (index == 1) b.cancel.cancel();
             };
         },
         CaptOutcome::canceled,
         CaptFailure::none,
         anyDetail,
         std::nullopt,
         {{"E0A9", 1}},
         {"capt: canceling"},
         Out::prefix},
        {"cancel while printing",
         10,
         {},
         {},
         cancelWhen([](const CaptProgress& p) { return p.pagesDone >= 2; }),
         CaptOutcome::canceled,
         CaptFailure::none,
         anyDetail,
         std::nullopt,
         {{"E1A2", 2}, {"E0A9", 1}},
         {"capt: canceling"},
         Out::all_out,
         2},
        {"cancel with the cover open",
         4,
         {at(PF::coverOpen, 2)},
         {},
         cancelWhen([](const CaptProgress& p) { return p.condition == CaptCondition::coverOpen; }),
         CaptOutcome::canceled,
         CaptFailure::none,
         anyDetail,
         {{CaptPhase::held, C::coverOpen}},
         {{"E1A2", 3}},
         {"capt: canceling"},
         Out::prefix},
        {"cancel in a jam",
         4,
         {at(PF::jam, 3)},
         {},
         cancelWhen([](const CaptProgress& p) { return p.condition == CaptCondition::jam; }),
         CaptOutcome::canceled,
         CaptFailure::none,
         anyDetail,
         {{CaptPhase::held, C::jam}},
         {{"A2A1", 1}},
         {"capt: canceling", "capt: paper jam"},
         Out::prefix},
        {"link: read error mid-job",
         8,
         {},
         {LinkFault{LK::readError, "", 2}},
         nullptr,
         CaptOutcome::linkLost,
         CaptFailure::none,
         "the read from the printer failed",
         std::nullopt,
         {{"E1A1", 1}},
         {"capt: link lost: the read from the printer failed"},
         Out::prefix,
         1},
        {"link: write failure mid-job",
         8,
         {},
         {LinkFault{LK::writeFailure, "", 1}},
         nullptr,
         CaptOutcome::linkLost,
         CaptFailure::none,
         "the write to the printer failed",
         std::nullopt,
         {{"E1A1", 1}},
         {},
         Out::prefix},
        {"link: no reply mid-job",
         8,
         {},
         {LinkFault{LK::noReply, "E0A0", 3}},
         nullptr,
         CaptOutcome::linkLost,
         CaptFailure::none,
         "no reply to E0A0 within 5 s",
         std::nullopt,
         {{"E1A1", 1}},
         {},
         Out::prefix,
         2},
        {"link: reply stops mid-job",
         4,
         {},
         {LinkFault{LK::stopReply, "A0A8", 2}},
         nullptr,
         CaptOutcome::linkLost,
         CaptFailure::none,
         "the reply to A0A8 stopped after 32 of 64 B",
         std::nullopt,
         {},
         {},
         Out::prefix,
         1},
        {"link: empty transfer mid-job",
         3,
         {},
         {LinkFault{LK::emptyTransfer, "A0A8", 1}},
         nullptr,
         CaptOutcome::linkLost,
         CaptFailure::none,
         "empty transfer inside the reply to A0A8",
         std::nullopt,
         {},
         {},
         Out::prefix},
        {"link: short reply mid-job",
         3,
         {},
         {LinkFault{LK::shortReply, "E0A0", 1}},
         nullptr,
         CaptOutcome::linkLost,
         CaptFailure::none,
         "short reply (3 B) to E0A0",
         std::nullopt,
         {},
         {},
         Out::prefix},
        {"link: stale replies mid-job",
         3,
         {},
         {LinkFault{LK::staleReplies, "A0A8", 1, 0, 2}},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "3 page(s) printed",
         std::nullopt,
         {},
         {"capt: stale reply A0A1 while waiting for A0A8 - skipped"},
         Out::all},
        {"link: reply split mid-job",
         3,
         {},
         {LinkFault{LK::splitReply, "A0A8", 1}},
         nullptr,
         CaptOutcome::printed,
         CaptFailure::none,
         "3 page(s) printed",
         std::nullopt,
         {},
         {},
         Out::all},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // A new bench for each row brings a new printer, clock and cancel flag. A flag left raised
        // by one row would cancel the next.
        SessionBench b;
        for (const FaultScript& f : s.faults) b.printer.script(f);
        for (const LinkFault& f : s.linkFaults) b.printer.script(f);
        if (s.setup) s.setup(b);
        b.document(s.pages);
        // Collects offending pages during the run, since the cache has to be looked at on each
        // report and not only at the end.
        std::vector<std::string> keptTooLong;
        // Keeps the hook that the row's setup may have installed. Replacing it without calling it
        // would drop the cancel, and the canceling rows would print to the end.
        auto previous = b.onReport;
        b.onReport = [&](const CaptProgress& p) {
            if (previous) previous(p);
            // Pages known printed are no longer kept (cancelling counts pages without dropping them).
            for (int index : CaptSessionProbe::kept(b.session)) {
                // With two pages done, indexes 0 and 1 should be gone: a kept 1 is noted, a kept 2
                // is still needed. Reports of the printing phase are left out of the check.
                if (index < p.pagesDone && p.phase != CaptPhase::printing) keptTooLong.push_back(std::to_string(index));
            }
        };
        const CaptResult r = b.print();
        EXPECT_EQ(r.outcome, s.outcome);
        EXPECT_EQ(r.failure, s.failure);
        if (!s.detail.empty()) {
            EXPECT_EQ(r.detail, s.detail);
        } else {
            // The text follows the result's own count: two pages give "canceled; 2 page(s) were
            // already out", none gives just "canceled".
            EXPECT_EQ(r.detail,
                      r.pagesDone >= 1 ? "canceled; " + std::to_string(r.pagesDone) + " page(s) were already out"
                                       : "canceled");
        }
        EXPECT_GE(r.pagesDone, s.minDone);
        EXPECT_EQ(r.serviceUnit, s.unit);
        // The session's own byte count must agree with what the bench saw sent, resent pages
        // included.
        EXPECT_EQ(r.bytes, b.bytesSent());
        // The message after << is built only when the check fails, so front() isn't called on an
        // empty list.
        EXPECT_TRUE(keptTooLong.empty()) << keptTooLong.front();
        EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
        if (s.report) {
            EXPECT_TRUE(b.reported(s.report->first, s.report->second));
        }
        for (const auto& [name, count] : s.packets) EXPECT_EQ(b.printer.count(name), count) << name;
        for (const std::string& line : s.lines) EXPECT_TRUE(b.logged(line)) << line;
        // The pages that came out are the document's, in order, each once.
        const std::vector<PrintedPage>& printed = b.printer.printed();
        if (s.out == Out::all) {
            EXPECT_TRUE(b.printedExactly());
        } else {
            // Guards the indexing below: more printed pages than the document has would read past
            // the rasters. As an ASSERT it also ends the whole test, later rows included.
            ASSERT_LE(printed.size(), b.rasters.size());
            // Comparing by position catches a page printed twice, left out or out of order: if
            // page 2 came out twice, the third sheet would not match the third raster.
            for (size_t i = 0; i < printed.size(); ++i) EXPECT_EQ(printed[i].raster, b.rasters[i]) << i;
            if (s.out == Out::all_out) {
                EXPECT_EQ(r.pagesDone, static_cast<int>(printed.size()));
            } else {
                // A page may leave the printer before the session has counted it, so the count can
                // lag behind the paper but must not run ahead of it.
                EXPECT_LE(r.pagesDone, static_cast<int>(printed.size()));
            }
        }
        // A page is obtained once while it stays kept: resending takes it from the cache.
        std::vector<int> asked = b.asked;
        // Sorting a copy puts equal indexes side by side, where adjacent_find sees them: 0, 1, 2,
        // 1 becomes 0, 1, 1, 2. The bench's own list keeps its order.
        std::sort(asked.begin(), asked.end());
        EXPECT_TRUE(std::adjacent_find(asked.begin(), asked.end()) == asked.end());
        // A cancelled job on the printer carries the job's own sequence byte.
        if (s.outcome == CaptOutcome::canceled && r.detail != "canceled before it started") {
            // back() needs at least one header. The row canceled before it started is excluded
            // above because it sends none.
            ASSERT_FALSE(b.headers().empty());
            // The pair is the header's phase and sequence byte: 4 is phaseCancel, and it must be
            // the last header of the job.
            EXPECT_EQ(b.headers().back(), std::make_pair(4, 42));
        }
        if (s.outcome == CaptOutcome::serviceError) {
            for (auto header : b.headers()) EXPECT_NE(header.first, 4); // the job is not cancelled on the printer
        }
    }
}

// Two separate faults in one job check both sides: one fault is handled once however often the
// status shows it, and a later one of the same kind is handled afresh.
TEST(CaptSessionFaults, SettlesAFaultOnceUntilItClears) {
    SessionBench b;
    b.printer.script(at(PrinterFault::paperOut, 2, 30));
    b.printer.script(at(PrinterFault::paperOut, 4, 30));
    b.document(5);
    const CaptResult r = b.print();
    EXPECT_EQ(r.outcome, CaptOutcome::printed);
    EXPECT_TRUE(b.printedExactly());
    int onsets = 0;
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0.
    // A fault logged again at each status reading would push the sum above 2.
    for (const std::string& l : b.logs) onsets += l.rfind("capt: fault onset (gate 02 beat 00 S1 4004 ", 0) == 0;
    EXPECT_EQ(onsets, 2);
    EXPECT_EQ(b.printer.count("E1A2"), 1 + 2 * 2); // declaration, then per fault: settle, resume
    EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
}

// Starts the printer's decoding counter two steps below 65536, so that it returns to 0 during the
// job. A session that took the smaller number for a lack of progress would report a stopped
// printer.
TEST(CaptSessionFaults, DecodingCounterWrapsWithoutStoppingTheJob) {
    TestPrinterConfig config;
    config.decodingStart = 65534;
    SessionBench b(config);
    b.document(5);
    const CaptResult r = b.print();
    EXPECT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
    // Shows that the session really started from the high base; otherwise the job could print
    // without coming near the wrap.
    EXPECT_TRUE(b.logged("capt: scope open at page 1 (decoding base 65534)"));
    EXPECT_TRUE(b.printedExactly());
}

// A page the cancel stopped while it was drawn cannot be had either, but the person asked for the
// ending: the job is canceled, on the printer as on any cancel, not failed.
TEST(CaptSessionFaults, APageStoppedByTheCancelEndsTheJobCanceled) {
    // Covers the first page, with nothing sent before it, one in the middle and the last.
    for (const int stoppedAt : {0, 1, 2}) {
        SCOPED_TRACE(stoppedAt);
        SessionBench b;
        b.document(3);
        b.onAsk = [&](int index) {
            if (index != stoppedAt) return;
            // The flag goes up before the throw because it is what tells a cancel from a page that
            // can't be made. The next test throws the same exception with the flag down and
            // expects a failed job.
            b.cancel.cancel();
            throw CaptPageUnavailable("page " + std::to_string(index + 1) + " cannot be rendered: canceled");
        };
        const CaptResult r = b.print();
        EXPECT_EQ(r.outcome, CaptOutcome::canceled);
        EXPECT_EQ(r.failure, CaptFailure::none);
        // The exception's own text must not reach the result: the detail reads as on any other
        // cancel.
        EXPECT_EQ(r.detail,
                  r.pagesDone >= 1 ? "canceled; " + std::to_string(r.pagesDone) + " page(s) were already out"
                                   : "canceled");
        // The page at stoppedAt was not delivered, so at most the pages before it can be out: for
        // index 2, two pages.
        EXPECT_LE(r.pagesDone, stoppedAt);
        EXPECT_TRUE(b.logged("capt: canceling"));
        ASSERT_FALSE(b.headers().empty());
        EXPECT_EQ(b.headers().back(), std::make_pair(4, 42)); // cancelled on the printer
        EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
    }
}

// When the document can't supply its second page and nobody canceled, the job fails with the
// exception's text as its detail, and is still cancelled on the printer so that it isn't left open
// there.
TEST(CaptSessionFaults, PagesThatCannotBeMadeFailTheJob) {
    struct Case {
        const char* what;
        std::function<void()> thrower;
        CaptFailure failure;
        std::string detail;
    };
    // The second case throws a plain std::runtime_error: it must end the job in the same way as
    // the dedicated exception and not escape from print().
    const Case cases[] = {
        {"unavailable", [] { throw CaptPageUnavailable("page 2 could not be rendered"); }, CaptFailure::pageUnavailable,
         "page 2 could not be rendered"},
        {"other error", [] { throw std::runtime_error("out of paper-shaped memory"); }, CaptFailure::pageUnavailable,
         "out of paper-shaped memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionBench b;
        b.document(3);
        b.onAsk = [&](int index) {
            // The first page goes through, so the job is already open on the printer when the
            // error comes.
            if (index == 1) c.thrower();
        };
        const CaptResult r = b.print();
        EXPECT_EQ(r.outcome, CaptOutcome::failed);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.detail, c.detail);
        // The same text goes to the log behind the "capt: " prefix, so log and result name one
        // cause.
        EXPECT_TRUE(b.logged("capt: " + c.detail));
        ASSERT_FALSE(b.headers().empty());
        EXPECT_EQ(b.headers().back(), std::make_pair(4, 42)); // cancelled on the printer
        // E0A9 goes out exactly once: the failing job is closed, and not closed a second time on
        // the way out.
        EXPECT_EQ(b.printer.count("E0A9"), 1);
        EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
    }
}
