// Page-sized buffers. Fresh memory is paid for in page faults on its first write, one for every
// 4 KB: a 35 MB page takes thousands. Where the system can back it with huge pages, the same page
// takes a few dozen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orlix::PageMemory {

// Sizes `buffer` to `bytes` as resize does, except that storage it must grow is fresh, without
// the old bytes (the caller writes over them), and asked for in huge pages.
void resizeFresh(std::vector<uint8_t>& buffer, size_t bytes);

// The bytes to ask the allocator for when a block of at least `bytes` is wanted in huge pages:
// from 1 MB up, the block then fills whole huge pages, and the first write to it takes no 4 KB
// page faults at either end.
size_t hugeCapacity(size_t bytes);

// Asks for [data, data + bytes) in huge pages where the system has them: a hint, best before the
// memory is first written. A block of hugeCapacity bytes the allocator mapped on its own is advised
// whole, its first huge page made one at once; any other range only for the whole huge pages
// inside it (none when it is smaller than one).
void adviseHuge(void* data, size_t bytes);

// Sets how the C library's allocator treats large blocks, for the whole process; called once at
// start, before any thread. Blocks from 2 MB up get mappings of their own, given back to the system
// when freed, and a heap gives back what lies free at its top past 16 MB. Left to itself, the
// allocator raises the size it maps on its own to the largest block freed: page-sized buffers and
// masks then land in the heaps and stay there, freed or not, for the rest of the job.
void giveBackLargeBlocks();

} // namespace orlix::PageMemory
