/* Filled text split into lines as the page is recorded: a device that hands on every call but
   filled text, which it hands on a line at a time. */
#include "PdfTextLines.h"
#include "PdfForward.h"

/* Lines of fewer glyphs than this on average (text set along a slant or a curve, each glyph on a
   line of its own) are not worth a fill each. */
#define GLUE_GLYPHS_PER_LINE 4

/* The end of the line that starts at item `i` of `span`: the glyphs after it on the same baseline. */
static int glue_lines_end(const fz_text_span* span, int i) {
    int j = i + 1;
    while (j < span->len && span->items[j].y == span->items[i].y) j++;
    return j;
}

static void glue_lines_fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                                 const float* color, float alpha, fz_color_params params) {
    fz_device* target = ((glue_forward_device*)dev)->target;
    const fz_text_span* span;
    int glyphs = 0, lines = 0, i, k;
    fz_text* line = NULL;

    for (span = text->head; span; span = span->next)
        for (i = 0; i < span->len; i = glue_lines_end(span, i)) lines++, glyphs += glue_lines_end(span, i) - i;
    if (lines < 2 || glyphs < lines * GLUE_GLYPHS_PER_LINE) {
        fz_fill_text(ctx, target, text, ctm, cs, color, alpha, params);
        return;
    }
    fz_var(line);
    fz_try(ctx) {
        for (span = text->head; span; span = span->next) {
            for (i = 0; i < span->len;) {
                const int end = glue_lines_end(span, i);
                line = fz_new_text(ctx);
                for (k = i; k < end; k++) {
                    fz_matrix trm = span->trm;
                    trm.e = span->items[k].x;
                    trm.f = span->items[k].y;
                    fz_show_glyph(ctx, line, span->font, trm, span->items[k].gid, span->items[k].ucs, span->wmode,
                                  span->bidi_level, (fz_bidi_direction)span->markup_dir,
                                  (fz_text_language)span->language);
                }
                fz_fill_text(ctx, target, line, ctm, cs, color, alpha, params);
                fz_drop_text(ctx, line);
                line = NULL;
                i = end;
            }
        }
    }
    fz_catch(ctx) {
        fz_drop_text(ctx, line);
        fz_rethrow(ctx);
    }
}

fz_device* glue_lines_new_device(fz_context* ctx, fz_device* target) {
    glue_forward_device* d = fz_new_derived_device(ctx, glue_forward_device);
    d->target = target;
    glue_forward_all(d);
    d->super.fill_text = glue_lines_fill_text;
    return &d->super;
}
