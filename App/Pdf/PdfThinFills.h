/* Marks thinner than a printer pixel kept on the page (inside the PDF glue: C, MuPDF types). */
#ifndef ORLIX_PDF_THIN_FILLS_H
#define ORLIX_PDF_THIN_FILLS_H

#include <mupdf/fitz.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The thinnest mark drawn, in device pixels. Drawn by the centre-of-pixel rule, a mark covers the
   pixels whose centres it holds, and one thinner than a pixel may hold none in a row or column it
   crosses. Widened to just over a pixel about its middle, it holds at least one in every row (or
   column) it crosses, whatever its angle and position; marks already wider are drawn as they are.
   Strokes get it as MuPDF's minimum line width, filled quadrilaterals from the device below. */
#define ORLIX_PDF_MIN_LINE_PX 1.01f

/* The rule for one filled quadrilateral, its corners `q` in device pixels, in order round it: when
   it is convex and thinner than ORLIX_PDF_MIN_LINE_PX across either pair of opposite sides, those
   sides are moved apart about its middle until it is that thick, first across its longer sides
   (a rule's thickness), then across the shorter (its length, for a speck). Returns 1 when it moved
   a corner. A rule keeps its length and its slant; a mark a pixel or more across is left alone.
   Anything that fills quadrilaterals itself, bypassing the device below, must apply this first. */
int glue_thin_widen_quad(fz_point q[4]);

/* A device in front of `target` that hands on every call, except that a filled path some of whose
   subpaths are such thin quadrilaterals (rectangles, or four corners joined by straight lines)
   goes on with those subpaths widened by glue_thin_widen_quad under the call's transform; every
   other subpath goes on exactly as it was. A thin slit cut into a shape is widened alike, so it
   shows as a white line, as a thin white fill does. Close it before `target`; it never closes or
   drops `target`. */
fz_device* glue_thin_new_device(fz_context* ctx, fz_device* target);

#ifdef __cplusplus
}
#endif

#endif
