/* The glue: an open document and its MuPDF context (locks, messages, the store), the page box, a
   page recorded into a display list and probed, bands of it drawn through the devices that stand
   in front of MuPDF's draw device, and the stop that cuts a page short. Every fz_try/fz_catch of the
   program is in this file or in the C files of its devices and probe, so no longjmp can ever cross a
   C++ frame; each entry point returns a status code. MuPDF's memory is counted in PdfMemory.c. */
#include "PdfGlue.h"
#include "PdfBandEdge.h"
#include "PdfKeptBlocks.h"
#include "PdfMemory.h"
#include "PdfProbe.h"
#include "PdfRectClip.h"
#include "PdfTextLines.h"
#include "PdfThinFills.h"

#include "OrlixCore/Raster/GrayFromRgb.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <math.h>
#include <string.h>

/* Decoded images and fonts that MuPDF keeps between pages; bounded so a long job stays small.
   Each copy of a document drawing pages side by side has a store of its own, and a job's pages
   seldom share an image: at 64 MB a long job of photographs grew by that much for each copy, and
   at 16 MB a 100-page job of photographs peaked 30 MB higher than at 8, no faster. */
#define ORLIX_PDF_STORE_BYTES (8u << 20)

/* The most a document and its copies keep idle in large blocks for reuse: a few band-sized masks
   and groups. At 32 MB the blocks of a page-sized figure stayed idle for the rest of the job. */
#define ORLIX_PDF_KEPT_BYTES ((size_t)8 << 20)

/* How far MuPDF's memory may grow past what the open document took before cached glyphs, and the
   older half of the store, go. */
#define ORLIX_PDF_GLYPH_SLACK ((size_t)4 << 20)

/* A page is stopped through the cookies of the MuPDF calls that run it: each call has a cookie
   of its own (MuPDF writes its progress there), listed in the document while the call runs so
   that one stop reaches them all. */
typedef struct orlix_pdf_cookie {
    fz_cookie cookie;
    struct orlix_pdf_cookie* next;
} orlix_pdf_cookie;

struct orlix_pdf {
    fz_context* ctx;                    /* base context; bands draw on clones of it */
    pdf_document* doc;                  /* the open document */
    fz_locks_context locks;             /* MuPDF's lock callbacks, over `mutex` */
    pthread_mutex_t mutex[FZ_LOCK_MAX]; /* one per MuPDF lock */
    orlix_pdf_log_fn log;               /* where MuPDF's messages go */
    void* log_user;
    glue_memory memory;         /* MuPDF's blocks, counted; its large ones kept with the copies' */
    size_t opened_with;         /* the memory MuPDF held once the document was open */
    atomic_int rect_windows;    /* upright rectangular clips drawn as windows (orlix_pdf_set_rect_windows) */
    atomic_int text_lines;      /* filled text recorded a line at a time (orlix_pdf_set_text_lines) */
    pthread_mutex_t stop_mutex; /* guards `cookies` and `stopped`; nothing else is taken under it */
    orlix_pdf_cookie* cookies;  /* cookies of the calls under way */
    int stopped;                /* a stop was asked since the last resume */
};

struct orlix_pdf_page {
    fz_display_list* list;   /* the page's drawing, in MuPDF's page space */
    fz_matrix to_user;       /* MuPDF's page space back to PDF user space */
    glue_probe_result probe; /* what it draws and where it must not be cut */
};

static void orlix_pdf_stop_cookies(orlix_pdf* pdf) {
    orlix_pdf_cookie* c;
    pthread_mutex_lock(&pdf->stop_mutex);
    pdf->stopped = 1;
    for (c = pdf->cookies; c; c = c->next) c->cookie.abort = 1;
    pthread_mutex_unlock(&pdf->stop_mutex);
}

/* A block refused for the limit: the page is over. */
static void orlix_pdf_refused(void* user) { orlix_pdf_stop_cookies((orlix_pdf*)user); }

/* A call that runs a page takes a cookie, already aborted when a stop came first. */
static void orlix_pdf_cookie_begin(orlix_pdf* pdf, orlix_pdf_cookie* c) {
    memset(c, 0, sizeof *c);
    pthread_mutex_lock(&pdf->stop_mutex);
    c->cookie.abort = pdf->stopped;
    c->next = pdf->cookies;
    pdf->cookies = c;
    pthread_mutex_unlock(&pdf->stop_mutex);
}

/* Takes the cookie off the list; `rc` becomes STOPPED or TOO_BIG when the call was cut short. */
static int orlix_pdf_cookie_end(orlix_pdf* pdf, orlix_pdf_cookie* c, int rc) {
    orlix_pdf_cookie** at;
    int aborted;
    pthread_mutex_lock(&pdf->stop_mutex);
    for (at = &pdf->cookies; *at; at = &(*at)->next)
        if (*at == c) {
            *at = c->next;
            break;
        }
    aborted = c->cookie.abort;
    pthread_mutex_unlock(&pdf->stop_mutex);
    if (glue_memory_refused(&pdf->memory)) return ORLIX_PDF_TOO_BIG;
    return aborted ? ORLIX_PDF_STOPPED : rc;
}

void orlix_pdf_set_memory_limit(orlix_pdf* pdf, size_t bytes) { glue_memory_set_limit(&pdf->memory, bytes); }

void orlix_pdf_stop(orlix_pdf* pdf) { orlix_pdf_stop_cookies(pdf); }

size_t orlix_pdf_memory(orlix_pdf* pdf) { return glue_memory_used(&pdf->memory); }

size_t orlix_pdf_reset_peak(orlix_pdf* pdf) { return glue_memory_reset_peak(&pdf->memory); }

void orlix_pdf_resume(orlix_pdf* pdf) {
    pthread_mutex_lock(&pdf->stop_mutex);
    pdf->stopped = 0;
    glue_memory_resume(&pdf->memory);
    pthread_mutex_unlock(&pdf->stop_mutex);
}

static void orlix_pdf_lock(void* user, int lock) { pthread_mutex_lock(&((orlix_pdf*)user)->mutex[lock]); }

static void orlix_pdf_unlock(void* user, int lock) { pthread_mutex_unlock(&((orlix_pdf*)user)->mutex[lock]); }

static void orlix_pdf_no_lock(void* user, int lock) {
    (void)user;
    (void)lock;
}

static void orlix_pdf_message(void* user, const char* message) {
    orlix_pdf* pdf = (orlix_pdf*)user;
    if (pdf->log) pdf->log(pdf->log_user, message);
}

/* Decoding only the part of an image a band needs would make its pixels depend on the band. */
static void orlix_pdf_whole_image(void* arg, int w, int h, int l2factor, fz_irect* subarea) {
    (void)arg;
    subarea->x0 = 0;
    subarea->y0 = 0;
    subarea->x1 = w >> l2factor;
    subarea->y1 = h >> l2factor;
}

/* Every context, base or clone, sends its messages to our log and draws without antialiasing. */
static void orlix_pdf_setup(orlix_pdf* pdf, fz_context* ctx) {
    fz_set_error_callback(ctx, orlix_pdf_message, pdf);
    fz_set_warning_callback(ctx, orlix_pdf_message, pdf);
    fz_set_aa_level(ctx, 0);
    /* Antialiasing stays off, but graphics use MuPDF's centre-of-pixel scan converter (level 9):
       unlike the default one it gives an edge the same pixels whichever band clips it, and
       unlike the any-part-of-pixel one (level 10) it never drops a narrow upright stroke. */
    fz_set_graphics_aa_level(ctx, 9);
    /* A line of width 0 means the thinnest line the device can show, and thinner lines must still
       leave a mark (filled ones are widened by the thin-fills device as they are drawn). */
    fz_set_graphics_min_line_width(ctx, ORLIX_PDF_MIN_LINE_PX);
    fz_tune_image_decode(ctx, orlix_pdf_whole_image, NULL);
}

static int orlix_pdf_open_with(const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf* original,
                               orlix_pdf** out);

int orlix_pdf_open(const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf** out) {
    return orlix_pdf_open_with(path, log, log_user, NULL, out);
}

int orlix_pdf_open_copy(orlix_pdf* original, const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf** out) {
    return orlix_pdf_open_with(path, log, log_user, original, out);
}

static int orlix_pdf_open_with(const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf* original,
                               orlix_pdf** out) {
    const int one_thread = original != NULL;
    orlix_pdf* pdf;
    fz_context* ctx;
    int i;
    volatile int rc = ORLIX_PDF_OK; /* volatile: read after a longjmp */

    *out = NULL;
    pdf = (orlix_pdf*)calloc(1, sizeof *pdf);
    if (!pdf) return ORLIX_PDF_FAILED;
    for (i = 0; i < FZ_LOCK_MAX; i++) pthread_mutex_init(&pdf->mutex[i], NULL);
    pthread_mutex_init(&pdf->stop_mutex, NULL);
    atomic_init(&pdf->rect_windows, 1);
    atomic_init(&pdf->text_lines, 1);
    /* Without a store the document still draws, taking every block fresh. */
    glue_memory_init(&pdf->memory,
                     !original                   ? glue_kept_blocks_new(ORLIX_PDF_KEPT_BYTES)
                         : original->memory.kept ? glue_kept_blocks_hold(original->memory.kept)
                                                 : NULL,
                     orlix_pdf_refused, pdf);
    pdf->log = log;
    pdf->log_user = log_user;
    pdf->locks.user = pdf;
    pdf->locks.lock = one_thread ? orlix_pdf_no_lock : orlix_pdf_lock;
    pdf->locks.unlock = one_thread ? orlix_pdf_no_lock : orlix_pdf_unlock;

    ctx = fz_new_context(&pdf->memory.alloc, &pdf->locks, ORLIX_PDF_STORE_BYTES);
    if (!ctx) {
        orlix_pdf_close(pdf);
        return ORLIX_PDF_FAILED;
    }
    pdf->ctx = ctx;
    orlix_pdf_setup(pdf, ctx);
    /* This MuPDF has no colour management; saying so once per job is noise. */
    fz_disable_icc(ctx);

    fz_try(ctx) pdf->doc = pdf_open_document(ctx, path);
    fz_catch(ctx) rc = fz_caught(ctx) == FZ_ERROR_MEMORY ? ORLIX_PDF_FAILED : ORLIX_PDF_NOT_PDF;

    if (rc == ORLIX_PDF_OK) {
        fz_try(ctx) {
            if (pdf_needs_password(ctx, pdf->doc) && !pdf_authenticate_password(ctx, pdf->doc, ""))
                rc = ORLIX_PDF_LOCKED;
        }
        fz_catch(ctx) rc = ORLIX_PDF_LOCKED;
    }
    if (rc != ORLIX_PDF_OK) {
        orlix_pdf_close(pdf);
        return rc;
    }
    pdf->opened_with = glue_memory_used(&pdf->memory);
    *out = pdf;
    return ORLIX_PDF_OK;
}

void orlix_pdf_close(orlix_pdf* pdf) {
    int i;
    if (!pdf) return;
    if (pdf->ctx) {
        pdf_drop_document(pdf->ctx, pdf->doc);
        fz_drop_context(pdf->ctx);
    }
    glue_kept_blocks_drop(pdf->memory.kept); /* after the context, which gives blocks back as it goes */
    for (i = 0; i < FZ_LOCK_MAX; i++) pthread_mutex_destroy(&pdf->mutex[i]);
    pthread_mutex_destroy(&pdf->stop_mutex);
    free(pdf);
}

int orlix_pdf_page_count(orlix_pdf* pdf) {
    volatile int n = 0;
    fz_try(pdf->ctx) n = pdf_count_pages(pdf->ctx, pdf->doc);
    fz_catch(pdf->ctx) n = 0;
    return n;
}

static fz_rect orlix_pdf_normalised(fz_rect r) {
    fz_rect n;
    n.x0 = fz_min(r.x0, r.x1);
    n.x1 = fz_max(r.x0, r.x1);
    n.y0 = fz_min(r.y0, r.y1);
    n.y1 = fz_max(r.y0, r.y1);
    return n;
}

int orlix_pdf_page_box(orlix_pdf* pdf, int index, double box[4], int* rotate) {
    fz_context* ctx = pdf->ctx;
    fz_rect media = fz_make_rect(0, 0, 612, 792), crop;
    int rc = ORLIX_PDF_OK;
    volatile int angle = 0;

    fz_try(ctx) {
        pdf_obj* page = pdf_lookup_page_obj(ctx, pdf->doc, index);
        pdf_obj* mb = pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox));
        pdf_obj* cb = pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox));
        if (pdf_is_array(ctx, mb)) media = orlix_pdf_normalised(pdf_to_rect(ctx, mb));
        crop = media;
        if (pdf_is_array(ctx, cb)) {
            fz_rect c = orlix_pdf_normalised(pdf_to_rect(ctx, cb));
            /* The visible part is the crop box within the media box; no overlap leaves nothing. */
            crop.x0 = fz_max(c.x0, media.x0);
            crop.y0 = fz_max(c.y0, media.y0);
            crop.x1 = fz_max(crop.x0, fz_min(c.x1, media.x1));
            crop.y1 = fz_max(crop.y0, fz_min(c.y1, media.y1));
        }
        angle = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate)));
    }
    fz_catch(ctx) rc = ORLIX_PDF_MISSING;
    if (rc != ORLIX_PDF_OK) return rc;
    box[0] = crop.x0;
    box[1] = crop.y0;
    box[2] = crop.x1;
    box[3] = crop.y1;
    *rotate = angle;
    return ORLIX_PDF_OK;
}

/* Records the page's drawing as a display list in MuPDF's page space; *page_ctm takes PDF user
   space there. `text_lines`: filled text is recorded a line at a time (see PdfTextLines.h). Throws
   as MuPDF does. */
static fz_display_list* orlix_pdf_record(fz_context* ctx, pdf_page* page, int text_lines, fz_matrix* page_ctm,
                                         fz_cookie* cookie) {
    fz_display_list* list = NULL;
    fz_device* dev = NULL;
    fz_device* lines = NULL;
    fz_rect bounds;

    fz_var(list);
    fz_var(dev);
    fz_var(lines);
    pdf_page_transform(ctx, page, &bounds, page_ctm);
    /* A page that uses transparency is drawn by MuPDF inside an isolated page group, opaque and
       normally blended, over the white page: the same as drawing straight onto it, but through a
       pixmap as large as the band, cleared, colour-converted and blended back for every band.
       The page's own groups and soft masks are kept. */
    page->transparency = 0;
    fz_try(ctx) {
        list = fz_new_display_list(ctx, fz_infinite_rect);
        dev = fz_new_list_device(ctx, list);
        if (text_lines) lines = glue_lines_new_device(ctx, dev);
        pdf_run_page_with_usage(ctx, page, lines ? lines : dev, fz_identity, "Print", cookie);
        if (lines) fz_close_device(ctx, lines);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, lines);
        fz_drop_device(ctx, dev);
    }
    fz_catch(ctx) {
        fz_drop_display_list(ctx, list);
        fz_rethrow(ctx);
    }
    return list;
}

/* The page recorded and probed. Throws as MuPDF does. */
static orlix_pdf_page* orlix_pdf_recorded_page(fz_context* ctx, pdf_page* page, int text_lines, fz_cookie* cookie) {
    fz_matrix page_ctm = fz_identity;
    fz_display_list* list = orlix_pdf_record(ctx, page, text_lines, &page_ctm, cookie);
    orlix_pdf_page* result = NULL;

    fz_var(result);
    fz_try(ctx) {
        result = (orlix_pdf_page*)calloc(1, sizeof *result);
        if (!result) fz_throw(ctx, FZ_ERROR_MEMORY, "no memory for the page");
        glue_probe_page(ctx, list, cookie, &result->probe);
        result->list = list;
        result->to_user = fz_invert_matrix(page_ctm);
    }
    fz_catch(ctx) {
        free(result);
        fz_drop_display_list(ctx, list);
        fz_rethrow(ctx);
    }
    return result;
}

int orlix_pdf_load_page(orlix_pdf* pdf, int index, orlix_pdf_page** out, int* needs_rgb) {
    fz_context* ctx = pdf->ctx;
    pdf_page* page = NULL;
    orlix_pdf_page* result = NULL;
    orlix_pdf_cookie stop;
    volatile int rc = ORLIX_PDF_OK;

    *out = NULL;
    *needs_rgb = 0;
    fz_var(page);
    fz_var(result);
    orlix_pdf_cookie_begin(pdf, &stop);
    fz_try(ctx) page = pdf_load_page(ctx, pdf->doc, index);
    fz_catch(ctx) rc = ORLIX_PDF_MISSING;
    if (rc != ORLIX_PDF_OK) return orlix_pdf_cookie_end(pdf, &stop, rc);

    fz_try(ctx) result = orlix_pdf_recorded_page(ctx, page, atomic_load(&pdf->text_lines), &stop.cookie);
    fz_always(ctx) fz_drop_page(ctx, &page->super);
    fz_catch(ctx) rc = ORLIX_PDF_FAILED;
    rc = orlix_pdf_cookie_end(pdf, &stop, rc);
    if (rc != ORLIX_PDF_OK) {
        orlix_pdf_drop_page(pdf, result); /* a page cut short is no page */
        return rc;
    }
    *out = result;
    *needs_rgb = result->probe.needs_rgb;
    return ORLIX_PDF_OK;
}

void orlix_pdf_drop_page(orlix_pdf* pdf, orlix_pdf_page* page) {
    if (!page) return;
    fz_drop_display_list(pdf->ctx, page->list);
    /* In a job whose pages each bring fonts of their own (documents joined into one), those fonts
       piled up page after page, held by cached glyphs and by the store, which counts a font at far
       less than it takes: under its own limit it held the fonts of hundreds of pages. Once MuPDF
       holds that much more than it did when the document was opened, the next page starts with an
       empty glyph cache and the store lets go of its older half (800 alike pages, each with its own
       fonts: 117 -> 86 MB; the fonts of the pages still to come are found again in the file).
       Otherwise glyphs and store are kept, as drawing glyphs afresh for every page took a tenth of
       a text job's time. */
    if (glue_memory_used(&pdf->memory) > pdf->opened_with + ORLIX_PDF_GLYPH_SLACK) {
        fz_purge_glyph_cache(pdf->ctx);
        fz_shrink_store(pdf->ctx, 50);
    }
    free(page->probe.areas);
    free(page);
}

void orlix_pdf_mark_uncut_rows(orlix_pdf_page* page, const double ctm[6], int height, unsigned char* no_cut) {
    fz_matrix m = fz_concat(
        page->to_user,
        fz_make_matrix((float)ctm[0], (float)ctm[1], (float)ctm[2], (float)ctm[3], (float)ctm[4], (float)ctm[5]));
    float scale = fz_matrix_expansion(m);
    int i, y;
    if (page->probe.no_cuts) {
        memset(no_cut, 1, (size_t)height);
        return;
    }
    for (i = 0; i < page->probe.count; i++) {
        const glue_area* a = &page->probe.areas[i];
        fz_rect r;
        if (a->glyph_size > 0 && a->glyph_size * scale < ORLIX_PDF_PATH_GLYPH_PX)
            continue; /* small glyphs: cached bitmaps, the same however cut */
        r = fz_transform_rect(a->area, m);
        /* A row of slack each side covers MuPDF's rounding of the area to pixels. */
        float top = floorf(r.y0) - 1, bottom = ceilf(r.y1) + 1;
        if (!(top < bottom)) /* empty, or not a number */
            continue;
        top = fz_max(top, 0);
        bottom = fz_min(bottom, (float)height);
        for (y = (int)top; y < (int)bottom; y++) no_cut[y] = 1;
    }
}

void orlix_pdf_page_mix(const orlix_pdf_page* page, int* glyphs, int* paths, int* pictures) {
    *glyphs = page->probe.glyphs;
    *paths = page->probe.paths;
    *pictures = page->probe.pictures;
}

/* Whether `resources` hold an image, looking into forms `depth` levels down (no deeper, so a form
   that holds itself ends the look). */
static int orlix_pdf_resources_show_images(fz_context* ctx, pdf_obj* resources, int depth) {
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    int i, n = pdf_dict_len(ctx, xobjects);
    for (i = 0; i < n; i++) {
        pdf_obj* x = pdf_dict_get_val(ctx, xobjects, i);
        pdf_obj* subtype = pdf_dict_get(ctx, x, PDF_NAME(Subtype));
        if (pdf_name_eq(ctx, subtype, PDF_NAME(Image))) return 1;
        if (depth > 0 && pdf_name_eq(ctx, subtype, PDF_NAME(Form)) &&
            orlix_pdf_resources_show_images(ctx, pdf_dict_get(ctx, x, PDF_NAME(Resources)), depth - 1))
            return 1;
    }
    return 0;
}

void orlix_pdf_let_go_kept(orlix_pdf* pdf) {
    if (pdf->memory.kept) glue_kept_blocks_let_go(pdf->memory.kept);
}

int orlix_pdf_page_shows_images(orlix_pdf* pdf, int index) {
    fz_context* ctx = pdf->ctx;
    volatile int shows = 1;
    fz_try(ctx) {
        pdf_obj* page = pdf_lookup_page_obj(ctx, pdf->doc, index);
        shows = orlix_pdf_resources_show_images(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)), 2);
    }
    fz_catch(ctx) shows = 1;
    return shows;
}

void orlix_pdf_set_rect_windows(orlix_pdf* pdf, int on) { atomic_store(&pdf->rect_windows, on != 0); }

void orlix_pdf_set_text_lines(orlix_pdf* pdf, int on) { atomic_store(&pdf->text_lines, on != 0); }

int orlix_pdf_draw_band(orlix_pdf* pdf, orlix_pdf_page* page, const double ctm[6], int width, int y0, int y1,
                        unsigned char* gray, ptrdiff_t stride, unsigned char* rgb) {
    return orlix_pdf_draw_window(pdf, page, ctm, 0, width, y0, y1, gray, stride, rgb);
}

/* Draws a window of a page into gray (or rgb, then converted) pixels. It is long because MuPDF's
   try/always/catch wants every device it builds declared, marked with fz_var and dropped in the one
   function that holds the try. */
int orlix_pdf_draw_window(orlix_pdf* pdf, orlix_pdf_page* page, const double ctm[6], int x0, int x1, int y0, int y1,
                          unsigned char* gray, ptrdiff_t stride, unsigned char* rgb) {
    fz_context* ctx = fz_clone_context(pdf->ctx);
    fz_pixmap* pix = NULL;
    fz_device* dev = NULL;
    fz_device* windows = NULL;
    fz_device* thin = NULL;
    fz_device* edge = NULL;
    fz_matrix m;
    fz_rect scissor;
    orlix_pdf_cookie stop;
    int rc = ORLIX_PDF_OK, y, rows = y1 - y0, width = x1 - x0;

    if (!ctx) return glue_memory_refused(&pdf->memory) ? ORLIX_PDF_TOO_BIG : ORLIX_PDF_FAILED;
    orlix_pdf_setup(pdf, ctx);
    m = fz_concat(
        page->to_user,
        fz_make_matrix((float)ctm[0], (float)ctm[1], (float)ctm[2], (float)ctm[3], (float)ctm[4], (float)ctm[5]));
    /* What lies within a pixel of the window is run too: a thin fill widened as it is drawn may reach
       a pixel of the window that its own bounds stop short of, and the display list passes over what
       lies wholly outside the scissor. The draw device still keeps to the window's pixels, and the
       band-edge device keeps clips from there away from it. */
    scissor = fz_make_rect((float)x0 - 1, (float)y0 - 1, (float)x1 + 1, (float)y1 + 1);
    fz_var(pix);
    fz_var(dev);
    fz_var(windows);
    fz_var(thin);
    fz_var(edge);

    orlix_pdf_cookie_begin(pdf, &stop);
    fz_try(ctx) {
        if (rgb) pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), width, rows, NULL, 0, 3 * width, rgb);
        else pix = fz_new_pixmap_with_data(ctx, fz_device_gray(ctx), width, rows, NULL, 0, (int)stride, gray);
        /* The window is a view of the page: same drawing, offset origin. */
        pix->x = x0;
        pix->y = y0;
        fz_clear_pixmap_with_value(ctx, pix, 255);
        dev = fz_new_draw_device(ctx, fz_identity, pix);
        if (atomic_load(&pdf->rect_windows)) windows = glue_rect_new_device(ctx, dev, pix);
        thin = glue_thin_new_device(ctx, windows ? windows : dev);
        edge = glue_edge_new_device(ctx, thin, fz_make_rect((float)x0, (float)y0, (float)x1, (float)y1));
        fz_run_display_list(ctx, page->list, edge, m, scissor, &stop.cookie);
        fz_close_device(ctx, edge);
        fz_close_device(ctx, thin);
        if (windows) fz_close_device(ctx, windows);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, edge);
        fz_drop_device(ctx, thin);
        fz_drop_device(ctx, windows);
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, pix);
    }
    fz_catch(ctx) rc = ORLIX_PDF_FAILED;
    fz_drop_context(ctx);
    rc = orlix_pdf_cookie_end(pdf, &stop, rc);

    if (rc == ORLIX_PDF_OK && rgb)
        for (y = 0; y < rows; y++) orlix_gray_from_rgb(rgb + (ptrdiff_t)3 * width * y, gray + stride * y, width);
    return rc;
}
