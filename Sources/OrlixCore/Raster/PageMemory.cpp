#include "OrlixCore/Raster/PageMemory.hpp"
#include "OrlixCore/Raster/PageMemoryAdvice.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orlix::PageMemory {

void resizeFresh(std::vector<uint8_t>& buffer, size_t bytes) {
    if (buffer.capacity() < bytes) {
        std::vector<uint8_t>().swap(buffer);
        buffer.reserve(bytes);
        adviseHuge(buffer.data(), bytes);
    }
    buffer.resize(bytes);
}

void adviseHuge(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole huge pages inside the range: the advice must not reach memory outside it.
    constexpr uintptr_t huge = uintptr_t{2} << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
    if (data && end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace orlix::PageMemory

extern "C" void orlix_advise_huge_pages(void* data, size_t bytes) { orlix::PageMemory::adviseHuge(data, bytes); }
