/* Upright rectangular clips drawn as windows onto the band, and small shapes through strips of a
   window's rows, inside the PDF glue (C, MuPDF types). */
#ifndef ORLIX_PDF_RECT_CLIP_H
#define ORLIX_PDF_RECT_CLIP_H

#include <mupdf/fitz.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A device in front of `draw`, a draw device on `dest` made with the identity transform. It hands
   every call on to `draw`, except that a clip to an upright rectangle, met where nothing else is
   open, is not drawn as a mask: what it encloses goes to a second draw device on `dest` whose
   bounds are the pixels the clip covers, until the clip is popped. A clip mask copies the band
   under it, is drawn, and is painted back through the mask, three passes over its area; the
   window draws the same pixels in none. A shape filled or stroked where nothing is open, lying
   wholly within 64 rows of the window (or of `dest`), goes to a draw device on a strip of 128 of
   its rows, the same pixels for a fraction of the scan conversion. Close it before `draw`; it never
   closes or drops `draw`. */
fz_device* glue_rect_new_device(fz_context* ctx, fz_device* draw, fz_pixmap* dest);

/* The pixels an upright rectangle `r` (device space) covers under a centre-of-pixel rule, in
   `out`: a pixel is covered when its centre lies inside. Returns 0 when an edge lies within 1/128
   pixel of a row or column of centres, where the rule could go either way: such a clip is left to
   MuPDF. */
int glue_rect_pixels(fz_rect r, fz_irect* out);

/* The same cut to the pixels `within`, which also answers when an edge too near the centres lies
   outside `within`, every answer it could have cut away. */
int glue_rect_pixels_within(fz_rect r, fz_irect within, fz_irect* out);

#ifdef __cplusplus
}
#endif

#endif
