// Which book entries lack a CUPS queue: listed away from the main thread, answered from the last good
// list, unknown kept apart from empty, and decided by printer number rather than by name.
#include "Tests/Support/ModelTestKit.hpp"

namespace orlix::test {
namespace {

class ModelQueues : public ModelTest {
protected:
    // An lpstat of our own in the test's folder, running `body` for every call.
    std::string lister(const std::string& name, const std::string& body) {
        return test::writeLister(dir_ / "cups", name, body).string();
    }
    // A lister that never answers is given a short limit, to keep the test short; every other lister
    // has the usual one, so a busy machine cannot push the shell script of a good one past it.
    static constexpr std::chrono::milliseconds shortLimit{300};
    void useLister(const std::string& path, std::chrono::milliseconds limit = Cups::listerTimeLimit) {
        cups_->tools().listerPath = path;
        cups_->tools().listerLimit = limit;
        steady_ = steady_ + Cups::listReuseSeconds; // the list in hand is old now
    }
};

// Every way a listing can fail to tell which queues exist.
struct Unknowable {
    const char* name;
    const char* body; // the script; empty: no lister at all
};

const Unknowable unknowables[] = {
    {"no lister", ""},
    {"lister fails", "echo 'lpstat: Bad file descriptor' >&2\nexit 1\n"},
    {"scheduler down", "if [ \"$1\" = -r ]; then echo 'scheduler is not running'; fi\nexit 0\n"},
    {"lister past its limit", "exec sleep 30\n"},
};

TEST_F(ModelQueues, AListThatCannotBeReadShowsNothingMissingAndKeepsTheLastGoodOne) {
    for (const auto& c : unknowables) {
        SCOPED_TRACE(c.name);
        const std::string bad = *c.body ? lister("bad", c.body) : (dir_ / "cups" / "no-such-lpstat").string();
        {
            // Nothing read yet: unknown, so no entry counts as missing.
            cups_->tools().listerPath = bad;
            cups_->tools().listerLimit = shortLimit;
            auto fresh = Model::make([&] {
                ModelParts parts;
                parts.ports = ports_;
                parts.watchUsb = false;
                parts.steadySeconds = [this] { return steady_.load(); };
                parts.cups = cups_;
                return parts;
            }());
            fresh->book()->put(1, "One", "");
            EXPECT_TRUE(listedMissing(*fresh).empty());
            EXPECT_FALSE(fresh->queuesKnown());
            EXPECT_TRUE(fresh->numbersWithoutQueue().empty());
        }
        {
            std::lock_guard g(logLock_);
            log_.clear();
        }
        cups_->tools().listerPath = Cups::listerTool;
        cups_->tools().listerLimit = Cups::listerTimeLimit;
        Model& m = makeModel();
        m.book()->put(1, "One", "");
        m.book()->put(2, "Two", "");
        useLister(test::writeFakeLpstat(dir_ / "cups").string());
        setQueues({"Zavren_Orlix"});
        EXPECT_EQ(listedMissing(m), std::vector<std::string>{"Two"});
        const auto rev = m.rev();
        useLister(bad, shortLimit);
        EXPECT_EQ(listedMissing(m), std::vector<std::string>{"Two"});
        EXPECT_TRUE(m.queuesKnown());
        EXPECT_GT(m.rev(), rev); // the listing that could not tell still ended with a revision step
        useLister(bad, shortLimit);
        listedMissing(m);
        EXPECT_EQ(loggedWith("printers: the CUPS queues cannot be listed").size(), 1u); // once, not at every try
        useLister(test::writeFakeLpstat(dir_ / "cups").string());
        setQueues({"Zavren_Orlix", "Zavren_Orlix_2"});
        EXPECT_TRUE(listedMissing(m).empty());
        EXPECT_TRUE(logged("printers: the CUPS queues can be listed again"));
        m.service()->stopAll();
        model_.reset();
        drain();
        std::lock_guard g(logLock_);
        log_.clear();
    }
}

TEST_F(ModelQueues, AnEmptyListFromARunningSchedulerMeansEveryQueueIsMissing) {
    Model& m = makeModel();
    m.book()->put(1, "One", "");
    m.book()->put(4, "Four", "");
    setQueues({});
    EXPECT_EQ(listedMissing(m), (std::vector<std::string>{"One", "Four"}));
    EXPECT_EQ(m.numbersWithoutQueue(), (std::set<std::int64_t>{1, 4}));
    EXPECT_TRUE(m.queuesKnown());
}

TEST_F(ModelQueues, TheListerRunsWhileTheMainThreadGoesOn) {
    // The lister answers only once the file "gate" exists, which the main thread makes after asking:
    // a question that waited for the lister would see it time out instead.
    const auto gate = dir_ / "cups" / "gate";
    useLister(lister("gated",
                     "i=0\nwhile [ ! -e '" + gate.string() +
                         "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\necho Zavren_Orlix\n"));
    cups_->tools().listerLimit = std::chrono::seconds(15);
    Model& m = makeModel();
    m.book()->put(1, "One", "");
    m.book()->put(2, "Two", "");
    EXPECT_TRUE(m.missingInSystem().empty()); // nothing known yet
    EXPECT_TRUE(m.queuesListing());
    std::ofstream(gate) << "open";
    EXPECT_EQ(listedMissing(m), std::vector<std::string>{"Two"});
    EXPECT_TRUE(m.queuesKnown());
}

TEST_F(ModelQueues, EntriesOfOneNameAreToldApartByTheirNumbers) {
    // An adopted queue takes its CUPS description, so two entries can share a name.
    Model& m = makeModel();
    m.book()->put(1, "Desk", "S1");
    m.book()->put(2, "Desk", "S2");
    setQueues({"Zavren_Orlix_2"});
    listedMissing(m);
    EXPECT_EQ(m.numbersWithoutQueue(), std::set<std::int64_t>{1});
}

TEST_F(ModelQueues, ASetupEndingDuringAListingListsAgainAtTheNextQuestion) {
    const auto gate = dir_ / "cups" / "gate";
    const auto calls = dir_ / "cups" / "gated-calls";
    useLister(lister("gated",
                     "echo \"$*\" >> '" + calls.string() + "'\ni=0\nwhile [ ! -e '" + gate.string() +
                         "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\necho Zavren_Orlix\n"));
    cups_->tools().listerLimit = std::chrono::seconds(15);
    Model& m = makeModel();
    m.book()->put(1, "One", "");
    m.book()->put(2, "Two", "");
    m.missingInSystem();
    const auto got = await([&](auto done) { m.install(done); }); // while the listing waits
    EXPECT_EQ(got.result, SetupResult::done());
    std::ofstream(gate) << "open";
    listedMissing(m);                                             // the listing from before the install answers
    EXPECT_EQ(listedMissing(m), std::vector<std::string>{"Two"}); // and a new one ran, with no time gone by
    std::ifstream in(calls);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    EXPECT_EQ(n, 2);
}

} // namespace
} // namespace orlix::test
