/* A device that hands every call on to another, for devices that change only a few of them
   (inside the PDF glue: C, MuPDF types). */
#ifndef ORLIX_PDF_FORWARD_H
#define ORLIX_PDF_FORWARD_H

#include <mupdf/fitz.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    fz_device super;
    fz_device* target; /* where calls go; a derived device may change it between calls */
} glue_forward_device;

/* Sets every drawing call of `dev` (all but close and drop) to hand it on to `dev->target`. */
void glue_forward_all(glue_forward_device* dev);

#ifdef __cplusplus
}
#endif

#endif
