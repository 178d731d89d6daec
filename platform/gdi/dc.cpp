// Device contexts: creation, saved states, selected objects, drawing attributes,
// mapping modes, clipping and device capabilities.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "gdi_internal.h"
#include "metafile_internal.h"
#include "printer_internal.h"

namespace kr::gdi {

namespace {

// Mapped coordinates are kept within this range, so that the line clipper's products
// fit 128 bits; only absurd extents ever reach it.
constexpr int64_t kCoordLimit = int64_t(1) << 60;
// In device pixels, applied after scaling by dc_map_width.
constexpr int32_t kMaxPenWidth = 16384;
// GetDeviceCaps(TECHNOLOGY) of a metafile DC (DT_METAFILE): a drawer that must not set
// a viewport into a recorded picture asks for it.
constexpr int kTechnologyMetafile = 5;

// Saturates where a plain cast would wrap a huge coordinate round to the other side.
int64_t clamp_coord(__int128 v) {
    if (v > kCoordLimit) return kCoordLimit;
    if (v < -kCoordLimit) return -kCoordLimit;
    return static_cast<int64_t>(v);
}

// num / den rounded to the nearest integer, halves away from zero.
__int128 div_round(__int128 num, __int128 den) {
    // The sign moves to the numerator so that adding half the divisor rounds properly: 7 / -2
    // becomes -7 / 2, then -((7 + 1) / 2) = -4. The divisor must not be zero.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    if (num >= 0) return (num + den / 2) / den;
    return -((-num + den / 2) / den);
}

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Shifts rectangles between device and surface coordinates. The sums are 64-bit and then saturate;
// a rectangle squashed to nothing at the edge of the range is dropped, so the result holds no
// empty ones.
RectList offset_clamped(const RectList& list, int64_t dx, int64_t dy) {
    RectList out;
    out.reserve(list.size());
    for (const RECT& r : list) {
        RECT m{clamp32(r.left + dx), clamp32(r.top + dy), clamp32(r.right + dx), clamp32(r.bottom + dy)};
        if (!rect_empty(m)) out.push_back(m);
    }
    return out;
}

// Each DcState, whether current or on the saved stack, owns one hold on each of its five objects.
// Copying a state therefore needs hold_state, and dropping one needs release_state.
void hold_state(const DcState& s) {
    object_hold(s.pen.v);
    object_hold(s.brush.v);
    object_hold(s.font.v);
    object_hold(s.bitmap.v);
    object_hold(s.palette.v);
}

void release_state(const DcState& s) {
    object_release(s.pen.v);
    object_release(s.brush.v);
    object_release(s.font.v);
    object_release(s.bitmap.v);
    object_release(s.palette.v);
}

// The device area of a DC in device coordinates (for clipping without a clip region).
RectList device_area(const Dc& dc) {
    // Clip regions are kept relative to the DC's origin, so the surface is shifted back by it. An
    // 800 by 600 surface with the origin at (100, 50) becomes (-100, -50, 700, 550).
    RECT r{0, 0, dc.surf->width, dc.surf->height};
    return offset_clamped(RectList{r}, -static_cast<int64_t>(dc.origin.x), -static_cast<int64_t>(dc.origin.y));
}

}  // namespace

// Holds the two DCs looked up last, newest first. dc_lookup fills it and DeleteDC must clear it,
// since the entries are plain pointers.
DcCache g_dc_cache;

bool g_window_dcs_stale = false;
namespace {
void (*g_window_dcs_refresher)() = nullptr;
}

void window_dcs_refresh() {
    g_window_dcs_stale = false;  // first: the refresher itself uses DCs
    if (g_window_dcs_refresher != nullptr) g_window_dcs_refresher();
}

// Without a refresher the flag stays false, as nothing could bring the DCs up to date.
void window_dcs_mark_stale() { g_window_dcs_stale = g_window_dcs_refresher != nullptr; }

void window_dcs_set_refresher(void (*refresher)()) { g_window_dcs_refresher = refresher; }

Dc* dc_lookup(HDC h) {
    Dc* dc = static_cast<Dc*>(handle_get(h.v, HandleKind::Dc));
    if (dc) {
        // The former newest entry moves to slot 1 before slot 0 is overwritten. A failed lookup
        // leaves the cache as it was.
        g_dc_cache.handle[1] = g_dc_cache.handle[0];
        g_dc_cache.dc[1] = g_dc_cache.dc[0];
        g_dc_cache.handle[0] = h.v;
        g_dc_cache.dc[0] = dc;
    }
    return dc;
}

// Takes ownership of dc: if no handle can be had, dc is deleted and a null HDC comes back. For a
// DC that is not a memory DC the caller must have set surf, because the clip update reads it.
HDC dc_new(Dc* dc) {
    dc->s.pen = HPEN(GetStockObject(BLACK_PEN));
    dc->s.brush = HBRUSH(GetStockObject(WHITE_BRUSH));
    dc->s.font = HFONT(GetStockObject(SYSTEM_FONT));
    dc->s.palette = default_palette();
    if (dc->memory) {
        // A memory DC starts on the stock monochrome bitmap, so it has a surface before a bitmap
        // is selected.
        dc->s.bitmap = stock_mono_bitmap();
        dc->surf = &stock_mono_bitmap_object()->surf;
    }
    // Taken before the handle is made, so that the release on the failure path has holds to give
    // back.
    hold_state(dc->s);
    uint32_t h = handle_new(HandleKind::Dc, dc);
    if (h == 0) {
        release_state(dc->s);
        delete dc;
        return HDC();
    }
    dc_update_mapping(*dc);
    dc_update_clip(*dc);
    return HDC(h);
}

// Works out the effective clip in surface coordinates: the surface bounds, cut by the visible
// region, cut by the selected clip moved by the origin. It must run again whenever one of these
// inputs changes, or drawing uses stale rectangles.
void dc_update_clip(Dc& dc) {
    RectList r{RECT{0, 0, dc.surf->width, dc.surf->height}};
    if (!dc.whole_surface) r = rects_intersect(r, dc.visible);
    if (dc.s.has_clip) r = rects_intersect(r, offset_clamped(dc.s.clip, dc.origin.x, dc.origin.y));
    dc.clip_rects.swap(r);
    dc.clip_box = rects_box(dc.clip_rects);
}

void dc_update_mapping(Dc& dc) {
    const DcState& s = dc.s;
    dc.mm_text = s.map_mode == MM_TEXT;
    // In MM_TEXT these offsets are the whole mapping. With window origin 10, viewport origin 30
    // and DC origin 100 the offset is 120, so logical x = 5 lands on surface pixel 125.
    dc.off_x = static_cast<int64_t>(s.view_org.x) - s.win_org.x + dc.origin.x;
    dc.off_y = static_cast<int64_t>(s.view_org.y) - s.win_org.y + dc.origin.y;
    if (dc.mm_text) {
        dc.scale_x = dc.scale_y = 1.0;
    } else {
        dc.scale_x = static_cast<double>(s.view_ext.cx) / s.win_ext.cx;
        dc.scale_y = static_cast<double>(s.view_ext.cy) / s.win_ext.cy;
    }
    // Must follow the scales, since it also recomputes the pen width, which depends on scale_x.
    dc_update_colours(dc);
}

// Multiplies before dividing, so the division rounds only once. A difference of two 32-bit values
// times a 32-bit extent can exceed 64 bits, hence __int128. With extents of 96 over 100, logical
// 50 maps to 48.
DPoint dc_map_scaled(const Dc& dc, int32_t x, int32_t y) {
    const DcState& s = dc.s;
    __int128 dx = div_round(static_cast<__int128>(static_cast<int64_t>(x) - s.win_org.x) * s.view_ext.cx,
                            s.win_ext.cx);
    __int128 dy = div_round(static_cast<__int128>(static_cast<int64_t>(y) - s.win_org.y) * s.view_ext.cy,
                            s.win_ext.cy);
    return DPoint{clamp_coord(dx + s.view_org.x + dc.origin.x), clamp_coord(dy + s.view_org.y + dc.origin.y)};
}

// The inverse of the mapping: takes surface coordinates, removes the DC's origin and gives logical
// ones. Rounding in both directions means that a point need not survive a round trip under
// scaling.
void dc_unmap(const Dc& dc, int64_t sx, int64_t sy, LONG* x, LONG* y) {
    const DcState& s = dc.s;
    if (dc.mm_text) {
        *x = clamp32(sx - dc.off_x);
        *y = clamp32(sy - dc.off_y);
        return;
    }
    // The extents trade places here, so the viewport extent is the divisor and must not be zero;
    // set_extent and fit_isotropic see to that.
    __int128 lx = div_round(static_cast<__int128>(sx - s.view_org.x - dc.origin.x) * s.win_ext.cx, s.view_ext.cx);
    __int128 ly = div_round(static_cast<__int128>(sy - s.view_org.y - dc.origin.y) * s.win_ext.cy, s.view_ext.cy);
    *x = clamp32(static_cast<int64_t>(std::clamp<__int128>(lx + s.win_org.x, INT32_MIN, INT32_MAX)));
    *y = clamp32(static_cast<int64_t>(std::clamp<__int128>(ly + s.win_org.y, INT32_MIN, INT32_MAX)));
}

int dc_map_width(const Dc& dc, int32_t width) {
    // Widths of 1, 0 or less give a one-pixel pen at any scale.
    if (width <= 1) return 1;
    if (dc.mm_text) return std::min(width, kMaxPenWidth);
    // Wider than any screen is as wide as anything needs: the cap bounds the work.
    double w = width * std::abs(dc.scale_x) + 0.5;
    // Checked while still a double, because converting one too large for int is undefined.
    if (w > kMaxPenWidth) return kMaxPenWidth;
    int iw = static_cast<int>(w);
    // A thick pen under a small scale stays visible: width 3 at scale 0.1 gives 0.8, cut to 0 and
    // raised to 1.
    return iw < 1 ? 1 : iw;
}

namespace {

// Derives the values drawing uses from the pen and the DC's scale. The width follows the
// horizontal scale alone, even when the vertical one differs.
void update_pen(Dc& dc, const Pen& p) {
    dc.pen_style = static_cast<int>(p.lp.lopnStyle);
    dc.pen_width = dc_map_width(dc, p.lp.lopnWidth.x);
    dc.pen_px = resolve_colour(dc, p.lp.lopnColor);
}

}  // namespace

void dc_update_colours(Dc& dc) {
    // Records which colour generation the cached pixels belong to; select_pen compares it to
    // decide whether they still hold.
    dc.colour_generation = colour_generation();
    // A pen or brush handle that does not resolve leaves its cached values as they were.
    if (Pen* p = object<Pen>(dc.s.pen)) update_pen(dc, *p);
    if (Brush* b = object<Brush>(dc.s.brush)) {
        dc.brush_style = static_cast<int>(b->lb.lbStyle);
        dc.brush_hatch = static_cast<int>(b->lb.lbHatch);
        dc.brush_px = resolve_colour(dc, b->lb.lbColor);
    }
    dc.bk_px = resolve_colour(dc, dc.s.bk);
    dc.text_px = resolve_colour(dc, dc.s.text);
}

}  // namespace kr::gdi

using namespace kr::gdi;

// ---- Creation and saved states ----------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
    Dc* dc = new Dc;
    // Must be set before dc_new, which chooses the starting bitmap and surface by it.
    dc->memory = true;
    return dc_new(dc);
}

BOOL DeleteDC(HDC h) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    if (!dc->memory) screen_dc_forget(dc);
    printer_release(*dc);
    meta_release(*dc);
    // Frees the bitmap for selection into another DC, and does so while this DC still holds it.
    if (Bitmap* b = object<Bitmap>(dc->s.bitmap)) b->in_dc = false;
    // Saved states that were not restored still own their holds, so each gives them back here.
    for (const DcState& s : dc->saved) release_state(s);
    release_state(dc->s);
    kr::handle_free(h.v, HandleKind::Dc);
    // A stale entry would lead to the deleted DC. Both slots are checked because dc_lookup does
    // not keep one handle from filling both.
    for (int k = 0; k < 2; ++k)
        if (g_dc_cache.handle[k] == h.v) {
            g_dc_cache.handle[k] = 0;
            g_dc_cache.dc[k] = nullptr;
        }
    delete dc;
    return TRUE;
}

int SaveDC(HDC h) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return 0;
    // The copy on the stack shares the current state's objects, so it takes its own holds right
    // after. The returned level counts from 1, leaving 0 for failure.
    dc->saved.push_back(dc->s);
    hold_state(dc->s);
    if (dc->meta) meta_save(*dc);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int level) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // Negative levels count back from the newest. With three saved states, -1 means 3 and -3 means
    // 1, while -4 gives 0 and is refused below.
    int target = level < 0 ? count + level + 1 : level;  // the level SaveDC answered
    if (target < 1 || target > count) return FALSE;
    // The metafile is told how many states to pop rather than the level: with 3 saved and target
    // 2, that is 2.
    if (dc->meta) meta_restore(*dc, count - target + 1);
    // Copied out because the resize below removes the entry itself.
    DcState s = dc->saved[static_cast<size_t>(target - 1)];
    // The restored state's holds move to the DC; the states above it are dropped.
    for (int i = count - 1; i >= target; --i) release_state(dc->saved[static_cast<size_t>(i)]);
    // The target's entry goes without a release, as its holds now belong to s.
    dc->saved.resize(static_cast<size_t>(target - 1));
    // The in_dc marks and surf are not part of the saved state, so they are moved by hand when the
    // bitmap differs. If the saved handle no longer resolves, the stock bitmap provides a surface.
    if (s.bitmap != dc->s.bitmap) {
        if (Bitmap* old = object<Bitmap>(dc->s.bitmap)) old->in_dc = false;
        Bitmap* b = object<Bitmap>(s.bitmap);
        if (b == nullptr) b = stock_mono_bitmap_object();
        if (!b->stock) b->in_dc = true;
        dc->surf = &b->surf;
    }
    release_state(dc->s);
    dc->s = s;
    // Scales, offsets, pixel colours and clip rectangles are derived values outside DcState and
    // must be worked out again for the restored one.
    dc_update_mapping(*dc);
    dc_update_clip(*dc);
    return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return 0;
    if (dc->printer) return printer_caps(*dc, index);
    // Asked for every text a redraw draws: answered before the rest is looked up.
    if (index == LOGPIXELSX || index == LOGPIXELSY) return kr::screen_dpi();
    kr::ScreenFormat f = kr::screen_format();
    bool mono = dc->memory && dc->surf->mono;
    int dpi = kr::screen_dpi();
    // A memory DC reports the size of its bitmap, other DCs that of the screen.
    const kr::Surface& area = dc->memory ? *dc->surf : kr::screen_surface();
    switch (index) {
        case DRIVERVERSION: return 0x400;
        case TECHNOLOGY: return dc->meta != nullptr ? kTechnologyMetafile : DT_RASDISPLAY;
        case HORZRES: return area.width;
        case VERTRES: return area.height;
        // Pixels to millimetres through tenths, rounded: 800 pixels at 96 dpi give 800 * 254 / 96
        // = 2116 tenths, then (2116 + 5) / 10 = 212.
        case HORZSIZE: return static_cast<int>((area.width * 254LL / dpi + 5) / 10);
        case VERTSIZE: return static_cast<int>((area.height * 254LL / dpi + 5) / 10);
        case LOGPIXELSX:
        case LOGPIXELSY: return dpi;
        case BITSPIXEL:
            if (mono) return 1;
            return f == kr::ScreenFormat::TrueColour ? 32 : f == kr::ScreenFormat::Palette256 ? 8 : 4;
        case PLANES: return 1;
        case NUMBRUSHES:
        case NUMPENS: return -1;
        case NUMFONTS: return 0;
        case NUMCOLORS:
            if (mono) return 2;
            // -1 says there are more colours than a count is given for.
            return f == kr::ScreenFormat::TrueColour ? -1 : f == kr::ScreenFormat::Palette256 ? 20 : 16;
        case SIZEPALETTE: return f == kr::ScreenFormat::Palette256 && !mono ? 256 : 0;
        case NUMRESERVED: return f == kr::ScreenFormat::Palette256 && !mono ? 20 : 0;
        case COLORRES: return f == kr::ScreenFormat::Palette256 ? 18 : 24;
        case RASTERCAPS: {
            int caps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
            // Programs test this bit before they use palette calls, so it is set for 256-colour
            // output and not for a monochrome bitmap.
            if (f == kr::ScreenFormat::Palette256 && !mono) caps |= RC_PALETTE;
            return caps;
        }
        case CURVECAPS: return 0xFF;
        case LINECAPS: return 0xFE;
        case POLYGONALCAPS: return 0xFF;
        case TEXTCAPS: return 0;
        case CLIPCAPS: return 1;
        case ASPECTX:
        case ASPECTY: return 36;
        case ASPECTXY: return 51;
        case PHYSICALWIDTH: return area.width;
        case PHYSICALHEIGHT: return area.height;
        default: return 0;
    }
}

// ---- Selected objects ------------------------------------------------------------------

template <typename H>
static H swap_held(H& slot, H next) {
    H old = slot;
    // The new object is held before the old one is released, so selecting the same object again
    // cannot drop its last hold in between.
    object_hold(next.v);
    slot = next;
    object_release(old.v);
    return old;
}

namespace {

// A drawing changes pens often: the pen's handle is looked up once, and only the pen's
// own values are worked out again, unless the colours changed since the DC last
// resolved them.
HGDIOBJ select_pen(Dc& dc, HPEN pen, Pen& p) {
    // A pen already marked for deletion is not taken into a DC again; the null result tells the
    // caller that nothing changed.
    if (p.delete_pending) return HGDIOBJ();
    const HPEN old = dc.s.pen;
    if (pen != old) {
        // Counted directly because the pen is already looked up. Reselecting the current pen skips
        // both the hold and the release, which keeps the count balanced.
        p.holders++;
        dc.s.pen = pen;
        object_release(old.v, HandleKind::Pen);
    }
    // After a colour change the brush, text and background pixels are stale too, so the full
    // update runs; updating the pen alone would leave them wrong.
    if (dc.colour_generation != colour_generation())
        dc_update_colours(dc);
    else
        update_pen(dc, p);
    return HGDIOBJ(old);
}

}  // namespace

HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return HGDIOBJ();
    if (Pen* p = kr::gdi::object<Pen>(HPEN(object))) {
        HGDIOBJ old = select_pen(*dc, HPEN(object), *p);
        // A null old handle means the selection was refused, and then nothing is recorded.
        if (dc->meta && old) meta_select(*dc, *p);
        return old;
    }
    ObjectHead* o = object_of(object.v);
    if (o == nullptr || o->delete_pending) return HGDIOBJ();
    HGDIOBJ old;
    switch (o->kind) {
        case HandleKind::Brush: old = HGDIOBJ(swap_held(dc->s.brush, HBRUSH(object))); break;
        case HandleKind::Font: old = HGDIOBJ(swap_held(dc->s.font, HFONT(object))); break;
        // A region becomes the clip instead of a held object, and the result is the region type as
        // a number, not a handle to select back.
        case HandleKind::Region: return HGDIOBJ(static_cast<uint32_t>(SelectClipRgn(h, HRGN(object))));
        case HandleKind::Bitmap: {
            Bitmap* b = static_cast<Bitmap*>(o);
            if (!dc->memory) return HGDIOBJ();
            // Must come before the in_dc test, which would refuse a bitmap for being in this very
            // DC.
            if (HBITMAP(object) == dc->s.bitmap) return object;
            if (b->in_dc) return HGDIOBJ();  // one memory DC at a time
            if (Bitmap* prev = kr::gdi::object<Bitmap>(dc->s.bitmap)) prev->in_dc = false;
            // The stock bitmap is not marked, since many memory DCs may have it selected at once.
            if (!b->stock) b->in_dc = true;
            old = HGDIOBJ(swap_held(dc->s.bitmap, HBITMAP(object)));
            // Drawing goes to surf, so it must follow the bitmap, and the clip is then recomputed
            // for the new size.
            dc->surf = &b->surf;
            dc_update_clip(*dc);
            break;
        }
        default: return HGDIOBJ();  // palettes go through SelectPalette
    }
    dc_update_colours(*dc);
    if (dc->meta) meta_select(*dc, *o);
    return old;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return HGDIOBJ();
    switch (type) {
        case OBJ_PEN: return HGDIOBJ(dc->s.pen);
        case OBJ_BRUSH: return HGDIOBJ(dc->s.brush);
        case OBJ_FONT: return HGDIOBJ(dc->s.font);
        case OBJ_BITMAP: return HGDIOBJ(dc->s.bitmap);
        case OBJ_PAL: return HGDIOBJ(dc->s.palette);
        default: return HGDIOBJ();
    }
}

// ---- Attributes ----------------------------------------------------------------------

int SetROP2(HDC h, int mode) {
    // The setters here share one pattern: check the handle and the value, store the new one,
    // append a record if the DC is a metafile, and return the previous value. A refused call
    // changes and records nothing.
    Dc* dc = dc_of(h);
    if (dc == nullptr || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = dc->s.rop2;
    dc->s.rop2 = mode;
    if (dc->meta) meta_record(*dc, kMetaSetRop2, {mode});
    return old;
}

int GetROP2(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->s.rop2 : 0;
}

int SetBkMode(HDC h, int mode) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->s.bk_mode;
    dc->s.bk_mode = mode;
    if (dc->meta) meta_record(*dc, kMetaSetBkMode, {mode});
    return old;
}

int GetBkMode(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->s.bk_mode : 0;
}

COLORREF SetBkColor(HDC h, COLORREF colour) {
    Dc* dc = dc_of(h);
    // Black is 0 and a valid colour, so failure needs a value of its own.
    if (dc == nullptr) return CLR_INVALID;
    COLORREF old = dc->s.bk;
    dc->s.bk = colour;
    // Resolved at once, because drawing reads bk_px and not the stored COLORREF. The other cached
    // colours do not depend on it and stay.
    dc->bk_px = resolve_colour(*dc, colour);
    if (dc->meta) meta_record_colour(*dc, kMetaSetBkColor, colour);
    return old;
}

COLORREF GetBkColor(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->s.bk : CLR_INVALID;
}

COLORREF SetTextColor(HDC h, COLORREF colour) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF old = dc->s.text;
    dc->s.text = colour;
    dc->text_px = resolve_colour(*dc, colour);
    if (dc->meta) meta_record_colour(*dc, kMetaSetTextColor, colour);
    return old;
}

COLORREF GetTextColor(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->s.text : CLR_INVALID;
}

UINT SetTextAlign(HDC h, UINT align) {
    Dc* dc = dc_of(h);
    // An alignment of 0 is valid (left and top), so failure cannot be reported as 0.
    if (dc == nullptr) return GDI_ERROR;
    UINT old = dc->s.align;
    dc->s.align = align;
    if (dc->meta) meta_record(*dc, kMetaSetTextAlign, {static_cast<int32_t>(align)});
    return old;
}

UINT GetTextAlign(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->s.align : GDI_ERROR;
}

int SetPolyFillMode(HDC h, int mode) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || (mode != ALTERNATE && mode != WINDING)) return 0;
    int old = dc->s.poly_fill;
    dc->s.poly_fill = mode;
    if (dc->meta) meta_record(*dc, kMetaSetPolyFillMode, {mode});
    return old;
}

int GetPolyFillMode(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->s.poly_fill : 0;
}

int SetStretchBltMode(HDC h, int mode) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int old = dc->s.stretch_mode;
    // Read by stretch_blit when a block gets smaller, to choose between combining pixels and
    // sampling one.
    dc->s.stretch_mode = mode;
    if (dc->meta) meta_record(*dc, kMetaSetStretchBltMode, {mode});
    return old;
}

int GetStretchBltMode(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->s.stretch_mode : 0;
}

// ---- Mapping ---------------------------------------------------------------------------

// Isotropic mapping keeps one scale on both axes: the larger viewport extent shrinks.
static void fit_isotropic(DcState& s) {
    // Compares the two scales by cross multiplication, which avoids fractions. Window 100 by 100
    // with viewport 200 by 100 gives ax = 20000 and ay = 10000, so the x extent shrinks to (10000
    // + 50) / 100 = 100.
    int64_t ax = std::llabs(static_cast<int64_t>(s.view_ext.cx)) * std::llabs(static_cast<int64_t>(s.win_ext.cy));
    int64_t ay = std::llabs(static_cast<int64_t>(s.view_ext.cy)) * std::llabs(static_cast<int64_t>(s.win_ext.cx));
    if (ax == ay) return;
    if (ax > ay) {
        int64_t v = (std::llabs(static_cast<int64_t>(s.view_ext.cy)) * std::llabs(static_cast<int64_t>(s.win_ext.cx)) +
                     std::llabs(static_cast<int64_t>(s.win_ext.cy)) / 2) /
                    std::llabs(static_cast<int64_t>(s.win_ext.cy));
        // The sign is put back so that the axis keeps its direction.
        s.view_ext.cx = static_cast<LONG>(s.view_ext.cx < 0 ? -v : v);
    } else {
        int64_t v = (std::llabs(static_cast<int64_t>(s.view_ext.cx)) * std::llabs(static_cast<int64_t>(s.win_ext.cy)) +
                     std::llabs(static_cast<int64_t>(s.win_ext.cx)) / 2) /
                    std::llabs(static_cast<int64_t>(s.win_ext.cx));
        s.view_ext.cy = static_cast<LONG>(s.view_ext.cy < 0 ? -v : v);
    }
    // Rounding can bring a tiny extent down to 0, which dc_unmap would then divide by.
    if (s.view_ext.cx == 0) s.view_ext.cx = 1;
    if (s.view_ext.cy == 0) s.view_ext.cy = 1;
}

int SetMapMode(HDC h, int mode) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    DcState& s = dc->s;
    int old = s.map_mode;
    s.map_mode = mode;
    if (dc->meta) meta_record(*dc, kMetaSetMapMode, {mode});
    LONG dpi = kr::screen_dpi();
    LONG per_inch = 0;  // logical units per inch of the fixed metric modes
    switch (mode) {
        case MM_TEXT: s.win_ext = s.view_ext = SIZE{1, 1}; break;
        case MM_LOMETRIC: per_inch = 254; break;
        case MM_HIMETRIC: per_inch = 2540; break;
        case MM_LOENGLISH: per_inch = 100; break;
        case MM_HIENGLISH: per_inch = 1000; break;
        case MM_TWIPS: per_inch = 1440; break;
        // Starts from the extents already in force and evens out their scales; MM_ANISOTROPIC
        // below keeps them as they are.
        case MM_ISOTROPIC: fit_isotropic(s); break;
        default: break;
    }
    // One inch in logical units is set against one inch in pixels. In MM_TWIPS at 96 dpi, 720
    // units across become 720 * 96 / 1440 = 48 pixels.
    if (per_inch) {
        // y grows upward in the metric modes.
        s.win_ext = SIZE{per_inch, per_inch};
        s.view_ext = SIZE{dpi, -dpi};
    }
    dc_update_mapping(*dc);
    return old;
}

int GetMapMode(HDC h) {
    Dc* dc = dc_of(h);
    return dc ? dc->s.map_mode : 0;
}

// Serves both origins, absolute and relative. The member pointer picks the field and also tells
// which metafile record to write.
static BOOL set_point(HDC h, POINT DcState::*field, int x, int y, bool relative, LPPOINT old) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    if (dc->meta) {
        const bool window = field == &DcState::win_org;
        meta_record(*dc, relative ? (window ? kMetaOffsetWindowOrg : kMetaOffsetViewportOrg)
                                  : (window ? kMetaSetWindowOrg : kMetaSetViewportOrg),
                    {y, x});
    }
    POINT& p = dc->s.*field;
    // Stored before the change, so the caller receives the previous origin.
    if (old) *old = p;
    p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
    // An origin moves the mapping without scaling it: the pens' widths and the colours
    // stay, only the offsets follow (a redraw moves the origin once for each object).
    dc->off_x = static_cast<int64_t>(dc->s.view_org.x) - dc->s.win_org.x + dc->origin.x;
    // These two sums must stay the same as in dc_update_mapping. The scaled modes read the origins
    // from the state itself, and the clip is kept in device coordinates, so neither needs an
    // update.
    dc->off_y = static_cast<int64_t>(dc->s.view_org.y) - dc->s.win_org.y + dc->origin.y;
    return TRUE;
}

BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) { return set_point(h, &DcState::view_org, x, y, false, old); }
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old) {
    return set_point(h, &DcState::view_org, dx, dy, true, old);
}
BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) { return set_point(h, &DcState::win_org, x, y, false, old); }
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, LPPOINT old) {
    return set_point(h, &DcState::win_org, dx, dy, true, old);
}

static BOOL set_extent(HDC h, SIZE DcState::*field, int x, int y, LPSIZE old) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    SIZE& e = dc->s.*field;
    // Filled in before the checks below, so the caller learns the current extent even if the new
    // one is ignored or refused.
    if (old) *old = e;
    // A metafile keeps the extents for the mapping it is played under.
    if (dc->meta) meta_record(*dc, field == &DcState::win_ext ? kMetaSetWindowExt : kMetaSetViewportExt, {y, x});
    // Extents mean something only in the two scalable modes; elsewhere they are ignored.
    if (dc->s.map_mode != MM_ISOTROPIC && dc->s.map_mode != MM_ANISOTROPIC) return TRUE;
    // Extents are divisors in the mapping, the window's on the way to the device and the
    // viewport's on the way back.
    if (x == 0 || y == 0) return FALSE;
    e = SIZE{x, y};
    // Setting either extent can shrink the viewport's, so reading it back may give less than was
    // asked for.
    if (dc->s.map_mode == MM_ISOTROPIC) fit_isotropic(dc->s);
    dc_update_mapping(*dc);
    return TRUE;
}

BOOL SetViewportExtEx(HDC h, int x, int y, LPSIZE old) { return set_extent(h, &DcState::view_ext, x, y, old); }
BOOL SetWindowExtEx(HDC h, int x, int y, LPSIZE old) { return set_extent(h, &DcState::win_ext, x, y, old); }

BOOL GetViewportOrgEx(HDC h, LPPOINT out) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->s.view_org;
    return TRUE;
}

BOOL GetWindowOrgEx(HDC h, LPPOINT out) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->s.win_org;
    return TRUE;
}

BOOL GetViewportExtEx(HDC h, LPSIZE out) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->s.view_ext;
    return TRUE;
}

BOOL GetWindowExtEx(HDC h, LPSIZE out) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->s.win_ext;
    return TRUE;
}

BOOL LPtoDP(HDC h, LPPOINT points, int count) {
    Dc* dc = dc_of(h);
    // A null array is accepted when there are no points to convert.
    if (dc == nullptr || (points == nullptr && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) {
        DPoint d = dc_map(*dc, points[i].x, points[i].y);
        // dc_map answers in surface coordinates, while callers expect device coordinates counted
        // from the DC's own origin, so the origin is taken off again.
        points[i].x = clamp32(d.x - dc->origin.x);
        points[i].y = clamp32(d.y - dc->origin.y);
    }
    return TRUE;
}

BOOL DPtoLP(HDC h, LPPOINT points, int count) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || (points == nullptr && count > 0)) return FALSE;
    // The origin is added first because dc_unmap expects surface coordinates. Results can
    // overwrite the same point, since the inputs are passed by value.
    for (int i = 0; i < count; ++i)
        dc_unmap(*dc, static_cast<int64_t>(points[i].x) + dc->origin.x, static_cast<int64_t>(points[i].y) + dc->origin.y,
                 &points[i].x, &points[i].y);
    return TRUE;
}

// ---- Clipping --------------------------------------------------------------------------

// A logical rectangle in device coordinates, corners ordered.
static RECT device_rect(const Dc& dc, int left, int top, int right, int bottom) {
    // Mapping may turn the corners round, so they are sorted afterwards. With y upward at 96
    // pixels per 100 units, top 0 and bottom 100 map to 0 and -96, giving top -96 and bottom 0.
    DPoint a = dc_map(dc, left, top);
    DPoint b = dc_map(dc, right, bottom);
    int64_t ox = dc.origin.x, oy = dc.origin.y;
    RECT r{clamp32(std::min(a.x, b.x) - ox), clamp32(std::min(a.y, b.y) - oy), clamp32(std::max(a.x, b.x) - ox),
           clamp32(std::max(a.y, b.y) - oy)};
    return r;
}

// Clip changes end here, so clip_rects keeps in step with the state. The returned type describes
// the effective clip, including the visible region, and not just the selected one.
static int clip_result(Dc& dc) {
    dc_update_clip(dc);
    return rects_type(dc.clip_rects);
}

int SelectClipRgn(HDC h, HRGN region) { return ExtSelectClipRgn(h, region, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN region, int mode) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return RGN_ERROR;
    DcState& s = dc->s;
    if (!region) {
        // A null region removes the clip under RGN_COPY; the other modes have nothing to combine
        // with.
        if (mode != RGN_COPY) return RGN_ERROR;
        s.has_clip = false;
        s.clip.clear();
        return clip_result(*dc);
    }
    Region* r = object<Region>(region);
    if (r == nullptr) return RGN_ERROR;
    // Without a selected clip, combining starts from the whole device area.
    RectList current = s.has_clip ? s.clip : device_area(*dc);
    switch (mode) {
        // The rectangles are copied, so later changes to the region, or its deletion, do not touch
        // the DC. They count as device coordinates and are not mapped.
        case RGN_COPY: s.clip = r->rects; break;
        case RGN_AND: s.clip = rects_intersect(current, r->rects); break;
        case RGN_OR: s.clip = rects_union(current, r->rects); break;
        case RGN_DIFF: s.clip = rects_subtract(current, r->rects); break;
        // What lies in exactly one of the two: the current clip without the region, joined with
        // the region without the current clip.
        case RGN_XOR: s.clip = rects_union(rects_subtract(current, r->rects), rects_subtract(r->rects, current)); break;
        default: return RGN_ERROR;
    }
    s.has_clip = true;
    return clip_result(*dc);
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return RGN_ERROR;
    // Recorded with the logical values as given, last parameter first, so playback can map them
    // anew.
    if (dc->meta) meta_record(*dc, kMetaIntersectClipRect, {bottom, right, top, left});
    RECT r = device_rect(*dc, left, top, right, bottom);
    RectList current = dc->s.has_clip ? dc->s.clip : device_area(*dc);
    // An empty rectangle becomes an empty list, which clips everything away.
    dc->s.clip = rects_intersect(current, rect_empty(r) ? RectList{} : RectList{r});
    // An empty list with has_clip set hides everything, whereas has_clip unset means no
    // restriction, so the flag matters even when the list is empty.
    dc->s.has_clip = true;
    return clip_result(*dc);
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return RGN_ERROR;
    if (dc->meta) meta_record(*dc, kMetaExcludeClipRect, {bottom, right, top, left});
    RECT r = device_rect(*dc, left, top, right, bottom);
    RectList current = dc->s.has_clip ? dc->s.clip : device_area(*dc);
    // Excluding nothing keeps the current area, but from here on it counts as a selected clip.
    dc->s.clip = rect_empty(r) ? current : rects_subtract(current, RectList{r});
    dc->s.has_clip = true;
    return clip_result(*dc);
}

int GetClipBox(HDC h, LPRECT box) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || box == nullptr) return RGN_ERROR;
    // Answered apart from the mapping, so an empty clip gives a zero box whatever the origins are.
    if (dc->clip_rects.empty()) {
        *box = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    LONG l, t, r, b;
    dc_unmap(*dc, dc->clip_box.left, dc->clip_box.top, &l, &t);
    dc_unmap(*dc, dc->clip_box.right, dc->clip_box.bottom, &r, &b);
    *box = RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    return rects_type(dc->clip_rects);
}

int GetClipRgn(HDC h, HRGN out) {
    Dc* dc = dc_of(h);
    Region* r = object<Region>(out);
    if (dc == nullptr || r == nullptr) return -1;
    // Without a selected clip the caller's region is left alone. The visible region is not
    // reported here, only the clip set by the program.
    if (!dc->s.has_clip) return 0;
    r->rects = dc->s.clip;
    return 1;
}

BOOL PtVisible(HDC h, int x, int y) {
    Dc* dc = dc_of(h);
    if (dc == nullptr) return FALSE;
    // dc_map's result already includes the origin, as clip_rects does, so the two compare
    // directly. Right and bottom edges lie outside.
    DPoint p = dc_map(*dc, x, y);
    for (const RECT& r : dc->clip_rects)
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return TRUE;
    return FALSE;
}

BOOL RectVisible(HDC h, const RECT* rect) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || rect == nullptr) return FALSE;
    RECT d = device_rect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // device_rect takes the origin off, so it is put back to match clip_rects. An empty rectangle
    // drops out here and counts as not visible.
    RectList probe = offset_clamped(RectList{d}, dc->origin.x, dc->origin.y);
    return rects_intersect(dc->clip_rects, probe).empty() ? FALSE : TRUE;
}
