// The virtual screen: its pixels, its kind of display, the record of what changed, and
// the device contexts the window system makes onto it.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_set>

#include "gdi_internal.h"
#include "kr/driver.h"

namespace kr {
namespace {

constexpr int32_t kDefaultWidth = 1280;
constexpr int32_t kDefaultHeight = 1024;
// Few rectangles are kept: beyond this, the two that grow least when joined are joined.
constexpr size_t kMaxChanges = 8;

// The pixels' own mapping, given back whole.
struct Unmap {
    size_t bytes = 0;
    void operator()(uint32_t* pixels) const { munmap(pixels, bytes); }
};

struct Screen {
    bool sized = false;  // screen_init fixed the size; until then the driver's size holds
    Surface surf;
    // A mapping of its own, not the heap: fresh pages come zeroed from the system, each
    // cleared as it is first drawn on. From the heap (which keeps a reserve it has used
    // before) calloc would clear the 5 MB of a screen once more at every start, touching
    // every page before anything is drawn.
    std::unique_ptr<uint32_t, Unmap> store;
    int32_t dpi = 96;
    ScreenFormat format = ScreenFormat::TrueColour;
    std::vector<RECT> changes;
    std::unordered_set<gdi::Dc*> dcs;  // screen device contexts, told when the size changes
};

// Zeroed pixels in whole huge pages where the system has them (as the heap is, see the
// host): a screen faulted in 4 KB pages would take over a thousand faults.
std::unique_ptr<uint32_t, Unmap> map_pixels(size_t bytes) {
    constexpr size_t kHuge = size_t{2} << 20;
    const size_t length = (bytes + kHuge - 1) & ~(kHuge - 1);
    void* p = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // The aligned part kept, what lies before and after it given back.
    const auto at = reinterpret_cast<uintptr_t>(p), from = (at + kHuge - 1) & ~(kHuge - 1);
    if (from > at) munmap(p, from - at);
    if (at + kHuge > from) munmap(reinterpret_cast<void*>(from + length), at + kHuge - from);
    madvise(reinterpret_cast<void*>(from), length, MADV_HUGEPAGE);
    return std::unique_ptr<uint32_t, Unmap>(reinterpret_cast<uint32_t*>(from), Unmap{length});
}

void allocate(Screen& s, int32_t width, int32_t height) {
    s.store = map_pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t));
    s.surf.pixels = s.store.get();
    s.surf.width = width;
    s.surf.height = height;
    s.surf.stride = width;
    s.surf.track_changes = true;
    s.changes.assign(1, RECT{0, 0, width, height});
}

Screen& screen_state() {
    static Screen s = [] {
        Screen t;
        allocate(t, kDefaultWidth, kDefaultHeight);
        return t;
    }();
    return s;
}

// The screen, sized from the run's options (--screen) until screen_init fixes the size:
// a run sets them before anything is drawn.
Screen& screen() {
    Screen& s = screen_state();
    if (!s.sized) {
        int32_t w = driver_screen_width(), h = driver_screen_height();
        if (w > 0 && h > 0 && w <= 16384 && h <= 16384 && (w != s.surf.width || h != s.surf.height)) {
            allocate(s, w, h);
            for (gdi::Dc* dc : s.dcs) gdi::dc_update_clip(*dc);
        }
    }
    return s;
}

int64_t area(const RECT& r) {
    return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

bool touches(const RECT& a, const RECT& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void add_change(std::vector<RECT>& list, RECT r) {
    // Join every rectangle the new one touches, until none does: the list stays disjoint.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (touches(list[i], r)) {
                r = gdi::rect_bounds(list[i], r);
                list.erase(list.begin() + static_cast<ptrdiff_t>(i));
                joined = true;
                break;
            }
        }
    }
    list.push_back(r);
    while (list.size() > kMaxChanges) {
        size_t bi = 0, bj = 1;
        int64_t best = -1;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                int64_t growth = area(gdi::rect_bounds(list[i], list[j])) - area(list[i]) - area(list[j]);
                if (best < 0 || growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        RECT merged = gdi::rect_bounds(list[bi], list[bj]);
        list.erase(list.begin() + static_cast<ptrdiff_t>(bj));
        list.erase(list.begin() + static_cast<ptrdiff_t>(bi));
        add_change(list, merged);
    }
}

}  // namespace

void screen_init(int32_t width, int32_t height, int32_t dpi) {
    Screen& s = screen();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
    allocate(s, width, height);
    s.sized = true;
    s.dpi = dpi > 0 ? dpi : 96;
    for (gdi::Dc* dc : s.dcs) gdi::dc_update_clip(*dc);
}

Surface& screen_surface() { return screen().surf; }
int32_t screen_dpi() { return screen_state().dpi; }

void screen_set_format(ScreenFormat format) {
    screen_state().format = format;
    gdi::system_palette_reset();
}

ScreenFormat screen_format() { return screen_state().format; }

std::vector<RECT> screen_take_changes() {
    std::vector<RECT> out;
    out.swap(screen().changes);
    return out;
}

bool screen_has_changes() { return !screen_state().changes.empty(); }

void screen_mark_changed(const RECT& rect) {
    Screen& s = screen_state();
    RECT r = gdi::rect_intersect(rect, RECT{0, 0, s.surf.width, s.surf.height});
    if (gdi::rect_empty(r)) return;
    // Most drawing lands inside a rectangle already recorded.
    for (const RECT& c : s.changes)
        if (r.left >= c.left && r.right <= c.right && r.top >= c.top && r.bottom <= c.bottom) return;
    add_change(s.changes, r);
}

HDC screen_dc_create(POINT origin, HRGN visible) {
    gdi::Dc* dc = new gdi::Dc;
    dc->surf = &screen_surface();
    dc->origin = origin;
    if (visible) {
        gdi::Region* r = gdi::object<gdi::Region>(visible);
        if (r == nullptr) {
            delete dc;
            return HDC();
        }
        dc->whole_surface = false;
        dc->visible = r->rects;
    }
    HDC h = gdi::dc_new(dc);
    if (h) screen_state().dcs.insert(dc);
    return h;
}

bool screen_dc_set_visible(HDC h, POINT origin, HRGN visible) {
    gdi::Dc* dc = gdi::dc_of(h);
    if (dc == nullptr || dc->memory) return false;
    if (visible) {
        gdi::Region* r = gdi::object<gdi::Region>(visible);
        if (r == nullptr) return false;
        dc->whole_surface = false;
        dc->visible = r->rects;
    } else {
        dc->whole_surface = true;
        dc->visible.clear();
    }
    dc->origin = origin;
    gdi::dc_update_mapping(*dc);
    gdi::dc_update_clip(*dc);
    return true;
}

bool screen_dc_release(HDC h) {
    gdi::Dc* dc = gdi::dc_of(h);
    if (dc == nullptr || dc->memory) return false;
    screen_state().dcs.erase(dc);
    return DeleteDC(h) != FALSE;
}

const Surface* dc_surface(HDC h) {
    gdi::Dc* dc = gdi::dc_of(h);
    return dc ? dc->surf : nullptr;
}

const Surface* bitmap_surface(HBITMAP bitmap) {
    gdi::Bitmap* b = gdi::object<gdi::Bitmap>(bitmap);
    return b ? &b->surf : nullptr;
}

}  // namespace kr

namespace kr::gdi {

void surface_changed(Surface& s, const RECT& r) {
    if (s.track_changes) screen_mark_changed(r);
}

void screen_dc_forget(Dc* dc) { screen_state().dcs.erase(dc); }

}  // namespace kr::gdi
