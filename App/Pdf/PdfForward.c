/* The forwarding device: every drawing call handed on unchanged to the device's target. */
#include "PdfForward.h"

/* Relays MuPDF device calls to a second device, so that a device built on top replaces just the
   hooks it cares about. A call enters through a hook that `glue_forward_all` installed, looks up
   the target and goes out again through the public fz_ function with the same arguments. No state
   is kept here: nesting of clips, masks, groups and tiles is left to the target, so opening and
   closing calls must reach it in pairs. The cast below works because `super` is the first member
   of `glue_forward_device`, and as `target` is read afresh on each call, a change made between two
   calls takes effect at once. */
#define TARGET(dev) (((glue_forward_device*)(dev))->target)

/* Goes through `fz_fill_path` rather than the target's own function pointer, because the public
   function copes with a hook the target leaves NULL. An error thrown by the target jumps straight
   out through this frame, which holds nothing that needs releasing. */
static void glue_forward_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                                   fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_fill_path(ctx, TARGET(dev), path, even_odd, ctm, cs, color, alpha, params);
}

static void glue_forward_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                                     const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                                     const float* color, float alpha, fz_color_params params) {
    fz_stroke_path(ctx, TARGET(dev), path, stroke, ctm, cs, color, alpha, params);
}

/* Opens a clip on the target that stays in force until the matching pop. A derived device that
   swallows or redirects a clip has to treat its pop the same way, or the target's clip stack goes
   out of step. */
static void glue_forward_clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                                   fz_rect scissor) {
    fz_clip_path(ctx, TARGET(dev), path, even_odd, ctm, scissor);
}

static void glue_forward_clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                                          const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    fz_clip_stroke_path(ctx, TARGET(dev), path, stroke, ctm, scissor);
}

static void glue_forward_fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                                   fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_fill_text(ctx, TARGET(dev), text, ctm, cs, color, alpha, params);
}

static void glue_forward_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                                     const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                                     const float* color, float alpha, fz_color_params params) {
    fz_stroke_text(ctx, TARGET(dev), text, stroke, ctm, cs, color, alpha, params);
}

static void glue_forward_clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                                   fz_rect scissor) {
    fz_clip_text(ctx, TARGET(dev), text, ctm, scissor);
}

static void glue_forward_clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                                          const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    fz_clip_stroke_text(ctx, TARGET(dev), text, stroke, ctm, scissor);
}

/* Invisible text leaves no mark on a bitmap, but is still passed on for targets that read text
   instead of drawing it. */
static void glue_forward_ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    fz_ignore_text(ctx, TARGET(dev), text, ctm);
}

/* No colour is passed, since the shading carries its own. */
static void glue_forward_fill_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                                    fz_color_params params) {
    fz_fill_shade(ctx, TARGET(dev), shade, ctm, alpha, params);
}

static void glue_forward_fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                                    fz_color_params params) {
    fz_fill_image(ctx, TARGET(dev), image, ctm, alpha, params);
}

static void glue_forward_fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                                         fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_fill_image_mask(ctx, TARGET(dev), image, ctm, cs, color, alpha, params);
}

static void glue_forward_clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                                         fz_rect scissor) {
    fz_clip_image_mask(ctx, TARGET(dev), image, ctm, scissor);
}

/* One pop serves all five kinds of clip above and also a finished mask; it carries no hint of
   which one it ends, so the order of calls alone decides. */
static void glue_forward_pop_clip(fz_context* ctx, fz_device* dev) { fz_pop_clip(ctx, TARGET(dev)); }

/* What is drawn from here to `end_mask` shapes the mask and is not painted itself. A nonzero
   `luminosity` takes the mask from brightness, with `bc` as the backdrop colour, and zero takes it
   from alpha. */
static void glue_forward_begin_mask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
                                    const float* bc, fz_color_params params) {
    fz_begin_mask(ctx, TARGET(dev), area, luminosity, cs, bc, params);
}

/* Ends the drawing of the mask, not its effect: the mask now acts as a clip on what follows until
   a `pop_clip`. The full order is begin_mask, mask content, end_mask, masked content, pop_clip. */
static void glue_forward_end_mask(fz_context* ctx, fz_device* dev) { fz_end_mask(ctx, TARGET(dev)); }

static void glue_forward_begin_group(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                                     int knockout, int blendmode, float alpha) {
    fz_begin_group(ctx, TARGET(dev), area, cs, isolated, knockout, blendmode, alpha);
}

static void glue_forward_end_group(fz_context* ctx, fz_device* dev) { fz_end_group(ctx, TARGET(dev)); }

/* The result must be returned: nonzero says the target already holds this tile, known by `id`, so
   the caller can skip its contents and go on to `end_tile`. With zero returned regardless, a
   cached tile would have its contents run again. */
static int glue_forward_begin_tile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep,
                                   float ystep, fz_matrix ctm, int id) {
    return fz_begin_tile_id(ctx, TARGET(dev), area, view, xstep, ystep, ctm, id);
}

static void glue_forward_end_tile(fz_context* ctx, fz_device* dev) { fz_end_tile(ctx, TARGET(dev)); }

static void glue_forward_render_flags(fz_context* ctx, fz_device* dev, int set, int clear) {
    fz_render_flags(ctx, TARGET(dev), set, clear);
}

static void glue_forward_set_default_colorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* defaults) {
    fz_set_default_colorspaces(ctx, TARGET(dev), defaults);
}

static void glue_forward_begin_layer(fz_context* ctx, fz_device* dev, const char* name) {
    fz_begin_layer(ctx, TARGET(dev), name);
}

static void glue_forward_end_layer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, TARGET(dev)); }

/* Call this before a derived device installs its own hooks, since it overwrites every field listed
   here. A hook left NULL makes MuPDF drop that call silently. Closing or dropping the forwarding
   device does not reach the target, whose owner closes and drops it separately, after the devices
   in front of it, which may still send it calls as they close. */
void glue_forward_all(glue_forward_device* dev) {
    fz_device* d = &dev->super;
    d->fill_path = glue_forward_fill_path;
    d->stroke_path = glue_forward_stroke_path;
    d->clip_path = glue_forward_clip_path;
    d->clip_stroke_path = glue_forward_clip_stroke_path;
    d->fill_text = glue_forward_fill_text;
    d->stroke_text = glue_forward_stroke_text;
    d->clip_text = glue_forward_clip_text;
    d->clip_stroke_text = glue_forward_clip_stroke_text;
    d->ignore_text = glue_forward_ignore_text;
    d->fill_shade = glue_forward_fill_shade;
    d->fill_image = glue_forward_fill_image;
    d->fill_image_mask = glue_forward_fill_image_mask;
    d->clip_image_mask = glue_forward_clip_image_mask;
    d->pop_clip = glue_forward_pop_clip;
    d->begin_mask = glue_forward_begin_mask;
    d->end_mask = glue_forward_end_mask;
    d->begin_group = glue_forward_begin_group;
    d->end_group = glue_forward_end_group;
    d->begin_tile = glue_forward_begin_tile;
    d->end_tile = glue_forward_end_tile;
    d->render_flags = glue_forward_render_flags;
    d->set_default_colorspaces = glue_forward_set_default_colorspaces;
    d->begin_layer = glue_forward_begin_layer;
    d->end_layer = glue_forward_end_layer;
}
