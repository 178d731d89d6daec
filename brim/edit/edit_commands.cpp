// The editing commands over the drawing's selection. They do no geometry of their own:
// moves, copies, turns and scales go through the interface's list and single edits, the
// same code a macro calls, so that a recording of the command replays it.
#include "edit/edit_commands.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "api/api_list_edits.h"
#include "core/dialog_numbers.h"
#include "dimension/assoc_edits.h"
#include "display/draw_interface.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/key_poll.h"
#include "display/drawers.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "api/api_record.h"
#include "core/recording.h"
#include "edit/edit_selection.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "core/wait_cursor.h"
#include "geometry/geo2d.h"
#include "store/transform.h"
#include "core/number_entry.h"
#include "input/osl_ops.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

constexpr int16_t kFromPoint = 2403;
constexpr int16_t kToPoint = 3031;
constexpr int16_t kCentre = 3007;
constexpr int16_t kWait = 3488;
constexpr int kAboutPoint = 1000;
constexpr int kAboutEach = 1001;

// Process-wide choices.
int g_rotate_about = kAboutPoint;
int g_scale_about = kAboutPoint;
int16_t g_scale_decimals = 6;
int16_t g_pending_turn = 0;

enum class answer { point, esc, other };

answer ask(const char* prompt, int32_t* x, int32_t* y) {
    int16_t response = 0;
    for (;;) {
        if (gr_getpoint(prompt, x, y, &response) != 0) return answer::other;
        if (response == kResponseEsc) return answer::esc;
        if (response == kResponsePick) return answer::point;
    }
}

answer ask_msg(int32_t message, int32_t* x, int32_t* y) { return ask(get_string(message), x, y); }

void wait_message() {
    status_msg(" ");
    status_msg(get_string(kWait));
}

void draw_selection_highlighted() {
    for (object_id id : sel_whole_objects()) KroEditDraw(id, static_cast<int16_t>(KRO_HIGHLIGHT));
}

// ---- The copy command's frame -----------------------------------------------------------

struct copy_frame {
    bool layer_marks[256] = {};
    int32_t first_seq = 0;
};

int layer_marks_of_selection(bool marks[256]) {
    for (int n = 0; n < 256; ++n) marks[n] = false;
    const std::vector<object_id> ids = sel_whole_objects();
    for (object_id id : ids) {
        const int layer = obj_page_layer(id);
        if (layer >= 1 && layer <= 255) marks[layer] = true;
    }
    return static_cast<int>(ids.size());
}

void frame_start(copy_frame* f) {
    layer_marks_of_selection(f->layer_marks);
    f->first_seq = cur_settings->id_counter;
    sel_drop_locked();
}

// The copies are deleted as an edit of their own, one undo step: the undo log holds their
// making, so taking them out of the store behind its back would leave Undo with ids that
// no longer exist.
void erase_new_copies(const copy_frame& f, int colour) {
    const int32_t last = cur_settings->id_counter;
    undo_begin_group();
    for (int n = 1; n <= 255; ++n)
        if (f.layer_marks[n]) obj_remove_seq_range(f.first_seq, last - 1, n, 0, colour);
    undo_end_group();
}

// After a copy that failed: the copies made since the start go on Yes.
void offer_erase(const copy_frame& f) {
    if (yes_no_box(get_string(3254), 1) != 0) erase_new_copies(f, 0);
}

bool drawing_full() { return cur_krd != nullptr && cur_krd->drawing_full != 0; }

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Copies of the selection by a displacement worked out wide: one beyond the 32-bit range
// is refused before anything is copied. False when a copy failed.
bool dup_selection(int64_t dx, int64_t dy) {
    if (!fits32(dx) || !fits32(dy)) return sel_whole_objects().empty();
    return KroObjDup(nullptr, static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                     static_cast<int16_t>(KRO_OBJECT_COLOR)) == KRO_OK;
}

// Each whole object of the selection with its place in the list, as a recording names
// it (KroOslItem): an object rebuilt by the edit keeps its place under its new id.
template <typename F>
void each_whole_item(F edit) {
    const int32_t n = KroOslCount(nullptr);
    for (int32_t i = 0; i < n; ++i) {
        KRO_OSL_OBJECT item{};
        if (KroOslItem(nullptr, i, &item) == KRO_OK && item.vid == 0) edit(i, item.sid);
    }
}

// The interface copies by a displacement only: a turned or mirrored copy is made in two
// steps, each whole object of the selection copied in place into a list of the copies,
// then that list turned or scaled. The command runs the very calls its recording holds,
// so that the recording replays to the same objects. False when a copy or the change of
// the copies failed.
struct copies_list {
    osl* list = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    int16_t saved = 0;
    bool ok = list != nullptr;
    copies_list() {
        macro_record_pause(&saved);
        if (list == nullptr) return;
        each_whole_item([this](int32_t, int32_t id) {
            KRO_OSL_OBJECT copy{KroEditDup(id, 0, 0, -1, static_cast<int16_t>(KRO_OBJECT_COLOR)), 0, 0};
            if (copy.sid > 0) {
                KroOslAdd(list, &copy, static_cast<int16_t>(KRO_TRUE));
                return;
            }
            ok = false;
        });
    }
    ~copies_list() {
        if (list != nullptr) KroFreeLocalOsl(list);
        macro_record_resume(saved);
    }
    // The lines that make the copies again, up to the change of the list.
    static void record_copies() {
        for (int32_t t = 1116; t <= 1124; ++t) api_record_line(t, {});
    }
};

// An angle as a recorded line writes it (six decimals), so that the command turns by
// exactly what its recording replays.
double as_recorded(double angle) { return std::round(xf_normalise_angle(angle) * 1e6) / 1e6; }

// Associative objects are copied only with what they measure, which the in-place copies
// of a recording cannot do: a selection holding one is copied by the engines as one set,
// and that edit is not recorded.
bool selection_has_assoc() {
    for (object_id id : sel_whole_objects()) {
        object_header* h = nullptr;
        if (obj_get(id, &h) == 0 && h->type == KIND_ASSOC) return true;
    }
    return false;
}

bool copy_turned(int32_t cx, int32_t cy, double angle) {
    if (selection_has_assoc()) {
        std::vector<object_id> copies;
        bool ok = sel_dup_2d(0, 0, &copies, sel_draw::none) == 0;
        for (object_id id : copies) {
            const object_id turned = obj_rotate_2d(id, cx, cy, angle);
            if (turned == kStoreOff) ok = false;
            else KroEditDraw(turned, static_cast<int16_t>(KRO_OBJECT_COLOR));
        }
        return ok;
    }
    const KRO_DD_POINT centre{cx, cy};
    angle = as_recorded(angle);
    bool ok = false;
    {
        copies_list copies;
        ok = copies.ok && KroObjRotate(copies.list, &centre, angle, static_cast<int16_t>(KRO_OBJECT_COLOR)) == KRO_OK;
    }
    if (macro_rec.recording) {
        copies_list::record_copies();
        api_record_point(0, centre);
        api_record_line(1125, {angle, "KRO_OBJECT_COLOR"});
        api_record_line(1127, {});
    }
    return ok;
}

// A mirror about a line across or up the screen is a scale by -1 about a point of it;
// about any other line the copies are flipped upside down about its first point, which
// is exact in whole units, and turned about it by twice the line's angle, which rounds
// once, as the reflection itself would. False when the line has no length.
bool copy_mirrored(const int32_t a[2], const int32_t b[2]) {
    if (selection_has_assoc()) {
        std::vector<object_id> copies;
        const bool made = sel_dup_2d(0, 0, &copies, sel_draw::none) == 0;
        return objects_mirror_2d(&copies, a, b) == 0 && made;
    }
    if (a[0] == b[0] && a[1] == b[1]) return false;
    const KRO_DD_POINT at{a[0], a[1]};
    double turn = 0.0, sx = 1.0, sy = -1.0;
    if (a[0] == b[0]) {
        sx = -1.0;
        sy = 1.0;
    } else if (a[1] != b[1]) {
        turn = as_recorded(2.0 * seg_angle_deg(a[0], a[1], b[0], b[1]));
    }
    const int16_t own = static_cast<int16_t>(KRO_OBJECT_COLOR);
    bool ok = false;
    {
        copies_list copies;
        ok = copies.ok;
        if (KroObjScale(copies.list, sx, sy, a[0], a[1], own) != KRO_OK) ok = false;
        if (turn != 0.0 && KroObjRotate(copies.list, &at, turn, own) != KRO_OK) ok = false;
    }
    if (macro_rec.recording) {
        copies_list::record_copies();
        api_record_line(1126, {sx, sy, a[0], a[1], "KRO_OBJECT_COLOR"});
        if (turn != 0.0) {
            api_record_point(0, at);
            api_record_line(1125, {turn, "KRO_OBJECT_COLOR"});
        }
        api_record_line(1127, {});
    }
    return ok;
}

void frame_end() {
    draw_selection_highlighted();
    KroUpdateModifiedAssocObjects();
}

// Single copies: every To point makes one more set from the same From point.
void copy_single(const copy_frame& f) {
    int32_t fx, fy, tx, ty;
    for (;;) {
        rband_clear();
        const answer from = ask_msg(kFromPoint, &fx, &fy);
        if (from == answer::esc) return;
        if (from != answer::point) break;
        // The copies follow the cursor from the From point; of a line set with selected
        // vertices only the segments between those vertices are shown.
        osl_move_vertices(nullptr, 412, fx, fy);
        for (;;) {
            const answer to = ask_msg(kToPoint, &tx, &ty);
            if (to == answer::esc) break;
            if (to != answer::point) {
                rband_clear();
                frame_end();
                return;
            }
            if (!dup_selection(int64_t{tx} - fx, int64_t{ty} - fy)) offer_erase(f);
            if (drawing_full()) {
                rband_clear();
                return;
            }
        }
    }
    frame_end();
}

bool run_dialog(const char* name, DLGPROC proc) {
    return DialogBox(app->host_instance, name, app->frame_window, proc) == IDOK;
}

// The array: the selection itself stands at column 0, row 0. The displacement is
// worked out wide, so that a far place is refused instead of wrapping round.
void copy_array(copy_frame* f) {
    for (;;) {
        if (!run_dialog("COPYARRAY", copy_array_proc)) break;
        const edit_params& p = edit_params_of_drawing();
        wait_message();
        undo_begin_group();
        bool failed = false, stop = false;
        for (int i = 0; i < p.array_rows && !failed && !stop; ++i) {
            for (int j = 0; j < p.array_columns; ++j) {
                if (i == 0 && j == 0) continue;
                if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) {
                    stop = true;
                    break;
                }
                if (!dup_selection(int64_t{j} * p.array_x_spacing, int64_t{i} * p.array_y_spacing)) {
                    failed = true;
                    break;
                }
                if (drawing_full()) {
                    undo_end_group();
                    return;
                }
            }
        }
        undo_end_group();
        if (!failed) break;
        offer_erase(*f);
        frame_start(f);
    }
    frame_end();
}

// Circular copies about a centre: turned copies, or copies moved along the circle.
void copy_circular(copy_frame* f) {
    for (;;) {
        if (!run_dialog("COPYROTATE", copy_rotate_proc)) break;
        const edit_params& p = edit_params_of_drawing();
        int32_t cx, cy, fx, fy;
        if (ask_msg(kCentre, &cx, &cy) != answer::point) break;
        double step = 0.0;
        if (p.circular_turn) {
            step = p.circular_angle < 0 ? p.circular_angle + 360.0 : p.circular_angle;
            fx = cx - 200;
            fy = cy;
        } else if (ask_msg(kFromPoint, &fx, &fy) != answer::point) {
            break;
        }
        wait_message();
        bool failed = false;
        undo_begin_group();
        for (int k = 1; k < p.circular_count && !failed; ++k) {
            if (step != 0.0) {
                double r = k * step;
                while (r >= 360.0) r -= 360.0;
                // A copy that could not be turned lies on its original: a failure,
                // offered for erasing with the other copies.
                if (!copy_turned(cx, cy, r)) failed = true;
                if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) break;
            } else {
                double r = k * p.circular_angle;
                while (r < 0) r += 360.0;
                while (r >= 360.0) r -= 360.0;
                int32_t px = fx, py = fy;
                if (geo_rotate_point(&px, &py, cx, cy, r) == 0 && !dup_selection(int64_t{px} - fx, int64_t{py} - fy))
                    failed = true;
                if (KroAbort(static_cast<int16_t>(KRO_TRUE)) == KRO_YES) break;
            }
            if (drawing_full()) {
                undo_end_group();
                return;
            }
        }
        undo_end_group();
        if (!failed) break;
        offer_erase(*f);
        frame_start(f);
    }
    frame_end();
}

// Mirror copies: the selection is copied in place and the copies reflected; the
// selection keeps the objects it held.
void copy_mirror(const copy_frame& f) {
    int32_t a[2], b[2];
    rband_clear();
    const std::string first = std::string(get_string(3255)) + std::string(get_string(3256)).c_str();
    if (ask(first.c_str(), &a[0], &a[1]) != answer::point) {
        frame_end();
        return;
    }
    rband_add(1, a[0], a[1], 0, 0, 0, 1);
    const std::string second = std::string(get_string(3255)) + std::string(get_string(3257)).c_str();
    const answer got = ask(second.c_str(), &b[0], &b[1]);
    rband_clear();
    if (got != answer::point) {
        frame_end();
        return;
    }
    wait_message();
    undo_begin_group();
    if (!copy_mirrored(a, b) && yes_no_box(get_string(3254), 1) != 0) erase_new_copies(f, 0);
    undo_end_group();
    if (drawing_full()) return;
    frame_end();
}

}  // namespace

edit_params& edit_params_of_drawing() {
    static std::map<const krd*, edit_params> params;
    return params[cur_krd];
}

int32_t cmd_move(int16_t) {
    int32_t fx, fy, tx, ty;
    for (;;) {
        rband_clear();
        if (ask_msg(kFromPoint, &fx, &fy) != answer::point) return 0;
        sel_drop_locked();
        osl_move_vertices(nullptr, 1120, fx, fy);  // the selection follows the cursor
        const answer to = ask_msg(kToPoint, &tx, &ty);
        rband_clear();
        if (to == answer::esc) {
            draw_selection_highlighted();
            continue;
        }
        if (to != answer::point) {
            draw_selection_highlighted();
            return 0;
        }
        const int64_t dx = int64_t{tx} - fx, dy = int64_t{ty} - fy;
        bool moved = false;
        if (fits32(dx) && fits32(dy)) {
            cursor_wait_begin();
            moved = KroObjMove(nullptr, static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                               static_cast<int16_t>(KRO_HIGHLIGHT)) == KRO_OK;
            cursor_wait_end();
        }
        if (!moved) KroPutErrorMsg(get_string(1233));
        return 0;
    }
}

int32_t cmd_copy(int16_t id) {
    copy_frame f;
    frame_start(&f);
    switch (id) {
        case 1130: copy_array(&f); break;
        case 1131: copy_single(f); break;
        case 1132: copy_circular(&f); break;
        case 1133: copy_mirror(f); break;
        default: break;
    }
    return 0;
}

int32_t cmd_rotate(int16_t) {
    const bool ok = run_dialog("ROTATE", rotate_proc);
    sel_drop_locked();
    if (!ok) return 0;
    const double angle = edit_params_of_drawing().rotate_angle;
    if (g_rotate_about == kAboutEach) {
        const double turn = as_recorded(angle);
        undo_begin_group();
        each_whole_item([turn](int32_t n, int32_t id) {
            object_header* h = nullptr;
            if (obj_get(id, &h) != 0) return;
            const KRO_DD_POINT own{h->pos_x, h->pos_y};
            if (KroEditRotate(id, &own, turn, static_cast<int16_t>(KRO_HIGHLIGHT)) == KRO_ERROR) return;
            if (!macro_rec.recording) return;
            api_record_line(1128, {n});
            api_record_point(0, own);
            api_record_line(1129, {turn, "KRO_HIGHLIGHT"});
        });
        undo_end_group();
        return 0;
    }
    int32_t cx, cy;
    if (ask_msg(kCentre, &cx, &cy) != answer::point) return 0;
    wait_message();
    const KRO_DD_POINT centre{cx, cy};
    KroObjRotate(nullptr, &centre, angle, static_cast<int16_t>(KRO_HIGHLIGHT));
    return 0;
}

int32_t cmd_scale(int16_t) {
    for (;;) {
        if (sel_whole_objects().empty()) {
            app->last_event_kind = 0;
            app->current_command = 0;
            return 0;
        }
        if (!run_dialog("SCALE", scale_dlg_proc)) return 0;
        sel_drop_locked();
        const edit_params& p = edit_params_of_drawing();
        // The dialog takes 0, which would flatten the objects to a line or a point: the
        // interface refuses it, and the user is told so here.
        if (p.scale_x == 0.0 || p.scale_y == 0.0) {
            KroPutErrorMsg(get_string(1233));
            return 0;
        }
        if (g_scale_about == kAboutEach) {
            const double sx = p.scale_x, sy = p.scale_y;
            undo_begin_group();
            each_whole_item([sx, sy](int32_t n, int32_t id) {
                if (KroEditScale(id, sx, sy, static_cast<int16_t>(KRO_HIGHLIGHT)) == KRO_ERROR) return;
                api_record_line(1128, {n});
                api_record_line(1130, {sx, sy, "KRO_HIGHLIGHT"});
            });
            undo_end_group();
            return 0;
        }
        int32_t px, py;
        const answer got = ask_msg(3061, &px, &py);
        if (got == answer::esc) continue;
        if (got != answer::point) return 0;
        KroObjScale(nullptr, p.scale_x, p.scale_y, px, py, static_cast<int16_t>(KRO_HIGHLIGHT));
        return 0;
    }
}

// ---- Dialog procedures ------------------------------------------------------------------

namespace {

void set_text(HWND dialog, int item, const char* text, int limit) {
    SetDlgItemText(dialog, item, text);
    if (limit > 0) SendDlgItemMessage(dialog, item, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

void set_number(HWND dialog, int item, const char* format, double v, int limit) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    set_text(dialog, item, text, limit);
}

void focus_selected(HWND dialog, int item) {
    SendDlgItemMessage(dialog, item, EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(dialog, item));
}

}  // namespace

extern "C" INT_PTR CALLBACK copy_array_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    edit_params& p = edit_params_of_drawing();
    if (message == WM_INITDIALOG) {
        char text[64];
        format_length(p.array_x_spacing, text);
        set_text(dialog, 205, text, 0);
        format_length(p.array_y_spacing, text);
        set_text(dialog, 207, text, 0);
        set_number(dialog, 204, "%.0f", p.array_columns, 4);
        set_number(dialog, 206, "%.0f", p.array_rows, 4);
        focus_selected(dialog, 204);
        center_dialog(dialog);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (LOWORD(wparam) != IDOK) return FALSE;
    int16_t columns, rows;
    int32_t xs, ys;
    const char* range = get_string(3075);
    const char* world = get_string(3177);
    if (!dlg_get_short(dialog, 204, 1, 1000, &columns, range) || !dlg_get_short(dialog, 206, 1, 1000, &rows, range) ||
        !dlg_get_length(dialog, 205, cur_krd->min_x / 5, cur_krd->max_x / 5, &xs, world) ||
        !dlg_get_length(dialog, 207, cur_krd->min_x / 5, cur_krd->max_x / 5, &ys, world))
        return TRUE;
    const std::string caption = get_string(3258);
    if (columns == 1 && rows == 1) {
        MessageBox(dialog, get_string(3260), caption.c_str(), MB_OK);
        return TRUE;
    }
    if (((xs == 0 && columns > 1) || (ys == 0 && rows > 1)) &&
        MessageBox(dialog, get_string(3259), caption.c_str(), MB_OKCANCEL) != IDOK)
        return TRUE;
    p.array_columns = columns;
    p.array_rows = rows;
    p.array_x_spacing = xs;
    p.array_y_spacing = ys;
    EndDialog(dialog, IDOK);
    return TRUE;
}

extern "C" INT_PTR CALLBACK copy_rotate_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    edit_params& p = edit_params_of_drawing();
    if (message == WM_INITDIALOG) {
        center_dialog(dialog);
        g_pending_turn = p.circular_turn;
        CheckRadioButton(dialog, 304, 305, 304 + p.circular_turn);
        set_number(dialog, 303, "%.2lf", p.circular_angle, 8);
        set_number(dialog, 302, "%.0f", p.circular_count, 4);
        focus_selected(dialog, 302);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
        case 304:
        case 305:
            CheckRadioButton(dialog, 304, 305, LOWORD(wparam));
            g_pending_turn = static_cast<int16_t>(LOWORD(wparam) - 304);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDOK: {
            int16_t count;
            double angle;
            if (!dlg_get_short(dialog, 302, 2, 1000, &count, std::string(get_string(3075)).c_str()) ||
                !dlg_get_double(dialog, 303, -359.0, 359.0, 3, &angle, std::string(get_string(3084)).c_str()))
                return TRUE;
            p.circular_count = count;
            p.circular_angle = angle;
            p.circular_turn = g_pending_turn;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK rotate_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    edit_params& p = edit_params_of_drawing();
    if (message == WM_INITDIALOG) {
        set_number(dialog, 401, "%.2lf", p.rotate_angle, 8);
        CheckRadioButton(dialog, kAboutPoint, kAboutEach, g_rotate_about);
        focus_selected(dialog, 401);
        center_dialog(dialog);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
        case kAboutPoint:
        case kAboutEach: g_rotate_about = LOWORD(wparam); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDOK: {
            double angle;
            if (!dlg_get_double(dialog, 401, -359.0, 359.0, 3, &angle, get_string(3084))) return TRUE;
            p.rotate_angle = angle;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK scale_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    edit_params& p = edit_params_of_drawing();
    if (message == WM_INITDIALOG) {
        const int32_t places = cur_settings->display_precision;
        g_scale_decimals = static_cast<int16_t>(places > 6 ? places : 6);
        char format[16];
        std::snprintf(format, sizeof format, "%%.%hdlf", g_scale_decimals);
        set_number(dialog, 512, format, p.scale_x, 8);
        set_number(dialog, 513, format, p.scale_y, 8);
        CheckRadioButton(dialog, kAboutPoint, kAboutEach, g_scale_about);
        focus_selected(dialog, 512);
        center_dialog(dialog);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
        case kAboutPoint:
        case kAboutEach: g_scale_about = LOWORD(wparam); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDOK: {
            // The x factor is kept as soon as it is read, also when the y factor fails.
            double v;
            if (!dlg_get_double(dialog, 512, -1000.0, 1000.0, g_scale_decimals, &v, get_string(1227))) return TRUE;
            p.scale_x = v;
            if (!dlg_get_double(dialog, 513, -1000.0, 1000.0, g_scale_decimals, &v, get_string(1228))) return TRUE;
            p.scale_y = v;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        default: return FALSE;
    }
}

void obj_remove_seq_range(int first_seq, int last_seq, int layer, int keep, int colour) {
    if (cur_krd == nullptr || cur_krd->pages == nullptr) return;
    for (int page = 0; page < kMaxPages; ++page) {
        if (cur_krd->pages[page].layer != layer) continue;
        for (int seq = first_seq; seq <= last_seq; ++seq) {
            const object_id id = objid_make(seq, page);
            if (obj_set_flag(id, OBJ_DELETED, 4) != 0) continue;  // gone already, or never made
            if (draw_obj_2d_by_id(id, colour) == 0 && !keep) obj_set_flag(id, OBJ_DELETED, 1);
        }
    }
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_12_fill{12, copy_rotate_proc};
const dialog_number_fill dialog_13_fill{13, copy_array_proc};
}  // namespace
