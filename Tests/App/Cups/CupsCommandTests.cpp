// The set-up helper's words for each queue change, and the shell quoting the updater's scripts use.
#include "App/Cups/Cups.hpp"
#include "App/Cups/Subprocess.hpp"
#include "Tests/Support/StandInLpadmin.hpp"
#include "Tests/Support/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orlix {
namespace {

TEST(CupsCommands, CommandsAreTheSetupHelpersWords) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(Cups::addCommand(3, "Zavren Orlix (3)"), (Words{"add", "3", "Zavren Orlix (3)"}));
    EXPECT_EQ(Cups::addCommand(1, "Bob's \"printer\""), (Words{"add", "1", "Bob's \"printer\""}));
    EXPECT_EQ(Cups::renameCommand(2, "Bob's printer"), (Words{"rename", "2", "Bob's printer"}));
    EXPECT_EQ(Cups::renameCommand(1, ""), (Words{"rename", "1", ""}));
    EXPECT_EQ(Cups::deleteCommand(1), (Words{"delete", "1"}));
    EXPECT_EQ(Cups::deleteCommand(42), (Words{"delete", "42"}));
}

// The helper and the PPD are build settings; the PPD goes to the helper only when a test changed it,
// and a paper-size file only when a test named one.
TEST(CupsCommands, SetupArgumentsNameTheHelperAndAChangedPpd) {
    using Words = std::vector<std::string>;
    Cups::Admin cups;
    EXPECT_EQ(Cups::builtPpdPath(), ORLIX_TEST_PPD_PATH);
    EXPECT_EQ(Cups::builtSetupHelperPath(), ORLIX_TEST_SETUP_HELPER_PATH);
    EXPECT_EQ(cups.tools().ppdPath, ORLIX_TEST_PPD_PATH);
    EXPECT_EQ(cups.tools().setupHelperPath, ORLIX_TEST_SETUP_HELPER_PATH);
    // Two commands show the flattening: their words follow one another with no separator, so each
    // verb marks where the next action starts.
    const std::vector<Cups::Command> commands{Cups::addCommand(1, "One"), Cups::deleteCommand(2)};
    EXPECT_EQ(cups.setupArguments(commands), (Words{ORLIX_TEST_SETUP_HELPER_PATH, "add", "1", "One", "delete", "2"}));
    // The path holds a blank and an apostrophe, yet must come out as one unquoted word, because
    // this vector goes to a program and not to a shell.
    cups.tools().ppdPath = "/tmp/it's here/a.ppd";
    cups.tools().setupHelperPath = "/opt/helper";
    EXPECT_EQ(cups.setupArguments(commands),
              (Words{"/opt/helper", "--ppd", "/tmp/it's here/a.ppd", "add", "1", "One", "delete", "2"}));
    // Options have to stand before the first action word, and --papersize follows --ppd.
    cups.tools().paperSizeFile = "/tmp/papersize";
    EXPECT_EQ(cups.setupArguments(commands),
              (Words{"/opt/helper", "--ppd", "/tmp/it's here/a.ppd", "--papersize", "/tmp/papersize", "add", "1", "One",
                     "delete", "2"}));
}

// One row: the text to quote and the exact shell word it must give. The name only labels a
// failure.
struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

TEST(CupsQuoting, Table) {
    // The text is wrapped in single quotes, where a POSIX shell expands nothing, so dollars,
    // backslashes and line feeds pass through as they are. A single quote cannot stand inside such
    // quotes, so each becomes '\'': close, an escaped quote, open again. Two quotes alone
    // therefore give ''\'''\'''. Empty text gives '', without which the word would vanish from the
    // command line.
    const QuoteCase cases[] = {
        {"plain", "Zavren Orlix", "'Zavren Orlix'"},
        {"empty", "", "''"},
        {"single quote", "Bob's printer", "'Bob'\\''s printer'"},
        {"only quotes", "''", "''\\'''\\'''"},
        {"double quote and backslash", "a\"b\\c", "'a\"b\\c'"},
        {"dollar", "$HOME $(id)", "'$HOME $(id)'"},
        {"newline", "a\nb", "'a\nb'"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cups::shellQuoted(c.text), c.quoted) << c.name;
}

// The real shell reads every hostile name back unchanged: nothing in it runs or expands.
TEST(CupsQuoting, HostileNamesReachTheShellInert) {
    const std::string names[] = {
        "Bob's printer",
        "a\"b\\c\\\\d",
        "$(touch /tmp/orlix-quoting-pwned) `id` ${HOME}",
        "line one\nline two; rm -rf /tmp/nothing-here &&\n'",
        "'; echo injected; '",
        "tab\there * ? [a] ~ !x # % & | < > ( ) { }",
        "\\'\\\\''\"'\"",
        "Zavren Orlix (3) – Büro 東京",
    };
    for (const auto& name : names) {
        Subprocess::Request request;
        // The format '%s' makes printf write the name without reading its percent signs or
        // backslashes, and adds no line feed, so the output can be compared byte for byte.
        request.argv = {"/bin/sh", "-c", "printf '%s' " + Cups::shellQuoted(name)};
        const auto outcome = Subprocess::run(request);
        ASSERT_TRUE(outcome.started);
        EXPECT_EQ(outcome.exitCode, 0) << name;
        EXPECT_EQ(outcome.out, name);
    }
    // The third name would create this file if its command substitution ran. A copy left from
    // elsewhere would fail the check too.
    EXPECT_NE(access("/tmp/orlix-quoting-pwned", F_OK), 0);
}

// A create action reaches lpadmin's argument vector through Cups::Admin::runNow and the real set-up helper
// (with a stand-in lpadmin), the display name as one argument whatever it holds.
TEST(CupsCommands, CreateActionGivesLpadminTheNameAsOneArgument) {
    const test::TestFolder dir("orlix-cups-create");
    const test::StandInLpadmin lpadmin(dir.path());
    Cups::Admin cups;
    cups.tools().setupHelperPath = ORLIX_SETUP_HELPER_BUILT;
    cups.tools().runAsRoot = lpadmin.runner();
    cups.tools().paperSizeFile = (dir.path() / "papersize").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // helper reads it. It leads to PageSize=Legal below.
    std::ofstream(cups.tools().paperSizeFile) << "legal\n";
    const std::string name = "It's \"mine\" \\ $(id) `id` -x ; && '";
    EXPECT_EQ(cups.runNow({Cups::addCommand(5, name)}), SetupResult::done());
    const std::vector<std::string> args = lpadmin.lastArgs();
    // Number 5 appears both in the queue name and in the device URI. The PPD path was left
    // unchanged, so the helper's own default has to agree with the application's.
    const std::vector<std::string> expected = {"-p",
                                               "Zavren_Orlix_5",
                                               "-E",
                                               "-v",
                                               "zavrenorlix:/5",
                                               "-P",
                                               cups.tools().ppdPath,
                                               "-D",
                                               name,
                                               "-L",
                                               "USB",
                                               "-o",
                                               "printer-is-shared=false",
                                               "-o",
                                               "printer-error-policy=abort-job",
                                               "-o",
                                               "PageSize=Legal"};
    EXPECT_EQ(args, expected);
}

} // namespace
} // namespace orlix
