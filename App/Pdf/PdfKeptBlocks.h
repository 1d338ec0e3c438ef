/* Large blocks kept for reuse (inside the PDF glue: C). A clip mask or transparency group as large
   as its band is asked for and given back on almost every page of figures; taken fresh each time,
   the system clears every page of it first, and page faults cost more than drawing into it. A
   document and its copies share one store, so that memory one worker gives back is what the next
   worker's figure takes, and the store keeps at most a set number of bytes idle. */
#ifndef ORLIX_PDF_KEPT_BLOCKS_H
#define ORLIX_PDF_KEPT_BLOCKS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct glue_kept_blocks glue_kept_blocks;

/* A store keeping at most `idle_bytes` idle, held once; NULL when there is no memory for it. */
glue_kept_blocks* glue_kept_blocks_new(size_t idle_bytes);
/* One more holder; returns `kept`. */
glue_kept_blocks* glue_kept_blocks_hold(glue_kept_blocks* kept);
/* One holder fewer: the last frees the store and every block it keeps. NULL is ignored. */
void glue_kept_blocks_drop(glue_kept_blocks* kept);

/* A kept block (from malloc) of at least `bytes` and at most twice that, the smallest there is, taken
   out of the store, its size in *capacity; NULL when none fits. */
void* glue_kept_blocks_take(glue_kept_blocks* kept, size_t bytes, size_t* capacity);
/* Keeps `block` (from malloc, `capacity` bytes) for reuse, giving the longest idle ones back to the
   system to make room. Returns 0 when the block is larger than the store keeps idle: the caller frees it. */
int glue_kept_blocks_give(glue_kept_blocks* kept, void* block, size_t capacity);
/* Frees every block kept idle. */
void glue_kept_blocks_let_go(glue_kept_blocks* kept);
/* The bytes kept idle now. */
size_t glue_kept_blocks_idle(glue_kept_blocks* kept);

#ifdef __cplusplus
}
#endif

#endif
