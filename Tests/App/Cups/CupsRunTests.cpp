// The administrator run: what the runner is given (the root helper's argument vector, no shell), how
// its outcome becomes a SetupResult, and the words refused before any prompt.
#include "App/Cups/Cups.hpp"
#include "App/Cups/Subprocess.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

namespace orlix {

// Readable results in failure messages.
void PrintTo(const SetupResult& r, std::ostream* os) {
    *os << (r.isDone() ? "done" : r.isDeclined() ? "declined" : "failed(" + r.text + ")");
}

namespace {

// A row pairs what the runner reported (whether it started, its exit status, its text) with the
// result the application should show.
struct OutcomeCase {
    const char* name;
    Cups::AdminOutcome outcome;
    SetupResult expected;
};

TEST(CupsRun, OutcomeTable) {
    // A run that started and ended with 0 is done, even if it printed something. Status 126,
    // pkexec's code for a dismissed prompt, is declined and its text is dropped. Everything else
    // fails with the text, or with "error" and the status when there is none. The rows that did
    // not start carry status 0, so the started flag must be looked at before the status, or they
    // would read as success.
    const OutcomeCase cases[] = {
        {"success", {true, 0, ""}, SetupResult::done()},
        {"success with noise", {true, 0, "warning"}, SetupResult::done()},
        {"failure with text",
         {true, 1, "lpadmin: Unable to open PPD file"},
         SetupResult::failed("lpadmin: Unable to open PPD file")},
        {"failure without text", {true, 1, ""}, SetupResult::failed("error 1")},
        {"prompt dismissed",
         {true, 126, "Error executing command as another user: Request dismissed"},
         SetupResult::declined()},
        {"not authorised",
         {true, 127, "Error executing command as another user: Not authorized"},
         SetupResult::failed("Error executing command as another user: Not authorized")},
        {"127 without text", {true, 127, ""}, SetupResult::failed("error 127")},
        {"killed", {true, 137, ""}, SetupResult::failed("error 137")},
        {"not started",
         {false, 0, "cannot start /usr/bin/pkexec: No such file or directory"},
         SetupResult::failed("cannot start /usr/bin/pkexec: No such file or directory")},
        {"not started, no text", {false, 0, ""}, SetupResult::failed("error 0")},
    };
    for (const auto& c : cases) EXPECT_EQ(Cups::resultOf(c.outcome), c.expected) << c.name;
}

TEST(CupsRun, ResultsCompareByCaseAndFailureText) {
    EXPECT_EQ(SetupResult::done(), SetupResult::done());
    EXPECT_NE(SetupResult::done(), SetupResult::declined());
    EXPECT_EQ(SetupResult::failed("x"), SetupResult::failed("x"));
    EXPECT_NE(SetupResult::failed("x"), SetupResult::failed("y"));
    // The case counts as well as the text: a failure with no text still differs from done.
    EXPECT_NE(SetupResult::failed(""), SetupResult::done());
}

// With false the vector gets /usr/bin/pkexec in front; with true it stays as it is. The last word
// keeps its blank, semicolon and quotes, since no shell comes between.
TEST(CupsRun, AdminArgumentsRunTheHelperItself) {
    const std::vector<std::string> argv{"/usr/libexec/zavren-orlix/zavren-orlix-setup-helper", "rename", "2",
                                        "a b; 'c'"};
    EXPECT_EQ(Cups::adminArguments(argv, false),
              (std::vector<std::string>{"/usr/bin/pkexec", "/usr/libexec/zavren-orlix/zavren-orlix-setup-helper",
                                        "rename", "2", "a b; 'c'"}));
    EXPECT_EQ(Cups::adminArguments(argv, true), argv);
}

// With children reaped behind our back (SIGCHLD ignored) the exit status is unknown: a run must then
// not read as a success.
TEST(CupsRun, UnknownExitStatusIsNoSuccess) {
    struct sigaction ignore {};
    // Holds the earlier disposition, which is process-wide and must be put back for the tests that
    // follow.
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
    Subprocess::Request request;
    // The child really ends with 0, so a non-zero status below can only come from run noticing
    // that it could not collect the real one.
    request.argv = {"/bin/sh", "-c", "exit 0"};
    const auto outcome = Subprocess::run(request);
    ::sigaction(SIGCHLD, &previous, nullptr);
    // Checked after the handler is restored, because a failing ASSERT leaves the test at once and
    // would otherwise leave SIGCHLD ignored.
    ASSERT_TRUE(outcome.started);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_TRUE(Cups::resultOf({true, outcome.exitCode, ""}).isFailed());
}

// Waits for a completion that arrives on another thread.
struct Completion {
    // Guards result and thread, which the completing thread writes and the test reads.
    std::mutex lock;
    std::condition_variable cv;
    std::optional<SetupResult> result;
    std::thread::id thread;
    // Notifies while still holding the lock, so a waiter cannot return and destroy this object, a
    // local in the tests, before notify_all has finished.
    void set(SetupResult r) {
        std::lock_guard g(lock);
        result = std::move(r);
        thread = std::this_thread::get_id();
        cv.notify_all();
    }
    // The predicate covers a completion that came before the wait began. After ten seconds without
    // one, the test is marked failed and a failed result is returned, so the caller goes on
    // instead of hanging.
    SetupResult wait() {
        std::unique_lock g(lock);
        EXPECT_TRUE(cv.wait_for(g, std::chrono::seconds(10), [&] { return result.has_value(); }));
        return result.value_or(SetupResult::failed("no completion"));
    }
};

// Gives each test a fresh Admin. The tests replace runAsRoot with a lambda, so no password prompt
// appears.
class CupsRunner : public ::testing::Test {
protected:
    Cups::Admin cups_;
};

TEST_F(CupsRunner, EmptyListCompletesAtOnceWithoutARun) {
    int runs = 0;
    cups_.tools().runAsRoot = [&](const std::vector<std::string>&) {
        ++runs;
        return Cups::AdminOutcome{};
    };
    Completion c;
    cups_.run({}, [&](SetupResult r) { c.set(std::move(r)); });
    // Read without the lock, which is fine only because the completion has already run on this
    // thread.
    ASSERT_TRUE(c.result.has_value()); // before run returned
    EXPECT_EQ(*c.result, SetupResult::done());
    EXPECT_EQ(c.thread, std::this_thread::get_id());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(cups_.runNow({}), SetupResult::done());
    EXPECT_EQ(runs, 0);
}

TEST_F(CupsRunner, RunnerGetsTheHelperArgumentsOffTheCallersThread) {
    struct Case {
        Cups::AdminOutcome outcome;
        SetupResult result;
    };
    const Case cases[] = {
        {{true, 0, ""}, SetupResult::done()},
        {{true, 1, "lpadmin: The printer or class does not exist."},
         SetupResult::failed("lpadmin: The printer or class does not exist.")},
        {{true, 126, ""}, SetupResult::declined()},
        {{true, 127, ""}, SetupResult::failed("error 127")},
    };
    cups_.tools().setupHelperPath = "/opt/zavren/setup-helper";
    for (const auto& k : cases) {
        std::mutex lock;
        std::vector<std::string> seen;
        std::thread::id runnerThread;
        // The lambda refers to locals of this iteration, so the iteration must not end before the
        // runner has returned; waiting for the completion, which follows the runner, ensures that.
        cups_.tools().runAsRoot = [&](const std::vector<std::string>& argv) {
            std::lock_guard g(lock);
            seen = argv;
            runnerThread = std::this_thread::get_id();
            return k.outcome;
        };
        Completion c;
        // Both actions travel in one vector, so a single run of the helper, and a single prompt,
        // covers them.
        cups_.run({Cups::deleteCommand(1), Cups::renameCommand(2, "Bob's")},
                  [&](SetupResult r) { c.set(std::move(r)); });
        EXPECT_EQ(c.wait(), k.result);
        std::lock_guard g(lock);
        EXPECT_EQ(seen, (std::vector<std::string>{"/opt/zavren/setup-helper", "delete", "1", "rename", "2", "Bob's"}));
        EXPECT_NE(runnerThread, std::this_thread::get_id());
        // The completion is called on the runner's thread, so callers must do their own hand-over
        // to another thread.
        EXPECT_EQ(c.thread, runnerThread);
    }
}

// Words the helper would refuse fail at once with its reason: nobody is asked for a password in vain.
TEST_F(CupsRunner, RefusedWordsFailBeforeAnyPrompt) {
    // Counts over all cases and both entry points, and must still be 0 at the end.
    int runs = 0;
    cups_.tools().runAsRoot = [&](const std::vector<std::string>&) {
        ++runs;
        return Cups::AdminOutcome{};
    };
    struct Case {
        std::vector<Cups::Command> commands;
        std::string text;
    };
    // 100 is the first number past the range. In the second row the valid delete does not run
    // either: one bad command refuses the whole list. The line feed in the name is shown as '?',
    // which keeps the message on one line.
    const Case cases[] = {
        {{Cups::addCommand(100, "x")}, "add: the printer number '100' is not 1 to 99"},
        {{Cups::deleteCommand(1), Cups::renameCommand(2, "two\nlines")},
         "rename: the printer name 'two?lines' is not text of at most 1024 bytes without control characters"},
        {{{"lpadmin", "-x", "Zavren_Orlix"}}, "unknown action 'lpadmin' (add, rename or delete)"},
    };
    for (const auto& c : cases) {
        Completion done;
        cups_.run(c.commands, [&](SetupResult r) { done.set(std::move(r)); });
        ASSERT_TRUE(done.result.has_value()); // before run returned
        EXPECT_EQ(*done.result, SetupResult::failed(c.text));
        EXPECT_EQ(cups_.runNow(c.commands), SetupResult::failed(c.text));
    }
    EXPECT_EQ(runs, 0);
}

// The updater's helper goes to the runner as it is given, off the caller's thread.
TEST_F(CupsRunner, RunHelperHandsOverItsArgumentVector) {
    std::mutex lock;
    std::vector<std::string> seen;
    cups_.tools().runAsRoot = [&](const std::vector<std::string>& argv) {
        std::lock_guard g(lock);
        seen = argv;
        // Status 3 has no meaning of its own here: the text becomes the failure, as for the set-up
        // helper.
        return Cups::AdminOutcome{true, 3, "zavren-orlix-update-helper: the manifest's signature does not verify"};
    };
    Completion c;
    // Paths with a blank stay single words.
    const std::vector<std::string> argv{"/usr/libexec/zavren-orlix/zavren-orlix-update-helper", "/home/a b/x.deb",
                                        "/home/a b/m.json", "/home/a b/m.json.sig"};
    cups_.runHelper(argv, [&](SetupResult r) { c.set(std::move(r)); });
    EXPECT_EQ(c.wait(), SetupResult::failed("zavren-orlix-update-helper: the manifest's signature does not verify"));
    std::lock_guard g(lock);
    EXPECT_EQ(seen, argv);
    EXPECT_NE(c.thread, std::this_thread::get_id());
}

} // namespace
} // namespace orlix
