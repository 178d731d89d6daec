// The object walks: page order, layer order and the definition pages, with the layer
// filters. One walk of each kind runs at a time; the position is kept as a page and an
// offset, so a page buffer that moves between two calls is followed safely.
#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/drawing_records.h"
#include "store/store.h"
#include "store/store_internal.h"

namespace {

constexpr int16_t kSkipped = kWalkSkipped;  // what the page walks pass over

// A position inside one page: the page index and the offset of the next record; for
// the view's walk the index of the next record in the page's record cells as well.
struct page_cursor {
    int page = -1;
    int offset = 0;
    int box = 0;
    bool open = false;
    bool boxes = false;  // the view's walk reads the page's record cells (the window covers part of it)
    bool all_bounded = false;  // and every record of the page is of a kind its extents bound
};

// The window in a page's cells (see page_extents_entry), as four bytes with their high
// bit set: x2, y2, 127 - x1 and 127 - y1 of the cells it spans, to be compared with a
// record's cells byte by byte.
uint32_t cell_limits(const page_extents_entry& e, const walk_view* v) {
    const uint32_t right = page_cell_of(v->right, e.x1, e.cell_shift_x);
    const uint32_t top = page_cell_of(v->top, e.y1, e.cell_shift_y);
    const uint32_t left = page_cell_of(v->left, e.x1, e.cell_shift_x);
    const uint32_t bottom = page_cell_of(v->bottom, e.y1, e.cell_shift_y);
    return (right | top << 8 | (127 - left) << 16 | (127 - bottom) << 24) | 0x80808080u;
}

// Whether a record's cells meet the window's: each byte of the record no more than the
// limit's. Each byte of the difference keeps its high bit exactly when it is, and never
// borrows from the next, as both bytes are under 128.
bool cells_meet(uint32_t cells, uint32_t limits) { return ((limits - cells) & 0x80808080u) == 0x80808080u; }

bool bounded_kind(int16_t kind, const walk_view* v) {
    return kind >= 0 && (v->bounded[kind >> 6] >> (kind & 63) & 1);
}

// The first record from `i` on whose cells meet the window's; n when none. Four records
// at a time where the vector unit is there.
int next_meeting(const record_cell* r, int i, int n, uint32_t limits) {
#if defined(__SSE2__)
    static_assert(sizeof(record_cell) == 8 && offsetof(record_cell, cells) == 0);
    const __m128i limit = _mm_set1_epi32(static_cast<int>(limits));
    const __m128i high = _mm_set1_epi32(static_cast<int>(0x80808080u));
    for (; i + 4 <= n; i += 4) {
        // The cells of four records: the low words of the first two, then of the next two.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i + 2));
        const __m128i cells = _mm_unpacklo_epi64(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0)),
                                                 _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0)));
        const __m128i meet = _mm_cmpeq_epi32(_mm_and_si128(_mm_sub_epi32(limit, cells), high), high);
        const int mask = _mm_movemask_ps(_mm_castsi128_ps(meet));
        if (mask != 0) return i + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    while (i < n && !cells_meet(r[i].cells, limits)) ++i;
    return i;
}

// The first record from `i` on that may be in the window: of a kind its extents do not
// bound, or whose cells meet the window's; n when none.
int next_candidate(const record_cell* r, int i, int n, uint32_t limits, bool all_bounded, const walk_view* v) {
    if (all_bounded) {
        i = next_meeting(r, i, n, limits);
    } else {
        while (i < n && !cells_meet(r[i].cells, limits) && bounded_kind(r[i].kind, v)) ++i;
    }
    return i;
}

// The header and what follows it are read ahead while the record before is drawn.
void read_ahead(const page_entry* pe, const record_cell* r, int i, int n) {
    if (i >= n) return;
    const uint8_t* h = pe->buffer + r[i].offset;
    __builtin_prefetch(h);
    __builtin_prefetch(h + 64);
}

// The next record of the view's walk: through the page's record cells, past the records
// that lie wholly outside the window without reading them. Each candidate's header is
// read ahead one candidate early, the next one's as a record is handed out. Should the
// page's extents have been dropped meanwhile (a record looked up for writing while it
// was drawn), the rest of the page is walked record by record.
object_header* next_in_view_page(page_cursor* c, const walk_view* v, int16_t skip_flags, bool* by_records) {
    *by_records = false;
    if (!c->open) return nullptr;
    const std::vector<page_extents_entry>* table = page_extents_table(cur_krd, false);
    if (table == nullptr || c->page >= static_cast<int>(table->size()) || !(*table)[c->page].valid) {
        *by_records = true;
        return nullptr;
    }
    const page_extents_entry& e = (*table)[c->page];
    const page_entry* pe = &cur_krd->pages[c->page];
    const int n = static_cast<int>(e.records.size());
    const record_cell* r = e.records.data();
    const uint32_t limits = cell_limits(e, v);
    const bool all_bounded = c->all_bounded;
    int i = next_candidate(r, c->box, n, limits, all_bounded, v);
    while (i < n) {
        const int next = next_candidate(r, i + 1, n, limits, all_bounded, v);
        read_ahead(pe, r, next, n);
        auto* h = reinterpret_cast<object_header*>(pe->buffer + r[i].offset);
        const bool outside = bounded_kind(r[i].kind, v) &&
                             (h->x1 > v->right || h->x2 < v->left || h->y1 > v->top || h->y2 < v->bottom);
        if (!outside) {
            c->box = next;
            c->offset = r[i].offset + h->bytecn;
            if (!(h->flags & skip_flags)) return h;
        }
        i = next;
    }
    c->box = n;
    c->open = false;
    return nullptr;
}

// The next record of an open page that the walk returns, or null at the page's end.
// A record is taken while its whole header lies inside the used part, so a last record
// of exactly 72 bytes (a node) is visited too.
[[gnu::always_inline]] inline object_header* next_in_page(page_cursor* c, int with_deleted, int16_t skip_flags) {
    if (!c->open) return nullptr;
    const page_entry* pe = &cur_krd->pages[c->page];
    uint8_t* const buffer = pe->buffer;
    const int used = pe->used;
    int at = c->offset;
    if (buffer != nullptr)
        while (at + kObjHeaderBytes <= used) {
            auto* h = reinterpret_cast<object_header*>(buffer + at);
            if (h->segid == 0 || h->bytecn <= 0) break;
            at += h->bytecn;
            if (with_deleted || !(h->flags & skip_flags)) {
                c->offset = at;
                return h;
            }
        }
    c->offset = at;
    c->open = false;
    return nullptr;
}

// A walk that hands out records for writing drops the page's extents as it opens it.
void open_page(page_cursor* c, int page, bool read_only) {
    if (!read_only) page_extents_drop(cur_krd, page);
    c->page = page;
    c->offset = 0;
    c->box = 0;
    c->open = true;
    c->boxes = false;
    c->all_bounded = false;
}

// The next record of the page walk's open page, through the record cells with a view.
object_header* next_of_walk(page_cursor* c, int with_deleted, const walk_view* view) {
    constexpr int16_t skip = kSkipped;
    if (view != nullptr && !with_deleted && c->boxes) {
        bool by_records = false;
        object_header* h = next_in_view_page(c, view, skip, &by_records);
        // Else on behind the last record handed out: those the boxes passed over since
        // are handed out too, which the redraw's own test of each header passes over.
        if (!by_records) return h;
    }
    return next_in_page(c, with_deleted, skip);
}

// How the view's walk takes a page: passed over when its records are all of bounded
// kinds and wholly outside the window, through its boxes when the window covers part of
// it, record by record when the window holds it whole (or there is no view).
// `all_bounded` says that every record of the page is of a kind whose extents bound it.
enum class page_take { skip, boxes, records };
page_take page_taking(int page, const walk_view* v, bool* all_bounded) {
    *all_bounded = false;
    if (v == nullptr) return page_take::records;
    const page_extents_entry& e = page_extents_get(cur_krd, page);
    if (e.x1 >= v->left && e.x2 <= v->right && e.y1 >= v->bottom && e.y2 <= v->top) return page_take::records;
    if (e.any_kind) return page_take::boxes;
    for (int i = 0; i < 4; ++i)
        if (e.kinds[i] & ~v->bounded[i]) return page_take::boxes;
    *all_bounded = true;
    const bool outside = e.x1 > v->right || e.x2 < v->left || e.y1 > v->top || e.y2 < v->bottom;
    return outside ? page_take::skip : page_take::boxes;
}

// Opens a page for the walk as page_taking says; false when it is passed over.
bool open_page_for(page_cursor* c, int page, bool read_only, const walk_view* view) {
    bool all_bounded = false;
    const page_take take = page_taking(page, view, &all_bounded);
    if (take == page_take::skip) return false;
    open_page(c, page, read_only);
    c->boxes = take == page_take::boxes;
    c->all_bounded = all_bounded;
    return true;
}

bool layer_page(const page_entry* pe) { return pe->kind == PAGE_LAYER || pe->kind == PAGE_LAYER_3D; }

const walk_filter_words& filter() { return app->walk_filter; }

bool passes(int layer) {
    const walk_filter_words& f = filter();
    return layer_walk_test(f.selectable, f.displayed, f.all, layer) == 0;
}

// In the selectable-only and displayed-only modes the layer walk steps only to layers
// whose switch is on. The all-layers mode visits every layer (the drawing check and the
// purge marks depend on it).
bool layer_switch_on(int layer) {
    const walk_filter_words& f = filter();
    if (f.all || (!f.selectable && !f.displayed)) return true;
    if (layer <= 0 || layer >= cur_krd->layer_count || cur_krd->layers == nullptr) return true;
    const layer_entry& e = cur_krd->layers[layer];
    if (f.selectable && !e.selectable) return false;
    if (f.displayed && !e.visible) return false;
    return true;
}

// Whether the layer walk has run past the layers it visits: the drawing's layers, and
// in the all-layers mode every layer an object can be on.
bool past_layers(int layer) { return layer >= (filter().all ? kMaxObjectLayer + 1 : cur_krd->layer_count); }

// ---- Page order --------------------------------------------------------------------------
page_cursor page_walk;
bool page_walk_done = false;

// ---- Layer order -------------------------------------------------------------------------
struct layer_walk_state {
    int layer = 0;
    int end = 0;
    int step = 1;
    int page_pos = -1;  // last page index looked at on the current layer
    page_cursor cursor;
    bool done = true;
};
layer_walk_state by_layer;

// ---- Definition pages -----------------------------------------------------------------------
page_cursor master_walk;
bool master_walk_done = true;

}  // namespace

int layer_walk_test(int selectable, int displayed, int all, int layer) {
    if (cur_krd == nullptr) return 1;
    // With no mode on nothing is skipped, and the all-layers mode takes the objects
    // outside the normal layers (256 to 999) too: the purge marks and the drawing check
    // must see every instance, wherever it lies.
    if (!all && !selectable && !displayed) return 0;
    if (layer <= 0) return 1;
    if (all) return 0;
    if (layer >= cur_krd->layer_count) return 1;
    if (cur_krd->layers == nullptr) return 0;
    const layer_entry& e = cur_krd->layers[layer];
    if (selectable == 1 && !e.selectable) return 1;
    if (displayed == 1 && !e.visible) return 1;
    return 0;
}

void walk_filter_all(int on) {
    app->walk_filter.all = static_cast<int16_t>(on);
    app->walk_filter.selectable = static_cast<int16_t>(on);
    app->walk_filter.displayed = static_cast<int16_t>(on);
}

void walk_filter_displayed(int on) {
    app->walk_filter = walk_filter_words{0, 0, static_cast<int16_t>(on)};
}

void walk_filter_selectable(int on) {
    app->walk_filter = walk_filter_words{0, static_cast<int16_t>(on), 0};
}

namespace {

// With `whole_page` set, each page the walk opens is handed out in it (the record left
// null) and closed at once, for a caller that takes the page's records as one.
int walk_by_layer(object_header** record, int with_deleted, bool read_only, const walk_view* view,
                  int* whole_page = nullptr);

int walk_pages(object_header** record, int with_deleted, bool read_only, const walk_view* view,
               int* whole_page = nullptr) {
    *record = nullptr;
    if (app->display_order != DISPLAY_ORDER_PAGES) {
        if (app->walk_restart) app->walk_filter.displayed = app->walk_filter.selectable ? 0 : 1;
        return walk_by_layer(record, with_deleted, read_only, view, whole_page);
    }
    if (cur_krd == nullptr || cur_krd->pages == nullptr) return kStoreOff;
    if (app->walk_restart) {
        page_walk = page_cursor{};
        page_walk_done = false;
        app->walk_restart = 0;
    }
    while (!page_walk_done) {
        if (object_header* h = next_of_walk(&page_walk, with_deleted, view)) {
            *record = h;
            return 0;
        }
        const int next = page_walk.page + 1;
        if (next >= kMaxPages || cur_krd->pages[next].layer == -1) {
            page_walk_done = true;
            break;
        }
        page_walk.page = next;
        const page_entry* pe = &cur_krd->pages[next];
        if (layer_page(pe) && passes(pe->layer) && pe->buffer != nullptr &&
            open_page_for(&page_walk, next, read_only, view) && whole_page != nullptr) {
            page_walk.open = false;
            *whole_page = next;
            return 0;
        }
    }
    return kStoreOff;
}

int walk_by_layer(object_header** record, int with_deleted, bool read_only, const walk_view* view,
                  int* whole_page) {
    *record = nullptr;
    krd* d = cur_krd;
    if (d == nullptr || d->pages == nullptr) return kStoreOff;
    if (app->walk_restart) {
        app->walk_restart = 0;
        int highest = 1;
        for (int p = 0; p < kMaxPages; ++p)
            if (d->pages[p].layer != -1 && d->pages[p].layer > highest) highest = d->pages[p].layer;
        const walk_filter_words& f = filter();
        if (!f.all && highest > d->layer_count - 1) highest = d->layer_count - 1;
        by_layer = layer_walk_state{};
        if (!f.all && !f.selectable && !f.displayed) return kStoreOff;  // done stays set
        if (app->display_order == DISPLAY_ORDER_BACKWARD) {
            by_layer.layer = highest;
            by_layer.step = -1;
            by_layer.end = -1;
        } else {
            by_layer.layer = 0;
            by_layer.step = 1;
            by_layer.end = highest + 1;
        }
        while (by_layer.layer != by_layer.end && !layer_switch_on(by_layer.layer)) by_layer.layer += by_layer.step;
        by_layer.done = false;
    }
    while (!by_layer.done) {
        if (by_layer.layer == by_layer.end || by_layer.layer < 0 || past_layers(by_layer.layer)) {
            by_layer.done = true;
            break;
        }
        if (object_header* h = next_of_walk(&by_layer.cursor, with_deleted, view)) {
            *record = h;
            return 0;
        }
        // The next page of the current layer, in index order.
        int next = -1;
        if (passes(by_layer.layer))
            for (int p = by_layer.page_pos + 1; p < kMaxPages; ++p) {
                const page_entry* pe = &d->pages[p];
                if (pe->layer == by_layer.layer && layer_page(pe) && pe->used >= 1 && pe->buffer != nullptr) {
                    next = p;
                    break;
                }
            }
        if (next >= 0) {
            by_layer.page_pos = next;
            if (open_page_for(&by_layer.cursor, next, read_only, view) && whole_page != nullptr) {
                by_layer.cursor.open = false;
                *whole_page = next;
                return 0;
            }
            continue;
        }
        do {
            by_layer.layer += by_layer.step;
        } while (by_layer.layer != by_layer.end && by_layer.layer >= 0 && !past_layers(by_layer.layer) &&
                 !layer_switch_on(by_layer.layer));
        by_layer.page_pos = -1;
        by_layer.cursor = page_cursor{};
    }
    return kStoreOff;
}

}  // namespace

int obj_walk_next(object_header** record, int with_deleted) { return walk_pages(record, with_deleted, false, nullptr); }

int obj_walk_next_by_layer(object_header** record, int with_deleted) {
    return walk_by_layer(record, with_deleted, false, nullptr);
}

int obj_walk_view_next(const object_header** record, const walk_view* view) {
    // Inside an open page of the page-order walk, the next record straight from the page.
    if (page_walk.open && app->display_order == DISPLAY_ORDER_PAGES && !app->walk_restart && !page_walk_done &&
        cur_krd != nullptr && cur_krd->pages != nullptr) {
        object_header* h = view != nullptr && page_walk.boxes ? next_of_walk(&page_walk, 0, view)
                                                              : next_in_page(&page_walk, 0, kSkipped);
        if (h != nullptr) {
            *record = h;
            return 0;
        }
    }
    object_header* r = nullptr;
    const int result = walk_pages(&r, 0, true, view);
    *record = r;
    return result;
}

void obj_walk_view_extents(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    // The pages the walk would open, each one's records as the walk hands them out.
    app->walk_restart = 1;
    object_header* none = nullptr;
    for (int page = -1; walk_pages(&none, 0, true, nullptr, &page) == 0;) {
        const page_extents_entry& e = page_extents_get(cur_krd, page);
        if (!e.any_walked) continue;
        extents_add_point(x1, y1, x2, y2, e.walked_x1, e.walked_y1);
        extents_add_point(x1, y1, x2, y2, e.walked_x2, e.walked_y2);
    }
}

void obj_walk_view_skip() {
    if (app->display_order != DISPLAY_ORDER_PAGES) {
        // As walk_by_layer leaves a walk it has run to its end.
        if (cur_krd == nullptr || cur_krd->pages == nullptr) return;
        if (app->walk_restart) app->walk_filter.displayed = app->walk_filter.selectable ? 0 : 1;
        app->walk_restart = 0;
        by_layer = layer_walk_state{};
        return;
    }
    if (cur_krd == nullptr || cur_krd->pages == nullptr) return;
    app->walk_restart = 0;
    page_walk = page_cursor{};
    page_walk_done = true;
}

int obj_walk_next_master(object_header** record, int with_deleted) {
    *record = nullptr;
    krd* d = cur_krd;
    if (d == nullptr || d->pages == nullptr) return kStoreOff;
    if (app->walk_restart) {
        app->walk_restart = 0;
        master_walk = page_cursor{};
        const walk_filter_words& f = filter();
        master_walk_done = !f.all && !f.selectable && !f.displayed;
    }
    while (!master_walk_done) {
        if (object_header* h = next_in_page(&master_walk, with_deleted, OBJ_DELETED)) {
            *record = h;
            return 0;
        }
        const int next = master_walk.page + 1;
        if (next > cur_settings->highest_page || next >= kMaxPages) {
            master_walk_done = true;
            break;
        }
        master_walk.page = next;
        const page_entry* pe = &d->pages[next];
        if (pe->used != 0 && pe->layer != -1 && pe->layer <= 0 && pe->kind != 0 && pe->buffer != nullptr)
            open_page(&master_walk, next, false);
    }
    return kStoreOff;
}
