/* The probe: a device run over a recorded page before it is drawn, which finds what the page
   draws, whether it needs RGB, and where a band edge may not cut it. */
#include "PdfProbe.h"

#include <stdlib.h>
#include <string.h>

/* Looks through a recorded page for two things: colour that the straight gray path would
   spoil, and the areas a band edge must not cross. MuPDF paints images (and image masks
   and shadings) row by row from the top of the clipped area with stepped coordinates, so
   the same image cut by a band edge comes out a little different; uncut, it comes out the
   same. Paths are alike: a slanted or curved edge is clipped to the band and then stepped
   from where the band cuts it, so a cut shifts its pixels all the way down the band; only
   upright and level edges come out the same however they are cut. Patterns are drawn
   through tiles clipped to the band: such a page is never cut. */
typedef struct {
    fz_device super;
    glue_probe_result found;
    int capacity; /* of found.areas */
} glue_probe_device;

/* The paint of a fill or stroke does not change where it may be cut. */
#define PROBE_IGNORE_PAINT(cs, color, alpha, params) ((void)(cs), (void)(color), (void)(alpha), (void)(params))

static int glue_probe_plain_colour(fz_context* ctx, fz_colorspace* cs) {
    return !cs || fz_colorspace_is_gray(ctx, cs) || fz_colorspace_is_rgb(ctx, cs);
}

static int glue_probe_touching(fz_rect a, fz_rect b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

static void glue_probe_keep(glue_probe_device* probe, fz_rect area, float glyph_size) {
    glue_area* last = probe->found.count ? &probe->found.areas[probe->found.count - 1] : NULL;
    /* Consecutive pieces of one outline touch: one area holds them all, so a page of
       curves keeps a short list. */
    if (last && glyph_size == 0 && last->glyph_size == 0 && glue_probe_touching(last->area, area)) {
        last->area = fz_union_rect(last->area, area);
        return;
    }
    if (probe->found.count == probe->capacity) {
        int capacity = probe->capacity ? 2 * probe->capacity : 16;
        glue_area* grown = (glue_area*)realloc(probe->found.areas, sizeof(glue_area) * (size_t)capacity);
        if (!grown) {
            probe->found.no_cuts = 1;
            return;
        }
        probe->found.areas = grown;
        probe->capacity = capacity;
    }
    probe->found.areas[probe->found.count].area = area;
    probe->found.areas[probe->found.count].glyph_size = glyph_size;
    probe->found.count++;
}

static void glue_probe_keep_whole(glue_probe_device* probe, fz_rect area) { glue_probe_keep(probe, area, 0); }

/* Walks a path in page space and keeps the areas whose edges a cut would shift: every
   slanted or curved segment, and for a stroke also every corner and end, whose joins and
   caps may be slanted or round however the segments run. */
typedef struct {
    glue_probe_device* probe;
    fz_matrix ctm;
    float reach; /* how far a stroke reaches out from its centre line; 0 for a fill */
    int stroke;
    int whole_lines; /* dashes with round or pointed ends: even upright lines are at risk */
    fz_point start, at;
    int open; /* a subpath is under way */
} glue_probe_walk;

static fz_rect glue_probe_around(fz_rect r, float reach) {
    r.x0 -= reach;
    r.y0 -= reach;
    r.x1 += reach;
    r.y1 += reach;
    return r;
}

static void glue_probe_walk_corner(glue_probe_walk* w, fz_point p) {
    if (w->stroke) glue_probe_keep_whole(w->probe, glue_probe_around(fz_make_rect(p.x, p.y, p.x, p.y), w->reach));
}

static void glue_probe_walk_segment(glue_probe_walk* w, fz_point a, fz_point b) {
    if (w->whole_lines || (a.x != b.x && a.y != b.y)) {
        fz_rect r = fz_make_rect(fz_min(a.x, b.x), fz_min(a.y, b.y), fz_max(a.x, b.x), fz_max(a.y, b.y));
        glue_probe_keep_whole(w->probe, glue_probe_around(r, w->reach));
    }
}

/* A fill closes every subpath, a stroke only those it is told to close. */
static void glue_probe_walk_end_subpath(glue_probe_walk* w, int close) {
    if (!w->open) return;
    if (close || !w->stroke) glue_probe_walk_segment(w, w->at, w->start);
    glue_probe_walk_corner(w, w->at);
    w->open = 0;
}

static void glue_probe_walk_moveto(fz_context* ctx, void* arg, float x, float y) {
    glue_probe_walk* w = (glue_probe_walk*)arg;
    (void)ctx;
    glue_probe_walk_end_subpath(w, 0);
    w->start = w->at = fz_transform_point_xy(x, y, w->ctm);
    w->open = 1;
    glue_probe_walk_corner(w, w->at);
}

static void glue_probe_walk_lineto(fz_context* ctx, void* arg, float x, float y) {
    glue_probe_walk* w = (glue_probe_walk*)arg;
    fz_point p = fz_transform_point_xy(x, y, w->ctm);
    (void)ctx;
    glue_probe_walk_segment(w, w->at, p);
    w->at = p;
    w->open = 1;
    glue_probe_walk_corner(w, p);
}

static void glue_probe_walk_curveto(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2, float x3,
                                    float y3) {
    glue_probe_walk* w = (glue_probe_walk*)arg;
    fz_point c1 = fz_transform_point_xy(x1, y1, w->ctm);
    fz_point c2 = fz_transform_point_xy(x2, y2, w->ctm);
    fz_point p = fz_transform_point_xy(x3, y3, w->ctm);
    fz_rect r = fz_make_rect(w->at.x, w->at.y, w->at.x, w->at.y);
    (void)ctx;
    r = fz_include_point_in_rect(r, c1);
    r = fz_include_point_in_rect(r, c2);
    r = fz_include_point_in_rect(r, p);
    glue_probe_keep_whole(w->probe, glue_probe_around(r, w->reach));
    w->at = p;
    w->open = 1;
    glue_probe_walk_corner(w, p);
}

static void glue_probe_walk_closepath(fz_context* ctx, void* arg) {
    glue_probe_walk* w = (glue_probe_walk*)arg;
    fz_point start = w->start;
    (void)ctx;
    glue_probe_walk_end_subpath(w, 1);
    /* Drawing may go on from the start of the closed subpath. */
    w->at = start;
}

static void glue_probe_outline(fz_context* ctx, glue_probe_device* probe, const fz_path* path,
                               const fz_stroke_state* stroke, fz_matrix ctm) {
    static const fz_path_walker walker = {glue_probe_walk_moveto,
                                          glue_probe_walk_lineto,
                                          glue_probe_walk_curveto,
                                          glue_probe_walk_closepath,
                                          NULL,
                                          NULL,
                                          NULL,
                                          NULL};
    glue_probe_walk w;
    memset(&w, 0, sizeof w);
    w.probe = probe;
    w.ctm = ctm;
    if (stroke) {
        fz_rect r = fz_adjust_rect_for_stroke(ctx, fz_make_rect(0, 0, 0, 0), stroke, ctm);
        w.stroke = 1;
        w.reach = fz_max(fz_max(-r.x0, r.x1), fz_max(-r.y0, r.y1));
        w.whole_lines =
            stroke->dash_len > 0 && (stroke->dash_cap == FZ_LINECAP_ROUND || stroke->dash_cap == FZ_LINECAP_TRIANGLE);
    }
    probe->found.paths++;
    fz_walk_path(ctx, path, &walker, &w);
    glue_probe_walk_end_subpath(&w, 0);
}

static void glue_probe_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                                 fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    (void)even_odd;
    PROBE_IGNORE_PAINT(cs, color, alpha, params);
    glue_probe_outline(ctx, (glue_probe_device*)dev, path, NULL, ctm);
}

static void glue_probe_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                                   fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                                   fz_color_params params) {
    PROBE_IGNORE_PAINT(cs, color, alpha, params);
    glue_probe_outline(ctx, (glue_probe_device*)dev, path, stroke, ctm);
}

static void glue_probe_clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                                 fz_rect scissor) {
    (void)even_odd;
    (void)scissor;
    glue_probe_outline(ctx, (glue_probe_device*)dev, path, NULL, ctm);
}

static void glue_probe_clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                                        const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    (void)scissor;
    glue_probe_outline(ctx, (glue_probe_device*)dev, path, stroke, ctm);
}

static void glue_probe_text(fz_context* ctx, glue_probe_device* probe, const fz_text* text,
                            const fz_stroke_state* stroke, fz_matrix ctm) {
    const fz_text_span* span;
    float size = 0;
    for (span = text->head; span; span = span->next) {
        size = fz_max(size, fz_matrix_expansion(fz_concat(span->trm, ctm)));
        probe->found.glyphs += span->len;
    }
    if (size > 0) glue_probe_keep(probe, fz_bound_text(ctx, text, stroke, ctm), size);
}

static void glue_probe_fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                                 const float* color, float alpha, fz_color_params params) {
    PROBE_IGNORE_PAINT(cs, color, alpha, params);
    glue_probe_text(ctx, (glue_probe_device*)dev, text, NULL, ctm);
}

static void glue_probe_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                                   fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                                   fz_color_params params) {
    PROBE_IGNORE_PAINT(cs, color, alpha, params);
    glue_probe_text(ctx, (glue_probe_device*)dev, text, stroke, ctm);
}

static void glue_probe_clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    (void)scissor;
    glue_probe_text(ctx, (glue_probe_device*)dev, text, NULL, ctm);
}

static void glue_probe_clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                                        const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    (void)scissor;
    glue_probe_text(ctx, (glue_probe_device*)dev, text, stroke, ctm);
}

static void glue_probe_fill_image(fz_context* ctx, fz_device* dev, fz_image* img, fz_matrix ctm, float alpha,
                                  fz_color_params params) {
    glue_probe_device* probe = (glue_probe_device*)dev;
    (void)alpha;
    (void)params;
    if (!glue_probe_plain_colour(ctx, img->colorspace)) probe->found.needs_rgb = 1;
    probe->found.pictures++;
    glue_probe_keep_whole(probe, fz_transform_rect(fz_unit_rect, ctm));
}

static void glue_probe_fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* img, fz_matrix ctm, fz_colorspace* cs,
                                       const float* color, float alpha, fz_color_params params) {
    (void)ctx;
    (void)img;
    PROBE_IGNORE_PAINT(cs, color, alpha, params);
    ((glue_probe_device*)dev)->found.pictures++;
    glue_probe_keep_whole((glue_probe_device*)dev, fz_transform_rect(fz_unit_rect, ctm));
}

static void glue_probe_clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* img, fz_matrix ctm, fz_rect scissor) {
    (void)ctx;
    (void)img;
    (void)scissor;
    ((glue_probe_device*)dev)->found.pictures++;
    glue_probe_keep_whole((glue_probe_device*)dev, fz_transform_rect(fz_unit_rect, ctm));
}

static void glue_probe_fill_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                                  fz_color_params params) {
    glue_probe_device* probe = (glue_probe_device*)dev;
    (void)alpha;
    (void)params;
    if (!glue_probe_plain_colour(ctx, shade->colorspace)) probe->found.needs_rgb = 1;
    probe->found.pictures++;
    glue_probe_keep_whole(probe, fz_bound_shade(ctx, shade, ctm));
}

static int glue_probe_begin_tile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep,
                                 fz_matrix ctm, int id) {
    (void)ctx;
    (void)area;
    (void)view;
    (void)xstep;
    (void)ystep;
    (void)ctm;
    (void)id;
    ((glue_probe_device*)dev)->found.no_cuts = 1;
    return 0;
}

void glue_probe_page(fz_context* ctx, fz_display_list* list, fz_cookie* cookie, glue_probe_result* out) {
    glue_probe_device* probe = NULL;

    memset(out, 0, sizeof *out);
    fz_var(probe);
    fz_try(ctx) {
        probe = fz_new_derived_device(ctx, glue_probe_device);
        probe->super.fill_image = glue_probe_fill_image;
        probe->super.fill_image_mask = glue_probe_fill_image_mask;
        probe->super.clip_image_mask = glue_probe_clip_image_mask;
        probe->super.fill_shade = glue_probe_fill_shade;
        probe->super.begin_tile = glue_probe_begin_tile;
        probe->super.fill_path = glue_probe_fill_path;
        probe->super.stroke_path = glue_probe_stroke_path;
        probe->super.clip_path = glue_probe_clip_path;
        probe->super.clip_stroke_path = glue_probe_clip_stroke_path;
        probe->super.fill_text = glue_probe_fill_text;
        probe->super.stroke_text = glue_probe_stroke_text;
        probe->super.clip_text = glue_probe_clip_text;
        probe->super.clip_stroke_text = glue_probe_clip_stroke_text;
        fz_run_display_list(ctx, list, &probe->super, fz_identity, fz_infinite_rect, cookie);
        fz_close_device(ctx, &probe->super);
        *out = probe->found;
        probe->found.areas = NULL;
    }
    fz_always(ctx) {
        if (probe) {
            free(probe->found.areas);
            fz_drop_device(ctx, &probe->super);
        }
    }
    fz_catch(ctx) fz_rethrow(ctx);
}
