// The library's two choosers: a relation database file (the open dialog) and one of the
// attribute databases of a handle's folder (the library's dialog ATTRDB).
#include <algorithm>
#include <cstring>

#include "core.h"
#include "kr/paths.h"
#include "win32.h"

namespace pellor {

namespace {

// These numbers must agree with the controls in the dialog template ATTRDB, because choose_proc
// finds its controls by them.
constexpr int kListId = 101;
constexpr int kFolderId = 102;
constexpr int kSkipId = 119;

// The dialog template is looked up in this module, so its handle is needed rather than that of the
// running program.
HINSTANCE instance() {
    static HINSTANCE module = HINSTANCE(GetModuleHandle("PELLOR"));
    return module;
}

// Gives the active window of the calling thread. It is null when there is none, and the dialog
// then opens without an owner.
HWND owner() { return GetActiveWindow(); }

// The folder text with a separator at its end (empty stays empty: the current folder).
std::string folder_with_separator(const std::string& folder) { return kr::path_join(folder, ""); }

// True when `native` is a database file of this library; with `fields_needed` only when
// it has fields (an attribute database).
bool is_database(const std::string& native, const std::string& shown, bool fields_needed) {
    sqlite3* db = nullptr;
    if (store_open(native, false, &db) != kOk) return false;
    Shape shape;
    // A relation database may have no fields, so its chooser passes false here, while the
    // attribute list passes true and drops files without fields.
    const bool ok = store_read_shape(db, "main", shown, &shape) == kOk && (!fields_needed || !shape.fields.empty());
    sqlite3_close_v2(db);
    return ok;
}

// The attribute databases of a folder, sorted: files "<name>.dbf" of a plain name that
// are databases of this library with fields.
std::vector<std::string> attribute_databases(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATA found{};
    HANDLE find = FindFirstFile((folder_with_separator(folder) + "*.dbf").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string file = found.cFileName;
        // The ending is tested again because a Windows search for a three-letter extension can
        // also match longer ones. The size test drops a file called just ".dbf", which would leave
        // an empty name.
        if (file.size() <= 4 || !same_name(file.substr(file.size() - 4), ".dbf")) continue;
        const std::string name = file.substr(0, file.size() - 4);
        std::string native;
        // A file that fails here is passed over quietly; one odd file in the folder does not stop
        // the listing.
        if (!plain_name(name.c_str()) || find_db_file(folder, name.c_str(), &native) != kOk) continue;
        if (is_database(native, db_file_text(folder, name), true)) names.push_back(name);
    } while (FindNextFile(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    // Files passed over above have left their reasons in the library's error text. They are no
    // failure of this call, so the text is emptied.
    clear_error();
    return names;
}

// Lives on the stack of KroDbGetAttributeDb for as long as the modal dialog runs. `chosen` works
// both ways: it brings the name to preselect and takes back the one picked.
struct Choice {
    const std::vector<std::string>* names;
    std::string folder;
    std::string chosen;
    bool several;
};

INT_PTR CALLBACK choose_proc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_INITDIALOG: {
            // Later messages do not carry the pointer, so it is kept with the dialog for
            // WM_COMMAND to fetch.
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            auto* c = reinterpret_cast<Choice*>(lparam);
            HWND list = GetDlgItem(dialog, kListId);
            for (const std::string& n : *c->names) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
            // The start index -1 searches the whole list. A name that is not found gives LB_ERR,
            // and the first row is selected instead.
            LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(c->chosen.c_str()));
            SendMessage(list, LB_SETCURSEL, at == LB_ERR ? 0 : static_cast<WPARAM>(at), 0);
            SetDlgItemText(dialog, kFolderId, c->folder.empty() ? "(current folder)" : c->folder.c_str());
            EnableWindow(GetDlgItem(dialog, kSkipId), c->several ? TRUE : FALSE);
            return TRUE;
        }
        case WM_COMMAND: {
            auto* c = reinterpret_cast<Choice*>(GetWindowLongPtr(dialog, DWLP_USER));
            const int id = LOWORD(wparam);
            const bool take = id == IDOK || (id == kListId && HIWORD(wparam) == LBN_DBLCLK);
            if (take) {
                HWND list = GetDlgItem(dialog, kListId);
                const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
                // With an empty list no row can be selected, so OK only beeps and the dialog stays
                // open until it is cancelled or skipped.
                if (at == LB_ERR) {
                    MessageBeep(0);
                    return TRUE;
                }
                char text[kPellorNameMax + 1] = "";
                // LB_GETTEXT is given no buffer size, so the length is asked first. A longer entry
                // leaves `text` empty, which KroDbGetAttributeDb treats as nothing picked.
                if (SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0) <= kPellorNameMax) {
                    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
                }
                c->chosen = text;
                EndDialog(dialog, IDOK);
            } else if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
            } else if (id == kSkipId) {
                EndDialog(dialog, kSkipId);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

std::string g_relation_folder;  // where the last relation database was picked

}  // namespace

}  // namespace pellor

using namespace pellor;

extern "C" {

// Asks again until a usable database is picked or the dialog ends without a file. `path` needs
// room for MAX_PATH bytes and is written only on success.
int16_t KroDbGetRelationDb(char* path) {
    if (path == nullptr) return fail(kError, "no path buffer given");
    // Each text and each pattern ends with a zero, and the list with one more, which the literal's
    // own terminator supplies.
    static const char filter[] = "Relation databases (*.dbf)\0*.dbf\0";
    std::string start = g_relation_folder;
    if (start.empty() && last_opened().set) start = last_opened().folder;
    for (;;) {
        char file[MAX_PATH] = "";
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner();
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
        ofn.lpstrTitle = "Relation Database";
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        if (!GetOpenFileName(&ofn)) return fail(kError, "no relation database was picked");
        const std::string chosen = file;
        const size_t cut = chosen.find_last_of("/\\");
        // The folder keeps its separator: "C:\data\rel.dbf" is cut at 7, giving "C:\data\" and
        // "rel.dbf", and the next line leaves "rel".
        const std::string folder = cut == std::string::npos ? "" : chosen.substr(0, cut + 1);
        std::string name = chosen.substr(cut == std::string::npos ? 0 : cut + 1);
        if (name.size() > 4 && same_name(name.substr(name.size() - 4), ".dbf")) name.resize(name.size() - 4);
        std::string native;
        if (find_db_file(folder, name.c_str(), &native) == kOk && is_database(native, chosen, false)) {
            g_relation_folder = folder;
            copy_out(path, chosen, MAX_PATH - 1);
            return kOk;
        }
        MessageBox(owner(), (chosen + " is not a relation database.").c_str(), "Relation Database",
                   MB_OK | MB_ICONEXCLAMATION);
        // The next round opens in the folder of the refused file; g_relation_folder still holds
        // that of the last good pick.
        start = folder;
    }
}

// Passes 0 for `several`, so the skip button stays disabled.
int16_t macro_KroDbGetAttributeDb(int32_t id, char* name) { return KroDbGetAttributeDb(id, name, 0); }

int16_t KroDbGetAttributeDb(int32_t id, char* name, int16_t several) {
    Handle* h = handle_get(id);
    if (h == nullptr) return kError;
    if (name == nullptr) return fail(kError, "no name buffer given");
    const std::vector<std::string> names = attribute_databases(h->folder);
    // `name` is read as the preselected entry, so the caller must fill it, if only with an empty
    // text. strnlen bounds the read when no terminator comes in time.
    Choice c{&names, h->folder, std::string(name, strnlen(name, kPellorNameMax)), several != 0};
    const INT_PTR result = DialogBoxParam(instance(), "ATTRDB", owner(), choose_proc, reinterpret_cast<LPARAM>(&c));
    if (result == IDOK && !c.chosen.empty()) {
        copy_out(name, c.chosen, kPellorNameMax);
        return kOk;
    }
    // Skipping is an answer, not a failure, so no error text is set for it. Cancelling and a
    // dialog that could not be shown both end in the line below.
    if (result == kSkipId) return -1;
    return fail(kError, "no attribute database was picked");
}

}  // extern "C"
