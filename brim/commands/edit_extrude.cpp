// The 2D extrusion into vertical faces or flat 3D line sets.
#include "commands/edit_extrude.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/least_file_api.h"
#include "commands/edit_selection.h"
#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/message_boxes.h"
#include "frame/settings_record.h"
#include "frame/status_bar.h"
#include "frame/windows.h"
#include "geometry/builders.h"
#include "geometry/geo2d.h"
#include "input/number_entry.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/layer_entry.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"
#include "store/vertex_layout.h"

namespace {

struct pt {
    int32_t x, y;
};

// Called from finish() alone, so a path that fails part way shows one message, however many
// segments it had.
void cannot_create() {
    const std::string text = std::string(get_string(3000)) + get_string(6038);
    error_box(text.c_str());
}

// A vertical face (x1, y1, b) (x2, y2, b) (x2, y2, t) (x1, y1, t) with the source's
// colour, style and weight: its id, or -990.
object_id vertical_face(const object_header& src, pt a, pt b, int32_t base, int32_t top) {
    // The three offsets stored below are relative to corner a at the base elevation, so that point
    // is made the current one before the object is begun.
    app->current_point[0] = a.x;
    app->current_point[1] = a.y;
    app->current_point[2] = base;
    int32_t t = 0;
    if (obj_begin_checked(KIND_FACE_3D, src.layer, PAGE_LAYER_3D, &t) != 0) return kStoreOff;
    object_header* h = nullptr;
    // obj_begin_checked is given only the layer, so the source's other attributes are copied into
    // the new header here.
    if (obj_locate(t, &h) == 0) {
        h->color = src.color;
        h->style = src.style;
        h->weight = src.weight;
    }
    const int16_t head[4] = {4, cur_settings->face_type, 2, 0};
    const int32_t dx = b.x - a.x, dy = b.y - a.y, dz = top - base;
    // Offsets of the other three corners from the first: a = (0, 0), b = (100, 0), base 0 and top
    // 50 give (100, 0, 0), (100, 0, 50) and (0, 0, 50).
    const int32_t v[9] = {dx, dy, 0, dx, dy, dz, 0, 0, dz};
    // An object already begun has to be closed before leaving, even when its data could not be
    // added.
    if (obj_add_data(t, head, sizeof head) == kStoreOff || obj_add_data(t, v, sizeof v) == kStoreOff) {
        obj_end(t, 0, 0, 0);
        return kStoreOff;
    }
    // An id still 0 after the close counts as a failure, and only a finished face is entered in
    // the undo log.
    object_id made = 0;
    if (obj_end_and_draw(t, &made, 1, 0) != 0 || made == 0) return kStoreOff;
    undo_log_create(made);
    return made;
}

// The points of a path and whether each segment is drawn (pen 2), flat or as faces.
struct path_builder {
    // A reference, not a copy: the source record must stay in place until finish() has run.
    const object_header& src;
    int32_t base, top;
    bool flat;
    // Set only in flat mode, once the 3D line set has been begun; finish() closes the set only
    // then.
    bool open = false;
    pt last{};
    // Once set it stays set: to() then ignores further points and finish() reports the failure.
    bool failed = false;

    // Must come before the first to(), which measures its segment from last. In face mode nothing
    // is created here; in flat mode the line set is begun at the base elevation.
    void start(pt p) {
        last = p;
        if (!flat) return;
        const int32_t q[3] = {p.x, p.y, base};
        open = lineset3d_begin(q, src.layer, src.style, src.weight, nullptr) == 0;
        failed = !open;
    }
    void to(pt p, int16_t pen) {
        if (failed) return;
        // A flat path passes every vertex on with its pen, so undrawn segments stay undrawn. In
        // face mode a segment with another pen than 2 makes no face.
        if (flat) {
            const int32_t q[3] = {p.x, p.y, base};
            failed = lineset3d_add_vertex(pen, q) == kStoreOff;
        } else if (pen == 2 && (p.x != last.x || p.y != last.y)) {
            // A segment of no length would make a face of no width.
            failed = vertical_face(src, last, p, base, top) == kStoreOff;
        }
        // Moves on even when no face was made, so the next segment starts at the right vertex
        // after a gap.
        last = p;
    }
    int finish() {
        if (flat && open) {
            // lineset3d_begin was given layer, style and weight but no colour, so the source's
            // colour becomes the current one just while the set is closed, and the user's own is
            // put back.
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
    // A record without a readable vertex layout is passed over as if there were nothing to
    // extrude: 0, no message.
    if (!lineset_layout_of(h, &v)) return 0;
    // Equal elevations would give faces of no height, so they select the flat form.
    path_builder b{*h, base, top, base == top};
    b.start({h->pos_x, h->pos_y});
    // Vertices are stored as offsets from the object's position, which is itself the first point
    // of the path. The stored dz is not used, as base and top supply the elevations.
    for (int i = 0; i < v.count; ++i) {
        int32_t dx, dy, dz;
        vertex_offsets(v, i, &dx, &dy, &dz);
        b.to({h->pos_x + dx, h->pos_y + dy}, vertex_pen(v, i));
    }
    return b.finish();
}

// Turns a circle or arc into chords that end on whole multiples of the angle step. The exact first
// and last points are added outside the loop, so an arc keeps its true ends.
int extrude_round(const object_header* h, int32_t base, int32_t top) {
    const uint8_t* d = obj_data(h);
    const int32_t r = read_i32(d), cx = h->pos_x, cy = h->pos_y;
    // The radius takes the first 4 data bytes and an arc's start and end points the next 16; an
    // arc record too short for them is drawn as a full circle.
    const bool arc = h->type == KIND_ARC && h->bytecn >= kObjHeaderBytes + 20;
    double a1 = 0, a2 = 0;
    pt first{cx + r, cy}, last{cx + r, cy};
    if (arc) {
        const pt s{read_i32(d + 4), read_i32(d + 8)}, e{read_i32(d + 12), read_i32(d + 16)};
        // Angles are rounded to hundredths of a degree, so tiny differences between the two ends
        // do not count.
        const auto h1 = static_cast<int32_t>(std::trunc(seg_angle_deg(cx, cy, s.x, s.y) * 100 + 0.5));
        const auto h2 = static_cast<int32_t>(std::trunc(seg_angle_deg(cx, cy, e.x, e.y) * 100 + 0.5));
        a1 = h1 * 0.01;
        a2 = h2 * 0.01;
        if (h1 != h2) {
            first = s;
            last = e;
        }
    }
    // Makes the end lie after the start. A circle runs from 0 to 360, and an arc from 350 to 20
    // degrees becomes 350 to 380.
    if (a2 <= a1) a2 += 360.0;
    // The step is a divisor below, so 0 becomes 1; the change stays in the settings.
    if (cur_settings->extrusion_value == 0) cur_settings->extrusion_value = 1;
    const int s = cur_settings->extrusion_value;
    // v is the first multiple of the step beyond the start and w the last one at least a step
    // before the end. With step 10, a circle gives 10 and 350: 35 points here and the closing one,
    // 36 chords. An arc from 15 to 50 gives 20 and 40.
    const int v = s * ((s + static_cast<int>(std::trunc(a1))) / s);
    const int w = s * ((static_cast<int>(std::trunc(a2)) - s) / s);
    path_builder b{*h, base, top, base == top};
    b.start(first);
    // When the arc is too short for a stepped point, w is below v, the loop does not run and a
    // single chord joins the two ends.
    for (int a = v, taken = 0; taken <= w - v; a += cur_settings->extrusion_value, taken = a - v) {
        const pt q{static_cast<int32_t>(std::trunc(cx + geo_round_real(r * cos_deg(a)))),
                   static_cast<int32_t>(std::trunc(cy + geo_round_real(r * sin_deg(a))))};
        b.to(q, 2);
    }
    b.to(last, 2);
    return b.finish();
}

// Without a layer table, or with a layer outside 0 to 255, both values are left as the caller had
// them.
void elevations_of_layer(int layer, int32_t* base, int32_t* top) {
    if (cur_krd->layers == nullptr || layer < 0 || layer > 255) return;
    *base = cur_krd->layers[layer].base;
    *top = cur_krd->layers[layer].top;
}

// The settings as they were when the dialog opened. The dialog writes into the settings while it
// is being used, so Cancel needs these to go back.
int16_t g_saved_switch, g_saved_face, g_saved_chord;
int32_t g_saved_base, g_saved_top;

// The elevation fields matter only with the switch at 1; at 0 each object takes the elevations of
// its layer.
void enable_elevations(HWND dialog, bool on) {
    for (int id : {102, 103, 104, 121, 122, 123}) EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

void show_length(HWND dialog, int item, int32_t v) {
    char text[64];
    format_length(v, text);
    SetDlgItemText(dialog, item, text);
}

}  // namespace

int extrude_object(object_id id, int32_t base, int32_t top) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return 0;
    const object_header copy = *h;
    // The whole record is copied before anything is made: h points into the store, and the path is
    // still being read while new faces are added to that same store.
    std::vector<uint8_t> rec(reinterpret_cast<uint8_t*>(h), reinterpret_cast<uint8_t*>(h) + h->bytecn);
    const auto* r = reinterpret_cast<const object_header*>(rec.data());
    if (copy.type == KIND_LINESET) return extrude_lineset(r, base, top);
    // The size test guarantees the radius that extrude_round reads first. Other kinds of object
    // fall through to 0 and are skipped silently.
    if ((copy.type == KIND_CIRCLE || copy.type == KIND_ARC) && copy.bytecn >= kObjHeaderBytes + 4)
        return extrude_round(r, base, top);
    return 0;
}

int32_t extrude_2d_osl(int16_t id) {
    if (id == 1220) {
        const INT_PTR answer = DialogBox(app->host_instance, "EXTRUDE", app->frame_window, extrude_2d_Dlg);
        // Cancel ends the dialog with 0, which is returned before the undo group or the wait
        // cursor is begun.
        if (answer != IDOK) return static_cast<int32_t>(answer);
    }
    cursor_wait_begin();
    int32_t base = cur_settings->extrusion[0], top = cur_settings->extrusion[1];
    status_msg(get_string(6037));
    // All the faces of one run form a single undo step. Both ways out of the loop lead past the
    // matching end calls below.
    undo_begin_group();
    int32_t result = 0;
    for (object_id obj : sel_whole_objects()) {
        // An abort keeps what has been made so far and still returns 0; only a failed object gives
        // -99.
        if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) break;
        object_header* h = nullptr;
        if (obj_get(obj, &h) != 0) continue;
        // Looked up anew for each object, since the selection may span layers with different
        // elevations.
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
            // Buttons 105 to 107 stand for face types 0 to 2; a stored type outside that range is
            // shown as 0.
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
            // The three fields are tied together by height = top - base, so leaving one refreshes
            // another. An entry that cannot be read leaves the settings alone.
            if (note == EN_KILLFOCUS && (id == 102 || id == 103 || id == 104)) {
                if (!dlg_get_length_quiet(dialog, id, cur_krd->min_x, cur_krd->max_x, &v)) return TRUE;
                if (id == 102) s->extrusion[1] = v;
                if (id == 103) s->extrusion[0] = v;
                if (id == 104) {
                    // A new height moves the top and keeps the base: base 100 and height 50 give
                    // top 150. The sum is made in 64 bits and held to the drawing's maximum.
                    s->extrusion[1] = static_cast<int32_t>(
                        std::min<int64_t>(int64_t{s->extrusion[0]} + v, cur_krd->max_x));
                    show_length(dialog, 102, s->extrusion[1]);
                } else {
                    show_length(dialog, 104, s->extrusion[1] - s->extrusion[0]);
                }
                return TRUE;
            }
            if (id == IDOK) {
                // Enter can press OK without the field losing the focus, so the top and base are
                // read again here. The step must be 1 to 360, which keeps 0 out of the divisions
                // in extrude_round.
                int32_t t = 0, b = 0, chord = 0;
                if (!dlg_get_length(dialog, 102, cur_krd->min_x, cur_krd->max_x, &t, get_string(6044)) ||
                    !dlg_get_length(dialog, 103, cur_krd->min_x, cur_krd->max_x, &b, get_string(6043)) ||
                    !dlg_get_long(dialog, 108, 1, 360, &chord, get_string(6045)))
                    return TRUE;
                // A top below the base would turn the faces inside out.
                if (t < b) {
                    MessageBox(dialog, get_string(6044), get_string(6044), MB_OK);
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
                // Puts back every setting that the handlers above may have changed.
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
