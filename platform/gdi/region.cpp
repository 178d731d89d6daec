// Regions: lists of disjoint rectangles. The window system builds visible regions from
// them and device contexts clip with them; the lists stay short, so plain pairwise
// operations are enough.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"

namespace kr::gdi {

// An empty result is normalised to all zeros, so rectangles that miss or merely touch give the
// same answer. Right and bottom edges are exclusive throughout.
RECT rect_intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (rect_empty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

// An empty operand is ignored, which lets callers start from a zero rectangle and grow it. Without
// that the box would stretch to the origin.
RECT rect_bounds(const RECT& a, const RECT& b) {
    if (rect_empty(a)) return b;
    if (rect_empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Intersects pair by pair. If both lists are disjoint the result is too, since a point lies in at
// most one pair.
RectList rects_intersect(const RectList& a, const RectList& b) {
    RectList out;
    for (const RECT& x : a)
        for (const RECT& y : b) {
            RECT r = rect_intersect(x, y);
            if (!rect_empty(r)) out.push_back(r);
        }
    return out;
}

// Splits `r` into the parts outside `cut` (at most four).
static void subtract_one(const RECT& r, const RECT& cut, RectList& out) {
    RECT c = rect_intersect(r, cut);
    if (rect_empty(c)) {
        out.push_back(r);
        return;
    }
    // The strips above and below take the full width, the side parts only the height of the cut,
    // so no two overlap. Cutting {3,3,6,6} from {0,0,10,10} gives {0,0,10,3}, {0,6,10,10},
    // {0,3,3,6} and {6,3,10,6}.
    if (r.top < c.top) out.push_back(RECT{r.left, r.top, r.right, c.top});
    if (c.bottom < r.bottom) out.push_back(RECT{r.left, c.bottom, r.right, r.bottom});
    if (r.left < c.left) out.push_back(RECT{r.left, c.top, c.left, c.bottom});
    if (c.right < r.right) out.push_back(RECT{c.right, c.top, r.right, c.bottom});
}

// Each cut is applied to the pieces that survived the cuts before it, so one rectangle can split
// again and again. Neither argument is changed.
RectList rects_subtract(const RectList& a, const RectList& b) {
    RectList cur = a;
    for (const RECT& cut : b) {
        RectList next;
        for (const RECT& r : cur) subtract_one(r, cut, next);
        cur.swap(next);
    }
    return cur;
}

// Keeps a whole and adds only the parts of b outside it, which keeps the list disjoint.
// Neighbouring rectangles are not joined into one.
RectList rects_union(const RectList& a, const RectList& b) {
    RectList out = a;
    RectList extra = rects_subtract(b, a);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

RECT rects_box(const RectList& list) {
    RECT box{0, 0, 0, 0};
    for (const RECT& r : list) box = rect_bounds(box, r);
    return box;
}

void rects_offset(RectList& list, int32_t dx, int32_t dy) {
    for (RECT& r : list) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// Judges by the number of rectangles, not the shape: two that together form one rectangle still
// answer COMPLEXREGION.
int rects_type(const RectList& list) {
    if (list.empty()) return NULLREGION;
    return list.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

static RectList rect_list(int left, int top, int right, int bottom) {
    // Win32 orders the corners of a region's rectangle.
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    // An empty rectangle becomes an empty list, so the region reads as NULLREGION and its list
    // holds no empty entry.
    if (rect_empty(r)) return {};
    return {r};
}

}  // namespace kr::gdi

using namespace kr::gdi;

static Region* region_of(HRGN h) { return object<Region>(h); }

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    Region* r = new Region;
    r->kind = HandleKind::Region;
    r->rects = rect_list(left, top, right, bottom);
    uint32_t h = object_new(r);
    // Zero means no handle was given, so the region is still owned here and must be freed; the
    // caller gets a null handle.
    if (h == 0) delete r;
    return HRGN(h);
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (rect == nullptr) return HRGN();
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Replaces the rectangles in place, so the handle stays the same. Corners may come in either
// order.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    Region* r = region_of(region);
    if (r == nullptr) return FALSE;
    r->rects = rect_list(left, top, right, bottom);
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    Region* d = region_of(dest);
    Region* ra = region_of(a);
    if (d == nullptr || ra == nullptr) return RGN_ERROR;
    // A copy needs only the first source, so b is not looked up and may be null.
    if (mode == RGN_COPY) {
        d->rects = ra->rects;
        return rects_type(d->rects);
    }
    Region* rb = region_of(b);
    if (rb == nullptr) return RGN_ERROR;
    // The result is built in its own list because dest may be the same region as a or b. An
    // unknown mode returns before dest is touched.
    RectList out;
    switch (mode) {
        case RGN_AND: out = rects_intersect(ra->rects, rb->rects); break;
        case RGN_OR: out = rects_union(ra->rects, rb->rects); break;
        case RGN_DIFF: out = rects_subtract(ra->rects, rb->rects); break;
        // The two differences cannot overlap, so the union just puts them together.
        case RGN_XOR: out = rects_union(rects_subtract(ra->rects, rb->rects), rects_subtract(rb->rects, ra->rects)); break;
        default: return RGN_ERROR;
    }
    d->rects.swap(out);
    return rects_type(d->rects);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    Region* r = region_of(region);
    if (r == nullptr) return RGN_ERROR;
    rects_offset(r->rects, dx, dy);
    return rects_type(r->rects);
}

int GetRgnBox(HRGN region, LPRECT box) {
    Region* r = region_of(region);
    if (r == nullptr || box == nullptr) return RGN_ERROR;
    *box = rects_box(r->rects);
    return rects_type(r->rects);
}

DWORD GetRegionData(HRGN region, DWORD size, LPRGNDATA data) {
    Region* r = region_of(region);
    if (r == nullptr) return 0;
    const DWORD rects = static_cast<DWORD>(r->rects.size() * sizeof(RECT));
    const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + rects;
    // With no buffer, or one too small, nothing is written and the size needed is the answer; a
    // caller can ask first and then allocate.
    if (data == nullptr || size < needed) return needed;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(r->rects.size());
    data->rdh.nRgnSize = rects;
    data->rdh.rcBound = rects_box(r->rects);
    // The rectangles go directly behind the header.
    if (rects > 0) std::memcpy(reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER), r->rects.data(), rects);
    return needed;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    Region* r = region_of(region);
    if (r == nullptr) return FALSE;
    for (const RECT& q : r->rects)
        if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return TRUE;
    return FALSE;
}

// True only for a shared area: a rectangle that merely touches the region's edge, or is itself
// empty, answers FALSE.
BOOL RectInRegion(HRGN region, const RECT* rect) {
    Region* r = region_of(region);
    if (r == nullptr || rect == nullptr) return FALSE;
    RectList probe = rect_list(rect->left, rect->top, rect->right, rect->bottom);
    return rects_intersect(r->rects, probe).empty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region* ra = region_of(a);
    Region* rb = region_of(b);
    if (ra == nullptr || rb == nullptr) return FALSE;
    // Compares the area covered, not the lists, because the same area may be split into different
    // rectangles. Two empty regions are equal.
    return rects_subtract(ra->rects, rb->rects).empty() && rects_subtract(rb->rects, ra->rects).empty();
}
