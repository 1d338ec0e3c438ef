// Construction, the settings copy for the service, and the hops: every announcement from another
// thread reaches the model only on the main thread, in order, one revision step each.
#include "Tests/Support/ModelTestKit.hpp"

#include <thread>

namespace orlix::test {
namespace {

// Checks how the model is built and how news from the service, job store and notice list reaches
// it. The tests announce from a second thread, join it, and find the model unchanged, because the
// hops are still waiting. drain() then lets them run on the main thread, where each raises the
// revision and may call onJobChanged or emit a signal. The tests themselves run on the main
// thread, so nothing is delivered between join and drain().
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

TEST_F(ModelTest, ConstructionReadsTheFilesAndHandsTheSettingsToTheService) {
    // The folder must be there before the settings and the printer list are written into it.
    fs::create_directories(dir_ / "data");
    AppConfig stored;
    stored.darkness = 3;
    stored.language = "vi";
    stored.selectedSerial = "ABC";
    stored.save(AppPaths::configFile());
    {
        // The block ends the seeding book before the model opens the same file with its own.
        PrinterBook seed(AppPaths::printersFile());
        seed.put(2, "Office", "xyz1");
    }
    Model& m = makeModel();
    // Reading the files at the start does not count as a change.
    EXPECT_EQ(m.rev(), 0);
    EXPECT_TRUE(m.askWhich().empty());
    EXPECT_EQ(m.config(), stored);
    EXPECT_EQ(m.service()->config(), stored);
    ASSERT_EQ(m.book()->all().size(), 1u);
    // Stored as "xyz1" above: the book gives serials back in capitals.
    EXPECT_EQ(m.book()->all()[0].serial, "XYZ1");
    // Service and model must share one book and one notice list, or a change made by one would not
    // be seen by the other.
    EXPECT_EQ(m.service()->book, m.book());
    EXPECT_EQ(m.service()->notices, m.bell());
    EXPECT_TRUE(fs::is_directory(AppPaths::incomingDir()));
    EXPECT_TRUE(fs::is_directory(dir_ / "log"));
}

TEST_F(ModelTest, ServiceSeesSettingsOnlyOnceSaved) {
    Model& m = makeModel();
    int announced = 0;
    QObject::connect(&m, &Model::configChanged, [&] { ++announced; });
    AppConfig changed = m.config();
    changed.darkness = -4;
    changed.keepDoneDays = 9;
    m.setConfig(changed);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(m.config(), changed);
    // setConfig() changes the model's copy and announces it; the service keeps the old darkness
    // until saveConfig() hands over the new settings and writes the file.
    EXPECT_EQ(m.service()->config().darkness, 0);
    m.saveConfig();
    EXPECT_EQ(m.service()->config(), changed);
    EXPECT_EQ(AppConfig::load(AppPaths::configFile()), changed);
    m.setConfig(changed);
    EXPECT_EQ(announced, 1); // an unchanged value announces nothing
}

TEST_F(ModelTest, RevisionHopsRunOnTheMainThreadOnly) {
    Model& m = makeModel();
    std::vector<std::pair<qint64, bool>> seen;
    QObject::connect(&m, &Model::revChanged, [&](qint64 rev) { seen.emplace_back(rev, onMainThread()); });
    std::thread([&] {
        m.service()->printersChanged();     // as the USB watch would
        m.bell()->onNewPrinter("serial-9"); // a notice list change
    }).join();
    // The join above makes this certain: both announcements are already made, yet the revision
    // stands still until drain().
    EXPECT_EQ(m.rev(), 0); // nothing touched the model on the calling thread
    drain();
    EXPECT_EQ(m.rev(), 2);
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, bool>>{{1, true}, {2, true}}));
}

TEST_F(ModelTest, JobHopsArriveInOrderAfterTheirRevisionStep) {
    Model& m = makeModel();
    struct Arrival {
        std::string id;
        JobState state;
        std::int64_t rev;
        bool main;
    };
    std::vector<Arrival> arrivals;
    // Notes the revision as it stands inside the callback, which is how the order of the two steps
    // can be checked later.
    m.onJobChanged = [&](const JobRecord& r) { arrivals.push_back({r.id, r.state, m.rev(), onMainThread()}); };
    std::thread([&] {
        JobRecord r;
        r.printer = 1;
        for (int i = 0; i < 20; ++i) {
            r.id = "job-" + std::to_string(i);
            r.state = JobState::queued;
            m.service()->jobs->update(r);
        }
        // The same job changing: each hop carries the record as it was stored.
        r.id = "job-0";
        r.state = JobState::rendering;
        m.service()->jobs->update(r);
        r.state = JobState::printing;
        m.service()->jobs->update(r);
    }).join();
    EXPECT_TRUE(arrivals.empty());
    drain();
    // 20 new jobs and two changes of "job-0": changes are not merged, even for the same job.
    ASSERT_EQ(arrivals.size(), 22u);
    std::int64_t lastRev = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        EXPECT_TRUE(arrivals[i].main);
        EXPECT_GT(arrivals[i].rev, lastRev); // rev was raised before the callback
        lastRev = arrivals[i].rev;
        if (i < 20) {
            EXPECT_EQ(arrivals[i].id, "job-" + std::to_string(i));
        }
    }
    EXPECT_EQ(arrivals[20].state, JobState::rendering);
    EXPECT_EQ(arrivals[21].state, JobState::printing);
}

TEST_F(ModelTest, JobHopBeforeTheCallbackIsSetOnlyRaisesTheRevision) {
    Model& m = makeModel();
    JobRecord r;
    r.id = "early";
    m.service()->jobs->update(r);
    // Read after the update but before drain(): the step still to come shows that the hop waits
    // even when the update is made on the main thread.
    const auto before = m.rev();
    drain();
    EXPECT_GE(m.rev(), before + 1);
    int calls = 0;
    m.onJobChanged = [&](const JobRecord&) { ++calls; };
    // The hop was used up by the first drain(), so a callback set later is not given old records.
    drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(ModelTest, BindingHopStoresTheSerialsThenRaisesTheRevision) {
    Model& m = makeModel();
    std::vector<std::string> atRev;
    // Copies the serials at the moment the revision is announced; had they been stored afterwards,
    // atRev would be empty.
    QObject::connect(&m, &Model::revChanged, [&] { atRev = m.askWhich(); });
    int announced = 0;
    QObject::connect(&m, &Model::askWhichChanged, [&] { ++announced; });
    std::thread([&] { m.service()->bindingNeeded({"AA1", "BB2"}); }).join();
    EXPECT_TRUE(m.askWhich().empty());
    drain();
    EXPECT_EQ(m.askWhich(), (std::vector<std::string>{"AA1", "BB2"}));
    EXPECT_EQ(atRev, m.askWhich());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(m.rev(), 1);
}

TEST_F(ModelTest, HopsFindingTheModelGoneDoNothing) {
    Model& m = makeModel();
    auto service = m.service();
    auto bell = m.bell();
    int called = 0;
    m.onJobChanged = [&](const JobRecord&) { ++called; };
    std::thread([&] {
        service->printersChanged();
        service->bindingNeeded({"X"});
        JobRecord r;
        r.id = "late";
        service->jobs->update(r);
        bell->onNewPrinter("Y");
    }).join();
    service->stopAll();
    // No drain() since the join, so the hops are still waiting when the model goes. The reference
    // m must not be used from here on.
    model_.reset();
    drain();
    EXPECT_EQ(called, 0);
}

TEST_F(ModelTest, WatchedSerialsMakeNoticesAlreadySeen) {
    Model& m = makeModel();
    {
        // The serials are written under the box's lock, and the block lets go of it before the job
        // updates below.
        std::lock_guard g(m.watchBox()->lock);
        m.watchBox()->value = {"WATCHED1"};
    }
    m.book()->put(1, "Zavren Orlix", "watched1");
    m.book()->put(2, "Zavren Orlix (2)", "OTHER2");
    JobRecord a;
    a.id = "a";
    a.printer = 1;
    a.printerSerial = "WATCHED1";
    a.state = JobState::queued;
    JobRecord b = a;
    b.id = "b";
    b.printer = 2;
    b.printerSerial = "OTHER2";
    m.service()->jobs->update(a); // followed through this run: their endings make notices
    m.service()->jobs->update(b);
    a.state = b.state = JobState::printed;
    // One page of one is printed for both jobs, so they differ only in printer and serial.
    a.pages = a.pagesPrinted = b.pages = b.pagesPrinted = 1;
    m.service()->jobs->update(a);
    m.service()->jobs->update(b);
    // Read without drain(): the notices are made during the update itself, not by a hop.
    const auto notices = m.bell()->all();
    int checked = 0;
    for (const auto& n : notices) {
        if (n.jobId == "a") {
            EXPECT_TRUE(n.seen);
            EXPECT_EQ(n.printerName, "Zavren Orlix");
            ++checked;
        }
        if (n.jobId == "b") {
            EXPECT_FALSE(n.seen);
            EXPECT_EQ(n.printerName, "Zavren Orlix (2)");
            ++checked;
        }
    }
    // Without this count the test would pass on an empty list, since the checks stand inside the
    // loop.
    EXPECT_EQ(checked, 2);
}

} // namespace
} // namespace orlix::test
