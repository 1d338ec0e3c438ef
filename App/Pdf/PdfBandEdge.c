/* What lies just outside a band, but for fills, is left out as the display list would leave it out
   were it run over the band alone. */
#include "PdfBandEdge.h"
#include "PdfForward.h"

typedef struct {
    glue_forward_device base; /* its target: `next`, or `nothing` while something is left out */
    fz_device* next;          /* the device every call goes to */
    fz_device* nothing;       /* a device that draws nothing */
    fz_rect band;
    int left_out; /* clips, masks and groups begun since the one being left out, itself included */
} glue_edge_device;

/* Leaves out what begins here when `outside`, and everything until it ends. */
static fz_device* glue_edge_begin(glue_edge_device* d, int outside) {
    if (d->left_out || outside) {
        d->left_out++;
        d->base.target = d->nothing;
        return NULL;
    }
    return d->next;
}

/* The end of a clip or a group: handed on, unless what it ends was left out. */
static fz_device* glue_edge_end(glue_edge_device* d) {
    if (!d->left_out) return d->next;
    if (--d->left_out == 0) d->base.target = d->next;
    return NULL;
}

/* MuPDF's display list leaves out a clip, mask or group whose area meets the band in no area, and
   text clips whose area meets it in nothing at all. */
static int glue_edge_misses(glue_edge_device* d, fz_rect area) {
    return fz_is_empty_rect(fz_intersect_rect(area, d->band));
}

static int glue_edge_text_misses(glue_edge_device* d, fz_rect area) {
    return !fz_is_valid_rect(fz_intersect_rect(area, d->band));
}

static void glue_edge_clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                                fz_rect scissor) {
    glue_edge_device* d = (glue_edge_device*)dev;
    fz_device* to = glue_edge_begin(d, glue_edge_misses(d, scissor));
    if (to) fz_clip_path(ctx, to, path, even_odd, ctm, scissor);
}

static void glue_edge_clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                                       const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    glue_edge_device* d = (glue_edge_device*)dev;
    fz_device* to = glue_edge_begin(d, glue_edge_misses(d, scissor));
    if (to) fz_clip_stroke_path(ctx, to, path, stroke, ctm, scissor);
}

static void glue_edge_clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    glue_edge_device* d = (glue_edge_device*)dev;
    fz_device* to = glue_edge_begin(d, glue_edge_text_misses(d, scissor));
    if (to) fz_clip_text(ctx, to, text, ctm, scissor);
}

static void glue_edge_clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                                       const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    glue_edge_device* d = (glue_edge_device*)dev;
    fz_device* to = glue_edge_begin(d, glue_edge_text_misses(d, scissor));
    if (to) fz_clip_stroke_text(ctx, to, text, stroke, ctm, scissor);
}

static void glue_edge_clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                                      fz_rect scissor) {
    glue_edge_device* d = (glue_edge_device*)dev;
    fz_device* to = glue_edge_begin(d, glue_edge_misses(d, scissor));
    if (to) fz_clip_image_mask(ctx, to, image, ctm, scissor);
}

static void glue_edge_begin_mask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
                                 const float* bc, fz_color_params params) {
    glue_edge_device* d = (glue_edge_device*)dev;
    fz_device* to = glue_edge_begin(d, glue_edge_misses(d, area));
    if (to) fz_begin_mask(ctx, to, area, luminosity, cs, bc, params);
}

/* A mask's end turns it into a clip, which the pop of that clip ends. */
static void glue_edge_end_mask(fz_context* ctx, fz_device* dev) {
    glue_edge_device* d = (glue_edge_device*)dev;
    if (!d->left_out) fz_end_mask(ctx, d->next);
}

static void glue_edge_pop_clip(fz_context* ctx, fz_device* dev) {
    fz_device* to = glue_edge_end((glue_edge_device*)dev);
    if (to) fz_pop_clip(ctx, to);
}

static void glue_edge_begin_group(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                                  int knockout, int blendmode, float alpha) {
    glue_edge_device* d = (glue_edge_device*)dev;
    fz_device* to = glue_edge_begin(d, glue_edge_misses(d, area));
    if (to) fz_begin_group(ctx, to, area, cs, isolated, knockout, blendmode, alpha);
}

static void glue_edge_end_group(fz_context* ctx, fz_device* dev) {
    fz_device* to = glue_edge_end((glue_edge_device*)dev);
    if (to) fz_end_group(ctx, to);
}

static void glue_edge_close_device(fz_context* ctx, fz_device* dev) {
    fz_close_device(ctx, ((glue_edge_device*)dev)->nothing);
}

static void glue_edge_drop_device(fz_context* ctx, fz_device* dev) {
    glue_edge_device* d = (glue_edge_device*)dev;
    fz_drop_device(ctx, d->nothing);
    d->nothing = NULL;
}

fz_device* glue_edge_new_device(fz_context* ctx, fz_device* target, fz_rect band) {
    fz_device* nothing = fz_new_device_of_size(ctx, sizeof(fz_device));
    glue_edge_device* d = NULL;
    fz_try(ctx) d = fz_new_derived_device(ctx, glue_edge_device);
    fz_catch(ctx) {
        fz_drop_device(ctx, nothing);
        fz_rethrow(ctx);
    }
    d->base.target = target;
    glue_forward_all(&d->base);
    d->next = target;
    d->nothing = nothing;
    d->band = band;
    d->base.super.clip_path = glue_edge_clip_path;
    d->base.super.clip_stroke_path = glue_edge_clip_stroke_path;
    d->base.super.clip_text = glue_edge_clip_text;
    d->base.super.clip_stroke_text = glue_edge_clip_stroke_text;
    d->base.super.clip_image_mask = glue_edge_clip_image_mask;
    d->base.super.begin_mask = glue_edge_begin_mask;
    d->base.super.end_mask = glue_edge_end_mask;
    d->base.super.pop_clip = glue_edge_pop_clip;
    d->base.super.begin_group = glue_edge_begin_group;
    d->base.super.end_group = glue_edge_end_group;
    d->base.super.close_device = glue_edge_close_device;
    d->base.super.drop_device = glue_edge_drop_device;
    return &d->base.super;
}
