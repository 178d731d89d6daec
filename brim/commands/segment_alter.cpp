// The wall segment commands: fixing double-line corners and joints, opening a segment
// for a door or window, closing and deleting segments.
#include "commands/segment_alter.h"

#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/api_accessors.h"
#include "api/api_messages.h"
#include "commands/edit_interface.h"
#include "commands/segment_objects.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/settings_record.h"
#include "input/select2d_pick.h"
#include "lumerk.h"
#include "store/assoc_records.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_interface.h"
#include "win32.h"
#include "commands/segment_pick.h"
#include "display/draw_interface.h"
#include "geometry/data_records.h"
#include "geometry/segment_trim.h"
#include "kro_constants.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// Runs the interactive wall edits and splits a line set when one of its segments is deleted. Each
// command opens a wall_frame, then loops over a pick and an edit until the pick ends, and the
// frame's destructor restores the display on whichever return is taken. Opening a segment first
// shows a file dialog, whose hook stores its choices in g_open for the command to read afterwards.
// delete_segment_apply builds the remaining pieces with piece_of and makes them before it removes
// the old line set, so that a failure can be rolled back.
constexpr int16_t kFail = -99;

// The vertices a to b (from 1) of a line set as a new line set's points: leading pen-up
// moves dropped (the piece starts at the first vertex followed by a drawn segment), and
// a last vertex reached by a pen-up move dropped. Empty when nothing is drawn.
std::vector<trim_vertex> piece_of(const std::vector<trim_vertex>& v, int a, int b) {
    std::vector<trim_vertex> out;
    int first = a;
    while (first < b && v[static_cast<size_t>(first)].pen != kPenDraw) ++first;  // v[first] is vertex first + 1
    // Example: for vertices 2 to 4 where vertex 3 is a pen-up move and 4 is drawn, first moves
    // from 2 to 3 and the piece is 3, 4. If 4 were a move too, first would reach 4 and nothing
    // would be left.
    if (first >= b) return out;
    // The first point becomes a pen move whatever it was, because the line that led to it does not
    // belong to this piece.
    out.push_back({v[static_cast<size_t>(first - 1)].p, kPenMove});
    for (int i = first + 1; i <= b; ++i) out.push_back(v[static_cast<size_t>(i - 1)]);
    while (out.size() >= 2 && out.back().pen != kPenDraw) out.pop_back();
    if (out.size() < 2) out.clear();
    return out;
}

}  // namespace

// Deletes segment n, which runs from vertex n to vertex n + 1 counted from 1, and returns how many
// line sets remain in its place: 0, 1 or 2, or kFail. The two ids are set to 0 only once the
// object and n have been accepted, so an early kFail leaves them untouched.
int16_t delete_segment_apply(object_id id, int16_t n, int32_t* first, int32_t* second, int16_t mode) {
    seg_object o;
    if (!seg_object_read(id, &o) || o.kind != KIND_LINESET) return kFail;
    const int v = static_cast<int>(o.verts.size());
    if (n < 1 || n >= v) return kFail;
    *first = 0;
    *second = 0;
    std::vector<std::vector<trim_vertex>> pieces;
    // With two vertices the one segment is the whole line set, so no piece is formed and the
    // object is deleted below.
    if (v >= 3) {
        if (n == 1) {
            pieces.push_back(piece_of(o.verts, 2, v));
        } else if (n == v - 1) {
            pieces.push_back(piece_of(o.verts, 1, n));
        } else {
            // Example with 5 vertices: n = 2 leaves 1 to 2 and 3 to 5, n = 1 leaves 2 to 5, and n
            // = 4 leaves 1 to 4.
            pieces.push_back(piece_of(o.verts, 1, n));
            pieces.push_back(piece_of(o.verts, n + 1, v));
        }
    }
    // Pen-up moves can leave a piece with nothing drawn, so a cut in the middle may still yield
    // one line set or none.
    std::vector<std::vector<trim_vertex>> drawn;
    for (auto& p : pieces)
        if (!p.empty()) drawn.push_back(p);
    if (o.keyed && !drawn.empty()) seg_error("Database attributes have been removed from lines in this operation.");
    // Making the pieces and removing the old set undo as one step. Each return from here on must
    // close the group first.
    undo_begin_group();
    // Erased while the old line set still exists; the failure path has to draw it again.
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    std::vector<object_id> made;
    for (const auto& p : drawn) {
        const object_id m = seg_make_lineset(o.pen, p);
        if (m <= 0) {
            // No half-made delete: the pieces made go again and the line set stays.
            for (object_id k : made) seg_delete(k);
            undo_end_group();
            KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            return kFail;
        }
        made.push_back(m);
    }
    if (made.empty()) {
        // No piece can take its place, so the line set is just flagged as deleted, and both ids
        // stay 0.
        obj_set_flag(id, OBJ_DELETED, 1);
        undo_end_group();
        return 0;
    }
    // Comes after all pieces are made, since the old line set cannot be kept once it is replaced.
    // It names one successor, so a second piece is added to the list separately below.
    osl_replace_and_delete(id, made[0], 0);
    undo_end_group();
    KroEditDraw(made[0], mode);
    *first = made[0];
    if (made.size() > 1) {
        *second = made[1];
        const KRO_OSL_OBJECT item{made[1], 0, 0};
        KroOslAdd(nullptr, &item, static_cast<int16_t>(KRO_FALSE));
        KroEditDraw(made[1], mode);
    }
    return static_cast<int16_t>(made.size());
}

namespace {

// The wall commands' frame: a private list to select into, the current selection shown in
// its own colours meanwhile and highlighted again at the end.
struct wall_frame {
    osl* list;
    wall_frame() : list(KroCreateLocalOsl(static_cast<int32_t>(KRO_OBJECT_COLOR), nullptr, 0)) {
        KroObjDraw(nullptr, static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    ~wall_frame() {
        // Runs on each way out, including the returns from inside the loops of cmd_open_segment.
        // The list is null when its creation failed.
        if (list != nullptr) KroFreeLocalOsl(list);
        KroObjDraw(nullptr, static_cast<int16_t>(KRO_HIGHLIGHT));
    }
    // A copy would free the same list twice.
    wall_frame(const wall_frame&) = delete;
    wall_frame& operator=(const wall_frame&) = delete;
};

// The opening dialog's choices, kept for the program's run: justification (3 centre,
// 4 left, 5 right), symbol scale, search distance and the button-2 switch.
struct open_choices {
    // Must stay within 3 to 5, because the dialog derives the radio button from it.
    int16_t justification = 3;
    double scale = 1.0;
    int32_t search = 0;
    bool button2 = false;
};
open_choices g_open;

// First of three consecutive button ids, 107 to 109; the code adds 0 to 2 to it, so the dialog
// template must keep them in this order.
constexpr int kJustCentre = 107;
constexpr int kLoadedList = 119;
constexpr int kScaleField = 136;
constexpr int kSearchField = 137;
constexpr int kButton2Box = 1041;

}  // namespace

// Fills the added controls when the dialog opens, and checks and stores them when the user
// confirms a file. On a bad value it sets a nonzero DWLP_MSGRESULT and returns TRUE, which keeps
// the dialog open; FALSE lets it close with the file.
extern "C" UINT_PTR CALLBACK edit_open_hook(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            // The hook receives the child dialog made from the template; the OK button belongs to
            // its parent.
            SendMessage(GetParent(dialog), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>("Insert"));
            // Justification 4 checks button 107 + (4 - 3) = 108.
            CheckRadioButton(dialog, kJustCentre, kJustCentre + 2, kJustCentre + (g_open.justification - 3));
            char text[64];
            std::snprintf(text, sizeof text, "%.4f", g_open.scale);
            SetDlgItemText(dialog, kScaleField, text);
            format_length(g_open.search, text);
            SetDlgItemText(dialog, kSearchField, text);
            CheckDlgButton(dialog, kButton2Box, g_open.button2 ? BST_CHECKED : BST_UNCHECKED);
            // The 2D symbols the drawing holds, by name.
            app->walk_restart = 1;
            object_header* r = nullptr;
            while (obj_walk_next_master(&r, 0) == 0) {
                master_view v;
                if (r->page_kind == 2000 && master_of(r, &v) && v.name != nullptr && v.name[0] != '\0')
                    SendDlgItemMessage(dialog, kLoadedList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(v.name));
            }
            // The restart flag is set again so that the next walk, whoever starts it, begins at
            // the first object.
            app->walk_restart = 1;
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            if (n->hdr.code != CDN_FILEOK) return FALSE;
            char text[64] = {};
            GetDlgItemText(dialog, kScaleField, text, sizeof text);
            char* end = nullptr;
            const double scale = std::strtod(text, &end);
            // end equals text when no number was read. The range test is negated so that a NaN,
            // which fails both comparisons, is refused as well.
            if (end == text || !(scale >= 0.001 && scale <= 1000.0)) {
                error_box("Enter scale factor:");
                SetFocus(GetDlgItem(dialog, kScaleField));
                SendDlgItemMessage(dialog, kScaleField, EM_SETSEL, 0, -1);
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            GetDlgItemText(dialog, kSearchField, text, sizeof text);
            int32_t search = 0;
            // The search distance may not exceed the drawing's largest x; with no drawing open the
            // integer range is the limit.
            const int32_t high = cur_krd != nullptr ? cur_krd->max_x : INT32_MAX;
            if (parse_length(text, &search) != 0 || search < 0 || search > high) {
                error_box("Out of range, please reinput");
                SetFocus(GetDlgItem(dialog, kSearchField));
                SendDlgItemMessage(dialog, kSearchField, EM_SETSEL, 0, -1);
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            // Stored only after both fields passed, so a refused entry or a cancelled dialog
            // leaves the earlier choices as they were.
            g_open.scale = scale;
            g_open.search = search;
            g_open.button2 = IsDlgButtonChecked(dialog, kButton2Box) == BST_CHECKED;
            // The reverse of the setup: button 108 is k = 1 and gives justification 4.
            for (int k = 0; k < 3; ++k)
                if (IsDlgButtonChecked(dialog, kJustCentre + k) == BST_CHECKED) g_open.justification = static_cast<int16_t>(3 + k);
            if (cur_settings != nullptr) cur_settings->symbol_scale_2d[0] = cur_settings->symbol_scale_2d[1] = scale;
            return FALSE;
        }
        default: return FALSE;
    }
}

namespace {

// The symbol file dialog: the folder and the file name as chosen (the name keeps its
// spelling, which counts on this file system). false when cancelled.
bool openseg_file_dialog(char* folder, char* name) {
    const std::string title = "Symbol For Insertion";
    // The list of filters must end in two nulls: one is written out here, and the literal adds the
    // other.
    const char filter[] = "Symbols (*.sym)\0*.sym\0";
    char path[kPathSize] = {};
    if (cur_settings != nullptr) std::snprintf(path, sizeof path, "%s", cur_settings->symbol_name_2d);
    // A stored folder index outside 0 to 15 falls back to the first folder, which keeps the array
    // access in bounds.
    const int index = cur_settings != nullptr && cur_settings->symbol_folder >= 0 && cur_settings->symbol_folder < 16
                          ? cur_settings->symbol_folder
                          : 0;
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->frame_window;
    ofn.hInstance = app->host_instance;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    // On a second round the folder chosen last time wins over the one in the settings.
    ofn.lpstrInitialDir = folder[0] != '\0' ? folder : app->symbol_folders[index];
    ofn.lpstrTitle = title.c_str();
    ofn.lpTemplateName = "EDITOPENEX";
    ofn.lpfnHook = &edit_open_hook;
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    if (!GetOpenFileName(&ofn)) return false;
    const char* slash = std::strrchr(path, '/');
    // Either separator may come last: in C:\sym/door.sym the slash does, which gives the folder
    // C:\sym and the name door.sym. Without a separator the folder is empty and the whole path is
    // the name.
    if (const char* b = std::strrchr(path, '\\'); b != nullptr && (slash == nullptr || b > slash)) slash = b;
    const size_t folder_len = slash != nullptr ? static_cast<size_t>(slash - path) : 0;
    std::snprintf(folder, kPathSize, "%.*s", static_cast<int>(folder_len), path);
    std::snprintf(name, kPathSize, "%s", slash != nullptr ? slash + 1 : path);
    return true;
}

const char* open_error_text(int32_t code) {
    switch (code) {
        case -949: return "Symbol does not have a node";
        case -948: return "Too many lines";
        case -947: return "Not enough lines";
        case -946: return "Odd number of lines";
        case -944: return "Break point is not on the line";
        case -943: return "Symbol length is longer than line";
        case -940: return "Out of world limit";
        case -938: return "Unable to place symbol/group";
        default: return "Unable to perform edit operation";
    }
}

}  // namespace

// The menu id selects the joint operation and its error text; 1150 and 1151 keep the
// T-intersection text set above the switch.
int32_t cmd_fix_parallel(int16_t id) {
    int16_t operation = 0;
    const char* failure = "Cannot fix T-intersection";
    switch (id) {
        case 1148: operation = KRO_FIX_CORNER, failure = "Cannot fix corner"; break;
        case 1149: operation = KRO_FIX_CROSS, failure = "Cannot fix cross"; break;
        case 1150: operation = KRO_FIX_OPENT; break;
        case 1151: operation = KRO_FIX_CLOSEDT; break;
        case 1152: operation = KRO_FIX_OPENY, failure = "Cannot fix OPEN-Y"; break;
        // Unknown ids leave before wall_frame changes how the selection is drawn.
        default: return 0;
    }
    wall_frame frame;
    if (frame.list == nullptr) return 0;
    for (;;) {
        sel_result result;
        int32_t c1[2] = {}, c2[2] = {};
        if (select_pick_or_window(frame.list, "", 1, &result, c1, c2) != 0) break;
        const KRO_DD_POINT a{c1[0], c1[1]}, b{c2[0], c2[1]};
        // A failed fix is reported and the command goes on to the next pick; only the pick itself
        // ends the loop.
        if (KroObjFixParLines(frame.list, operation, &a, &b, static_cast<int16_t>(KRO_OBJECT_COLOR)) == KRO_ERROR)
            seg_error(failure);
        assoc_update_modified();
    }
    return 0;
}

// Works in two loops: the outer one chooses and loads a symbol, the inner one inserts it
// repeatedly. Setting again returns to the file dialog, while a cancelled dialog or another
// command ends everything.
int32_t cmd_open_segment(int16_t) {
    wall_frame frame;
    if (frame.list == nullptr) return 0;
    if (g_open.justification != 4 && g_open.justification != 5) g_open.justification = 3;
    char folder[kPathSize] = {}, name[kPathSize] = {};
    for (;;) {
        if (!openseg_file_dialog(folder, name)) return 0;
        const int32_t master = KroLoadSymFile(static_cast<int16_t>(KRO_2D_SYMBOL), folder, name, static_cast<int16_t>(KRO_TRUE));
        // A symbol that does not load brings the dialog back, with folder still holding the last
        // choice.
        if (master == KRO_ERROR || master <= 0) continue;
        if (cur_settings != nullptr) std::snprintf(cur_settings->symbol_name_2d, sizeof cur_settings->symbol_name_2d, "%s", name);
        bool again = false;
        while (!again) {
            sel_result result;
            int32_t c1[2] = {}, c2[2] = {};
            const char* prompt = g_open.button2 ? get_string(3700) : "Select line ";
            if (select_pick_or_window(frame.list, prompt, 0, &result, c1, c2) != 0) {
                // With the button-2 switch on, ending the pick without starting a command means
                // choosing another symbol; otherwise it ends the command.
                if (g_open.button2 && result.command == 0) {
                    again = true;
                    continue;
                }
                return 0;
            }
            seg_point d{};
            const seg_answer got = seg_ask_point(get_string(3701), &d);
            // Esc at the second point drops the line already picked and goes back to the dialog.
            if (got == seg_answer::esc) {
                KroOslClear(frame.list);
                again = true;
                continue;
            }
            if (got != seg_answer::point) return 0;
            KRO_DD_POINT pick{result.x, result.y}, towards{d.x, d.y};
            const int16_t side = g_open.justification == 4 ? KRO_LEFT : (g_open.justification == 5 ? KRO_RIGHT : KRO_CENTER);
            if (KroObjOpenSegment(frame.list, master, &pick, &towards, side) == KRO_ERROR)
                KroPutErrorMsg(open_error_text(KroGetKrErrno()));
            // Emptied after success and failure alike, so the next pick does not include the lines
            // of this one.
            KroOslClear(frame.list);
        }
    }
}

int32_t cmd_close_segment(int16_t) {
    wall_frame frame;
    if (frame.list == nullptr) return 0;
    for (;;) {
        sel_result result;
        int32_t c1[2] = {}, c2[2] = {};
        if (select_pick_or_window(frame.list, "", 1, &result, c1, c2) != 0) break;
        if (KroObjCloseSegment(frame.list, static_cast<int16_t>(KRO_OBJECT_COLOR)) != KRO_OK)
            seg_error("Cannot do EDIT-CLOSE");
    }
    return 0;
}

// Picks with seg_pick_object and leaves the frame's list unused, so unlike the other commands it
// does not test the list for null.
int32_t cmd_delete_segment(int16_t) {
    wall_frame frame;
    for (;;) {
        seg_object o;
        seg_point at{};
        const seg_answer a = seg_pick_object(get_string(3776), static_cast<int16_t>(KRO_SEL2D_LINESETS), &o, &at);
        // A click that hit nothing asks again, while Esc, undo or another command ends the loop.
        if (a == seg_answer::none) continue;
        if (a != seg_answer::point) break;
        if (o.kind != KIND_LINESET) {
            KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            continue;
        }
        const int k = seg_nearest_segment(o.verts, at);
        if (k < 0) continue;
        int16_t count = 0;
        int32_t first = 0, second = 0;
        // seg_nearest_segment counts from 0 and the delete call from 1, so k = 0 deletes segment
        // 1.
        KroEditDeleteSegment(o.id, static_cast<int16_t>(k + 1), &count, &first, &second,
                             static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    return 0;
}
