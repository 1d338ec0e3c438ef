// Which jobs the jobs panel shows, grouped by printer: a table of one printer's jobs against the
// cut-off, then the groups' order, their states and the header's figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "App/Overlays/Rules/JobGroups.hpp"

using namespace orlix;

namespace {

// Builds groups from hand-made job records, a short list of printer entries and a fixed present,
// then reads the groups back through their order, states, job count and needsHand. The helpers
// below fill only the fields these tests depend on. A job reaches a group by matching its printer
// number to an entry's, and the callback given to build supplies each group's state.
constexpr double day = 86'400;
// A fixed present in whole seconds, which a double holds exactly, so the rows lying on the cut-off
// and one second inside it cannot drift with the clock or with rounding.
constexpr double now = 1'800'000'000;

// The default printer, 1, matches entry(1), so a row that names no printer still finds its group.
// Without a finish time the field keeps the value JobRecord gives it, which is how the rows
// "without an end" are made.
JobRecord job(const std::string& id, JobState state, double created, std::optional<double> finished = std::nullopt,
              std::int64_t printer = 1, const std::string& messageKey = "") {
    JobRecord j;
    j.id = id;
    j.state = state;
    j.created = Date{created};
    if (finished) j.finished = Date{*finished};
    j.printer = printer;
    j.messageKey = messageKey;
    return j;
}

PrinterEntry entry(std::int64_t number, const std::string& serial = "") {
    return PrinterEntry{number, "Printer " + std::to_string(number), serial, Date{0}};
}

PrinterState stateOfKind(HeroKind kind) {
    PrinterState s;
    s.kind = kind;
    s.titleKey = "hero.ready";
    return s;
}

std::vector<std::string> ids(const std::vector<JobRecord>& jobs) {
    std::vector<std::string> out;
    for (const auto& j : jobs) out.push_back(j.id);
    return out;
}

// For tests where the printer's state must not matter: whichever entry is asked about, the answer
// is ready.
JobGroups::StateOf ready = [](const PrinterEntry&) { return stateOfKind(HeroKind::ready); };

} // namespace

TEST(JobGroups, WhichJobsOfOnePrinterShow) {
    struct Case {
        const char* what;
        JobRecord job;
        std::int64_t keepDoneDays;
        bool shown;
    };
    // Unfinished jobs show at any age, even with 0 days kept; printed and canceled ones do not
    // show even when they ended just now. A failed job shows if it ended later than now minus the
    // days kept: with 3 days, an end at exactly now - 3 * day is out and one second later is in.
    // The end outranks the creation time, which counts only when there is no end. The largest
    // int64 as days must still mean "keep", although that many days in seconds would not fit an
    // int64.
    const Case cases[] = {
        {"queued", job("a", JobState::queued, now - 30 * day), 3, true},
        {"held long ago", job("a", JobState::held, now - 400 * day), 0, true},
        {"rendering", job("a", JobState::rendering, now), 0, true},
        {"sending", job("a", JobState::sending, now), 0, true},
        {"printing", job("a", JobState::printing, now), 3, true},
        {"printed just now", job("a", JobState::printed, now, now), 3, false},
        {"canceled just now", job("a", JobState::canceled, now, now), 3, false},
        {"failed yesterday", job("a", JobState::failed, now - 2 * day, now - day), 3, true},
        {"failed 3 days ago to the second", job("a", JobState::failed, now - 4 * day, now - 3 * day), 3, false},
        {"failed a second inside", job("a", JobState::failed, now - 4 * day, now - 3 * day + 1), 3, true},
        {"failed 4 days ago", job("a", JobState::failed, now - 5 * day, now - 4 * day), 3, false},
        {"failed, made recently, ended long ago", job("a", JobState::failed, now - day, now - 10 * day), 3, false},
        {"failed without an end, made yesterday", job("a", JobState::failed, now - day), 3, true},
        {"failed without an end, made last week", job("a", JobState::failed, now - 7 * day), 3, false},
        {"dismissed", job("a", JobState::failed, now - 60, now - 30, 1, "job.dismissed"), 3, false},
        {"failed a minute ago, keep 0 days", job("a", JobState::failed, now - 120, now - 60), 0, false},
        {"failed a year ago, keep huge", job("a", JobState::failed, now - 366 * day, now - 365 * day),
         std::numeric_limits<std::int64_t>::max(), true},
        {"failed ended in the future, keep 0", job("a", JobState::failed, now, now + 60), 0, true},
        {"failed, keep negative days", job("a", JobState::failed, now - 2 * day, now - day), -3, false},
    };
    for (const auto& c : cases) {
        const auto groups = JobGroups::build({c.job}, {entry(1)}, Date{now}, c.keepDoneDays, ready);
        EXPECT_EQ(groups.size(), c.shown ? 1u : 0u) << c.what;
        // EXPECT_EQ lets the test run on after a mismatch, so the size is tested again before
        // groups[0] is read.
        if (c.shown && groups.size() == 1) {
            EXPECT_EQ(ids(groups[0].jobs), std::vector<std::string>{"a"}) << c.what;
        }
    }
}

// Printer 1's jobs arrive newest first and must leave oldest first, with the two made at now - 50
// still in their incoming order. Simply reversing the list would put p1-old-b before p1-old-a, so
// the order needs a stable sort by creation time.
TEST(JobGroups, GroupsInBookOrderJobsOldestFirstUnknownPrintersLeftOut) {
    // The store's own order: newest first.
    const std::vector<JobRecord> jobs = {
        job("p3-new", JobState::queued, now - 10, std::nullopt, 3),
        job("p1-new", JobState::failed, now - 20, now - 15, 1),
        job("p7", JobState::queued, now - 25, std::nullopt, 7), // no entry 7
        job("p1-mid", JobState::printing, now - 30, std::nullopt, 1),
        job("p2-done", JobState::printed, now - 40, now - 35, 2),
        job("p1-old-a", JobState::queued, now - 50, std::nullopt, 1),
        job("p1-old-b", JobState::queued, now - 50, std::nullopt, 1), // same time: the store's order stays
        job("p3-old", JobState::held, now - 60, std::nullopt, 3),
    };
    // Filled by the callback while build runs, so it records both which printers were asked about
    // and in what order.
    std::vector<std::int64_t> asked;
    const auto groups =
        JobGroups::build(jobs, {entry(1, "A1"), entry(2, "B2"), entry(3)}, Date{now}, 3, [&](const PrinterEntry& e) {
            asked.push_back(e.number);
            // Printer 3 gets a different kind from the others, so a state attached to the wrong
            // group would show.
            return stateOfKind(e.number == 3 ? HeroKind::offline : HeroKind::printing);
        });
    // Stops the test here if the count is off, since the lines below index both groups.
    ASSERT_EQ(groups.size(), 2u) << "printer 2 has only a printed job, printer 7 has no entry";
    EXPECT_EQ(groups[0].printer.number, 1);
    EXPECT_EQ(ids(groups[0].jobs), (std::vector<std::string>{"p1-old-a", "p1-old-b", "p1-mid", "p1-new"}));
    EXPECT_EQ(groups[0].state.kind, HeroKind::printing);
    EXPECT_EQ(groups[1].printer.number, 3);
    EXPECT_EQ(ids(groups[1].jobs), (std::vector<std::string>{"p3-old", "p3-new"}));
    EXPECT_EQ(groups[1].state.kind, HeroKind::offline);
    EXPECT_EQ(asked, (std::vector<std::int64_t>{1, 3})) << "a state only for the printers that get a group";
    // Four jobs of printer 1 and two of printer 3; the jobs left out of the groups are not
    // counted.
    EXPECT_EQ(JobGroups::jobCount(groups), 6u);
}

// A group needs both an entry and a job worth showing: a queued job without entries gives none,
// and neither does an entry whose only job is printed. The figures for no groups are then 0 and
// false.
TEST(JobGroups, EmptyBookOrNothingWorthShowing) {
    const std::vector<JobRecord> jobs = {job("a", JobState::queued, now)};
    EXPECT_TRUE(JobGroups::build(jobs, {}, Date{now}, 3, ready).empty());
    EXPECT_TRUE(JobGroups::build({job("b", JobState::printed, now, now)}, {entry(1)}, Date{now}, 3, ready).empty());
    EXPECT_EQ(JobGroups::jobCount({}), 0u);
    EXPECT_FALSE(JobGroups::needsHand({}));
}

TEST(JobGroups, NeedsHandTable) {
    struct Case {
        const char* what;
        HeroKind kind;
        JobState state;
        bool hand;
    };
    // Either cause is enough: the printer's kind is attention or error, or a shown job has failed.
    // The last row has a ready printer, so only its failed job can give true.
    const Case cases[] = {
        {"ready, queued", HeroKind::ready, JobState::queued, false},
        {"printing", HeroKind::printing, JobState::printing, false},
        {"waiting", HeroKind::waiting, JobState::held, false},
        {"offline", HeroKind::offline, JobState::queued, false},
        {"attention", HeroKind::attention, JobState::held, true},
        {"error", HeroKind::error, JobState::queued, true},
        {"a failed job on a ready printer", HeroKind::ready, JobState::failed, true},
    };
    for (const auto& c : cases) {
        const auto groups =
            JobGroups::build({job("a", c.state, now, c.state == JobState::failed ? std::optional(now) : std::nullopt)},
                             {entry(1)}, Date{now}, 3, [&](const PrinterEntry&) { return stateOfKind(c.kind); });
        // A missing group ends the whole test at that row, because needsHand on an empty list
        // would answer false and let the rows expecting false pass for nothing.
        ASSERT_EQ(groups.size(), 1u) << c.what;
        EXPECT_EQ(JobGroups::needsHand(groups), c.hand) << c.what;
    }
}
