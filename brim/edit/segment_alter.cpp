// The wall segment commands: fixing double-line corners and joints, opening a segment
// for a door or window, closing and deleting segments.
#include "edit/segment_alter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/api_accessors.h"
#include "api/api_messages.h"
#include "edit/edit_interface.h"
#include "draw/segment_objects.h"
#include "core/app_record.h"
#include "core/context_fields.h"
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
#include "core/dialog_centre.h"
#include "core/status.h"
#include "symbols/preview.h"
#include "symbols/symbol_dialogs.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_find.h"
#include "draw/segment_pick.h"
#include "display/draw_interface.h"
#include "geometry/data_records.h"
#include "geometry/segment_trim.h"
#include "kro_constants.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// Returned by delete_segment_apply when it refuses or cannot finish; it lies well apart from the
// useful answers 0, 1 and 2, which count the pieces left.
constexpr int16_t kFail = -99;

// The vertices a to b (from 1) of a line set as a new line set's points: leading pen-up
// moves dropped (the piece starts at the first vertex followed by a drawn segment), and
// a last vertex reached by a pen-up move dropped. Empty when nothing is drawn.
std::vector<trim_vertex> piece_of(const std::vector<trim_vertex>& v, int a, int b) {
    std::vector<trim_vertex> out;
    // Vertices count from 1 but the vector from 0, so v[first] is the vertex after number first.
    // With a = 2, b = 5 and vertices 3 and 5 reached pen-up, first stops at 3, because vertex 4 is
    // drawn; vertex 5 is dropped at the end and the piece is 3 to 4.
    int first = a;
    while (first < b && v[static_cast<size_t>(first)].pen != kPenDraw) ++first;  // v[first] is vertex first + 1
    if (first >= b) return out;
    // The start vertex loses its own pen state: whatever drew up to it belongs to the part cut
    // away, so the piece opens with a move.
    out.push_back({v[static_cast<size_t>(first - 1)].p, kPenMove});
    // Pen-up moves between drawn segments are copied with their pens, so one piece may still hold
    // several separate strokes.
    for (int i = first + 1; i <= b; ++i) out.push_back(v[static_cast<size_t>(i - 1)]);
    while (out.size() >= 2 && out.back().pen != kPenDraw) out.pop_back();
    if (out.size() < 2) out.clear();
    return out;
}

}  // namespace

// Rebuilds the line set as up to two new ones without segment n, which joins vertices n and n + 1.
// Returns the number of pieces (0 when the whole object went) or kFail; first and second get the
// new ids, 0 where there is none. On an early refusal they are left untouched, so a caller must
// look at the result before reading them.
int16_t delete_segment_apply(object_id id, int16_t n, int32_t* first, int32_t* second, int16_t mode) {
    seg_object o;
    if (!seg_object_read(id, &o) || o.kind != KIND_LINESET) return kFail;
    const int v = static_cast<int>(o.verts.size());
    // A line set of v vertices has v - 1 segments, so n = v is already out of range.
    if (n < 1 || n >= v) return kFail;
    *first = 0;
    *second = 0;
    std::vector<std::vector<trim_vertex>> pieces;
    // With two vertices the one segment is the whole object, so there are no pieces and the object
    // is deleted further down.
    if (v >= 3) {
        if (n == 1) {
            pieces.push_back(piece_of(o.verts, 2, v));
        } else if (n == v - 1) {
            pieces.push_back(piece_of(o.verts, 1, n));
        } else {
            // A middle segment leaves both sides: with five vertices and n = 2 the pieces are
            // vertices 1 to 2 and 3 to 5. The end cases above stay apart because one side would be
            // a single vertex.
            pieces.push_back(piece_of(o.verts, 1, n));
            pieces.push_back(piece_of(o.verts, n + 1, v));
        }
    }
    // A side made up of pen-up moves alone comes back empty from piece_of and must not become an
    // object, so even a middle segment can leave one piece or none.
    std::vector<std::vector<trim_vertex>> drawn;
    for (auto& p : pieces)
        if (!p.empty()) drawn.push_back(p);
    // The pieces are made from pen and points alone, so a keyed line set loses its attributes; the
    // message is left out when nothing remains to have lost them.
    if (o.keyed && !drawn.empty()) seg_error("Database attributes have been removed from lines in this operation.");
    // Every exit from here on must close this group, so that one Undo brings back the line set and
    // takes away the pieces together.
    undo_begin_group();
    KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
    std::vector<object_id> made;
    for (const auto& p : drawn) {
        // The pieces are made while the old line set still exists, which is what lets a failure on
        // the second piece be rolled back to the start.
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
    // Nothing takes the object's place here, so it is flagged as deleted directly; it was already
    // erased from the screen above.
    if (made.empty()) {
        obj_set_flag(id, OBJ_DELETED, 1);
        undo_end_group();
        return 0;
    }
    // The first piece stands in for the old line set, which goes with this call; it must come
    // after all pieces are made, since there is no way back to the old object in the code below.
    osl_replace_and_delete(id, made[0], 0);
    undo_end_group();
    KroEditDraw(made[0], mode);
    *first = made[0];
    if (made.size() > 1) {
        *second = made[1];
        // The replacement above covers one new id, so the second piece has to be added to the list
        // by a call of its own.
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
    // The list can come back null; commands that select into it test for that first and leave, and
    // the destructor still restores the highlight.
    wall_frame() : list(KroCreateLocalOsl(static_cast<int32_t>(KRO_OBJECT_COLOR), nullptr, 0)) {
        KroObjDraw(nullptr, static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    // Runs on every way out of a command, so the early returns in the loops need no clean-up of
    // their own.
    ~wall_frame() {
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
    int16_t justification = 3;
    double scale = 1.0;
    // 0 means not set yet; cmd_open_segment replaces it with the default before the dialog shows
    // it.
    int32_t search = 0;
    bool button2 = false;
};
open_choices g_open;

// The search distance a run starts with, and takes again when it was set below one unit
// (a window of no size finds no wall): one foot, which reaches both lines of a usual wall
// from a pick on either, within the drawing's limits.
int32_t default_search_distance() {
    const double foot = 12.0 * ctx_points_per_unit() * ctx_paper_scale();
    const double high = cur_krd != nullptr ? cur_krd->max_x : 2147483647.0;
    // The lower bound keeps a tiny scale from rounding to nothing: 0.3 becomes 0 and is lifted to
    // 1. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return static_cast<int32_t>(std::clamp(std::round(foot), 1.0, std::max(1.0, high)));
}

// What the dialog's hook tells the loop that shows it: the folder was changed (shown
// again there) or a symbol of the drawing was picked (shown again with its name).
struct open_dialog_state {
    bool folder_changed = false;
    bool painted = false;
    char picked[kPathSize] = {};
};
// Kept at file level because the hook is a plain callback and openseg_file_dialog reads the
// answers after the dialog has closed.
open_dialog_state g_open_dialog;

// The radio groups are addressed as first id plus index, so the ids within a group must stay
// consecutive in the dialog template: 107 to 109 here, 127 to 129, 131 to 132 and 134 to 135
// below.
constexpr int kJustCentre = 107;
constexpr int kLoadedList = 119;
constexpr int kKeyModeFirst = 127;
constexpr int kScreenModeFirst = 131;
constexpr int kAssignFirst = 134;
constexpr int kScaleField = 136;
constexpr int kSearchField = 137;
constexpr int kFindButton = 1039;
constexpr int kButton2Box = 1041;
constexpr int kPreview = 1080;
constexpr int kFolderCombo = 1138;
// The number of entries of app->symbol_folders that are offered; the position in the combo box
// serves as the folder index.
constexpr int kSymbolFolders = 16;

bool has_attribute_database() { return cur_settings != nullptr && cur_settings->db_name[0] != '\0'; }

// The index of the checked button in a group, or -1 when none is checked, which edit_open_store
// takes as "leave the setting as it is".
int16_t checked_of(HWND dialog, int first, int count) {
    for (int k = 0; k < count; ++k)
        if (IsDlgButtonChecked(dialog, first + k) == BST_CHECKED) return static_cast<int16_t>(k);
    return -1;
}

// The scale and the search distance checked; a field that fails is selected and false
// comes back. Nothing is stored.
bool edit_open_check_fields(HWND dialog, double* scale, int32_t* search) {
    char text[64] = {};
    GetDlgItemText(dialog, kScaleField, text, sizeof text);
    char* end = nullptr;
    *scale = std::strtod(text, &end);
    // Text that does not start with a number leaves end at text. The range is tested in the
    // negated form so that "nan", which strtod accepts, fails as well.
    if (end == text || !(*scale >= 0.001 && *scale <= 1000.0)) {
        error_box("Enter scale factor:");
        SetFocus(GetDlgItem(dialog, kScaleField));
        SendDlgItemMessage(dialog, kScaleField, EM_SETSEL, 0, -1);
        return false;
    }
    GetDlgItemText(dialog, kSearchField, text, sizeof text);
    const int32_t high = cur_krd != nullptr ? cur_krd->max_x : INT32_MAX;
    // The upper limit is the drawing's max_x, or the largest 32-bit value when no drawing is open.
    // 0 passes here.
    if (parse_length(text, search) != 0 || *search < 0 || *search > high) {
        error_box("Out of range, please reinput");
        SetFocus(GetDlgItem(dialog, kSearchField));
        SendDlgItemMessage(dialog, kSearchField, EM_SETSEL, 0, -1);
        return false;
    }
    return true;
}

// The accepted values go to the choices and the settings.
void edit_open_store(HWND dialog, double scale, int32_t search) {
    g_open.scale = scale;
    g_open.search = search;
    g_open.button2 = IsDlgButtonChecked(dialog, kButton2Box) == BST_CHECKED;
    const int16_t just = checked_of(dialog, kJustCentre, 3);
    const int16_t before = g_open.justification;
    // Button index 0, 1 or 2 becomes 3, 4 or 5, the numbering that cmd_open_segment turns into
    // centre, left or right.
    if (just >= 0) g_open.justification = static_cast<int16_t>(3 + just);
    if (cur_settings == nullptr) return;
    // The dialog has one scale field, so both factors get the same value.
    cur_settings->symbol_scale_2d[0] = cur_settings->symbol_scale_2d[1] = scale;
    const int16_t key_mode = checked_of(dialog, kKeyModeFirst, 3);
    const int16_t screen_mode = checked_of(dialog, kScreenModeFirst, 2);
    const int16_t assign = checked_of(dialog, kAssignFirst, 2);
    if (key_mode >= 0) cur_settings->db_key_assignment = key_mode;
    if (screen_mode >= 0) cur_settings->db_screen_mode = screen_mode;
    if (assign >= 0) cur_settings->assign_attributes = assign;
    // The status display is redrawn just for a changed justification; the comparison needs the old
    // value, taken before the store above.
    if (g_open.justification != before) status_refresh_all();
}

// The folder box and the list of the drawing's 2D symbols.
void edit_open_fill_lists(HWND dialog) {
    for (int i = 0; i < kSymbolFolders; ++i)
        SendDlgItemMessage(dialog, kFolderCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(app->symbol_folders[i]));
    // The selection index is read back as a folder index in the hook, so the box must keep the
    // order in which the folders were added.
    SendDlgItemMessage(dialog, kFolderCombo, CB_SETCURSEL, static_cast<WPARAM>(sym_active_folder_index()), 0);
    if (KroMstrScanInit(static_cast<int16_t>(KRO_2D_SYMBOL)) != KRO_OK) return;
    for (int32_t id = KroMstrScan(); id != KRO_ERROR; id = KroMstrScan()) {
        char symbol[kSymNameMax + 1];
        if (KroMasterName(id, symbol) == KRO_OK && symbol[0] != '\0')
            SendDlgItemMessage(dialog, kLoadedList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(symbol));
    }
}

// The file chosen in the dialog previewed, when its base name can be a symbol's.
void edit_open_preview(HWND dialog, const char* path) {
    const char* base = std::strrchr(path, '/');
    base = base != nullptr ? base + 1 : path;
    const char* dot = std::strrchr(base, '.');
    const size_t len = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
    // The length is counted without the extension: "door36.sym" gives 6 and is previewed. An empty
    // base name or one above 8 characters leaves the preview as it is.
    if (len == 0 || len > 8) return;
    preview_symbol_2d(dialog, kPreview, path);
}

}  // namespace

// The hook gets the messages of the template's child dialog, so the file dialog itself is its
// parent, to which button texts, file names and closing commands are sent. It fills the fields
// from g_open, checks and stores them on acceptance, and leaves its reasons for closing in
// g_open_dialog for openseg_file_dialog.
extern "C" UINT_PTR CALLBACK edit_open_hook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            SendMessage(GetParent(dialog), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>("Insert"));
            edit_open_fill_lists(dialog);
            CheckRadioButton(dialog, kJustCentre, kJustCentre + 2, kJustCentre + (g_open.justification - 3));
            if (cur_settings != nullptr) {
                // Without an attribute database the key mode buttons start unchecked; checked_of
                // then gives -1 and the stored mode survives Insert.
                if (has_attribute_database())
                    CheckRadioButton(dialog, kKeyModeFirst, kKeyModeFirst + 2,
                                     kKeyModeFirst + std::clamp<int>(cur_settings->db_key_assignment, 0, 2));
                CheckRadioButton(dialog, kScreenModeFirst, kScreenModeFirst + 1,
                                 kScreenModeFirst + (cur_settings->db_screen_mode != 0 ? 1 : 0));
                CheckRadioButton(dialog, kAssignFirst, kAssignFirst + 1,
                                 kAssignFirst + (cur_settings->assign_attributes != 0 ? 1 : 0));
            }
            char text[64];
            std::snprintf(text, sizeof text, "%.4f", g_open.scale);
            SetDlgItemText(dialog, kScaleField, text);
            format_length(g_open.search, text);
            SetDlgItemText(dialog, kSearchField, text);
            CheckDlgButton(dialog, kButton2Box, g_open.button2 ? BST_CHECKED : BST_UNCHECKED);
            // Reset for each showing, because the dialog may be opened several times in one
            // command and its preview starts anew each time.
            g_open_dialog.painted = false;
            return TRUE;
        }
        case WM_PAINT:
            // The first paint shows the current symbol, before any file is selected.
            if (!g_open_dialog.painted) {
                g_open_dialog.painted = true;
                if (!app->mode_3d && cur_settings != nullptr && cur_settings->symbol_name_2d[0] != '\0') {
                    char folder[kPathSize] = {};
                    SendMessage(GetParent(dialog), CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
                    const std::string path = folder[0] != '\0'
                                                 ? std::string(folder) + "/" + cur_settings->symbol_name_2d
                                                 : std::string(cur_settings->symbol_name_2d);
                    edit_open_preview(dialog, path.c_str());
                }
            }
            // FALSE lets the dialog go on with its normal painting.
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wparam) == kFolderCombo && HIWORD(wparam) == CBN_SELCHANGE) {
                const LRESULT sel = SendDlgItemMessage(dialog, kFolderCombo, CB_GETCURSEL, 0, 0);
                // Choosing the folder already active must not close and reopen the dialog.
                if (sel >= 0 && sel < kSymbolFolders && sel != sym_active_folder_index()) {
                    if (cur_settings != nullptr) cur_settings->symbol_folder = static_cast<int16_t>(sel);
                    g_open_dialog.folder_changed = true;
                    // The dialog is closed as if cancelled, since its start folder is given when
                    // it opens; folder_changed tells this apart from a real Cancel.
                    PostMessage(GetParent(dialog), WM_COMMAND, IDCANCEL, 0);
                }
                return TRUE;
            }
            if (LOWORD(wparam) == kLoadedList && (HIWORD(wparam) == LBN_SELCHANGE || HIWORD(wparam) == LBN_DBLCLK)) {
                const LRESULT sel = SendDlgItemMessage(dialog, kLoadedList, LB_GETCURSEL, 0, 0);
                if (sel >= 0) {
                    SendDlgItemMessage(dialog, kLoadedList, LB_GETTEXT, static_cast<WPARAM>(sel),
                                       reinterpret_cast<LPARAM>(g_open_dialog.picked));
                    // Closed as a cancel too; the non-empty name in picked makes the loop open it
                    // again with that name filled in.
                    PostMessage(GetParent(dialog), WM_COMMAND, IDCANCEL, 0);
                }
                return TRUE;
            }
            if (LOWORD(wparam) == kFindButton && HIWORD(wparam) == BN_CLICKED) {
                // The found path goes into the name field and is taken as on Insert, which
                // checks the fields first.
                double scale = 0;
                int32_t search = 0;
                if (!edit_open_check_fields(dialog, &scale, &search)) return TRUE;
                std::string filter, pattern, def_ext;
                sym_dialog_filter(2, &filter, &pattern, &def_ext);
                char found[kPathSize];
                if (sym_find_dialog(dialog, pattern.c_str(), found) == 1) {
                    SendMessage(GetParent(dialog), CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(found));
                    PostMessage(GetParent(dialog), WM_COMMAND, IDOK, 0);
                }
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            if (n->hdr.code == CDN_INITDONE) {
                center_dialog(GetParent(dialog));
                return FALSE;
            }
            if (n->hdr.code == CDN_SELCHANGE) {
                char path[kPathSize] = {};
                SendMessage(GetParent(dialog), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
                edit_open_preview(dialog, path);
                return FALSE;
            }
            if (n->hdr.code != CDN_FILEOK) return FALSE;
            double scale = 0;
            int32_t search = 0;
            if (!edit_open_check_fields(dialog, &scale, &search)) {
                // For a dialog procedure the answer to a notification goes through DWLP_MSGRESULT;
                // a non-zero value there, with TRUE returned, keeps the file dialog open so the
                // selected field can be corrected.
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            // Reached after both fields pass, so a cancelled dialog changes none of the stored
            // choices.
            edit_open_store(dialog, scale, search);
            return FALSE;
        }
        default: return FALSE;
    }
}

namespace {

// The symbol file dialog: the folder and the file name as chosen (the name keeps its
// spelling, which counts on this file system). Shown again in another symbol folder when
// the user changes it, and with a symbol's name when one of the drawing's is picked.
// false when cancelled.
bool openseg_file_dialog(char* folder, char* name) {
    const std::string title = "Symbol For Insertion";
    // The filter is a list of zero-ended strings closed by an empty one; the written zero plus the
    // literal's own make that ending.
    const char filter[] = "Symbols (*.sym)\0*.sym\0";
    char initial[kPathSize] = {};
    if (cur_settings != nullptr) std::snprintf(initial, sizeof initial, "%s", cur_settings->symbol_name_2d);
    // The folder of the last accepted file wins over the active symbol folder, so a second showing
    // in the same command opens where the user left off.
    std::string start = folder[0] != '\0' ? folder : app->symbol_folders[sym_active_folder_index()];
    for (;;) {
        char path[kPathSize] = {};
        std::snprintf(path, sizeof path, "%s", initial);
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = app->frame_window;
        ofn.hInstance = app->host_instance;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrInitialDir = start.c_str();
        ofn.lpstrTitle = title.c_str();
        ofn.lpTemplateName = "EDITOPENEX";
        ofn.lpfnHook = &edit_open_hook;
        ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                    OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        // Both answers are cleared before each showing; a left-over one would turn a real Cancel
        // into another round.
        g_open_dialog.folder_changed = false;
        g_open_dialog.picked[0] = '\0';
        if (GetOpenFileName(&ofn)) {
            const char* slash = std::strrchr(path, '/');
            // Either kind of separator may end the folder part, and the later of the two counts.
            if (const char* b = std::strrchr(path, '\\'); b != nullptr && (slash == nullptr || b > slash)) slash = b;
            const size_t folder_len = slash != nullptr ? static_cast<size_t>(slash - path) : 0;
            // The separator itself is dropped: "parts/door.sym" gives folder "parts" and name
            // "door.sym". A path without one gives an empty folder.
            std::snprintf(folder, kPathSize, "%.*s", static_cast<int>(folder_len), path);
            std::snprintf(name, kPathSize, "%s", slash != nullptr ? slash + 1 : path);
            return true;
        }
        if (g_open_dialog.folder_changed) {
            start = app->symbol_folders[sym_active_folder_index()];
            continue;
        }
        if (g_open_dialog.picked[0] != '\0') {
            std::snprintf(initial, sizeof initial, "%s", g_open_dialog.picked);
            continue;
        }
        return false;
    }
}

// Words for the error number left by a failed KroObjOpenSegment; numbers not listed get the
// general message.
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

int32_t cmd_fix_parallel(int16_t id) {
    int16_t operation = 0;
    // Starts as the message for the two T operations, 1150 and 1151, which therefore set no text;
    // the other commands replace it.
    const char* failure = "Cannot fix T-intersection";
    switch (id) {
        case 1148: operation = KRO_FIX_CORNER, failure = "Cannot fix corner"; break;
        case 1149: operation = KRO_FIX_CROSS, failure = "Cannot fix cross"; break;
        case 1150: operation = KRO_FIX_OPENT; break;
        case 1151: operation = KRO_FIX_CLOSEDT; break;
        case 1152: operation = KRO_FIX_OPENY, failure = "Cannot fix OPEN-Y"; break;
        // An unknown command leaves before the frame is made, so the current selection is not
        // redrawn.
        default: return 0;
    }
    wall_frame frame;
    if (frame.list == nullptr) return 0;
    for (;;) {
        sel_result result;
        int32_t c1[2] = {}, c2[2] = {};
        if (select_pick_or_window(frame.list, "", 1, &result, c1, c2) != 0) break;
        const KRO_DD_POINT a{c1[0], c1[1]}, b{c2[0], c2[1]};
        // A failed fix is reported and the loop asks again; the command ends when the selection
        // gives a non-zero result.
        if (KroObjFixParLines(frame.list, operation, &a, &b, static_cast<int16_t>(KRO_OBJECT_COLOR)) == KRO_ERROR)
            seg_error(failure);
        assoc_update_modified();
    }
    return 0;
}

int16_t open_segment_justification() { return g_open.justification; }

// Two nested loops: the outer one shows the dialog and loads the symbol, the inner one places that
// symbol again and again, each time from a wall pick and a second point for the direction. The
// command ends when the dialog is cancelled or an answer is neither a point nor a step back to the
// dialog.
int32_t cmd_open_segment(int16_t) {
    wall_frame frame;
    if (frame.list == nullptr) return 0;
    if (g_open.justification != 4 && g_open.justification != 5) g_open.justification = 3;
    if (g_open.search < 1) g_open.search = default_search_distance();
    // Declared outside the loop so that the folder carries over from one showing of the dialog to
    // the next.
    char folder[kPathSize] = {}, name[kPathSize] = {};
    for (;;) {
        if (!openseg_file_dialog(folder, name)) return 0;
        const int32_t master = KroLoadSymFile(static_cast<int16_t>(KRO_2D_SYMBOL), folder, name, static_cast<int16_t>(KRO_TRUE));
        // A file that does not load brings the dialog back; its name is not stored as the current
        // symbol.
        if (master == KRO_ERROR || master <= 0) continue;
        if (cur_settings != nullptr) std::snprintf(cur_settings->symbol_name_2d, sizeof cur_settings->symbol_name_2d, "%s", name);
        bool again = false;
        while (!again) {
            sel_result result;
            int32_t c1[2] = {}, c2[2] = {};
            const char* prompt = g_open.button2 ? get_string(3700) : "Select line ";
            if (select_pick_or_window(frame.list, prompt, 0, &result, c1, c2) != 0) {
                // With the button-2 switch on, ending the selection without a command leads back
                // to the dialog for another symbol; otherwise it ends the command.
                if (g_open.button2 && result.command == 0) {
                    again = true;
                    continue;
                }
                return 0;
            }
            seg_point d{};
            const seg_answer got = seg_ask_point(get_string(3701), &d);
            if (got == seg_answer::esc) {
                // The wall already picked must go from the list, or it would still be there when
                // the next symbol is placed.
                KroOslClear(frame.list);
                again = true;
                continue;
            }
            if (got != seg_answer::point) return 0;
            KRO_DD_POINT pick{result.x, result.y}, towards{d.x, d.y};
            const int16_t side = g_open.justification == 4 ? KRO_LEFT : (g_open.justification == 5 ? KRO_RIGHT : KRO_CENTER);
            // After a failure the inner loop goes on with the same symbol, so the user can pick
            // again without the dialog.
            if (KroObjOpenSegment(frame.list, master, &pick, &towards, side) == KRO_ERROR)
                KroPutErrorMsg(open_error_text(KroGetKrErrno()));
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

int32_t cmd_delete_segment(int16_t) {
    // Made here for its effect on the display of the current selection; its list is not used, so a
    // null one needs no test.
    wall_frame frame;
    for (;;) {
        seg_object o;
        seg_point at{};
        const seg_answer a = seg_pick_object(get_string(3776), static_cast<int16_t>(KRO_SEL2D_LINESETS), &o, &at);
        // No object at the pick asks again, while any other answer that is not a point ends the
        // command.
        if (a == seg_answer::none) continue;
        if (a != seg_answer::point) break;
        if (o.kind != KIND_LINESET) {
            // Another kind of object is drawn back in its own colour before the next pick.
            KroEditDraw(o.id, static_cast<int16_t>(KRO_OBJECT_COLOR));
            continue;
        }
        const int k = seg_nearest_segment(o.verts, at);
        if (k < 0) continue;
        int16_t count = 0;
        int32_t first = 0, second = 0;
        // The nearest segment counts from 0 and the call from 1, so k = 0 is passed as segment 1.
        // The count and the new ids must be received but are not needed here.
        KroEditDeleteSegment(o.id, static_cast<int16_t>(k + 1), &count, &first, &second,
                             static_cast<int16_t>(KRO_OBJECT_COLOR));
    }
    return 0;
}
