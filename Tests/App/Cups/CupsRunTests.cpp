// The administrator run: what the runner is given, how its outcome becomes a SetupResult, and what
// the shell guard does with a script's own exit status.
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

struct OutcomeCase {
    const char* name;
    Cups::AdminOutcome outcome;
    SetupResult expected;
};

TEST(CupsRun, OutcomeTable) {
    const OutcomeCase cases[] = {
        {"success", {true, 0, ""}, SetupResult::done()},
        {"success with noise", {true, 0, "warning"}, SetupResult::done()},
        {"failure with text", {true, 1, "lpadmin: Unable to open PPD file"}, SetupResult::failed("lpadmin: Unable to open PPD file")},
        {"failure without text", {true, 1, ""}, SetupResult::failed("error 1")},
        {"prompt dismissed", {true, 126, "Error executing command as another user: Request dismissed"}, SetupResult::declined()},
        {"not authorised", {true, 127, "Error executing command as another user: Not authorized"},
         SetupResult::failed("Error executing command as another user: Not authorized")},
        {"127 without text", {true, 127, ""}, SetupResult::failed("error 127")},
        {"killed", {true, 137, ""}, SetupResult::failed("error 137")},
        {"not started", {false, 0, "cannot start /usr/bin/pkexec: No such file or directory"},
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
    EXPECT_NE(SetupResult::failed(""), SetupResult::done());
}

TEST(CupsRun, ArgumentListPassesTheScriptAsOneArgument) {
    const std::string script = "/usr/sbin/lpadmin -x Zavren_Orlix && echo 'a b'";
    const auto asUser = Cups::adminArguments(script, false);
    ASSERT_EQ(asUser.size(), 6u);
    EXPECT_EQ(asUser[0], "/usr/bin/pkexec");
    EXPECT_EQ(asUser[1], "/bin/sh");
    EXPECT_EQ(asUser[2], "-c");
    EXPECT_EQ(asUser[4], "sh");
    EXPECT_EQ(asUser[5], script);
    EXPECT_EQ(asUser[3].find(script), std::string::npos);
    const auto asRoot = Cups::adminArguments(script, true);
    EXPECT_EQ(std::vector<std::string>(asUser.begin() + 1, asUser.end()), asRoot);
}

// The guard run by the real shell (as when already root): the script's 126 and 127 come out as 1.
TEST(CupsRun, ScriptExitStatusCannotReadAsDeclined) {
    struct Case {
        std::string script;
        int exitCode;
        SetupResult result;
    };
    const Case cases[] = {
        {"true", 0, SetupResult::done()},
        {"exit 126", 1, SetupResult::failed("error 1")},
        {"exit 127", 1, SetupResult::failed("error 1")},
        {"exit 3", 3, SetupResult::failed("error 3")},
        {"echo 'lpadmin: bad option' >&2; exit 2", 2, SetupResult::failed("lpadmin: bad option")},
        {"/no/such/tool -x", 1, SetupResult::failed("")},  // text checked below
        {"true && false && echo never", 1, SetupResult::failed("error 1")},
    };
    for (const auto& c : cases) {
        Subprocess::Request request;
        request.argv = Cups::adminArguments(c.script, true);
        request.captureStdout = false;
        request.captureStderr = true;
        const auto outcome = Subprocess::run(request);
        ASSERT_TRUE(outcome.started);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.script;
        std::string text = outcome.err;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const auto result = Cups::resultOf({true, outcome.exitCode, text});
        if (c.script.rfind("/no/such", 0) == 0) {
            ASSERT_TRUE(result.isFailed());
            EXPECT_NE(result.text.find("/no/such/tool"), std::string::npos) << result.text;
        } else {
            EXPECT_EQ(result, c.result) << c.script;
        }
    }
}

// With children reaped behind our back (SIGCHLD ignored) the exit status is unknown: a run must then
// not read as a success.
TEST(CupsRun, UnknownExitStatusIsNoSuccess) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
    Subprocess::Request request;
    request.argv = {"/bin/sh", "-c", "exit 0"};
    const auto outcome = Subprocess::run(request);
    ::sigaction(SIGCHLD, &previous, nullptr);
    ASSERT_TRUE(outcome.started);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_TRUE(Cups::resultOf({true, outcome.exitCode, ""}).isFailed());
}

TEST(CupsRun, StopsAtTheFirstFailingCommand) {
    const auto dir = std::filesystem::temp_directory_path() / ("orlix-cups-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto before = (dir / "before").string();
    const auto after = (dir / "after").string();
    const std::string script = Cups::joined({"touch " + Cups::shellQuoted(before), "false", "touch " + Cups::shellQuoted(after)});
    Subprocess::Request request;
    request.argv = Cups::adminArguments(script, true);
    const auto outcome = Subprocess::run(request);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(std::filesystem::exists(before));
    EXPECT_FALSE(std::filesystem::exists(after));
    std::filesystem::remove_all(dir);
}

// Waits for a completion that arrives on another thread.
struct Completion {
    std::mutex lock;
    std::condition_variable cv;
    std::optional<SetupResult> result;
    std::thread::id thread;
    void set(SetupResult r) {
        std::lock_guard g(lock);
        result = std::move(r);
        thread = std::this_thread::get_id();
        cv.notify_all();
    }
    SetupResult wait() {
        std::unique_lock g(lock);
        EXPECT_TRUE(cv.wait_for(g, std::chrono::seconds(10), [&] { return result.has_value(); }));
        return result.value_or(SetupResult::failed("no completion"));
    }
};

class CupsRunner : public ::testing::Test {
protected:
    void TearDown() override { Cups::setAdminRunner({}); }
};

TEST_F(CupsRunner, EmptyListCompletesAtOnceWithoutARun) {
    int runs = 0;
    Cups::setAdminRunner([&](const std::string&) {
        ++runs;
        return Cups::AdminOutcome{};
    });
    Completion c;
    Cups::run({}, [&](SetupResult r) { c.set(std::move(r)); });
    ASSERT_TRUE(c.result.has_value());  // before run returned
    EXPECT_EQ(*c.result, SetupResult::done());
    EXPECT_EQ(c.thread, std::this_thread::get_id());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Cups::runNow({}), SetupResult::done());
    EXPECT_EQ(runs, 0);
}

TEST_F(CupsRunner, RunnerGetsTheJoinedScriptOffTheCallersThread) {
    struct Case {
        Cups::AdminOutcome outcome;
        SetupResult result;
    };
    const Case cases[] = {
        {{true, 0, ""}, SetupResult::done()},
        {{true, 1, "lpadmin: The printer or class does not exist."}, SetupResult::failed("lpadmin: The printer or class does not exist.")},
        {{true, 126, ""}, SetupResult::declined()},
        {{true, 127, ""}, SetupResult::failed("error 127")},
    };
    for (const auto& k : cases) {
        std::mutex lock;
        std::string seen;
        std::thread::id runnerThread;
        Cups::setAdminRunner([&](const std::string& script) {
            std::lock_guard g(lock);
            seen = script;
            runnerThread = std::this_thread::get_id();
            return k.outcome;
        });
        Completion c;
        Cups::run({"one", "two"}, [&](SetupResult r) { c.set(std::move(r)); });
        EXPECT_EQ(c.wait(), k.result);
        std::lock_guard g(lock);
        EXPECT_EQ(seen, "one && two");
        EXPECT_NE(runnerThread, std::this_thread::get_id());
        EXPECT_EQ(c.thread, runnerThread);
    }
}

}  // namespace
}  // namespace orlix
