// Construction lines (1042): a boundary rectangle, two movable mask lines and a base
// line, then lines of the type chosen in "CONST" made through KroGenerateConstruction
// until the dialog is cancelled. One undo group per use; the boundary lines stay.
#include "draw/cline_commands.h"

#include <cstdio>
#include <cstring>

#include "draw/construct_interface.h"
#include "api/api_edit.h"
#include "api/api_list_ops.h"
#include "core/recording.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "api/api_select.h"
#include "draw/command_ask.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "display/primitives.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "geometry/curve_gen_construct.h"
#include "geometry/geo2d.h"
#include "core/number_entry.h"
#include "store/osl.h"
#include "input/osl_ops.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"
#include "strings_lib.h"

namespace {

// Runs one construction session: const_boundary_setup provides the rectangle, make_mask_lines the
// mask lines, the bottom edge becomes the first base line, and the dialog then chooses a type
// whose inputs go into a KRO_CONSTRUCTION. const_state() keeps the box, line ids and dialog values
// between the steps, and stored ids are checked with alive() before lines are reused. A pick gives
// 0, kEnd to go back to the dialog or kOther to leave the command; kEnd from the dialog ends the
// session. While a macro is recorded, object picks also write template lines.
constexpr int16_t kEnd = -99, kOther = 99;
constexpr int16_t kOneByPoint = 16;  // the selection mode of the picks
constexpr int kMoveCommand = 1120;   // the drag image of a move

// The selection mode, put back when the command ends.
struct selection_mode_keep {
    // pick_object overwrites the selection tool; the destructor puts the old one back whichever
    // way the command returns.
    int16_t tool = app->selection_tool;
    ~selection_mode_keep() { app->selection_tool = tool; }
};

// Id 0 gives false without a lookup; a stored id whose object can no longer be fetched gives false
// too.
bool alive(int32_t id) {
    object_header* h = nullptr;
    return id != 0 && obj_get(id, &h) == 0 && h != nullptr;
}

void record_template(int32_t templ) {
    if (macro_rec.recording != 0) macro_write_line(get_macro_string(templ));
}

constexpr int32_t kOslItemLine = 101;  // "i_ret = KroOslItem(kr_osl, 0, object1)"

// One object picked by point (one-by-point selection) with the kinds of the mask: 0 with
// its id and the pick point, kEnd when the user ends the pick (or, with `empty_ends`, picks
// nothing). With `keep` the picked object is left alone in the drawing's selection.
int16_t pick_object(const char* prompt, int16_t mask, int32_t* id, KRO_DD_POINT* at, bool keep = false,
                    bool empty_ends = false) {
    app->selection_tool = kOneByPoint;
    for (;;) {
        // Emptied first, so that item 0 after the pick is the newly picked object.
        KroOslClear(nullptr);
        const int16_t got = KroSelectbyPoint(nullptr, prompt, static_cast<int16_t>(KRO_OBJECT_SELECTION),
                                             static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_TRUE), at, mask);
        if (got == static_cast<int16_t>(KRO_WARNING)) {
            if (empty_ends) return kEnd;
            continue;
        }
        if (got != static_cast<int16_t>(KRO_OK)) return kEnd;
        KRO_OSL_OBJECT item{};
        const bool ok = KroOslItem(nullptr, 0, &item) == KRO_OK;
        // A kept object stays selected because const_pick_mask drags it through
        // cur_krd->selection. An item that cannot be read is cleared even then, and the pick is
        // asked again.
        if (!ok || !keep) KroOslClear(nullptr);
        if (!ok) continue;
        *id = item.sid;
        return 0;
    }
}

// Two points with a rubber band from the first: 0, kEnd or kOther.
int16_t const_two_points(KRO_DD_POINT* a, KRO_DD_POINT* b) {
    // Esc or Undo at the second point starts over with the first; at the first point they end the
    // pick with kEnd.
    for (;;) {
        rband_clear();
        const cmd_answer first = cmd_ask_msg(4181, &a->x, &a->y);
        if (first == cmd_answer::other) return kOther;
        if (first != cmd_answer::point) return kEnd;
        rband_add(kBandPlainLine, a->x, a->y, 0, 0, 0, 1);
        const cmd_answer second = cmd_ask_msg(4181, &b->x, &b->y);
        rband_clear();
        if (second == cmd_answer::point) return 0;
        if (second == cmd_answer::other) return kOther;
    }
}

int16_t pick_circle(int32_t* id, KRO_DD_POINT* at) {
    return pick_object("Select arc/circle near tangency point",
                       static_cast<int16_t>(KRO_SEL2D_CIRCLES | KRO_SEL2D_ARCS), id, at);
}

void record_tangent_pick(bool second) {
    if (macro_rec.recording == 0) return;
    const bool rel = macro_rec.relative != 0;
    // The templates come in pairs. The first circle writes 407 and 408 when recording is relative,
    // else 419 and 420; the second writes 409 and 410, or 421 and 422.
    const int32_t base = second ? (rel ? 409 : 421) : (rel ? 407 : 419);
    record_template(base);
    record_template(base + 1);
}

// The mask line picked and moved: 0 with the record filled, kEnd back to the dialog.
int16_t const_pick_mask(KRO_CONSTRUCTION* c) {
    // Both mask lines are highlighted for the pick and redrawn in their own colour on the way out.
    // The result stays kEnd until a target point is given, and an empty pick goes back to the
    // dialog instead of asking again.
    const_state_rec& s = const_state();
    KroEditDraw(s.mask_h, static_cast<int16_t>(KRO_HIGHLIGHT));
    KroEditDraw(s.mask_v, static_cast<int16_t>(KRO_HIGHLIGHT));
    int16_t result = kEnd;
    for (;;) {
        int32_t id = 0;
        KRO_DD_POINT at{};
        if (pick_object("Select mask line", static_cast<int16_t>(KRO_SEL2D_LINESETS), &id, &at, true, true) != 0) break;
        if (id != s.mask_h && id != s.mask_v) {
            KroOslClear(nullptr);
            error_box("Mask line not selected");
            if (id == s.base_id) KroEditDraw(s.base_id, static_cast<int16_t>(KRO_HIGHLIGHT));
            continue;
        }
        // The line leaves its place and follows the cursor as the move command's drag
        // image, from the pick point.
        osl* picked = cur_krd->selection;
        KroObjDraw(picked, static_cast<int16_t>(KRO_ERASE));
        rband_clear();
        osl_move_vertices(picked, kMoveCommand, at.x, at.y);
        KRO_DD_POINT to{};
        const cmd_answer a = cmd_ask_msg(3031, &to.x, &to.y);
        rband_clear();
        osl_clear(picked);
        app->selection_changed = 1;
        if (a != cmd_answer::point) {
            KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            break;
        }
        c->new_maskline = id;
        // A shift, not a position: a line picked at (100, 40) and dropped at (160, 25) gives 60
        // and -15.
        c->delta_x = to.x - at.x;
        c->delta_y = to.y - at.y;
        record_template(kOslItemLine);
        record_template(433);
        result = 0;
        break;
    }
    for (int32_t m : {s.mask_h, s.mask_v})
        if (alive(m)) KroEditDraw(m, static_cast<int16_t>(KRO_OBJECT_COLOR));
    return result;
}

// Two living mask lines are reused where they stand. Otherwise they start a tenth of the box
// outside its lower left corner: box (0, 0) to (1000, 500) gives x = -100 and y = -50, a
// horizontal line to (250, -50) and a vertical one to (-100, 75).
void make_mask_lines() {
    const_state_rec& s = const_state();
    if (alive(s.mask_h) && alive(s.mask_v)) {
        KroEditDraw(s.mask_h, static_cast<int16_t>(KRO_OBJECT_COLOR));
        KroEditDraw(s.mask_v, static_cast<int16_t>(KRO_OBJECT_COLOR));
        return;
    }
    const int32_t w = s.box[2] - s.box[0], h = s.box[3] - s.box[1];
    const int32_t x = s.box[0] - w / 10, y = s.box[1] - h / 10;
    // Logging is off so that these helper lines get no undo entries of their own; undo_on must
    // follow on every path.
    undo_off();
    s.mask_h = const_line_create(x, y, s.box[0] + w / 4, y);
    s.mask_v = const_line_create(x, y, x, s.box[1] + h / 4);
    undo_on();
    s.mask_x = x;
    s.mask_y = y;
}

}  // namespace

// Gives 0 with s.box filled, low corner first, or kOther or kEnd when the user leaves. The edge
// array holds bottom, left, right and top in that order, although the top is made before the
// right.
int16_t const_boundary_setup() {
    int32_t* edges = const_boundary_edges();
    const_state_rec& s = const_state();
    bool all = true;
    for (int i = 0; i < 4; ++i) all = all && alive(edges[i]);
    if (all) {
        int32_t x1, y1, x2, y2, lx1, ly1, lx2, ly2;
        if (lineset_segment_points(edges[0], 0, &x1, &y1, &x2, &y2) == 0 &&
            lineset_segment_points(edges[1], 0, &lx1, &ly1, &lx2, &ly2) == 0) {
            if (yes_no_box("Use existing boundary rectangle:", 1)) {
                // The bottom edge gives both x values and the low y, the second point of the left
                // edge the high y. Ordering them again keeps the width and height in
                // make_mask_lines from being negative.
                s.box[0] = x1, s.box[1] = y1, s.box[2] = x2, s.box[3] = ly2;
                geo_box_normalize(&s.box[0], &s.box[1], &s.box[2], &s.box[3]);
                return 0;
            }
        }
        const_lines_remove(1);
    } else {
        // Some edges deleted by hand: the rest go, and the rectangle is asked again.
        for (int i = 0; i < 4; ++i)
            if (edges[i] != 0 && !alive(edges[i])) edges[i] = 0;
        bool any = false;
        for (int i = 0; i < 4; ++i) any = any || edges[i] != 0;
        if (any) {
            for (int i = 0; i < 4; ++i)
                if (edges[i] == 0) edges[i] = -1;
            // The surviving edges are erased from the screen and flagged as deleted without undo
            // entries, and then all four ids are forgotten.
            undo_off();
            for (int i = 0; i < 4; ++i)
                if (edges[i] > 0) {
                    KroEditDraw(edges[i], static_cast<int16_t>(KRO_ERASE));
                    obj_set_flag(edges[i], OBJ_DELETED, 1);
                }
            undo_on();
            for (int i = 0; i < 4; ++i) edges[i] = 0;
        }
    }
    for (;;) {
        rband_clear();
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const cmd_answer first = cmd_ask_msg(3005, &x1, &y1);
        if (first == cmd_answer::other) return kOther;
        if (first != cmd_answer::point) return kEnd;
        rband_add(kBandRect, x1, y1, 0, 0, 0, 1);
        const cmd_answer second = cmd_ask_msg(3006, &x2, &y2);
        rband_clear();
        if (second == cmd_answer::other) return kOther;
        if (second != cmd_answer::point) continue;
        if (x1 == x2 || y1 == y2) {
            error_box(get_string(4159));
            continue;
        }
        geo_box_normalize(&x1, &y1, &x2, &y2);
        s.box[0] = x1, s.box[1] = y1, s.box[2] = x2, s.box[3] = y2;
        undo_off();
        edges[0] = const_line_create(x1, y1, x2, y1);  // bottom
        edges[1] = const_line_create(x1, y1, x1, y2);  // left
        edges[3] = const_line_create(x1, y2, x2, y2);  // top
        edges[2] = const_line_create(x2, y1, x2, y2);  // right
        undo_on();
        return 0;
    }
}

// The boundary must come first: the mask lines are placed from its box and the base line starts as
// its bottom edge. Once the undo group is open, exits break out of the loop rather than return, so
// that the group is closed and const_lines_remove runs.
int32_t cmd_construction() {
    if (cur_krd == nullptr) return 0;
    if (const_boundary_setup() != 0) return 0;
    const_state_rec& s = const_state();
    make_mask_lines();
    int32_t* edges = const_boundary_edges();
    int32_t x1, y1, x2, y2;
    if (lineset_segment_points(edges[0], 0, &x1, &y1, &x2, &y2) == 0) {
        s.base[0] = x1, s.base[1] = y1, s.base[2] = x2, s.base[3] = y2;
        cline_order_by_x(s.base);
        s.base_id = edges[0];
        KroEditDraw(s.base_id, static_cast<int16_t>(KRO_HIGHLIGHT));
    }
    const selection_mode_keep mode_kept;
    undo_begin_group();
    for (;;) {
        const int16_t type = const_dialog(&s.distance, &s.factor, &s.angle);
        if (type == kEnd) break;
        // Made anew each round, so that no field of an earlier type is carried over.
        KRO_CONSTRUCTION c{};
        c.boundary1 = {s.box[0], s.box[1]};
        c.boundary2 = {s.box[2], s.box[3]};
        int16_t got = 0;
        switch (type) {
            case 1: got = const_two_points(&c.point1, &c.point2); break;
            case 2: {
                int32_t id = 0;
                KRO_DD_POINT at{};
                got = pick_object("Select new baseline", static_cast<int16_t>(KRO_SEL2D_LINESETS), &id, &at);
                // A mask line is not accepted as the base line; kEnd leads to the message below
                // and back to the dialog.
                if (got == 0 && (id == s.mask_h || id == s.mask_v)) got = kEnd;
                c.new_baseline = id;
                c.angle = s.angle;
                if (got == 0) {
                    record_template(kOslItemLine);
                    record_template(432);
                }
                break;
            }
            case 3: got = const_pick_mask(&c); break;
            case 4:
            case 5:
            // The three types need the same single point, and the answer is mapped to the codes
            // tested after the switch. Distance, factor and angle all go along, whichever type was
            // chosen.
            case 6: {
                const cmd_answer a = cmd_ask_msg(4181, &c.point1.x, &c.point1.y);
                got = a == cmd_answer::point ? 0 : (a == cmd_answer::other ? kOther : kEnd);
                c.offset_distance = s.distance;
                c.offset_factor = s.factor;
                c.angle = s.angle;
                break;
            }
            case 7: {
                KRO_DD_POINT unused{};
                const cmd_answer a = cmd_ask_msg(4181, &c.point1.x, &c.point1.y);
                got = a == cmd_answer::point ? 0 : (a == cmd_answer::other ? kOther : kEnd);
                if (got == 0) {
                    rband_add(kBandPlainLine, c.point1.x, c.point1.y, 0, 0, 0, 1);
                    got = pick_circle(&c.arc_cir1, &c.tangent_point1);
                    rband_clear();
                    (void)unused;
                    if (got == 0) record_tangent_pick(false);
                }
                break;
            }
            case 8: {
                got = pick_circle(&c.arc_cir1, &c.tangent_point1);
                if (got == 0) {
                    record_tangent_pick(false);
                    KroEditDraw(c.arc_cir1, static_cast<int16_t>(KRO_HIGHLIGHT));
                    got = pick_circle(&c.arc_cir2, &c.tangent_point2);
                    // The first circle gets its own colour back whether or not the second pick
                    // succeeded.
                    KroEditDraw(c.arc_cir1, static_cast<int16_t>(KRO_OBJECT_COLOR));
                    if (got == 0) record_tangent_pick(true);
                }
                break;
            }
            case 9:
                got = pick_circle(&c.arc_cir1, &c.tangent_point1);
                if (got == 0) record_tangent_pick(false);
                break;
            default: got = kEnd; break;
        }
        if (got == kOther) break;
        if (got != 0) {
            if (type == 2) error_box("Need to break segment from line set");
            continue;
        }
        const int16_t made = KroGenerateConstruction(type, &c);
        if (made != static_cast<int16_t>(KRO_OK)) {
            if (type == 2)
                error_box("Need to break segment from line set");
            else if (type <= 6)
                error_box("Result outside of boundary rectangle");
        }
    }
    // Logged before the group closes, so that the boundary belongs to the same undo step as the
    // lines made in it.
    undo_log_settings(UNDO_CONSTRUCTION, edges, nullptr);
    undo_end_group();
    const_lines_remove(0);
    rband_clear();
    return 0;
}

// ---- "CONST" ----------------------------------------------------------------------------

namespace {

// What const_dialog and the dialog procedure exchange, since DialogBox returns a single number.
// The used flags mark the values to copy back to the caller.
struct const_dialog_state {
    int32_t distance;
    double factor, angle;
    int16_t type = 1;
    bool used[3];  // distance, factor, angle
};
const_dialog_state dlg;
int16_t last_type = 1;

// Reads just the field that belongs to type 4, 5 or 6; text in the other fields is ignored and
// their values stay as passed in. False keeps the dialog open.
bool read_marked(HWND dialog) {
    if (!(dlg.used[0] || dlg.used[1] || dlg.used[2])) return true;
    if (dlg.type == 4) {
        char text[80];
        GetDlgItemText(dialog, 100, text, sizeof text);
        int32_t d = 0;
        parse_length(text, &d);  // never refused
        dlg.distance = d;
    } else if (dlg.type == 5) {
        return dlg_get_double(dialog, 101, 0.0, 100.0, 3, &dlg.factor, "Proportional offset:") != 0;
    } else if (dlg.type == 6) {
        return dlg_get_double(dialog, 102, 0.0, 360.0, 3, &dlg.angle, "Angle:") != 0;
    }
    return true;
}

}  // namespace

extern "C" INT_PTR CALLBACK constdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            char text[80];
            format_length(dlg.distance, text);
            SetDlgItemText(dialog, 100, text);
            std::snprintf(text, sizeof text, "%.3lf", dlg.factor);
            SetDlgItemText(dialog, 101, text);
            std::snprintf(text, sizeof text, "%.3lf", dlg.angle);
            SetDlgItemText(dialog, 102, text);
            // Buttons 103 to 111 stand for types 1 to 9, so type 4 is 103 + 4 - 1 = 106.
            CheckRadioButton(dialog, 103, 111, 103 + dlg.type - 1);
            SetFocus(GetDlgItem(dialog, 103 + dlg.type - 1));
            center_dialog(dialog);
            // FALSE because the focus was set above; with TRUE Windows would move it to its
            // default control.
            return FALSE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id >= 100 && id <= 102) {
                // Filling the fields at the start can raise EN_CHANGE too; the mark then just
                // hands back an unchanged value.
                if (HIWORD(wparam) == EN_CHANGE) dlg.used[id - 100] = true;
                return TRUE;
            }
            if (id >= 103 && id <= 111) {
                dlg.type = static_cast<int16_t>(id - 103 + 1);
                // Types 4, 5 and 6 go with fields 0, 1 and 2: button 106 marks the distance, 107
                // the factor and 108 the angle.
                if (id >= 106 && id <= 108) dlg.used[id - 106] = true;
                return TRUE;
            }
            if (id == IDOK) {
                if (!read_marked(dialog)) return TRUE;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        }
        default: break;
    }
    return FALSE;
}

// Gives the chosen type, 1 to 9, or kEnd after Cancel or when the dialog could not open. The
// caller's three values change only after OK.
int16_t const_dialog(int32_t* distance, double* factor, double* angle) {
    dlg.distance = *distance;
    dlg.factor = *factor;
    dlg.angle = *angle;
    dlg.type = last_type;
    dlg.used[0] = dlg.used[1] = dlg.used[2] = false;
    const INT_PTR got = DialogBox(app->host_instance, "CONST", app->frame_window, constdlg);
    if (got == -1) {
        MessageBox(app->frame_window, "NULL construction status dialog handle", "Construction",
                   MB_OK | MB_ICONERROR);
        return kEnd;
    }
    // Kept before the Cancel test, so that the next dialog opens on the button last chosen even if
    // this one was cancelled.
    last_type = dlg.type;
    if (got != IDOK) return kEnd;
    if (dlg.used[0]) *distance = dlg.distance;
    if (dlg.used[1]) *factor = dlg.factor;
    if (dlg.used[2]) *angle = dlg.angle;
    return dlg.type;
}

namespace {
// The construction dialog as macros open it by number.
const dialog_number_fill dialog_11_fill{11, constdlg};
}  // namespace
