// Reading the queue list and descriptions: lpstat's text, the 5-second reuse, and a lister that is
// missing or hangs. A shell script stands in for lpstat and records how it was called.
#include "App/Cups/Cups.hpp"
#include "Tests/Support/FakeLpstat.hpp"
#include "Tests/Support/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orlix {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CupsParse, QueueListTrimsAndDropsBlankLines) {
    EXPECT_EQ(Cups::parseQueueList(""), std::set<std::string>{});
    EXPECT_EQ(Cups::parseQueueList("Zavren_Orlix\n\n  Zavren_Orlix_2\t\n\t\tOther \n\n"),
              (std::set<std::string>{"Zavren_Orlix", "Zavren_Orlix_2", "Other"}));
    // No-break and ideographic spaces are blanks too; a line of blanks is no name.
    EXPECT_EQ(Cups::parseQueueList("\xC2\xA0Office\xE3\x80\x80\n \t \nA B\n"),
              (std::set<std::string>{"Office", "A B"}));
    // A carriage return is not a blank: it stays with the name (lpstat never writes one).
    EXPECT_EQ(Cups::parseQueueList("X\r\n"), std::set<std::string>{"X\r"});
    // Damaged bytes become U+FFFD instead of being lost or passed on.
    EXPECT_EQ(Cups::parseQueueList("Q\xFF\n"), std::set<std::string>{"Q\xEF\xBF\xBD"});
}

struct DescriptionCase {
    const char* name;
    std::string output;
    std::optional<std::string> expected;
};

TEST(CupsParse, DescriptionTable) {
    const DescriptionCase cases[] = {
        {"usual long listing",
         "printer Zavren_Orlix is idle.  enabled since Mon\n\tForm mounted:\n\tDescription: Zavren Orlix (3)\n"
         "\tAlerts: none\n\tLocation: USB\n",
         "Zavren Orlix (3)"},
        {"blanks around the text", "\tDescription:   Office  printer \t\n", "Office  printer"},
        {"empty description stops the search", "\tDescription:\n\tDescription: later\n", std::nullopt},
        {"blank description stops the search", "\tDescription:  \t\nDescription: later\n", std::nullopt},
        {"no description line", "printer X is idle.\n\tLocation: USB\n", std::nullopt},
        {"nothing", "", std::nullopt},
        {"label must begin the line", "\tInterface Description: x\n", std::nullopt},
        {"carriage returns and form feeds break lines",
         "a\r\n\tDescription: one\x0C"
         "Description: two",
         "one"},
        {"line separator breaks lines", "x\xE2\x80\xA8 Description: sep\xE2\x80\xA9rest", "sep"},
        {"next line breaks lines", "x\xC2\x85\tDescription: nel", "nel"},
        {"first of two", "Description: first\nDescription: second\n", "first"},
        {"quotes and dollars unchanged", "\tDescription: Bob's \"$(x)\"\n", "Bob's \"$(x)\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Cups::parseDescription(c.output), c.expected) << c.name;
}

// A fake lpstat in a private folder: answers with a prepared file, logs its arguments and LC_ALL.
class CupsLister : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = folder_.path();
        script_ = dir_ / "lpstat";
        writeScript("cat \"" + (dir_ / "answer").string() + "\"\n");
        answer("");
        cups_.tools().listerPath = script_.string();
        cups_.tools().steadySeconds = [this] { return now_; };
    }
    void writeScript(const std::string& body) {
        test::writeLister(dir_, "lpstat",
                          "printf '%s|LC_ALL=%s\\n' \"$*\" \"$LC_ALL\" >> \"" + (dir_ / "calls").string() + "\"\n" +
                              "echo 'noise on stderr' >&2\n" + body);
    }
    void answer(const std::string& text) { std::ofstream(dir_ / "answer", std::ios::binary) << text; }
    std::vector<std::string> calls() {
        std::vector<std::string> lines;
        std::istringstream in(readFile(dir_ / "calls"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    test::TestFolder folder_{"orlix-cups"};
    fs::path dir_;
    fs::path script_;
    double now_ = 1000.0;
    Cups::Admin cups_;
};

TEST_F(CupsLister, QueuesRunsLpstatInTheCLocale) {
    answer("Zavren_Orlix\n  Zavren_Orlix_4 \nHP\n");
    EXPECT_EQ(cups_.queues(), (std::set<std::string>{"Zavren_Orlix", "Zavren_Orlix_4", "HP"}));
    EXPECT_EQ(calls(), std::vector<std::string>{"-e|LC_ALL=C"});
}

TEST_F(CupsLister, ListIsReusedForFiveSecondsAndDroppedOnRequest) {
    answer("A\n");
    EXPECT_EQ(cups_.queues(), std::set<std::string>{"A"});
    answer("B\n");
    now_ += 4.999;
    EXPECT_EQ(cups_.queues(), std::set<std::string>{"A"});
    EXPECT_EQ(calls().size(), 1u);
    now_ += 0.001; // 5.0 seconds old: asked again
    EXPECT_EQ(cups_.queues(), std::set<std::string>{"B"});
    EXPECT_EQ(calls().size(), 2u);
    answer("C\n");
    cups_.dropCache();
    EXPECT_EQ(cups_.queues(), std::set<std::string>{"C"});
    EXPECT_EQ(calls().size(), 3u);
}

TEST_F(CupsLister, FailingLpstatStillGivesWhatItPrinted) {
    writeScript("echo Half_Queue\nexit 1\n");
    EXPECT_EQ(cups_.queues(), std::set<std::string>{"Half_Queue"});
}

TEST_F(CupsLister, MissingListerGivesAnEmptyListKeptForFiveSeconds) {
    cups_.tools().listerPath = (dir_ / "no-such-lpstat").string();
    EXPECT_TRUE(cups_.queues().empty());
    cups_.tools().listerPath = script_.string();
    answer("A\n");
    now_ += 1.0;
    EXPECT_TRUE(cups_.queues().empty());
    EXPECT_TRUE(calls().empty());
    now_ += 4.0;
    EXPECT_EQ(cups_.queues(), std::set<std::string>{"A"});
    cups_.tools().listerPath = (dir_ / "no-such-lpstat").string();
    EXPECT_EQ(cups_.description("A"), std::nullopt);
}

TEST_F(CupsLister, HungListerCountsAsEmpty) {
    // exec, so the time-out's kill reaches the sleeping process itself.
    writeScript("echo Early_Queue\nexec sleep 30\n");
    cups_.tools().listerLimit = std::chrono::milliseconds(200);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(cups_.queues().empty());
    EXPECT_EQ(cups_.description("Early_Queue"), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(CupsLister, DescriptionAsksForTheLongListingEveryTime) {
    answer("printer Zavren_Orlix_2 is idle.\n\tDescription: Bob's \"printer\"\n");
    EXPECT_EQ(cups_.description("Zavren_Orlix_2"), "Bob's \"printer\"");
    EXPECT_EQ(cups_.description("Zavren_Orlix_2"), "Bob's \"printer\"");
    EXPECT_EQ(calls(), (std::vector<std::string>{"-l -p Zavren_Orlix_2|LC_ALL=C", "-l -p Zavren_Orlix_2|LC_ALL=C"}));
    answer("printer X is idle.\n\tDescription:\n");
    EXPECT_EQ(cups_.description("X"), std::nullopt);
}

// A listing away from the main thread tells a list CUPS gave apart from one it could not give.
TEST_F(CupsLister, ListQueuesKeepsUnknownApartFromEmpty) {
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::set<std::string>> expected;
        std::chrono::milliseconds limit = Cups::listerTimeLimit; // short only where the lister never answers
    } const cases[] = {
        {"queues", "[ \"$1\" = -e ] && printf 'A\\n B \\n'\n", std::set<std::string>{"A", "B"}},
        {"none, scheduler running", "[ \"$1\" = -r ] && echo 'scheduler is running'\nexit 0\n",
         std::set<std::string>{}},
        {"none, scheduler not running", "[ \"$1\" = -r ] && echo 'scheduler is not running'\nexit 0\n", std::nullopt},
        {"lpstat fails", "echo A\nexit 1\n", std::nullopt},
        {"past its time limit", "exec sleep 30\n", std::nullopt, std::chrono::milliseconds(300)},
    };
    for (const auto& c : cases) {
        writeScript(c.body);
        EXPECT_EQ(Cups::listQueues({script_.string(), c.limit}), c.expected) << c.name;
    }
    EXPECT_EQ(Cups::listQueues({(dir_ / "no-such-lpstat").string(), std::chrono::milliseconds(300)}), std::nullopt);
    // The setup it runs with is the one the main thread set.
    EXPECT_EQ(cups_.listerSetup().path, script_.string());
}

} // namespace
} // namespace orlix
