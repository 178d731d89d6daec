// The SQL selection dialog: the statement editor with its default statement, the check
// that the text is a SELECT, and statements kept in ".sql" files (the text alone; a file
// written with a zero byte after it still loads). The library runs only one read-only
// statement whatever passes the check here.
#include "attributes/sql_dialog.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "api/api_settings.h"
#include "attributes/attrdb.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "input/select_by_key.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "pellor/pellor.h"

namespace {

constexpr int kEdit = 401, kLoad = 402, kSave = 403;
// The statement limit without its zero byte: the save buffer adds one byte for that, and the read
// buffer two, to notice a longer file.
constexpr size_t kFileText = 1023;

// The caller's buffer, borrowed while the dialog runs and null otherwise. The dialog procedure
// reaches it through this variable because the dialog is opened with no parameter.
char* g_buffer = nullptr;
// The size of g_buffer including the terminating zero.
int16_t g_length = 0;
// Where the last chosen file was; both outlive the dialog, so the next Load or Save starts there.
std::string g_folder, g_name;

// Stops at the first zero byte or at the field's end, so a field filled to its last byte is still
// read within bounds.
std::string text_of(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void sql_file_prepare() {
    if (g_name.empty()) g_name = "*.sql";
    if (g_folder.empty()) g_folder = app->database_folder;
}

// Splits at the last slash of either kind: "data/sql/a.sql" gives folder "data/sql" and name
// "a.sql".
void sql_file_remember(const std::string& path) {
    if (path.empty()) {
        g_name = "*.sql";
        g_folder = app->database_folder;
        return;
    }
    const size_t sep = path.find_last_of("/\\");
    g_folder = sep == std::string::npos ? "" : path.substr(0, sep);
    g_name = sep == std::string::npos ? path : path.substr(sep + 1);
}

// Returns 0 with the chosen path, or -99 with the path emptied.
int sql_file_dialog(HWND owner, bool save, std::string* path) {
    std::string filter = get_string(1745);
    // A filter is a description and a pattern, each ended by a zero, with one more zero closing
    // the list. The two ends are pushed explicitly, and c_str() supplies the closing one.
    if (filter.size() > 40) filter.resize(40);
    filter.push_back('\0');
    std::string pattern = get_string(1845);
    if (pattern.size() > 40) pattern.resize(40);
    filter += pattern;
    filter.push_back('\0');
    sql_file_prepare();
    char file[260] = {};
    // This array goes in holding the suggested name and comes back holding the full path.
    std::snprintf(file, sizeof file, "%s", g_name.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = g_folder.c_str();
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_EXPLORER |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    ofn.lpfnHook = &CenterParentHook;
    const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    if (!chosen) {
        path->clear();
        return -99;
    }
    *path = file;
    // Reached only after a choice, so cancelling leaves the remembered folder and name alone.
    sql_file_remember(*path);
    return 0;
}

void show_error(int message) {
    const std::string text = get_string(message);
    KroPutErrorMsg(text.c_str());
}

// The edit control changes only after a complete read; on cancel or any error the statement
// already there stays.
void load(HWND dialog) {
    std::string path;
    if (sql_file_dialog(dialog, false, &path) != 0) return;
    std::string text;
    const int read = sql_file_read(path, &text);
    if (read == -97) {
        // Cut short, a statement would run with another meaning.
        KroPutErrorMsg((std::string(get_string(7305)) + " " + path).c_str());
        return;
    }
    if (read != 0) {
        KroPutErrorMsg((std::string(get_string(7193)) + " " + path).c_str());
        return;
    }
    SetDlgItemText(dialog, kEdit, text.c_str());
}

// The text is not checked for SELECT here, so an unfinished statement can be saved too.
void save(HWND dialog) {
    std::string path;
    if (sql_file_dialog(dialog, true, &path) != 0) return;
    char text[kFileText + 1] = {};
    GetDlgItemText(dialog, kEdit, text, sizeof text);
    if (sql_file_write(path, text) != 0) KroPutErrorMsg((std::string(get_string(7193)) + " " + path).c_str());
}

}  // namespace

// The comparison starts at the very first character: "select A" passes, while a leading blank or
// line break fails.
bool sql_is_select(const char* text) { return text != nullptr && strncasecmp(text, "SELECT", 6) == 0; }

// O'Brien becomes O''Brien; the enclosing quotes are left to the caller.
std::string sql_quoted(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return out;
}

// With relation PARTS, a single database and the default field names, this gives SELECT
// PARTS.OBJID, FROM the folder and PARTS, WHERE PARTS.DWGNAME = the drawing's name, on three
// lines.
std::string sql_default_text() {
    const std::string relation = text_of(cur_settings->db_name, sizeof cur_settings->db_name);
    const std::string original = text_of(cur_settings->pp_file_name, sizeof cur_settings->pp_file_name);
    // These names stand when the database cannot be opened.
    char key[64] = "DBKEY", object[64] = "OBJID", drawing[64] = "DWGNAME";
    if (cur_settings->db_extension[0] == '\0') {
        const int32_t h = attrdb_open();
        if (h != 0) {
            PellorRelationFieldName(h, 0, key);
            PellorRelationFieldName(h, 1, object);
            PellorRelationFieldName(h, 2, drawing);
            attrdb_close(h);
        }
        // Building the text also changes the settings: an empty extension is filled in whether or
        // not the database opened.
        std::snprintf(cur_settings->db_extension, sizeof cur_settings->db_extension, ".DBF");
    }
    const std::string folder = attrdb_folder();
    const bool single = KroGetSingleDb() == KRO_TRUE;
    std::string s = "SELECT " + relation + "." + object + "\r\n";
    s += "FROM " + folder + relation;
    // Without a single database, the user must replace this placeholder, here and in the AND line
    // that joins the two tables on the key field.
    if (!single) s += "\r\n, " + folder + "Your Object database here";
    // The drawing's name is a literal of the statement: its quotes are doubled.
    s += "\r\nWHERE " + relation + "." + drawing + " = '" + sql_quoted(original) + "' ";
    if (!single) s += "\r\nAND " + relation + "." + key + " = Your Object database here." + key;
    return s;
}

int sql_file_read(const std::string& path, std::string* text) {
    // Read only: loading never makes or changes a file.
    const kr::NativePath file = kr::path_resolve(path);
    if (file.error || !file.exists) return -99;
    const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -99;
    // One byte more than a statement may hold tells a longer file from a full one.
    char buffer[kFileText + 2] = {};
    size_t got = 0;
    // One read may return fewer bytes than asked for, so reading goes on until the file ends or
    // 1024 bytes are in.
    for (;;) {
        const ssize_t n = read(fd, buffer + got, kFileText + 1 - got);
        if (n < 0) {
            close(fd);
            return -99;
        }
        got += static_cast<size_t>(n);
        if (n == 0 || got >= kFileText + 1) break;
    }
    close(fd);
    // At most 1024 bytes were read into 1025, so this index is in range.
    buffer[got] = '\0';
    // Only the text before the first zero byte counts: 10 characters, a zero and 500 more bytes
    // give length 10.
    const size_t length = strnlen(buffer, got);
    if (length > kFileText) return -97;
    // A statement is text: any other control character means another kind of file.
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so that accented letters (128 and up) do not turn negative and fail the test
        // below.
        const unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c < 32 && c != '\r' && c != '\n' && c != '\t') return -98;
        if (c == 127) return -98;
    }
    text->assign(buffer, length);
    return 0;
}

int sql_file_write(const std::string& path, const std::string& text) {
    // The statement as typed, written whole and put in the file's place: a zero byte after
    // it would make the file no text file.
    const std::string bytes = text.substr(0, kFileText);
    return kr::rewrite_file(path.c_str(), bytes.data(), bytes.size()) ? 0 : -99;
}

extern "C" INT_PTR CALLBACK sql_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dialog, kEdit, EM_LIMITTEXT, static_cast<WPARAM>(g_length > 0 ? g_length - 1 : 0), 0);
            // A statement the caller passes in is shown as it is; only an empty buffer gets the
            // default, cut to fit.
            if (g_buffer != nullptr && g_buffer[0] == '\0' && cur_settings != nullptr) {
                const std::string s = sql_default_text();
                std::snprintf(g_buffer, static_cast<size_t>(g_length), "%s", s.c_str());
            }
            SetDlgItemText(dialog, kEdit, g_buffer != nullptr ? g_buffer : "");
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDOK:
                    if (g_buffer == nullptr) {
                        EndDialog(dialog, 0);
                        return TRUE;
                    }
                    // The text reaches the caller's buffer before the check, so the buffer holds
                    // an accepted statement only when the dialog returns 1.
                    GetDlgItemText(dialog, kEdit, g_buffer, g_length);
                    if (!sql_is_select(g_buffer)) {
                        show_error(7195);
                        // The dialog stays open after the message, so the text can be corrected.
                        return TRUE;
                    }
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
                case kLoad:
                    load(dialog);
                    SetFocus(GetDlgItem(dialog, IDOK));
                    return TRUE;
                case kSave:
                    save(dialog);
                    SetFocus(GetDlgItem(dialog, IDOK));
                    return TRUE;
                default: return TRUE;
            }
        default: return FALSE;
    }
}

// The dialog is modal, so the shared buffer is in use until this call returns; a nested call would
// replace it. A dialog that could not be created also gives 0.
int16_t sql_dialog_open(char* buffer, int16_t length) {
    g_buffer = buffer;
    g_length = length;
    const INT_PTR result = DialogBoxParam(app->host_instance, "SQL", app->frame_window, sql_dlg_proc, 0);
    g_buffer = nullptr;
    return result == 1 ? 1 : 0;
}

namespace {
const dialog_number_fill sql_fill{82, sql_dlg_proc};
const question_fill sql_dialog_fill{sql_statement_dialog, sql_dialog_open};
}  // namespace
