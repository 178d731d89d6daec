// 3D point input and the 3D cursor.
#include "input/point3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command_class.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "display/gdi_layer.h"
#include "display/primitives.h"
#include "display/proj3d.h"
#include "display/redraw.h"
#include "display/view3d_orient.h"
#include "display/scan3d.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "input/idle_select.h"
#include "input/input_loop.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "core/status.h"
#include "input/coord_entry.h"
#include "input/cursor_step.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "input/select_tools.h"
#include "input/snap.h"
#include "display/workplane.h"
#include "input/snap3d.h"
#include "input/nested.h"
#include "core/number_entry.h"
#include "input/point3d_drag.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "lumerk.h"

namespace {

constexpr int16_t kMsgNotSnapped = 2201;
constexpr int16_t kMsgPlaneOptionsOff = 6321;
// The class run_nested runs inside the waiting input; a command of another class ends the input
// and is handed to its caller.
constexpr int16_t kNestedClass = 200;
constexpr int kCursorPixels = 12;  // the arm of the floating cross
constexpr int16_t kMacroRunCommand = 672;
constexpr int16_t kMsgOffsetBase = 3630;

// The state of the one cursor, shared by the input loop, the key handlers and the drawing. `point`
// is the world position and sx, sy the screen position; the two can differ, as when the grid lock
// moves the point while sx, sy stay under the pointer. An input run inside another overwrites all
// of it, which is why offset_entry_3d copies the whole struct and puts it back.
struct cursor3d_state {
    int32_t point[3] = {0, 0, 0};
    // The prev_ members describe the cursor as it was last drawn. XOR erasing has to repeat
    // exactly that drawing, so cursor3d_update renews them after the new cursor is shown, not
    // before.
    int32_t prev_point[3] = {0, 0, 0};
    int16_t sx = 0, sy = 0, prev_sx = 0, prev_sy = 0;
    int16_t kind = kCursorFree, prev_kind = kCursorFree;
    int16_t result = 0;        // 0 running, 1 command, else the response that ended the input
    // Set for a point from the coordinate dialog or the F2 offset: fill_result then counts it as
    // valid whatever the cursor kind, and the point inputs skip object snapping for it.
    int16_t typed = 0;
    int16_t program_set = 0;   // the point was placed by the program, not by the mouse
    int16_t command = 40;
    // -1 leaves the user's own lock setting in force; a value from 0 up replaces it, see
    // lock_mode.
    int16_t forced_lock = -1;
    int16_t drag_colour = 0;
};

cursor3d_state g_cur;
// True while the XOR cursor stands on the screen. cursor3d_draw skips a request for the state
// already reached, so a second erase in a row does not paint the cursor back.
bool g_visible = false;
bool g_placed = false;  // the cursor has a position: the pointer moved or the program placed it
bool g_pointer_noted = false;  // a drag loop moved the pointer: its point is found anew
int g_nested3d = 0;  // nested 3D commands run at most one level deep

// A typed point waiting for the input.
bool g_typed_pending = false;
int32_t g_typed_point[3] = {0, 0, 0};

// What the step dialog found in the settings, given back by Cancel.
int32_t g_dialog_start[3] = {0, 0, 0};

// The lock asked for by the running input goes before the one in the settings; without settings
// the cursor counts as unlocked.
int16_t lock_mode() {
    if (g_cur.forced_lock >= 0) return g_cur.forced_lock;
    return cur_settings != nullptr ? cur_settings->cursor_lock : 0;
}
int16_t snap3d() { return cur_settings != nullptr ? cur_settings->snap3d_mode : 0; }
// The grid lock setting takes effect only together with 3D snap mode 1; in other snap modes the
// cursor follows the pointer freely over the plane.
bool grid_locks() { return cur_settings != nullptr && cur_settings->grid_lock && snap3d() == 1; }

const KRO_3DGRID* grid() { return cur_krv != nullptr ? &cur_krv->grid3d : nullptr; }

int32_t grid_at(const KRO_DDD_POINT& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The screen point carried onto the work plane: false when the ray runs parallel to it.
bool screen_on_plane(int16_t sx, int16_t sy, int32_t out[3]) {
    int16_t axes[3];
    int32_t on[3];
    double normal[3];
    work_plane_get(axes, on, normal);
    // A non-zero code means there is no usable meeting point, so callers test the result first and
    // keep their old point on false.
    return screen_to_plane_3d(sx, sy, normal, on, out) == 0;
}

// The screen point carried to the view plane.
void screen_on_view_plane(int16_t sx, int16_t sy, int32_t out[3]) {
    int32_t x = 0, y = 0;
    screen_to_world(sx, sy, &x, &y);
    view_unproject_point(x, y, out);
}

// Fails when the view cannot project the point or the result has no screen position. sx and sy
// count only on true; the callers otherwise leave the cursor's screen position as it was.
bool project_to_screen(const int32_t p[3], int16_t* sx, int16_t* sy) {
    int32_t x, y;
    if (view_project_3d_point(p, &x, &y) != 0) return false;
    return world_to_screen_clamped(x, y, sx, sy) == 0;
}

void show_prompt3d(const char* text) {
    char line[96];
    std::snprintf(line, sizeof line, "%s...", text != nullptr ? text : "");
    status_msg(line);
}

// Turns the cursor state into the caller's result once the input has ended. A typed point or one
// on the locked plane is valid as it stands; for a free cursor the depth is unknown, so valid
// stays 0 and the caller has to snap or settle for the view plane.
void fill_result(pick3d_result* r) {
    coord_readout_3d();
    r->valid = static_cast<int16_t>(g_cur.typed || g_cur.kind == kCursorOnPlane);
    r->typed = g_cur.typed;
    if (r->valid) {
        std::memcpy(r->point, g_cur.point, sizeof r->point);
        // Valid and projected are separate: a typed point can be a good 3D point and still have no
        // place in this view. gr_getpoint3d asks again in that case when its caller requires a
        // projection.
        r->projected = static_cast<int16_t>(view_project_3d_point(r->point, &r->view_x, &r->view_y) == 0);
    } else {
        // The screen point carried to the view plane: it projects back onto itself, so a
        // pick recorded with it repeats exactly.
        screen_to_world(g_cur.sx, g_cur.sy, &r->view_x, &r->view_y);
        view_unproject_point(r->view_x, r->view_y, r->point);
        r->projected = 1;
    }
    // A command writes its own prompt; otherwise the prompt of the input goes.
    if (g_cur.result == kPick3dCommand)
        r->command = g_cur.command;
    else
        status_msg("");
}

// Finds the cursor's kind and, with `move`, its 3D point from the screen position, then replaces
// the drawn cursor. With `move` false the point is kept, which is what a redraw after a key or a
// dialog needs.
void cursor3d_update(bool move) {
    if (cur_krv != nullptr) {
        // A large arrow jump or a pointer outside the window is brought back to the edge here,
        // before the kind is worked out from the position.
        g_cur.sx = std::clamp<int16_t>(g_cur.sx, 0, cur_krv->width);
        g_cur.sy = std::clamp<int16_t>(g_cur.sy, 0, cur_krv->height);
    }
    g_cur.kind = cursor3d_kind(g_cur.sx, g_cur.sy);
    if (move) {
        if (g_cur.kind == kCursorOnPlane && grid_locks()) {
            int32_t p[3];
            // Leaving here and at the next two returns skips the drawing, so the old cursor stays
            // on the screen with its prev_ values still matching, and a later erase still works.
            if (!screen_on_plane(g_cur.sx, g_cur.sy, p)) return;
            grid_lock_3d(p);
            int16_t sx, sy;
            if (!project_to_screen(p, &sx, &sy)) return;
            // The nearest grid point can fall outside the window even though the pointer is
            // inside; the cursor then stays at its last grid point.
            if (cur_krv != nullptr && (sx <= 0 || sy <= 0 || sx >= cur_krv->width || sy >= cur_krv->height)) return;
            std::memcpy(g_cur.point, p, sizeof p);
            // Marks the point as settled, so that a click at the same screen position takes the
            // grid point and does not compute a new one from the pointer. The next pointer move
            // clears the mark.
            g_cur.program_set = 1;
        } else if (!g_cur.program_set) {
            // No grid lock: the point is where the pointer's ray meets the work plane, also for a
            // free cursor. When the ray runs parallel to the plane the last point stays.
            int32_t p[3];
            if (screen_on_plane(g_cur.sx, g_cur.sy, p)) std::memcpy(g_cur.point, p, sizeof p);
        }
    }
    // Old cursor off first, with the values it was drawn with, then the new one on. The other way
    // round, the visible flag would make both calls do nothing.
    cursor3d_draw(g_cur.prev_sx, g_cur.prev_sy, g_cur.prev_point, g_cur.prev_kind, 0);
    cursor3d_draw(g_cur.sx, g_cur.sy, g_cur.point, g_cur.kind, 1);
    g_cur.prev_sx = g_cur.sx, g_cur.prev_sy = g_cur.sy, g_cur.prev_kind = g_cur.kind;
    std::memcpy(g_cur.prev_point, g_cur.point, sizeof g_cur.point);
}

// Ends the input with the given response. When the pick is refused the result stays 0, so the loop
// in pick3d_input simply goes on waiting.
void pick3d_finish(int16_t key) {
    // A pick while the locked cursor is off the plane has no point to give.
    if ((key == kPick3dPick) && g_cur.kind == kCursorOffPlane) return;
    g_cur.result = key;
}

// F4: the work plane's next orientation.
void next_plane_orientation() {
    // A caller that forces the lock relies on the present plane, so the orientation may not change
    // under its input.
    if (g_cur.forced_lock >= 0) {
        error_box(get_string(kMsgPlaneOptionsOff));
        return;
    }
    work_plane_cycle_orientation();
    int16_t sx, sy;
    // The 3D point is kept and the screen position is taken from it, so the cursor is redrawn at
    // its point and not where the pointer was.
    if (project_to_screen(g_cur.point, &sx, &sy)) g_cur.sx = sx, g_cur.sy = sy;
}

void trap_distance_3d() {
    // The dialog works in units of five pixels: an aperture of 15 is shown as 3, and an answer of
    // 4 stores 20. The aperture is left alone when the entry returns non-zero.
    int16_t factor = static_cast<int16_t>(app->pick_aperture / 5);
    if (gr_getshort(get_string(3366), 0, 20, &factor) == 0) {
        app->pick_aperture = static_cast<int16_t>(factor * 5);
        set_pick_aperture_pixels(app->pick_aperture);
    }
}

void cursor_shape_next() {
    // Locked and unlocked cursors keep separate shapes; the reference picks the one in use, and
    // the three shapes go round 0, 1, 2, 0. key3d_dispatch has already erased the cursor, which
    // must happen while the old shape is still set.
    int16_t& shape = lock_mode() == 1 ? app->cursor3d_lock_type : app->cursor3d_unlock_type;
    shape = static_cast<int16_t>((shape + 1) % 3);
}

// A command read by the input: one nested 3D command runs at once when it may
// (view, grid, layer and macro menu commands); otherwise the input ends with it.
void run_nested(int16_t id) {
    while (id != 0 && g_nested3d == 0 && command_class(id) == kNestedClass) {
        ++g_nested3d;
        // The nested command may run a point input of its own, and pick3d_input sets forced_lock
        // back to -1 when it ends. Saving it here keeps the outer input's lock.
        const int16_t forced = g_cur.forced_lock;
        app->current_command = id;
        nested_command_ext(id);
        g_cur.forced_lock = forced;
        g_cur.typed = 0;
        --g_nested3d;
        // A nested command can itself end because another command was chosen. That one is taken
        // over and goes round the loop, running nested too if its class allows; the event is
        // cleared so that it is not handled twice.
        id = app->event_kind == kEventCommand && app->event_command != id ? app->event_command : 0;
        if (id != 0) app->event_kind = 0;
    }
    if (id == 0) {
        // Nothing left over: the result goes back to 0 and the outer input carries on as if no
        // command had come.
        g_cur.result = 0;
        return;
    }
    // A command that may not run here stays as the input's outcome: fill_result copies it to the
    // result for the caller to start.
    g_cur.command = id;
    app->current_command = id;
}

// The three length boxes (101-103: x, y, z) of the 3D point dialogs, shown and read.
void show_xyz(HWND dialog, const int32_t v[3]) {
    for (int i = 0; i < 3; ++i) {
        char text[64];
        format_length(v[i], text);
        SetDlgItemText(dialog, 101 + i, text);
    }
    center_dialog(dialog);
}

// False, with the box's message shown, when a value lies outside lo..hi.
bool read_xyz(HWND dialog, const int32_t lo[3], const int32_t hi[3], int32_t out[3]) {
    // Stops at the first bad box, so `out` may be partly filled on false. The callers read into a
    // local array and copy it on success, which keeps the stored values whole. Each axis has its
    // own message, 4508 to 4510.
    for (int i = 0; i < 3; ++i)
        if (!dlg_get_length(dialog, 101 + i, lo[i], hi[i], &out[i], get_string(static_cast<int16_t>(4508 + i))))
            return false;
    return true;
}

}  // namespace

// ---- The cursor -------------------------------------------------------------------------

int16_t cursor3d_kind(int16_t sx, int16_t sy) {
    // Without the lock the cursor is free everywhere; the plane and the grid's box matter only for
    // a locked one.
    if (lock_mode() != 1) return kCursorFree;
    // On the plane when the pointer's ray meets the plane inside the 3D grid's box.
    int32_t p[3];
    const KRO_3DGRID* g = grid();
    if (g == nullptr || !screen_on_plane(sx, sy, p)) return kCursorOffPlane;
    int16_t axes[3];
    int32_t on[3];
    double normal[3];
    work_plane_get(axes, on, normal);
    for (int k = 0; k < 2; ++k) {
        const int a = axes[k];
        // An extent may be negative, so the ends are put in order before the test: origin 200 with
        // extent -300 gives the range -100 to 200. The 64-bit sum keeps a far origin plus a large
        // extent from overflowing.
        const int64_t lo = grid_at(g->origin, a), hi = lo + grid_at(g->extent, a);
        if (p[a] < std::min(lo, hi) || p[a] > std::max(lo, hi)) return kCursorOffPlane;
    }
    return kCursorOnPlane;
}

// Draws or erases the cursor, both by the same XOR drawing. An erase must therefore come with the
// same position, kind, shape and aperture as the drawing before it; callers erase before they
// change one of these.
void cursor3d_draw(int16_t sx, int16_t sy, const int32_t point[3], int16_t kind, int16_t show) {
    if ((g_visible ? 1 : 0) == (show ? 1 : 0) || cur_krv == nullptr || !cur_krv->window) return;
    if (show && !g_placed) return;  // never drawn where nobody put it
    g_visible = show != 0;
    // Colours from 1024 up draw in XOR: a second drawing erases.
    const int16_t colour = static_cast<int16_t>((cur_settings != nullptr ? cur_settings->cursor_color : 7) + 1024);
    set_xor_mode(1);
    int32_t x = 0, y = 0, arm = 0;
    screen_to_world(sx, sy, &x, &y);
    pixels_to_world_dist(kCursorPixels, &arm);
    if (kind == kCursorOnPlane) {
        int16_t axes[3];
        int32_t on[3];
        double normal[3];
        work_plane_get(axes, on, normal);
        int32_t aperture = 0;
        pixels_to_world_dist(app->pick_aperture, &aperture);
        const KRO_3DGRID* g = grid();
        const int16_t shape = app->cursor3d_lock_type;
        auto line = [&](int axis, int64_t from, int64_t to) {
            int32_t a[3], b[3];
            std::memcpy(a, point, sizeof a);
            std::memcpy(b, point, sizeof b);
            // The ends are computed in 64 bits and cut to the 32-bit range, since a point near the
            // edge of the range plus or minus the arm would wrap round to the other side.
            a[axis] = static_cast<int32_t>(std::clamp<int64_t>(from, INT32_MIN, INT32_MAX));
            b[axis] = static_cast<int32_t>(std::clamp<int64_t>(to, INT32_MIN, INT32_MAX));
            draw_line_3d_temp_style(a, b, colour, 0, 0);  // the drag colour
        };
        // The box lines leave a gap as wide as the aperture. With an aperture above the 12-pixel
        // arm, or with no grid to give the box, the plain cross is drawn instead.
        if (shape == 0 || g == nullptr || arm < aperture) {
            // A cross along the plane's axes.
            for (int k = 0; k < 2; ++k) line(axes[k], int64_t{point[axes[k]]} - arm, int64_t{point[axes[k]]} + arm);
        } else {
            // Lines over the grid's box along the plane's axes (and with shape 2 its
            // normal), open by the pick aperture on each side of the cursor.
            const int count = shape == 2 ? 3 : 2;
            // axes[0] and axes[1] lie in the plane and axes[2] is its normal, so a count of 3 adds
            // the line standing on the plane.
            for (int k = 0; k < count; ++k) {
                const int a = axes[k];
                const int64_t lo = grid_at(g->origin, a), hi = lo + grid_at(g->extent, a);
                // For a box from 0 to 1000, a point at 500 and an aperture of 20, the two lines
                // run from 0 to 480 and from 520 to 1000, leaving the spot under the cursor clear.
                line(a, lo, int64_t{point[a]} - aperture);
                line(a, int64_t{point[a]} + aperture, hi);
            }
        }
        drag_cursor_draw(sx, sy, point, true);
    } else if (kind == kCursorOffPlane) {
        // Off the plane a diamond is drawn, twice as high as it is wide, to show that a pick here
        // will not be accepted.
        const int32_t h = arm / 2;
        draw_line_temp_style(x - h, y, x, y + arm, colour, 0, 0);
        draw_line_temp_style(x, y + arm, x + h, y, colour, 0, 0);
        draw_line_temp_style(x + h, y, x, y - arm, colour, 0, 0);
        draw_line_temp_style(x, y - arm, x - h, y, colour, 0, 0);
    } else {
        const int16_t shape = app->cursor3d_unlock_type;
        const int32_t* w = cur_krv->world;
        if (shape == 1) {
            // Lines over the whole view.
            draw_line_temp_style(w[kWorldLeft], y, w[kWorldRight], y, colour, 0, 0);
            draw_line_temp_style(x, w[kWorldBottom], x, w[kWorldTop], colour, 0, 0);
        } else if (shape == 2) {
            // The vertical and two lines 30 degrees above and below the horizontal.
            constexpr double kSlope = 0.57735;
            // Distances from the cursor to the view's sides, the left one negative. With the
            // cursor at (100, 50) and the left side at -100, left is -200 and the rising line
            // meets that side at 50 - 115.47, rounded to -65.
            const double left = static_cast<double>(w[kWorldLeft]) - x, right = static_cast<double>(w[kWorldRight]) - x;
            draw_line_temp_style(x, w[kWorldBottom], x, w[kWorldTop], colour, 0, 0);
            for (const double s : {kSlope, -kSlope})
                draw_line_temp_style(w[kWorldLeft], static_cast<int32_t>(std::lround(y + s * left)), w[kWorldRight],
                                     static_cast<int32_t>(std::lround(y + s * right)), colour, 0, 0);
        } else {
            draw_line_temp_style(x - arm, y, x + arm, y, colour, 0, 0);
            draw_line_temp_style(x, y - arm, x, y + arm, colour, 0, 0);
        }
        drag_cursor_draw(sx, sy, point, false);
    }
    set_xor_mode(0);
}

// Lowers the flag without drawing, for a screen that no longer holds the cursor: the next show
// then draws it, and an erase before that does nothing.
void cursor3d_forget() { g_visible = false; }

void cursor3d_erase() { cursor3d_draw(g_cur.prev_sx, g_cur.prev_sy, g_cur.prev_point, g_cur.prev_kind, 0); }

void cursor3d_reset() {
    g_cur.sx = g_cur.sy = g_cur.prev_sx = g_cur.prev_sy = 0;
    g_cur.forced_lock = -1;
    g_cur.result = 0;
    // Has to follow the reset of forced_lock, which lock_mode reads: an old forced lock would
    // otherwise decide the kind.
    g_cur.kind = g_cur.prev_kind = cursor3d_kind(0, 0);
    g_cur.program_set = 0;
    g_cur.command = 40;
    g_visible = false;
    g_placed = false;
    g_pointer_noted = false;
}

// Places the cursor at a world point without showing it; the caller follows with
// cursor3d_update(false). A point that does not project is accepted only while the cursor is on
// the plane, and the old screen position then stays.
void cursor3d_set(const int32_t point[3]) {
    int16_t sx = 0, sy = 0;
    const bool projected = project_to_screen(point, &sx, &sy);
    const bool on_plane = g_cur.kind == kCursorOnPlane;
    if (!projected && !on_plane) return;
    cursor3d_erase();
    std::memcpy(g_cur.point, point, sizeof g_cur.point);
    std::memcpy(app->cursor3d_position, point, sizeof g_cur.point);
    if (projected) g_cur.sx = sx, g_cur.sy = sy;
    g_placed = true;
    // Off a locked plane the program's point is not held, so the next update takes the point from
    // the screen position again.
    if (lock_mode() != 1 || on_plane) {
        g_cur.program_set = 1;
        coord_readout_3d();
    }
}

void cursor3d_move_to(int16_t sx, int16_t sy) {
    g_cur.sx = sx, g_cur.sy = sy;
    g_placed = true;
    g_cur.program_set = 0;
    cursor3d_update(true);
}

// Notes where a drag loop left the pointer without computing or drawing anything. The next
// pick3d_input sees g_pointer_noted and finds the point then, with its own lock in force.
void cursor3d_note_pointer(int16_t sx, int16_t sy) {
    g_cur.sx = sx, g_cur.sy = sy;
    g_placed = true;
    g_cur.program_set = 0;
    g_pointer_noted = true;
}

void cursor3d_get(int32_t point[3], int16_t* sx, int16_t* sy, int16_t* kind) {
    if (point != nullptr) std::memcpy(point, g_cur.point, sizeof g_cur.point);
    if (sx != nullptr) *sx = g_cur.sx;
    if (sy != nullptr) *sy = g_cur.sy;
    if (kind != nullptr) *kind = g_cur.kind;
}

void cursor3d_screen_position(int16_t* x, int16_t* y) {
    *x = g_cur.sx;
    *y = g_cur.sy;
}

// Moves a point to the nearest grid point in the plane's two axes and puts it exactly on the plane
// along the third. Without a grid the point is unchanged.
void grid_lock_3d(int32_t point[3]) {
    const KRO_3DGRID* g = grid();
    if (g == nullptr) return;
    int16_t axes[3];
    int32_t on[3];
    double normal[3];
    work_plane_get(axes, on, normal);
    for (int k = 0; k < 2; ++k) {
        const int a = axes[k];
        const int64_t origin = grid_at(g->origin, a), step = grid_at(g->spacing, a), extent = grid_at(g->extent, a);
        int64_t v = static_cast<int64_t>(point[a]) - origin;
        // Rounded as an offset from the grid's origin: with origin 100, step 50 and extent 230, a
        // point at 328 is 228 from the origin and rounds to 250. That lies past the extent, so one
        // step is taken back and the point becomes 300. A step of 0 leaves the offset unrounded,
        // which also avoids the division.
        if (step > 0) v = static_cast<int64_t>(std::llround(static_cast<double>(v) / step)) * step;
        if (v > extent) v -= step;
        if (v < 0) v += step;
        point[a] = static_cast<int32_t>(v + origin);
    }
    point[axes[2]] = on[axes[2]];
}

void cursor3d_arrow(int16_t key) {
    // A cursor that merely follows the pointer is moved on the screen; one on the plane or placed
    // by the program is moved in the world, along a plane axis by the cursor step.
    if (g_cur.kind != kCursorOnPlane && !g_cur.program_set) {
        // Off the plane the jump is 4096 pixels; in a window smaller than that, the clamp in
        // cursor3d_update leaves the cursor at its edge.
        const int16_t d = g_cur.kind == kCursorOffPlane ? 4096 : app->pick_aperture;
        if (key == 328) g_cur.sy = static_cast<int16_t>(std::clamp(g_cur.sy + d, -32768, 32767));
        if (key == 336) g_cur.sy = static_cast<int16_t>(std::clamp(g_cur.sy - d, -32768, 32767));
        if (key == 333) g_cur.sx = static_cast<int16_t>(std::clamp(g_cur.sx + d, -32768, 32767));
        if (key == 331) g_cur.sx = static_cast<int16_t>(std::clamp(g_cur.sx - d, -32768, 32767));
        cursor3d_update(true);
        return;
    }
    int16_t axes[3];
    int32_t on[3];
    double normal[3];
    work_plane_get(axes, on, normal);
    int32_t steps[3];
    cursor_step_3d_get(steps);
    const KRO_3DGRID* g = grid();
    const int axis = (key == 331 || key == 333) ? axes[0] : axes[1];
    int32_t step = steps[axis];
    // With the grid lock on, the step is the grid's spacing, so that the arrows go from grid point
    // to grid point whatever cursor step is set.
    if (grid_locks() && g != nullptr) step = grid_at(g->spacing, axis);
    if (key == 331 || key == 336) step = -step;
    int32_t p[3];
    std::memcpy(p, g_cur.point, sizeof p);
    p[axis] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{p[axis]} + step, INT32_MIN, INT32_MAX));
    cursor3d_set(p);
}

// ---- The F2 offset and the read-out -----------------------------------------------------------

namespace {

int32_t g_offset3d[3] = {0, 0, 0};  // the last offset typed, the dialog's start
int32_t g_offset3d_start[3] = {0, 0, 0};
bool g_offset_running = false;

INT_PTR CALLBACK coord_3doffset_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            std::memcpy(g_offset3d_start, g_offset3d, sizeof g_offset3d);
            show_xyz(dialog, g_offset3d);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
                // The offset may span the whole drawing in either direction: x from -1000 to 1000
                // allows -2000 to 2000. The drawing's limits used here are x and y ones, and z
                // takes the range of x.
                const int32_t span[3] = {d->max_x - d->min_x, d->max_y - d->min_y, d->max_x - d->min_x};
                const int32_t low[3] = {-span[0], -span[1], -span[2]};
                int32_t o[3];
                // A bad value keeps the dialog open; the last offset is untouched because the
                // boxes were read into `o`.
                if (!read_xyz(dialog, low, span, o)) return TRUE;
                std::memcpy(g_offset3d, o, sizeof o);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                std::memcpy(g_offset3d, g_offset3d_start, sizeof g_offset3d);
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// F2: a base point, then an offset from it; the input ends with a pick at their sum.
void offset_point_3d() {
    // A command chosen during the base point is already stored in g_cur by offset_entry_3d, so
    // only a finished point needs work here. A return of 0 leaves the outer input waiting.
    const int16_t code = offset_entry_3d();
    if (code == kPick3dPick) {
        g_cur.typed = 1;
        g_cur.result = kPick3dPick;
    }
}

}  // namespace

// Reads a base point, asks for an offset in a dialog and leaves their sum in g_cur. Returns the
// pick code, the command code when a command broke off the base point, or 0 when nothing was
// entered.
int16_t offset_entry_3d() {
    // F2 pressed while the base point is being read comes back here; it is ignored, so offsets do
    // not stack.
    if (g_offset_running) return 0;
    g_offset_running = true;
    // The base point is read by an input of its own; the waiting one goes on afterwards.
    const cursor3d_state outer = g_cur;
    pick3d_prompt prompt{};
    std::snprintf(prompt.text, sizeof prompt.text, "%s", get_string(kMsgOffsetBase));
    prompt.lock = outer.forced_lock;
    pick3d_result base{};
    const int16_t got = gr_getpoint3d_snapped(&prompt, &base);
    // The inner input has erased its cursor on ending, so the restored state meets a clear screen
    // and g_visible is false, as the following drawing expects.
    g_cur = outer;
    g_offset_running = false;
    if (got == kPick3dCommand) {
        g_cur.result = kPick3dCommand;
        g_cur.command = base.command;
        return kPick3dCommand;
    }
    if (got != kPick3dPick) return 0;
    cursor3d_set(base.point);
    cursor3d_update(false);  // shown at the base point while the offset is asked for
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const bool ok = DialogBoxParam(app->host_instance, "COORDINATE_3DOFFSET", owner, coord_3doffset_Dlg, 0) == IDOK;
    cursor3d_erase();
    if (!ok) return 0;
    int32_t p[3];
    // Base 1000 with offset -250 gives 750. The sum is made in 64 bits and held at the 32-bit
    // limits.
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{base.point[i]} + g_offset3d[i], INT32_MIN, INT32_MAX));
    std::memcpy(g_cur.point, p, sizeof p);
    int16_t sx, sy;
    if (project_to_screen(p, &sx, &sy)) g_cur.sx = sx, g_cur.sy = sy;
    g_cur.program_set = 1;
    status_coords(" ");
    return kPick3dPick;
}

void coord_readout_3d() {
    if (cur_settings == nullptr) return;
    const int16_t mode = cur_settings->coord_system;
    const bool relative = mode == 1 || mode == 2;
    char part[3][64];
    for (int i = 0; i < 3; ++i) {
        // Modes 1 and 2 show the distance from the last 3D point, the others the coordinate
        // itself. The difference of two 32-bit values may need 64 bits, hence the clamp before
        // formatting.
        const int64_t v = relative ? int64_t{g_cur.point[i]} - cur_settings->last_3d_point[i] : g_cur.point[i];
        format_length(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)), part[i]);
    }
    char text[64];
    // Each part is cut to 12 characters, so the line takes at most 36 and two gaps of 3, 42 in
    // all, and fits the buffer.
    std::snprintf(text, sizeof text, "%.12s   %.12s   %.12s", part[0], part[1], part[2]);
    status_coords(text);
}

// ---- The input loop ---------------------------------------------------------------------

int16_t key3d_dispatch(int16_t key, int16_t command) {
    // The cursor goes first, since what follows may open a dialog, change the view, the shape or
    // the aperture, after which the old drawing could no longer be repeated to erase it. It is
    // shown again at the end if the input goes on.
    cursor3d_erase();
    if (command != 0) {
        g_cur.result = kPick3dCommand;
        g_cur.command = command;
    } else {
        switch (key) {
            case -1:
            case 27:
            case 32: pick3d_finish(key); break;
            case 44: status_pane_popup(PanePopup::AngleLock); break;
            case 46: status_pane_popup(PanePopup::Snap); break;
            case 91: status_pane_popup(PanePopup::CoordinateMode); break;
            // The dialog does not return a point; it posts one, which the g_typed_pending test
            // below picks up in this same call.
            case 93: coord_entry_3d(); break;
            case 315: break;  // help: the drawing keeps the focus
            case 316: offset_point_3d(); break;
            case 317: trap_distance_3d(); break;
            case 318: next_plane_orientation(); break;
            case 321: cursor_step_dialog_command(); break;
            case 322: cursor_shape_next(); break;
            case 323:  // F9: a macro, run as a nested command
                g_cur.result = kPick3dCommand;
                g_cur.command = kMacroRunCommand;
                break;
            case 327: home_key_command(); break;
            case 328:
            case 331:
            case 333:
            case 336: cursor3d_arrow(key); break;
            default: {
                int16_t id = 0, count = 0;
                // A key without a case of its own may be bound to a command. A key that is not
                // leaves the result 0 and is ignored.
                if (key > 0 && key < 256 && key_command_lookup(key, &id, &count) == 0 && id != 0) {
                    g_cur.result = kPick3dCommand;
                    g_cur.command = id;
                }
                break;
            }
        }
    }
    if (g_typed_pending) {
        // A typed point ends the input as a pick there.
        g_typed_pending = false;
        std::memcpy(g_cur.point, g_typed_point, sizeof g_cur.point);
        g_cur.typed = 1;
        g_cur.result = kPick3dPick;
    }
    // Comes after the typed point, which replaces a command chosen in the same call. run_nested
    // sets the result to 0 if the command is done, and the cursor is then shown again below.
    if (g_cur.result == kPick3dCommand) run_nested(g_cur.command);
    if (g_cur.result == 0) {
        const int16_t before = g_cur.kind;
        // A nested command or a plane change may have altered what lies under the cursor, so the
        // kind is found anew. A cursor that has just come onto the plane also needs a point there,
        // unless the program placed it.
        g_cur.kind = cursor3d_kind(g_cur.sx, g_cur.sy);
        if (g_cur.kind == kCursorOnPlane && before != kCursorOnPlane && !g_cur.program_set) {
            int32_t p[3];
            if (screen_on_plane(g_cur.sx, g_cur.sy, p)) std::memcpy(g_cur.point, p, sizeof p);
        }
        cursor3d_update(false);
    }
    return g_cur.result;
}

// Waits for one response and returns its code, with the point or command in `result`. Snapping and
// repeated asking are left to gr_getpoint3d and gr_getpoint3d_snapped.
int16_t pick3d_input(const pick3d_prompt* prompt, pick3d_result* result) {
    *result = pick3d_result{};
    g_cur.result = 0;
    g_cur.typed = 0;
    g_cur.drag_colour = static_cast<int16_t>((cur_settings != nullptr ? cur_settings->cursor_color : 7) + 1024);
    g_cur.forced_lock = prompt != nullptr ? prompt->lock : -1;
    const char* text = prompt != nullptr ? prompt->text : "";
    // Shows the cursor at the start. The point is computed anew only if a drag loop moved the
    // pointer in between; otherwise a point set by cursor3d_set is kept.
    cursor3d_update(g_pointer_noted);
    g_pointer_noted = false;
    show_prompt3d(text);
    while (g_cur.result == 0) {
        if (g_typed_pending) {
            // Key and command 0 do nothing by themselves; the call serves to turn the waiting
            // point into a pick.
            key3d_dispatch(0, 0);
            break;
        }
        int32_t sx = 0, sy = 0;
        int16_t button = 0, key = 0, command = 0;
        const int16_t kind = msg_loop_wait(&sx, &sy, &button, &key, &command);
        switch (kind) {
            case kEventMove:
                g_cur.sx = static_cast<int16_t>(sx), g_cur.sy = static_cast<int16_t>(sy);
                g_placed = true;
                g_cur.program_set = 0;
                cursor3d_update(true);
                break;
            case kEventPick:
                // A click away from where the program put the cursor (a typed or offset
                // point) is a pick under the pointer, moved or not since.
                if (g_cur.program_set && (sx != g_cur.sx || sy != g_cur.sy)) g_cur.program_set = 0;
                g_cur.sx = static_cast<int16_t>(sx), g_cur.sy = static_cast<int16_t>(sy);
                g_placed = true;
                // A click exactly where the program put the cursor keeps its exact point;
                // recomputing it from whole pixels would lose precision.
                if (!g_cur.program_set) cursor3d_update(true);
                key3d_dispatch(button == 2 ? kPick3dEsc : kPick3dPick, 0);
                break;
            case kEventKey: key3d_dispatch(key, 0); break;
            case kEventCommand: key3d_dispatch(0, command); break;
            case kEventDigitizer:
                // The tablet's pick gives the point under it, as a pick there would.
                g_cur.sx = static_cast<int16_t>(sx), g_cur.sy = static_cast<int16_t>(sy);
                g_placed = true;
                g_cur.program_set = 0;
                cursor3d_update(true);
                g_cur.result = kPick3dTablet;
                cursor3d_erase();
                fill_result(result);
                g_cur.forced_lock = -1;
                return kPick3dTablet;
            default: break;
        }
        // A nested command or dialog may have written over the prompt, so it is shown again while
        // the input waits.
        if (g_cur.result == 0) show_prompt3d(text);
    }
    cursor3d_erase();
    fill_result(result);
    // The forced lock belongs to one input; from here on lock_mode reads the settings again.
    g_cur.forced_lock = -1;
    return g_cur.result;
}

namespace {

// The user's lock replaced for one input and put back afterwards.
struct forced_lock {
    int16_t saved = 0;
    bool on = false;
    // pick3d_input clears its own forced lock when it returns, but the snap and a repeated prompt
    // follow after that. Writing the lock into the settings keeps lock_mode the same for the whole
    // call. The destructor restores the user's value on every return path.
    explicit forced_lock(const pick3d_prompt* prompt) {
        if (prompt == nullptr || prompt->lock < 0 || cur_settings == nullptr) return;
        saved = cur_settings->cursor_lock;
        cur_settings->cursor_lock = prompt->lock;
        on = true;
    }
    ~forced_lock() {
        if (on && cur_settings != nullptr) cur_settings->cursor_lock = saved;
    }
};

}  // namespace

int16_t gr_getpoint3d(const pick3d_prompt* prompt, int16_t require_projection, pick3d_result* result) {
    forced_lock lock(prompt);
    for (;;) {
        const int16_t response = pick3d_input(prompt, result);
        if (response != kPick3dPick) return response;
        // A typed point is taken exactly. Others go through object snap; a failure shows the
        // message and the loop asks again.
        if (!result->typed && obj_snap3d(result) != 0) {
            error_box(get_string(kMsgNotSnapped));
            continue;
        }
        // Still no 3D point after the snap: the point under the cursor on the view plane is given,
        // with valid left at 0 so that the caller can tell it from a real one.
        if (!result->valid) {
            int32_t p[3];
            screen_on_view_plane(g_cur.sx, g_cur.sy, p);
            std::memcpy(result->point, p, sizeof p);
        }
        if (require_projection && !result->projected) {
            error_box(get_string(kMsgNotSnapped));
            continue;
        }
        // Only a valid point becomes the reference for relative coordinates; the depth of a
        // view-plane point is arbitrary.
        if (result->valid && cur_settings != nullptr)
            std::memcpy(cur_settings->last_3d_point, result->point, sizeof result->point);
        return response;
    }
}

// The stricter input: it accepts a pick only with a valid 3D point and has no view-plane fallback,
// so a free cursor that snaps to nothing is asked again. Responses other than a pick go straight
// back.
int16_t gr_getpoint3d_snapped(const pick3d_prompt* prompt, pick3d_result* result) {
    forced_lock lock(prompt);
    app->nested_command_id = app->current_command;
    for (;;) {
        const int16_t response = pick3d_input(prompt, result);
        if (response != kPick3dPick) return response;
        if ((result->typed || obj_snap3d(result) == 0) && result->valid) {
            if (cur_settings != nullptr) std::memcpy(cur_settings->last_3d_point, result->point, sizeof result->point);
            return response;
        }
        error_box(get_string(kMsgNotSnapped));
    }
}

// Leaves a point for the waiting input. There is one place, so a second post before it is taken
// replaces the first. A relative point is made absolute now, with the reference point of this
// moment: 50 typed against 200 is stored as 250.
void input3d_post_typed(const int32_t point[3], int16_t relative) {
    std::memcpy(g_typed_point, point, sizeof g_typed_point);
    if (relative && cur_settings != nullptr)
        for (int i = 0; i < 3; ++i)
            g_typed_point[i] = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{g_typed_point[i]} + cur_settings->last_3d_point[i], INT32_MIN, INT32_MAX));
    g_typed_pending = true;
}

bool input3d_take_typed(int32_t point[3]) {
    if (!g_typed_pending) return false;
    // Cleared as it is taken, so that the next pick3d_input does not find the same point and end
    // at once.
    g_typed_pending = false;
    std::memcpy(point, g_typed_point, sizeof g_typed_point);
    return true;
}

int16_t input3d_waiting_command() { return g_cur.result == kPick3dCommand ? g_cur.command : 0; }

// ---- Typed 3D coordinates ------------------------------------------------------------------

namespace {

bool g_relative_dialog = false;

INT_PTR CALLBACK coord_xyz_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            int32_t p[3] = {0, 0, 0};
            // Absolute entry starts from the last 3D point; relative entry starts from 0, which
            // stands for that same point.
            if (!g_relative_dialog && cur_settings != nullptr) std::memcpy(p, cur_settings->last_3d_point, sizeof p);
            show_xyz(dialog, p);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
                int32_t p[3];
                const int32_t lo[3] = {d->min_x, d->min_y, d->min_x}, hi[3] = {d->max_x, d->max_y, d->max_x};
                int32_t low[3], high[3];
                for (int i = 0; i < 3; ++i) {
                    const int32_t span = hi[i] - lo[i];
                    // A distance may be as long as the range in either direction: limits of -1000
                    // and 1000 allow -2000 to 2000 when relative. Here too z uses the limits of x.
                    low[i] = g_relative_dialog ? -span : lo[i];
                    high[i] = g_relative_dialog ? span : hi[i];
                }
                if (!read_xyz(dialog, low, high, p)) return TRUE;
                input3d_post_typed(p, g_relative_dialog ? 1 : 0);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// Each template has its own procedure, so that a dialog opened by number knows its kind.
INT_PTR CALLBACK kr_coordxyz_abs_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Set on the dialog's first message of interest, before coord_xyz_Dlg fills the boxes, and
    // read again at OK to choose the limits and the kind of point posted.
    if (message == WM_INITDIALOG) g_relative_dialog = false;
    return coord_xyz_Dlg(dialog, message, wparam, lparam);
}

INT_PTR CALLBACK kr_coordxyz_rel_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) g_relative_dialog = true;
    return coord_xyz_Dlg(dialog, message, wparam, lparam);
}

}  // namespace

int16_t coord_entry_3d() {
    // Relative modes type the point from the 3D reference point.
    const int16_t mode = cur_settings != nullptr ? cur_settings->coord_system : 0;
    const bool relative = mode == 1 || mode == 2;
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const char* name = relative ? "COORDINATE_RELXYZ" : "COORDINATE_ABSXYZ";
    // The wrapper must match the template, since it tells coord_xyz_Dlg which kind is open. The
    // return says only whether OK was given; the point itself waits in g_typed_point.
    return DialogBoxParam(app->host_instance, name, owner, relative ? kr_coordxyz_rel_Dlg : kr_coordxyz_abs_Dlg, 0) ==
                   IDOK
               ? 0
               : -99;
}

// ---- Cursor steps ---------------------------------------------------------------------------

// The steps are kept in the settings, so that they are saved with the drawing. A drawing
// that never set them (all three 0, as in files written before they were kept, or values
// no dialog would take) steps by the 3D grid's spacing.
void cursor_step_3d_get(int32_t step[3]) {
    const KRO_3DGRID* g = grid();
    // The fallback is ready first: the grid's spacing, or 1 on an axis without one, so that an
    // arrow key still moves the cursor.
    for (int i = 0; i < 3; ++i) step[i] = g != nullptr && grid_at(g->spacing, i) > 0 ? grid_at(g->spacing, i) : 1;
    if (cur_settings == nullptr) return;
    const int32_t* kept = cur_settings->cursor_step3d;
    const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
    const int32_t high[3] = {d->max_x / 5, d->max_y / 5, d->max_x / 5};
    bool set = false, sound = true;
    // The three values stand or fall together. {0, 50, 0} is used as it is, so x and z do not
    // move; {-5, 50, 50} is dropped whole and the grid's spacing serves on every axis.
    for (int i = 0; i < 3; ++i) {
        set = set || kept[i] != 0;
        sound = sound && kept[i] >= 0 && kept[i] <= high[i];
    }
    if (set && sound)
        for (int i = 0; i < 3; ++i) step[i] = kept[i];
}

void cursor_step_3d_set(const int32_t step[3]) {
    if (cur_settings != nullptr)
        for (int i = 0; i < 3; ++i) cur_settings->cursor_step3d[i] = step[i];
}

INT_PTR CALLBACK cursor_step_3d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            int32_t shown[3];
            cursor_step_3d_get(shown);
            // Keeps the raw settings, not the steps shown, which may come from the grid.
            if (cur_settings != nullptr) std::memcpy(g_dialog_start, cur_settings->cursor_step3d, sizeof g_dialog_start);
            show_xyz(dialog, shown);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
                int32_t s[3];
                // A step beyond a fifth of the world would leave the view at once.
                const int32_t high[3] = {d->max_x / 5, d->max_y / 5, d->max_x / 5}, zero[3] = {0, 0, 0};
                if (!read_xyz(dialog, zero, high, s)) return TRUE;
                cursor_step_3d_set(s);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                cursor_step_3d_set(g_dialog_start);  // as found: unset steps stay unset
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

// ---- HOME_KEY ---------------------------------------------------------------------------------

int16_t home_key_apply(int16_t button) {
    krv* v = cur_krv;
    if (v == nullptr || cur_settings == nullptr) return -99;
    KRO_3DGRID& g = v->grid3d;
    switch (button) {
        case 1024: {
            const double per_inch = ctx_points_per_unit() * ctx_paper_scale();
            // The view and the grid are scaled by u. With per_inch at 100, u is 1200: the eye
            // stands at (240000, 240000, 120000), the spacing is 6000 and the box 120000 by 120000
            // by 90000, so 20 steps across and 15 high.
            int64_t u = static_cast<int64_t>(std::llround(per_inch)) * 12;
            if (u > 400000) u = 4800000;
            const int32_t eye[3] = {static_cast<int32_t>(200 * u), static_cast<int32_t>(200 * u),
                                    static_cast<int32_t>(100 * u)};
            const int32_t focal[3] = {0, 0, 0};
            g.origin = KRO_DDD_POINT{0, 0, 0};
            g.spacing = KRO_DDD_POINT{static_cast<int32_t>(5 * u), static_cast<int32_t>(5 * u),
                                      static_cast<int32_t>(5 * u)};
            g.extent = KRO_DDD_POINT{static_cast<int32_t>(100 * u), static_cast<int32_t>(100 * u),
                                     static_cast<int32_t>(75 * u)};
            g.minor_axis = 5;
            v->cone = 60;
            v->plane_adjust = 1;
            const double up[3] = {0, 0, 1};
            std::memcpy(v->eye, eye, sizeof eye);
            std::memcpy(v->focal, focal, sizeof focal);
            view_look_at(eye, focal, up, 1);
            if (v->projection == 0)
                view_set_scale_centre_int(static_cast<int32_t>(per_inch * 4.5), 0, 0);
            else
                view_set_scale_centre_int(static_cast<int32_t>(per_inch * 3.3), 0, 200000);
            break;
        }
        case 1025: g.origin = KRO_DDD_POINT{v->focal[0], v->focal[1], v->focal[2]}; break;
        case 1026: {
            const int32_t focal[3] = {g.origin.x, g.origin.y, g.origin.z};
            // With the eye straight above or below the focal point the line of sight is the z
            // axis, which cannot serve as the up direction as well; y is used instead.
            const bool above = v->eye[0] == focal[0] && v->eye[1] == focal[1];
            const double up[3] = {0, above ? 1.0 : 0.0, above ? 0.0 : 1.0};
            std::memcpy(v->focal, focal, sizeof focal);
            view_look_at(v->eye, focal, up, 1);
            break;
        }
        default: return -99;
    }
    // Slot 10 holds the current view's grid, the same slot view3d_startup fills the view from, so
    // the settings and the view stay in step.
    cur_settings->grids3d[10] = g;
    const int32_t through[3] = {g.origin.x, g.origin.y, g.origin.z};
    // The plane has to pass through the new origin before the redraw.
    set_work_plane_from_point(through);
    redraw_views(0);
    return 0;
}

INT_PTR CALLBACK home_key_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: center_dialog(dialog); return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == 1024 || id == 1025 || id == 1026 || id == IDCANCEL) {
                EndDialog(dialog, id);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

void home_key_command() {
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const INT_PTR chosen = DialogBoxParam(app->host_instance, "HOME_KEY", owner, home_key_dlg, 0);
    // Cancel, or a dialog that failed to open, gives another value and changes nothing.
    if (chosen == 1024 || chosen == 1025 || chosen == 1026) home_key_apply(static_cast<int16_t>(chosen));
}

// ---- Start-up ---------------------------------------------------------------------------------

void view3d_startup() {
    if (cur_settings == nullptr || cur_krv == nullptr) return;
    settings_record* s = cur_settings;
    // minor_axis doubles as the mark of a stored grid: the loop writes 5 to every slot, so the
    // grids are made once and later starts keep them.
    if (s->grids3d[0].minor_axis == 0) {
        // No 3D grids stored yet: made from the 2D grids.
        for (int i = 0; i < 11; ++i) {
            // Read before the slot is overwritten below. Slots 0 to 9 use the spacing found there,
            // slot 10 the view's own grid.
            const int32_t gx = i < 10 ? s->grids3d[i].spacing.x : cur_krv->grid_x;
            // Falls back to the view's grid and then to 1, so no spacing ends up 0. A step of 20
            // gives a box of 1000 along each axis, as the extent is 50 steps.
            const int32_t step = gx > 0 ? gx : (cur_krv->grid_x > 0 ? cur_krv->grid_x : 1);
            KRO_3DGRID& g = s->grids3d[i];
            g.origin = KRO_DDD_POINT{0, 0, 0};
            g.spacing = KRO_DDD_POINT{step, cur_krv->grid_y > 0 ? cur_krv->grid_y : step, step};
            g.extent = KRO_DDD_POINT{50 * step, 50 * step, 50 * step};
            g.minor_axis = 5;
        }
        cur_krv->grid3d = s->grids3d[10];
    }
    // The cursor state is cleared first, so nothing from an earlier drawing is erased into this
    // view; the plane is then laid through the last 3D point.
    cursor3d_reset();
    set_work_plane_axes();
    const int32_t through[3] = {s->last_3d_point[0], s->last_3d_point[1], s->last_3d_point[2]};
    set_work_plane_from_point(through);
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_57_fill{57, cursor_step_3d_Dlg};
const dialog_number_fill dialog_80_fill{80, home_key_dlg};
// The two coordinate dialogs are registered by their wrappers, not by coord_xyz_Dlg, so the
// relative flag is right even when coord_entry_3d did not open them.
const dialog_number_fill dialog_71_fill{71, kr_coordxyz_rel_Dlg};
const dialog_number_fill dialog_72_fill{72, kr_coordxyz_abs_Dlg};
}  // namespace
