/* The memory MuPDF takes for one document (inside the PDF glue: C, MuPDF types): every block counted,
   a limit beyond which blocks are refused, the peak, and band-sized blocks in huge pages, kept for
   reuse in a store the document shares with its copies. */
#ifndef ORLIX_PDF_MEMORY_H
#define ORLIX_PDF_MEMORY_H

#include "PdfKeptBlocks.h"

#include <mupdf/fitz.h>

#include <stdatomic.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    fz_alloc_context alloc;         /* for fz_new_context: MuPDF's allocations, counted in `used` */
    atomic_size_t used;             /* bytes MuPDF holds now */
    atomic_size_t peak;             /* the most `used` has been since glue_memory_reset_peak */
    atomic_size_t limit;            /* the most it may hold; 0 for no limit */
    atomic_int refused;             /* a block was refused for the limit since glue_memory_resume */
    glue_kept_blocks* kept;         /* large blocks kept for reuse; NULL: none kept */
    void (*on_refused)(void* user); /* told when a block is refused, from the allocating thread */
    void* user;
} glue_memory;

/* Sets `memory` up, keeping large blocks in `kept` (which it does not own; NULL: none kept).
   `on_refused` is called with `user` each time a block is refused for the limit. */
void glue_memory_init(glue_memory* memory, glue_kept_blocks* kept, void (*on_refused)(void* user), void* user);

/* The most MuPDF may hold at once (0: no limit). */
void glue_memory_set_limit(glue_memory* memory, size_t bytes);

/* The bytes MuPDF holds now. */
size_t glue_memory_used(glue_memory* memory);

/* The most MuPDF has held since the last call; the count starts again from what it holds now. */
size_t glue_memory_reset_peak(glue_memory* memory);

/* Whether a block was refused since glue_memory_resume; and the resume itself. */
int glue_memory_refused(glue_memory* memory);
void glue_memory_resume(glue_memory* memory);

#ifdef __cplusplus
}
#endif

#endif
