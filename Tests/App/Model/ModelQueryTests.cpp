// The start (log line, adoption of existing queues) and the views' questions: selected printer,
// printer state and live job, jobs, printing, unknown serials and queues missing in CUPS.
#include "Tests/Support/ModelTestKit.hpp"

namespace orlix::test {
namespace {

// Sets just the fields that decide which job is live or listed, plus the id that tells records
// apart; the rest keep their defaults.
JobRecord job(const std::string& id, std::int64_t printer, JobState state, double created) {
    JobRecord r;
    r.id = id;
    r.printer = printer;
    r.state = state;
    r.created = Date{created};
    return r;
}

TEST_F(ModelTest, StartLogsAndAdoptsTheDriversQueues) {
    {
        // The seed book goes out of scope before the model is made, so entry 3 is already in the
        // file when start looks at the queues.
        fs::create_directories(dir_ / "data");
        PrinterBook seed(AppPaths::printersFile());
        seed.put(3, "Kept name", "");
    }
    // Nine queues give four entries. The bare name is number 1, a leading zero is dropped (07 is
    // 7), and blanks and tabs around a name are trimmed (12). The suffixes _1, _100, _ and _x add
    // no entry, nor does a queue of another name.
    setQueues({"Zavren_Orlix", "Zavren_Orlix_07", "Zavren_Orlix_1", "Zavren_Orlix_100", "Zavren_Orlix_",
               "Zavren_Orlix_x", "Zavren_Orlix_3", "Office_Laser", "  Zavren_Orlix_12\t"});
    setDescription("Zavren_Orlix", "Front desk \"A\" $(id)");
    setDescription("Zavren_Orlix_3", "Renamed in CUPS");
    setDescription("Zavren_Orlix_12", "");
    Model& m = makeModel();
    m.start();
    const auto entries = m.book()->all();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_EQ(entries[0].queueName, "Front desk \"A\" $(id)");
    EXPECT_EQ(entries[1].number, 3);
    EXPECT_EQ(entries[1].queueName, "Kept name"); // the book's own entry is left alone
    EXPECT_EQ(entries[2].number, 7);
    EXPECT_EQ(entries[2].queueName, "Zavren Orlix (7)"); // no description
    EXPECT_EQ(entries[3].number, 12);
    EXPECT_EQ(entries[3].queueName, "Zavren Orlix (12)"); // an empty one
    for (const auto& e : entries) EXPECT_TRUE(e.serial.empty());
    // Entry 3 gets no line because it was in the book already. The queue is logged as CUPS spells
    // it, so Zavren_Orlix_07 keeps its zero although its number is 7.
    const auto lines = loggedWith("printers: ");
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "printers: \"Front desk \"A\" $(id)\" (Zavren_Orlix) found in CUPS, added to this computer's printers",
            "printers: \"Zavren Orlix (7)\" (Zavren_Orlix_07) found in CUPS, added to this computer's printers",
            "printers: \"Zavren Orlix (12)\" (Zavren_Orlix_12) found in CUPS, added to this computer's printers",
        }));
    EXPECT_TRUE(logged("start 1.0.0 (lang=system)"));
}

TEST_F(ModelTest, StartNamesTheConfiguredLanguage) {
    fs::create_directories(dir_ / "data");
    // The file has to be in place before the model starts; without one, the test above gets
    // lang=system.
    AppConfig c;
    c.language = "km";
    c.save(AppPaths::configFile());
    Model& m = makeModel();
    m.start();
    EXPECT_TRUE(logged("start 1.0.0 (lang=km)"));
    EXPECT_TRUE(m.book()->all().empty()); // no queues, nothing adopted
}

TEST_F(ModelTest, SelectedFollowsTheSavedSerialThenTheFirstBoundEntry) {
    Model& m = makeModel();
    // Changes a copy of the current configuration, so the other settings go back as they were.
    auto selectSerial = [&](const std::string& s) {
        AppConfig c = m.config();
        c.selectedSerial = s;
        m.setConfig(c);
    };
    EXPECT_EQ(m.selected(), std::nullopt);
    m.book()->put(1, "One", "");
    EXPECT_EQ(m.selected()->number, 1); // only unbound entries: the first
    m.book()->put(2, "Two", "bbb");
    m.book()->put(3, "Three", "CCC");
    // An empty saved serial must not match entry 1, whose serial is empty too, so the choice
    // passes over it to entry 2.
    selectSerial("");
    EXPECT_EQ(m.selected()->number, 2); // the first bound entry
    selectSerial("ccc");
    EXPECT_EQ(m.selected()->number, 3); // any letter case
    selectSerial("ZZZ");
    EXPECT_EQ(m.selected()->number, 2); // nobody holds it
}

TEST_F(ModelTest, SelectSavesTheSerialAndRaisesTheRevision) {
    Model& m = makeModel();
    m.book()->put(1, "One", "");
    m.book()->put(2, "Two", "S2");
    // Lets work posted by the two puts finish, so that the exact revision counts below measure the
    // two selects alone.
    drain();
    const auto rev = m.rev();
    // An unbound entry has no serial to save, so the saved selection stays empty, yet the revision
    // still goes up by one.
    m.select(*m.book()->byNumber(1));
    EXPECT_EQ(m.config().selectedSerial, "");
    EXPECT_EQ(m.rev(), rev + 1);
    m.select(*m.book()->byNumber(2));
    // The choice has to reach three places: the model's configuration, the service's and the file
    // that the next start reads.
    EXPECT_EQ(m.config().selectedSerial, "S2");
    EXPECT_EQ(m.service()->config().selectedSerial, "S2");
    EXPECT_EQ(AppConfig::load(AppPaths::configFile()).selectedSerial, "S2");
    EXPECT_EQ(m.selected()->number, 2);
    EXPECT_EQ(m.rev(), rev + 2);
}

TEST_F(ModelTest, LiveJobIsTheOldestActiveElseTheOldestQueued) {
    Model& m = makeModel();
    m.book()->put(1, "One", "S1");
    m.book()->put(2, "Two", "");
    const auto one = *m.book()->byNumber(1);
    auto& jobs = *m.service()->jobs;
    EXPECT_EQ(m.stateOf(one).live, std::nullopt);
    // Of the two queued jobs the one from 100 wins over the one from 200. The jobs from 50 and 10
    // are older still but do not count: one belongs to printer 2, the other is already printed.
    jobs.update(job("q-old", 1, JobState::queued, 100));
    jobs.update(job("q-new", 1, JobState::queued, 200));
    jobs.update(job("other-printer", 2, JobState::printing, 50));
    jobs.update(job("done", 1, JobState::printed, 10));
    EXPECT_EQ(m.stateOf(one).live->id, "q-old");
    // An active job goes before a queued one even when it is younger, here 300 against 100.
    jobs.update(job("p-late", 1, JobState::printing, 300));
    EXPECT_EQ(m.stateOf(one).live->id, "p-late");
    jobs.update(job("h-later", 1, JobState::held, 400));
    // Rendering counts as active too, so 150 beats the printing job's 300. The held job is the
    // youngest, so it cannot win here on age.
    jobs.update(job("r-early", 1, JobState::rendering, 150));
    EXPECT_EQ(m.stateOf(one).live->id, "r-early");
    EXPECT_EQ(m.stateOf(one), PrinterState::of(one, false, std::nullopt, jobs.get("r-early")));

    // The list runs by creation time (100, 150, 200, 300, 400) and leaves out the printed job and
    // the one of printer 2.
    std::vector<std::string> ids;
    for (const auto& j : m.jobsOf(1)) ids.push_back(j.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"q-old", "r-early", "q-new", "p-late", "h-later"}));
    EXPECT_TRUE(m.isPrinting(1));
    EXPECT_TRUE(m.isPrinting(2));
    EXPECT_FALSE(m.isPrinting(3));
    // A queued job is listed for its printer but does not make it count as printing.
    jobs.update(job("q-3", 3, JobState::queued, 1));
    EXPECT_FALSE(m.isPrinting(3));
    EXPECT_EQ(m.jobsOf(3).size(), 1u);
}

TEST_F(ModelTest, StateWithoutEntryOrSerial) {
    Model& m = makeModel();
    // This job belongs to a printer the book does not have, and must not show up in the state
    // asked for without an entry.
    m.service()->jobs->update(job("j", 1, JobState::printing, 1));
    EXPECT_EQ(m.stateOf(std::nullopt), PrinterState::of(std::nullopt, false, std::nullopt, std::nullopt));
    EXPECT_EQ(m.stateOf(std::nullopt).kind, HeroKind::offline);
    EXPECT_EQ(m.stateOf(std::nullopt).titleKey, "state.unplugged");
    m.book()->put(1, "One", "");
    // Without a serial the entry cannot be matched to a connected device, but its live job is
    // still found by printer number.
    const auto unbound = *m.book()->byNumber(1);
    EXPECT_EQ(m.stateOf(unbound), PrinterState::of(unbound, false, std::nullopt, m.service()->jobs->get("j")));
}

TEST_F(ModelTest, ConnectedStateComesFromTheUsbWatch) {
    Model& m = makeModel();
    m.book()->put(1, "One", "S1");
    const auto one = *m.book()->byNumber(1);
    // The port reports the serial in lower case while the book holds S1; the two must still meet.
    // The tick is made by hand to have the service read the ports.
    ports_->set({"s1"});
    m.service()->tickUsb();
    EXPECT_EQ(m.stateOf(one), PrinterState::of(one, true, m.service()->look("S1"), std::nullopt));
    EXPECT_NE(m.stateOf(one).titleKey, "state.unplugged");
}

TEST_F(ModelTest, UnknownListsConnectedSerialsTheBookLacks) {
    Model& m = makeModel();
    m.book()->put(1, "One", "B2");
    m.book()->put(2, "Two", "");
    EXPECT_TRUE(m.unknown().empty());
    // B2 is left out because entry 1 holds it. The others come back in upper case and sorted, not
    // in port order.
    ports_->set({"c3", "B2", "a1"});
    m.service()->tickUsb();
    EXPECT_EQ(m.unknown(), (std::vector<std::string>{"A1", "C3"}));
}

TEST_F(ModelTest, MissingInSystemListsEntriesWithoutAQueue) {
    Model& m = makeModel();
    m.book()->put(1, "One", "");
    m.book()->put(2, "Two", "");
    m.book()->put(3, "Three", "");
    // Queue 30 must not pass for printer 3, so the whole number has to match: 1 and 3 are missing.
    setQueues({"Zavren_Orlix_2", "Zavren_Orlix_30", "Other"});
    EXPECT_EQ(listedMissing(m), (std::vector<std::string>{"One", "Three"}));
    setQueues({"Zavren_Orlix", "Zavren_Orlix_2", "Zavren_Orlix_3"});
    // At 4.9 seconds the old list still answers although the queues have changed; the further 0.1
    // makes it 5 and brings a second lpstat call.
    steady_ = steady_ + 4.9;
    EXPECT_EQ(listedMissing(m), (std::vector<std::string>{"One", "Three"})); // reused list
    EXPECT_EQ(lpstatCalls(), 1);
    steady_ = steady_ + 0.1;
    EXPECT_TRUE(listedMissing(m).empty());
    EXPECT_EQ(lpstatCalls(), 2);
}

} // namespace
} // namespace orlix::test
