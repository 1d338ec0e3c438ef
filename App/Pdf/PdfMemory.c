/* Every block MuPDF takes for a document goes through here, counted, so that a page that would take
   more than the document's limit is stopped, and a page's peak can be weighed. */
#include "PdfMemory.h"

#include "OrlixCore/Raster/PageMemoryAdvice.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* Every block MuPDF gets carries in front the size asked for, so that a free knows what it gives
   back, and the size it has (more, when a kept block was reused for it), rounded up to keep the
   alignment malloc gives. */
#define GLUE_MEMORY_ALIGN _Alignof(max_align_t)
#define GLUE_MEMORY_HEADER ((2 * sizeof(size_t) + GLUE_MEMORY_ALIGN - 1) / GLUE_MEMORY_ALIGN * GLUE_MEMORY_ALIGN)

/* Counts `more` bytes in, unless they take the count beyond the limit: then the page is over. */
static int glue_memory_take(glue_memory* m, size_t more) {
    size_t limit = atomic_load(&m->limit);
    size_t now = atomic_fetch_add(&m->used, more) + more;
    size_t peak;
    if (limit && (now > limit || now < more)) {
        atomic_fetch_sub(&m->used, more);
        /* MuPDF may swallow the failure and draw on with a piece missing: the refusal itself
           fails the page, and stops the rest of it. */
        atomic_store(&m->refused, 1);
        if (m->on_refused) m->on_refused(m->user);
        return 0;
    }
    peak = atomic_load(&m->peak);
    while (now > peak && !atomic_compare_exchange_weak(&m->peak, &peak, now)) {}
    return 1;
}

/* A band-sized pixmap (a clip mask, a transparency group) is asked for on almost every page of
   figures: blocks this large are kept for reuse, shared with the document's copies, and fresh ones
   are asked for in huge pages where the system has them (a few dozen page faults instead of
   thousands). Smaller blocks are not worth it. */
#define GLUE_MEMORY_HUGE ((size_t)2 << 20)

static void glue_memory_mark(unsigned char* block, size_t size, size_t capacity) {
    memcpy(block, &size, sizeof size);
    memcpy(block + sizeof size, &capacity, sizeof capacity);
}

static size_t glue_memory_size(const unsigned char* block) {
    size_t size;
    memcpy(&size, block, sizeof size);
    return size;
}

static size_t glue_memory_capacity(const unsigned char* block) {
    size_t capacity;
    memcpy(&capacity, block + sizeof capacity, sizeof capacity);
    return capacity;
}

static void* glue_memory_malloc(void* user, size_t size) {
    glue_memory* m = (glue_memory*)user;
    unsigned char* block = NULL;
    size_t capacity = size;
    if (size > SIZE_MAX - GLUE_MEMORY_HEADER || !glue_memory_take(m, size)) return NULL;
    if (size >= GLUE_MEMORY_HUGE && m->kept) {
        block = (unsigned char*)glue_kept_blocks_take(m->kept, size + GLUE_MEMORY_HEADER, &capacity);
        if (block) capacity -= GLUE_MEMORY_HEADER;
    }
    if (!block) {
        capacity =
            size >= GLUE_MEMORY_HUGE ? orlix_huge_capacity(size + GLUE_MEMORY_HEADER) - GLUE_MEMORY_HEADER : size;
        block = (unsigned char*)malloc(capacity + GLUE_MEMORY_HEADER);
        if (!block) {
            atomic_fetch_sub(&m->used, size);
            return NULL;
        }
        if (size >= GLUE_MEMORY_HUGE) orlix_advise_huge_pages(block, capacity + GLUE_MEMORY_HEADER);
    }
    glue_memory_mark(block, size, capacity);
    return block + GLUE_MEMORY_HEADER;
}

static void glue_memory_free(void* user, void* ptr) {
    glue_memory* m = (glue_memory*)user;
    unsigned char* block;
    size_t capacity;
    if (!ptr) return;
    block = (unsigned char*)ptr - GLUE_MEMORY_HEADER;
    atomic_fetch_sub(&m->used, glue_memory_size(block));
    capacity = glue_memory_capacity(block);
    if (capacity >= GLUE_MEMORY_HUGE && m->kept && glue_kept_blocks_give(m->kept, block, capacity + GLUE_MEMORY_HEADER))
        return;
    free(block);
}

static void* glue_memory_realloc(void* user, void* ptr, size_t size) {
    glue_memory* m = (glue_memory*)user;
    unsigned char *block, *moved;
    size_t old, capacity;
    if (!ptr) return glue_memory_malloc(user, size);
    if (size == 0) {
        glue_memory_free(user, ptr);
        return NULL;
    }
    if (size > SIZE_MAX - GLUE_MEMORY_HEADER) return NULL;
    block = (unsigned char*)ptr - GLUE_MEMORY_HEADER;
    old = glue_memory_size(block);
    capacity = glue_memory_capacity(block);
    if (size > old && !glue_memory_take(m, size - old)) return NULL;
    if (size <= capacity && capacity / 2 <= size) {
        moved = block; /* it still fits, wasting no more than half */
    } else {
        moved = (unsigned char*)realloc(block, size + GLUE_MEMORY_HEADER);
        if (!moved) {
            if (size > old) atomic_fetch_sub(&m->used, size - old);
            return NULL;
        }
        capacity = size;
    }
    if (size < old) atomic_fetch_sub(&m->used, old - size);
    glue_memory_mark(moved, size, capacity);
    return moved + GLUE_MEMORY_HEADER;
}

void glue_memory_init(glue_memory* m, glue_kept_blocks* kept, void (*on_refused)(void* user), void* user) {
    atomic_init(&m->used, 0);
    atomic_init(&m->peak, 0);
    atomic_init(&m->limit, 0);
    atomic_init(&m->refused, 0);
    m->kept = kept;
    m->on_refused = on_refused;
    m->user = user;
    m->alloc.user = m;
    m->alloc.malloc = glue_memory_malloc;
    m->alloc.realloc = glue_memory_realloc;
    m->alloc.free = glue_memory_free;
}

void glue_memory_set_limit(glue_memory* m, size_t bytes) { atomic_store(&m->limit, bytes); }

size_t glue_memory_used(glue_memory* m) { return atomic_load(&m->used); }

size_t glue_memory_reset_peak(glue_memory* m) {
    size_t now = atomic_load(&m->used);
    return atomic_exchange(&m->peak, now);
}

int glue_memory_refused(glue_memory* m) { return atomic_load(&m->refused); }

void glue_memory_resume(glue_memory* m) { atomic_store(&m->refused, 0); }
