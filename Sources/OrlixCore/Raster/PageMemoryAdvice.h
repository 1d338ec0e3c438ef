/* The huge-page hint of PageMemory.hpp, for C code (the PDF glue's block allocator). */
#ifndef ORLIX_PAGE_MEMORY_ADVICE_H
#define ORLIX_PAGE_MEMORY_ADVICE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Asks for [data, data + bytes) in huge pages where the system has them; see PageMemory::adviseHuge. */
void orlix_advise_huge_pages(void* data, size_t bytes);

/* See PageMemory::hugeCapacity. */
size_t orlix_huge_capacity(size_t bytes);

#ifdef __cplusplus
}
#endif

#endif
