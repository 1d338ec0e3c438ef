// Notices open and resolve from job records, looks and new printers; counting, marking and trimming.
#include "OrlixCore/Service/NoticeCenter.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace orlix {
namespace {

// Feeds a NoticeCenter job records, printer looks and new serials by hand and checks the list of
// notices it builds, with no service or thread around it. Fixture gives the center a name lookup
// and callbacks that work on the fixture's own fields, so a test sets the time through clock, the
// printers under watch through watched, and reads from changes how often the center reported a
// change. Tests that want a printed or failed notice send an unfinished record from rec first,
// because the center passes over a job that is already finished when it first meets it. all()
// lists the newest notice first, so index 0 is the latest one.
struct Fixture {
    NoticeCenter center{[](const std::string& serial) { return "Queue of " + serial; }};
    int changes = 0;
    double clock = 1000.0;
    std::set<std::string> watched;

    Fixture() {
        // The three callbacks hold this, so a Fixture must stay where it was built: a copy or a
        // move would leave the center calling into the old object.
        center.setChanged([this] { ++changes; });
        center.setNow([this] { return Date{clock}; });
        // The lookup is exact about case, so a test has to put the serial into watched in the form
        // the center asks with, which is upper case.
        center.setWatching([this](const std::string& s) { return watched.count(s) > 0; });
    }
};

// The serial goes into the record just as the caller spells it; mixing "ser1", "SER1" and "Ser1"
// is how the tests check that the center folds case itself.
JobRecord rec(const std::string& id, JobState state, const std::string& serial = "ser1",
              const std::string& stateKey = "", const std::string& messageKey = "", int64_t printed = 0) {
    JobRecord r;
    r.id = id;
    r.name = "doc " + id;
    r.state = state;
    r.printerSerial = serial;
    r.stateKey = stateKey;
    r.messageKey = messageKey;
    r.pagesPrinted = printed;
    return r;
}

TEST(NoticeCenter, PrintedJobFollowedThisRunMakesOneInformation) {
    Fixture f;
    f.center.onJob(rec("a", JobState::queued));
    f.center.onJob(rec("a", JobState::printing));
    EXPECT_EQ(f.changes, 0); // nothing made or resolved yet
    f.center.onJob(rec("a", JobState::printed));
    const auto all = f.center.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].kind, NoticeKind::printed);
    EXPECT_EQ(all[0].state, NoticeState::none);
    EXPECT_EQ(all[0].id, 1);
    // The record said "ser1": the center stores the serial in upper case and passes that form to
    // the name lookup, hence "Queue of SER1" below.
    EXPECT_EQ(all[0].serial, "SER1");
    EXPECT_EQ(all[0].printerName, "Queue of SER1");
    EXPECT_EQ(all[0].jobName, "doc a");
    EXPECT_EQ(all[0].at, Date{1000.0});
    EXPECT_EQ(f.changes, 1);
    // A second terminal record of the same job makes nothing more.
    f.center.onJob(rec("a", JobState::printed));
    EXPECT_EQ(f.center.all().size(), 1u);
}

TEST(NoticeCenter, TerminalWhenFirstSeenMakesNothing) {
    Fixture f;
    // All three records share the id "old", so this also checks that a finished first record does
    // not start the following of a job: the failed record after the printed one still makes
    // nothing.
    for (auto s : {JobState::printed, JobState::failed, JobState::canceled}) {
        f.center.onJob(rec("old", s));
    }
    EXPECT_TRUE(f.center.all().empty());
    EXPECT_EQ(f.changes, 0);
}

TEST(NoticeCenter, FailedJobKeysAndPartial) {
    struct Case {
        const char* messageKey;
        int64_t printed;
        const char* key;
        bool partial;
    };
    // An empty message key falls back to "job.failed", while a given one is taken over as the
    // notice's key. Partial follows the pages already out: 0 printed gives false, 2 printed gives
    // true.
    for (const auto& c : std::vector<Case>{{"", 0, "job.failed", false}, {"job.linklost", 2, "job.linklost", true}}) {
        Fixture f;
        f.center.onJob(rec("a", JobState::sending));
        f.center.onJob(rec("a", JobState::failed, "ser1", "", c.messageKey, c.printed));
        const auto all = f.center.all();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].kind, NoticeKind::failed);
        EXPECT_EQ(all[0].state, NoticeState::open);
        EXPECT_EQ(all[0].key, c.key);
        EXPECT_EQ(all[0].partial, c.partial);
    }
}

TEST(NoticeCenter, CanceledMakesNothing) {
    Fixture f;
    f.center.onJob(rec("a", JobState::queued));
    f.center.onJob(rec("a", JobState::canceled));
    EXPECT_TRUE(f.center.all().empty());
}

TEST(NoticeCenter, ContinuingResolvesTheFailureAndAFurtherFailureOpensANewOne) {
    Fixture f;
    f.center.onJob(rec("a", JobState::printing));
    f.center.onJob(rec("a", JobState::failed));
    // The failure was stamped at 1000, so moving the clock shows that resolvedAt is read when the
    // notice resolves and not copied from the time it was made.
    f.clock = 2000.0;
    f.center.onJob(rec("a", JobState::queued)); // continued
    auto all = f.center.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].state, NoticeState::resolved);
    EXPECT_EQ(all[0].resolvedAt, Date{2000.0});
    // Resolving also marks the notice seen and read, so a failure that has been dealt with no
    // longer weighs on the unseen and unread counts.
    EXPECT_TRUE(all[0].seen);
    EXPECT_TRUE(all[0].read);
    // The resolved notice is not opened again: the second failure gets the next id, 2, and stands
    // in front of it.
    f.center.onJob(rec("a", JobState::failed));
    all = f.center.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].state, NoticeState::open);
    EXPECT_EQ(all[0].id, 2);
}

TEST(NoticeCenter, DismissResolvesWithoutANewNotice) {
    Fixture f;
    f.center.onJob(rec("a", JobState::printing));
    f.center.onJob(rec("a", JobState::failed));
    const int before = f.changes;
    // A dismissal reaches the center as one more failed record whose message key is
    // "job.dismissed". The state is the same as before, so the key alone separates it from a
    // repeated failure.
    f.center.onJob(rec("a", JobState::failed, "ser1", "", "job.dismissed"));
    const auto all = f.center.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].state, NoticeState::resolved);
    EXPECT_EQ(f.changes, before + 1);
}

TEST(NoticeCenter, NeedsHandNoticesOnePerPrinterAndKey) {
    Fixture f;
    f.center.onJob(rec("a", JobState::held, "ser1", "state.paper"));
    // Serials that differ only in case are one printer, so the open paper notice already covers
    // this record and the next.
    f.center.onJob(rec("a", JobState::held, "SER1", "state.paper"));
    f.center.onJob(rec("a", JobState::held, "ser1", "state.paper"));
    EXPECT_EQ(f.center.all().size(), 1u);
    // Printer and key together identify a notice, so a jam on the same printer gets its own beside
    // the one for paper.
    f.center.onJob(rec("a", JobState::held, "ser1", "state.jam"));
    EXPECT_EQ(f.center.all().size(), 2u);
    EXPECT_EQ(f.center.all()[0].key, "state.jam");
    f.center.onJob(rec("b", JobState::held, "", "state.door")); // no serial: nothing
    EXPECT_EQ(f.center.all().size(), 2u);
    f.center.onJob(rec("b", JobState::held, "ser2", "state.warmup")); // asks nobody
    EXPECT_EQ(f.center.all().size(), 2u);
}

TEST(NoticeCenter, NeedsHandResolution) {
    struct Case {
        const char* name;
        std::function<void(NoticeCenter&)> act;
        bool resolves;
    };
    // Resolution cannot be worked out from the state key: warming and waitingInit both give
    // "state.warmup", yet only warming resolves, and ready and cleaning both give an empty key,
    // yet only ready does. Job z is printed when first seen, so it makes no notice of its own, but
    // it still proves that its printer works again.
    const std::vector<Case> cases = {
        {"printing with empty key", [](NoticeCenter& c) { c.onJob(rec("a", JobState::printing, "ser1")); }, true},
        {"printing, other printer", [](NoticeCenter& c) { c.onJob(rec("x", JobState::printing, "ser2")); }, false},
        {"printing paused", [](NoticeCenter& c) { c.onJob(rec("a", JobState::printing, "ser1", "state.paused")); },
         false},
        {"printed job of that printer", [](NoticeCenter& c) { c.onJob(rec("z", JobState::printed, "Ser1")); }, true},
        {"look ready", [](NoticeCenter& c) { c.onLook("ser1", CaptCondition::ready); }, true},
        {"look printing", [](NoticeCenter& c) { c.onLook("SER1", CaptCondition::printing); }, true},
        {"look finishing", [](NoticeCenter& c) { c.onLook("ser1", CaptCondition::finishing); }, true},
        {"look warming", [](NoticeCenter& c) { c.onLook("ser1", CaptCondition::warming); }, true},
        {"look waitingInit", [](NoticeCenter& c) { c.onLook("ser1", CaptCondition::waitingInit); }, false},
        {"look paperReloaded", [](NoticeCenter& c) { c.onLook("ser1", CaptCondition::paperReloaded); }, false},
        {"look paused", [](NoticeCenter& c) { c.onLook("ser1", CaptCondition::paused); }, false},
        {"look cleaning", [](NoticeCenter& c) { c.onLook("ser1", CaptCondition::cleaning); }, false},
        {"look absent", [](NoticeCenter& c) { c.onLook("ser1", std::nullopt); }, false},
        {"look ready, other printer", [](NoticeCenter& c) { c.onLook("ser2", CaptCondition::ready); }, false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh center, since a notice resolved by one action could not show what
        // the next one does.
        Fixture f;
        f.center.onJob(rec("a", JobState::held, "ser1", "state.paper"));
        const int before = f.changes;
        c.act(f.center);
        const auto all = f.center.all();
        // Searching by kind rather than by position keeps the check right if an action adds
        // notices of another kind in front.
        const auto hand =
            std::find_if(all.begin(), all.end(), [](const Notice& n) { return n.kind == NoticeKind::needsHand; });
        ASSERT_NE(hand, all.end()) << c.name;
        EXPECT_EQ(hand->state == NoticeState::resolved, c.resolves) << c.name;
        if (c.resolves) {
            EXPECT_GT(f.changes, before) << c.name;
        }
    }
}

TEST(NoticeCenter, NewPrinterNotices) {
    Fixture f;
    f.center.onNewPrinter("abc1");
    // While a notice for this serial is open a second sighting adds nothing and reports no change,
    // which is why changes stays at 1.
    f.center.onNewPrinter("ABC1");
    ASSERT_EQ(f.center.all().size(), 1u);
    EXPECT_EQ(f.changes, 1);
    auto n = f.center.all()[0];
    EXPECT_EQ(n.kind, NoticeKind::newPrinter);
    EXPECT_EQ(n.serial, "ABC1");
    EXPECT_EQ(n.printerName, "ABC1"); // the serial itself, not the lookup
    EXPECT_EQ(n.state, NoticeState::open);
    EXPECT_TRUE(n.jobId.empty());
    f.center.newPrinterHandled("aBc1");
    EXPECT_EQ(f.center.all()[0].state, NoticeState::resolved);
    // Only an open notice holds back another. Once the first was handled, the same serial makes a
    // second one.
    f.center.onNewPrinter("abc1");
    EXPECT_EQ(f.center.all().size(), 2u);
    const int before = f.changes;
    // Handling a serial that has no open notice must not report a change, or listeners would
    // refresh for nothing.
    f.center.newPrinterHandled("other");
    EXPECT_EQ(f.changes, before);
}

TEST(NoticeCenter, TrimmingKeepsOpenNoticesFirst) {
    Fixture f;
    f.center.onNewPrinter("OPEN0"); // the oldest, open
    // 49 printed jobs and OPEN0 fill the list to its limit of 50 without trimming anything yet.
    for (int i = 1; i < 50; ++i) {
        f.center.onJob(rec("j" + std::to_string(i), JobState::printing));
        f.center.onJob(rec("j" + std::to_string(i), JobState::printed));
    }
    ASSERT_EQ(f.center.all().size(), 50u);
    // The 51st notice forces one out. The list then runs NEW, j49 down to j2, OPEN0, which is 1 +
    // 48 + 1 = 50, so j2 stands next to last.
    f.center.onNewPrinter("NEW");
    auto all = f.center.all();
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all.back().serial, "OPEN0");      // the open one stays
    EXPECT_EQ(all[all.size() - 2].jobId, "j2"); // j1, the oldest not open, went

    Fixture g;
    // With 51 open notices there is no closed one to give up, so P0 goes although it is open. Ids
    // count on regardless of trimming: P50 has id 51 in a list of 50.
    for (int i = 0; i < 51; ++i) {
        g.center.onNewPrinter("P" + std::to_string(i));
    }
    all = g.center.all();
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all.back().serial, "P1"); // every one open: the oldest went
    EXPECT_EQ(all.front().id, 51);
}

TEST(NoticeCenter, ClearKeepsOpenNotices) {
    Fixture f;
    f.center.onNewPrinter("A");
    f.center.onNewPrinter("B");
    for (const char* id : {"x", "y", "z"}) {
        f.center.onJob(rec(id, JobState::printing));
        f.center.onJob(rec(id, JobState::printed));
    }
    const int before = f.changes;
    // Three notices leave in one call but changed runs once; the second clear finds only open
    // notices and reports nothing.
    f.center.clear();
    EXPECT_EQ(f.center.all().size(), 2u);
    EXPECT_EQ(f.changes, before + 1);
    f.center.clear();
    EXPECT_EQ(f.changes, before + 1);
}

TEST(NoticeCenter, MarkingAndCounting) {
    Fixture f;
    f.center.onNewPrinter("A");
    f.center.onNewPrinter("B");
    f.center.onNewPrinter("C");
    EXPECT_EQ(f.center.unseen(), 3);
    EXPECT_EQ(f.center.unread(), 3);
    int before = f.changes;
    // An id that is not in the list is ignored without a change report.
    f.center.markRead(99);
    EXPECT_EQ(f.changes, before);
    // Reading a notice marks it seen as well, so both counts drop from 3 to 2. The reverse does
    // not hold: markAllSeen below leaves unread at 2.
    f.center.markRead(2);
    EXPECT_EQ(f.center.unseen(), 2);
    EXPECT_EQ(f.center.unread(), 2);
    before = f.changes;
    f.center.markRead(2); // already read
    EXPECT_EQ(f.changes, before);
    f.center.markAllSeen();
    EXPECT_EQ(f.center.unseen(), 0);
    EXPECT_EQ(f.center.unread(), 2);
    f.center.markAllRead();
    EXPECT_EQ(f.center.unread(), 0);
    f.center.remove(1);
    EXPECT_EQ(f.center.all().size(), 2u);
    before = f.changes;
    // The id went with the first remove, so this call finds nothing and must stay quiet.
    f.center.remove(1);
    EXPECT_EQ(f.changes, before);
}

TEST(NoticeCenter, WatchedPrinterNoticesAreBornSeenAndRead) {
    Fixture f;
    // The job record says "ser1"; the match works because the center asks about the upper-case
    // form.
    f.watched = {"SER1"};
    f.center.onJob(rec("a", JobState::printing));
    f.center.onJob(rec("a", JobState::failed));
    f.center.onJob(rec("b", JobState::printing, "ser2"));
    f.center.onJob(rec("b", JobState::printed, "ser2"));
    EXPECT_EQ(f.center.unseen(), 1);
    const auto all = f.center.all();
    // Index 1 is the older notice, the failure on the watched SER1. Being born seen and read is
    // what leaves only the notice of ser2 in the unseen count.
    EXPECT_TRUE(all[1].seen && all[1].read);
    EXPECT_FALSE(all[0].seen || all[0].read);
}

TEST(NoticeCenter, KeysThatAskAPerson) {
    for (const char* k : {"state.paper", "state.jam", "state.door", "state.toner", "state.service"}) {
        EXPECT_TRUE(NoticeCenter::needsHand(k)) << k;
    }
    // The comparison is exact, so "STATE.PAPER" does not count. Keys for warming up, a pause or an
    // unplugged printer are real states too, but nobody has to go to the printer for them.
    for (const char* k : {"", "state.warmup", "state.paused", "state.busy", "state.unplugged", "STATE.PAPER"}) {
        EXPECT_FALSE(NoticeCenter::needsHand(k)) << k;
    }
    using C = CaptCondition;
    // Having a key is not the same as asking a person: keyOf gives "state.warmup" and
    // "state.paused", which needsHand refuses. An absent condition gives the empty key, as ready
    // does.
    const std::vector<std::pair<std::optional<C>, const char*>> keys = {{C::waitingInit, "state.warmup"},
                                                                        {C::warming, "state.warmup"},
                                                                        {C::paperReloaded, "state.warmup"},
                                                                        {C::paused, "state.paused"},
                                                                        {C::paperOut, "state.paper"},
                                                                        {C::jam, "state.jam"},
                                                                        {C::coverOpen, "state.door"},
                                                                        {C::noCartridge, "state.toner"},
                                                                        {C::serviceError, "state.service"},
                                                                        {C::ready, ""},
                                                                        {C::printing, ""},
                                                                        {C::finishing, ""},
                                                                        {C::cleaning, ""},
                                                                        {std::nullopt, ""}};
    for (const auto& [c, k] : keys) {
        EXPECT_EQ(NoticeCenter::keyOf(c), k);
    }
}

TEST(NoticeCenter, ChangedRunsOutsideTheLock) {
    // A changed callback that reads the center back must not deadlock.
    NoticeCenter center([](const std::string& s) { return s; });
    // Ending at 1 and not 0 also shows the order: the notice is in the list before the callback
    // runs.
    size_t seenInCallback = 0;
    center.setChanged([&] { seenInCallback = center.all().size(); });
    center.onNewPrinter("A");
    EXPECT_EQ(seenInCallback, 1u);
}

} // namespace
} // namespace orlix
