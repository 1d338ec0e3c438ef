// The cancel flag's watches: what cannot look at the flag while it works is told once when it is
// raised, at once when it already was, and never after its watch has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "OrlixCore/Capt/CancelFlag.hpp"

using namespace orlix;

TEST(CancelFlag, AWatchIsToldOnceWhetherRaisedBeforeOrAfter) {
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "raised before" : "raised after");
        CancelFlag flag;
        if (before) flag.cancel();
        int told = 0, other = 0;
        const CancelFlag::Watch watch = flag.watch([&] { ++told; });
        const CancelFlag::Watch second = flag.watch([&] { ++other; });
        EXPECT_EQ(told, before ? 1 : 0);
        flag.cancel();
        flag.cancel();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(other, 1);
        EXPECT_TRUE(flag.isCanceled());
    }
}

TEST(CancelFlag, AnEndedWatchIsNeverToldAgain) {
    CancelFlag flag;
    int told = 0;
    {
        CancelFlag::Watch first = flag.watch([&] { told += 1; });
        CancelFlag::Watch moved = std::move(first); // the watch lives on in `moved`, once
        CancelFlag::Watch replaced = flag.watch([&] { told += 100; });
        replaced = CancelFlag::Watch(); // ended by assignment
    }
    const CancelFlag::Watch kept = flag.watch([&] { told += 10; });
    flag.cancel();
    EXPECT_EQ(told, 10);
}

TEST(CancelFlag, AWatchEndedOnOneThreadWhileAnotherRaisesIsToldAtMostOnceAndNotAfter) {
    for (int round = 0; round < 200; ++round) {
        CancelFlag flag;
        std::atomic<int> told{0};
        std::atomic<bool> ended{false};
        std::atomic<bool> lateCall{false};
        auto watch = std::make_unique<CancelFlag::Watch>(flag.watch([&] {
            if (ended) lateCall = true;
            ++told;
        }));
        std::thread raiser([&] { flag.cancel(); });
        watch.reset();
        ended = true;
        raiser.join();
        EXPECT_LE(told.load(), 1);
        EXPECT_FALSE(lateCall) << "called after its watch ended, round " << round;
    }
}
