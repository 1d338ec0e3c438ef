#include "OrlixCore/Raster/PageMemory.hpp"
#include "OrlixCore/Raster/PageMemoryAdvice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orlix::PageMemory {

namespace {

constexpr uintptr_t huge = uintptr_t{2} << 20;
#if defined(__linux__)
#if defined(MADV_COLLAPSE)
constexpr int collapse = MADV_COLLAPSE;
#else
constexpr int collapse = 25; // MADV_COLLAPSE, newer than the C library's headers
#endif
#endif
// What the C library's allocator keeps before each block (its size and flags): a block it maps on
// its own starts this far into the mapping, and blocks of hugeCapacity bytes end this far before its end.
constexpr size_t allocatorHeader = 16;

} // namespace

void resizeFresh(std::vector<uint8_t>& buffer, size_t bytes) {
    if (buffer.capacity() < bytes) {
        std::vector<uint8_t>().swap(buffer);
        buffer.reserve(hugeCapacity(bytes));
        adviseHuge(buffer.data(), buffer.capacity());
    }
    buffer.resize(bytes);
}

size_t hugeCapacity(size_t bytes) {
    if (bytes < huge / 2 || bytes > SIZE_MAX - 2 * huge) return bytes;
    return (bytes + 2 * allocatorHeader + huge - 1) / huge * huge - 2 * allocatorHeader;
}

void adviseHuge(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data) return;
    const uintptr_t at = reinterpret_cast<uintptr_t>(data);
    // A block of hugeCapacity bytes the allocator mapped on its own lies on whole huge pages, with
    // the allocator's header in front: the advice takes in that header and covers the block.
    // The allocator wrote its header before the advice, so the first huge page already has a 4 KB
    // page and would be faulted in 4 KB pages: it is made one huge page now (kernels from 6.1; a
    // hint that older ones refuse).
    if ((at - allocatorHeader) % huge == 0 && (bytes + 2 * allocatorHeader) % huge == 0) {
        void* const first = reinterpret_cast<void*>(at - allocatorHeader);
        ::madvise(first, bytes + 2 * allocatorHeader, MADV_HUGEPAGE);
        ::madvise(first, huge, collapse);
        return;
    }
    // Otherwise only whole huge pages inside the range: the advice must not reach other memory.
    const uintptr_t start = (at + huge - 1) & ~(huge - 1);
    const uintptr_t end = (at + bytes) & ~(huge - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void giveBackLargeBlocks() {
#if defined(__GLIBC__)
    // Setting either turns off the allocator's own raising of both.
    ::mallopt(M_MMAP_THRESHOLD, int(huge));
    ::mallopt(M_TRIM_THRESHOLD, int(8 * huge));
#endif
}

} // namespace orlix::PageMemory

extern "C" void orlix_advise_huge_pages(void* data, size_t bytes) { orlix::PageMemory::adviseHuge(data, bytes); }

extern "C" size_t orlix_huge_capacity(size_t bytes) { return orlix::PageMemory::hugeCapacity(bytes); }
