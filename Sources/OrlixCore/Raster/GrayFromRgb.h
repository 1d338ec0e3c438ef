/* RGB pixels to gray by MuPDF's fast weighting, so that a band drawn through RGB comes out as one
   drawn straight to gray would: for C code (the PDF glue) and C++ alike. */
#ifndef ORLIX_GRAY_FROM_RGB_H
#define ORLIX_GRAY_FROM_RGB_H

#ifdef __cplusplus
extern "C" {
#endif

/* gray[x] = ((r + 1) 77 + (g + 1) 150 + (b + 1) 28) >> 8 for `width` pixels of 3 bytes each. `gray`
   may be the memory of `rgb` itself (each gray byte lands at or before the RGB bytes it comes from,
   which are read first). */
void orlix_gray_from_rgb(const unsigned char* rgb, unsigned char* gray, int width);

#ifdef __cplusplus
}
#endif

#endif
