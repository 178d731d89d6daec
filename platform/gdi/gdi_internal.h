// The records behind GDI handles and the helpers the GDI files share.
#pragma once
#include <cstdint>
#include <vector>

#include "kr/handles.h"
#include "kr/screen.h"
#include "win32.h"

namespace kr::gdi {

// ---- Rectangles and rectangle lists (regions) ------------------------------------
// A region is a list of disjoint, non-empty rectangles (right and bottom exclusive).
using RectList = std::vector<RECT>;

inline bool rect_empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_bounds(const RECT& a, const RECT& b);  // the box of both (an empty one is ignored)
RectList rects_intersect(const RectList& a, const RectList& b);
RectList rects_subtract(const RectList& a, const RectList& b);
RectList rects_union(const RectList& a, const RectList& b);
RECT rects_box(const RectList& list);
void rects_offset(RectList& list, int32_t dx, int32_t dy);
int rects_type(const RectList& list);  // NULLREGION, SIMPLEREGION or COMPLEXREGION

// ---- GDI objects -------------------------------------------------------------------
// Every object counts the device contexts (and saved states) that hold it: deleting a
// held object only marks it, and it goes when the last holder lets it go, so a DC never
// draws with a dead object.
struct ObjectHead {
    HandleKind kind;
    bool stock = false;
    bool delete_pending = false;
    int32_t holders = 0;
};

struct Pen : ObjectHead {
    LOGPEN lp{};
};
struct Brush : ObjectHead {
    LOGBRUSH lb{};
};
struct Font : ObjectHead {
    LOGFONTA lf{};
};
struct Bitmap : ObjectHead {
    Surface surf;
    std::vector<uint32_t> store;  // the pixels, unless a DIB section's memory holds them
    int bits_per_pixel = 32;      // as created (1 for monochrome); what GetObject reports
    bool dib_section = false;
    BITMAPINFOHEADER dib_header{};
    void* dib_bits = nullptr;
    bool in_dc = false;  // a bitmap is selected into one memory DC at a time
};
struct Palette : ObjectHead {
    std::vector<PALETTEENTRY> entries;
    std::vector<uint8_t> to_system;  // system palette index of each entry after realizing
    uint32_t realized_generation = 0;
};
struct Region : ObjectHead {
    RectList rects;
};

ObjectHead* object_of(uint32_t handle);  // any live GDI object
template <typename T, HandleKind K>
T* object(Handle32<K> h) {
    return static_cast<T*>(handle_get(h.v, K));
}
uint32_t object_new(ObjectHead* object);  // a handle for a new object (0 when out of handles)
void object_hold(uint32_t handle);
void object_release(uint32_t handle);     // frees an object marked for deletion at the last holder
void object_release(uint32_t handle, HandleKind kind);  // the same, of an object of that kind

Bitmap* stock_mono_bitmap_object();
HBITMAP stock_mono_bitmap();
Palette* default_palette_object();
HPALETTE default_palette();
const PALETTEENTRY* reserved_colours();  // the 20 colours of the default palette
Bitmap* bitmap_new(int32_t width, int32_t height, int bits_per_pixel);  // zeroed pixels

// ---- Device contexts ---------------------------------------------------------------
// What SaveDC keeps.
struct DcState {
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HBITMAP bitmap;
    HPALETTE palette;
    int rop2 = R2_COPYPEN;
    int bk_mode = OPAQUE;
    int poly_fill = ALTERNATE;
    int stretch_mode = BLACKONWHITE;
    int map_mode = MM_TEXT;
    COLORREF bk = RGB(255, 255, 255);
    COLORREF text = RGB(0, 0, 0);
    UINT align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    POINT win_org{0, 0};
    POINT view_org{0, 0};
    SIZE win_ext{1, 1};
    SIZE view_ext{1, 1};
    POINT cur{0, 0};
    bool has_clip = false;
    RectList clip;  // device coordinates
};

struct PrinterDevice;  // printer_internal.h
struct MetaRecorder;   // metafile.cpp

struct Dc {
    bool memory = false;
    PrinterDevice* printer = nullptr;  // a printer's DC: drawing goes to its pages
    MetaRecorder* meta = nullptr;      // a metafile DC: drawing becomes records
    DcState s;
    std::vector<DcState> saved;
    Surface* surf = nullptr;
    POINT origin{0, 0};  // where device (0, 0) lies on the surface
    bool whole_surface = true;
    RectList visible;    // surface coordinates, when not the whole surface

    // Derived state, kept current by dc_update_* so that drawing calls decide little.
    RectList clip_rects;  // the effective clip in surface coordinates
    RECT clip_box{0, 0, 0, 0};
    bool mm_text = true;
    int64_t off_x = 0, off_y = 0;  // MM_TEXT: surface = logical + offset
    double scale_x = 1.0, scale_y = 1.0;  // device units per logical unit
    int pen_style = PS_SOLID;
    int pen_width = 1;                     // device pixels
    uint32_t pen_px = 0;
    int brush_style = BS_SOLID;
    int brush_hatch = 0;
    uint32_t brush_px = 0xFFFFFF;
    uint32_t bk_px = 0xFFFFFF;
    uint32_t text_px = 0;
    uint32_t colour_generation = 0;
    int32_t style_phase = 0;  // position in a styled pen's pattern, carried from LineTo to LineTo
};

// The DC of a handle, or NULL. The last two looked up are remembered: drawing calls come
// in long runs on one DC, or alternate between a window and its off-screen copy; DeleteDC
// forgets them.
struct DcCache {
    uint32_t handle[2] = {0, 0};
    Dc* dc[2] = {nullptr, nullptr};
};
extern DcCache g_dc_cache;
Dc* dc_lookup(HDC dc);
// Window DCs a program keeps (an own DC, one taken at window creation) follow the windows
// as the system's do: the window layer marks them stale when a window moves, shows or
// hides, and the next use of any DC brings every visible region up to date first, so a
// window painted before the layout was next looked at still draws where it shows.
extern bool g_window_dcs_stale;
void window_dcs_refresh();
void window_dcs_mark_stale();
void window_dcs_set_refresher(void (*refresher)());
inline Dc* dc_of(HDC dc) {
    if (g_window_dcs_stale) window_dcs_refresh();
    if (dc.v != 0) {
        if (dc.v == g_dc_cache.handle[0]) return g_dc_cache.dc[0];
        if (dc.v == g_dc_cache.handle[1]) return g_dc_cache.dc[1];
    }
    return dc_lookup(dc);
}
HDC dc_new(Dc* dc);
void screen_dc_forget(Dc* dc);  // a screen DC being deleted
void dc_update_clip(Dc& dc);
void dc_update_mapping(Dc& dc);
void dc_update_colours(Dc& dc);
// Colours follow palette realizations and screen format switches.
extern uint32_t g_colour_generation;
inline uint32_t colour_generation() { return g_colour_generation; }
void colour_generation_bump();
inline void dc_check_colours(Dc& dc) {
    if (dc.colour_generation != colour_generation()) dc_update_colours(dc);
}

// Logical to surface coordinates (int64: any 32-bit logical point maps without overflow).
struct DPoint {
    int64_t x, y;
};
DPoint dc_map_scaled(const Dc& dc, int32_t x, int32_t y);
inline DPoint dc_map(const Dc& dc, int32_t x, int32_t y) {
    if (dc.mm_text) return DPoint{x + dc.off_x, y + dc.off_y};
    return dc_map_scaled(dc, x, y);
}
void dc_unmap(const Dc& dc, int64_t sx, int64_t sy, LONG* x, LONG* y);
int dc_map_width(const Dc& dc, int32_t width);  // a pen width in device pixels (at least 1)

// ---- Colours and palettes ------------------------------------------------------------
// The pixel a colour gives on the DC's surface (palette devices and monochrome bitmaps
// map it to a colour they can show).
uint32_t resolve_colour(const Dc& dc, COLORREF colour);
// The nearest colour of the screen's kind of display to an RGB value (no flags).
uint32_t nearest_display_pixel(uint32_t rgb_pixel);
// What an RGB pixel becomes on a surface (monochrome, or the screen's kind of display).
uint32_t device_pixel(const Surface& target, uint32_t rgb_pixel);
uint32_t palette_entry_pixel(const Palette& palette, uint32_t index);
uint32_t nearest_entry(const PALETTEENTRY* entries, uint32_t count, uint32_t rgb_pixel);
const PALETTEENTRY* sixteen_colours();  // the colours of a 16-colour display
void system_palette_reset();

// ---- Blits ---------------------------------------------------------------------------
// Copies (stretching, mirroring) the source rectangle [s0, s1) of `src` onto the surface
// rectangle [d0, d1) of `dst` with a ternary raster operation; a corner pair in reverse
// order mirrors. A monochrome source's black and white become the destination's text and
// background colours; a colour source drawn onto a monochrome bitmap is white where it
// has the background colour of `src_dc` (white when NULL).
bool stretch_blit(Dc& dst, DPoint d0, DPoint d1, const Surface* src, const Dc* src_dc, DPoint s0, DPoint s1,
                  DWORD rop);

// ---- Raster helpers ------------------------------------------------------------------
// Combines source (pen) and destination pixels by a binary raster operation.
inline uint32_t rop2_apply(int rop2, uint32_t pen, uint32_t dst) {
    uint32_t f = static_cast<uint32_t>(rop2 - 1) & 15;
    uint32_t r = 0;
    if (f & 1) r |= ~pen & ~dst;
    if (f & 2) r |= ~pen & dst;
    if (f & 4) r |= pen & ~dst;
    if (f & 8) r |= pen & dst;
    return r & 0xFFFFFF;
}
void surface_changed(Surface& s, const RECT& r);  // records a change of the screen

// Per-row spans of pixels in surface coordinates, limited to a row range: the common form
// of filled and wide shapes, so that every pixel of a shape is painted exactly once.
struct Spans {
    int64_t top = 0;  // first row held
    int64_t left = 0, right = 0;  // runs are cut to [left, right)
    std::vector<std::vector<std::pair<int64_t, int64_t>>> rows;  // [x0, x1) runs, sorted, disjoint

    // Holds the rows and columns of `box` (the DC's clip box).
    void reset(const RECT& box);
    RECT box() const;
    bool holds(int64_t y) const { return y >= top && y < top + static_cast<int64_t>(rows.size()); }
    void add(int64_t y, int64_t x0, int64_t x1);
    void subtract(const Spans& other);
};
// How spans are painted.
struct Fill {
    uint32_t px;
    int rop2;
    bool hatched = false;
    int hatch = 0;
    bool opaque = false;  // hatch gaps in the background colour
    uint32_t bk_px = 0;
};
void paint_spans(Dc& dc, const Spans& spans, const Fill& fill);
// Paints the run [x0, x1) of row y inside the DC's clip, widening `changed` by what it
// painted (the caller reports `changed` once).
void paint_run(Dc& dc, int64_t y, int64_t x0, int64_t x1, const Fill& fill, RECT& changed);
bool hatch_on(int hatch, int64_t x, int64_t y);  // whether a hatch brush draws a pixel
Fill pen_fill(const Dc& dc);
Fill brush_fill(const Dc& dc);
bool brush_is_null(const Dc& dc);

// The pixels of a thin polyline of surface points (each segment without its last pixel),
// collected as spans (for outlines that a fill must leave alone).
void thin_polyline_spans(const DPoint* pts, int count, bool closed, Spans& out);
// Draws a polyline with the DC's pen (thin or wide, styled or solid).
void stroke_polyline(Dc& dc, const DPoint* pts, int count, bool closed);
// The outline pixels of a polyline for the DC's pen, as spans (empty for a null pen).
void pen_polyline_spans(const Dc& dc, const DPoint* pts, int count, bool closed, Spans& out);
// The interior of a polygon (even-odd, or winding when asked).
void polygon_spans(const DPoint* pts, int count, bool winding, Spans& out);
// Fills `interior` with the brush, less the outline, then draws the outline with the pen,
// so that each pixel of the shape is painted once. `outline` may be NULL (no outline).
void draw_shape(Dc& dc, Spans& interior, const DPoint* outline, int count);
// Wide-pen stroke of a polyline: the union of round-ended strokes.
void wide_polyline_spans(const DPoint* pts, int count, bool closed, int width, Spans& out);

}  // namespace kr::gdi
