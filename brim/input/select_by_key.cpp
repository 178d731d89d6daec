// Selection by database key, by a key file and by SQL: three tools of the selection bar
// that select the objects whose keys, or whose ids an SQL statement gives, are asked for.
//
// The SQL statement goes to the attribute library unchanged: the library runs it on a
// connection that only reads and refuses any statement but one SELECT, so the selection
// can never change the database.
#include "input/select_by_key.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/key_poll.h"
#include "core/memory.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "core/wait_cursor.h"
#include "display/drawers.h"
#include "input/idle_select.h"
#include "input/select2d.h"
#include "input/select3d.h"
#include "input/select_record.h"
#include "input/select_tools.h"
#include "kro_constants.h"
#include "kr/driver.h"
#include "kro_records.h"
#include "lumerk.h"
#include "pellor/pellor.h"
#include "store/osl.h"
#include "store/store.h"

namespace {

// Selects objects by database key, from a key list dialog, from a key file or from the ids an SQL
// statement returns. The three ways share one order: check that the drawing has a database, read
// Shift and Ctrl into sel_state, empty the selection when neither applies, then pass the objects
// found to sel_key_toggle, which adds or removes them according to sel_state. The selection is
// emptied late, so a refusal or a cancelled dialog leaves it as it was. seltool_db_run starts the
// tool asked for, with the selection tools switched off around it.
constexpr int kKeyList = 101;
// Upper limit of the lines taken from one dialog; it sizes the index array in take_chosen_lines
// and is passed to the list box along with it.
constexpr int kMaxChosen = 4096;
constexpr int kLineMax = 80;

// The key text of the last line chosen in the key dialog.
std::string g_last_key;
// The folder of the last key file.
std::string g_key_folder;
// The statement box's buffer while it runs.

bool has_keys() {
    // The key tools need a named drawing as well as both the pp file and the database name in its
    // settings; one empty name is enough to refuse.
    return cur_krd != nullptr && cur_settings != nullptr && cur_krd->file_name[0] != '\0' &&
           cur_settings->pp_file_name[0] != '\0' && cur_settings->db_name[0] != '\0';
}

int key_length() {
    const int k = cur_settings != nullptr ? cur_settings->db_key_length : 0;
    // Lengths outside 1 to 255 count as 0, which keeps a key and its terminator within the 256
    // byte buffers used here.
    return k > 0 && k < 256 ? k : 0;
}

// The object's key as the selection compares it, or "" when it has none.
std::string key_of(const object_header* h) {
    if (!(h->app_flags & APP_DB_KEY)) return "";
    char key[256] = {};
    obj_db_key_copy(h, key);
    return key;
}

// Shift adds, Ctrl removes, when the user confirms.
void sel_modifier_keys() {
    // The high bit of GetKeyState tells that the key is down. Shift wins when both are held, so
    // add and remove are never set together here.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    sel_state.add = shift ? 1 : 0;
    sel_state.remove = !shift && control ? 1 : 0;
}

bool replace_mode() { return !sel_state.add && !sel_state.remove; }

// The clearing is passed to the recorder before the list is emptied. The command number matters in
// 2D alone, as the 3D call takes none.
void empty_selection(int16_t command) {
    sel_record_clear(osl_current_selection());
    if (app->mode_3d) {
        osl_clear3d();
    } else {
        osl_unhighlight_clear(osl_current_selection(), command);
    }
}

// The program mode's page kind: 0 in 2D, 10000 in 3D.
bool of_program_mode(const object_header* h) { return app->mode_3d ? h->page_kind >= 10000 : h->page_kind < 10000; }

// Fills the list with the objects of the current mode that carry a key. A line is the key padded
// to 40 characters, a tab and the object id; take_chosen_lines reads the id back from behind the
// tab, so the two must agree on this form.
void fill_key_list(HWND dialog) {
    const int tab = 170;
    SendDlgItemMessage(dialog, kKeyList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    walk_filter_selectable(1);
    // Makes the walk start from the beginning instead of going on from an earlier one.
    app->walk_restart = 1;
    object_header* h = nullptr;
    // A user abort ends the walk early and leaves the list with the lines added so far.
    while (KroAbort(KRO_TRUE) != KRO_YES && obj_walk_next(&h, 0) == 0 && h != nullptr) {
        if (!(h->app_flags & APP_DB_KEY) || !of_program_mode(h)) continue;
        char line[320];
        std::snprintf(line, sizeof line, "%-40s\t%ld", key_of(h).c_str(), static_cast<long>(h->segid));
        SendDlgItemMessage(dialog, kKeyList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
}

void take_chosen_lines(HWND dialog) {
    sel_modifier_keys();
    // Must follow sel_modifier_keys, which sets the flags replace_mode tests, and precede the
    // loop, which would otherwise have its additions wiped.
    if (replace_mode()) empty_selection(412);
    int chosen[kMaxChosen];
    const auto n = static_cast<int>(
        SendDlgItemMessage(dialog, kKeyList, LB_GETSELITEMS, kMaxChosen, reinterpret_cast<LPARAM>(chosen)));
    // A failed LB_GETSELITEMS gives -1, so the loop does not run.
    for (int i = 0; i < n; ++i) {
        char line[320] = {};
        SendDlgItemMessage(dialog, kKeyList, LB_GETTEXT, static_cast<WPARAM>(chosen[i]), reinterpret_cast<LPARAM>(line));
        char* tab = std::strchr(line, '\t');
        if (tab == nullptr) continue;
        *tab = '\0';
        std::string key = line;
        while (!key.empty() && key.back() == ' ') key.pop_back();
        // Set before the object is looked up: select_by_key_dialog takes a non-empty key as the
        // sign that something was chosen, even if the object is gone.
        g_last_key = key;
        const auto id = static_cast<int32_t>(std::strtol(tab + 1, nullptr, 10));
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0) continue;
        osl* selection = osl_current_selection();
        const bool selected = selection != nullptr && osl_find(selection, id, -1) == 1;
        // Passes on just those objects whose state has to change: selected ones when removing,
        // unselected ones otherwise. This keeps an object from being added twice.
        if (sel_state.remove ? selected : !selected) sel_key_toggle(h);
    }
}

// Shows a message and the text after it in an OK and Cancel box: false on Cancel.
bool go_on_after(int message, const std::string& text) {
    const std::string shown = std::string(get_string(message)) + text;
    return MessageBox(app->frame_window, shown.c_str(), get_string(1149), MB_OKCANCEL | MB_ICONSTOP | MB_TASKMODAL) !=
           IDCANCEL;
}

}  // namespace

// Does not look at whether the object is selected: sel_state.remove alone decides between removing
// and adding, so callers that need to avoid duplicates check first. The object is redrawn at once,
// in 3D for types above 99.
void sel_key_toggle(const object_header* record) {
    osl* selection = osl_current_selection();
    if (record == nullptr || selection == nullptr) return;
    const int32_t id = record->segid;
    const bool in_3d = record->type > 99;
    KRO_OSL_OBJECT item{};
    item.sid = id;
    if (sel_state.remove) {
        osl_remove(selection, &item);
        // As a redraw colours it.
        if (in_3d) draw_obj_3d_by_id(id, -1); else draw_obj_2d_by_id(id, -1);
    } else {
        osl_add(selection, &item, 0);
        if (in_3d) draw_obj_3d_by_id(id, app->highlight_color); else draw_obj_2d_by_id(id, app->highlight_color);
    }
    app->selection_changed = 1;
}

// Reads fixed columns: the key fills the first key_length characters, one separator is skipped and
// the number follows. With a length of 8, "PUMP1   ;1234" gives the key "PUMP1" and the object
// 1234. The key buffer must hold 256 bytes.
bool keyfile_line(const char* line, int key_length, char* key, int32_t* object) {
    *object = 0;
    const size_t length = std::strlen(line);
    size_t k = 0;
    while (k < static_cast<size_t>(key_length) && k < length && line[k] != '\n' && line[k] != '\r') ++k;
    std::string text(line, k);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::snprintf(key, 256, "%s", text.c_str());
    // The line ended within or right after the key columns, so there is no number; that is valid
    // and leaves the object at 0.
    if (length <= static_cast<size_t>(key_length) || k < static_cast<size_t>(key_length)) return true;
    std::string number(line + key_length + 1 > line + length ? line + length : line + key_length + 1);
    const size_t end = number.find_first_of("\r\n");
    if (end != std::string::npos) number.resize(end);
    if (number.size() > 14) number.resize(14);
    while (!number.empty() && number.back() == ' ') number.pop_back();
    size_t start = 0;
    while (start < number.size() && number[start] == ' ') ++start;
    number = number.substr(start);
    if (number.empty()) return true;
    // The number becomes a 32-bit id only when it is one.
    errno = 0;
    char* stop = nullptr;
    const long long value = std::strtoll(number.c_str(), &stop, 10);
    // The whole rest must be a number: "12x" is refused because stop is not at the end, and
    // 3000000000 because it exceeds 32 bits.
    if (errno != 0 || *stop != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    *object = static_cast<int32_t>(value);
    return true;
}

int16_t select_by_key_dialog() {
    if (!has_keys()) {
        error_box(get_string(2550));
        return -98;
    }
    // Cleared so that a key left from an earlier run cannot pass for a choice made in this one.
    g_last_key.clear();
    const INT_PTR result = DialogBoxParam(app->host_instance, "KEYLIST", app->frame_window, Select2dByKeyDlgProc, 0);
    if (result != IDOK || g_last_key.empty()) return -98;
    app->selection_changed = 1;
    sel_menu_refresh();
    return 0;
}

extern "C" INT_PTR CALLBACK Select2dByKeyDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            fill_key_list(dialog);
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDOK: {
                    const auto count = SendDlgItemMessage(dialog, kKeyList, LB_GETSELCOUNT, 0, 0);
                    // OK with no line chosen still acts: without Shift or Ctrl it empties the
                    // selection. The dialog then ends as cancelled, so the caller reports -98.
                    if (count <= 0) {
                        sel_modifier_keys();
                        if (replace_mode()) empty_selection(412);
                        EndDialog(dialog, IDCANCEL);
                        return TRUE;
                    }
                    take_chosen_lines(dialog);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                default: break;
            }
            break;
        default: break;
    }
    return FALSE;
}

int16_t keyfile_dialog(char* path, HWND owner) {
    char file[260] = {};
    // The filter is a pair of texts, each ended by a NUL, with one more NUL closing the list. The
    // NULs are appended as characters because a C string would stop at the first.
    std::string filter = std::string(get_string(1737)) + '\0' + std::string(get_string(1837)).c_str() + '\0' + '\0';
    // Starts in the folder of the last key file, or in the database folder until one has been
    // chosen.
    const std::string folder = !g_key_folder.empty() ? g_key_folder : std::string(app->database_folder);
    const std::string title = get_string(2123);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "key";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileName(&ofn)) return 0;
    // The chosen name gets the extension ".key" in place of its own.
    std::string chosen = file;
    const size_t slash = chosen.find_last_of("/\\");
    const size_t dot = chosen.find_last_of('.');
    // A dot counts as an extension just behind the last slash. "parts.txt" becomes "parts.key",
    // while in "job.v2\parts" the dot belongs to the folder and the name becomes
    // "job.v2\parts.key".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) chosen.resize(dot);
    chosen += ".key";
    str_copy_n(path, chosen.c_str(), 260);
    return 1;
}

int16_t select_by_key_file() {
    if (!has_keys()) {
        error_box(get_string(2550));
        return -98;
    }
    HWND owner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    FILE* in = nullptr;
    char path[260] = {};
    // Asks again until a file opens or the user cancels. The dialog checks the name as chosen, but
    // the extension is replaced afterwards, so opening can still fail.
    while (in == nullptr) {
        if (!keyfile_dialog(path, owner)) return -98;
        sel_modifier_keys();
        std::string folder = path;
        const size_t slash = folder.find_last_of("/\\");
        g_key_folder = slash != std::string::npos ? folder.substr(0, slash) : "";
        in = text_fopen(path, kOpenRead, kShareDenyNone, 0);
        if (in == nullptr) error_box(get_string(7199));
    }
    // Waits until the file is open, so a cancelled dialog leaves the selection untouched.
    if (replace_mode()) empty_selection(381);
    const int k = key_length();
    char line[kLineMax + 2];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        char key[256] = {};
        int32_t number = 0;
        const bool valid = keyfile_line(line, k, key, &number);
        // A number takes precedence over the key: the object is fetched by its id and the key is
        // not compared. An invalid number also comes here, to be reported with the text behind the
        // key columns.
        if (!valid || number != 0) {
            object_header* h = nullptr;
            if (!valid || obj_get(number, &h) != 0) {
                std::string text(line + (std::strlen(line) > static_cast<size_t>(k) ? k + 1 : std::strlen(line)));
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
                    text.pop_back();
                if (!go_on_after(7091, text)) break;
                continue;
            }
            if (h->type <= 100 && !app->mode_3d) sel_key_toggle(h);
            continue;
        }
        bool found = false;
        walk_filter_selectable(1);
        // The walk starts afresh for each line that has no number, since the keys in the file need
        // not follow the order of the objects.
        app->walk_restart = 1;
        object_header* h = nullptr;
        while (KroAbort(KRO_TRUE) != KRO_YES && obj_walk_next(&h, 0) == 0 && h != nullptr) {
            if (of_program_mode(h) && (h->app_flags & APP_DB_KEY) && key_of(h) == key) {
                sel_key_toggle(h);
                found = true;
                // The first object with the key ends the walk, so of several objects sharing a key
                // one is selected.
                break;
            }
        }
        // Blank keys are passed over without a question. Cancel stops reading, yet the function
        // still returns 0 and keeps what was selected up to then.
        if (!found && key[0] != '\0' && !go_on_after(7090, key)) break;
    }
    std::fclose(in);
    return 0;
}

question<int16_t, char*, int16_t> sql_statement_dialog{};
question<int32_t> sql_database_open{};
notice<int32_t> sql_database_close{};

int16_t sql_dialog_run(char* buffer, int16_t length) { return sql_statement_dialog.ask(0, buffer, length); }

namespace {

// A selection may join large tables and work for a long time: the library asks now and
// then whether to stop, and Esc stops it, as Esc stops a running macro.
bool g_sql_stopped = false;

// Once Esc has been seen the answer stays 1 without polling again, until select_by_sql resets the
// flag.
int32_t sql_escape_check(void*) {
    if (!g_sql_stopped) {
        // What the user did meanwhile reaches the queue first: the selection never waits for it.
        kr::driver_poll();
        g_sql_stopped = key_poll() == 27;
    }
    return g_sql_stopped ? 1 : 0;
}

}  // namespace

int16_t select_by_sql() {
    if (!has_keys()) {
        error_box(get_string(7190));
        return -98;
    }
    if (KroDbCanISql() == PELLOR_SQL_FAILED) {
        error_box(get_string(7192));
        return -98;
    }
    if (app->sql_statement == nullptr || !sql_dialog_run(app->sql_statement, kSqlStatementSize) ||
        app->sql_statement[0] == '\0')
        return -98;
    // The statement runs over this drawing's relation database, never over whichever
    // database the process opened last.
    const int32_t database = sql_database_open.ask(0);
    if (database == 0) return -98;
    cursor_wait_begin();
    // Reset before the check is installed, because a stop left from an earlier run would end this
    // statement at once.
    g_sql_stopped = false;
    PellorSqlStopCheck(sql_escape_check, nullptr);
    if (KroDbSqlMakeRequest(database, app->sql_statement) != KRO_OK) {
        char why[256] = {};
        // The reason is fetched before the request is cancelled and the database closed, so it is
        // the text of the failed request.
        PellorLastError(why, sizeof why);
        PellorSqlStopCheck(nullptr, nullptr);
        KroDbSqlCancel(database);
        sql_database_close.send(database);
        cursor_wait_end();
        // Stopped by the user, the selection ends without a word.
        if (!g_sql_stopped) error_box((std::string(get_string(7192)) + " " + why).c_str());
        return -98;
    }
    sel_modifier_keys();
    // Reached after the request succeeded, so a failing or stopped statement leaves the old
    // selection in place.
    if (replace_mode()) empty_selection(412);
    int16_t result = 0;
    char text[64] = {};
    int16_t more = 1;
    while (more != 0 && KroDbSqlGetResults(database, text, &more) == KRO_OK) {
        char* stop = nullptr;
        errno = 0;
        const long long value = std::strtoll(text, &stop, 10);
        object_header* h = nullptr;
        // A result must begin with a number that fits 32 bits and names an existing object. The
        // first that does not ends the loop with -98; objects selected before it stay selected.
        if (errno != 0 || stop == text || value < INT32_MIN || value > INT32_MAX ||
            obj_get(static_cast<int32_t>(value), &h) != 0) {
            result = -98;
            break;
        }
        // Skips objects of the other mode, with type 100 as the boundary: 3D keeps types from 100
        // up, 2D those below.
        if (app->mode_3d ? h->type < 100 : h->type >= 100) continue;
        osl* selection = osl_current_selection();
        const bool selected = selection != nullptr && osl_find(selection, h->segid, -1) == 1;
        if (sel_state.remove ? selected : !selected) sel_key_toggle(h);
    }
    // Undoes the set-up as the failure path does: the stop check goes first, then the request, the
    // database and the wait cursor.
    PellorSqlStopCheck(nullptr, nullptr);
    KroDbSqlCancel(database);
    sql_database_close.send(database);
    cursor_wait_end();
    // A stop by the user gives -98 even if rows had already been taken into the selection.
    return g_sql_stopped ? -98 : result;
}

void seltool_db_run(int16_t id) {
    seltool_enable(0);
    switch (id) {
        case 161: select_by_key_dialog(); break;
        case 162: select_by_key_file(); break;
        case 163: select_by_sql(); break;
        default: break;
    }
    // Reached for unknown ids and failed tools too, as the results of the three tools are ignored;
    // a return added above would leave the selection tools switched off.
    seltool_enable(-1);
}

namespace {
// A static object whose constructor receives the number 15 and the key list procedure at program
// start; nothing else here refers to it by name.
const dialog_number_fill key_list_fill{15, Select2dByKeyDlgProc};
}  // namespace
