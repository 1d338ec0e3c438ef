/* Text recorded line by line (inside the PDF glue: C, MuPDF types). */
#ifndef ORLIX_PDF_TEXT_LINES_H
#define ORLIX_PDF_TEXT_LINES_H

#include <mupdf/fitz.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A device in front of `target` (a display list being recorded) that hands on every call, except
   that filled text of several lines goes on as one fill a line. A band replays the whole list and
   skips what lies outside it, a fill at a time: a paragraph kept as one fill has every glyph of it
   looked up for every band it touches, a line only for the bands it is in. The glyphs, their order
   and paint are the same. Close it before `target`; it never closes or drops `target`. */
fz_device* glue_lines_new_device(fz_context* ctx, fz_device* target);

#ifdef __cplusplus
}
#endif

#endif
