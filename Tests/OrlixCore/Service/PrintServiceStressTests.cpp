// Many hands at once, meant to run under ThreadSanitizer: threads submit, cancel, continue and print
// again across three printers (and one number without a printer) while the printers come and go, are
// held by another program and are looked at, with the USB watch running. At the end every printer stops
// answering in the middle of a job, and quitting must still take one stop wait.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

TEST(PrintServiceStress, ConcurrentUseEndsWithEveryJobSettled) {
    ServiceRig rig;
    rig.service->watchPeriod = std::chrono::milliseconds(5);
    const std::vector<std::string> serials{"S1", "S2", "S3"};
    for (int n = 1; n <= 3; ++n) rig.printer(n, serials[static_cast<size_t>(n - 1)]);
    rig.service->start(true);

    std::mutex idsLock;
    std::vector<std::string> ids;
    auto someId = [&](std::mt19937& rng) {
        std::lock_guard<std::mutex> g(idsLock);
        return ids.empty() ? std::string() : ids[rng() % ids.size()];
    };

    std::atomic<bool> churning{true};
    std::vector<std::thread> hands;
    for (int t = 0; t < 3; ++t) {
        hands.emplace_back([&, t] {
            std::mt19937 rng(static_cast<uint32_t>(7 + t));
            for (int i = 0; i < 12; ++i) {
                const int64_t printer = 1 + static_cast<int64_t>(rng() % 4); // 4 has no book entry
                const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i) + ".pdf";
                const JobRecord r =
                    rig.service->submit(rig.document(name, 1 + rng() % 3), name, printer, 1 + rng() % 2);
                {
                    std::lock_guard<std::mutex> g(idsLock);
                    ids.push_back(r.id);
                }
                switch (rng() % 5) {
                case 0: rig.service->cancel(someId(rng)); break;
                case 1: rig.service->continueJob(someId(rng)); break;
                case 2: rig.service->printAgain(someId(rng)); break;
                case 3: rig.service->requestLook(serials[rng() % 3]); break;
                default: rig.service->dismiss(someId(rng)); break;
                }
                (void)rig.service->isIdle();
                (void)rig.service->connected();
                (void)rig.service->look(serials[rng() % 3]);
                std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 4));
            }
        });
    }
    std::thread plugs([&] {
        std::mt19937 rng(99);
        while (churning) {
            const std::string& s = serials[1 + rng() % 2]; // S1 stays put
            switch (rng() % 4) {
            case 0: rig.ports->detach(s); break;
            case 1: rig.ports->attach(s); break;
            case 2: rig.ports->setBusy(s, true); break;
            default: rig.ports->setBusy(s, false); break;
            }
            rig.service->requestLook(s);
            if (rng() % 8 == 0) {
                rig.service->pauseIntake();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                rig.service->resumeIntake();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        for (const auto& s2 : serials) {
            rig.ports->setBusy(s2, false);
            rig.ports->attach(s2);
        }
    });
    for (auto& h : hands) h.join();
    churning = false;
    plugs.join();

    // Every printer stops answering; one more job each gets stuck in the middle of its run.
    for (const auto& s : serials) rig.ports->setHang(s, true);
    std::vector<std::string> last;
    for (int n = 1; n <= 3; ++n)
        last.push_back(rig.service->submit(rig.document("last" + std::to_string(n) + ".pdf", 2), "last", n, 1).id);
    // Each worker ends up in a run it cannot finish (the last job or one queued before it), or in a
    // status look still owed from the churn, which hangs the same way and keeps its job queued; so
    // this only waits, and the stop below proves that hung workers were waited for.
    (void)(eventually(
        [&] {
            int stuckRuns = 0;
            for (int n = 1; n <= 3; ++n) {
                for (const auto& r : rig.jobs->unfinished())
                    if (r.printer == n && r.state != JobState::queued) {
                        ++stuckRuns;
                        break;
                    }
            }
            return stuckRuns == 3;
        },
        20.0));

    const auto t0 = std::chrono::steady_clock::now();
    rig.service->stopAll();
    const double took = secondsSince(t0);
    EXPECT_LT(took, 6.0) << "one 5 s deadline for every worker";
    EXPECT_GE(took, 4.5) << "the hung workers were waited for";

    std::weak_ptr<PrintService> weak = rig.service;
    rig.service.reset();
    rig.ports->releaseAll();
    ASSERT_TRUE(eventually([&] { return weak.expired(); }, 60.0)) << "every worker thread ends once released";

    for (const auto& r : rig.jobs->all()) {
        EXPECT_TRUE(r.isTerminal() || (r.state == JobState::queued && r.stateKey.empty()))
            << r.id << " " << rawValue(r.state) << " " << r.stateKey;
    }
    EXPECT_GE(rig.jobs->all().size(), 39u);
}

} // namespace
} // namespace orlix::test
