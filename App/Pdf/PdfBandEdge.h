/* Clips, masks and groups beside a band left out of it (inside the PDF glue: C, MuPDF types). */
#ifndef ORLIX_PDF_BAND_EDGE_H
#define ORLIX_PDF_BAND_EDGE_H

#include <mupdf/fitz.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A band's drawing is run over what lies within a pixel of the band, so that a thin fill widened as
   it is drawn may reach the band's pixels from just outside. A clip, a mask or a group from there
   must not reach MuPDF's draw device: a clip that covers no row of the band leaves it an empty clip
   area, and the next shape filled in it is written far outside its buffers. This device in front
   of `target` hands on every call, but a clip (of a path, a stroke, text or an image mask), a mask
   or a group whose area does not meet `band` (device space), tested as MuPDF's display list tests
   what it runs, is left out with everything drawn inside it, until it ends. Close it before
   `target`; it never closes or drops `target`. */
fz_device* glue_edge_new_device(fz_context* ctx, fz_device* target, fz_rect band);

#ifdef __cplusplus
}
#endif

#endif
