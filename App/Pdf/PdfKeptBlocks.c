/* The store of large blocks: a short list in the order given back, under one mutex (bands of one
   page and pages of several workers give back and take at once). */
#include "PdfKeptBlocks.h"

#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>

/* A few blocks are enough: a page of figures holds a mask and a group or two at a time. */
#define KEPT_MAX 8

typedef struct {
    void* block;
    size_t capacity;
} glue_kept_block;

struct glue_kept_blocks {
    pthread_mutex_t mutex;
    atomic_int holders;
    size_t idle_bytes; /* the most kept idle */
    size_t idle;       /* kept idle now */
    int count;         /* blocks in `blocks`, the longest idle first */
    glue_kept_block blocks[KEPT_MAX];
};

glue_kept_blocks* glue_kept_blocks_new(size_t idle_bytes) {
    glue_kept_blocks* kept = (glue_kept_blocks*)calloc(1, sizeof *kept);
    if (!kept) return NULL;
    pthread_mutex_init(&kept->mutex, NULL);
    atomic_init(&kept->holders, 1);
    kept->idle_bytes = idle_bytes;
    return kept;
}

glue_kept_blocks* glue_kept_blocks_hold(glue_kept_blocks* kept) {
    atomic_fetch_add(&kept->holders, 1);
    return kept;
}

void glue_kept_blocks_drop(glue_kept_blocks* kept) {
    int i;
    if (!kept || atomic_fetch_sub(&kept->holders, 1) != 1) return;
    for (i = 0; i < kept->count; i++) free(kept->blocks[i].block);
    pthread_mutex_destroy(&kept->mutex);
    free(kept);
}

/* Takes entry `i` out of the list, keeping the order of the rest. Under the mutex. */
static void glue_kept_blocks_remove(glue_kept_blocks* kept, int i) {
    kept->idle -= kept->blocks[i].capacity;
    memmove(&kept->blocks[i], &kept->blocks[i + 1], sizeof(glue_kept_block) * (size_t)(kept->count - i - 1));
    kept->count--;
}

void* glue_kept_blocks_take(glue_kept_blocks* kept, size_t bytes, size_t* capacity) {
    void* block = NULL;
    int i, best = -1;
    pthread_mutex_lock(&kept->mutex);
    for (i = 0; i < kept->count; i++) {
        const size_t c = kept->blocks[i].capacity;
        if (c >= bytes && c / 2 <= bytes && (best < 0 || c < kept->blocks[best].capacity)) best = i;
    }
    if (best >= 0) {
        block = kept->blocks[best].block;
        *capacity = kept->blocks[best].capacity;
        glue_kept_blocks_remove(kept, best);
    }
    pthread_mutex_unlock(&kept->mutex);
    return block;
}

int glue_kept_blocks_give(glue_kept_blocks* kept, void* block, size_t capacity) {
    void* spare[KEPT_MAX];
    int spares = 0, i;
    if (capacity > kept->idle_bytes) return 0;
    pthread_mutex_lock(&kept->mutex);
    while (kept->count == KEPT_MAX || kept->idle + capacity > kept->idle_bytes) {
        spare[spares++] = kept->blocks[0].block;
        glue_kept_blocks_remove(kept, 0);
    }
    kept->blocks[kept->count].block = block;
    kept->blocks[kept->count].capacity = capacity;
    kept->count++;
    kept->idle += capacity;
    pthread_mutex_unlock(&kept->mutex);
    for (i = 0; i < spares; i++) free(spare[i]); /* outside the lock: a large free unmaps */
    return 1;
}

void glue_kept_blocks_let_go(glue_kept_blocks* kept) {
    glue_kept_block spare[KEPT_MAX];
    int spares, i;
    pthread_mutex_lock(&kept->mutex);
    spares = kept->count;
    memcpy(spare, kept->blocks, sizeof(glue_kept_block) * (size_t)spares);
    kept->count = 0;
    kept->idle = 0;
    pthread_mutex_unlock(&kept->mutex);
    for (i = 0; i < spares; i++) free(spare[i].block);
}

size_t glue_kept_blocks_idle(glue_kept_blocks* kept) {
    size_t idle;
    pthread_mutex_lock(&kept->mutex);
    idle = kept->idle;
    pthread_mutex_unlock(&kept->mutex);
    return idle;
}
