// A handle over a scripted transport: the reader, the ring behind olu_read, writes and close.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "Tests/UsbIOKit/TestTransport.hpp"
#include "UsbIOKit/UsbIOKit.hpp"

using namespace orlix;
using orlix::test::PipeScript;
using Clock = std::chrono::steady_clock;

namespace {

// Checks a device handle from both of its ends. The test feeds a shared PipeScript with chunks,
// stalls or failures, the reader thread behind the handle takes them through the scripted
// transport, and the calls on the handle are judged by their return codes and by the counters left
// in the script. Timing is real, so the upper bounds are loose and tell a prompt return from a
// full time-out rather than measuring speed.
std::vector<uint8_t> numbered(uint32_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Declaration order matters: dev is opened from script, so script must come first. A test that
// closes the device itself sets dev to null, so that the destructor does not close it a second
// time.
struct Handle {
    std::shared_ptr<PipeScript> script = std::make_shared<PipeScript>();
    olu_dev_t* dev = test::openScripted(script);
    ~Handle() { olu_close(dev); }

    // One olu_read; the bytes, or the negative code as the only "byte count".
    int read(std::vector<uint8_t>& out, uint32_t len, uint32_t ms) {
        out.assign(len, 0);
        const int n = olu_read(dev, out.data(), len, ms);
        // A time-out or a failure leaves out empty, so the zeros put in by assign cannot pass for
        // received bytes.
        out.resize(n > 0 ? size_t(n) : 0);
        return n;
    }
};

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

} // namespace

TEST(OluDevice, ReadTimesOutAfterAboutTheAskedTime) {
    Handle h;
    ASSERT_NE(h.dev, nullptr);
    std::vector<uint8_t> buf;
    for (uint32_t ms : {60u, 5u}) {
        const auto t0 = Clock::now();
        EXPECT_EQ(h.read(buf, 512, ms), -2);
        const double took = msSince(t0);
        // The lower bound is exact, as a read must not give up early; the upper one leaves half a
        // second for a loaded machine.
        EXPECT_GE(took, ms);
        EXPECT_LT(took, ms + 500.0);
    }
}

TEST(OluDevice, ReadReturnsAsSoonAsAChunkArrives) {
    Handle h;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        h.script->feed({1, 2, 3});
    });
    std::vector<uint8_t> buf;
    const auto t0 = Clock::now();
    // These are EXPECT and not ASSERT because a return before the join would destroy a running
    // thread object, which ends the whole test program.
    EXPECT_EQ(h.read(buf, 512, 5000), 3);
    EXPECT_LT(msSince(t0), 2000.0);
    EXPECT_EQ(buf, (std::vector<uint8_t>{1, 2, 3}));
    late.join();
}

TEST(OluDevice, LongChunkIsHandedOutWholeOverSeveralReads) {
    Handle h;
    const auto chunk = numbered(100, 0);
    h.script->feed(chunk);
    h.script->feed({200, 201});
    // Two chunks were fed, so a third read starts only after the second was taken and stored; from
    // here the results no longer depend on the reader's timing.
    ASSERT_TRUE(h.script->waitForReads(3));
    std::vector<uint8_t> a, b, c;
    EXPECT_EQ(h.read(a, 64, 1000), 64);
    // 100 - 64 = 36: the read stops at the end of the chunk although it has room for 28 more bytes
    // and the next chunk is waiting.
    EXPECT_EQ(h.read(b, 64, 1000), 36);
    EXPECT_EQ(h.read(c, 64, 1000), 2);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a, chunk);
    EXPECT_EQ(c, (std::vector<uint8_t>{200, 201}));
}

TEST(OluDevice, SixtyFiveUnreadChunksLoseOnlyTheFirst) {
    Handle h;
    for (int i = 0; i < 65; ++i) h.script->feed({uint8_t(i), uint8_t(i)});
    ASSERT_TRUE(h.script->waitForReads(66)); // the reader has stored all 65 and asked for more
    std::vector<uint8_t> buf;
    // The ring keeps 64 chunks, so the 65th pushed out chunk 0 and the reads give 1 to 64. The
    // further read after the loop must time out, which shows that nothing else was left.
    for (int i = 1; i < 65; ++i) {
        ASSERT_EQ(h.read(buf, 64, 1000), 2);
        EXPECT_EQ(buf[0], uint8_t(i));
    }
    EXPECT_EQ(h.read(buf, 64, 10), -2);
}

TEST(OluDevice, DeadPipeDeliversWhatCameBeforeThenFails) {
    for (OluStatus fatal : {OluStatus::gone, OluStatus::failed}) {
        Handle h;
        h.script->feed({1});
        h.script->feed({2, 2});
        h.script->feedStatus(fatal);
        // Two chunks and the fatal status make three reads. Unlike in the tests above no further
        // read is waited for, because the reader must stop after the third.
        ASSERT_TRUE(h.script->waitForReads(3));
        // The script counts as empty as soon as the status is handed over, before the reader has
        // acted on it. The pause gives it time to do so, and time for a wrong fourth read to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<uint8_t> buf;
        EXPECT_EQ(h.read(buf, 64, 1000), 1);
        EXPECT_EQ(h.read(buf, 64, 1000), 2);
        const auto t0 = Clock::now();
        EXPECT_EQ(h.read(buf, 64, 5000), -1);
        EXPECT_LT(msSince(t0), 1000.0);                                // no waiting on a pipe that is gone
        EXPECT_EQ(h.script->peek([&] { return h.script->reads; }), 3); // the reader stopped reading
        EXPECT_EQ(olu_write(h.dev, "x", 1, 100), 0);                   // writes are still attempted
    }
}

TEST(OluDevice, WaitingReadWakesWhenThePipeDies) {
    Handle h;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        h.script->feedStatus(OluStatus::gone);
    });
    std::vector<uint8_t> buf;
    const auto t0 = Clock::now();
    // The answer is the failure code and not the time-out code, and it comes long before the 5000
    // ms asked for.
    EXPECT_EQ(h.read(buf, 64, 5000), -1);
    EXPECT_LT(msSince(t0), 2000.0);
    late.join();
}

TEST(OluDevice, StalledInPipeIsClearedAndReadingGoesOn) {
    Handle h;
    h.script->feedStatus(OluStatus::stalled);
    h.script->feed({9});
    std::vector<uint8_t> buf;
    EXPECT_EQ(h.read(buf, 64, 2000), 1);
    EXPECT_EQ(buf, std::vector<uint8_t>{9});
    // One stall leads to one clear, and the chunk behind it still arrives.
    EXPECT_EQ(h.script->peek([&] { return h.script->inClears; }), 1);
}

TEST(OluDevice, PipeThatKeepsStallingIsRetriedWithBackOff) {
    Handle h;
    // Taken before stalling is switched on, so the measured time covers every pause. A read
    // already waiting at that moment ends with its own time-out, which can only lengthen it.
    const auto t0 = Clock::now();
    h.script->peek([&] { return h.script->stallForever = true; });
    {
        std::unique_lock<std::mutex> g(h.script->lock);
        ASSERT_TRUE(h.script->changed.wait_for(g, std::chrono::seconds(5), [&] { return h.script->inClears >= 6; }));
    }
    // The first stall is cleared at once, then pauses of 10, 20, 40, 80 and 160 ms come before the
    // next clears: six clears take at least 310 ms, where a spinning reader would need microseconds.
    EXPECT_GE(msSince(t0), 300.0);
    std::vector<uint8_t> buf;
    EXPECT_EQ(h.read(buf, 64, 5), -2); // a stalling pipe is not a dead one
    // The reader is now in a pause of 320 ms; close does not wait for it.
    const auto t1 = Clock::now();
    olu_close(h.dev);
    h.dev = nullptr;
    EXPECT_LT(msSince(t1), 150.0);
}

TEST(OluDevice, CloseWhileAReadIsPendingEndsTheReader) {
    for (bool honourAbort : {true, false}) {
        Handle h;
        h.script->peek([&] { return h.script->honourAbort = honourAbort; });
        h.script->feed({1, 2, 3}); // left unread: freed by close
        {
            std::unique_lock<std::mutex> g(h.script->lock);
            // The first read has delivered the chunk and the second is waiting inside the
            // transport, so close meets a read in progress.
            ASSERT_TRUE(h.script->changed.wait_for(
                g, std::chrono::seconds(5), [&] { return h.script->pendingReads == 1 && h.script->reads == 2; }));
        }
        const auto t0 = Clock::now();
        olu_close(h.dev);
        h.dev = nullptr;
        // Without an abort the pending read still ends within its short slice.
        EXPECT_LT(msSince(t0), honourAbort ? 90.0 : 600.0) << honourAbort;
        // The script outlives the transport, so its end state can still be read. A released
        // transport with no pending read, and none begun after release, shows that the reader
        // ended first.
        std::lock_guard<std::mutex> g(h.script->lock);
        EXPECT_TRUE(h.script->released);
        EXPECT_EQ(h.script->pendingReads, 0);
        EXPECT_FALSE(h.script->readAfterRelease);
    }
}

TEST(OluDevice, WriteResults) {
    struct Case {
        const char* name;
        OluTransfer result;
        int want;
        int outClears;
    };
    const Case cases[] = {
        {"all written", {OluStatus::ok, 4}, 0, 0},     {"short write", {OluStatus::ok, 3}, -1, 0},
        {"time-out", {OluStatus::timedOut, 2}, -2, 0}, {"stall is cleared and fails", {OluStatus::stalled, 0}, -1, 1},
        {"gone", {OluStatus::gone, 0}, -1, 0},         {"other failure", {OluStatus::failed, 0}, -1, 0},
    };
    for (const Case& c : cases) {
        // A new handle for each case starts the clear counters at zero.
        Handle h;
        h.script->peek([&] {
            h.script->outResults.push_back(c.result);
            return 0;
        });
        // A short count with status ok is still a failure: 3 of 4 bytes give -1. A time-out gives
        // -2 even though 2 bytes went out.
        EXPECT_EQ(olu_write(h.dev, "abcd", 4, 30000), c.want) << c.name;
        EXPECT_EQ(h.script->peek([&] { return h.script->outClears; }), c.outClears) << c.name;
    }
    // With no result queued the transport accepts the whole write and records its bytes.
    Handle h;
    EXPECT_EQ(olu_write(h.dev, "abcd", 4, 30000), 0);
    EXPECT_EQ(h.script->peek([&] { return h.script->written; }), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
}

TEST(OluDevice, NullHandlesAndMissingTransport) {
    char buf[8];
    EXPECT_EQ(olu_read(nullptr, buf, 8, 10), -1);
    EXPECT_EQ(olu_write(nullptr, buf, 8, 10), -1);
    olu_close(nullptr);
    int err = 0;
    // err starts at 0, so the -1 shows that the call reports the failure through it as well.
    EXPECT_EQ(oluOpenOn(nullptr, &err), nullptr);
    EXPECT_EQ(err, -1);
}
