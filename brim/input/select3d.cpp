// 3D selection by point, window and volume.
#include "input/select3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/draw_lists.h"
#include "display/drawers.h"
#include "display/proj3d.h"
#include "display/view_map.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "input/constraints.h"
#include "input/osl_ops.h"
#include "input/rubber_band.h"
#include "input/point3d_drag.h"
#include "input/rubber_band.h"
#include "core/number_entry.h"
#include "input/point_input.h"
#include "input/point3d.h"
#include "input/select2d.h"
#include "input/select_record.h"
#include "lumerk.h"
#include "store/store.h"

namespace {

// Turns a point, a window or a volume into changes of an object list. Each action takes its
// coordinates from the caller or the user, settles add, remove or replace with sel_mode_prepare3d,
// and runs a pick scan while the walk is limited by walk_filter_selectable. The point action
// filters the hits, lets snap3d_choose rank them and toggles the single nearest object; the box
// actions toggle every hit. Both go through sel_toggle3d, whose +1, -1 or 0 keeps the caller's
// count in step. A miss asks the user again, but ends the action when the coordinates were given.
constexpr int16_t kMsgNothingSelected = 2402;
constexpr int16_t kMsgNotSnapped = 2201;
constexpr int kBatch = 20;

constexpr int16_t kSnapOff = 0, kSnapGrid = 1, kSnapVertex = 2, kSnapIntersection = 3, kSnapMid = 4, kSnapNode = 5;

bool in_list(const osl* list, int32_t id) { return osl_find(list, id, 0) == 1; }

// Squared distance from p to the segment a b in n dimensions, and the nearest point.
template <int N>
double segment_distance(const double* p, const double* a, const double* b, double* nearest) {
    // t stays 0 for a segment of no length, so the nearest point is then a and nothing is divided
    // by zero.
    double ab[N], len2 = 0, t = 0;
    for (int i = 0; i < N; ++i) ab[i] = b[i] - a[i], len2 += ab[i] * ab[i];
    if (len2 > 0) {
        for (int i = 0; i < N; ++i) t += (p[i] - a[i]) * ab[i];
        // Limiting t keeps the nearest point on the segment: for a (0, 0), b (10, 0) and p (13,
        // 4), t is 1.3, becomes 1, and the result is (10, 0) with a squared distance of 25.
        t = std::clamp(t / len2, 0.0, 1.0);
    }
    double d = 0;
    for (int i = 0; i < N; ++i) {
        nearest[i] = a[i] + t * ab[i];
        d += (p[i] - nearest[i]) * (p[i] - nearest[i]);
    }
    return d;
}

void show_error(int16_t message) { error_box(get_string(message)); }

// Runs the scan over the batches, handing each surviving hit batch to `take`, which
// answers false to stop the scan.
template <typename Take>
void scan_batches(pick3d_scan* scan, Take take) {
    // The same buffer is refilled for each batch, so `take` may rearrange the hits in place but
    // must copy what it wants to keep.
    pick3d_hit hits[kBatch];
    for (;;) {
        const object_header* object = nullptr;
        const int n = pick3d_scan_next(scan, &object, hits, kBatch);
        if (n == 0) return;
        if (!take(hits, n)) {
            // Finish the walk so that no later scan resumes in the middle of it.
            while (pick3d_scan_next(scan, &object, hits, kBatch) != 0) {
            }
            return;
        }
    }
}

}  // namespace

// ---- Class filter, toggle and modes ---------------------------------------------------------

int32_t sel_class_bit3d(int kind) { return static_cast<int32_t>(uint32_t{1} << (((kind - 5) % 32 + 32) % 32)); }

int sel_class_filter3d(const pick3d_prompt* prompt, const object_header* record) {
    // Without a prompt everything passes. The record is read only when the mask is not -1, and
    // must then not be null. With mask 2, kind 102 passes, since (102 - 5) mod 32 is 1 and gives
    // bit value 2.
    const int32_t mask = prompt != nullptr ? prompt->class_mask : -1;
    if (mask == -1) return 0;
    return (mask & sel_class_bit3d(record->type)) == 0 ? 1 : 0;
}

// Only the hit's id is used, so a caller may pass a hit with nothing else filled in. An object
// that cannot be located or that the class filter excludes counts as unchanged.
int sel_toggle3d(osl* list, const pick3d_prompt* prompt, int16_t add, const pick3d_hit* hit) {
    object_header* record = nullptr;
    if (obj_locate(hit->id, &record) != 0 || record == nullptr) return 0;
    if (sel_class_filter3d(prompt, record)) return 0;
    const KRO_OSL_OBJECT item{hit->id, 0, 0};
    if (add) {
        // The count before and after tells whether osl_add took the object; if it did not, nothing
        // is drawn and the caller's count stays right.
        const int before = list->count;
        osl_add(list, &item, 1);
        if (list->count == before) return 0;
        draw_obj_3d(record, app->highlight_color);
        return 1;
    }
    // Checked first so that -1 is returned just for an object that was in the list; otherwise the
    // caller's count would fall too far.
    if (!in_list(list, hit->id)) return 0;
    osl_remove(list, &item);
    draw_obj_3d(record, -1);
    return -1;
}

void sel_mode_prepare3d(osl* list, int16_t* add_remove, int16_t* count) {
    // Shift wins when both modes are on. They matter only while the indicator is -1; a caller's
    // definite 0 or 1 stands. In a replacing action the indicator stays -1, which the callers'
    // test for non-zero reads as add.
    const bool add_mode = app->pick_shift != 0;
    const bool remove_mode = !add_mode && app->pick_control != 0;
    if (*add_remove == -1) {
        if (add_mode) *add_remove = 1;
        if (remove_mode) *add_remove = 0;
    }
    if (*add_remove == -1) {
        // Replace: the action starts from an empty list and then adds.
        *count = 0;
        if (list != nullptr && list->count > 0) {
            // The clearing is recorded while the list still has its items. The drawing's own
            // selection is also redrawn in its own colours; any other list is just emptied.
            sel_record_clear(list);
            if (cur_krd != nullptr && list == cur_krd->selection)
                osl_clear3d();
            else
                osl_clear(list);
        }
    }
}

void osl_clear3d() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return;
    // Drawn before the list is emptied, because afterwards nothing would say which objects to
    // redraw.
    osl_draw3d(cur_krd->selection, -1);
    osl_clear(cur_krd->selection);
}

// ---- The hit the snap keeps ---------------------------------------------------------------------

int snap3d_choose(const pick3d_scan* scan, const pick3d_hit* hits, int count, int16_t snap_mode,
                  const int32_t pick_view[2], int32_t snapped[3], int64_t* distance) {
    if (snap_mode == kSnapIntersection) return -1;  // intersections come with the 3D object snap
    const bool screen = scan->mode == kPickScreen;
    int best = -1;
    double best_d = 0;
    for (int i = 0; i < count; ++i) {
        const pick3d_hit& h = hits[i];
        // Without a part, or in a whole-volume scan, a hit counts as its first point alone and no
        // snap along a segment applies.
        const bool has_segment = h.part != 0 && !scan->whole_volume;
        double d = 0, t_near[3] = {0, 0, 0};
        double point[3] = {static_cast<double>(h.first[0]), static_cast<double>(h.first[1]),
                           static_cast<double>(h.first[2])};
        // A screen scan measures in view coordinates, the others in world coordinates, so
        // distances may be compared only within one scan.
        if (screen) {
            const double p[2] = {static_cast<double>(pick_view[0]), static_cast<double>(pick_view[1])};
            const double a[2] = {static_cast<double>(h.screen1[0]), static_cast<double>(h.screen1[1])};
            const double b[2] = {static_cast<double>(h.screen2[0]), static_cast<double>(h.screen2[1])};
            double n2[2];
            d = has_segment ? segment_distance<2>(p, a, b, n2) : (p[0] - a[0]) * (p[0] - a[0]) + (p[1] - a[1]) * (p[1] - a[1]);
            if (has_segment) {
                // The world point under the nearest screen point, in proportion along the segment.
                const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
                // The fraction found on the screen is applied to the world segment. If the nearest
                // point lies 4 along a screen length of 10, t is 0.4, and a segment from (0, 0, 0)
                // to (100, 0, 50) gives (40, 0, 20).
                const double t = len > 0 ? std::hypot(n2[0] - a[0], n2[1] - a[1]) / len : 0;
                for (int k = 0; k < 3; ++k) t_near[k] = h.first[k] + t * (h.second[k] - h.first[k]);
            }
        } else {
            const double p[3] = {static_cast<double>(scan->point[0]), static_cast<double>(scan->point[1]),
                                 static_cast<double>(scan->point[2])};
            const double a[3] = {point[0], point[1], point[2]};
            const double b[3] = {static_cast<double>(h.second[0]), static_cast<double>(h.second[1]),
                                 static_cast<double>(h.second[2])};
            d = has_segment ? segment_distance<3>(p, a, b, t_near)
                            : (p[0] - a[0]) * (p[0] - a[0]) + (p[1] - a[1]) * (p[1] - a[1]) + (p[2] - a[2]) * (p[2] - a[2]);
        }
        // On equal distances the earlier hit stays.
        if (best >= 0 && d >= best_d) continue;
        best = i;
        best_d = d;
        // The first point is the answer unless a branch below replaces it; in node mode it stands
        // even for a hit with a segment.
        for (int k = 0; k < 3; ++k) snapped[k] = h.first[k];
        // The sum is made in 64 bits because two large coordinates can overflow 32. Halves round
        // away from zero: 3 and 4 give 4.
        if (has_segment && snap_mode == kSnapMid)
            for (int k = 0; k < 3; ++k) snapped[k] = static_cast<int32_t>(std::llround((int64_t{h.first[k]} + h.second[k]) / 2.0));
        else if (has_segment && snap_mode != kSnapVertex && snap_mode != kSnapNode)
            for (int k = 0; k < 3; ++k) snapped[k] = static_cast<int32_t>(std::llround(t_near[k]));
        else if (has_segment && snap_mode == kSnapVertex) {
            // The nearer end of the segment.
            const int32_t* ends[2] = {h.first, h.second};
            double e[2];
            // The ends are compared in world coordinates from the nearest point on the segment,
            // not from the pick itself; on a tie the first end is taken.
            for (int j = 0; j < 2; ++j) {
                e[j] = 0;
                for (int k = 0; k < 3; ++k) e[j] += (t_near[k] - ends[j][k]) * (t_near[k] - ends[j][k]);
            }
            std::memcpy(snapped, ends[e[1] < e[0] ? 1 : 0], 3 * sizeof(int32_t));
        }
    }
    // The squared distance loses its fraction here. It is also 0 when no hit was kept, so the
    // returned index must be tested before the distance is used.
    if (distance != nullptr) *distance = static_cast<int64_t>(best_d);
    return best;
}

// ---- Point -----------------------------------------------------------------------------------

int16_t select_by_point3d(osl* list, const pick3d_prompt* prompt, int16_t* add_remove, pick3d_result* result,
                          int16_t* count, int16_t given, const int32_t point[3]) {
    settings_record* s = cur_settings;
    for (;;) {
        int16_t key = kPick3dPick;
        if (given) {
            *result = pick3d_result{};
            std::memcpy(result->point, point, sizeof result->point);
            result->valid = 1;
            // Remembers whether the given point has a place in the view, which decides between a
            // screen scan and a cube scan below.
            result->projected = static_cast<int16_t>(view_project_3d_point(point, &result->view_x, &result->view_y) == 0);
        } else {
            key = pick3d_input(prompt, result);
            // A right click arrives as Esc. With the right menu armed and the Esc key itself not
            // pressed it is treated as a pick; any other key but a pick goes straight back to the
            // caller.
            const bool right_pick = key == kPick3dEsc && app->right_menu_armed && !app->escape_pressed;
            if (key != kPick3dPick && !right_pick) return key;
        }
        // Worked on a copy, so the caller's -1 survives and each new try looks at Shift and Ctrl
        // afresh.
        int16_t indicator = *add_remove;
        // A replacing pick empties the list here, before the scan, so it stays empty even if the
        // pick then hits nothing.
        sel_mode_prepare3d(list, &indicator, count);
        const int16_t add = indicator != 0 ? 1 : 0;
        // A one-shot snap mode serves this pick only.
        const int16_t saved_snap = s != nullptr ? s->snap3d_mode : 0;
        int16_t mode = s != nullptr ? s->snap3d_mode : 0;
        // A typed point is exact, so snapping is off for it. The setting is changed along with the
        // local copy, so both agree during the scan; it is put back afterwards.
        if (result->typed && s != nullptr) s->snap3d_mode = mode = kSnapOff;
        // Must be paired with the call with 0 after the scan; no return lies between the two.
        walk_filter_selectable(1);
        pick3d_scan scan;
        const int32_t view_point[3] = {result->view_x, result->view_y, 0};
        // A typed point is sought by a cube around it, and a valid pick by the user through the
        // work plane. A given point uses the screen when it projects into the view and the cube
        // when it does not. What remains, a pick without a valid 3D point, also uses the screen.
        if (result->typed)
            pick3d_scan_init(1, kPickCube, result->point, result->point, 0, &scan);
        else if (result->valid && !given)
            pick3d_scan_init(1, kPickWorkPlane, result->point, result->point, 0, &scan);
        else if (result->valid && !result->projected)
            pick3d_scan_init(1, kPickCube, result->point, result->point, 0, &scan);
        else
            pick3d_scan_init(1, kPickScreen, view_point, view_point, 0, &scan);
        int chosen_id = 0;
        int64_t chosen_d = 0;
        bool any_survived = false;
        scan_batches(&scan, [&](pick3d_hit* hits, int n) {
            int kept = 0;
            for (int i = 0; i < n; ++i) {
                // Objects that the action could not change are dropped before ranking, so the pick
                // reaches the nearest object it can change instead of stopping at one already
                // selected.
                const bool selected = in_list(list, hits[i].id);
                if (add && selected) continue;
                if (!add && !selected) continue;
                object_header* r = nullptr;
                if (obj_locate(hits[i].id, &r) != 0 || sel_class_filter3d(prompt, r)) continue;
                // The survivors are moved to the front of the same buffer; `kept` never passes i,
                // so no unread hit is overwritten.
                hits[kept++] = hits[i];
            }
            if (kept > 0) {
                any_survived = true;
                int32_t snapped[3];
                int64_t d = 0;
                const int b = snap3d_choose(&scan, hits, kept, mode, view_point, snapped, &d);
                // Carries the best hit from batch to batch; id 0 means none yet, and on equal
                // distances the earlier batch wins.
                if (b >= 0 && (chosen_id == 0 || d < chosen_d)) chosen_id = hits[b].id, chosen_d = d;
            }
            // In intersection mode snap3d_choose keeps nothing, so the scan stops after the first
            // batch.
            return mode != kSnapIntersection;
        });
        walk_filter_selectable(0);
        if (s != nullptr) s->snap3d_mode = saved_snap;
        if (chosen_id != 0) {
            pick3d_hit hit{};
            hit.id = chosen_id;
            const int changed = sel_toggle3d(list, prompt, add, &hit);
            if (changed != 0) {
                *count = static_cast<int16_t>(*count + changed);
                // The picked point becomes the last 3D point in either case, but the cursor moves
                // only for the user's own pick.
                if (result->valid && s != nullptr) {
                    std::memcpy(s->last_3d_point, result->point, sizeof s->last_3d_point);
                    if (!given) cursor3d_set(result->point);
                }
                return key;
            }
            if (given) return kSel3dGivenMissed;
            show_error(kMsgNothingSelected);
        } else {
            if (given) return kSel3dGivenMissed;
            // Stays quiet for a typed point, or when no usable object was hit with snapping off or
            // on the grid. `mode` still holds the snap used for this pick, although the setting
            // has been put back.
            const bool quiet = (!any_survived && (mode == kSnapOff || mode == kSnapGrid)) || result->typed;
            if (!quiet && app->not_snapped_message && s != nullptr && s->snap_mode != 0) show_error(kMsgNotSnapped);
        }
        // A miss by the user also moves the last point and the cursor, and then the loop asks
        // again.
        if (result->valid && s != nullptr) {
            std::memcpy(s->last_3d_point, result->point, sizeof s->last_3d_point);
            cursor3d_set(result->point);
        }
        if (key == kPick3dEsc) return key;  // a right click that found nothing
    }
}

// ---- Window and volume ------------------------------------------------------------------------

namespace {

// The shared body of the window and the volume: both corners, then one scan over the
// box they span, toggling every hit.
int16_t select_by_box3d(bool volume, osl* list, const pick3d_prompt* prompt, int16_t add_remove,
                        pick3d_result* result, int16_t* count, int16_t given, const char* prompt1,
                        const char* prompt2, int32_t c1[3], int32_t c2[3]) {
    for (;;) {
        int16_t key = kPick3dPick;
        int32_t a[3], b[3];
        if (given) {
            std::memcpy(a, c1, sizeof a);
            std::memcpy(b, c2, sizeof b);
            if (!volume) {
                // Given window corners are points of the view.
                a[2] = b[2] = 0;
            }
        } else {
            // A copy, so the two questions can carry their own texts without changing the caller's
            // prompt; its class mask and the rest are kept.
            pick3d_prompt p1 = prompt != nullptr ? *prompt : pick3d_prompt{};
            std::strncpy(p1.text, prompt1 != nullptr ? prompt1 : "", sizeof p1.text - 1);
            pick3d_result first{};
            // A volume needs true 3D corners and takes snapped points; a window needs just the
            // view position of each pick.
            const int16_t k1 = volume ? gr_getpoint3d_snapped(&p1, &first) : gr_getpoint3d(&p1, 0, &first);
            if (k1 != kPick3dPick) {
                *result = first;
                return k1;
            }
            if (volume)
                std::memcpy(a, first.point, sizeof a);
            else
                a[0] = first.view_x, a[1] = first.view_y, a[2] = 0;
            // The window or box runs from the first corner to the cursor.
            drag_cursor_mark(0);
            const int32_t at_cursor[3] = {0, 0, 0};
            drag_cursor_add3d(volume ? 3 : 2, volume ? first.point : a, 0, at_cursor, 1);
            pick3d_prompt p2 = p1;
            std::strncpy(p2.text, prompt2 != nullptr ? prompt2 : "", sizeof p2.text - 1);
            pick3d_result second{};
            key = volume ? gr_getpoint3d_snapped(&p2, &second) : gr_getpoint3d(&p2, 0, &second);
            // Called before the key is examined, so a pick, Esc and a command all pass through it.
            drag_cursor_mark(1);
            *result = second;
            if (key == kPick3dEsc) continue;  // back to the first corner
            // A command at the second corner ends the action with it: the scan does not
            // run and nothing is asked again, so the command is not lost.
            if (key == kPick3dCommand) return key;
            if (volume)
                std::memcpy(b, second.point, sizeof b);
            else
                b[0] = second.view_x, b[1] = second.view_y, b[2] = 0;
        }
        int16_t indicator = add_remove;
        sel_mode_prepare3d(list, &indicator, count);
        const int16_t add = indicator != 0 ? 1 : 0;
        // Read after sel_mode_prepare3d, which may set the count to 0. When five objects replace
        // five others, the count goes from 0 to 5 and is seen as a change; read earlier, 5 against
        // 5 would look like a miss.
        const int16_t before = *count;
        walk_filter_selectable(1);
        pick3d_scan scan;
        pick3d_scan_init(0, volume ? kPickCube : kPickScreen, a, b, 0, &scan);
        scan_batches(&scan, [&](pick3d_hit* hits, int n) {
            // `add` is fixed for the whole scan, so a second hit on an object does not undo the
            // first. When removing, such a repeat is no longer in the list and adds 0.
            for (int i = 0; i < n; ++i) *count = static_cast<int16_t>(*count + sel_toggle3d(list, prompt, add, &hits[i]));
            return true;
        });
        walk_filter_selectable(0);
        // The corners go back to the caller only when something changed. For a window they are
        // view coordinates with z 0, even if the given corners had another z.
        if (*count != before) {
            std::memcpy(c1, a, sizeof a);
            std::memcpy(c2, b, sizeof b);
            return key;
        }
        // Given corners never turn into questions: the caller hears that nothing was found.
        if (given) return kSel3dGivenMissed;
        show_error(kMsgNothingSelected);
    }
}

}  // namespace

int16_t select_by_window3d(osl* list, const pick3d_prompt* prompt, int16_t add_remove, pick3d_result* result,
                           int16_t* count, int16_t given, const char* prompt1, const char* prompt2, int32_t c1[3],
                           int32_t c2[3]) {
    // c1 and c2 are view coordinates here, so the same corners select other objects once the view
    // changes.
    return select_by_box3d(false, list, prompt, add_remove, result, count, given, prompt1, prompt2, c1, c2);
}

int16_t select_by_volume3d(osl* list, const pick3d_prompt* prompt, int16_t add_remove, pick3d_result* result,
                           int16_t* count, int16_t given, const char* prompt1, const char* prompt2, int32_t c1[3],
                           int32_t c2[3]) {
    // c1 and c2 are world coordinates here and all three components count.
    return select_by_box3d(true, list, prompt, add_remove, result, count, given, prompt1, prompt2, c1, c2);
}
