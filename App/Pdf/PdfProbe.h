/* The probe of a recorded page, inside the PDF glue (C, MuPDF types): what the page draws and
   where a band edge must not cut it. */
#ifndef ORLIX_PDF_PROBE_H
#define ORLIX_PDF_PROBE_H

#include <mupdf/fitz.h>

/* Glyphs larger than this many pixels may be filled as paths instead of cached bitmaps
   (MuPDF's glyph cache stops somewhat above it). */
#define ORLIX_PDF_PATH_GLYPH_PX 200.0f

/* An area (page space) that a band edge must not cross. Text is drawn from cached glyph
   bitmaps unless its glyphs are large, when they are filled as paths; `glyph_size` > 0 marks
   text, whose area only counts when its glyphs come out that large. */
typedef struct {
    fz_rect area;
    float glyph_size; /* glyph size in page units; 0 for anything else */
} glue_area;

typedef struct {
    int needs_rgb;    /* images or shadings in a colour space other than gray or RGB */
    glue_area* areas; /* areas a band edge must not cross (malloc'd; the holder frees) */
    int count;
    int no_cuts;                 /* the page must be drawn in one piece */
    int glyphs, paths, pictures; /* drawn glyphs, path items, images and shadings */
} glue_probe_result;

/* Runs the probe over the recorded page `list` (page space) into `out`. Throws as MuPDF does
   (memory, a stop through `cookie`), leaving `out` empty. */
void glue_probe_page(fz_context* ctx, fz_display_list* list, fz_cookie* cookie, glue_probe_result* out);

#endif
