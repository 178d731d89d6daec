// The 3D view commands: presets, From-To, Walk, Rotate and the orbit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/grid_draw.h"
#include "display/proj3d.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/point_input.h"
#include "macro/dialog_launcher.h"
#include "views/view3d.h"
#include "display/view3d_lock.h"
#include "display/view3d_orient.h"
#include "display/view_extents.h"
#include "display/view_map.h"
#include "display/view_state.h"
#include "display/workplane.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "geometry/geo3d.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "store/store.h"
#include "views/view_commands.h"
#include "views/workplane_commands.h"

namespace {

// Carries out the 3D view commands on the current view. view3d_command splits the menu id into a
// projection kind and an offset, saves the view, makes the kind current and hands over to a
// preset, From-To, the walk, the rotation or the orbit. These change the station (eye), the focal
// point or the orientation first, then bring the matrices up to date, and redraw last, since an
// earlier redraw would show the old matrices. The From-To factor outlives the command; the other
// lasting state is in the view.
constexpr int16_t kMsgFactor = 13932, kMsgStation = 13933, kMsgFocal = 13934, kMsgElevation = 13935,
                  kMsgIdentical = 13936, kMsgOrientWalk = 13937, kMsgStartWalk = 13938, kMsgAnotherStep = 13939,
                  kMsgCannotWalk = 13940, kMsgAnotherRotation = 13941, kMsgOrientOblique = 13942;
constexpr int32_t kDialogRotateView = 78;

double g_factor = 0.25;

const double kUp[3] = {0, 0, 1};

bool same_xy(const int32_t a[3], const int32_t b[3]) { return a[0] == b[0] && a[1] == b[1]; }
bool same(const int32_t a[3], const int32_t b[3]) { return same_xy(a, b) && a[2] == b[2]; }

// Copies the top three entries of column c. In the orientation, column 0 serves as the view's
// right, column 1 as its up, and column 2 negated as the direction ahead.
void column(const double m[4][4], int c, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[i][c];
}

// orientation := r x orientation.
void turn_orientation(krv* v, const double r[16]) {
    // The product goes into its own buffer because the orientation is also an operand and must
    // stay whole until the multiplication ends.
    double out[16];
    mat4_multiply(r, &v->orient[0][0], out);
    std::memcpy(v->orient, out, sizeof out);
}

// The combined matrix is the orientation times the projection, so it is out of date as soon as
// either changes; code that turns the orientation by itself must call this before drawing.
void combine(krv* v) { mat4_multiply(&v->orient[0][0], &v->proj[0][0], &v->combined[0][0]); }

// Looks from the view's station to its focal point with the head-up vector.
void look(krv* v, const double up[3], int16_t combine_too) {
    // The up vector is stored only when view_look_at returns 0, so a refused look leaves the
    // previous one in place.
    if (view_look_at(v->eye, v->focal, up, combine_too) == 0) std::memcpy(v->up, up, sizeof v->up);
}

// The eye distance a preset keeps. One so short that the station would fall on the
// focal point takes the 3D grid box's diagonal instead (a view needs a direction).
double kept_eye_distance(const krv* v) {
    // A distance of exactly 2.0 is still kept. With a distance of 1.5 and a grid box of 300 x 400
    // x 0 the result is 500; a box whose diagonal is below 2 gives 1000.
    if (v->eye_distance >= 2.0) return v->eye_distance;
    const double ex = v->grid3d.extent.x, ey = v->grid3d.extent.y, ez = v->grid3d.extent.z;
    const double diagonal = std::sqrt(ex * ex + ey * ey + ez * ez);
    return diagonal >= 2.0 ? diagonal : 1000.0;
}

void redraw_current() { redraw_views(0); }

// Splits a menu id into the projection kind it returns and the offset within the family. Id 876
// gives kind 1 and offset 14, the axonometric front view; an id outside the three ranges gives -1
// and leaves the offset untouched.
int16_t family_kind(int16_t id, int16_t* offset) {
    if (id >= 842 && id <= 859) {
        *offset = static_cast<int16_t>(id - 842);
        return 0;
    }
    if (id >= 862 && id <= 879) {
        *offset = static_cast<int16_t>(id - 862);
        return 1;
    }
    if (id >= 882 && id <= 899) {
        *offset = static_cast<int16_t>(id - 882);
        return 2;
    }
    return -1;
}

// One 3D point of From-To: 0 with it, 1 the input ended (command or Esc at the first
// point), 2 ask again. Unsnapped picks take the view plane's x and y and ask the
// elevation.
int16_t from_to_point(int16_t message, int32_t offered_z, bool esc_ends, int32_t out[3]) {
    prompt3d prompt{};
    std::snprintf(prompt.text, sizeof prompt.text, "%s", get_string(message));
    prompt.lock = -1;
    pick3d pick{};
    const int16_t answer = gr_getpoint3d(&prompt, 0, &pick);
    if (answer == 1) return 1;
    // Esc ends the input only where the caller allows it, at the station; at the focal point it
    // becomes 2, and From-To starts again from the station.
    if (answer == 27) return esc_ends ? 1 : 2;
    if (pick.typed || pick.valid) {
        std::memcpy(out, pick.point, sizeof pick.point);
        // A typed point already has its z, so it is taken whole and no elevation is asked.
        if (pick.typed) return 0;
        out[0] = pick.view_x;
        out[1] = pick.view_y;
    } else {
        out[0] = pick.view_x;
        out[1] = pick.view_y;
    }
    int32_t z = offered_z;
    // Leaving the elevation entry drops the whole point: the caller gets 2 and must not use out,
    // whose z was never settled.
    if (gr_getdist(get_string(kMsgElevation), INT32_MIN, INT32_MAX, &z) != 0) return 2;
    out[2] = z;
    return 0;
}

}  // namespace

double view3d_from_to_factor() { return g_factor; }

int32_t view3d_command(int16_t id) {
    int16_t o = 0;
    const int16_t kind = family_kind(id, &o);
    if (kind < 0) return -99;
    view_activate_pending();
    krv* v = cur_krv;
    if (v == nullptr) return -99;
    // The view is saved before the kind can change, so the saved one still has its old projection.
    view3d_save_previous();
    if (kind != v->projection) view_set_projection_kind(kind, 1);
    int32_t result = 0;
    switch (o) {
        case 0: view3d_dynamic(); break;
        case 1: result = view3d_from_to(nullptr, nullptr, 0); break;
        case 2: view3d_walk(); break;
        case 3: view3d_rotate(); break;
        default:
            if (o <= 11) view3d_iso_preset(o);
            else view3d_ortho_preset(o);
            // Only the presets are recorded here as a menu entry; the four commands above record
            // nothing at this point.
            view_record_menu_entry(id);
            break;
    }
    return result;
}

void view3d_iso_preset(int16_t o) {
    // Offset 4 takes row 0 and offset 11 row 7. The first four directions look from above (z = 1),
    // the last four from below.
    static constexpr int32_t kDirections[8][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},
                                                  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    krv* v = cur_krv;
    if (v == nullptr || o < 4 || o > 11) return;
    // The distance is read first and written back after the look, because the look runs from a
    // direction triple to the origin, a span of only about 1.73 units. view_place_eye then follows
    // with the real distance set.
    const double distance = kept_eye_distance(v);
    const int32_t origin[3] = {0, 0, 0};
    if (view_look_at(kDirections[o - 4], origin, kUp, 0) != 0) return;
    std::memcpy(v->up, kUp, sizeof v->up);
    v->eye_distance = distance;
    view_place_eye(0);
    view_set_projection_kind(v->projection, 1);
    redraw_current();
}

void view3d_ortho_preset(int16_t o) {
    krv* v = cur_krv;
    if (v == nullptr || o < 12 || o > 17) return;
    // The focal point stays and the station moves along one axis by the whole part of the
    // distance. With the focal point at (100, 200, 0) and a distance of 1000, the front view puts
    // the station at (100, -800, 0). The kept distance is at least 2, so truncation cannot bring
    // it to 0.
    const int32_t d = static_cast<int32_t>(std::trunc(kept_eye_distance(v)));
    int32_t station[3] = {v->focal[0], v->focal[1], v->focal[2]};
    switch (o) {
        case 12: station[2] += d; break;  // top
        case 13: station[2] -= d; break;  // bottom
        case 14: station[1] -= d; break;  // front
        case 15: station[1] += d; break;  // back
        case 16: station[0] -= d; break;  // left
        default: station[0] += d; break;  // right
    }
    const double plan_up[3] = {0, 1, 0};
    std::memcpy(v->eye, station, sizeof station);
    // Top and bottom look along z, where a z up vector would be parallel to the line of sight;
    // they take y as up instead.
    look(v, o <= 13 ? plan_up : kUp, 0);
    view_set_projection_kind(v->projection, 1);
    redraw_current();
}

int16_t view3d_from_to(const int32_t* station_in, const int32_t* focal_in, double factor) {
    krv* v = cur_krv;
    if (v == nullptr) return -99;
    if (factor == 0) {
        double f = g_factor;
        // Leaving the factor entry returns 0 with the view unchanged, while an accepted factor is
        // offered again next time.
        if (gr_getreal(get_string(kMsgFactor), 0.1, 1.0, 2, &f) != 0) return 0;
        g_factor = f;
    } else if (factor >= 0.1 && factor <= 1.0) {
        // Another non-zero factor outside 0.1 to 1.0 is not an error: the one in force stays.
        g_factor = factor;
    }
    // Given points that are one point give no view: refused before anything changes.
    if (station_in != nullptr && focal_in != nullptr && same(station_in, focal_in)) return -99;
    drag_cursor_mark(0);
    stored_view saved{};
    view3d_params_get(&saved);
    const int16_t saved_kind = v->projection;
    // The focal height is kept before the plan zeroes the focal point, to be offered as the
    // elevation of the new one.
    const int32_t focal_z = v->focal[2];

    // The plan for picking: looking down z at the origin, axonometric.
    v->focal[0] = v->focal[1] = v->focal[2] = 0;
    matrix_from_angles(0, 0, 0, &v->orient[0][0]);
    view_set_projection_kind(1, 1);
    int32_t x1, y1, x2, y2;
    extents_of_shown_objects(&x1, &y1, &x2, &y2);
    // The factor is the share of the window the objects fill. At 0.25 widen is (4 - 1) / 2 = 1.5,
    // so objects from 0 to 100 get a margin of 150 on each side and a window from -150 to 250,
    // four times their width; at 1.0 there is no margin.
    const double widen = ((1.0 / g_factor) - 1.0) / 2.0;
    const int32_t wx = static_cast<int32_t>(std::trunc(widen * (double(x2) - x1)));
    const int32_t wy = static_cast<int32_t>(std::trunc(widen * (double(y2) - y1)));
    view_set_window(x1 - wx, y1 - wy, x2 + wx, y2 + wy);

    int32_t station[3], focal[3];
    if (station_in != nullptr && focal_in != nullptr) {
        std::memcpy(station, station_in, sizeof station);
        std::memcpy(focal, focal_in, sizeof focal);
    } else {
        redraw_current();
        // Each pass asks for both points. A failed focal point or two equal points therefore bring
        // the user back to the station, with the focal point zeroed again for picking.
        for (;;) {
            drag_cursor_mark(0);
            v->focal[0] = v->focal[1] = v->focal[2] = 0;
            int16_t got = from_to_point(kMsgStation, v->eye[2], true, station);
            if (got == 2) continue;
            if (got == 0) {
                got = from_to_point(kMsgFocal, focal_z, false, focal);
                if (got == 2) continue;
            }
            if (got == 1) {
                // The plan view was only for picking, so ending the input puts back the whole view
                // saved above before the redraw.
                view3d_params_set(saved);
                drag_cursor_mark(1);
                redraw_current();
                return -99;
            }
            if (same(station, focal)) {
                error_box(get_string(kMsgIdentical));
                continue;
            }
            break;
        }
    }
    const double plan_up[3] = {0, 1, 0};
    std::memcpy(v->eye, station, sizeof station);
    std::memcpy(v->focal, focal, sizeof focal);
    look(v, same_xy(station, focal) ? plan_up : kUp, 0);
    // The picking plan forced kind 1, so the kind the user had is set again once the new station
    // and focal point are in place.
    view_set_projection_kind(saved_kind, 1);
    drag_cursor_mark(1);
    drawing_fit_view();
    return 0;
}

void view3d_walk() {
    krv* v = cur_krv;
    if (v == nullptr) return;
    double up[3] = {0, 0, 1};
    double azimuth = 0;
    // A non-zero azimuth means the view is turned about its line of sight. The walk steps up along
    // z, so the view is first levelled with z as its up vector, between two messages.
    if (view_azimuth(&azimuth) == 0 && azimuth != 0) {
        error_box(get_string(kMsgOrientWalk));
        look(v, up, 1);
        redraw_current();
        error_box(get_string(kMsgStartWalk));
    }
    double right[3];
    column(v->orient, 0, right);
    for (;;) {
        // The step is worked out on copies. The station moves first, relative to the old focal
        // point; the focal point then turns about s0, the old station, so its turn does not depend
        // on how far the station went.
        int32_t s0[3], f0[3], s[3], f[3];
        std::memcpy(s0, v->eye, sizeof s0);
        std::memcpy(f0, v->focal, sizeof f0);
        std::memcpy(s, s0, sizeof s);
        std::memcpy(f, f0, sizeof f);
        double ahead[3];
        column(v->orient, 2, ahead);
        for (double& a : ahead) a = -a;
        bool fail = false;
        // Station: sideways, up, forward.
        if (v->walk_angle_mode[0]) {
            // With the station straight above or below the focal point, a turn about the vertical
            // through it would move nothing, so the step fails.
            if (same_xy(s, f)) fail = true;
            else point_rotate_about_axis(s, f, v->walk_angle[0], kUp);
        } else {
            point_step_along(s, v->walk_distance[0], right);
        }
        if (!fail && v->walk_angle_mode[1]) {
            point_rotate_about_axis(s, f, -v->walk_angle[1], right);
            // A non-zero result from walk_within_test refuses the vertical turn, and the remaining
            // parts of the step are skipped.
            if (walk_within_test(s0, s, f, v->walk_angle[1] > 0 ? 1 : 0) != 0) fail = true;
        } else if (!fail) {
            point_step_along(s, v->walk_distance[1], kUp);
        }
        if (!fail) point_step_along(s, v->walk_forward[0], ahead);
        // Focal point: sideways, up, forward.
        if (!fail && v->walk_angle_mode[2]) {
            if (same_xy(f, s0)) fail = true;
            else point_rotate_about_axis(f, s0, -v->walk_angle[2], kUp);
        } else if (!fail) {
            point_step_along(f, v->walk_distance[2], right);
        }
        if (!fail && v->walk_angle_mode[3]) {
            point_rotate_about_axis(f, s0, v->walk_angle[3], right);
            if (walk_within_test(f0, f, s, -v->walk_angle[3] > 0 ? 1 : 0) != 0) fail = true;
        } else if (!fail) {
            point_step_along(f, v->walk_distance[3], kUp);
        }
        if (!fail) point_step_along(f, v->walk_forward[1], ahead);
        // Ending with equal x and y also fails the step: the view would look straight up or down,
        // where z cannot be the up vector.
        if (fail || same_xy(s, f)) {
            // The step is undone: the view stays where it was.
            if (same_xy(s0, f0)) up[0] = 0, up[1] = 1, up[2] = 0;
            std::memcpy(v->eye, s0, sizeof s0);
            std::memcpy(v->focal, f0, sizeof f0);
            error_box(get_string(kMsgCannotWalk));
            return;
        }
        std::memcpy(v->eye, s, sizeof s);
        std::memcpy(v->focal, f, sizeof f);
        look(v, up, 0);
        view_set_projection_kind(v->projection, 1);
        redraw_current();
        // Yes takes the same step values again from the new position; the walk stops at the first
        // refusal or failed step.
        if (!yes_no_box(get_string(kMsgAnotherStep), 1)) return;
    }
}

void view3d_rotate() {
    krv* v = cur_krv;
    if (v == nullptr) return;
    // Two loops: Yes repeats the turn with the same angles, No brings the dialog back, and a
    // dialog result other than 1 ends the command. Turns add up, so 0, 0, 90 followed by one Yes
    // makes 180 degrees about z.
    while (KroLaunchDialogBox(kDialogRotateView) == 1) {
        for (;;) {
            double angles[3];
            rotate_view_angles(angles);
            double r[16];
            matrix_from_angles(angles[0], angles[1], angles[2], r);
            turn_orientation(v, r);
            combine(v);
            view_place_eye(1);
            redraw_current();
            if (!yes_no_box(get_string(kMsgAnotherRotation), 1)) break;
        }
    }
}

void view3d_dynamic() {
    krv* v = cur_krv;
    if (v == nullptr) return;
    stored_view saved{};
    view3d_params_get(&saved);
    // The height change for one unit of vertical movement, fixed at the start: an eye distance of
    // 1000 gives 21, and one of 10 gives trunc(1.2) = 1, so a small view still moves.
    const double step = std::trunc(0.02 * v->eye_distance + 1);
    double azimuth = 0;
    bool vertical = view_azimuth(&azimuth) != 0;
    bool tilt = false;
    double r[16];
    // Looking again with z as up loses a turn about the line of sight. When the view has one, r
    // holds it, to be multiplied back in after such a look. Oblique views are left out: they are
    // levelled before the orbit starts.
    auto take_tilt = [&]() {
        tilt = !vertical && azimuth != 0 && v->projection != 2;
        if (tilt) matrix_from_angles(0, 0, azimuth, r);
    };
    take_tilt();
    if (azimuth != 0 && v->projection == 2) {
        error_box(get_string(kMsgOrientOblique));
        look(v, kUp, 1);
    }
    const int16_t colour = static_cast<int16_t>(1024 + (cur_settings != nullptr ? cur_settings->cursor_color : 0));
    const int32_t extent[3] = {v->grid3d.extent.x, v->grid3d.extent.y, v->grid3d.extent.z};
    draw_grid_frame(&v->grid3d, extent, colour, 1);
    view3d_switch_lock(true);
    int16_t key = 0;
    for (;;) {
        int32_t dx = 0, dy = 0;
        key = gr_wait_event(&dx, &dy);
        // Key 0 is a pointer movement, 27 (Esc) cancels and 32 (space) accepts; other keys are
        // ignored.
        if (key != 0 && key != 27 && key != 32) continue;
        if (key == 0 && dx == 0 && dy == 0) continue;
        // The frame calls go in pairs around a change: this one still uses the old matrices, the
        // one at the end of the loop the new ones. The key test comes after it, so the frame drawn
        // before the loop or in the last pass has its counterpart on leaving too.
        draw_grid_frame(&v->grid3d, extent, colour, 1);
        if (key != 0) break;
        if (dx != 0) {
            // In a vertical view the station lies on the z axis through the focal point, and
            // turning it about that axis would not move it. The orientation is turned instead.
            if (vertical) {
                double m[16];
                matrix_from_angles(0, 0, dx, m);
                turn_orientation(v, m);
            } else {
                point_rotate_about_axis(v->eye, v->focal, dx, kUp);
                view_look_at(v->eye, v->focal, kUp, 0);
                if (tilt) turn_orientation(v, r);
            }
        }
        if (dy != 0 && v->dynamic_mode == 0) {
            // Mode 0 raises or lowers the station: dy = 3 with a step of 21 adds 63 to z. A
            // vertical view needs no new look, as the station stays on the same vertical.
            point_step_along(v->eye, dy * step, kUp);
            if (!vertical) {
                view_look_at(v->eye, v->focal, kUp, 0);
                if (tilt) turn_orientation(v, r);
            }
            if (v->projection == 0) view_set_projection_kind(0, 0);
        } else if (dy != 0) {
            double right[3];
            column(v->orient, 0, right);
            int32_t old[3];
            std::memcpy(old, v->eye, sizeof old);
            // In the other mode the station circles the focal point about the view's right axis,
            // by dy degrees against the sign of dy.
            point_rotate_about_axis(v->eye, v->focal, -dy, right);
            if (v->projection == 2) {
                // An oblique view is held to z as up, so a turn that walk_within_test refuses is
                // taken back whole.
                if (walk_within_test(old, v->eye, v->focal, dy > 0 ? 1 : 0) != 0)
                    std::memcpy(v->eye, old, sizeof old);
                else
                    view_look_at(v->eye, v->focal, kUp, 0);
            } else {
                // The view's own up is used here instead of z, so the orbit can pass over the top
                // without the picture flipping.
                double up[3];
                column(v->orient, 1, up);
                view_look_at(v->eye, v->focal, up, 0);
            }
            // The turn may have reached or left the vertical or turned the view upside down, so
            // both flags are worked out again for the next movement.
            vertical = view_azimuth(&azimuth) != 0;
            take_tilt();
        }
        // The looks above pass 0 for combine_too and the turns touch only the orientation, so the
        // combined matrix is made here before the frame is drawn.
        combine(v);
        draw_grid_frame(&v->grid3d, extent, colour, 1);
    }
    view3d_switch_lock(false);
    if (key == 27) {
        // Esc needs no redraw, because during the orbit only the frame was drawn. Accepting stores
        // the up vector the orbit ended with and redraws.
        view3d_params_set(saved);
    } else {
        column(v->orient, 1, v->up);
        redraw_current();
    }
    status_msg("");
}
