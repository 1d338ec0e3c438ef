// Page-sized buffers: what is asked of the allocator, and when storage is reused.
#include "OrlixCore/Raster/PageMemory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orlix {
namespace {

constexpr size_t megabyte = size_t(1) << 20;
constexpr size_t hugePage = 2 * megabyte;

// From 1 MB up, the allocator is asked for a block that, with its own 16-byte header in front and
// the next block's behind, fills whole huge pages: nothing less than asked, under a huge page more.
TEST(PageMemory, HugeCapacityFillsWholeHugePagesFromOneMegabyte) {
    for (const size_t bytes : {size_t(0), size_t(1), megabyte / 2, megabyte - 1}) {
        EXPECT_EQ(PageMemory::hugeCapacity(bytes), bytes) << bytes;
    }
    for (const size_t bytes :
         {megabyte, size_t(1305600), hugePage - 32, hugePage - 31, hugePage, size_t(3766304), 35 * megabyte + 7}) {
        const size_t asked = PageMemory::hugeCapacity(bytes);
        EXPECT_GE(asked, bytes) << bytes;
        EXPECT_LT(asked - bytes, hugePage) << bytes;
        EXPECT_EQ((asked + 32) % hugePage, 0u) << bytes;
    }
    EXPECT_EQ(PageMemory::hugeCapacity(hugePage - 32), hugePage - 32);
    EXPECT_EQ(PageMemory::hugeCapacity(hugePage - 31), 2 * hugePage - 32);
    EXPECT_EQ(PageMemory::hugeCapacity(SIZE_MAX), SIZE_MAX); // no overflow
}

// A warm buffer is reused while the size fits its storage, so that a page drawn into it takes no
// page faults; storage that must grow is large enough.
TEST(PageMemory, ResizeFreshReusesStorageWhileItFits) {
    std::vector<uint8_t> buffer;
    PageMemory::resizeFresh(buffer, 3 * megabyte);
    ASSERT_EQ(buffer.size(), 3 * megabyte);
    const uint8_t* storage = buffer.data();
    const size_t capacity = buffer.capacity();
    buffer.assign(buffer.size(), 0x5a);

    PageMemory::resizeFresh(buffer, megabyte);
    EXPECT_EQ(buffer.data(), storage);
    EXPECT_EQ(buffer.size(), megabyte);
    EXPECT_EQ(buffer.front(), 0x5a);
    PageMemory::resizeFresh(buffer, capacity);
    EXPECT_EQ(buffer.data(), storage);
    EXPECT_EQ(buffer.size(), capacity);

    PageMemory::resizeFresh(buffer, capacity + 1);
    EXPECT_EQ(buffer.size(), capacity + 1);
    EXPECT_GE(buffer.capacity(), capacity + 1);
}

#if defined(__GLIBC__)
// Left to itself, the C library stops mapping blocks on their own once a larger one was freed: they
// land in its heaps, and a page-sized buffer freed there stays with the process. After
// giveBackLargeBlocks a band-sized block is still mapped on its own, so its memory goes back when
// freed, whatever was freed before it.
TEST(PageMemory, LargeBlocksKeepMappingsOfTheirOwn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#endif
    PageMemory::giveBackLargeBlocks();
    void* (*volatile allocate)(size_t) = std::malloc; // through a pointer: no call is left out
    void (*volatile release)(void*) = std::free;
    const auto mapped = [] { return mallinfo2().hblkhd; };

    void* page = allocate(24 * megabyte);
    ASSERT_NE(page, nullptr);
    release(page);

    for (const size_t bytes : {hugePage, 5 * megabyte, 17 * megabyte}) {
        const size_t before = mapped();
        void* band = allocate(bytes);
        ASSERT_NE(band, nullptr);
        EXPECT_GE(mapped(), before + bytes) << bytes;
        release(band);
        EXPECT_EQ(mapped(), before) << bytes;
    }
}
#endif

} // namespace
} // namespace orlix
