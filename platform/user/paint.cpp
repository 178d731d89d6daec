// Update regions, WM_PAINT and the device contexts of windows.
//
// Windows draw straight into the virtual screen; nothing is kept behind a window. So
// whatever a change of place, size, visibility or z-order uncovers must be painted again
// by the windows (and the desktop) that now show there. Rather than each geometry call
// working that out, the layout of all windows is compared with the one last painted
// whenever painting is next due; a window whose placement changed gives up its old and
// new rectangles, and every window showing there is invalidated.
//
// The same lazy comparison covers what windows show: the frame's look (caption text,
// activation, menu bar, scroll bars) and the look of the layer's own controls are kept
// as text and compared after messages have been handled, so a control whose state
// changed repaints without each setter invalidating it.
#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "gdi/gdi_internal.h"
#include "kr/clock.h"
#include "kr/driver.h"
#include "kr/screen.h"
#include "user/paint.h"
#include "user/queue.h"
#include "user/theme.h"

namespace kr {
using gdi::RectList;

namespace {

// One record per window, made on demand by state_of and dropped by paint_forget_window. The three
// due flags and the update region are separate: a window may wait for its frame without waiting
// for WM_PAINT.
struct PaintState {
    RectList update;          // screen coordinates, inside the client area
    bool frame = false;       // WM_NCPAINT is due
    bool erase = false;       // WM_ERASEBKGND is due
    bool internal = false;    // RDW_INTERNALPAINT: WM_PAINT without a region
    bool active_look = false; // the frame is drawn active
    bool looked = false;      // the looks below were taken
    // Last text taken from nc_look. It is compared as a whole, so a difference in it makes the
    // whole frame due.
    std::string frame_look;
    std::string client_look;
};

// Where a window was when it was last painted.
struct Placement {
    // Both rectangles are in screen coordinates, so moving a parent also changes the placement of
    // its children although their place inside it stayed the same.
    RECT window{};
    RECT client{};
    HWND parent;     // none for a top-level window
    size_t order = 0;  // its place among its siblings, the top one 0
    bool visible = false;
};

// A device context handed out for a window.
struct WindowDc {
    HWND hwnd;
    bool window = false;      // the whole window (DCX_WINDOW), else the client area
    bool clip_children = false;
    bool clip_siblings = false;
    bool own = false;         // CS_OWNDC: one for the window's life, ReleaseDC keeps it
    bool painting = false;    // between BeginPaint and EndPaint
    bool has_clip = false;    // DCX_INTERSECTRGN / DCX_EXCLUDERGN
    bool exclude = false;
    RectList clip;            // screen coordinates
};

struct Painter {
    std::unordered_map<uint32_t, PaintState> states;
    // The layout as relayout last handled it, which is the base for the next comparison. Hidden
    // windows are in it too, so that showing one counts as a change.
    std::unordered_map<uint32_t, Placement> placed;
    // Holds the window DCs that make_dc created. A DC for the whole screen from GetDCEx is not
    // entered, so lookups here must allow for a miss.
    std::unordered_map<uint32_t, WindowDc> dcs;      // by HDC
    std::unordered_map<uint32_t, HDC> own_dcs;       // by HWND
    bool layout_dirty = false;
    bool looks_dirty = false;
    bool desktop_painted = false;  // the first layout paints the whole screen
    // Set while prepare or refresh_window_dcs runs. Both return at once when it is set, so a call
    // that arrives from inside a comparison cannot start a second one.
    bool preparing = false;
};

Painter& painter() {
    static Painter p;
    return p;
}

// Creates an empty record when the window has none. Code that merely asks uses find instead.
// References stay good while other records are added, but not once the window's own record is
// erased.
PaintState& state_of(HWND hwnd) { return painter().states[hwnd.v]; }

// A child shows only if it and its ancestors, up to and including the first window without
// WS_CHILD, have WS_VISIBLE. A chain that ends in a missing parent counts as hidden, as does a
// null window.
bool shown(const Window* w) {
    for (; w != nullptr; w = window_of(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!(w->style & WS_CHILD)) return true;
    }
    return false;
}

RECT screen_rect() { return RECT{0, 0, screen_surface().width, screen_surface().height}; }

// Turns an empty rectangle into an empty list, so that callers can test the result with empty()
// and no list carries a rectangle without area.
RectList one(const RECT& r) {
    if (gdi::rect_empty(r)) return {};
    return RectList{r};
}

// The caller owns the region returned and must delete it, as refresh_dc, make_dc and BeginPaint
// do.
HRGN region_of_rects(const RectList& rects) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (gdi::Region* r = gdi::object<gdi::Region>(rgn)) r->rects = rects;
    return rgn;
}

RectList rects_of_region(HRGN rgn) {
    gdi::Region* r = gdi::object<gdi::Region>(rgn);
    return r ? r->rects : RectList{};
}

// ---- The layout ---------------------------------------------------------------------

void snapshot_tree(HWND hwnd, HWND parent, size_t order, std::unordered_map<uint32_t, Placement>& out) {
    // A handle without a window is skipped together with whatever lay below it. Children record
    // their index in the parent's list as their order, so the first child gets 0.
    Window* w = window_of(hwnd);
    if (w == nullptr) return;
    out[hwnd.v] = Placement{window_screen_rect(w), client_screen_rect(w), parent, order, shown(w)};
    for (size_t i = 0; i < w->children.size(); ++i) snapshot_tree(w->children[i], hwnd, i, out);
}

std::unordered_map<uint32_t, Placement> snapshot() {
    std::unordered_map<uint32_t, Placement> out;
    const std::vector<HWND>& tops = top_level_windows();
    for (size_t i = 0; i < tops.size(); ++i) snapshot_tree(tops[i], HWND(), i, out);
    return out;
}

// Leaves out the z-order on purpose. A new window on top shifts the order of its siblings without
// uncovering them, so relayout compares order pair by pair instead.
bool same_place(const Placement& a, const Placement& b) {
    return a.visible == b.visible && a.parent == b.parent && EqualRect(&a.window, &b.window) &&
           EqualRect(&a.client, &b.client);
}

void invalidate(HWND hwnd, const RectList& region, UINT flags);

// Paints the desktop where no window lies and invalidates every window showing in
// `region` (screen coordinates), frame and all.
void expose(const RectList& region) {
    // Cut to the screen first, because the fill below writes straight into the rows of the surface
    // and does no clipping of its own.
    RectList bare = gdi::rects_intersect(region, one(screen_rect()));
    std::vector<HWND> tops = top_level_windows();
    for (HWND top : tops) {
        Window* t = window_of(top);
        // What remains after the visible top-level windows are taken away is bare desktop. For a
        // region 0,0-100,100 and a window at 0,0-100,60, the strip 0,60-100,100 is filled.
        if (t != nullptr && (t->style & WS_VISIBLE)) bare = gdi::rects_subtract(bare, one(window_screen_rect(t)));
    }
    if (!bare.empty()) {
        Surface& s = screen_surface();
        uint32_t colour = pixel_of(GetSysColor(COLOR_DESKTOP));
        for (const RECT& r : bare) {
            for (LONG y = r.top; y < r.bottom; ++y) std::fill(s.row(y) + r.left, s.row(y) + r.right, colour);
            screen_mark_changed(r);
        }
    }
    for (HWND top : tops) {
        Window* t = window_of(top);
        if (t == nullptr || !(t->style & WS_VISIBLE)) continue;
        RectList part = gdi::rects_intersect(region, one(window_screen_rect(t)));
        if (!part.empty()) invalidate(top, part, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void refresh_dc(HDC dc, const WindowDc& d);

void relayout() {
    Painter& p = painter();
    // Cleared before the snapshot is taken, so a change marked while this runs stays due for the
    // next comparison.
    p.layout_dirty = false;
    auto now = snapshot();
    RectList exposed;
    // Gathers in screen coordinates. A window moved from 10,10-50,50 to 30,10-70,50 gives both
    // places, which together cover 10,10-70,50.
    auto add = [&exposed](const RECT& r) { exposed = gdi::rects_union(exposed, one(r)); };
    for (const auto& [h, n] : now) {
        auto old = p.placed.find(h);
        if (old == p.placed.end()) {
            if (n.visible) add(n.window);
            continue;
        }
        const Placement& o = old->second;
        if (!same_place(o, n)) {
            if (o.visible) add(o.window);
            if (n.visible) add(n.window);
        }
        if (!n.visible) {
            // A hidden window has nothing to paint; showing it again uncovers it whole.
            auto s = p.states.find(h);
            if (s != p.states.end()) {
                s->second.update.clear();
                s->second.frame = s->second.erase = s->second.internal = false;
                // The stored looks may be out of date by the time the window shows again, so the
                // next comparison takes them afresh instead of comparing.
                s->second.looked = false;
            }
        }
    }
    // Windows that are in the old layout and not in the new one were destroyed. The place they
    // last showed in is uncovered.
    for (const auto& [h, o] : p.placed) {
        if (o.visible && now.find(h) == now.end()) add(o.window);
    }
    // Siblings that stayed where they were but changed places in the z-order: where they
    // overlap, the one now on top shows.
    std::unordered_map<uint32_t, std::vector<uint32_t>> steady;  // by parent
    // Windows that moved are left out here, since their old and new rectangles were added above.
    for (const auto& [h, n] : now) {
        auto old = p.placed.find(h);
        if (n.visible && old != p.placed.end() && same_place(old->second, n)) steady[n.parent.v].push_back(h);
    }
    for (const auto& [parent, list] : steady) {
        (void)parent;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                const Placement &a = now[list[i]], &b = now[list[j]];
                RECT both = gdi::rect_intersect(a.window, b.window);
                if (gdi::rect_empty(both)) continue;
                const Placement &oa = p.placed[list[i]], &ob = p.placed[list[j]];
                // Only a reversed pair matters. Orders 0 and 1 that become 1 and 2 keep their
                // relation and add nothing; 0 and 1 that become 1 and 0 give up the overlap.
                if ((oa.order < ob.order) != (a.order < b.order)) add(both);
            }
    }
    // The new layout becomes the base before anything is invalidated. The local map has been moved
    // from and must not be read below this point.
    p.placed = std::move(now);
    if (!p.desktop_painted && !p.placed.empty()) {
        // The first window to show brings the desktop with it.
        bool any = false;
        for (const auto& [h, n] : p.placed) any = any || n.visible;
        if (any) {
            p.desktop_painted = true;
            // Replaces what was gathered, since the whole screen includes it. As long as no window
            // is visible the flag stays false and this is tried again at the next comparison.
            exposed = one(screen_rect());
        }
    }
    if (!exposed.empty()) expose(exposed);
    for (const auto& [dc, d] : p.dcs) {
        // A DC between BeginPaint and EndPaint is clipped to the update region. Refreshing it here
        // would widen it to all that is visible, so it keeps the clip it was given.
        if (!d.painting) refresh_dc(HDC(dc), d);
    }
}

// ---- Looks ----------------------------------------------------------------------------

void compare_looks(HWND hwnd) {
    Window* w = window_of(hwnd);
    if (w == nullptr || !(w->style & WS_VISIBLE)) return;
    PaintState& s = state_of(hwnd);
    std::string frame = nc_look(hwnd);
    std::string client = control_look(hwnd);
    // The first look is just recorded: a window that newly shows is invalidated by relayout
    // anyway. Later, a changed frame makes WM_NCPAINT due, while a changed control look
    // invalidates the client area with erasing but without its children.
    if (s.looked) {
        if (frame != s.frame_look) s.frame = true;
        if (client != s.client_look) invalidate(hwnd, one(client_screen_rect(w)), RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }
    s.frame_look = std::move(frame);
    s.client_look = std::move(client);
    s.looked = true;
    // The walk uses a copy of the list, so that it does not depend on the window's own list
    // staying unchanged meanwhile.
    std::vector<HWND> children = w->children;
    for (HWND child : children) compare_looks(child);
}

// Brings layout and looks up to date. Entry points call it before they read or change update
// regions, so that those regions match the windows as they now lie.
void prepare() {
    Painter& p = painter();
    if (p.preparing) return;
    p.preparing = true;
    if (p.layout_dirty) relayout();
    if (p.looks_dirty) {
        std::vector<HWND> tops = top_level_windows();
        for (HWND top : tops) compare_looks(top);
        // Reading the looks asked the controls; that is no change of theirs.
        p.looks_dirty = false;
        // Taking the looks may itself have marked the layout as changed, so it is compared once
        // more before painting goes on.
        if (p.layout_dirty) relayout();
    }
    p.preparing = false;
}

// ---- Invalidation ---------------------------------------------------------------------

void invalidate(HWND hwnd, const RectList& region, UINT flags) {
    Window* w = window_of(hwnd);
    if (w == nullptr || region.empty()) return;
    PaintState& s = state_of(hwnd);
    RECT client = client_screen_rect(w);
    if (flags & RDW_INVALIDATE) {
        RectList in_client = gdi::rects_intersect(region, one(client));
        if (!in_client.empty()) {
            s.update = gdi::rects_union(s.update, in_client);
            if (flags & RDW_ERASE) s.erase = true;
        }
        // The frame is due only if the region reaches outside the client area. With a window at
        // 0,0-100,100 and its client area at 4,20-96,96, a region 10,30-50,50 leaves the frame
        // alone, and 0,0-50,50 makes it due.
        if ((flags & RDW_FRAME) &&
            !gdi::rects_subtract(gdi::rects_intersect(region, one(window_screen_rect(w))), one(client)).empty()) {
            s.frame = true;
        }
    }
    if (flags & RDW_INTERNALPAINT) s.internal = true;
    // Runs after the invalidating part, so a call with both flags ends up validated. Erasing stays
    // due while some of the update region is left, unless RDW_NOERASE cancels it.
    if (flags & RDW_VALIDATE) {
        s.update = gdi::rects_subtract(s.update, region);
        if (s.update.empty() || (flags & RDW_NOERASE)) s.erase = false;
        if (flags & RDW_NOFRAME) s.frame = false;
        if (flags & RDW_NOINTERNALPAINT) s.internal = false;
    }
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, the parent's WS_CLIPCHILDREN
    // decides: a parent that draws over its children must have them repaint as well.
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children) return;
    std::vector<HWND> list = w->children;
    for (HWND child : list) {
        Window* c = window_of(child);
        if (c == nullptr || !(c->style & WS_VISIBLE)) continue;
        RectList part = gdi::rects_intersect(region, one(window_screen_rect(c)));
        // Children get RDW_FRAME when invalidating, because their frames lie inside the parent's
        // client area and were drawn over along with it.
        if (!part.empty()) invalidate(child, part, flags | ((flags & RDW_INVALIDATE) ? RDW_FRAME : 0));
    }
}

// The region a RedrawWindow-like call names, in screen coordinates: the rectangle or
// region in client coordinates, else the client area (the whole window with RDW_FRAME).
RectList named_region(Window* w, const RECT* rect, HRGN rgn, bool frame) {
    RECT client = client_screen_rect(w);
    if (rgn) {
        // A region takes precedence over a rectangle. The rectangles are a copy, so the offset
        // does not change the caller's region.
        RectList r = rects_of_region(rgn);
        gdi::rects_offset(r, client.left, client.top);
        return r;
    }
    if (rect) {
        RECT r = *rect;
        OffsetRect(&r, client.left, client.top);
        return one(r);
    }
    return one(frame ? window_screen_rect(w) : client);
}

// A frame that alone is due does not count, since it is painted through WM_NCPAINT and needs no
// WM_PAINT.
bool needs_paint(const PaintState& s) { return !s.update.empty() || s.internal; }

// The update region less what cannot be seen: nothing is painted that no one sees.
void clip_to_visible(HWND hwnd, PaintState& s) {
    Window* w = window_of(hwnd);
    if (w == nullptr || s.update.empty()) return;
    // The hidden part is dropped for good, not kept for later. That works because relayout
    // invalidates a place again when it is uncovered, and it is why the callers run prepare
    // beforehand.
    s.update = gdi::rects_intersect(
        s.update, window_visible_rects(hwnd, true, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0));
    if (s.update.empty()) s.erase = false;
}

void paint_frame_now(HWND hwnd) {
    PaintState& s = state_of(hwnd);
    if (!s.frame) return;
    // Cleared before sending, so a handler that leads back here does not send the message again.
    // The handler may destroy the window, so the record must not be used afterwards. The parameter
    // 1 stands for the whole frame.
    s.frame = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

// Sends WM_PAINT to a window that waits for it (and, with `children`, to its children).
void update_now(HWND hwnd, bool children) {
    Window* w = window_of(hwnd);
    if (w == nullptr || !shown(w)) return;
    auto found = painter().states.find(hwnd.v);
    if (found != painter().states.end()) {
        PaintState& s = found->second;
        clip_to_visible(hwnd, s);
        if (needs_paint(s)) {
            SendMessage(hwnd, WM_PAINT, 0, 0);
            // Clears what the handler left, so a window procedure that never called BeginPaint is
            // not asked again for the same region.
            paint_after_dispatch(hwnd);
        } else if (s.frame) {
            paint_frame_now(hwnd);
        }
    }
    // The window is looked up anew because its handler may have destroyed it.
    if (!children || (w = window_of(hwnd)) == nullptr) return;
    std::vector<HWND> list = w->children;
    for (HWND child : list) update_now(child, true);
}

// The first window under `hwnd` (itself first) that waits for WM_PAINT and passes the
// filter; frames that alone wait are painted on the way.
HWND find_paint(HWND hwnd, HWND filter, UINT filter_min, UINT filter_max) {
    Window* w = window_of(hwnd);
    // Testing the window's own style is enough here, as the walk starts at the top-level windows
    // and does not enter a hidden one. update_now can start anywhere and has to use shown.
    if (w == nullptr || !(w->style & WS_VISIBLE)) return HWND();
    auto found = painter().states.find(hwnd.v);
    if (found != painter().states.end()) {
        PaintState& s = found->second;
        clip_to_visible(hwnd, s);
        if (needs_paint(s)) {
            // A waiting window that the filter rejects keeps its update region, and the search
            // goes on among its children.
            if (message_passes(hwnd, WM_PAINT, filter, filter_min, filter_max)) return hwnd;
        } else if (s.frame) {
            paint_frame_now(hwnd);
            if ((w = window_of(hwnd)) == nullptr) return HWND();
        }
    }
    std::vector<HWND> list = w->children;
    for (HWND child : list) {
        if (HWND h = find_paint(child, filter, filter_min, filter_max)) return h;
    }
    return HWND();
}

// ---- Device contexts ------------------------------------------------------------------

RectList dc_visible(const WindowDc& d) {
    RectList vis = window_visible_rects(d.hwnd, !d.window, d.clip_children, d.clip_siblings);
    // The caller's region is applied to what is visible now, so a refresh after a move keeps the
    // same clip in screen coordinates.
    if (d.has_clip) vis = d.exclude ? gdi::rects_subtract(vis, d.clip) : gdi::rects_intersect(vis, d.clip);
    return vis;
}

POINT dc_origin(const WindowDc& d) {
    Window* w = window_of(d.hwnd);
    if (w == nullptr) return POINT{0, 0};
    RECT r = d.window ? window_screen_rect(w) : client_screen_rect(w);
    return POINT{r.left, r.top};
}

void refresh_dc(HDC dc, const WindowDc& d) {
    HRGN rgn = region_of_rects(dc_visible(d));
    screen_dc_set_visible(dc, dc_origin(d), rgn);
    DeleteObject(rgn);
}

HDC make_dc(const WindowDc& d, const RectList& visible) {
    HRGN rgn = region_of_rects(visible);
    HDC dc = screen_dc_create(dc_origin(d), rgn);
    DeleteObject(rgn);
    // Registering the DC lets relayout refresh it when windows move, and lets WindowFromDC and
    // ReleaseDC find it.
    if (dc) painter().dcs[dc.v] = d;
    return dc;
}

HDC window_dc(HWND hwnd, HRGN clip, DWORD flags) {
    prepare();
    Window* w = window_of(hwnd);
    if (w == nullptr) return HDC();
    WindowDc d;
    d.hwnd = hwnd;
    d.window = (flags & DCX_WINDOW) != 0;
    // WS_CLIPCHILDREN of the window counts for client DCs alone. For a whole-window DC the caller
    // has to ask with DCX_CLIPCHILDREN.
    d.clip_children = (flags & DCX_CLIPCHILDREN) || (!d.window && (w->style & WS_CLIPCHILDREN));
    d.clip_siblings = (flags & DCX_CLIPSIBLINGS) || (w->style & WS_CLIPSIBLINGS);
    if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        d.has_clip = true;
        d.exclude = (flags & DCX_EXCLUDERGN) != 0;
        d.clip = rects_of_region(clip);
    }
    // The lasting DC serves plain client requests. One for the whole window, with DCX_CACHE or
    // with a clip region needs settings of its own and gets a separate DC.
    bool own = (w->window_class->style & CS_OWNDC) && !d.window && !(flags & DCX_CACHE) && !d.has_clip;
    if (own) {
        auto found = painter().own_dcs.find(hwnd.v);
        if (found != painter().own_dcs.end()) {
            WindowDc& kept = painter().dcs[found->second.v];
            // The DC was made at an earlier call, so its origin and visible region are brought up
            // to date before it is handed out again.
            refresh_dc(found->second, kept);
            return found->second;
        }
        d.own = true;
    }
    HDC dc = make_dc(d, dc_visible(d));
    if (dc && own) painter().own_dcs[hwnd.v] = dc;
    return dc;
}

}  // namespace

// ---- Shared with the window layer -----------------------------------------------------

RECT client_screen_rect(const Window* w) {
    POINT o = client_origin(w);
    return RECT{o.x, o.y, o.x + w->client.right - w->client.left, o.y + w->client.bottom - w->client.top};
}

// Starts with the window's rectangle on the screen and walks up to its top-level window, cutting
// off what covers it and what lies outside each parent's client area. A hidden window and the
// desktop window give an empty list.
std::vector<RECT> window_visible_rects(HWND hwnd, bool client, bool clip_children, bool clip_siblings) {
    Window* w = window_of(hwnd);
    if (w == nullptr || !shown(w) || hwnd == desktop_window()) return {};
    RectList vis = gdi::rects_intersect(one(client ? client_screen_rect(w) : window_screen_rect(w)), one(screen_rect()));
    for (Window* c = w; c != nullptr && !vis.empty();) {
        Window* parent = (c->style & WS_CHILD) ? window_of(c->parent) : nullptr;
        bool top = parent == nullptr;
        // Top-level windows are always cut by those above them. Among children this depends on
        // WS_CLIPSIBLINGS, or on the argument for the window asked about.
        if (top || (c->style & WS_CLIPSIBLINGS) || (c == w && clip_siblings)) {
            const std::vector<HWND>& list = top ? top_level_windows() : parent->children;
            for (HWND s : list) {
                // Lists run from the top down, so the windows before this one lie above it. With
                // 100,100-300,200 and a sibling above at 250,0-400,400, what remains is
                // 100,100-250,200.
                if (s == c->handle) break;
                Window* sw = window_of(s);
                if (sw != nullptr && (sw->style & WS_VISIBLE)) vis = gdi::rects_subtract(vis, one(window_screen_rect(sw)));
            }
        }
        if (top) break;
        vis = gdi::rects_intersect(vis, one(client_screen_rect(parent)));
        c = parent;
    }
    // Done last and with the window's direct children alone, whose rectangles already contain
    // whatever their own children show.
    if (clip_children) {
        for (HWND child : w->children) {
            Window* c = window_of(child);
            if (c != nullptr && (c->style & WS_VISIBLE)) vis = gdi::rects_subtract(vis, one(window_screen_rect(c)));
        }
    }
    return vis;
}

// Brings the visible regions of the DCs up to date before one is drawn through (see
// gdi::window_dcs_refresh); the looks wait for the next paint as before.
void refresh_window_dcs() {
    Painter& p = painter();
    // Does nothing while a comparison is under way, as relayout refreshes the DCs itself at its
    // end.
    if (!p.layout_dirty || p.preparing) return;
    p.preparing = true;
    relayout();
    p.preparing = false;
}

void mark_layout_dirty() {
    painter().layout_dirty = true;
    // The static initialiser runs once, so the refresher is set at the first change. Marking the
    // DCs stale below has to happen at every change.
    static const bool registered = [] {
        gdi::window_dcs_set_refresher(refresh_window_dcs);
        return true;
    }();
    (void)registered;
    gdi::window_dcs_mark_stale();
}

void paint_layout_changed() {
    mark_layout_dirty();
    painter().looks_dirty = true;
}

void paint_note_message() { painter().looks_dirty = true; }

void look_add(std::string& look, long long v) {
    char digits[24];
    // The longest value has 20 characters, sign included, so the buffer has room for the comma.
    // The comma keeps values apart: 1 and 23 give "1,23,", while 12 and 3 give "12,3,".
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    *end = ',';
    look.append(digits, end + 1);
}

// The window's entry in the last layout is left in place on purpose: relayout finds it missing
// from the new one and exposes the rectangle it showed in.
void paint_forget_window(HWND hwnd) {
    Painter& p = painter();
    p.states.erase(hwnd.v);
    mark_layout_dirty();
    auto own = p.own_dcs.find(hwnd.v);
    if (own != p.own_dcs.end()) {
        screen_dc_release(own->second);
        p.dcs.erase(own->second.v);
        p.own_dcs.erase(own);
    }
    // DCs the program still holds draw nothing any more.
    for (auto& [dc, d] : p.dcs) {
        // The entry stays with an empty handle, so a later ReleaseDC still finds and frees it, and
        // WindowFromDC answers with none.
        if (d.hwnd == hwnd) {
            HRGN none = CreateRectRgn(0, 0, 0, 0);
            screen_dc_set_visible(HDC(dc), POINT{0, 0}, none);
            DeleteObject(none);
            d.hwnd = HWND();
        }
    }
}

// Nothing is taken off a queue: the message is made up from the update regions, and the same
// window is found again until its region is validated.
bool paint_take(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove) {
    (void)remove;  // WM_PAINT stays until the window is validated
    prepare();
    // A look for keys alone (a long task polling for Esc) passes no WM_PAINT: the windows
    // need not be searched, which costs far more than the look itself.
    if (!message_passes(HWND(), WM_PAINT, HWND(), filter_min, filter_max)) return false;
    std::vector<HWND> tops = top_level_windows();
    for (HWND top : tops) {
        if (HWND h = find_paint(top, filter, filter_min, filter_max)) {
            POINT pt{0, 0};
            GetCursorPos(&pt);
            *out = MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(clock_ms()), pt};
            return true;
        }
    }
    return false;
}

// Leaves the frame flag alone, so a frame that is still due gets painted later.
void paint_after_dispatch(HWND hwnd) {
    auto found = painter().states.find(hwnd.v);
    if (found == painter().states.end()) return;
    PaintState& s = found->second;
    s.update.clear();
    s.erase = false;
    s.internal = false;
}

void paint_all_now() {
    prepare();
    std::vector<HWND> tops = top_level_windows();
    for (HWND top : tops) update_now(top, true);
}

void paint_expose_all() {
    Painter& p = painter();
    mark_layout_dirty();
    // Makes the next comparison expose the whole screen, whatever has or has not moved, provided
    // that some window is visible.
    p.desktop_painted = false;
}

// Both bits of WS_CAPTION are tested because one of them is WS_BORDER: a window with a plain
// border would pass a test for nonzero. The state is stored even where it does not show.
void paint_set_active_look(HWND hwnd, bool active) {
    PaintState& s = state_of(hwnd);
    Window* w = window_of(hwnd);
    // Only a caption or a sizing border shows the activation.
    bool shows = w != nullptr && ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & WS_THICKFRAME));
    if (s.active_look != active && shows) s.frame = true;
    s.active_look = active;
}

bool paint_active_look(HWND hwnd) {
    auto found = painter().states.find(hwnd.v);
    return found != painter().states.end() && found->second.active_look;
}

}  // namespace kr

using kr::Window;
using kr::window_of;
using kr::gdi::RectList;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = window_of(hwnd);
    if (w == nullptr || ps == nullptr) return HDC();
    *ps = PAINTSTRUCT{};
    kr::PaintState& s = kr::state_of(hwnd);
    // The frame comes before the client area. Its handler may destroy the window, hence the second
    // lookup and the fresh reference to the record below.
    if (s.frame) {
        kr::paint_frame_now(hwnd);
        if ((w = window_of(hwnd)) == nullptr) return HDC();
    }
    kr::PaintState& st = kr::state_of(hwnd);
    kr::WindowDc d;
    d.hwnd = hwnd;
    d.clip_children = (w->style & WS_CLIPCHILDREN) != 0;
    d.clip_siblings = (w->style & WS_CLIPSIBLINGS) != 0;
    // Taken before the update region is cleared, since it becomes both the clip of the DC and
    // rcPaint.
    RectList area = kr::gdi::rects_intersect(st.update, kr::dc_visible(d));
    bool erase = st.erase;
    // Validated before any drawing starts, so whatever is invalidated while the window paints
    // makes a new WM_PAINT due instead of being lost.
    st.update.clear();
    st.erase = false;
    st.internal = false;
    HDC dc;
    auto own = kr::painter().own_dcs.find(hwnd.v);
    if (own != kr::painter().own_dcs.end()) {
        dc = own->second;
        // Keeps relayout from widening the clip during painting. EndPaint clears the flag and
        // gives the DC its full visible region again.
        kr::painter().dcs[dc.v].painting = true;
        HRGN rgn = kr::region_of_rects(area);
        kr::screen_dc_set_visible(dc, kr::dc_origin(d), rgn);
        DeleteObject(rgn);
    } else {
        d.painting = true;
        dc = kr::make_dc(d, area);
    }
    ps->hdc = dc;
    RECT client = kr::client_screen_rect(w);
    RECT box = area.empty() ? RECT{0, 0, 0, 0} : kr::gdi::rects_box(area);
    // rcPaint is in client coordinates: with the client area at 100,50, an area 110,60-150,90
    // becomes 10,10-50,40.
    if (!area.empty()) OffsetRect(&box, -client.left, -client.top);
    ps->rcPaint = box;
    // A nonzero answer means the background was erased, so fErase is FALSE. Zero leaves the
    // erasing to the program. If no erase was due, fErase keeps its FALSE from the reset.
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc.v), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps == nullptr) return FALSE;
    auto found = kr::painter().dcs.find(ps->hdc.v);
    if (found == kr::painter().dcs.end()) return FALSE;
    if (found->second.own) {
        found->second.painting = false;
        kr::refresh_dc(ps->hdc, found->second);
        return TRUE;
    }
    return ReleaseDC(hwnd, ps->hdc) ? TRUE : FALSE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    kr::prepare();
    if (!hwnd || hwnd == kr::desktop_window()) {
        // The whole screen: the desktop and every window.
        if (flags & RDW_INVALIDATE) {
            RectList all = kr::one(kr::screen_rect());
            // In this branch the rectangle or region is taken as screen coordinates, and a region
            // replaces a rectangle.
            if (rect) all = kr::one(*rect);
            if (region) all = kr::rects_of_region(region);
            kr::expose(all);
        }
        if (flags & RDW_UPDATENOW) {
            kr::paint_all_now();
            kr::driver_show();
        }
        return TRUE;
    }
    Window* w = window_of(hwnd);
    if (w == nullptr) return FALSE;
    RectList named = kr::named_region(w, rect, region, (flags & RDW_FRAME) != 0);
    kr::invalidate(hwnd, named, flags);
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (flags & RDW_UPDATENOW) {
        kr::update_now(hwnd, children);
        kr::driver_show();
    } else if (flags & RDW_ERASENOW) {
        kr::paint_frame_now(hwnd);
        kr::PaintState& s = kr::state_of(hwnd);
        if (s.erase && window_of(hwnd)) {
            // Cleared first, so BeginPaint does not ask for the same erase again. The update
            // region is kept, and WM_PAINT remains due.
            s.erase = false;
            kr::WindowDc d;
            d.hwnd = hwnd;
            d.clip_children = (w->style & WS_CLIPCHILDREN) != 0;
            HDC dc = kr::make_dc(d, kr::gdi::rects_intersect(s.update, kr::dc_visible(d)));
            SendMessage(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc.v), 0);
            ReleaseDC(hwnd, dc);
        }
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    return RedrawWindow(hwnd, rect, HRGN(), RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    if (!region) return InvalidateRect(hwnd, nullptr, erase);
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    // Without this test an empty handle would reach the whole-screen branch of RedrawWindow, which
    // ignores validation and answers TRUE.
    if (!hwnd) return FALSE;
    return RedrawWindow(hwnd, rect, HRGN(), RDW_VALIDATE | RDW_NOCHILDREN | (rect ? 0 : RDW_NOERASE));
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
    if (!region) return ValidateRect(hwnd, nullptr);
    return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    kr::prepare();
    Window* w = window_of(hwnd);
    if (w == nullptr) return FALSE;
    kr::PaintState& s = kr::state_of(hwnd);
    kr::clip_to_visible(hwnd, s);
    RECT box{0, 0, 0, 0};
    if (!s.update.empty()) {
        box = kr::gdi::rects_box(s.update);
        RECT client = kr::client_screen_rect(w);
        OffsetRect(&box, -client.left, -client.top);
        // Without RDW_INVALIDATE or RDW_VALIDATE this call leaves the update region as it is and
        // just has the background erased. The box was worked out beforehand and is still what the
        // caller receives.
        if (erase && s.erase) RedrawWindow(hwnd, nullptr, HRGN(), RDW_ERASENOW | RDW_NOCHILDREN);
    }
    if (rect) *rect = box;
    return IsRectEmpty(&box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
    RECT box;
    // Called for its side effects: it clips the stored region to what is visible and does the
    // erase if asked.
    GetUpdateRect(hwnd, &box, erase);
    Window* w = window_of(hwnd);
    kr::gdi::Region* r = kr::gdi::object<kr::gdi::Region>(region);
    if (w == nullptr || r == nullptr) return RGN_ERROR;
    // A copy, because the stored region has to stay in screen coordinates while the caller gets
    // client coordinates.
    RectList rects = kr::state_of(hwnd).update;
    RECT client = kr::client_screen_rect(w);
    kr::gdi::rects_offset(rects, -client.left, -client.top);
    r->rects = rects;
    return kr::gdi::rects_type(rects);
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    kr::prepare();
    kr::update_now(hwnd, false);
    kr::driver_show();
    return TRUE;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updated,
                   UINT flags) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return RGN_ERROR;
    kr::prepare();
    RECT client = kr::client_screen_rect(w);
    RECT area = client;
    if (scroll) {
        area = *scroll;
        OffsetRect(&area, client.left, client.top);
        area = kr::gdi::rect_intersect(area, client);
    }
    RECT limit = area;
    if (clip) {
        limit = *clip;
        OffsetRect(&limit, client.left, client.top);
        limit = kr::gdi::rect_intersect(limit, client);
    }
    // Pixels move only where both their old and new places are on view; the rest of the
    // area is invalidated.
    RectList vis = kr::window_visible_rects(hwnd, true, (w->style & WS_CLIPCHILDREN) != 0, true);
    RectList source = kr::gdi::rects_intersect(vis, kr::one(area));
    RectList moved = source;
    kr::gdi::rects_offset(moved, dx, dy);
    // With a client area 0,0-100,100 in full view and dy -10, the shifted source is 0,-10-100,90,
    // of which 0,0-100,90 is kept. The strip 0,90-100,100 is then what has to be repainted.
    moved = kr::gdi::rects_intersect(kr::gdi::rects_intersect(moved, vis), kr::one(limit));
    // What lay in the update region moves with the picture.
    kr::PaintState& s = kr::state_of(hwnd);
    RectList pending = kr::gdi::rects_intersect(s.update, kr::one(area));
    kr::gdi::rects_offset(pending, dx, dy);
    if (!moved.empty()) {
        // Every block is read before any is written: one may overlap another's source.
        kr::Surface& surf = kr::screen_surface();
        std::vector<std::vector<uint32_t>> blocks;
        // Each target is part of the shifted source, so subtracting dx and dy leads back to
        // visible pixels and the reads stay on the surface.
        for (const RECT& to : moved) {
            int32_t width = to.right - to.left;
            std::vector<uint32_t>& b = blocks.emplace_back(static_cast<size_t>(width) * (to.bottom - to.top));
            for (LONG y = to.top; y < to.bottom; ++y)
                std::copy_n(surf.row(y - dy) + (to.left - dx), width, b.data() + static_cast<size_t>(y - to.top) * width);
        }
        for (size_t i = 0; i < moved.size(); ++i) {
            const RECT& to = moved[i];
            int32_t width = to.right - to.left;
            for (LONG y = to.top; y < to.bottom; ++y)
                std::copy_n(blocks[i].data() + static_cast<size_t>(y - to.top) * width, width, surf.row(y) + to.left);
            kr::screen_mark_changed(to);
        }
    }
    RectList uncovered = kr::gdi::rects_subtract(kr::gdi::rects_intersect(kr::one(area), kr::one(limit)), moved);
    // A part that waited for painting was copied with its old pixels, so its new place has to be
    // repainted too, even though the copy reached it.
    uncovered = kr::gdi::rects_union(uncovered, kr::gdi::rects_intersect(pending, kr::one(limit)));
    if (flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> children = w->children;
        for (HWND child : children) {
            Window* c = window_of(child);
            if (c == nullptr) continue;
            RECT r = c->rect;
            OffsetRect(&r, dx, dy);
            // Children move by the same distance as the picture did. The zero size is ignored
            // because of SWP_NOSIZE.
            SetWindowPos(child, HWND(), r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Moving the children can run program code, so the window is looked up again before it is
    // used.
    if ((w = window_of(hwnd)) == nullptr) return RGN_ERROR;
    RECT box = uncovered.empty() ? RECT{0, 0, 0, 0} : kr::gdi::rects_box(uncovered);
    // Two forms are needed: the caller's region and rectangle are in client coordinates, while
    // invalidate below takes the screen coordinates.
    RectList in_client = uncovered;
    kr::gdi::rects_offset(in_client, -client.left, -client.top);
    if (!IsRectEmpty(&box)) OffsetRect(&box, -client.left, -client.top);
    if (updated) *updated = box;
    if (kr::gdi::Region* r = kr::gdi::object<kr::gdi::Region>(update)) r->rects = in_client;
    if (flags & SW_INVALIDATE) {
        kr::invalidate(hwnd, uncovered, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                                            ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    }
    return uncovered.empty() ? NULLREGION : kr::gdi::rects_type(uncovered);
}

// Children move along only when the whole client area scrolls. With a scroll rectangle they stay
// where they are.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, HRGN(), nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != RGN_ERROR;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    if (!hwnd) return kr::screen_dc_create(POINT{0, 0}, HRGN());
    return kr::window_dc(hwnd, clip, flags);
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, HRGN(), 0); }

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, HRGN(), DCX_WINDOW); }

// The window handle is not looked at; the DC alone decides. A DC that is not in the table, such as
// one for the whole screen, goes straight to the release below.
int ReleaseDC(HWND, HDC dc) {
    auto& dcs = kr::painter().dcs;
    auto found = dcs.find(dc.v);
    if (found != dcs.end()) {
        if (found->second.own) return 1;  // a window's own DC lives as long as the window
        dcs.erase(found);
    }
    return kr::screen_dc_release(dc) ? 1 : 0;
}

HWND WindowFromDC(HDC dc) {
    auto found = kr::painter().dcs.find(dc.v);
    return found == kr::painter().dcs.end() ? HWND() : found->second.hwnd;
}
