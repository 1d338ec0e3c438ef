/* MuPDF behind a plain C interface: every fz_try/fz_catch of the program is in this file or
   the probe it runs (PdfProbe.c), so no longjmp can ever cross a C++ frame. Each entry point
   returns a status code. */
#include "PdfGlue.h"
#include "PdfBandEdge.h"
#include "PdfKeptBlocks.h"
#include "PdfProbe.h"
#include "PdfRectClip.h"
#include "PdfTextLines.h"
#include "PdfThinFills.h"

#include "OrlixCore/Raster/PageMemoryAdvice.h"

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
typedef struct glue_cookie {
    fz_cookie cookie;
    struct glue_cookie* next;
} glue_cookie;

struct orlix_pdf {
    fz_context* ctx;                    /* base context; bands draw on clones of it */
    pdf_document* doc;                  /* the open document */
    fz_locks_context locks;             /* MuPDF's lock callbacks, over `mutex` */
    pthread_mutex_t mutex[FZ_LOCK_MAX]; /* one per MuPDF lock */
    orlix_pdf_log_fn log;               /* where MuPDF's messages go */
    void* log_user;
    fz_alloc_context alloc;     /* MuPDF's allocations, counted in `used` */
    atomic_size_t used;         /* bytes MuPDF holds now */
    atomic_size_t peak;         /* the most `used` has been since orlix_pdf_reset_peak */
    size_t opened_with;         /* `used` once the document was open */
    atomic_size_t limit;        /* the most it may hold; 0 for no limit */
    atomic_int refused;         /* an allocation was refused for the limit since the last resume */
    atomic_int rect_windows;    /* upright rectangular clips drawn as windows (orlix_pdf_set_rect_windows) */
    atomic_int text_lines;      /* filled text recorded a line at a time (orlix_pdf_set_text_lines) */
    glue_kept_blocks* kept;     /* large blocks kept for reuse, shared with copies; NULL: none kept */
    pthread_mutex_t stop_mutex; /* guards `cookies` and `stopped`; nothing else is taken under it */
    glue_cookie* cookies;       /* cookies of the calls under way */
    int stopped;                /* a stop was asked since the last resume */
};

struct orlix_pdf_page {
    fz_display_list* list;   /* the page's drawing, in MuPDF's page space */
    fz_matrix to_user;       /* MuPDF's page space back to PDF user space */
    glue_probe_result probe; /* what it draws and where it must not be cut */
};

/* Every block MuPDF gets carries in front the size asked for, so that a free knows what it gives
   back, and the size it has (more, when a kept block was reused for it), rounded up to keep the
   alignment malloc gives. */
#define GLUE_ALIGN _Alignof(max_align_t)
#define GLUE_HEADER ((2 * sizeof(size_t) + GLUE_ALIGN - 1) / GLUE_ALIGN * GLUE_ALIGN)

static void glue_stop_cookies(orlix_pdf* pdf) {
    glue_cookie* c;
    pthread_mutex_lock(&pdf->stop_mutex);
    pdf->stopped = 1;
    for (c = pdf->cookies; c; c = c->next) c->cookie.abort = 1;
    pthread_mutex_unlock(&pdf->stop_mutex);
}

/* Counts `more` bytes in, unless they take the count beyond the limit: then the page is over. */
static int glue_take(orlix_pdf* pdf, size_t more) {
    size_t limit = atomic_load(&pdf->limit);
    size_t now = atomic_fetch_add(&pdf->used, more) + more;
    size_t peak;
    if (limit && (now > limit || now < more)) {
        atomic_fetch_sub(&pdf->used, more);
        /* MuPDF may swallow the failure and draw on with a piece missing: the refusal itself
           fails the page, and stops the rest of it. */
        atomic_store(&pdf->refused, 1);
        glue_stop_cookies(pdf);
        return 0;
    }
    peak = atomic_load(&pdf->peak);
    while (now > peak && !atomic_compare_exchange_weak(&pdf->peak, &peak, now)) {}
    return 1;
}

/* A band-sized pixmap (a clip mask, a transparency group) is asked for on almost every page of
   figures: blocks this large are kept for reuse, shared with the document's copies, and fresh ones
   are asked for in huge pages where the system has them (a few dozen page faults instead of
   thousands). Smaller blocks are not worth it. */
#define GLUE_HUGE ((size_t)2 << 20)

static void glue_mark(unsigned char* block, size_t size, size_t capacity) {
    memcpy(block, &size, sizeof size);
    memcpy(block + sizeof size, &capacity, sizeof capacity);
}

static size_t glue_size(const unsigned char* block) {
    size_t size;
    memcpy(&size, block, sizeof size);
    return size;
}

static size_t glue_capacity(const unsigned char* block) {
    size_t capacity;
    memcpy(&capacity, block + sizeof capacity, sizeof capacity);
    return capacity;
}

static void* glue_malloc(void* user, size_t size) {
    orlix_pdf* pdf = (orlix_pdf*)user;
    unsigned char* block = NULL;
    size_t capacity = size;
    if (size > SIZE_MAX - GLUE_HEADER || !glue_take(pdf, size)) return NULL;
    if (size >= GLUE_HUGE && pdf->kept) {
        block = (unsigned char*)glue_kept_blocks_take(pdf->kept, size + GLUE_HEADER, &capacity);
        if (block) capacity -= GLUE_HEADER;
    }
    if (!block) {
        capacity = size >= GLUE_HUGE ? orlix_huge_capacity(size + GLUE_HEADER) - GLUE_HEADER : size;
        block = (unsigned char*)malloc(capacity + GLUE_HEADER);
        if (!block) {
            atomic_fetch_sub(&pdf->used, size);
            return NULL;
        }
        if (size >= GLUE_HUGE) orlix_advise_huge_pages(block, capacity + GLUE_HEADER);
    }
    glue_mark(block, size, capacity);
    return block + GLUE_HEADER;
}

static void glue_free(void* user, void* ptr) {
    orlix_pdf* pdf = (orlix_pdf*)user;
    unsigned char* block;
    size_t capacity;
    if (!ptr) return;
    block = (unsigned char*)ptr - GLUE_HEADER;
    atomic_fetch_sub(&pdf->used, glue_size(block));
    capacity = glue_capacity(block);
    if (capacity >= GLUE_HUGE && pdf->kept && glue_kept_blocks_give(pdf->kept, block, capacity + GLUE_HEADER)) return;
    free(block);
}

static void* glue_realloc(void* user, void* ptr, size_t size) {
    orlix_pdf* pdf = (orlix_pdf*)user;
    unsigned char *block, *moved;
    size_t old, capacity;
    if (!ptr) return glue_malloc(user, size);
    if (size == 0) {
        glue_free(user, ptr);
        return NULL;
    }
    if (size > SIZE_MAX - GLUE_HEADER) return NULL;
    block = (unsigned char*)ptr - GLUE_HEADER;
    old = glue_size(block);
    capacity = glue_capacity(block);
    if (size > old && !glue_take(pdf, size - old)) return NULL;
    if (size <= capacity && capacity / 2 <= size) {
        moved = block; /* it still fits, wasting no more than half */
    } else {
        moved = (unsigned char*)realloc(block, size + GLUE_HEADER);
        if (!moved) {
            if (size > old) atomic_fetch_sub(&pdf->used, size - old);
            return NULL;
        }
        capacity = size;
    }
    if (size < old) atomic_fetch_sub(&pdf->used, old - size);
    glue_mark(moved, size, capacity);
    return moved + GLUE_HEADER;
}

/* A call that runs a page takes a cookie, already aborted when a stop came first. */
static void glue_cookie_begin(orlix_pdf* pdf, glue_cookie* c) {
    memset(c, 0, sizeof *c);
    pthread_mutex_lock(&pdf->stop_mutex);
    c->cookie.abort = pdf->stopped;
    c->next = pdf->cookies;
    pdf->cookies = c;
    pthread_mutex_unlock(&pdf->stop_mutex);
}

/* Takes the cookie off the list; `rc` becomes STOPPED or TOO_BIG when the call was cut short. */
static int glue_cookie_end(orlix_pdf* pdf, glue_cookie* c, int rc) {
    glue_cookie** at;
    int aborted;
    pthread_mutex_lock(&pdf->stop_mutex);
    for (at = &pdf->cookies; *at; at = &(*at)->next)
        if (*at == c) {
            *at = c->next;
            break;
        }
    aborted = c->cookie.abort;
    pthread_mutex_unlock(&pdf->stop_mutex);
    if (atomic_load(&pdf->refused)) return ORLIX_PDF_TOO_BIG;
    return aborted ? ORLIX_PDF_STOPPED : rc;
}

void orlix_pdf_set_memory_limit(orlix_pdf* pdf, size_t bytes) { atomic_store(&pdf->limit, bytes); }

void orlix_pdf_stop(orlix_pdf* pdf) { glue_stop_cookies(pdf); }

size_t orlix_pdf_memory(orlix_pdf* pdf) { return atomic_load(&pdf->used); }

size_t orlix_pdf_reset_peak(orlix_pdf* pdf) {
    size_t now = atomic_load(&pdf->used);
    return atomic_exchange(&pdf->peak, now);
}

void orlix_pdf_resume(orlix_pdf* pdf) {
    pthread_mutex_lock(&pdf->stop_mutex);
    pdf->stopped = 0;
    atomic_store(&pdf->refused, 0);
    pthread_mutex_unlock(&pdf->stop_mutex);
}

static void glue_lock(void* user, int lock) { pthread_mutex_lock(&((orlix_pdf*)user)->mutex[lock]); }

static void glue_unlock(void* user, int lock) { pthread_mutex_unlock(&((orlix_pdf*)user)->mutex[lock]); }

static void glue_no_lock(void* user, int lock) {
    (void)user;
    (void)lock;
}

static void glue_message(void* user, const char* message) {
    orlix_pdf* pdf = (orlix_pdf*)user;
    if (pdf->log) pdf->log(pdf->log_user, message);
}

/* Decoding only the part of an image a band needs would make its pixels depend on the band. */
static void glue_whole_image(void* arg, int w, int h, int l2factor, fz_irect* subarea) {
    (void)arg;
    subarea->x0 = 0;
    subarea->y0 = 0;
    subarea->x1 = w >> l2factor;
    subarea->y1 = h >> l2factor;
}

/* Every context, base or clone, sends its messages to our log and draws without antialiasing. */
static void glue_setup(orlix_pdf* pdf, fz_context* ctx) {
    fz_set_error_callback(ctx, glue_message, pdf);
    fz_set_warning_callback(ctx, glue_message, pdf);
    fz_set_aa_level(ctx, 0);
    /* Antialiasing stays off, but graphics use MuPDF's centre-of-pixel scan converter (level 9):
       unlike the default one it gives an edge the same pixels whichever band clips it, and
       unlike the any-part-of-pixel one (level 10) it never drops a narrow upright stroke. */
    fz_set_graphics_aa_level(ctx, 9);
    /* A line of width 0 means the thinnest line the device can show, and thinner lines must still
       leave a mark (filled ones are widened by the thin-fills device as they are drawn). */
    fz_set_graphics_min_line_width(ctx, ORLIX_PDF_MIN_LINE_PX);
    fz_tune_image_decode(ctx, glue_whole_image, NULL);
}

static int glue_open(const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf* original, orlix_pdf** out);

int orlix_pdf_open(const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf** out) {
    return glue_open(path, log, log_user, NULL, out);
}

int orlix_pdf_open_copy(orlix_pdf* original, const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf** out) {
    return glue_open(path, log, log_user, original, out);
}

static int glue_open(const char* path, orlix_pdf_log_fn log, void* log_user, orlix_pdf* original, orlix_pdf** out) {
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
    atomic_init(&pdf->used, 0);
    atomic_init(&pdf->peak, 0);
    atomic_init(&pdf->limit, 0);
    atomic_init(&pdf->refused, 0);
    atomic_init(&pdf->rect_windows, 1);
    atomic_init(&pdf->text_lines, 1);
    pdf->alloc.user = pdf;
    pdf->alloc.malloc = glue_malloc;
    pdf->alloc.realloc = glue_realloc;
    pdf->alloc.free = glue_free;
    /* Without a store the document still draws, taking every block fresh. */
    pdf->kept = !original ? glue_kept_blocks_new(ORLIX_PDF_KEPT_BYTES)
        : original->kept  ? glue_kept_blocks_hold(original->kept)
                          : NULL;
    pdf->log = log;
    pdf->log_user = log_user;
    pdf->locks.user = pdf;
    pdf->locks.lock = one_thread ? glue_no_lock : glue_lock;
    pdf->locks.unlock = one_thread ? glue_no_lock : glue_unlock;

    ctx = fz_new_context(&pdf->alloc, &pdf->locks, ORLIX_PDF_STORE_BYTES);
    if (!ctx) {
        orlix_pdf_close(pdf);
        return ORLIX_PDF_FAILED;
    }
    pdf->ctx = ctx;
    glue_setup(pdf, ctx);
    /* This MuPDF has no colour management; saying so once per job is noise. */
    fz_disable_icc(ctx);

    fz_try(ctx) pdf->doc = pdf_open_document(ctx, path);
    fz_catch(ctx) rc = ORLIX_PDF_NOT_PDF;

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
    pdf->opened_with = atomic_load(&pdf->used);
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
    glue_kept_blocks_drop(pdf->kept); /* after the context, which gives blocks back as it goes */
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

static fz_rect glue_normalised(fz_rect r) {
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
        if (pdf_is_array(ctx, mb)) media = glue_normalised(pdf_to_rect(ctx, mb));
        crop = media;
        if (pdf_is_array(ctx, cb)) {
            fz_rect c = glue_normalised(pdf_to_rect(ctx, cb));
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
static fz_display_list* glue_record(fz_context* ctx, pdf_page* page, int text_lines, fz_matrix* page_ctm,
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
        if (text_lines) lines = glue_new_text_lines_device(ctx, dev);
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
static orlix_pdf_page* glue_recorded_page(fz_context* ctx, pdf_page* page, int text_lines, fz_cookie* cookie) {
    fz_matrix page_ctm = fz_identity;
    fz_display_list* list = glue_record(ctx, page, text_lines, &page_ctm, cookie);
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
    glue_cookie stop;
    volatile int rc = ORLIX_PDF_OK;

    *out = NULL;
    *needs_rgb = 0;
    fz_var(page);
    fz_var(result);
    glue_cookie_begin(pdf, &stop);
    fz_try(ctx) page = pdf_load_page(ctx, pdf->doc, index);
    fz_catch(ctx) rc = ORLIX_PDF_MISSING;
    if (rc != ORLIX_PDF_OK) return glue_cookie_end(pdf, &stop, rc);

    fz_try(ctx) result = glue_recorded_page(ctx, page, atomic_load(&pdf->text_lines), &stop.cookie);
    fz_always(ctx) fz_drop_page(ctx, &page->super);
    fz_catch(ctx) rc = ORLIX_PDF_FAILED;
    rc = glue_cookie_end(pdf, &stop, rc);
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
    if (atomic_load(&pdf->used) > pdf->opened_with + ORLIX_PDF_GLYPH_SLACK) {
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
static int glue_resources_show_images(fz_context* ctx, pdf_obj* resources, int depth) {
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    int i, n = pdf_dict_len(ctx, xobjects);
    for (i = 0; i < n; i++) {
        pdf_obj* x = pdf_dict_get_val(ctx, xobjects, i);
        pdf_obj* subtype = pdf_dict_get(ctx, x, PDF_NAME(Subtype));
        if (pdf_name_eq(ctx, subtype, PDF_NAME(Image))) return 1;
        if (depth > 0 && pdf_name_eq(ctx, subtype, PDF_NAME(Form)) &&
            glue_resources_show_images(ctx, pdf_dict_get(ctx, x, PDF_NAME(Resources)), depth - 1))
            return 1;
    }
    return 0;
}

void orlix_pdf_let_go_kept(orlix_pdf* pdf) {
    if (pdf->kept) glue_kept_blocks_let_go(pdf->kept);
}

int orlix_pdf_page_shows_images(orlix_pdf* pdf, int index) {
    fz_context* ctx = pdf->ctx;
    volatile int shows = 1;
    fz_try(ctx) {
        pdf_obj* page = pdf_lookup_page_obj(ctx, pdf->doc, index);
        shows = glue_resources_show_images(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)), 2);
    }
    fz_catch(ctx) shows = 1;
    return shows;
}

/* MuPDF's own fast RGB to gray weighting, so colour drawn either way comes out alike. */
static void glue_rgb_to_gray_plain(const unsigned char* rgb, unsigned char* gray, int width) {
    int x;
    for (x = 0; x < width; x++, rgb += 3)
        gray[x] = (unsigned char)(((rgb[0] + 1) * 77 + (rgb[1] + 1) * 150 + (rgb[2] + 1) * 28) >> 8);
}

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>

/* The same weighting, 16 pixels at a time: each colour gathered from the three input blocks with
   byte shuffles, weighed in 16-bit lanes (the sum is at most 256 x 255, so it never overflows). */
__attribute__((target("ssse3"))) static void glue_rgb_to_gray_ssse3(const unsigned char* rgb, unsigned char* gray,
                                                                    int width) {
#define GLUE_PICK(...) _mm_setr_epi8(__VA_ARGS__)
    const __m128i r0 = GLUE_PICK(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i r1 = GLUE_PICK(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i r2 = GLUE_PICK(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const __m128i g0 = GLUE_PICK(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i g1 = GLUE_PICK(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i g2 = GLUE_PICK(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    const __m128i b0 = GLUE_PICK(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b1 = GLUE_PICK(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
    const __m128i b2 = GLUE_PICK(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
#undef GLUE_PICK
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i wr = _mm_set1_epi16(77), wg = _mm_set1_epi16(150), wb = _mm_set1_epi16(28);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i p = _mm_loadu_si128((const __m128i*)(rgb + 3 * x));
        const __m128i q = _mm_loadu_si128((const __m128i*)(rgb + 3 * x + 16));
        const __m128i s = _mm_loadu_si128((const __m128i*)(rgb + 3 * x + 32));
        const __m128i r =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p, r0), _mm_shuffle_epi8(q, r1)), _mm_shuffle_epi8(s, r2));
        const __m128i g =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p, g0), _mm_shuffle_epi8(q, g1)), _mm_shuffle_epi8(s, g2));
        const __m128i b =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p, b0), _mm_shuffle_epi8(q, b1)), _mm_shuffle_epi8(s, b2));
        const __m128i lo =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_add_epi16(_mm_unpacklo_epi8(r, zero), one), wr),
                                        _mm_mullo_epi16(_mm_add_epi16(_mm_unpacklo_epi8(g, zero), one), wg)),
                          _mm_mullo_epi16(_mm_add_epi16(_mm_unpacklo_epi8(b, zero), one), wb));
        const __m128i hi =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_add_epi16(_mm_unpackhi_epi8(r, zero), one), wr),
                                        _mm_mullo_epi16(_mm_add_epi16(_mm_unpackhi_epi8(g, zero), one), wg)),
                          _mm_mullo_epi16(_mm_add_epi16(_mm_unpackhi_epi8(b, zero), one), wb));
        _mm_storeu_si128((__m128i*)(gray + x), _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
    glue_rgb_to_gray_plain(rgb + 3 * x, gray + x, width - x);
}
#endif

void orlix_pdf_set_rect_windows(orlix_pdf* pdf, int on) { atomic_store(&pdf->rect_windows, on != 0); }

void orlix_pdf_set_text_lines(orlix_pdf* pdf, int on) { atomic_store(&pdf->text_lines, on != 0); }

void orlix_pdf_rgb_to_gray(const unsigned char* rgb, unsigned char* gray, int width) {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) {
        glue_rgb_to_gray_ssse3(rgb, gray, width);
        return;
    }
#endif
    glue_rgb_to_gray_plain(rgb, gray, width);
}

int orlix_pdf_draw_band(orlix_pdf* pdf, orlix_pdf_page* page, const double ctm[6], int width, int y0, int y1,
                        unsigned char* gray, ptrdiff_t stride, unsigned char* rgb) {
    return orlix_pdf_draw_window(pdf, page, ctm, 0, width, y0, y1, gray, stride, rgb);
}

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
    glue_cookie stop;
    int rc = ORLIX_PDF_OK, y, rows = y1 - y0, width = x1 - x0;

    if (!ctx) return atomic_load(&pdf->refused) ? ORLIX_PDF_TOO_BIG : ORLIX_PDF_FAILED;
    glue_setup(pdf, ctx);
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

    glue_cookie_begin(pdf, &stop);
    fz_try(ctx) {
        if (rgb) pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), width, rows, NULL, 0, 3 * width, rgb);
        else pix = fz_new_pixmap_with_data(ctx, fz_device_gray(ctx), width, rows, NULL, 0, (int)stride, gray);
        /* The window is a view of the page: same drawing, offset origin. */
        pix->x = x0;
        pix->y = y0;
        fz_clear_pixmap_with_value(ctx, pix, 255);
        dev = fz_new_draw_device(ctx, fz_identity, pix);
        if (atomic_load(&pdf->rect_windows)) windows = glue_new_rect_clip_device(ctx, dev, pix);
        thin = glue_new_thin_fills_device(ctx, windows ? windows : dev);
        edge = glue_new_band_edge_device(ctx, thin, fz_make_rect((float)x0, (float)y0, (float)x1, (float)y1));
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
    rc = glue_cookie_end(pdf, &stop, rc);

    if (rc == ORLIX_PDF_OK && rgb)
        for (y = 0; y < rows; y++) orlix_pdf_rgb_to_gray(rgb + (ptrdiff_t)3 * width * y, gray + stride * y, width);
    return rc;
}
