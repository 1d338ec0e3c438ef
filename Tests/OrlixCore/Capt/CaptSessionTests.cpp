// The session's normal course against the test printer: whole jobs on several papers, what the
// printer decoded, the progress reports, the log, cancels before the job, status looks, and every
// error of the command exchange.
#include <gtest/gtest.h>

#include <chrono>

#include "Tests/OrlixCore/Capt/SessionBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

// The explicit std::string lets the paper's raw text be joined with + into the expected log line.
std::string paperName(const CaptPage& p) { return std::string(rawValue(p.paper)); }

} // namespace

// Each case runs on its own bench, so the printer's record, the log and the reports hold one job
// and can be compared whole with what that job should leave behind.
TEST(CaptSession, PrintsWholeJobsOnSeveralPapers) {
    struct Case {
        int pages;
        std::vector<CaptPage> papers;
    };
    // A case may name fewer papers than pages. The 255-page job takes page numbers up to the
    // largest value one byte can hold, which matters because the page number in a fire packet is
    // read back as a single byte in OpeningExchangeAndFinalizingOrder.
    const Case cases[] = {
        {1, {CaptPage::A4}},
        {2, {CaptPage::A5, CaptPage::B5}},
        {3, {CaptPage::Letter, CaptPage::Legal, smallPage}},
        {255, {smallPage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        SessionBench b;
        b.document(c.pages, c.papers);
        const CaptResult r = b.print();
        EXPECT_EQ(r.outcome, CaptOutcome::printed);
        EXPECT_EQ(r.failure, CaptFailure::none);
        EXPECT_EQ(r.detail, std::to_string(c.pages) + " page(s) printed");
        EXPECT_EQ(r.pagesDone, c.pages);
        EXPECT_EQ(r.pagesFired, c.pages);
        EXPECT_EQ(r.serviceUnit, noServiceUnit);
        EXPECT_EQ(r.bytes, b.bytesSent());
        // The streamed front() is evaluated only when the check fails, that is when there is a
        // violation to show, so it is not called on an empty list. The same pattern is used in the
        // tests below.
        EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
        EXPECT_TRUE(b.printedExactly());
        EXPECT_EQ(b.printer.jobsClosed(), 1);
        EXPECT_FALSE(b.printer.jobOpen());
        // Printed pages are matched to the document by position: the page at index 0 must call
        // itself page 1 of the job and have the line size, line count and paper size of
        // b.pages[0].
        for (size_t i = 0; i < b.printer.printed().size(); ++i) {
            const PrintedPage& out = b.printer.printed()[i];
            const CaptPage& geometry = b.pages[i].page;
            EXPECT_EQ(out.jobPage, static_cast<int>(i) + 1);
            EXPECT_EQ(out.lineSize, geometry.lineSize());
            EXPECT_EQ(out.lines, geometry.lines);
            EXPECT_EQ(out.paperWidthPx, geometry.paperWidthPx);
            EXPECT_EQ(out.paperHeightPx, geometry.paperHeightPx);
        }
        // Each page was asked for once, in order.
        std::vector<int> expectedAsks(static_cast<size_t>(c.pages));
        // The session asks for pages by zero-based index, while its log and the printer count from
        // 1: a job of 3 pages is asked for as 0, 1, 2.
        for (int i = 0; i < c.pages; ++i) expectedAsks[static_cast<size_t>(i)] = i;
        EXPECT_EQ(b.asked, expectedAsks);
        EXPECT_LE(b.printer.maxAhead(), 2);

        EXPECT_TRUE(b.logged("capt: job declared, " + std::to_string(c.pages) + " page(s), seq 42"));
        EXPECT_TRUE(b.logged("capt: scope open at page 1 (decoding base 0)"));
        for (int i = 1; i <= c.pages; ++i) {
            const CaptPageData& page = b.pages[static_cast<size_t>(i - 1)];
            // The size in the log is that of the compressed page, not of the raster, and page i of
            // the log is found at index i - 1.
            EXPECT_TRUE(b.logged("capt: page " + std::to_string(i) + " sent (" +
                                 std::to_string(page.compressed.size()) + " B, " + paperName(page.page) + ")"));
            // In a clean run the scope opened at page 1 serves the whole job, so the scope number
            // equals the page number throughout.
            EXPECT_TRUE(b.logged("capt: FIRE page " + std::to_string(i) + " (scope #" + std::to_string(i) + ")"));
        }
        EXPECT_EQ(b.logs.back(), "capt: job closed, " + std::to_string(c.pages) + " page(s)");

        // Headers: declared, then finalized, all with the printer's sequence byte.
        const std::vector<std::pair<int, int>> headers{{1, 42}, {6, 42}};
        // Each pair is a header's phase and its sequence byte: 1 declares the job and 6 finalizes
        // it. Comparing the whole list also rules out a cancel header, which would show up as
        // phase 4.
        EXPECT_EQ(b.headers(), headers);

        // Progress: sending first, never more sent than the job has, done only grows, closing last.
        ASSERT_FALSE(b.reports.empty());
        EXPECT_EQ(b.reports.front().phase, CaptPhase::sending);
        EXPECT_FALSE(b.reports.front().condition);
        int lastDone = 0;
        int64_t lastBytes = 0;
        // Pages done and bytes may stay level between two reports but must not fall. The pages
        // sent are only held to the job's size here, not to growing.
        for (const CaptProgress& p : b.reports) {
            EXPECT_LE(p.pagesSent, c.pages);
            EXPECT_GE(p.pagesDone, lastDone);
            EXPECT_GE(p.bytes, lastBytes);
            EXPECT_EQ(p.pages, c.pages);
            lastDone = p.pagesDone;
            lastBytes = p.bytes;
        }
        const CaptProgress& last = b.reports.back();
        EXPECT_EQ(last.phase, CaptPhase::printing);
        EXPECT_FALSE(last.condition);
        EXPECT_EQ(last.pagesDone, c.pages);
        EXPECT_EQ(last.pagesSent, c.pages);
        // The first and last reports carry no condition, so the printing condition has to be
        // looked for among those in between. A report without a condition compares unequal and is
        // passed over.
        const bool sawPrintingCondition = std::any_of(b.reports.begin(), b.reports.end(), [](const CaptProgress& p) {
            return p.phase == CaptPhase::printing && p.condition == CaptCondition::printing;
        });
        EXPECT_TRUE(sawPrintingCondition);
    }
}

// Checks a 3-page job packet by packet, since a wrong order could still end in a printed job.
// Names are compared for the order and raw bytes for the fields inside.
TEST(CaptSession, OpeningExchangeAndFinalizingOrder) {
    SessionBench b;
    b.document(3);
    ASSERT_EQ(b.print().outcome, CaptOutcome::printed);
    const std::vector<std::string> names = b.printer.names();
    // A2A0 has to come before E1A1, because its reply supplies the sequence byte that the header
    // carries. The status pair A0A8, A0A1 appears three times: before A2A0, after E0A6 and after
    // E0A5.
    const std::vector<std::string> opening{"A1A1", "A0A8", "A0A1", "A2A0", "E1A1", "E1A2", "E0A6", "A0A8",
                                           "A0A1", "E0A3", "E0A2", "E0A4", "E0A5", "A0A8", "A0A1"};
    // Without this stop, a run that broke off early would make the range below reach past the end
    // of the list.
    ASSERT_GE(names.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<ptrdiff_t>(opening.size())), opening);
    // The finalizing header and E0A9 follow the third fire at once.
    const auto thirdFire = std::find_if(b.printer.transcript().begin(), b.printer.transcript().end(),
                                        [](const TranscriptEntry& e) { return e.name == "E0A7" && e.bytes[4] == 3; });
    // Both checks must stop the test, and in this order: moving two entries on from the end would
    // be invalid, and the second check makes sure that the two packets after the fire exist before
    // they are read.
    ASSERT_NE(thirdFire, b.printer.transcript().end());
    ASSERT_LT(thirdFire + 2, b.printer.transcript().end());
    EXPECT_EQ((thirdFire + 1)->name, "E1A1");
    // Phase 6 marks this as the finalizing header, the same value that headers() lists last for a
    // whole job.
    EXPECT_EQ((thirdFire + 1)->bytes[20], 6);
    EXPECT_EQ((thirdFire + 2)->name, "E0A9");
    EXPECT_EQ((thirdFire + 2)->bytes[4], 3); // the printer's job counter
    EXPECT_EQ(b.printer.count("E0A7"), 3);
    // Fires are one per main-loop cycle: never two fires without a poll between them.
    std::string previous;
    // Only fires and E0A0 polls are remembered, so other packets between two fires do not excuse a
    // missing poll: E0A7, D0A9, E0A7 fails, while E0A7, E0A0, E0A7 passes.
    for (const std::string& n : names) {
        if (n == "E0A7") {
            EXPECT_NE(previous, "E0A7");
        }
        if (n == "E0A7" || n == "E0A0") previous = n;
    }
    // The header's date comes from the link's calendar clock, in UTC.
    const Bytes& declared = b.printer.transcript()[4].bytes;
    // Entry 4 is the declaring E1A1 of the opening list above. Its year is stored low byte first:
    // 2026 is 0x07EA, so byte 28 holds 0xEA (234) and byte 29 holds 7, and 234 + 7 * 256 = 2026.
    EXPECT_EQ(declared[28] | (declared[29] << 8), 2026);
    EXPECT_EQ(declared[30], 5);
    EXPECT_EQ(declared[31], 4);
    EXPECT_EQ(declared[32], 10);
}

TEST(CaptSession, SequenceByteFromTheOpeningReply) {
    {
        TestPrinterConfig config;
        config.seq = 0x07;
        SessionBench b(config);
        b.document(2);
        ASSERT_EQ(b.print().outcome, CaptOutcome::printed);
        EXPECT_TRUE(b.logged("capt: job declared, 2 page(s), seq 7"));
        // The declaring and the finalizing header must carry the same byte; a mismatch prints the
        // phase, which tells which of them was wrong.
        for (auto [phase, seq] : b.headers()) EXPECT_EQ(seq, 7) << phase;
    }
    {
        // A 6-byte opening reply names no sequence byte: the session uses 1.
        SessionBench b;
        // For a shrunk reply the last field is the length in bytes that is left of it.
        b.printer.script(LinkFault{LinkFaultKind::shrunkReply, "A2A0", 0, 0, 6});
        b.document(1);
        const CaptResult r = b.print();
        EXPECT_TRUE(b.logged("capt: job declared, 1 page(s), seq 1"));
        ASSERT_FALSE(b.headers().empty());
        // The fallback has to reach the packet itself and not just the log line, and the job must
        // still print with it.
        EXPECT_EQ(b.headers().front().second, 1);
        EXPECT_EQ(r.outcome, CaptOutcome::printed);
    }
}

// Shows that the session waits for memory to come free instead of failing when the next page does
// not fit yet. The printer and the session are given the same limit, so a page sent too early
// would go beyond both.
TEST(CaptSession, MemoryBudgetHoldsPagesBackUntilFired) {
    TestPrinterConfig config;
    config.ringLimit = 20000;
    SessionBench b(config);
    b.session.ringBudget = 20000;
    // Pages of about 12 kB compressed: two do not fit together.
    const CaptPage page{PaperKind::A4, 1024, 64, 1100, 70, 132.0, 8.4};
    for (int i = 0; i < 4; ++i) {
        Bytes raster(static_cast<size_t>(page.rasterBytes()));
        // Random bytes hardly compress, which keeps the pages large. The seeds are fixed, 77 to
        // 80, so the pages differ from one another but are the same in every run.
        std::mt19937 rng(77u + static_cast<uint32_t>(i));
        for (uint8_t& x : raster) x = static_cast<uint8_t>(rng());
        b.rasters.push_back(raster);
        // The document is built by hand here, so rasters and pages must be filled in step: entry i
        // of one belongs to entry i of the other.
        b.pages.emplace_back(page, HiScoa::encode(raster, page.lines, page.hiScoa()));
        // These bounds make the test mean something. Two pages of at least 10001 B need 20002 B
        // and cannot share 20000 B, while one page of up to 20000 B still fits; a larger one would
        // end the job as pageTooLarge.
        ASSERT_GT(b.pages.back().compressed.size(), 10000u);
        ASSERT_LE(b.pages.back().compressed.size(), 20000u);
    }
    ASSERT_EQ(b.print().outcome, CaptOutcome::printed);
    EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
    EXPECT_TRUE(b.printedExactly());
    // Page n + 1 is sent only after page n was fired.
    std::vector<std::string> order;
    // Everything but page data and fires is dropped, since the number of polls and status looks in
    // between does not matter here.
    for (const std::string& n : b.printer.names()) {
        if (n == "D0A9" || n == "E0A7") order.push_back(n);
    }
    const std::vector<std::string> alternating{"D0A9", "E0A7", "D0A9", "E0A7", "D0A9", "E0A7", "D0A9", "E0A7"};
    EXPECT_EQ(order, alternating);
}

TEST(CaptSession, PageLargerThanTheBudgetFailsTheJob) {
    SessionBench b;
    b.document(2);
    // Only the size of this page counts: it is refused before any page data goes out, so its bytes
    // are never decoded.
    b.pages[0] = CaptPageData(smallPage, Bytes(1450001, 0x55));
    const CaptResult r = b.print();
    EXPECT_EQ(r.outcome, CaptOutcome::failed);
    EXPECT_EQ(r.failure, CaptFailure::pageTooLarge);
    EXPECT_EQ(r.detail, "page 1 is too large for the printer's memory (1450001 B compressed)");
    EXPECT_TRUE(b.logged("capt: page 1 is too large for the printer's memory (1450001 B compressed)"));
    EXPECT_EQ(b.printer.count("D0A9"), 0);
    // The declared job is cancelled on the printer.
    ASSERT_EQ(b.headers().size(), 2u);
    // The second header is a cancel (phase 4) where a whole job would have its finalizing one
    // (phase 6), and it carries the sequence byte of the declared job.
    EXPECT_EQ(b.headers()[1], std::make_pair(4, 42));
    // Gives the test printer a second of link time to act on the cancel before its job state is
    // looked at.
    b.link.wait(1);
    EXPECT_FALSE(b.printer.jobOpen());
    EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
}

TEST(CaptSession, CancelBeforeTheJob) {
    {
        SessionBench b;
        b.document(2);
        // With the flag set before print() is called, no header may go out and no page may be
        // asked for.
        b.cancel.cancel();
        const CaptResult r = b.print();
        EXPECT_EQ(r.outcome, CaptOutcome::canceled);
        EXPECT_EQ(r.failure, CaptFailure::none);
        EXPECT_EQ(r.detail, "canceled before it started");
        EXPECT_EQ(r.pagesDone, 0);
        EXPECT_EQ(r.pagesFired, 0);
        EXPECT_EQ(b.printer.count("E1A1"), 0);
        EXPECT_TRUE(b.asked.empty());
    }
    {
        // A printer that stays "finishing" keeps the session waiting, without reports and without
        // the hold limit, until the person cancels.
        SessionBench b;
        b.printer.script(FaultScript{PrinterFault::finishingForever});
        b.document(2);
        // 9000 s on the link's clock lies well beyond the 7200 s that a stubborn stale job is
        // waited for in StaleJobsAreCancelledAtMostThreeTimes, so a run still waiting at this
        // point shows that no such limit applies.
        b.link.at(9000, [&] { b.cancel.cancel(); });
        const CaptResult r = b.print();
        EXPECT_EQ(r.outcome, CaptOutcome::canceled);
        EXPECT_EQ(r.detail, "canceled before it started");
        EXPECT_GE(b.link.now(), 9000);
        EXPECT_TRUE(b.reports.empty());
        EXPECT_EQ(b.printer.count("E1A1"), 0);
        // The wait comes before A2A0, so a cancel during it leaves no job on the printer to clean
        // up.
        EXPECT_EQ(b.printer.count("A2A0"), 0);
    }
}

TEST(CaptSession, WaitsForAWarmingPrinterThenPrints) {
    SessionBench b;
    FaultScript warming{PrinterFault::warming};
    warming.lasting = 20;
    b.printer.script(warming);
    b.document(1);
    const CaptResult r = b.print();
    EXPECT_EQ(r.outcome, CaptOutcome::printed);
    ASSERT_FALSE(b.reports.empty());
    // A job on a ready printer starts its reports with sending; here waiting must come first and
    // name the reason, so that the person sees why nothing prints.
    EXPECT_EQ(b.reports.front().phase, CaptPhase::waiting);
    EXPECT_EQ(b.reports.front().condition, CaptCondition::warming);
    EXPECT_TRUE(b.printedExactly());
}

TEST(CaptSession, ReadStatusTakesOneLook) {
    {
        TestPrinter printer;
        TestPrinterLink link(printer);
        CaptSession session(link);
        const CaptSnapshot snap = session.readStatus();
        EXPECT_EQ(snap.status.raw(), printer.statusBytes());
        ASSERT_TRUE(snap.shortReply);
        EXPECT_EQ(snap.condition(), CaptCondition::ready);
        // One look is exactly these two packets: it opens no job and does not repeat itself.
        const std::vector<std::string> names{"A0A8", "A0A1"};
        EXPECT_EQ(printer.names(), names);
    }
    {
        TestPrinter printer;
        printer.script(FaultScript{PrinterFault::paperOut});
        TestPrinterLink link(printer);
        CaptSession session(link);
        EXPECT_EQ(session.readStatus().condition(), CaptCondition::paperOut);
    }
    {
        TestPrinter printer;
        printer.script(LinkFault{LinkFaultKind::noReply, "A0A8"});
        TestPrinterLink link(printer);
        CaptSession session(link);
        // Caught by hand because the message has to be checked as well as the type. Unlike
        // print(), which turns a link error into a linkLost result, readStatus() lets it through
        // to the caller.
        try {
            session.readStatus();
            ADD_FAILURE() << "no error";
        } catch (const CaptLinkError& e) {
            EXPECT_EQ(e.message(), "no reply to A0A8 within 5 s");
        }
    }
}

// Every error of the command exchange ends the run as a lost link with its text as detail, and
// nothing more is sent after it.
TEST(CaptSession, CommandExchangeErrors) {
    using K = LinkFaultKind;
    struct Case {
        const char* what;
        LinkFault fault;
        CaptOutcome outcome;
        std::string detail;
        int staleLines;
    };
    // The last field of a fault depends on its kind: the bytes left of a shrunk reply, or the
    // number of stale replies put before the real one. Three stale replies are skipped and the
    // fourth read finds the right one, so the job prints; a fourth stale reply is logged too but
    // ends the exchange. A reply that arrives in pieces is put together and is no error.
    const Case cases[] = {
        {"no reply", {K::noReply, "A0A8"}, CaptOutcome::linkLost, "no reply to A0A8 within 5 s", 0},
        {"short reply", {K::shortReply, "A0A1"}, CaptOutcome::linkLost, "short reply (3 B) to A0A1", 0},
        {"reply stops", {K::stopReply, "A0A8"}, CaptOutcome::linkLost, "the reply to A0A8 stopped after 32 of 64 B", 0},
        {"empty transfer",
         {K::emptyTransfer, "A0A8"},
         CaptOutcome::linkLost,
         "empty transfer inside the reply to A0A8",
         0},
        {"reply too short", {K::shrunkReply, "A0A8", 0, 0, 49}, CaptOutcome::linkLost, "A0A8 reply too short", 0},
        {"four stale",
         {K::staleReplies, "A0A8", 0, 0, 4},
         CaptOutcome::linkLost,
         "the reply to A0A8 never came (out of step)",
         4},
        {"three stale", {K::staleReplies, "A0A8", 0, 0, 3}, CaptOutcome::printed, "1 page(s) printed", 3},
        {"split reply", {K::splitReply, "A0A8"}, CaptOutcome::printed, "1 page(s) printed", 0},
        {"read error", {K::readError, "E0A0"}, CaptOutcome::linkLost, "the read from the printer failed", 0},
        {"write failure", {K::writeFailure, "A2A0"}, CaptOutcome::linkLost, "the write to the printer failed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionBench b;
        b.printer.script(c.fault);
        b.document(1);
        const CaptResult r = b.print();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.detail, c.detail);
        // A lost link is told by the outcome and detail alone; a failure reason goes with jobs
        // that end as failed.
        EXPECT_EQ(r.failure, CaptFailure::none);
        EXPECT_EQ(b.loggedCount("capt: stale reply A0A1 while waiting for A0A8 - skipped"), c.staleLines);
        if (c.outcome == CaptOutcome::linkLost) {
            EXPECT_EQ(b.logs.back(), "capt: link lost: " + c.detail);
            // Nothing is sent after the failed exchange.
            const std::string failed = c.fault.opcode;
            ASSERT_FALSE(b.printer.names().empty());
            // A packet whose write fails need not reach the printer, so the printer's record may
            // end with an earlier one. In the other linkLost cases the packet arrived and the
            // trouble came with its reply.
            if (c.fault.kind != K::writeFailure) {
                EXPECT_EQ(b.printer.names().back(), failed);
            }
        }
    }
}

TEST(CaptSession, StaleJobsAreCancelledAtMostThreeTimes) {
    {
        SessionBench b;
        b.printer.script(FaultScript{PrinterFault::staleJob});
        b.document(1);
        EXPECT_EQ(b.print().outcome, CaptOutcome::printed);
        ASSERT_GE(b.headers().size(), 1u);
        // The cancel of the stale job goes out first and carries sequence byte 1, not the 42 of
        // the job that follows.
        EXPECT_EQ(b.headers().front(), std::make_pair(4, 1));
        int lines = 0;
        // Matches the start of the line only, as the text after the bracket depends on the stale
        // job. Each match adds 1.
        for (const std::string& l : b.logs) lines += l.rfind("capt: a job is still open on the printer (", 0) == 0;
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(b.printedExactly());
        EXPECT_TRUE(b.printer.violations().empty()) << b.printer.violations().front();
    }
    {
        SessionBench b;
        b.printer.script(FaultScript{PrinterFault::staleJobStubborn});
        b.document(1);
        const CaptResult r = b.print();
        EXPECT_EQ(r.outcome, CaptOutcome::failed);
        EXPECT_EQ(r.failure, CaptFailure::neverReady);
        EXPECT_EQ(r.detail, "the printer kept a job open");
        // Three cancels and no phase 1 header: the session gives up without declaring its own job
        // on top of the open one.
        const std::vector<std::pair<int, int>> cancels{{4, 1}, {4, 1}, {4, 1}};
        EXPECT_EQ(b.headers(), cancels);
        EXPECT_EQ(b.printer.count("E1A2"), 3);
        for (const TranscriptEntry& e : b.printer.transcript()) {
            if (e.name == "E0A9") {
                EXPECT_EQ(e.bytes[4], 5);
            }
            if (e.name == "E1A1") {
                EXPECT_EQ(e.bytes[8], 2); // the pages the stale job still holds
            }
        }
        ASSERT_FALSE(b.reports.empty());
        EXPECT_EQ(b.reports.back().phase, CaptPhase::waiting);
        // Three cancels do not end the run at once: the session goes on waiting for more than 7200
        // s of link time before it reports neverReady.
        EXPECT_GT(b.link.now(), 7200);
    }
}

// The texts are written out because a round trip alone would still pass if both directions changed
// their spelling together.
TEST(CaptSession, OutcomeAndFailureTexts) {
    const std::pair<CaptOutcome, const char*> outcomes[] = {{CaptOutcome::printed, "printed"},
                                                            {CaptOutcome::canceled, "canceled"},
                                                            {CaptOutcome::failed, "failed"},
                                                            {CaptOutcome::serviceError, "serviceError"},
                                                            {CaptOutcome::linkLost, "linkLost"}};
    for (auto [o, text] : outcomes) {
        EXPECT_EQ(rawValue(o), text);
        EXPECT_EQ(captOutcomeFromRaw(text), o);
    }
    const std::pair<CaptFailure, const char*> failures[] = {{CaptFailure::none, "none"},
                                                            {CaptFailure::neverReady, "neverReady"},
                                                            {CaptFailure::notUnlocked, "notUnlocked"},
                                                            {CaptFailure::stoppedMoving, "stoppedMoving"},
                                                            {CaptFailure::heldTooLong, "heldTooLong"},
                                                            {CaptFailure::pageTooLarge, "pageTooLarge"},
                                                            {CaptFailure::pageUnavailable, "pageUnavailable"}};
    for (auto [f, text] : failures) {
        EXPECT_EQ(rawValue(f), text);
        EXPECT_EQ(captFailureFromRaw(text), f);
    }
    // Matching is exact, including case and spaces. Unknown text gives no value instead of a
    // default, so "None" is not taken for CaptFailure::none.
    for (const char* bad : {"Printed", "", "link lost", "None"}) {
        EXPECT_FALSE(captOutcomeFromRaw(bad)) << bad;
        EXPECT_FALSE(captFailureFromRaw(bad)) << bad;
    }
}
