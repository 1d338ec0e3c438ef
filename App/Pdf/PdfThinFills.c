/* Filled quadrilaterals thinner than a pixel widened to just over one, as they are drawn. Rules are
   filled rectangles (table rules, \hrule, underlines), and a rule thinner than a printer pixel
   holds no pixel centre in some or all of the rows it crosses: drawn by the centre-of-pixel rule
   it comes out broken, or not at all. The rule is applied at drawing time, in the pixels of the
   transform the page is drawn with, and from the path and the transform alone, so that every band
   widens a rule alike. */
#include "PdfThinFills.h"
#include "PdfForward.h"

#include <math.h>
#include <string.h>

/* ---- the rule ---- */

typedef struct {
    double x, y;
} glue_thin_vec;

static glue_thin_vec glue_thin_sub(fz_point a, fz_point b) {
    return (glue_thin_vec){(double)a.x - b.x, (double)a.y - b.y};
}
static double glue_thin_cross(glue_thin_vec a, glue_thin_vec b) { return a.x * b.y - a.y * b.x; }
static double glue_thin_dot(glue_thin_vec a, glue_thin_vec b) { return a.x * b.x + a.y * b.y; }

/* The mean sides of q: u, of q0 q1 and q3 q2; v, of q0 q3 and q1 q2. For a parallelogram they are
   its sides, and for any quadrilateral u x v is its area. */
static void glue_thin_mean_sides(const fz_point q[4], glue_thin_vec* u, glue_thin_vec* v) {
    glue_thin_vec a = glue_thin_sub(q[1], q[0]), b = glue_thin_sub(q[2], q[3]), c = glue_thin_sub(q[3], q[0]),
                  d = glue_thin_sub(q[2], q[1]);
    u->x = (a.x + b.x) / 2, u->y = (a.y + b.y) / 2;
    v->x = (c.x + d.x) / 2, v->y = (c.y + d.y) / 2;
}

/* Moves the sides of q apart across `side` (one of its mean sides; `other` the other one) until
   they are ORLIX_PDF_MIN_LINE_PX apart: corners `a` and `b` (the side `side` starts from) one way,
   the other two the other way. Returns 1 when it moved them. */
static int glue_thin_widen_across(fz_point q[4], glue_thin_vec side, glue_thin_vec other, int a, int b) {
    const double length = sqrt(glue_thin_dot(side, side));
    const double width = length > 0 ? fabs(glue_thin_cross(side, other)) / length : 0;
    glue_thin_vec n;
    double half;
    int i;
    if (!(length > 0) || !(width < ORLIX_PDF_MIN_LINE_PX)) return 0;
    /* The unit normal of `side`, pointing from the corners a, b to the others. */
    n.x = -side.y / length, n.y = side.x / length;
    if (glue_thin_dot(n, other) < 0) n.x = -n.x, n.y = -n.y;
    half = (ORLIX_PDF_MIN_LINE_PX - width) / 2;
    for (i = 0; i < 4; i++) {
        const double s = i == a || i == b ? -half : half;
        q[i].x = (float)(q[i].x + s * n.x);
        q[i].y = (float)(q[i].y + s * n.y);
    }
    return 1;
}

/* Convex, or flat (all its corners on a line): turning the same way at every corner. */
static int glue_thin_convex(const fz_point q[4]) {
    double scale = 0, turn[4];
    int i, left = 0, right = 0;
    for (i = 0; i < 4; i++) {
        glue_thin_vec e = glue_thin_sub(q[(i + 1) % 4], q[i]);
        scale = fmax(scale, fabs(e.x) + fabs(e.y));
        turn[i] = glue_thin_cross(e, glue_thin_sub(q[(i + 2) % 4], q[(i + 1) % 4]));
    }
    for (i = 0; i < 4; i++) {
        /* Turns within float rounding of none count as straight on. */
        if (turn[i] > 1e-6 * scale * scale) left = 1;
        if (turn[i] < -1e-6 * scale * scale) right = 1;
    }
    return !(left && right);
}

int glue_thin_widen_quad(fz_point q[4]) {
    glue_thin_vec u, v;
    int i, moved = 0;
    for (i = 0; i < 4; i++)
        if (!isfinite(q[i].x) || !isfinite(q[i].y)) return 0;
    if (!glue_thin_convex(q)) return 0;
    glue_thin_mean_sides(q, &u, &v);
    if (glue_thin_dot(u, u) == 0 && glue_thin_dot(v, v) == 0) return 0; /* a point: a fill paints nothing */
    if (glue_thin_dot(u, u) >= glue_thin_dot(v, v)) {
        moved |= glue_thin_widen_across(q, u, v, 0, 1);
        glue_thin_mean_sides(q, &u, &v);
        moved |= glue_thin_widen_across(q, v, u, 0, 3);
    } else {
        moved |= glue_thin_widen_across(q, v, u, 0, 3);
        glue_thin_mean_sides(q, &u, &v);
        moved |= glue_thin_widen_across(q, u, v, 0, 1);
    }
    return moved;
}

/* ---- the subpaths of a filled path ---- */

/* A filled path walked subpath by subpath, to count its thin quadrilaterals or (with `out`) to build
   it again with them widened: a subpath's corners are kept while it may still be a quadrilateral. */
typedef struct {
    fz_context* ctx;
    fz_matrix ctm;     /* user space to device pixels */
    fz_matrix inverse; /* device pixels back to user space */
    fz_path* out;      /* the path being built; NULL while only looking */
    int thin;          /* thin quadrilaterals met */
    fz_point start;    /* where the last subpath began, in user space: a closed subpath goes on from there */
    int open;          /* a subpath is under way */
    int kept;          /* its commands are kept in `user` (else they went straight to `out`) */
    int closed;        /* it was closed */
    int rect;          /* it is a rectangle (rectto) */
    int n;             /* corners kept */
    fz_point user[5];  /* its corners in user space */
} glue_thin_walk;

static int glue_thin_same(fz_point a, fz_point b) { return a.x == b.x && a.y == b.y; }

/* The kept subpath, when it outlines four distinct corners (the fifth, if any, back on the first),
   widened in device pixels into `q`: 1 when it was thin. */
static int glue_thin_end_quad(glue_thin_walk* w, fz_point q[4]) {
    int i;
    if (!w->kept || (w->n != 4 && w->n != 5) || (w->n == 5 && !glue_thin_same(w->user[4], w->user[0]))) return 0;
    for (i = 0; i < 4; i++)
        if (glue_thin_same(w->user[i], w->user[(i + 1) % 4])) return 0; /* a triangle, or no area at all */
    for (i = 0; i < 4; i++) q[i] = fz_transform_point(w->user[i], w->ctm);
    return glue_thin_widen_quad(q);
}

/* Hands the kept commands of the subpath on to `out` as they were. */
static void glue_thin_flush(glue_thin_walk* w) {
    int i;
    if (!w->out || !w->kept) return;
    if (w->rect) {
        fz_rectto(w->ctx, w->out, w->user[0].x, w->user[0].y, w->user[2].x, w->user[2].y);
    } else {
        fz_moveto(w->ctx, w->out, w->user[0].x, w->user[0].y);
        for (i = 1; i < w->n; i++) fz_lineto(w->ctx, w->out, w->user[i].x, w->user[i].y);
        if (w->closed) fz_closepath(w->ctx, w->out);
    }
}

/* The subpath under way is over. */
static void glue_thin_end_subpath(glue_thin_walk* w) {
    fz_point q[4];
    int i;
    if (!w->open) return;
    if (glue_thin_end_quad(w, q)) {
        w->thin++;
        if (w->out) {
            for (i = 0; i < 4; i++) q[i] = fz_transform_point(q[i], w->inverse);
            /* A rectangle drawn upright (the transform turns by quarter turns only) stays one, so
               that its edges come out exactly level and upright again. */
            if (w->rect && ((w->ctm.b == 0 && w->ctm.c == 0) || (w->ctm.a == 0 && w->ctm.d == 0))) {
                fz_rectto(w->ctx, w->out, q[0].x, q[0].y, q[2].x, q[2].y);
            } else {
                fz_moveto(w->ctx, w->out, q[0].x, q[0].y);
                for (i = 1; i < 4; i++) fz_lineto(w->ctx, w->out, q[i].x, q[i].y);
                fz_closepath(w->ctx, w->out);
            }
        }
    } else {
        glue_thin_flush(w);
    }
    w->open = w->kept = w->closed = w->rect = 0;
    w->n = 0;
}

static void glue_thin_begin_subpath(glue_thin_walk* w, fz_point at) {
    w->open = w->kept = 1;
    w->n = 1;
    w->user[0] = w->start = at;
}

/* A segment from the current point: after a closed subpath, a new one starts where that began. */
static void glue_thin_go_on(glue_thin_walk* w) {
    if (!w->open) glue_thin_begin_subpath(w, w->start);
}

/* The subpath can be no quadrilateral: what was kept goes on, and the rest follows straight. */
static void glue_thin_give_up(glue_thin_walk* w) {
    if (!w->kept) return;
    glue_thin_flush(w);
    w->kept = 0;
}

static void glue_thin_walk_moveto(fz_context* ctx, void* arg, float x, float y) {
    glue_thin_walk* w = (glue_thin_walk*)arg;
    (void)ctx;
    glue_thin_end_subpath(w);
    glue_thin_begin_subpath(w, fz_make_point(x, y));
}

static void glue_thin_walk_lineto(fz_context* ctx, void* arg, float x, float y) {
    glue_thin_walk* w = (glue_thin_walk*)arg;
    glue_thin_go_on(w);
    if (w->kept && w->n == 5) glue_thin_give_up(w);
    if (w->kept) w->user[w->n++] = fz_make_point(x, y);
    else if (w->out) fz_lineto(ctx, w->out, x, y);
}

static void glue_thin_walk_curveto(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2, float x3,
                                   float y3) {
    glue_thin_walk* w = (glue_thin_walk*)arg;
    glue_thin_go_on(w);
    glue_thin_give_up(w);
    if (w->out) fz_curveto(ctx, w->out, x1, y1, x2, y2, x3, y3);
}

static void glue_thin_walk_quadto(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2) {
    glue_thin_walk* w = (glue_thin_walk*)arg;
    glue_thin_go_on(w);
    glue_thin_give_up(w);
    if (w->out) fz_quadto(ctx, w->out, x1, y1, x2, y2);
}

static void glue_thin_walk_curvetov(fz_context* ctx, void* arg, float x2, float y2, float x3, float y3) {
    glue_thin_walk* w = (glue_thin_walk*)arg;
    glue_thin_go_on(w);
    glue_thin_give_up(w);
    if (w->out) fz_curvetov(ctx, w->out, x2, y2, x3, y3);
}

static void glue_thin_walk_curvetoy(fz_context* ctx, void* arg, float x1, float y1, float x3, float y3) {
    glue_thin_walk* w = (glue_thin_walk*)arg;
    glue_thin_go_on(w);
    glue_thin_give_up(w);
    if (w->out) fz_curvetoy(ctx, w->out, x1, y1, x3, y3);
}

static void glue_thin_walk_closepath(fz_context* ctx, void* arg) {
    glue_thin_walk* w = (glue_thin_walk*)arg;
    if (!w->open) return;
    if (w->kept) {
        w->closed = 1;
    } else if (w->out) {
        fz_closepath(ctx, w->out);
    }
    glue_thin_end_subpath(w);
}

static void glue_thin_walk_rectto(fz_context* ctx, void* arg, float x0, float y0, float x1, float y1) {
    glue_thin_walk* w = (glue_thin_walk*)arg;
    (void)ctx;
    glue_thin_end_subpath(w);
    glue_thin_begin_subpath(w, fz_make_point(x0, y0));
    w->user[1] = fz_make_point(x1, y0);
    w->user[2] = fz_make_point(x1, y1);
    w->user[3] = fz_make_point(x0, y1);
    w->n = 4;
    w->rect = w->closed = 1;
    glue_thin_end_subpath(w); /* drawing goes on from its first corner, `start` */
}

static const fz_path_walker thin_walker = {glue_thin_walk_moveto,    glue_thin_walk_lineto, glue_thin_walk_curveto,
                                           glue_thin_walk_closepath, glue_thin_walk_quadto, glue_thin_walk_curvetov,
                                           glue_thin_walk_curvetoy,  glue_thin_walk_rectto};

/* ---- the device ---- */

static void glue_thin_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_device* target = ((glue_forward_device*)dev)->target;
    const float det = ctm.a * ctm.d - ctm.b * ctm.c;
    glue_thin_walk w;
    fz_path* widened = NULL;

    memset(&w, 0, sizeof w);
    w.ctx = ctx;
    w.ctm = ctm;
    /* A transform that flattens everything onto a line leaves nothing to widen. */
    if (det != 0 && isfinite(det)) {
        fz_walk_path(ctx, path, &thin_walker, &w);
        glue_thin_end_subpath(&w);
    }
    if (w.thin == 0) {
        fz_fill_path(ctx, target, path, even_odd, ctm, cs, color, alpha, params);
        return;
    }
    fz_var(widened);
    fz_try(ctx) {
        memset(&w, 0, sizeof w);
        w.ctx = ctx;
        w.ctm = ctm;
        w.inverse = fz_invert_matrix(ctm);
        w.out = widened = fz_new_path(ctx);
        fz_walk_path(ctx, path, &thin_walker, &w);
        glue_thin_end_subpath(&w);
        fz_fill_path(ctx, target, widened, even_odd, ctm, cs, color, alpha, params);
    }
    fz_always(ctx) fz_drop_path(ctx, widened);
    fz_catch(ctx) fz_rethrow(ctx);
}

fz_device* glue_thin_new_device(fz_context* ctx, fz_device* target) {
    glue_forward_device* d = fz_new_derived_device(ctx, glue_forward_device);
    d->target = target;
    glue_forward_all(d);
    d->super.fill_path = glue_thin_fill_path;
    return &d->super;
}
