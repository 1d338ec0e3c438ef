// The printer set-up actions against a fake administrator runner: each action's helper run, its result,
// its log line and what it changes in the printer book and the notices, for every kind of answer.
#include "Tests/Support/ModelTestKit.hpp"

#include "Tests/Support/StandInLpadmin.hpp"

#include <atomic>

namespace orlix::test {
namespace {

// One reply of the administrator runner, paired with the result and the log text the model has to
// make of it. The name labels a failed check.
struct Answer {
    const char* name;
    Cups::AdminOutcome outcome;
    SetupResult result;
    const char* logged; // the result as the log line writes it
};

// A non-zero exit takes its message as the reason, or "error N" when there is none, as with 127.
// Exit 126 is set apart as declined and its text is dropped, so a prompt the user closed is not
// reported as a failure.
const Answer answers[] = {
    {"exit 0", {true, 0, ""}, SetupResult::done(), "done"},
    {"exit 1 with a message",
     {true, 1, "lpadmin: Unable to copy PPD file."},
     SetupResult::failed("lpadmin: Unable to copy PPD file."),
     "failed(\"lpadmin: Unable to copy PPD file.\")"},
    {"exit 126",
     {true, 126, "Error executing command as another user: Request dismissed"},
     SetupResult::declined(),
     "declined"},
    {"exit 127", {true, 127, ""}, SetupResult::failed("error 127"), "failed(\"error 127\")"},
};

using Book = std::vector<std::pair<std::int64_t, std::string>>; // number and name of each entry
using Words = std::vector<std::string>;

// Leaves the serials out, so tests that care about a binding check it separately.
Book bookOf(Model& m) {
    Book b;
    for (const auto& e : m.book()->all()) b.emplace_back(e.number, e.queueName);
    return b;
}

TEST_F(ModelTest, InstallPutsPrinterOneFirstWhateverTheAnswer) {
    for (const auto& a : answers) {
        // Each answer starts without the printer book the round before it saved; otherwise install
        // would find entries and not have to put printer 1 in.
        fs::remove_all(dir_ / "data");
        runner_.answer(a.outcome);
        Model& m = makeModel();
        // The runner is shared by all rounds and keeps its earlier runs, so the new one is counted
        // from here.
        const auto runsBefore = runner_.runs().size();
        const auto got = await([&](auto done) { m.install(done); });
        ASSERT_TRUE(got.result) << a.name;
        EXPECT_EQ(*got.result, a.result) << a.name;
        EXPECT_TRUE(got.onMainThread);
        // Unlike adding a printer, install leaves entry 1 in the book even when the helper failed
        // or the prompt was declined, and leaves it unbound.
        EXPECT_EQ(bookOf(m), (Book{{1, "Zavren Orlix"}})) << a.name;
        EXPECT_TRUE(m.book()->all()[0].serial.empty());
        ASSERT_EQ(runner_.runs().size(), runsBefore + 1);
        EXPECT_EQ(runner_.runs().back(), cups_->setupArguments({Cups::addCommand(1, "Zavren Orlix")}));
        // The log also keeps the lines of earlier rounds, so the last one is this round's.
        EXPECT_EQ(loggedWith("printers: install").back(), std::string("printers: install: ") + a.logged) << a.name;
        // The model is stopped and dropped and its posted work run out before the next round
        // deletes the data folder under it.
        m.service()->stopAll();
        model_.reset();
        drain();
    }
}

TEST_F(ModelTest, InstallCreatesEveryQueueInBookOrder) {
    Model& m = makeModel();
    // Entered as 4 then 2, but the helper gets 2 first, in number order. Both go in one run, so
    // there is one prompt at most, and the apostrophe is passed on unquoted because each name is
    // an argument of its own. A book with entries gets no extra printer 1.
    m.book()->put(4, "Four's", "");
    m.book()->put(2, "Two", "S2");
    const auto got = await([&](auto done) { m.install(done); });
    EXPECT_EQ(got.result, SetupResult::done());
    ASSERT_EQ(runner_.runs().size(), 1u);
    EXPECT_EQ(runner_.runs()[0], (Words{cups_->tools().setupHelperPath, "add", "2", "Two", "add", "4", "Four's"}));
    EXPECT_EQ(bookOf(m), (Book{{2, "Two"}, {4, "Four's"}}));
}

TEST_F(ModelTest, AddPrinterChangesTheBookOnlyWhenDone) {
    for (const auto& a : answers) {
        fs::remove_all(dir_ / "data");
        runner_.answer(a.outcome);
        Model& m = makeModel();
        m.book()->put(1, "Zavren Orlix", "OLD1");
        // Numbers 1 and 3 are taken, so the new printer fills the gap at 2 and its name follows
        // from that number.
        m.book()->put(3, "Zavren Orlix (3)", "");
        // Opens a notice for the same serial, to show that it is resolved by a successful add and
        // stays open after any other answer.
        m.bell()->onNewPrinter("new2");
        drain();
        const auto rev = m.rev();
        const auto got = await([&](auto done) { m.addPrinter("new2", done); });
        EXPECT_EQ(got.result, a.result) << a.name;
        EXPECT_EQ(runner_.runs().back(), (Words{cups_->tools().setupHelperPath, "add", "2", "Zavren Orlix (2)"}));
        // The log line has the serial as it was passed in; the book stores it in upper case, as
        // the check on NEW2 shows.
        EXPECT_EQ(loggedWith("printers: add").back(), std::string("printers: add new2: ") + a.logged);
        const auto notices = m.bell()->all();
        ASSERT_EQ(notices.size(), 1u);
        if (a.result.isDone()) {
            EXPECT_EQ(bookOf(m), (Book{{1, "Zavren Orlix"}, {2, "Zavren Orlix (2)"}, {3, "Zavren Orlix (3)"}}));
            EXPECT_EQ(m.book()->byNumber(2)->serial, "NEW2");
            EXPECT_EQ(notices[0].state, NoticeState::resolved);
        } else {
            EXPECT_EQ(bookOf(m), (Book{{1, "Zavren Orlix"}, {3, "Zavren Orlix (3)"}})) << a.name;
            EXPECT_EQ(notices[0].state, NoticeState::open);
        }
        // The revision goes up after a failure or a declined prompt as well, though the book is
        // unchanged.
        EXPECT_GT(m.rev(), rev);
        m.service()->stopAll();
        model_.reset();
        drain();
    }
}

TEST_F(ModelTest, RenameAndRemoveChangeTheBookOnlyWhenDone) {
    for (const auto& a : answers) {
        fs::remove_all(dir_ / "data");
        runner_.answer(a.outcome);
        Model& m = makeModel();
        m.book()->put(1, "Zavren Orlix", "S1");
        m.book()->put(2, "Zavren Orlix (2)", "S2");

        // The quotes in the name reach the helper unescaped, since it is passed as a separate
        // argument and not as part of a command line.
        auto got = await([&](auto done) { m.rename(2, "Bob's \"laser\"", done); });
        EXPECT_EQ(got.result, a.result) << a.name;
        EXPECT_EQ(runner_.runs().back(), (Words{cups_->tools().setupHelperPath, "rename", "2", "Bob's \"laser\""}));
        EXPECT_EQ(loggedWith("printers: rename").back(), std::string("printers: rename 2: ") + a.logged);
        EXPECT_EQ(m.book()->byNumber(2)->queueName, a.result.isDone() ? "Bob's \"laser\"" : "Zavren Orlix (2)");

        // Entry 2 is still in the book, so this is a real removal with a helper run; removing the
        // last entry takes another path and would run nothing.
        got = await([&](auto done) { m.remove(1, done); });
        EXPECT_EQ(got.result, a.result) << a.name;
        EXPECT_EQ(runner_.runs().back(), (Words{cups_->tools().setupHelperPath, "delete", "1"}));
        EXPECT_EQ(loggedWith("printers: remove").back(), std::string("printers: remove 1: ") + a.logged);
        EXPECT_EQ(m.book()->byNumber(1).has_value(), !a.result.isDone()) << a.name;
        EXPECT_TRUE(m.book()->byNumber(2).has_value());
        m.service()->stopAll();
        model_.reset();
        drain();
    }
}

TEST_F(ModelTest, RemovingThePrinterOfARemovedEntryCancelsItsJobs) {
    Model& m = makeModel();
    m.book()->put(1, "Zavren Orlix", "");
    m.book()->put(2, "Zavren Orlix (2)", "");
    // Has the service take in both printers first, so that the later loss of printer 2 is a change
    // it can act on.
    m.service()->syncPrinters();
    JobRecord r;
    r.id = "waiting";
    r.printer = 2;
    m.service()->jobs->update(r);
    // The removal must carry through to the service's jobs: the record is kept, but as canceled
    // and with a message key that gives the reason.
    const auto got = await([&](auto done) { m.remove(2, done); });
    EXPECT_EQ(got.result, SetupResult::done());
    const auto stored = m.service()->jobs->get("waiting");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->state, JobState::canceled);
    EXPECT_EQ(stored->messageKey, "job.printerremoved");
}

TEST_F(ModelTest, RemovingTheLastPrinterOnlyUnbindsIt) {
    Model& m = makeModel();
    m.book()->put(1, "Zavren Orlix", "S1");
    drain();
    const auto rev = m.rev();
    // Marks where the log stands now, so the loop at the end looks at the lines written from here
    // on.
    const auto lines = logLines().size();
    const auto got = await([&](auto done) { m.remove(1, done); });
    EXPECT_EQ(got.result, SetupResult::done());
    // The answer comes before remove returns, because there is no helper to wait for: the entry
    // and its name stay and just the serial is cleared.
    EXPECT_TRUE(got.synchronous);
    EXPECT_TRUE(runner_.runs().empty());
    EXPECT_EQ(bookOf(m), (Book{{1, "Zavren Orlix"}}));
    EXPECT_TRUE(m.book()->byNumber(1)->serial.empty());
    EXPECT_TRUE(loggedWith("printers: remove").empty());
    drain();
    // At least one step and not exactly one, since saving the book may add its own.
    EXPECT_GE(m.rev(), rev + 1);
    // Only the book's own save may have written a line.
    for (std::size_t i = lines; i < logLines().size(); ++i)
        EXPECT_EQ(logLines()[i].rfind("printers: remove", 0), std::string::npos);
}

TEST_F(ModelTest, RemoveAllKeepsTheBookAndDropsTheQueueList) {
    Model& m = makeModel();
    m.book()->put(1, "Zavren Orlix", "S1");
    m.book()->put(5, "Zavren Orlix (5)", "");
    setQueues({"Zavren_Orlix", "Zavren_Orlix_5"});
    // Makes the model hold a list in which both queues exist, which the last check needs.
    EXPECT_TRUE(listedMissing(m).empty());
    // The clock is not moved after this, so the old list would still be reused and show nothing
    // missing. The last check passes only if removeAll threw that list away.
    setQueues({}); // the helper removed them
    const auto got = await([&](auto done) { m.removeAll(done); });
    EXPECT_EQ(got.result, SetupResult::done());
    // One run deletes both queues, so there are not two prompts. The book keeps its entries, which
    // lets a later install create the same queues again.
    EXPECT_EQ(runner_.runs(), (std::vector<Words>{{cups_->tools().setupHelperPath, "delete", "1", "delete", "5"}}));
    EXPECT_EQ(bookOf(m), (Book{{1, "Zavren Orlix"}, {5, "Zavren Orlix (5)"}}));
    EXPECT_TRUE(logged("printers: remove all: done"));
    EXPECT_EQ(listedMissing(m), (std::vector<std::string>{"Zavren Orlix", "Zavren Orlix (5)"}));
}

TEST_F(ModelTest, RemoveAllWithAnEmptyBookRunsNothing) {
    Model& m = makeModel();
    // With no entries there is nothing to hand to the helper, so the action ends as done within
    // the call itself and still writes its log line.
    const auto got = await([&](auto done) { m.removeAll(done); });
    EXPECT_EQ(got.result, SetupResult::done());
    EXPECT_TRUE(got.synchronous);
    EXPECT_TRUE(runner_.runs().empty());
    EXPECT_TRUE(logged("printers: remove all: done"));
}

TEST_F(ModelTest, EverySetupActionRaisesTheRevisionOnceAndAsksCupsAgain) {
    Model& m = makeModel();
    m.book()->put(1, "Zavren Orlix", "");
    m.book()->put(2, "Zavren Orlix (2)", "");
    setQueues({"Zavren_Orlix"});
    // Makes the first lpstat call, so that the one counted at the end can be told from it.
    listedMissing(m);
    drain();
    int bumps = 0;
    // Connected after the drain, so steps from the puts and the listing are not counted.
    QObject::connect(&m, &Model::revChanged, [&] { ++bumps; });
    // A failing answer is used on purpose: the revision step and the dropped queue list must not
    // depend on success, as a failed helper may have changed some queues already.
    runner_.answer({true, 1, "no"});
    const auto got = await([&](auto done) { m.rename(1, "x", done); });
    EXPECT_EQ(got.result, SetupResult::failed("no"));
    // Checked before the next listing, because a finished listing raises the revision as well.
    EXPECT_EQ(bumps, 1);
    listedMissing(m);
    EXPECT_EQ(lpstatCalls(), 2);
}

TEST_F(ModelTest, FailureTextsWithLineBreaksStayOnOneLogLine) {
    Model& m = makeModel();
    m.book()->put(1, "Zavren Orlix", "");
    // A second entry is needed, or the removal would merely unbind the printer and never reach the
    // helper's message.
    m.book()->put(2, "Zavren Orlix (2)", "");
    runner_.answer({true, 1, "lpadmin: \"Zavren_Orlix_2\"\nsecond line\\"});
    await([&](auto done) { m.remove(2, done); });
    // Quotes and backslashes get a backslash in front and the line break becomes a backslash and
    // an n, so one failure stays one line and the end of the quoted text can be found.
    EXPECT_TRUE(logged("printers: remove 2: failed(\"lpadmin: \\\"Zavren_Orlix_2\\\"\\nsecond line\\\\\")"));
}

// A hostile display name goes through the model's rename and the real set-up helper (with a stand-in
// lpadmin) to lpadmin unchanged, as one argument, and runs nothing of it; a name with a line break is
// refused before any prompt and leaves the book alone.
TEST_F(ModelTest, HostileDisplayNamesReachLpadminInert) {
    // The names try quotes, backslashes, command substitution, breaking out of single quotes and a
    // leading dash that could pass for an option. Four of them carry touch commands, so a pwned
    // file would appear if a shell ever ran any part of a name.
    const std::string names[] = {
        "Bob's \"printer\"",
        "back\\slash \\' \\\\ end\\",
        "$(touch " + (dir_ / "pwned1").string() + ") `touch " + (dir_ / "pwned2").string() + "` ${PATH}",
        "'; touch " + (dir_ / "pwned3").string() + "; echo '",
        "' && touch " + (dir_ / "pwned4").string() + " && '",
        "-x Zavren_Orlix",
    };
    Model& m = makeModel();
    m.book()->put(1, "Zavren Orlix", "");
    m.book()->put(2, "Zavren Orlix (2)", "");
    const test::StandInLpadmin lpadmin(dir_);
    // From here on the helper built with the tests is run instead of the fake answers, so its own
    // checks and its call to lpadmin are part of what is tested.
    cups_->tools().setupHelperPath = ORLIX_SETUP_HELPER_BUILT;
    std::atomic<int> runs{0};
    cups_->tools().runAsRoot = lpadmin.runner([&runs] { ++runs; });
    for (const auto& name : names) {
        const auto got = await([&](auto done) { m.rename(2, name, done); });
        ASSERT_EQ(got.result, SetupResult::done()) << name;
        // The whole name must be the one argument after -D, so even "-x Zavren_Orlix" is a
        // description and not an option.
        EXPECT_EQ(lpadmin.lastArgs(), (std::vector<std::string>{"-p", "Zavren_Orlix_2", "-D", name}));
        EXPECT_EQ(m.book()->byNumber(2)->queueName, name);
    }
    for (const char* f : {"pwned1", "pwned2", "pwned3", "pwned4"}) EXPECT_FALSE(fs::exists(dir_ / f)) << f;

    const int runsBefore = runs;
    const auto got = await([&](auto done) { m.rename(2, "line one\nline two", done); });
    ASSERT_TRUE(got.result);
    EXPECT_TRUE(got.result->isFailed());
    EXPECT_EQ(runs, runsBefore) << "refused before any prompt";
    // The last name of the loop is still in the book, so the refused one was not saved.
    EXPECT_EQ(m.book()->byNumber(2)->queueName, names[std::size(names) - 1]);
}

TEST_F(ModelTest, SecondActionWhileOneRunsIsRefused) {
    Model& m = makeModel();
    m.book()->put(1, "Zavren Orlix", "S1");
    // Holds back the helper's answer, so the first action is still running while the others are
    // tried.
    runner_.hold();
    std::optional<SetupResult> first;
    m.addPrinter("S2", [&](SetupResult r) { first = r; });
    // The run count is checked further down, so the helper must have been reached before going on.
    ASSERT_TRUE(runner_.waitForRuns(1));
    EXPECT_TRUE(m.setupRunning());
    // Each action is refused within its own call and without a helper run, whichever kind it is.
    // Nothing is queued for later: the book at the end shows no trace of them.
    for (const auto& action : std::vector<std::function<void(Model::Completion)>>{
             [&](auto done) { m.addPrinter("S3", done); },
             [&](auto done) { m.install(done); },
             [&](auto done) { m.rename(1, "x", done); },
             [&](auto done) { m.removeAll(done); },
         }) {
        const auto got = await(action);
        EXPECT_TRUE(got.synchronous);
        EXPECT_EQ(got.result, SetupResult::failed(Model::busyText));
    }
    EXPECT_TRUE(logged("printers: add S3: failed(\"another printer set-up is still running\")"));
    EXPECT_EQ(runner_.runs().size(), 1u);
    EXPECT_FALSE(first.has_value());
    runner_.release();
    QEventLoop loop;
    // The answer needs a running event loop to arrive. The poll ends the loop once it is there,
    // and the five second limit turns a lost answer into a failed check instead of a hang.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (first) loop.quit();
    });
    poll.start(5);
    loop.exec();
    EXPECT_EQ(first, SetupResult::done());
    EXPECT_FALSE(m.setupRunning());
    // The first add ends as usual in spite of the refusals between, and takes number 2.
    EXPECT_EQ(bookOf(m), (Book{{1, "Zavren Orlix"}, {2, "Zavren Orlix (2)"}}));
    // Free again: the next action runs.
    const auto next = await([&](auto done) { m.addPrinter("S3", done); });
    EXPECT_EQ(next.result, SetupResult::done());
    // S3 was refused before and is accepted now; it gets the next free number, 3.
    EXPECT_EQ(m.book()->byNumber(3)->serial, "S3");
}

TEST_F(ModelTest, AddPrinterRefusesAHundredthPrinterBeforeAnyScript) {
    Model& m = makeModel();
    // Fills the numbers 1 to 99, so the next free one would be 100, a number that start does not
    // adopt from CUPS either.
    for (int n = 1; n <= 99; ++n) m.book()->put(n, AppPaths::queueName(n), "");
    const auto got = await([&](auto done) { m.addPrinter("LAST", done); });
    EXPECT_EQ(got.result, SetupResult::failed(Model::fullText));
    // The refusal comes before the helper, so no queue is created that the book could not hold.
    EXPECT_TRUE(runner_.runs().empty());
    EXPECT_EQ(m.book()->all().size(), 99u);
    EXPECT_FALSE(m.book()->bySerial("LAST"));
    EXPECT_TRUE(logged(std::string("printers: add LAST: failed(\"") + Model::fullText + "\")"));
    // A gap below 100 is still taken.
    m.book()->remove(42);
    const auto gap = await([&](auto done) { m.addPrinter("GAP", done); });
    EXPECT_EQ(gap.result, SetupResult::done());
    // With 42 removed it is the one free number below 100, so the count of entries decides nothing
    // here, the free number does.
    EXPECT_EQ(m.book()->bySerial("GAP")->number, 42);
}

TEST_F(ModelTest, ReplaceBindsAndTrimsTheBindingRequest) {
    Model& m = makeModel();
    m.book()->put(1, "Zavren Orlix", "OLD");
    // Entry 2 holds the serial at first, so that binding it to entry 1 has to take it away there;
    // one serial must not belong to two printers.
    m.book()->put(2, "Zavren Orlix (2)", "NEW7");
    m.bell()->onNewPrinter("NEW7");
    // NEW7 is listed twice, and both must go from the request while OTHER stays to be asked about.
    m.service()->bindingNeeded({"NEW7", "OTHER", "NEW7"});
    drain();
    const auto rev = m.rev();
    // Given in lower case, yet it must match the notice, the request and entry 2, and it is stored
    // in upper case.
    m.replace(1, "new7");
    EXPECT_EQ(m.book()->byNumber(1)->serial, "NEW7");
    EXPECT_TRUE(m.book()->byNumber(2)->serial.empty()); // taken away from the other entry
    EXPECT_EQ(m.askWhich(), std::vector<std::string>{"OTHER"});
    EXPECT_EQ(m.bell()->all()[0].state, NoticeState::resolved);
    EXPECT_TRUE(logged("printers: \"Zavren Orlix\" now prints to NEW7"));
    // Two entries, a notice and the request change, but the revision goes up just once for the
    // whole replacement.
    EXPECT_EQ(m.rev(), rev + 1);
    // A new binding concerns the book alone and the CUPS queue stays as it is, so no administrator
    // rights are needed.
    EXPECT_TRUE(runner_.runs().empty());
}

} // namespace
} // namespace orlix::test
