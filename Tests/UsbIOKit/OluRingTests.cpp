// The ring on its own: order, overflow and chunks handed out over several takes.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "UsbIOKit/OluRing.hpp"

using orlix::OluRing;

namespace {
std::vector<uint8_t> bytes(uint32_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}
std::vector<uint8_t> take(OluRing& r, uint32_t len) {
    std::vector<uint8_t> buf(len);
    buf.resize(r.take(buf.data(), len));
    return buf;
}
} // namespace

TEST(OluRing, HandsOutChunksOldestFirstAcrossTheWrap) {
    OluRing r;
    // Three times round the ring, pushing and taking in step, so the slots wrap.
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(r.push(bytes(3, uint8_t(i)).data(), 3));
        if (i % 2 == 1) {
            EXPECT_EQ(take(r, 16), bytes(3, uint8_t(i - 1)));
            EXPECT_EQ(take(r, 16), bytes(3, uint8_t(i)));
        }
    }
    EXPECT_TRUE(r.empty());
}

TEST(OluRing, SixtyFifthChunkDropsTheOldest) {
    OluRing r;
    for (uint32_t i = 0; i < 64; ++i) EXPECT_FALSE(r.push(bytes(1, uint8_t(i)).data(), 1));
    EXPECT_TRUE(r.push(bytes(1, 64).data(), 1));
    EXPECT_EQ(r.count(), 64u);
    for (uint8_t want = 1; want <= 64; ++want) EXPECT_EQ(take(r, 8), std::vector<uint8_t>{want});
    EXPECT_TRUE(r.empty());
}

TEST(OluRing, LongChunkStaysAtTheHeadUntilAllOfItIsTaken) {
    OluRing r;
    const auto chunk = bytes(100, 0);
    r.push(chunk.data(), 100);
    r.push(bytes(5, 200).data(), 5);
    EXPECT_EQ(take(r, 64), std::vector<uint8_t>(chunk.begin(), chunk.begin() + 64));
    EXPECT_EQ(r.count(), 2u);
    EXPECT_EQ(take(r, 0), std::vector<uint8_t>{}); // a zero-length take moves nothing
    EXPECT_EQ(take(r, 30), std::vector<uint8_t>(chunk.begin() + 64, chunk.begin() + 94));
    EXPECT_EQ(take(r, 64), std::vector<uint8_t>(chunk.begin() + 94, chunk.end()));
    EXPECT_EQ(take(r, 64), bytes(5, 200)); // chunk boundaries are kept: one take never spans two
    EXPECT_TRUE(r.empty());
}

TEST(OluRing, PartlyTakenOldestChunkIsTheOneDroppedOnOverflow) {
    OluRing r;
    r.push(bytes(10, 0).data(), 10);
    take(r, 4);
    for (uint32_t i = 1; i < 64; ++i) r.push(bytes(1, uint8_t(i)).data(), 1);
    EXPECT_TRUE(r.push(bytes(1, 99).data(), 1));
    EXPECT_EQ(take(r, 8), std::vector<uint8_t>{1});
    r.clear();
    EXPECT_TRUE(r.empty());
    r.push(bytes(2, 7).data(), 2);
    EXPECT_EQ(take(r, 8), bytes(2, 7));
}
