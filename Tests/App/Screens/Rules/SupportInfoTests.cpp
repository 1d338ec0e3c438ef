// info.txt and the archive's name, from plain facts.
#include <gtest/gtest.h>

#include "App/Screens/Rules/SupportInfo.hpp"

namespace orlix {
namespace {

// Feeds plain facts to SupportInfo and compares the text it returns character by character, with
// no disk, printer or CUPS involved. The tests start from these facts, which describe a computer
// with no printers and a queue listing that answered, and add what they are about. Expected texts
// are built on the text of these same facts, so the three opening lines are spelled out in one
// test and the others check what follows them.
SupportInfo::Facts base() {
    SupportInfo::Facts facts;
    facts.version = "1.4.2";
    facts.system = "Debian GNU/Linux 12 (bookworm) (linux 6.1.0)";
    facts.saved = Date{1'900'069'500.0}; // 2030-03-18 13:05:00 UTC
    facts.missing = std::vector<std::string>{};
    return facts;
}

// The missing list in the base facts is empty rather than unset. Unset would mean that no listing
// answered and would add a line about unknown queues.
TEST(SupportInfo, AnEmptyBookGivesTheThreeFirstLinesOnly) {
    EXPECT_EQ(SupportInfo::text(base()),
              "driver 1.4.2\n"
              "this computer Debian GNU/Linux 12 (bookworm) (linux 6.1.0)\n"
              "saved 2030-03-18 13:05:00 +0000\n");
}

TEST(SupportInfo, PrintersNewSerialsAndMissingQueuesEachHaveTheirLine) {
    struct Row {
        const char* name;
        std::vector<SupportInfo::Printer> printers;
        std::vector<std::string> newSerials;
        // Three cases: unset when the queues are unknown, empty when none is missing, and
        // otherwise the names to list.
        std::optional<std::vector<std::string>> missing;
        std::string lines; // after the first three
    };
    const Row table[] = {
        {"bound and plugged in",
         {{1, "Zavren Orlix", "AB12", true}},
         {},
         std::vector<std::string>{},
         "printer 1 \"Zavren Orlix\": AB12, plugged in\n"},
        {"bound, not plugged in",
         {{2, "Desk", "CD34", false}},
         {},
         std::vector<std::string>{},
         "printer 2 \"Desk\": CD34, not plugged in\n"},
        // An unbound entry is never plugged in, even while a new printer is; that one has its own line.
        {"unbound entry and a new serial",
         {{1, "Zavren Orlix", "", true}},
         {"NEW9"},
         std::vector<std::string>{},
         "printer 1 \"Zavren Orlix\": not bound, not plugged in\nnew printer plugged in: NEW9\n"},
        {"missing queue",
         {{1, "A", "X1", true}, {3, "C \"q\"", "X3", false}},
         {},
         std::vector<std::string>{"C \"q\""},
         "printer 1 \"A\": X1, plugged in\nprinter 3 \"C \"q\"\": X3, not plugged in\nmissing in CUPS: \"C \"q\"\"\n"},
        // A failed listing is no list of missing queues.
        {"queues unknown",
         {{1, "A", "X1", true}},
         {},
         std::nullopt,
         "printer 1 \"A\": X1, plugged in\nCUPS queues: unknown (no listing has answered)\n"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        SupportInfo::Facts facts = base();
        facts.printers = row.printers;
        facts.newSerials = row.newSerials;
        facts.missing = row.missing;
        // Appending to the base text also fixes the order: printers first, then new serials, then
        // the queues.
        EXPECT_EQ(SupportInfo::text(facts), SupportInfo::text(base()) + row.lines);
    }
}

TEST(SupportInfo, TheNameCarriesTheLocalMinuteAndTheSavedLineUtc) {
    // The seconds are 59 to show that the name drops them instead of rounding up: 09:05:59 gives
    // 0905, not 0906. Month, day and hour below ten check the leading zeros.
    CivilTime local;
    local.year = 2030;
    local.month = 3;
    local.day = 9;
    local.hour = 9;
    local.minute = 5;
    local.second = 59;
    EXPECT_EQ(SupportInfo::archiveName(local), "Zavren-Orlix-log-20300309-0905.zip");
    // 09:05 in a zone two hours ahead of UTC is 07:05 UTC.
    EXPECT_EQ(SupportInfo::savedText(Date{1'899'270'300.0}), "2030-03-09 07:05:00 +0000");
}

} // namespace
} // namespace orlix
