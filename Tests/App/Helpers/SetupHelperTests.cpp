// The set-up helper as a program, with a stand-in lpadmin that records each call's argument vector:
// refused words run nothing, good ones give exactly lpadmin's arguments, in order, stopping at the
// first failure, and its exit status never reads as pkexec's.
#include "App/Cups/Cups.hpp"
#include "App/Cups/Subprocess.hpp"
#include "Tests/Support/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orlix {
namespace {

namespace fs = std::filesystem;

using Args = std::vector<std::string>;

// Runs the built helper as a child process against a scripted lpadmin and reads back what that
// script logged. SetUp writes the script and a paper-size file into a private folder, failCall
// plants failures for chosen calls, helper starts the program, and calls parses the log. The
// script keeps its log and its call counter in files, so they carry over between runs within one
// test: a test that runs the helper repeatedly must remove "calls" to see just the latest run, and
// "count" to make numbering start at 1 again.
class SetupHelper : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = folder_.path();
        // An absolute path, since the helper refuses a relative one for --lpadmin.
        lpadmin_ = (dir_ / "lpadmin").string();
        // Each call appends its arguments, NUL-terminated, and a line feed; call n fails with the text
        // of fail-n on standard error and the status in status-n when those files exist.
        std::ofstream(lpadmin_) << "#!/bin/sh\n"
                                << "d='" << dir_.string() << "'\n"
                                << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> \"$d/calls\"\n"
                                << "printf '\\n' >> \"$d/calls\"\n"
                                << "n=$(cat \"$d/count\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$d/count\"\n"
                                << "[ -f \"$d/fail-$n\" ] && printf '%s' \"$(cat \"$d/fail-$n\")\" >&2\n"
                                << "[ -f \"$d/status-$n\" ] && exit \"$(cat \"$d/status-$n\")\"\n"
                                << "exit 0\n";
        ::chmod(lpadmin_.c_str(), 0755);
        paperSize_ = (dir_ / "papersize").string();
        // Gives "PageSize=Letter" in the tests that keep this file; the comment line in it must be
        // skipped.
        std::ofstream(paperSize_) << "# the system's paper\nletter\n";
    }

    // lpadmin call n (from 1) fails with `status` and `text`.
    void failCall(int n, int status, const std::string& text) {
        // Writing again replaces the earlier status, but the file stays until then, so a planted
        // failure also hits later runs once the counter restarts.
        std::ofstream(dir_ / ("status-" + std::to_string(n))) << status;
        // Without text no file is written, and the call fails silently. An older fail-n file is
        // not removed here.
        if (!text.empty()) std::ofstream(dir_ / ("fail-" + std::to_string(n))) << text;
    }

    Subprocess::Outcome helper(const Args& words, const Args& options = {}, Subprocess::Request request = {}) {
        request.argv = {ORLIX_SETUP_HELPER_BUILT};
        if (options.empty())
            request.argv.insert(request.argv.end(), {"--lpadmin", lpadmin_, "--ppd", ppd, "--papersize", paperSize_});
        else request.argv.insert(request.argv.end(), options.begin(), options.end());
        request.argv.insert(request.argv.end(), words.begin(), words.end());
        request.captureStdout = true;
        request.captureStderr = true;
        request.timeLimit = std::chrono::seconds(60);
        return Subprocess::run(request);
    }

    // The argument vectors lpadmin was called with, in order.
    std::vector<Args> calls() const {
        // When lpadmin was not called there is no file; the first read then fails and the result
        // is empty, which is how tests see that nothing ran.
        std::ifstream in(dir_ / "calls", std::ios::binary);
        std::vector<Args> result;
        Args current;
        std::string arg;
        for (char c; in.get(c);) {
            // The NUL ends an argument, even an empty one, so "-D" followed by an empty name still
            // counts as two. A line feed ends the call only when no argument is under way; inside
            // one, as in "a\nb", it is kept as text. The bytes "-x", NUL, "Q", NUL, line feed thus
            // give one call with two arguments.
            if (c == '\0') {
                current.push_back(arg);
                arg.clear();
            } else if (c == '\n' && arg.empty()) {
                result.push_back(current);
                current.clear();
            } else {
                arg += c;
            }
        }
        return result;
    }

    // The blank and apostrophe show that the path reaches lpadmin as one argument. The tests do
    // not create this file; they only compare its path.
    static constexpr const char* ppd = "/opt/test/it's here/Zavren_Orlix.ppd";
    test::TestFolder folder_{"orlix-setup-helper"};
    fs::path dir_;
    std::string lpadmin_;
    std::string paperSize_; // the system's paper size as the helper reads it: letter
};

TEST_F(SetupHelper, RefusesBadWordsAndRunsNothing) {
    struct Case {
        const char* name;
        Args words;
    };
    // The rows sit close to the limits: 0 and 100 around the range 1 to 99, and 1025 bytes against
    // a limit of 1024. Numbers must be plain digits without sign, blank or leading zero. Names
    // must be valid UTF-8 without control characters, which includes U+0085, written as two bytes.
    // The last row puts a valid delete before a bad add, so the helper has to check every word
    // before it runs the first action.
    const Case cases[] = {
        {"nothing asked", {}},
        {"unknown verb", {"remove", "1"}},
        {"verb in capitals", {"ADD", "1", "x"}},
        {"lpadmin's own option", {"-x", "Zavren_Orlix"}},
        {"a shell line", {"add 1 x; id"}},
        {"add without name", {"add", "1"}},
        {"add without anything", {"add"}},
        {"rename without name", {"rename", "3"}},
        {"delete without number", {"delete"}},
        {"number 0", {"add", "0", "x"}},
        {"number 100", {"add", "100", "x"}},
        {"number 100 to delete", {"delete", "100"}},
        {"leading zero", {"delete", "01"}},
        {"negative", {"delete", "-1"}},
        {"plus sign", {"delete", "+1"}},
        {"trailing letter", {"delete", "1a"}},
        {"blank before", {"delete", " 1"}},
        {"empty number", {"delete", ""}},
        {"queue name for a number", {"delete", "Zavren_Orlix_2"}},
        {"line feed in name", {"add", "1", "one\ntwo"}},
        {"carriage return in name", {"rename", "1", "one\rtwo"}},
        {"tab in name", {"rename", "1", "one\ttwo"}},
        {"escape in name", {"rename", "1", "\x1b[2Jclear"}},
        {"delete character in name", {"rename", "1", "a\x7f"}},
        {"C1 control in name", {"rename", "1", "next\xc2\x85line"}},
        {"invalid UTF-8 in name", {"rename", "1", "bad \xff byte"}},
        {"overlong UTF-8 in name", {"rename", "1", "\xc0\xaf"}},
        {"name over 1024 bytes", {"rename", "1", std::string(1025, 'a')}},
        {"a word too many", {"delete", "2", "extra"}},
        {"good first, bad second", {"delete", "2", "add", "1", "x\n"}},
    };
    for (const auto& c : cases) {
        const auto outcome = helper(c.words);
        ASSERT_TRUE(outcome.started);
        // Status 2 means refused words; a failing lpadmin gives 1.
        EXPECT_EQ(outcome.exitCode, 2) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.err.rfind("zavren-orlix-setup-helper: ", 0), 0u) << c.name << ": " << outcome.err;
        // The first line feed is also the last byte, so the message is exactly one line.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << c.name << ": one line, " << outcome.err;
        // The log is not cleared between rows, so a call made in any earlier row would show here
        // as well.
        EXPECT_TRUE(calls().empty()) << c.name;
        // The application refuses the same words before it asks for a password.
        if (!c.words.empty()) {
            // This Admin keeps its default runner, so the check relies on the refusal coming
            // before anything is started.
            const auto result = Cups::Admin().runNow({c.words});
            EXPECT_TRUE(result.isFailed()) << c.name;
            // Both sides must word the refusal alike; the helper only adds its name in front and a
            // line feed behind.
            EXPECT_EQ("zavren-orlix-setup-helper: " + result.text + "\n", outcome.err) << c.name;
        }
    }
}

TEST_F(SetupHelper, GivesLpadminExactlyItsArguments) {
    // If a shell ever read this name, touch would create "pwned" in the test folder, which is
    // looked for at the end.
    const std::string hostile = "Bob's \"laser\" $(touch " + (dir_ / "pwned").string() + ") `id` \\ -x ; && '";
    struct Case {
        const char* name;
        Args words;
        std::vector<Args> calls;
    };
    // Printer 1 has the bare queue name Zavren_Orlix, while others get their number as a suffix;
    // the device URI carries the number in both cases. A rename passes only -p and -D, leaving the
    // queue's other settings out of the call. A name such as "-x" stays the value after -D, and an
    // empty name stays an empty argument.
    const Case cases[] = {
        {"add printer 3",
         Cups::addCommand(3, "Zavren Orlix (3)"),
         {{"-p", "Zavren_Orlix_3", "-E", "-v", "zavrenorlix:/3", "-P", ppd, "-D", "Zavren Orlix (3)", "-L", "USB", "-o",
           "printer-is-shared=false", "-o", "printer-error-policy=abort-job", "-o", "PageSize=Letter"}}},
        {"add printer 1 with a hostile name",
         Cups::addCommand(1, hostile),
         {{"-p", "Zavren_Orlix", "-E", "-v", "zavrenorlix:/1", "-P", ppd, "-D", hostile, "-L", "USB", "-o",
           "printer-is-shared=false", "-o", "printer-error-policy=abort-job", "-o", "PageSize=Letter"}}},
        {"rename", Cups::renameCommand(2, "Bob's printer"), {{"-p", "Zavren_Orlix_2", "-D", "Bob's printer"}}},
        {"rename to a name like an option", Cups::renameCommand(7, "-x"), {{"-p", "Zavren_Orlix_7", "-D", "-x"}}},
        {"rename to nothing", Cups::renameCommand(99, ""), {{"-p", "Zavren_Orlix_99", "-D", ""}}},
        {"rename in other scripts",
         Cups::renameCommand(12, "Büro 東京 – مكتب"),
         {{"-p", "Zavren_Orlix_12", "-D", "Büro 東京 – مكتب"}}},
        {"delete printer 1", Cups::deleteCommand(1), {{"-x", "Zavren_Orlix"}}},
        {"delete printer 42", Cups::deleteCommand(42), {{"-x", "Zavren_Orlix_42"}}},
    };
    for (const auto& c : cases) {
        // Without this, each row would also see the calls of the rows before it.
        fs::remove(dir_ / "calls");
        fs::remove(dir_ / "count");
        const auto outcome = helper(c.words);
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.err;
        EXPECT_EQ(calls(), c.calls) << c.name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(SetupHelper, RunsSeveralActionsInOrderAndStopsAtTheFirstFailure) {
    Args words;
    for (const auto& c : {Cups::addCommand(2, "Two"), Cups::addCommand(4, "Four's"), Cups::deleteCommand(5)}) {
        words.insert(words.end(), c.begin(), c.end());
    }
    auto outcome = helper(words);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    auto got = calls();
    // Stops here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0][1], "Zavren_Orlix_2");
    // Index 8 is the word after -D in an add: -p, queue, -E, -v, URI, -P, PPD and -D take 0 to 7.
    EXPECT_EQ(got[1][8], "Four's");
    EXPECT_EQ(got[2], (Args{"-x", "Zavren_Orlix_5"}));

    fs::remove(dir_ / "calls");
    // The counter stands at 3 by now; without a restart the next calls would be 4 and up, and the
    // failure planted for call 2 would not occur.
    fs::remove(dir_ / "count");
    failCall(2, 1, "lpadmin: The printer or class does not exist.");
    outcome = helper(words);
    EXPECT_EQ(outcome.exitCode, 1);
    // lpadmin's own words come through unchanged, with no helper name in front, so the user reads
    // the actual cause.
    EXPECT_EQ(outcome.err, "lpadmin: The printer or class does not exist.");
    // The failing call is counted too, since the script logs its arguments before it exits.
    EXPECT_EQ(calls().size(), 2u) << "the third action ran after the second failed";
    EXPECT_EQ(Cups::resultOf({true, outcome.exitCode, outcome.err}),
              SetupResult::failed("lpadmin: The printer or class does not exist."));
}

// lpadmin's own exit status never comes out as 126 or 127, which would read as pkexec's dismissed
// prompt or refusal.
TEST_F(SetupHelper, LpadminStatusNeverReadsAsThePrompts) {
    struct Case {
        int status;
        std::string text;
        std::string err;
    };
    // A silent failure gets a sentence from the helper naming the program and its status; when
    // lpadmin has said something, that text stands alone. In both cases the helper itself ends
    // with 1, so 126 survives only as words.
    const Case cases[] = {
        {126, "", "zavren-orlix-setup-helper: " + lpadmin_ + " ended with status 126\n"},
        {127, "", "zavren-orlix-setup-helper: " + lpadmin_ + " ended with status 127\n"},
        {126, "lpadmin: Unable to copy PPD file.", "lpadmin: Unable to copy PPD file."},
        {3, "", "zavren-orlix-setup-helper: " + lpadmin_ + " ended with status 3\n"},
    };
    for (const auto& c : cases) {
        fs::remove(dir_ / "count");
        // failCall writes no text file for an empty text, so the last row would otherwise repeat
        // the message of the row before it.
        fs::remove(dir_ / "fail-1");
        failCall(1, c.status, c.text);
        const auto outcome = helper(Cups::deleteCommand(2));
        EXPECT_EQ(outcome.exitCode, 1) << c.status;
        EXPECT_EQ(outcome.err, c.err);
        // Had 126 been passed on, resultOf would have called this declined.
        EXPECT_TRUE(Cups::resultOf({true, outcome.exitCode, outcome.err}).isFailed());
    }
    const auto missing = helper(Cups::deleteCommand(2), {"--lpadmin", (dir_ / "no-such-lpadmin").string()});
    // A program that cannot be started also gives 1, and not the 127 a shell would report.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot start " + (dir_ / "no-such-lpadmin").string()), std::string::npos)
        << missing.err;
}

// A new queue's default paper is the system's paper size when the printer takes that paper; for any
// other size, or none, the queue keeps the PPD's default.
TEST_F(SetupHelper, ANewQueueTakesTheSystemsPaperSize) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // the papersize file's text; none: no file
        Args tail;                       // what follows the error policy in lpadmin's arguments
    };
    // Letter case, surrounding blanks, comments and a missing final line feed make no difference:
    // "   Letter   # the usual" gives Letter. The printer's B5 is the JIS size, so "jisb5" maps to
    // B5 while "b5" adds no option. An empty file and a missing one end the same way, with no
    // PageSize and still a successful add.
    const Case cases[] = {
        {"a4", "a4\n", {"-o", "PageSize=A4"}},
        {"comments and blanks around Letter",
         "# set by the installer\n\n   Letter   # the usual\n",
         {"-o", "PageSize=Letter"}},
        {"legal without a line feed", "legal", {"-o", "PageSize=Legal"}},
        {"a5 in capitals", "A5\n", {"-o", "PageSize=A5"}},
        {"JIS B5", "jisb5\n", {"-o", "PageSize=B5"}},
        {"ISO B5 is not the printer's B5", "b5\n", {}},
        {"a paper the printer does not take", "a3\n", {}},
        {"only a comment", "# letter\n", {}},
        {"an empty file", "", {}},
        {"no file", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        fs::remove(dir_ / "calls");
        fs::remove(dir_ / "count");
        // Needed for the row without a file, which would otherwise read the text of the row before
        // it.
        fs::remove(paperSize_);
        if (c.file) std::ofstream(paperSize_) << *c.file;
        const auto outcome = helper(Cups::addCommand(2, "Two"));
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.err;
        const auto got = calls();
        ASSERT_EQ(got.size(), 1u) << c.name;
        // The part shared by all rows; only the tail depends on the paper.
        Args expected{"-p",
                      "Zavren_Orlix_2",
                      "-E",
                      "-v",
                      "zavrenorlix:/2",
                      "-P",
                      ppd,
                      "-D",
                      "Two",
                      "-L",
                      "USB",
                      "-o",
                      "printer-is-shared=false",
                      "-o",
                      "printer-error-policy=abort-job"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(got.front(), expected) << c.name;
    }
    // Renaming and deleting leave the paper alone.
    fs::remove(dir_ / "calls");
    fs::remove(dir_ / "count");
    // The last row left no file, so a known paper is written first; otherwise the missing PageSize
    // would prove nothing about renaming.
    std::ofstream(paperSize_) << "a4\n";
    EXPECT_EQ(helper(Cups::renameCommand(2, "Zwei")).exitCode, 0);
    EXPECT_EQ(calls(), (std::vector<Args>{{"-p", "Zavren_Orlix_2", "-D", "Zwei"}}));
}

// Raised by pkexec, the helper takes no other lpadmin, PPD or paper-size file than its own.
TEST_F(SetupHelper, TestOptionsAreRefusedWhenRaisedByPkexec) {
    for (const Args& options :
         {Args{"--lpadmin", lpadmin_}, Args{"--ppd", "/tmp/other.ppd"}, Args{"--papersize", "/tmp/papersize"}}) {
        Subprocess::Request request;
        // pkexec sets PKEXEC_UID for the program it runs, so this variable is what makes the
        // helper act as raised. The delete itself is valid, which leaves the option as the only
        // ground for refusal.
        request.setEnv = {{"PKEXEC_UID", "1000"}};
        const auto outcome = helper(Cups::deleteCommand(2), options, request);
        EXPECT_EQ(outcome.exitCode, 2) << options[0];
        EXPECT_EQ(outcome.err, "zavren-orlix-setup-helper: " + options[0] + " is not taken when raised by pkexec\n");
    }
    EXPECT_TRUE(calls().empty());
    // Without PKEXEC_UID the options are taken, but only with an absolute path. In the row with
    // --ppd alone, the next word on the command line is "delete", which is no absolute path, so
    // the same message results.
    for (const Args& options :
         {Args{"--lpadmin", "lpadmin"}, Args{"--ppd", "x.ppd"}, Args{"--ppd"}, Args{"--papersize", "papersize"}}) {
        const auto outcome = helper(Cups::deleteCommand(2), options);
        EXPECT_EQ(outcome.exitCode, 2) << options[0];
        EXPECT_EQ(outcome.err, "zavren-orlix-setup-helper: " + options[0] + " needs an absolute path\n");
    }
}

} // namespace
} // namespace orlix
