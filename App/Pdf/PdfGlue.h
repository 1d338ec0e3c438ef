/* The one door to MuPDF for the C++ page source: opening a document (and copies of it for other
   threads), page boxes, pages recorded and drawn in bands, MuPDF's memory and the stop of a page.
   MuPDF reports failures with setjmp/longjmp (fz_try/fz_catch), which must never jump over a C++
   destructor, so every MuPDF call lives behind this plain C interface and comes back as a status
   code. The C files behind it: PdfGlue.c (this interface), PdfMemory.c (MuPDF's allocator),
   PdfKeptBlocks.c (large blocks kept for reuse), PdfProbe.c (what a recorded page draws), and the
   devices a band is drawn through: PdfBandEdge.c, PdfThinFills.c, PdfRectClip.c (and PdfForward.c,
   which they build on); PdfTextLines.c stands in front of the recording. */
#ifndef ORLIX_PDF_GLUE_H
#define ORLIX_PDF_GLUE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ORLIX_PDF_OK = 0,
    ORLIX_PDF_NOT_PDF, /* the file cannot be opened as a PDF */
    ORLIX_PDF_LOCKED,  /* encrypted, and the empty password does not open it */
    ORLIX_PDF_MISSING, /* no such page, or it cannot be loaded */
    ORLIX_PDF_FAILED,  /* drawing or opening failed (memory, broken content MuPDF gave up on) */
    ORLIX_PDF_STOPPED, /* stopped midway by orlix_pdf_stop */
    ORLIX_PDF_TOO_BIG  /* the page needs more memory than orlix_pdf_set_memory_limit allows */
};

typedef struct orlix_pdf orlix_pdf;           /* an open document and its MuPDF context */
typedef struct orlix_pdf_page orlix_pdf_page; /* one page recorded as a display list */

/* Receives every message MuPDF would otherwise print; may be called from any band thread. */
typedef void (*orlix_pdf_log_fn)(void* user, const char* line);

int orlix_pdf_open(const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf** out);

/* The same file opened again beside `original`, to be drawn on one thread at a time only (its calls
   may move from thread to thread, each after the last has returned): MuPDF's locks are left out, as
   nothing shares them. The large blocks MuPDF gives back are kept in one store with the original's. */
int orlix_pdf_open_copy(orlix_pdf* original, const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf** out);
void orlix_pdf_close(orlix_pdf* pdf);
int orlix_pdf_page_count(orlix_pdf* pdf);

/* The crop box of 0-based page `index` in PDF user space, normalised (x0 <= x1, y0 <= y1)
   and intersected with the media box, plus the raw /Rotate value. A present but empty
   crop box stays empty. */
int orlix_pdf_page_box(orlix_pdf* pdf, int index, double box[4], int* rotate);

/* Records the page once. *needs_rgb is set when the page holds images or shadings in a
   colour space other than gray or RGB: drawn straight to gray, MuPDF's own conversion
   of those comes out far too dark, so such pages are drawn in RGB. */
int orlix_pdf_load_page(orlix_pdf* pdf, int index, orlix_pdf_page** out, int* needs_rgb);
void orlix_pdf_drop_page(orlix_pdf* pdf, orlix_pdf_page* page);

/* Sets no_cut[y] (height entries) for every row y that must not start a band because an
   image, shading, slanted or curved edge, or large glyph drawn under `ctm` spans it;
   no_cut[0] is never looked at. */
void orlix_pdf_mark_uncut_rows(orlix_pdf_page* page, const double ctm[6], int height, unsigned char* no_cut);

/* What the recorded page draws: glyphs of its text, path items (fills, strokes and path
   clips) and pictures (images, image masks and shadings). */
void orlix_pdf_page_mix(const orlix_pdf_page* page, int* glyphs, int* paths, int* pictures);

/* Frees the large blocks kept idle for reuse by the document and its copies. */
void orlix_pdf_let_go_kept(orlix_pdf* pdf);

/* 0 when the resources of page `index` (0-based), and those of the forms it draws two levels down,
   hold no image; 1 when they do, or the page cannot be looked at. Reads the page's dictionaries only:
   an image written into the content itself is not seen. */
int orlix_pdf_page_shows_images(orlix_pdf* pdf, int index);

/* Draws rows [y0, y1) of the page into `gray` (width bytes a row, `stride` apart), with
   `ctm` (a b c d e f) taking PDF user space to bitmap pixels, y downwards. When `rgb`
   is given (3 x width x (y1 - y0) bytes) the band is drawn in RGB there and converted; `gray` may
   then be the same memory with `stride` equal to `width` (each gray row lands at or before the RGB
   bytes it comes from, which are read first).
   Safe to call from several threads at once for disjoint bands of the same page. */
int orlix_pdf_draw_band(orlix_pdf* pdf, orlix_pdf_page* page, const double ctm[6], int width, int y0, int y1,
                        unsigned char* gray, ptrdiff_t stride, unsigned char* rgb);

/* The same for the pixels [x0, x1) x [y0, y1) of a larger bitmap, `gray` pointing at pixel (x0, y0)
   and `rgb` holding 3 x (x1 - x0) x (y1 - y0) bytes: nothing outside the window is drawn or written. */
int orlix_pdf_draw_window(orlix_pdf* pdf, orlix_pdf_page* page, const double ctm[6], int x0, int x1, int y0, int y1,
                          unsigned char* gray, ptrdiff_t stride, unsigned char* rgb);

/* Clips to upright rectangles are drawn as windows onto the band (on, as opened) or as MuPDF's
   masks (off): the same pixels either way, the masks slower and band-sized. For comparing the two. */
void orlix_pdf_set_rect_windows(orlix_pdf* pdf, int on);

/* Filled text of several lines is recorded as a fill a line (on, as opened) or as the page has
   it (off), for pages loaded from then on: the same pixels either way, a band of a long paragraph
   slower. For comparing the two. */
void orlix_pdf_set_text_lines(orlix_pdf* pdf, int on);

/* Loading and drawing a page may be stopped midway. The most memory MuPDF may hold for the
   document at once, in bytes (0, the start: no limit); an allocation beyond it is refused and
   the page being loaded or drawn ends with ORLIX_PDF_TOO_BIG. */
void orlix_pdf_set_memory_limit(orlix_pdf* pdf, size_t bytes);

/* The memory MuPDF holds for the document now, in bytes. */
size_t orlix_pdf_memory(orlix_pdf* pdf);

/* The most memory MuPDF has held for the document at once since the last call (or since it was
   opened), in bytes; from now on the count starts again from what it holds now. */
size_t orlix_pdf_reset_peak(orlix_pdf* pdf);

/* Asks the page being loaded or drawn to stop soon: its calls end with ORLIX_PDF_STOPPED, as do
   any begun before orlix_pdf_resume. Safe from any thread at any time, also from a callback
   that must not wait long: it takes one short lock of its own. */
void orlix_pdf_stop(orlix_pdf* pdf);

/* Clears a stop and a refused allocation, before the next page. */
void orlix_pdf_resume(orlix_pdf* pdf);

#ifdef __cplusplus
}
#endif

#endif
