// The USB watch: printers plugged in and unplugged, the book's binding advice acted on, a failing
// listing, and the watch timer itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "OrlixCore/Service/Foundation/RepeatingTimer.hpp"
#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

// Starts the service directly instead of through rig.start(), which would already run the first
// pass and leave no point to take the count before it. Two printers arriving in one pass make one
// change call, not two.
TEST(UsbWatch, FirstPassLogsEveryPrinterOnceAndLaterPassesAreQuiet) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.printer(2, "SER2");
    rig.service->start(false);
    const int before = rig.printersChangedCount();
    rig.service->tickUsb();
    EXPECT_EQ(rig.log.count("I usb: printer SER1 plugged in"), 1);
    EXPECT_EQ(rig.log.count("I usb: printer SER2 plugged in"), 1);
    EXPECT_EQ(rig.printersChangedCount(), before + 1);
    EXPECT_EQ(rig.service->connected(), (std::vector<std::string>{"SER1", "SER2"}));

    rig.service->tickUsb();
    // Still the two lines of the first pass: a pass that finds the same printers logs nothing and
    // reports no change.
    EXPECT_EQ(rig.log.countPrefix("I usb: "), 2);
    EXPECT_EQ(rig.printersChangedCount(), before + 1);
}

// The absent look replaces having no look at all, so a printer that went away can be told from one
// never seen. Serials are matched without regard to case, here and in isConnected.
TEST(UsbWatch, UnpluggedPrinterGetsAnAbsentLook) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.printer(2, "SER2");
    rig.start();
    const int before = rig.printersChangedCount();
    // Moves the clock off the starting time, so the look can only match if it is stamped by the
    // pass that missed the printer. The clock stands still otherwise, which makes the exact
    // comparison possible.
    rig.clock->advance(3);
    rig.ports->detach("SER2");
    rig.service->tickUsb();
    EXPECT_EQ(rig.log.count("I usb: printer SER2 unplugged"), 1);
    EXPECT_EQ(rig.service->look("ser2"), PrinterLook("SER2", false, std::nullopt, false, rig.clock->now()));
    EXPECT_EQ(rig.printersChangedCount(), before + 1);
    EXPECT_TRUE(rig.service->isConnected("ser1"));
    EXPECT_FALSE(rig.service->isConnected("SER2"));
}

// Both spellings become ABC1 before they are compared, so the listing's two entries give one
// connected printer and one log line.
TEST(UsbWatch, SerialsAreUpperCased) {
    ServiceRig rig;
    rig.ports->attach("abc1");
    rig.ports->attach("Abc1"); // the same printer twice in the listing
    rig.start();
    EXPECT_EQ(rig.service->connected(), (std::vector<std::string>{"ABC1"}));
    EXPECT_TRUE(rig.service->isConnected("aBc1"));
    EXPECT_EQ(rig.log.count("I usb: printer ABC1 plugged in"), 1);
}

// With exactly one unknown printer and one free entry there is nothing to choose, so the watch
// binds them itself. SER1 is bound already and does not count as new.
TEST(UsbWatch, OneNewPrinterAndOneFreeEntryAreBound) {
    ServiceRig rig;
    rig.entry(1, "SER1");
    rig.entry(2);
    rig.ports->attach("SER1");
    rig.start();
    // The notice is opened by hand so that binding has one to settle. It ends up resolved, not
    // removed, so the list still holds one.
    rig.notices->onNewPrinter("NEW2"); // announced earlier, say
    const int before = rig.printersChangedCount();
    rig.ports->attach("new2");
    rig.service->tickUsb();
    EXPECT_EQ(rig.book->byNumber(2)->serial, "NEW2");
    EXPECT_TRUE(rig.log.has("I printers: \"Queue 2\" now prints to NEW2"));
    EXPECT_EQ(rig.printersChangedCount(), before + 2) << "once by the book's save, once for the pass";
    const auto notices = rig.notices->all();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].state, NoticeState::resolved);
    EXPECT_TRUE(rig.bindingAsks.empty());
}

// Two candidates for one entry leave the choice to the user: nothing is bound and no notice is
// made. rig.start() runs a pass of its own, so with the tick below there are two asks, both with
// the same list.
TEST(UsbWatch, TwoNewPrintersAndAFreeEntryAskTheUserOnEveryPass) {
    ServiceRig rig;
    rig.entry(1);
    rig.ports->attach("NEW1");
    rig.ports->attach("NEW2");
    rig.start();
    rig.service->tickUsb();
    ASSERT_EQ(rig.bindingAsks.size(), 2u);
    EXPECT_EQ(rig.bindingAsks[0], (std::vector<std::string>{"NEW1", "NEW2"}));
    EXPECT_EQ(rig.bindingAsks[1], rig.bindingAsks[0]);
    EXPECT_EQ(rig.book->byNumber(1)->serial, "");
    EXPECT_TRUE(rig.notices->all().empty());
}

// No entry is free, so the printer can only be announced. Three passes see it and a single open
// notice results; the entry bound to SER1 is not taken over.
TEST(UsbWatch, NewPrinterWithoutAFreeEntryIsAnnouncedOnce) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    rig.ports->attach("NEW9");
    for (int i = 0; i < 3; ++i) rig.service->tickUsb();
    const auto notices = rig.notices->all();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, NoticeKind::newPrinter);
    EXPECT_EQ(notices[0].serial, "NEW9");
    EXPECT_EQ(notices[0].state, NoticeState::open);
    EXPECT_EQ(rig.book->byNumber(1)->serial, "SER1");
}

// Alone, SER1 beside the entry just freed is exactly the case the watch would bind by itself, so
// only the let-go prevents it. With NEW2 beside it, the ways to go wrong are an ask that names
// SER1 or a notice for it.
TEST(UsbWatch, APrinterLetGoIsNeitherBoundNorAnnouncedNorAskedAboutUntilUnpluggedOrTakenBack) {
    struct Case {
        const char* name;
        std::vector<std::string> others; // new printers plugged in beside it
    };
    const Case cases[] = {{"Alone", {}}, {"BesideAnotherNewPrinter", {"NEW2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRig rig;
        rig.entry(1, "SER1");
        rig.ports->attach("SER1");
        for (const auto& s : c.others) rig.ports->attach(s);
        rig.start();
        // The person takes SER1 away from entry 1 (let go first, then the book forgets it).
        rig.service->letGo("ser1");
        // The let-go must come first: a watch pass falling between the two calls in the other
        // order would find a new printer and a free entry, and bind them again.
        rig.book->unbind(1);
        // Several passes, because the let-go has to last for as long as the printer stays plugged
        // in, not just for the next look at the list.
        for (int i = 0; i < 4; ++i) rig.service->tickUsb();
        EXPECT_NE(rig.book->byNumber(1)->serial, "SER1") << "bound again by the watch";
        for (const auto& n : rig.notices->all()) EXPECT_NE(n.serial, "SER1") << "announced as a new printer";
        for (const auto& ask : rig.bindingAsks)
            EXPECT_EQ(std::count(ask.begin(), ask.end(), "SER1"), 0) << "asked about a printer let go";
        EXPECT_EQ(rig.service->lettingGo(), std::vector<std::string>{"SER1"});
        // Unplugged and plugged in again: a printer like any other, bound to the free entry or announced.
        rig.ports->detach("SER1");
        // The watch must see the printer missing once. Plugged back in before any pass, it would
        // look as if it had never left, and the let-go would go on.
        rig.service->tickUsb();
        EXPECT_TRUE(rig.service->lettingGo().empty());
        rig.ports->attach("SER1");
        rig.service->tickUsb();
        const auto notices = rig.notices->all();
        const bool announced = std::any_of(notices.begin(), notices.end(), [](const Notice& n) {
            return n.kind == NoticeKind::newPrinter && n.serial == "SER1";
        });
        // Either outcome is right here, since NEW2 may have taken entry 1 in the meantime. Alone,
        // the entry is still free and must go to SER1, as checked next.
        EXPECT_TRUE(rig.book->bySerial("SER1").has_value() || announced);
        if (c.others.empty()) {
            EXPECT_EQ(rig.book->byNumber(1)->serial, "SER1");
        }
    }
    // Taken back (the person binds it again): the let-go ends at once.
    ServiceRig rig;
    rig.entry(1, "SER1");
    rig.ports->attach("SER1");
    rig.start();
    rig.service->letGo("SER1");
    // No pass is run afterwards, so taking back has to work by itself, and for a serial in another
    // case.
    rig.service->takeBack("ser1");
    EXPECT_TRUE(rig.service->lettingGo().empty());
}

// A listing that fails is not an empty listing. SER1 is really detached, but the watch cannot know
// that, so it stays connected, gets no absent look and causes no change call. The warning comes
// with each failing pass, hence two.
TEST(UsbWatch, FailingListingWarnsAndChangesNothing) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    const int before = rig.printersChangedCount();
    rig.ports->detach("SER1");
    rig.ports->failListing("bus error");
    rig.service->tickUsb();
    rig.service->tickUsb();
    EXPECT_EQ(rig.log.count("W usb: cannot list the printers: bus error"), 2);
    EXPECT_TRUE(rig.service->isConnected("SER1"));
    EXPECT_FALSE(rig.service->look("SER1"));
    EXPECT_EQ(rig.printersChangedCount(), before);
}

TEST(UsbWatch, TimerRunsTheFirstPassAtOnceAndStopsWithStopAll) {
    ServiceRig rig;
    // Set before the start, so that the timer begins with this period. With 30 s between passes, a
    // printer known within 10 s can only come from a pass made at once.
    rig.service->watchPeriod = std::chrono::seconds(30); // only the first pass can come within the bounds below
    rig.service->stopWait = std::chrono::seconds(60);    // a thread that kept the stop waiting would also pass them
    rig.printer(1, "SER1");
    rig.service->start(true);
    ASSERT_TRUE(eventually([&] { return rig.service->isConnected("SER1"); }, 10.0));
    const auto t0 = std::chrono::steady_clock::now();
    // The timer is in the middle of its 30 s wait here; the stop has to wake it, not sit the wait
    // out.
    rig.service->stopAll();
    // Well short of the period, and roomy enough for a slow, loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << "the timer's wait ends at once";
    rig.service->stopAll(); // nothing left: returns at once
}

// Each pass sleeps 3 ms on a period of 1 ms, so the next is always due before the last has ended.
// `inside` counts the passes running at that moment, and `most` keeps the highest count seen; two
// at once would make it 2.
TEST(UsbWatch, TimerPassesComeRepeatedlyAndNeverOverlap) {
    // Declared outside the block: the timer's function refers to them, so they must outlive the
    // timer.
    std::atomic<int> passes{0}, inside{0}, most{0};
    {
        RepeatingTimer timer("test timer", std::chrono::milliseconds(1), [&] {
            const int now = ++inside;
            most = std::max(most.load(), now);
            std::this_thread::sleep_for(std::chrono::milliseconds(3)); // longer than the period
            --inside;
            ++passes;
        });
        ASSERT_TRUE(eventually([&] { return passes >= 10; }, 5.0));
        timer.stop();
        // Read right after stop(), so stop() has to wait for a pass under way, or that pass would
        // still add to the count. The 20 ms that follow would hold several more passes.
        const int stopped = passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(passes, stopped);
    }
    EXPECT_EQ(most, 1);
}

} // namespace
} // namespace orlix::test

namespace orlix::test {
namespace {

// Linux keeps one folder per thread under /proc/self/task, with the thread's name in `comm`. A
// thread that ends between the listing and the read just gives an empty name, which matches
// nothing looked for.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// Both entries have no serial, so a worker thread is expected for each entry of the book even
// before a printer is bound to it. Linux allows 15 bytes for a thread's name: "printer 12345678"
// has 16 and must come out as "printer 1234567".
TEST(ServiceThreads, WorkersAndTheWatchAreNamed) {
    ServiceRig rig;
    rig.service->watchPeriod = std::chrono::seconds(30);
    rig.entry(7);
    rig.entry(12345678); // "printer 12345678" is one byte too long: cut, not lost
    // With the timer this time, as the "usb watch" thread is looked for too. During its long wait
    // between passes it stays listed.
    rig.service->start(true);
    // Each thread names itself as it starts.
    auto has = [](const std::string& n) {
        return eventually(
            [&] {
                const auto names = threadNames();
                return std::find(names.begin(), names.end(), n) != names.end();
            },
            5.0);
    };
    EXPECT_TRUE(has("printer 7"));
    EXPECT_TRUE(has("printer 1234567"));
    EXPECT_TRUE(has("usb watch"));
}

} // namespace
} // namespace orlix::test
