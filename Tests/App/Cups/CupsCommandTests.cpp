// The lpadmin lines and the shell quoting that keeps a display name a display name.
#include "App/Cups/Cups.hpp"
#include "App/Cups/Subprocess.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace orlix {
namespace {

TEST(CupsCommands, CreateLineForPrinterThree) {
    Cups::setPpdPath("/usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd");
    EXPECT_EQ(Cups::addCommand(3, "Zavren Orlix (3)"),
              "/usr/sbin/lpadmin -p Zavren_Orlix_3 -E -v zavrenorlix:/3 -P '/usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd'"
              " -D 'Zavren Orlix (3)' -L USB -o printer-is-shared=false -o printer-error-policy=abort-job");
    EXPECT_EQ(Cups::addCommand(1, "Zavren Orlix"),
              "/usr/sbin/lpadmin -p Zavren_Orlix -E -v zavrenorlix:/1 -P '/usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd'"
              " -D 'Zavren Orlix' -L USB -o printer-is-shared=false -o printer-error-policy=abort-job");
    Cups::setPpdPath("");
}

TEST(CupsCommands, PpdPathIsTheBuildSettingAndIsQuoted) {
    Cups::setPpdPath("");
    EXPECT_EQ(Cups::ppdPath(), ORLIX_TEST_PPD_PATH);
    Cups::setPpdPath("/tmp/it's here/a.ppd");
    EXPECT_NE(Cups::addCommand(2, "x").find(" -P '/tmp/it'\\''s here/a.ppd' "), std::string::npos);
    Cups::setPpdPath("");
}

TEST(CupsCommands, RenameAndDeleteLines) {
    EXPECT_EQ(Cups::renameCommand(2, "Bob's printer"), "/usr/sbin/lpadmin -p Zavren_Orlix_2 -D 'Bob'\\''s printer'");
    EXPECT_EQ(Cups::renameCommand(1, ""), "/usr/sbin/lpadmin -p Zavren_Orlix -D ''");
    EXPECT_EQ(Cups::deleteCommand(1), "/usr/sbin/lpadmin -x Zavren_Orlix");
    EXPECT_EQ(Cups::deleteCommand(42), "/usr/sbin/lpadmin -x Zavren_Orlix_42");
}

TEST(CupsCommands, JoinedWithAnd) {
    EXPECT_EQ(Cups::joined({}), "");
    EXPECT_EQ(Cups::joined({"a"}), "a");
    EXPECT_EQ(Cups::joined({"a", "b c", "d"}), "a && b c && d");
}

struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

TEST(CupsQuoting, Table) {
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
        request.argv = {"/bin/sh", "-c", "printf '%s' " + Cups::shellQuoted(name)};
        const auto outcome = Subprocess::run(request);
        ASSERT_TRUE(outcome.started);
        EXPECT_EQ(outcome.exitCode, 0) << name;
        EXPECT_EQ(outcome.out, name);
    }
    EXPECT_NE(access("/tmp/orlix-quoting-pwned", F_OK), 0);
}

// A whole create line reaches lpadmin's argument list with the display name as one argument.
TEST(CupsQuoting, CreateLineGivesLpadminTheNameAsOneArgument) {
    const std::string name = "It's \"mine\" \\ $(id)\nsecond line";
    std::string line = Cups::addCommand(5, name);
    // Stand in for lpadmin: print each argument on a line of its own, NUL-separated.
    line.replace(0, std::string(Cups::adminTool).size(), "printf '%s\\0'");
    Subprocess::Request request;
    request.argv = {"/bin/sh", "-c", line};
    const auto outcome = Subprocess::run(request);
    ASSERT_EQ(outcome.exitCode, 0);
    std::vector<std::string> args;
    std::string current;
    for (char c : outcome.out) {
        if (c == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    const std::vector<std::string> expected = {"-p", "Zavren_Orlix_5", "-E", "-v", "zavrenorlix:/5", "-P", Cups::ppdPath(),
                                               "-D", name, "-L", "USB", "-o", "printer-is-shared=false", "-o",
                                               "printer-error-policy=abort-job"};
    EXPECT_EQ(args, expected);
}

}  // namespace
}  // namespace orlix
