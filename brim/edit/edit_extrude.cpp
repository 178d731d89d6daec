// The 2D extrusion into vertical faces or flat 3D line sets.
#include "edit/edit_extrude.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "core/dialog_numbers.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/key_poll.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "edit/edit_commands.h"
#include "edit/edit_selection.h"
#include "core/dialog_centre.h"
#include "core/wait_cursor.h"
#include "store/transform.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "store/builders.h"
#include "geometry/geo2d.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "core/layer_entry.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"
#include "store/vertex_layout.h"

namespace {

// Turns the selected objects into 3D ones in two ways. The 2D run, extrude_2d_osl, reduces line
// sets, circles and arcs to points, and path_builder stands vertical faces on the drawn segments
// or, when base equals top, writes a flat 3D line set. The 3D run, cmd_extrude_3d, asks for a
// vector and sweeps 3D line sets and faces along it. Both work in one undo group and use
// cur_settings, where the dialog keeps its values.
struct pt {
    int32_t x, y;
};

void cannot_create() {
    const std::string text = std::string(get_string(3000)) + std::string(get_string(6038)).c_str();
    error_box(text.c_str());
}

// A vertical face (x1, y1, b) (x2, y2, b) (x2, y2, t) (x1, y1, t) with the source's
// colour, style and weight: its id, or -990.
object_id vertical_face(const object_header& src, pt a, pt b, int32_t base, int32_t top) {
    // The face's data holds offsets from its first corner, so that corner goes through
    // current_point, which has to be set before the object is begun.
    app->current_point[0] = a.x;
    app->current_point[1] = a.y;
    app->current_point[2] = base;
    int32_t t = 0;
    if (obj_begin_checked(KIND_FACE_3D, src.layer, PAGE_LAYER_3D, &t) != 0) return kStoreOff;
    object_header* h = nullptr;
    if (obj_locate(t, &h) == 0) {
        h->color = src.color;
        h->style = src.style;
        h->weight = src.weight;
    }
    const int16_t head[4] = {4, cur_settings->face_type, 2, 0};
    // Corners two to four as offsets from the first: a wall 100 long in x from base 0 to top 250
    // gives (100, 0, 0), (100, 0, 250) and (0, 0, 250).
    const int32_t dx = b.x - a.x, dy = b.y - a.y, dz = top - base;
    const int32_t v[9] = {dx, dy, 0, dx, dy, dz, 0, 0, dz};
    // Once begun, the object has to be ended on this path too. The message is left to
    // path_builder::finish, which gives one for the whole path.
    if (obj_add_data(t, head, sizeof head) == kStoreOff || obj_add_data(t, v, sizeof v) == kStoreOff) {
        obj_end(t, 0, 0, 0);
        return kStoreOff;
    }
    object_id made = 0;
    if (obj_end_and_draw(t, &made, 1, 0) != 0 || made == 0) return kStoreOff;
    undo_log_create(made);
    return made;
}

// A face swept from p1 to p2 along v: p1, p2, p2 + v, p1 + v, with the source's layer and
// colour and the current line style and weight. Its id, or -990 after the message.
object_id sweep_face(const object_header& src, const int64_t p1[3], const int64_t p2[3], const int32_t v[3]) {
    // The ends come in 64 bits because a position plus an offset can exceed 32 bits. The offsets
    // and the far corners are tested before anything is begun: with p1 at 2,000,000,000 and v at
    // 200,000,000 the far corner would be 2,200,000,000, above 2,147,483,647, and the face is
    // refused.
    int64_t d[3], far[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = p2[k] - p1[k];
        far[k] = p1[k] + v[k];
        if (d[k] < INT32_MIN || d[k] > INT32_MAX || d[k] + v[k] < INT32_MIN || d[k] + v[k] > INT32_MAX ||
            far[k] < INT32_MIN || far[k] > INT32_MAX || p2[k] + v[k] < INT32_MIN || p2[k] + v[k] > INT32_MAX) {
            cannot_create();
            return kStoreOff;
        }
    }
    for (int k = 0; k < 3; ++k) app->current_point[k] = static_cast<int32_t>(p1[k]);
    int32_t t = 0;
    if (obj_begin_checked(KIND_FACE_3D, src.layer, PAGE_LAYER_3D, &t) != 0) {
        cannot_create();
        return kStoreOff;
    }
    object_header* h = nullptr;
    if (obj_locate(t, &h) == 0) {
        h->color = src.color;
        h->style = cur_settings->current_style;
        h->weight = cur_settings->current_weight;
    }
    const int16_t head[4] = {4, cur_settings->face_type, 2, 0};
    const int32_t w[9] = {static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]), static_cast<int32_t>(d[2]),
                          static_cast<int32_t>(d[0] + v[0]), static_cast<int32_t>(d[1] + v[1]),
                          static_cast<int32_t>(d[2] + v[2]), v[0], v[1], v[2]};
    object_id made = 0;
    if (obj_add_data(t, head, sizeof head) == kStoreOff || obj_add_data(t, w, sizeof w) == kStoreOff) {
        obj_end(t, 0, 0, 0);
        cannot_create();
        return kStoreOff;
    }
    if (obj_end_and_draw(t, &made, 1, 0) != 0 || made == 0) {
        cannot_create();
        return kStoreOff;
    }
    undo_log_create(made);
    return made;
}

// Sweeps a 3D line set (its drawn segments) or a 3D face (every edge of its closed
// outline, then a copy moved by v as its top): 0, or -99.
int sweep_object(object_id id, const int32_t v[3]) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return 0;
    // The record is copied whole because its vertices are still read while sweep_face adds objects
    // to the store, so the walk does not depend on h staying valid.
    std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    const auto* r = reinterpret_cast<const object_header*>(rec.data());
    const bool face = r->type == KIND_FACE_3D;
    vertex_layout lay{};
    if (!(face ? face3d_layout_of(r, &lay) : lineset_layout_of(r, &lay))) return 0;
    // p and pen run in parallel, with the object's position as entry 0; pen[k + 1] belongs to the
    // segment from p[k] to p[k + 1].
    std::vector<std::array<int64_t, 3>> p{{r->pos_x, r->pos_y, r->pos_z}};
    std::vector<int16_t> pen{2};
    for (int i = 0; i < lay.count; ++i) {
        int32_t d[3];
        vertex_offsets(lay, i, &d[0], &d[1], &d[2]);
        p.push_back({int64_t{r->pos_x} + d[0], int64_t{r->pos_y} + d[1], int64_t{r->pos_z} + d[2]});
        pen.push_back(vertex_pen(lay, i));
    }
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        if (!face && pen[k + 1] != 2) continue;
        if (sweep_face(*r, p[k].data(), p[k + 1].data(), v) == kStoreOff) return -99;
    }
    if (face) {
        // The loop leaves the outline open between the last corner and the first. With three
        // stored offsets p holds four corners, the loop makes three faces and this call the
        // fourth.
        if (p.size() > 1 && sweep_face(*r, p.back().data(), p[0].data(), v) == kStoreOff) return -99;
        object_id top = 0;
        if (obj_dup_move_3d(id, v[0], v[1], v[2], 0, &top) != 0) {
            cannot_create();
            return -99;
        }
        KroEditDraw(top, static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    return 0;
}

// The points of a path and whether each segment is drawn (pen 2), flat or as faces.
struct path_builder {
    const object_header& src;
    int32_t base, top;
    bool flat;
    bool open = false;
    pt last{};
    // Once set, to() ignores further points and finish() turns it into a single message and -99.
    bool failed = false;

    void start(pt p) {
        last = p;
        if (!flat) return;
        const int32_t q[3] = {p.x, p.y, base};
        open = lineset3d_begin(q, src.layer, src.style, src.weight, nullptr) == 0;
        failed = !open;
    }
    void to(pt p, int16_t pen) {
        if (failed) return;
        if (flat) {
            const int32_t q[3] = {p.x, p.y, base};
            failed = lineset3d_add_vertex(pen, q) == kStoreOff;
        } else if (pen == 2 && (p.x != last.x || p.y != last.y)) {
            // A segment of no length would make a face of no width.
            failed = vertical_face(src, last, p, base, top) == kStoreOff;
        }
        // Moved on after a lifted pen too, so that the next drawn segment starts where the move
        // ended.
        last = p;
    }
    int finish() {
        if (flat && open) {
            // lineset3d_begin was given layer, style and weight but no colour, so the source's
            // colour is lent to the settings while the line set is ended, and the current one is
            // then put back.
            const int16_t saved = cur_settings->current_color;
            cur_settings->current_color = src.color;
            const object_id made = lineset3d_end(failed ? 0 : 1, 0);
            cur_settings->current_color = saved;
            if (made == kStoreOff) failed = true;
        }
        if (failed) {
            cannot_create();
            return -99;
        }
        return 0;
    }
};

int extrude_lineset(const object_header* h, int32_t base, int32_t top) {
    vertex_layout v{};
    if (!lineset_layout_of(h, &v)) return 0;
    path_builder b{*h, base, top, base == top};
    b.start({h->pos_x, h->pos_y});
    for (int i = 0; i < v.count; ++i) {
        int32_t dx, dy, dz;
        vertex_offsets(v, i, &dx, &dy, &dz);
        // Offsets count from the object's position, not from the previous vertex; dz is dropped
        // because the heights come from base and top.
        b.to({h->pos_x + dx, h->pos_y + dy}, vertex_pen(v, i));
    }
    return b.finish();
}

int extrude_round(const object_header* h, int32_t base, int32_t top) {
    const uint8_t* d = obj_data(h);
    const int32_t r = read_i32(d), cx = h->pos_x, cy = h->pos_y;
    // An arc's data needs 20 bytes, for the radius and two absolute end points. With less, it is
    // treated as a full circle from angle 0.
    const bool arc = h->type == KIND_ARC && h->bytecn >= kObjHeaderBytes + 20;
    double a1 = 0, a2 = 0;
    pt first{cx + r, cy}, last{cx + r, cy};
    if (arc) {
        const pt s{read_i32(d + 4), read_i32(d + 8)}, e{read_i32(d + 12), read_i32(d + 16)};
        const auto h1 = static_cast<int32_t>(std::trunc(seg_angle_deg(cx, cy, s.x, s.y) * 100 + 0.5));
        const auto h2 = static_cast<int32_t>(std::trunc(seg_angle_deg(cx, cy, e.x, e.y) * 100 + 0.5));
        a1 = h1 * 0.01;
        a2 = h2 * 0.01;
        if (h1 != h2) {
            first = s;
            last = e;
        }
    }
    // Keeps the run increasing: a circle's 0 to 0 becomes 0 to 360, and an arc from 300 to 30
    // becomes 300 to 390.
    if (a2 <= a1) a2 += 360.0;
    // A step of 0 degrees would divide by zero below and keep the loop from advancing; the 1 stays
    // in the settings.
    if (cur_settings->extrusion_value == 0) cur_settings->extrusion_value = 1;
    const int s = cur_settings->extrusion_value;
    // The points between the ends lie on whole multiples of the step. For a circle with a step of
    // 15, v is 15 * (15 / 15) = 15 and w is 15 * (345 / 15) = 345, which gives 23 points and, with
    // the closing call, 24 chords. For an arc from 2 to 7 degrees v is 15 and w is 0, so the loop
    // is skipped and one chord joins the ends.
    const int v = s * ((s + static_cast<int>(std::trunc(a1))) / s);
    const int w = s * ((static_cast<int>(std::trunc(a2)) - s) / s);
    path_builder b{*h, base, top, base == top};
    b.start(first);
    for (int a = v, taken = 0; taken <= w - v; a += cur_settings->extrusion_value, taken = a - v) {
        const pt q{static_cast<int32_t>(std::trunc(cx + geo_round_real(r * cos_deg(a)))),
                   static_cast<int32_t>(std::trunc(cy + geo_round_real(r * sin_deg(a))))};
        b.to(q, 2);
    }
    b.to(last, 2);
    return b.finish();
}

void elevations_of_layer(int layer, int32_t* base, int32_t* top) {
    if (cur_krd->layers == nullptr || layer < 0 || layer > 255) return;
    *base = cur_krd->layers[layer].base;
    *top = cur_krd->layers[layer].top;
}

// The settings as they stood when the dialog opened, written back on Cancel; they serve one open
// dialog at a time.
int16_t g_saved_switch, g_saved_face, g_saved_chord;
int32_t g_saved_base, g_saved_top;

void enable_elevations(HWND dialog, bool on) {
    for (int id : {102, 103, 104, 121, 122, 123}) EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

void show_length(HWND dialog, int item, int32_t v) {
    char text[64];
    format_length(v, text);
    SetDlgItemText(dialog, item, text);
}

}  // namespace

// Works on a copy of the record, since objects are added while its vertices are read. Kinds that
// are not extruded return 0, so they do not stop the run in extrude_2d_osl.
int extrude_object(object_id id, int32_t base, int32_t top) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return 0;
    const object_header copy = *h;
    std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    const auto* r = reinterpret_cast<const object_header*>(rec.data());
    if (copy.type == KIND_LINESET) return extrude_lineset(r, base, top);
    if ((copy.type == KIND_CIRCLE || copy.type == KIND_ARC) && copy.bytecn >= kObjHeaderBytes + 4)
        return extrude_round(r, base, top);
    return 0;
}

int32_t extrude_2d_osl(int16_t id) {
    if (id == 1220) {
        const INT_PTR answer = DialogBox(app->host_instance, "EXTRUDE", app->frame_window, extrude_2d_Dlg);
        if (answer != IDOK) return static_cast<int32_t>(answer);
    }
    cursor_wait_begin();
    int32_t base = cur_settings->extrusion[0], top = cur_settings->extrusion[1];
    status_msg(get_string(6037));
    undo_begin_group();
    int32_t result = 0;
    for (object_id obj : sel_whole_objects()) {
        // An abort leaves the loop with the result still 0. What was made so far stays, and the
        // group, status line and wait cursor are still closed below.
        if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) break;
        object_header* h = nullptr;
        if (obj_get(obj, &h) != 0) continue;
        // With the switch at 0 the elevations come from the object's own layer; otherwise the
        // stored pair serves the whole selection.
        if (cur_settings->extrusion_switch == 0) elevations_of_layer(h->layer, &base, &top);
        if (extrude_object(obj, base, top) != 0) {
            result = -99;
            break;
        }
    }
    undo_end_group();
    status_msg("");
    cursor_wait_end();
    return result;
}

// The controls write to the settings as they are used; OK checks the fields once more and Cancel
// restores the saved values. Item 102 is the top, 103 the base, 104 the height between them and
// 108 the step in degrees.
extern "C" INT_PTR CALLBACK extrude_2d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    settings_record* s = cur_settings;
    switch (message) {
        case WM_INITDIALOG:
            g_saved_switch = s->extrusion_switch;
            g_saved_face = s->face_type;
            g_saved_chord = s->extrusion_value;
            g_saved_base = s->extrusion[0];
            g_saved_top = s->extrusion[1];
            show_length(dialog, 102, s->extrusion[1]);
            show_length(dialog, 103, s->extrusion[0]);
            show_length(dialog, 104, s->extrusion[1] - s->extrusion[0]);
            dlg_set_long(dialog, 108, s->extrusion_value);
            CheckRadioButton(dialog, 105, 107, 105 + (s->face_type >= 0 && s->face_type <= 2 ? s->face_type : 0));
            CheckRadioButton(dialog, 100, 101, s->extrusion_switch != 0 ? 101 : 100);
            enable_elevations(dialog, s->extrusion_switch != 0);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            const int note = HIWORD(wparam);
            int32_t v = 0;
            if ((id == 100 || id == 101) && note != EN_KILLFOCUS) {
                s->extrusion_switch = static_cast<int16_t>(id - 100);
                CheckRadioButton(dialog, 100, 101, id);
                enable_elevations(dialog, id == 101);
                return TRUE;
            }
            if (id >= 105 && id <= 107) {
                s->face_type = static_cast<int16_t>(id - 105);
                CheckRadioButton(dialog, 105, 107, id);
                return TRUE;
            }
            // Keeps the three lengths in step when a field loses the focus. With base 100, a
            // height of 250 moves the top to 350; changing the base to 150 then shows a height of
            // 200. A refused entry changes no setting.
            if (note == EN_KILLFOCUS && (id == 102 || id == 103 || id == 104)) {
                if (!dlg_get_length_quiet(dialog, id, cur_krd->min_x, cur_krd->max_x, &v)) return TRUE;
                if (id == 102) s->extrusion[1] = v;
                if (id == 103) s->extrusion[0] = v;
                if (id == 104) {
                    // Added in 64 bits and capped at the drawing's limit, so that base plus height
                    // cannot wrap.
                    s->extrusion[1] = static_cast<int32_t>(
                        std::min<int64_t>(int64_t{s->extrusion[0]} + v, cur_krd->max_x));
                    show_length(dialog, 102, s->extrusion[1]);
                } else {
                    show_length(dialog, 104, s->extrusion[1] - s->extrusion[0]);
                }
                return TRUE;
            }
            if (id == IDOK) {
                int32_t t = 0, b = 0, chord = 0;
                // Enter presses OK without moving the focus, so the last field may not have come
                // through EN_KILLFOCUS and all are read again. The tests stop at the first bad
                // field and the dialog stays open. The lower limit of 1 keeps a zero step from
                // being stored.
                if (!dlg_get_length(dialog, 102, cur_krd->min_x, cur_krd->max_x, &t, std::string(get_string(6044)).c_str()) ||
                    !dlg_get_length(dialog, 103, cur_krd->min_x, cur_krd->max_x, &b, std::string(get_string(6043)).c_str()) ||
                    !dlg_get_long(dialog, 108, 1, 360, &chord, std::string(get_string(6045)).c_str()))
                    return TRUE;
                // A top below the base would turn the faces inside out.
                if (t < b) {
                    MessageBox(dialog, std::string(get_string(6044)).c_str(), std::string(get_string(6044)).c_str(), MB_OK);
                    SetFocus(GetDlgItem(dialog, 102));
                    return TRUE;
                }
                s->extrusion[1] = t;
                s->extrusion[0] = b;
                s->extrusion_value = static_cast<int16_t>(chord);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                s->extrusion_switch = g_saved_switch;
                s->face_type = g_saved_face;
                s->extrusion_value = g_saved_chord;
                s->extrusion[0] = g_saved_base;
                s->extrusion[1] = g_saved_top;
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

int extrude_3d_selection(const int32_t v[3]) {
    status_msg(get_string(6037));
    undo_begin_group();
    int result = 0;
    bool aborted = false;
    // Taken once as a copy, because the sweep adds objects and the second pass has to go over the
    // same sources.
    const std::vector<object_id> ids = sel_whole_objects();
    for (object_id id : ids) {
        if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) {
            aborted = true;
            break;
        }
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) continue;
        if ((h->type == KIND_LINESET_3D || h->type == KIND_FACE_3D) && sweep_object(id, v) != 0) {
            result = -99;
            break;
        }
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    // The swept line sets go; the faces stay as the bottoms of their prisms.
    if (!aborted)
        for (object_id id : ids) {
            // An abort skips this pass, so the source line sets remain. The flag test passes over
            // those already deleted.
            object_header* h = nullptr;
            if (obj_get(id, &h) == 0 && !(h->flags & OBJ_DELETED) && h->type == KIND_LINESET_3D) KroEditDelete(id);
        }
    undo_end_group();
    status_msg("");
    return result;
}

int32_t cmd_extrude_3d(int16_t) {
    int32_t from[3];
    if (edit_ask_point3d(2403, from) != 0) return 0;
    for (;;) {
        int32_t to[3];
        if (edit_ask_point3d(3031, to) != 0) return 0;
        const int64_t d[3] = {int64_t{to[0]} - from[0], int64_t{to[1]} - from[1], int64_t{to[2]} - from[2]};
        // A zero vector would give faces of no width, so the To point is asked again while the
        // From point is kept.
        if (d[0] == 0 && d[1] == 0 && d[2] == 0) {
            error_box(get_string(1215));
            continue;
        }
        if (d[0] < INT32_MIN || d[0] > INT32_MAX || d[1] < INT32_MIN || d[1] > INT32_MAX || d[2] < INT32_MIN ||
            d[2] > INT32_MAX) {
            error_box(get_string(1215));
            continue;
        }
        const int32_t v[3] = {static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]), static_cast<int32_t>(d[2])};
        cursor_wait_begin();
        extrude_3d_selection(v);
        cursor_wait_end();
        return 0;
    }
}

extern "C" void Kro2DExtrude() { extrude_2d_osl(0); }

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_77_fill{77, extrude_2d_Dlg};
}  // namespace
