// The adapter over a scripted bus: serials as reported, and every layer code mapped to its error.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "App/Usb/UsbPort.hpp"
#include "App/Usb/UsbPorts.hpp"
#include "Tests/App/Usb/FakeOlu.hpp"
#include "Tests/App/Usb/LinkErrorOf.hpp"

using namespace orlix;
using orlix::test::linkErrorOf;
namespace FakeOlu = orlix::test::FakeOlu;
using Clock = std::chrono::steady_clock;

namespace {

// Runs UsbPorts and UsbPort against a scripted bus. A test builds its printers here, may queue
// data or results in a printer's script, and hands them to FakeOlu::set before it opens a port.
// The copy given to the bus shares its script with the test's own through a shared_ptr, so the
// test can still look at what was written or released, even after the port is gone. Failures are
// checked either by exception type or by the message that linkErrorOf returns.
FakeOlu::Printer printer(uint64_t id, std::string serial, int openError = 0) {
    FakeOlu::Printer p;
    p.id = id;
    p.serialField = std::move(serial);
    p.openError = openError;
    return p;
}

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

} // namespace

TEST(UsbPorts, ConnectedReportsSerialsUpperCasedInListingOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        std::vector<std::string> want;
    };
    // Fills the 64-byte field to the last byte, so the reader must stop at the field's end without
    // finding a NUL.
    const std::string sixtyFour(64, 'k');
    // Upper-casing works on characters, not bytes: the two-byte small e with acute becomes its
    // capital. A byte that is not valid UTF-8 becomes the replacement character U+FFFD, so the
    // serial is still listed.
    const std::vector<Case> cases = {
        {"no printer", {}, {}},
        {"lower case is upper-cased", {"ab12cd"}, {"AB12CD"}},
        {"empty serial left out, order kept", {"b2", "", "a1"}, {"B2", "A1"}},
        {"duplicates kept", {"X1", "x1"}, {"X1", "X1"}},
        {"a full field without a NUL", {sixtyFour}, {std::string(64, 'K')}},
        {"bad UTF-8 replaced", {"ab\xFF"}, {"AB\xEF\xBF\xBD"}},
        {"beyond ASCII", {"\xC3\xA9t\xC3\xA9"}, {"\xC3\x89T\xC3\x89"}},
    };
    for (const Case& c : cases) {
        std::vector<FakeOlu::Printer> bus;
        // Ids start at 1 and follow the listing order.
        for (size_t i = 0; i < c.fields.size(); ++i) bus.push_back(printer(i + 1, c.fields[i]));
        FakeOlu::set(bus);
        EXPECT_EQ(UsbPorts().connected(), c.want) << c.name;
    }
}

TEST(UsbPorts, OpenFindsThePrinterWhateverTheCase) {
    // Printers 8 and 9 have the same serial once case is ignored, so every spelling asked for
    // below has two matches and has to settle on 8.
    FakeOlu::set({printer(7, ""), printer(8, "abc123"), printer(9, "ABC123")});
    UsbPorts ports;
    for (const char* asked : {"ABC123", "abc123", "aBc123"}) {
        auto port = ports.open(asked);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(FakeOlu::opened().back(), 8u) << asked; // the first listed match
        port->close();
    }
    // An empty serial opens the first printer without one.
    ports.open("")->close();
    EXPECT_EQ(FakeOlu::opened().back(), 7u);
}

TEST(UsbPorts, OpenFailuresMapToTheServiceErrors) {
    UsbPorts ports;
    FakeOlu::set({});
    EXPECT_THROW(ports.open("ABC"), UsbGone);
    FakeOlu::set({printer(1, "OTHER")});
    EXPECT_THROW(ports.open("ABC"), UsbGone);
    // Without a matching serial no open is even tried.
    EXPECT_TRUE(FakeOlu::opened().empty());

    // From here on the serial matches and olu_open itself fails. Code -4 counts as gone and -3 as
    // busy; other codes, such as -1 and -7 below, become a link error that carries the number.
    FakeOlu::set({printer(1, "ABC", -4)});
    EXPECT_THROW(ports.open("ABC"), UsbGone);
    FakeOlu::set({printer(1, "ABC", -3)});
    EXPECT_THROW(ports.open("ABC"), UsbPortBusy);
    for (int code : {-1, -7}) {
        FakeOlu::set({printer(1, "ABC", code)});
        EXPECT_EQ(linkErrorOf([&] { ports.open("ABC"); }),
                  "the printer's USB interface did not open (" + std::to_string(code) + ")");
    }
    // FakeOlu::set forgets earlier opens, so this is the last round alone: one attempt, recorded
    // although it failed, and not repeated.
    EXPECT_EQ(FakeOlu::opened(), std::vector<uint64_t>{1});
}

TEST(UsbPort, SendWritesOneTransferAndMapsFailures) {
    struct Case {
        const char* name;
        OluTransfer result;
        std::string error; // empty: sent
    };
    // Each case sends three bytes. The last one reports ok with only 2 of them moved, which counts
    // as a failure just like a stall.
    const std::vector<Case> cases = {
        {"written", {OluStatus::ok, 3}, ""},
        {"time-out", {OluStatus::timedOut, 0}, "USB write timed out"},
        {"stall", {OluStatus::stalled, 0}, "USB write failed"},
        {"gone", {OluStatus::gone, 0}, "USB write failed"},
        {"other failure", {OluStatus::failed, 0}, "USB write failed"},
        {"short write", {OluStatus::ok, 2}, "USB write failed"},
    };
    for (const Case& c : cases) {
        auto p = printer(1, "S");
        // Queued before the port opens, so the result is in place when the send asks for it.
        p.script->outResults.push_back(c.result);
        FakeOlu::set({p});
        auto port = UsbPorts().open("S");
        if (c.error.empty()) {
            EXPECT_NO_THROW(port->send({1, 2, 3})) << c.name;
            EXPECT_EQ(p.script->peek([&] { return p.script->written; }), (Bytes{1, 2, 3}));
        } else {
            EXPECT_EQ(linkErrorOf([&] { port->send({1, 2, 3}); }), c.error) << c.name;
        }
    }
}

TEST(UsbPort, ReceiveWaitsUpToTheTimeOutAndReturnsNothing) {
    FakeOlu::set({printer(1, "S")});
    auto port = UsbPorts().open("S");
    auto t0 = Clock::now();
    EXPECT_EQ(port->receive(512, 0.06), std::nullopt);
    // The lower bound is strict, as the wait must not end early; the upper one leaves room for a
    // busy machine.
    EXPECT_GE(msSince(t0), 60.0);
    EXPECT_LT(msSince(t0), 300.0);
    // Zero, negative and not-a-number time-outs all become 1 ms.
    for (double timeout : {0.0, -5.0, std::nan("")}) {
        t0 = Clock::now();
        EXPECT_EQ(port->receive(512, timeout), std::nullopt);
        EXPECT_LT(msSince(t0), 200.0) << timeout;
    }
}

TEST(UsbPort, ReceiveUsesAtLeastSixtyFourBytesAndLosesNothing) {
    auto p = printer(1, "S");
    Bytes reply(100);
    for (size_t i = 0; i < reply.size(); ++i) reply[i] = uint8_t(i);
    p.script->feed(reply);
    FakeOlu::set({p});
    auto port = UsbPorts().open("S");
    // The receive below waits only 1 ms, so the reply must have come in before it starts.
    ASSERT_TRUE(p.script->waitForReads(2));
    // Asks for 4 bytes and gets 64, the smallest size used. The other 36 of the 100 must stay for
    // the next receive.
    auto first = port->receive(4, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, Bytes(reply.begin(), reply.begin() + 64));
    auto rest = port->receive(512, 1.0);
    ASSERT_TRUE(rest);
    EXPECT_EQ(*rest, Bytes(reply.begin() + 64, reply.end()));
}

TEST(UsbPort, DeadInPipeFailsTheRead) {
    auto p = printer(1, "S");
    p.script->feedStatus(OluStatus::gone);
    FakeOlu::set({p});
    auto port = UsbPorts().open("S");
    // A dead pipe raises an error, whereas a silent one returns nothing once the time is up.
    EXPECT_EQ(linkErrorOf([&] { port->receive(512, 5.0); }), "USB read failed");
}

TEST(UsbPort, ClosedPortRefusesEverythingAndClosesOnce) {
    auto p = printer(1, "S");
    FakeOlu::set({p});
    auto port = UsbPorts().open("S");
    port->close();
    EXPECT_TRUE(p.script->peek([&] { return p.script->released; }));
    // A second close must pass quietly.
    port->close();
    // A closed port answers with its own message, which tells it apart from a failed transfer.
    EXPECT_EQ(linkErrorOf([&] { port->send({1}); }), "closed");
    EXPECT_EQ(linkErrorOf([&] { port->receive(64, 0.01); }), "closed");
}

TEST(UsbPort, DestroyingAnOpenPortClosesIt) {
    auto p = printer(1, "S");
    FakeOlu::set({p});
    // The port is destroyed without a call to close, so its destructor has to release the handle.
    UsbPorts().open("S").reset();
    EXPECT_TRUE(p.script->peek([&] { return p.script->released; }));
}

TEST(UsbPort, WaitSleepsAndNowIsSteadySeconds) {
    FakeOlu::set({printer(1, "S")});
    auto port = UsbPorts().open("S");
    const double before = port->now();
    const auto t0 = Clock::now();
    port->wait(0.03);
    EXPECT_GE(msSince(t0), 30.0);
    const double after = port->now();
    EXPECT_GE(after - before, 0.03);
    EXPECT_LT(after - before, 1.0);
    // NaN fails every ordered comparison, so it needs its own case beside zero and negative times;
    // all three return at once.
    for (double s : {0.0, -1.0, std::nan("")}) {
        const auto t1 = Clock::now();
        port->wait(s);
        EXPECT_LT(msSince(t1), 20.0) << s;
    }
}

TEST(UsbPortDeathTest, TimeOutBeyondThirtyTwoBitsIsAViolatedPrecondition) {
    // This style runs the test binary again for the child process instead of only forking, which
    // matters once threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 5e6 seconds are 5,000,000,000 ms, more than the 4,294,967,295 that 32 bits hold. The process
    // has to end, and its error output has to contain the limit 4294967296.
    EXPECT_DEATH(
        {
            FakeOlu::set({printer(1, "S")});
            UsbPorts().open("S")->receive(64, 5e6);
        },
        "4294967296");
}
