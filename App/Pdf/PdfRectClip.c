/* Upright rectangular clips as windows, and small shapes drawn through strips of a window's rows
   (below). Most clips in real documents are rectangles around a
   picture, a plot or a column; drawn as MuPDF draws any clip, each copies the band under it into
   a group, clears and fills a mask, and paints the group back through the mask. Without
   antialiasing the mask of an upright rectangle is all or nothing over a rectangle of pixels,
   and the group starts as a copy of the band, so drawing the clipped content straight onto the
   band with those pixels as its bounds gives the same band. A rectangle with rectangular holes
   (even-odd), as plots cut around their labels, is a window too: the pixels of its holes are kept
   aside when it opens and put back when it closes. */
#include "PdfRectClip.h"
#include "PdfForward.h"

#include <math.h>
#include <string.h>

/* Rectangular clips nested within each other, each drawn as a window. Deeper ones take MuPDF's way. */
#define GLUE_WINDOWS 32
/* The most holes a window may have. */
#define GLUE_HOLES 8
/* Strips of a level, for small shapes: each GLUE_STRIP_ROWS * 2 rows high, one every GLUE_STRIP_ROWS
   rows, so that a shape up to GLUE_STRIP_ROWS rows high lies wholly in one. */
#define GLUE_STRIP_ROWS 64
#define GLUE_STRIPS 320
/* How far beyond its bounds a shape may reach when drawn: the thinnest line is widened, and a
   stroke's joins and caps are bounded loosely. */
#define GLUE_STRIP_SLACK 3

typedef struct {
    fz_device* dev;     /* the draw device taking calls at this level */
    fz_irect bounds;    /* the pixels it may draw */
    int open;           /* clips, masks, groups and tiles begun on `dev` and not yet ended */
    fz_device** strips; /* draw devices on strips of `bounds`, made as shapes need them; NULL: none yet */
    int holes;          /* holes in the window, their pixels as they were when it opened in `kept` */
    fz_irect hole[GLUE_HOLES];
    unsigned char* kept;
} glue_rect_window;

typedef struct {
    glue_forward_device base; /* its target: the device of the innermost level */
    fz_pixmap* dest;
    fz_default_colorspaces* defaults; /* the last ones set, for windows opened later */
    int flags_set, flags_clear;       /* render flags asked so far, for windows opened later */
    int top;                          /* level 0 is the draw device given */
    glue_rect_window level[GLUE_WINDOWS + 1];
} glue_rect_device;

static fz_device* glue_rect_current(glue_rect_device* d) { return d->base.target; }

/* ---- the shape of a clip path ---- */

/* The device-space rectangles a clip path outlines, one a subpath, when each subpath outlines one
   with upright edges: four corners, or five with the last on the first, each edge level or upright. */
typedef struct {
    fz_matrix ctm;
    fz_point p[5];
    int n;      /* corners of the subpath so far */
    int closed; /* a closepath or a rectangle ended the subpath */
    int other;  /* anything that makes it no list of plain rectangles */
    int count;  /* rectangles in `rect` */
    fz_rect rect[GLUE_HOLES + 1];
} glue_rect_walk;

/* Ends the subpath under way: it must outline an upright rectangle. */
static void glue_rect_walk_end(glue_rect_walk* w) {
    fz_rect* r;
    if (w->n == 0 || w->other) return;
    if (w->n < 4 || (w->n == 5 && !(w->p[4].x == w->p[0].x && w->p[4].y == w->p[0].y)) || w->count == GLUE_HOLES + 1) {
        w->other = 1;
        return;
    }
    /* Edges turn between level and upright, starting with either. */
    if (!((w->p[0].y == w->p[1].y && w->p[1].x == w->p[2].x && w->p[2].y == w->p[3].y && w->p[3].x == w->p[0].x) ||
          (w->p[0].x == w->p[1].x && w->p[1].y == w->p[2].y && w->p[2].x == w->p[3].x && w->p[3].y == w->p[0].y))) {
        w->other = 1;
        return;
    }
    r = &w->rect[w->count++];
    r->x0 = fz_min(fz_min(w->p[0].x, w->p[1].x), w->p[2].x);
    r->x1 = fz_max(fz_max(w->p[0].x, w->p[1].x), w->p[2].x);
    r->y0 = fz_min(fz_min(w->p[0].y, w->p[1].y), w->p[2].y);
    r->y1 = fz_max(fz_max(w->p[0].y, w->p[1].y), w->p[2].y);
    if (!(r->x0 < r->x1 && r->y0 < r->y1)) w->other = 1;
    w->n = 0;
    w->closed = 0;
}

static void glue_rect_walk_point(glue_rect_walk* w, float x, float y) {
    if (w->closed || w->n == 5) {
        w->other = 1;
        return;
    }
    w->p[w->n++] = fz_transform_point_xy(x, y, w->ctm);
}

static void glue_rect_walk_moveto(fz_context* ctx, void* arg, float x, float y) {
    glue_rect_walk* w = (glue_rect_walk*)arg;
    (void)ctx;
    glue_rect_walk_end(w);
    glue_rect_walk_point(w, x, y);
}

static void glue_rect_walk_lineto(fz_context* ctx, void* arg, float x, float y) {
    (void)ctx;
    glue_rect_walk_point((glue_rect_walk*)arg, x, y);
}

static void glue_rect_walk_curveto(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2, float x3,
                                   float y3) {
    (void)ctx, (void)x1, (void)y1, (void)x2, (void)y2, (void)x3, (void)y3;
    ((glue_rect_walk*)arg)->other = 1;
}

static void glue_rect_walk_closepath(fz_context* ctx, void* arg) {
    glue_rect_walk* w = (glue_rect_walk*)arg;
    (void)ctx;
    if (w->closed) w->other = 1;
    w->closed = 1;
}

static void glue_rect_walk_rectto(fz_context* ctx, void* arg, float x0, float y0, float x1, float y1) {
    glue_rect_walk* w = (glue_rect_walk*)arg;
    (void)ctx;
    glue_rect_walk_end(w);
    glue_rect_walk_point(w, x0, y0);
    glue_rect_walk_point(w, x1, y0);
    glue_rect_walk_point(w, x1, y1);
    glue_rect_walk_point(w, x0, y1);
    w->closed = 1;
}

/* The rectangles `path` outlines under `ctm`, in `w`; 0 when it outlines anything else. */
static int glue_rect_upright_rects(fz_context* ctx, const fz_path* path, fz_matrix ctm, glue_rect_walk* w) {
    static const fz_path_walker walker = {glue_rect_walk_moveto,
                                          glue_rect_walk_lineto,
                                          glue_rect_walk_curveto,
                                          glue_rect_walk_closepath,
                                          NULL,
                                          NULL,
                                          NULL,
                                          glue_rect_walk_rectto};
    memset(w, 0, sizeof *w);
    w->ctm = ctm;
    fz_walk_path(ctx, path, &walker, w);
    glue_rect_walk_end(w);
    return !w->other && w->count > 0;
}

static int glue_rect_strictly_inside(fz_rect in, fz_rect out) {
    return out.x0 < in.x0 && in.x1 < out.x1 && out.y0 < in.y0 && in.y1 < out.y1;
}

static int glue_rect_apart(fz_rect a, fz_rect b) { return a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0; }

/* The pixels of the clip `w` outlines, filled even-odd or by `even_odd` == 0 for a single
   rectangle, within the pixels `within`: a window in *bounds, less the holes in `hole` (*holes of
   them, not yet cut to the window). 0 when it is no such shape, or an edge that matters lies too
   near a row or column of pixel centres. One rectangle is the window;
   more, even-odd, are one rectangle with holes when every other lies inside it, each apart from the
   rest (overlapping holes would make their overlap inside again). */
static int glue_rect_window_shape(const glue_rect_walk* w, int even_odd, fz_irect within, fz_irect* bounds,
                                  fz_irect* hole, int* holes) {
    int outer = 0, i, j;
    *holes = 0;
    if (w->count == 1) return glue_rect_pixels_within(w->rect[0], within, bounds);
    if (!even_odd) return 0;
    for (i = 1; i < w->count; i++)
        if (glue_rect_strictly_inside(w->rect[outer], w->rect[i])) outer = i;
    for (i = 0; i < w->count; i++) {
        if (i == outer) continue;
        if (!glue_rect_strictly_inside(w->rect[i], w->rect[outer])) return 0;
        for (j = i + 1; j < w->count; j++)
            if (j != outer && !glue_rect_apart(w->rect[i], w->rect[j])) return 0;
        if (!glue_rect_pixels(w->rect[i], &hole[*holes])) return 0;
        ++*holes;
    }
    return glue_rect_pixels_within(w->rect[outer], within, bounds);
}

/* The first of the pixels whose centres lie beyond `edge`, or 0 when a centre lies too near it.
   MuPDF places edges on a grid of 1/256 pixel: an edge less than that beyond a centre may count as
   on it. Twice that either way is left to MuPDF. */
static int glue_rect_first_beyond(double edge, int* out) {
    const double v = edge + 0.5;
    const double f = floor(v);
    if (v - f < 1.0 / 128 || f + 1 - v < 1.0 / 128) return 0;
    *out = (int)f;
    return 1;
}

/* As first_beyond, except that an edge too near a row or column of centres still gives an answer
   when all the answers it could have lie on the far side of `limit`, where they make no
   difference once cut to it: at or below it for a leading edge, at or above it for a trailing one. */
static int glue_rect_first_beyond_or_out(double edge, int limit, int leading, int* out) {
    const int k = (int)floor(edge + 0.5 + 0.5); /* the nearest row of centres: answers k - 1 or k */
    if (glue_rect_first_beyond(edge, out)) return 1;
    if (leading ? k <= limit : k - 1 >= limit) {
        *out = limit;
        return 1;
    }
    return 0;
}

/* A rectangle with width and height, far from any band's edges (so its pixels stay well inside
   int), and no edge not a number. */
static int glue_rect_usable(fz_rect r) {
    const double far = 1 << 28;
    return r.x0 > -far && r.y0 > -far && r.x1 < far && r.y1 < far && r.x0 < r.x1 && r.y0 < r.y1;
}

int glue_rect_pixels_within(fz_rect r, fz_irect within, fz_irect* out) {
    if (!glue_rect_usable(r)) return 0;
    if (!(glue_rect_first_beyond_or_out(r.x0, within.x0, 1, &out->x0) &&
          glue_rect_first_beyond_or_out(r.x1, within.x1, 0, &out->x1) &&
          glue_rect_first_beyond_or_out(r.y0, within.y0, 1, &out->y0) &&
          glue_rect_first_beyond_or_out(r.y1, within.y1, 0, &out->y1)))
        return 0;
    *out = fz_intersect_irect(*out, within);
    return 1;
}

int glue_rect_pixels(fz_rect r, fz_irect* out) {
    if (!glue_rect_usable(r)) return 0;
    return glue_rect_first_beyond(r.x0, &out->x0) && glue_rect_first_beyond(r.x1, &out->x1) &&
        glue_rect_first_beyond(r.y0, &out->y0) && glue_rect_first_beyond(r.y1, &out->y1);
}

/* ---- the device ---- */

/* The bytes of `r` in `pix`, row after row, copied to `to`, or from `from` back into `pix`. */
static void glue_rect_hole_copy(fz_pixmap* pix, fz_irect r, unsigned char* to, const unsigned char* from) {
    const size_t row = (size_t)(r.x1 - r.x0) * (size_t)pix->n;
    int y;
    for (y = r.y0; y < r.y1; y++) {
        unsigned char* at = pix->samples + (ptrdiff_t)(y - pix->y) * pix->stride + (ptrdiff_t)(r.x0 - pix->x) * pix->n;
        if (to) {
            memcpy(to, at, row);
            to += row;
        } else {
            memcpy(at, from, row);
            from += row;
        }
    }
}

static size_t glue_rect_hole_bytes(fz_pixmap* pix, fz_irect r) {
    return (size_t)(r.x1 - r.x0) * (size_t)(r.y1 - r.y0) * (size_t)pix->n;
}

/* ---- strips: small shapes drawn through a draw device on a few rows only ----
   MuPDF's scan converter works over every row of the device's bounds for each shape it fills or
   strokes, however few rows the shape covers: the many small shapes of a plot drawn over a tall
   window cost as many times its height. A shape that lies wholly within some rows of the level,
   nothing being open there, is drawn through a draw device bounded by a strip of those rows
   instead: its edges are stepped from where they start, not from the strip's edge, so its pixels
   are the same. */

/* The draw device of the strip of level `w` that holds device rows [y0, y1) wholly, made when first
   needed; NULL when no strip does, or the level is too short to have strips. */
static fz_device* glue_rect_strip_for(fz_context* ctx, glue_rect_device* d, glue_rect_window* w, float top,
                                      float bottom) {
    const int height = w->bounds.y1 - w->bounds.y0;
    int y0, y1, k;
    fz_irect rows;
    if (w->open || height <= 2 * GLUE_STRIP_ROWS || !(top <= bottom)) return NULL;
    if (!(top - GLUE_STRIP_SLACK > (float)w->bounds.y0 && bottom + GLUE_STRIP_SLACK < (float)w->bounds.y1))
        return NULL; /* reaching the level's own edge, where it is cut */
    y0 = (int)floorf(top) - GLUE_STRIP_SLACK;
    y1 = (int)ceilf(bottom) + GLUE_STRIP_SLACK;
    k = (y0 - w->bounds.y0) / GLUE_STRIP_ROWS;
    if (k >= GLUE_STRIPS || y1 > w->bounds.y0 + (k + 2) * GLUE_STRIP_ROWS) return NULL;
    if (!w->strips) w->strips = (fz_device**)fz_calloc(ctx, GLUE_STRIPS, sizeof(fz_device*));
    if (!w->strips[k]) {
        rows = w->bounds;
        rows.y0 = w->bounds.y0 + k * GLUE_STRIP_ROWS;
        rows.y1 = fz_mini(w->bounds.y1, rows.y0 + 2 * GLUE_STRIP_ROWS);
        w->strips[k] = fz_new_draw_device_with_bbox(ctx, fz_identity, d->dest, &rows);
        if (d->defaults) fz_set_default_colorspaces(ctx, w->strips[k], d->defaults);
        if (d->flags_set || d->flags_clear) fz_render_flags(ctx, w->strips[k], d->flags_set, d->flags_clear);
    }
    return w->strips[k];
}

/* Closes and drops the strips of a level. */
static void glue_rect_strips_close(fz_context* ctx, glue_rect_window* w, int close) {
    fz_device** strips = w->strips;
    int k;
    if (!strips) return;
    w->strips = NULL;
    fz_try(ctx) {
        for (k = 0; k < GLUE_STRIPS && close; k++)
            if (strips[k]) fz_close_device(ctx, strips[k]);
    }
    fz_always(ctx) {
        for (k = 0; k < GLUE_STRIPS; k++) fz_drop_device(ctx, strips[k]);
        fz_free(ctx, strips);
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

/* The device a path filled or stroked (`stroke` given) at the innermost level goes to: a strip's,
   or the level's own. */
static fz_device* glue_rect_shape_device(fz_context* ctx, glue_rect_device* d, const fz_path* path,
                                         const fz_stroke_state* stroke, fz_matrix ctm) {
    glue_rect_window* here = &d->level[d->top];
    fz_device* strip = NULL;
    if (!here->open && here->bounds.y1 - here->bounds.y0 > 2 * GLUE_STRIP_ROWS) {
        const fz_rect r = fz_bound_path(ctx, path, stroke, ctm);
        strip = glue_rect_strip_for(ctx, d, here, r.y0, r.y1);
    }
    return strip ? strip : here->dev;
}

static void glue_rect_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_device* to = glue_rect_shape_device(ctx, (glue_rect_device*)dev, path, NULL, ctm);
    fz_fill_path(ctx, to, path, even_odd, ctm, cs, color, alpha, params);
}

static void glue_rect_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                                  fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                                  fz_color_params params) {
    fz_device* to = glue_rect_shape_device(ctx, (glue_rect_device*)dev, path, stroke, ctm);
    fz_stroke_path(ctx, to, path, stroke, ctm, cs, color, alpha, params);
}

/* Opens a window on `bounds` less the `holes` pixel rectangles in `hole` (each within `bounds`),
   keeping the holes' pixels aside. */
static void glue_rect_window_open(fz_context* ctx, glue_rect_device* d, fz_irect bounds, const fz_irect* hole,
                                  int holes) {
    glue_rect_window* w = &d->level[d->top + 1];
    size_t bytes = 0;
    int i;
    for (i = 0; i < holes; i++) bytes += glue_rect_hole_bytes(d->dest, hole[i]);
    w->kept = bytes ? (unsigned char*)fz_malloc(ctx, bytes) : NULL;
    fz_try(ctx) w->dev = fz_new_draw_device_with_bbox(ctx, fz_identity, d->dest, &bounds);
    fz_catch(ctx) {
        fz_free(ctx, w->kept);
        w->kept = NULL;
        fz_rethrow(ctx);
    }
    for (i = 0, bytes = 0; i < holes; i++) {
        w->hole[i] = hole[i];
        glue_rect_hole_copy(d->dest, hole[i], w->kept + bytes, NULL);
        bytes += glue_rect_hole_bytes(d->dest, hole[i]);
    }
    w->holes = holes;
    w->bounds = bounds;
    w->open = 0;
    w->strips = NULL;
    d->top++;
    d->base.target = w->dev;
    if (d->defaults) fz_set_default_colorspaces(ctx, w->dev, d->defaults);
    if (d->flags_set || d->flags_clear) fz_render_flags(ctx, w->dev, d->flags_set, d->flags_clear);
}

/* Closes the innermost window and puts its holes back as they were. */
static void glue_rect_window_close(fz_context* ctx, glue_rect_device* d) {
    glue_rect_window* w = &d->level[d->top];
    fz_device* dev = w->dev;
    unsigned char* kept = w->kept;
    size_t bytes = 0;
    int i;
    glue_rect_strips_close(ctx, w, 1); /* before the holes go back: they may have drawn over them */
    w->dev = NULL;
    w->kept = NULL;
    d->top--;
    d->base.target = d->level[d->top].dev;
    for (i = 0; i < w->holes; i++) {
        glue_rect_hole_copy(d->dest, w->hole[i], NULL, kept + bytes);
        bytes += glue_rect_hole_bytes(d->dest, w->hole[i]);
    }
    fz_free(ctx, kept);
    fz_try(ctx) fz_close_device(ctx, dev);
    fz_always(ctx) fz_drop_device(ctx, dev);
    fz_catch(ctx) fz_rethrow(ctx);
}

static void glue_rect_clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                                fz_rect scissor) {
    glue_rect_device* d = (glue_rect_device*)dev;
    glue_rect_window* here = &d->level[d->top];
    glue_rect_walk shape;
    fz_irect pixels, hole[GLUE_HOLES];
    int holes = 0, i, inside = 0;
    if (here->open == 0 && d->top < GLUE_WINDOWS && glue_rect_upright_rects(ctx, path, ctm, &shape) &&
        glue_rect_window_shape(&shape, even_odd, here->bounds, &pixels, hole, &holes)) {
        for (i = 0; i < holes; i++) {
            hole[inside] = fz_intersect_irect(hole[i], pixels);
            if (!fz_is_empty_irect(hole[inside])) inside++;
        }
        if (!fz_is_empty_irect(pixels)) {
            glue_rect_window_open(ctx, d, pixels, hole, inside);
            return;
        }
    }
    fz_clip_path(ctx, here->dev, path, even_odd, ctm, scissor);
    here->open++;
}

/* One clip, mask, group or tile fewer open at the innermost level. An end with none open there is
   the drawing's fault, not ours: it is handed on for the draw device to judge, and said in the log. */
static void glue_rect_ends(fz_context* ctx, glue_rect_device* d, const char* what) {
    glue_rect_window* here = &d->level[d->top];
    if (here->open > 0) here->open--;
    else fz_warn(ctx, "%s with nothing open to end", what);
}

static void glue_rect_pop_clip(fz_context* ctx, fz_device* dev) {
    glue_rect_device* d = (glue_rect_device*)dev;
    if (d->level[d->top].open == 0 && d->top > 0) {
        glue_rect_window_close(ctx, d);
        return;
    }
    glue_rect_ends(ctx, d, "a clip popped");
    fz_pop_clip(ctx, glue_rect_current(d));
}

#define OPENS(d) (d)->level[(d)->top].open++

static void glue_rect_clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                                       const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    glue_rect_device* d = (glue_rect_device*)dev;
    fz_clip_stroke_path(ctx, glue_rect_current(d), path, stroke, ctm, scissor);
    OPENS(d);
}

static void glue_rect_clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    glue_rect_device* d = (glue_rect_device*)dev;
    fz_clip_text(ctx, glue_rect_current(d), text, ctm, scissor);
    OPENS(d);
}

static void glue_rect_clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                                       const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    glue_rect_device* d = (glue_rect_device*)dev;
    fz_clip_stroke_text(ctx, glue_rect_current(d), text, stroke, ctm, scissor);
    OPENS(d);
}

static void glue_rect_clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                                      fz_rect scissor) {
    glue_rect_device* d = (glue_rect_device*)dev;
    fz_clip_image_mask(ctx, glue_rect_current(d), image, ctm, scissor);
    OPENS(d);
}

static void glue_rect_begin_mask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
                                 const float* bc, fz_color_params params) {
    glue_rect_device* d = (glue_rect_device*)dev;
    fz_begin_mask(ctx, glue_rect_current(d), area, luminosity, cs, bc, params);
    OPENS(d); /* ended by the pop of the clip the mask becomes */
}

static void glue_rect_begin_group(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                                  int knockout, int blendmode, float alpha) {
    glue_rect_device* d = (glue_rect_device*)dev;
    fz_begin_group(ctx, glue_rect_current(d), area, cs, isolated, knockout, blendmode, alpha);
    OPENS(d);
}

static void glue_rect_end_group(fz_context* ctx, fz_device* dev) {
    glue_rect_device* d = (glue_rect_device*)dev;
    glue_rect_ends(ctx, d, "a group ended");
    fz_end_group(ctx, glue_rect_current(d));
}

static int glue_rect_begin_tile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep,
                                fz_matrix ctm, int id) {
    glue_rect_device* d = (glue_rect_device*)dev;
    const int cached = fz_begin_tile_id(ctx, glue_rect_current(d), area, view, xstep, ystep, ctm, id);
    OPENS(d); /* a cached tile is ended too */
    return cached;
}

static void glue_rect_end_tile(fz_context* ctx, fz_device* dev) {
    glue_rect_device* d = (glue_rect_device*)dev;
    glue_rect_ends(ctx, d, "a tile ended");
    fz_end_tile(ctx, glue_rect_current(d));
}

static void glue_rect_render_flags(fz_context* ctx, fz_device* dev, int set, int clear) {
    glue_rect_device* d = (glue_rect_device*)dev;
    d->flags_set = (d->flags_set | set) & ~clear;
    d->flags_clear = (d->flags_clear | clear) & ~set;
    fz_render_flags(ctx, glue_rect_current(d), set, clear);
}

static void glue_rect_set_default_colorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* defaults) {
    glue_rect_device* d = (glue_rect_device*)dev;
    fz_default_colorspaces* kept = fz_keep_default_colorspaces(ctx, defaults);
    fz_drop_default_colorspaces(ctx, d->defaults);
    d->defaults = kept;
    fz_set_default_colorspaces(ctx, glue_rect_current(d), defaults);
}

static void glue_rect_close_device(fz_context* ctx, fz_device* dev) {
    glue_rect_device* d = (glue_rect_device*)dev;
    while (d->top > 0) glue_rect_window_close(ctx, d);
    glue_rect_strips_close(ctx, &d->level[0], 1);
}

static void glue_rect_drop_device(fz_context* ctx, fz_device* dev) {
    glue_rect_device* d = (glue_rect_device*)dev;
    for (; d->top > 0; d->top--) {
        glue_rect_strips_close(ctx, &d->level[d->top], 0);
        fz_drop_device(ctx, d->level[d->top].dev);
        fz_free(ctx, d->level[d->top].kept);
    }
    glue_rect_strips_close(ctx, &d->level[0], 0);
    fz_drop_default_colorspaces(ctx, d->defaults);
    d->defaults = NULL;
}

fz_device* glue_rect_new_device(fz_context* ctx, fz_device* draw, fz_pixmap* dest) {
    glue_rect_device* d = fz_new_derived_device(ctx, glue_rect_device);
    d->base.target = draw;
    glue_forward_all(&d->base);
    d->dest = dest;
    d->level[0].dev = draw;
    d->level[0].bounds = fz_pixmap_bbox(ctx, dest);
    d->base.super.close_device = glue_rect_close_device;
    d->base.super.drop_device = glue_rect_drop_device;
    d->base.super.fill_path = glue_rect_fill_path;
    d->base.super.stroke_path = glue_rect_stroke_path;
    d->base.super.clip_path = glue_rect_clip_path;
    d->base.super.clip_stroke_path = glue_rect_clip_stroke_path;
    d->base.super.clip_text = glue_rect_clip_text;
    d->base.super.clip_stroke_text = glue_rect_clip_stroke_text;
    d->base.super.clip_image_mask = glue_rect_clip_image_mask;
    d->base.super.pop_clip = glue_rect_pop_clip;
    d->base.super.begin_mask = glue_rect_begin_mask;
    d->base.super.begin_group = glue_rect_begin_group;
    d->base.super.end_group = glue_rect_end_group;
    d->base.super.begin_tile = glue_rect_begin_tile;
    d->base.super.end_tile = glue_rect_end_tile;
    d->base.super.render_flags = glue_rect_render_flags;
    d->base.super.set_default_colorspaces = glue_rect_set_default_colorspaces;
    return &d->base.super;
}
