// The runtime's dialogs, built in memory on the platform's dialog layer: Insert Object,
// Paste Special, Edit Links, Convert, the prompts, and Update Links (which shows no
// window: it updates and tells whether every link was brought up to date).
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "../comdlg/comdlg_layout.h"
#include "kr/paths.h"
#include "ole_internal.h"
#include "win/oledlg.h"

using kr::comdlg_control;
using kr::comdlg_shell;
using kr::DialogLayout;

namespace {

// ---- The classes this process serves that may be inserted ------------------------------
struct class_entry {
    // Copied into the caller's request when its row is chosen.
    CLSID clsid;
    std::string name;
};

// A key that exists but cannot be opened for reading counts as missing.
bool reg_key_exists(const std::string& key_path) {
    HKEY key;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A class's name for people: its key's text, else that of its program id.
std::string class_name(REFCLSID clsid) {
    const std::string key = "CLSID\\" + kr_guid_text(clsid);
    std::string name = kr_reg_default(key);
    if (name.empty()) {
        const std::string progid = kr_reg_default(key + "\\ProgID");
        if (!progid.empty()) name = kr_reg_default(progid);
        // The last resort is the program id itself; the name stays empty only when the class has
        // neither text nor program id.
        if (name.empty()) name = progid;
    }
    return name;
}

bool excluded(REFCLSID clsid, UINT count, const CLSID* list) {
    // A null list excludes nothing, whatever the count says.
    for (UINT i = 0; i < count && list != nullptr; ++i)
        if (list[i] == clsid) return true;
    return false;
}

// Keeps the order in which the served classes are reported. The Insert Object and Convert dialogs
// add their rows in this same order and use the row number as an index into the result.
std::vector<class_entry> insertable_classes(UINT exclude_count, const CLSID* exclude) {
    std::vector<class_entry> out;
    std::vector<CLSID> served;
    kr_served_classes(&served);
    for (const CLSID& c : served) {
        if (excluded(c, exclude_count, exclude)) continue;
        // The presence of the Insertable subkey is what counts; its value is not read.
        if (!reg_key_exists("CLSID\\" + kr_guid_text(c) + "\\Insertable")) continue;
        // A class reported more than once gets a single row.
        bool seen = false;
        for (const auto& e : out) seen = seen || e.clsid == c;
        if (!seen) out.push_back({c, class_name(c)});
    }
    return out;
}

template <typename T>
T* state_of(HWND dialog) {
    // The pointer is stored by each dialog procedure on WM_INITDIALOG and leads to a local of the
    // OleUI function that opened the dialog, so it is good only while that call is running.
    return reinterpret_cast<T*>(GetWindowLongPtr(dialog, DWLP_USER));
}

std::string item_text(HWND dialog, int id) {
    char text[1024] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// ---- Insert Object ---------------------------------------------------------------------
struct insert_state {
    // The caller's own structure. The dialog writes to it only once OK has passed its checks, so
    // Cancel leaves it as it was.
    OLEUIINSERTOBJECT* request;
    // Row i of the list box is classes[i].
    std::vector<class_entry> classes;
};

DialogLayout insert_layout(const OLEUIINSERTOBJECT& r) {
    DialogLayout s = comdlg_shell(r.lpszCaption != nullptr ? r.lpszCaption : "Insert Object", 290, 150);
    s.controls.push_back(comdlg_control("BUTTON", "Create &New", IDC_IO_CREATENEW, 6, 8, 80, 10,
                                        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "Create from &File", IDC_IO_CREATEFROMFILE, 6, 24, 80, 10,
                                        BS_AUTORADIOBUTTON));
    s.controls.push_back(comdlg_control("STATIC", "Object &Type:", 0xFFFF, 92, 8, 130, 9, 0));
    // LBS_SORT must stay out of this style: sorted rows would no longer match the order of the
    // classes, and OK would return the wrong CLSID.
    s.controls.push_back(comdlg_control("LISTBOX", "", IDC_IO_OBJECTTYPELIST, 92, 20, 130, 60,
                                        LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP));
    s.controls.push_back(comdlg_control("STATIC", "Fi&le:", 0xFFFF, 92, 86, 30, 9, 0));
    s.controls.push_back(comdlg_control("EDIT", "", IDC_IO_FILE, 92, 96, 190, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "&Link", IDC_IO_LINKFILE, 92, 114, 60, 10,
                                        BS_AUTOCHECKBOX | WS_TABSTOP));
    // The box is left out only when both flags are set. With IOF_DISABLEDISPLAYASICON alone it is
    // shown greyed, with IOF_HIDECHANGEICON alone it can be used. When it is missing, the query on
    // OK finds it unchecked and the flag stays clear.
    if (!(r.dwFlags & IOF_HIDECHANGEICON) || !(r.dwFlags & IOF_DISABLEDISPLAYASICON))
        s.controls.push_back(comdlg_control("BUTTON", "&Display As Icon", IDC_IO_DISPLAYASICON, 160, 114, 80, 10,
                                            BS_AUTOCHECKBOX | WS_TABSTOP |
                                                ((r.dwFlags & IOF_DISABLEDISPLAYASICON) ? WS_DISABLED : 0)));
    s.controls.push_back(comdlg_control("BUTTON", "OK", IDOK, 230, 8, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "Cancel", IDCANCEL, 230, 26, 52, 14, BS_PUSHBUTTON | WS_TABSTOP));
    return s;
}

// Works in two steps: WM_INITDIALOG fills the controls from the request, and OK checks them and
// writes the answer back. A check that fails shows a message and returns TRUE without EndDialog,
// so the user can correct the entry.
INT_PTR CALLBACK insert_proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        // Stored first because the command branch finds its state only through this slot.
        SetWindowLongPtr(dialog, DWLP_USER, lp);
        auto* st = reinterpret_cast<insert_state*>(lp);
        const OLEUIINSERTOBJECT& r = *st->request;
        for (const auto& c : st->classes)
            SendDlgItemMessage(dialog, IDC_IO_OBJECTTYPELIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name.c_str()));
        if (!st->classes.empty()) SendDlgItemMessage(dialog, IDC_IO_OBJECTTYPELIST, LB_SETCURSEL, 0, 0);
        // With no class to offer, creating a new object could not succeed, so the dialog starts on
        // the file choice whatever the flags ask.
        const bool from_file = (r.dwFlags & IOF_SELECTCREATEFROMFILE) != 0 || st->classes.empty();
        CheckRadioButton(dialog, IDC_IO_CREATENEW, IDC_IO_CREATEFROMFILE,
                         from_file ? IDC_IO_CREATEFROMFILE : IDC_IO_CREATENEW);
        if (r.lpszFile != nullptr) SetDlgItemText(dialog, IDC_IO_FILE, r.lpszFile);
        CheckDlgButton(dialog, IDC_IO_LINKFILE, (r.dwFlags & IOF_CHECKLINK) ? BST_CHECKED : BST_UNCHECKED);
        if (r.dwFlags & IOF_DISABLELINK) EnableWindow(GetDlgItem(dialog, IDC_IO_LINKFILE), FALSE);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* st = state_of<insert_state>(dialog);
    const int id = LOWORD(wp);
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (id != IDOK) return FALSE;
    OLEUIINSERTOBJECT& r = *st->request;
    const bool from_file = IsDlgButtonChecked(dialog, IDC_IO_CREATEFROMFILE) == BST_CHECKED;
    // The answer bits are cleared first because the same bits carried the caller's initial
    // choices; without this, a link box the user unchecked would still come back as checked. The
    // other flags pass through unchanged.
    DWORD flags = r.dwFlags & ~(IOF_SELECTCREATENEW | IOF_SELECTCREATEFROMFILE | IOF_CHECKLINK | IOF_CHECKDISPLAYASICON);
    if (from_file) {
        const std::string file = item_text(dialog, IDC_IO_FILE);
        // No name, a file that is not there, or a folder makes no object: the dialog stays,
        // and the box says which of them it was.
        const DWORD attributes = file.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(file.c_str());
        if (file.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const std::string text = file.empty() ? std::string("Type the name of the file to insert.")
                                     : attributes == INVALID_FILE_ATTRIBUTES
                                         ? "The file does not exist:\n" + file
                                         : "This is a folder, not a file:\n" + file;
            MessageBox(dialog, text.c_str(), "Insert Object", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        // A pipe would block the read that makes the object, a device never ends: only a
        // plain file (or a link to one) is embedded or linked.
        struct stat st {};
        const std::string native = kr::path_native(file);
        // Within this block st is the stat buffer and hides the dialog state of the same name.
        // stat follows symbolic links, which is how a link to a plain file gets through; a name
        // with no native form is refused as well.
        if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            const std::string text = "Only a plain file can be embedded or linked. This is a pipe or a device:\n" + file;
            MessageBox(dialog, text.c_str(), "Insert Object", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        // The size must stay below cchFile to leave room for the terminator: a buffer of 260 takes
        // a name of at most 259 characters.
        if (r.lpszFile == nullptr || file.size() >= r.cchFile) {
            MessageBox(dialog, "The file name is too long.", "Insert Object", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        // The one extra byte is the terminating null.
        std::memcpy(r.lpszFile, file.c_str(), file.size() + 1);
        flags |= IOF_SELECTCREATEFROMFILE;
        if (IsDlgButtonChecked(dialog, IDC_IO_LINKFILE) == BST_CHECKED) flags |= IOF_CHECKLINK;
    } else {
        const LRESULT index = SendDlgItemMessage(dialog, IDC_IO_OBJECTTYPELIST, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives a negative value when no row is selected, so the sign is tested
        // before the cast to size_t.
        if (index < 0 || static_cast<size_t>(index) >= st->classes.size()) {
            MessageBox(dialog, "Choose the type of the new object.", "Insert Object", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        // Set only for a new object; when a file is chosen the caller's clsid is left as it was.
        r.clsid = st->classes[static_cast<size_t>(index)].clsid;
        flags |= IOF_SELECTCREATENEW;
    }
    if (IsDlgButtonChecked(dialog, IDC_IO_DISPLAYASICON) == BST_CHECKED) flags |= IOF_CHECKDISPLAYASICON;
    // Written after all the checks, so a refused OK leaves the caller's flags alone.
    r.dwFlags = flags;
    EndDialog(dialog, IDOK);
    return TRUE;
}

// ---- Paste Special ----------------------------------------------------------------------
struct paste_state {
    OLEUIPASTESPECIAL* request;
    IDataObject* data;
    // Turns a row into an index of the caller's array. If the data can give entries 0 and 2 of
    // three, this holds {0, 2}, and choosing row 1 selects entry 2.
    std::vector<int> offered;  // entries the data can give, in list order
};

DialogLayout paste_layout(const OLEUIPASTESPECIAL& r) {
    DialogLayout s = comdlg_shell(r.lpszCaption != nullptr ? r.lpszCaption : "Paste Special", 250, 110);
    s.controls.push_back(comdlg_control("BUTTON", "&Paste", IDC_PS_PASTE, 6, 12, 60, 10,
                                        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "Paste &Link", IDC_PS_PASTELINK, 6, 28, 60, 10, BS_AUTORADIOBUTTON));
    s.controls.push_back(comdlg_control("STATIC", "&As:", 0xFFFF, 72, 4, 100, 9, 0));
    // Unsorted as well, since the row number is looked up in the offered entries.
    s.controls.push_back(comdlg_control("LISTBOX", "", IDC_PS_DISPLAYLIST, 72, 14, 110, 80,
                                        LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "OK", IDOK, 190, 8, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "Cancel", IDCANCEL, 190, 26, 52, 14, BS_PUSHBUTTON | WS_TABSTOP));
    return s;
}

INT_PTR CALLBACK paste_proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, DWLP_USER, lp);
        auto* st = reinterpret_cast<paste_state*>(lp);
        for (int index : st->offered) {
            const OLEUIPASTEENTRY& e = st->request->arrPasteEntries[index];
            // An entry without a name still gets an empty row; leaving it out would shift the rows
            // after it against the offered entries.
            const char* name = e.lpstrFormatName != nullptr ? e.lpstrFormatName : "";
            SendDlgItemMessage(dialog, IDC_PS_DISPLAYLIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        // With no rows this selects nothing, and OK then answers with the message to choose a
        // format.
        SendDlgItemMessage(dialog, IDC_PS_DISPLAYLIST, LB_SETCURSEL, 0, 0);
        CheckRadioButton(dialog, IDC_PS_PASTE, IDC_PS_PASTELINK,
                         (st->request->dwFlags & PSF_SELECTPASTELINK) ? IDC_PS_PASTELINK : IDC_PS_PASTE);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* st = state_of<paste_state>(dialog);
    const int id = LOWORD(wp);
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (id != IDOK) return FALSE;
    const LRESULT index = SendDlgItemMessage(dialog, IDC_PS_DISPLAYLIST, LB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<size_t>(index) >= st->offered.size()) {
        MessageBox(dialog, "Choose a format to paste.", "Paste Special", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    // The caller gets the position in its own array of entries, not the row number.
    st->request->nSelectedIndex = st->offered[static_cast<size_t>(index)];
    st->request->fLink = IsDlgButtonChecked(dialog, IDC_PS_PASTELINK) == BST_CHECKED;
    EndDialog(dialog, IDOK);
    return TRUE;
}

// ---- Edit Links -------------------------------------------------------------------------
struct links_state {
    IOleUILinkContainer* links;
    // The container's identifier for each row, rebuilt together with the list by fill_links.
    std::vector<DWORD> values;
};

struct link_facts {
    std::string source, type;
    DWORD option = 0;
};

// Asks the container anew each time, so what is shown is its current state. If a call fails the
// starting values remain: empty names and an option of 0, which is shown as Manual.
link_facts link_facts_of(IOleUILinkContainer* links, DWORD link) {
    LPSTR name = nullptr, full = nullptr, shortname = nullptr;
    ULONG file_length = 0;
    BOOL available = FALSE, selected = FALSE;
    links->GetLinkSource(link, &name, &file_length, &full, &shortname, &available, &selected);
    link_facts f;
    f.source = name != nullptr ? name : "";
    f.type = shortname != nullptr ? shortname : "";
    links->GetLinkUpdateOptions(link, &f.option);
    // The three strings were allocated for the caller and are freed here once copied;
    // CoTaskMemFree accepts null for those that were not set.
    CoTaskMemFree(name);
    CoTaskMemFree(full);
    CoTaskMemFree(shortname);
    return f;
}

// Any option other than OLEUPDATE_ALWAYS, including the 0 left by a failed query, counts as
// manual.
const char* mode_name(DWORD option) { return option == OLEUPDATE_ALWAYS ? "Automatic" : "Manual"; }

// One line of the list: the source's end (a long path is shown by its last characters, so
// the type and the mode stay in sight), its type and its mode. The whole source is shown
// for the selected link below the list.
std::string link_line(const link_facts& f) {
    constexpr size_t kShown = 24;
    std::string shown = f.source;
    // A source of 30 characters becomes three dots and its last 24, 27 in all; one of exactly 24
    // is shown whole.
    if (shown.size() > kShown) shown = "..." + shown.substr(shown.size() - kShown);
    // The tabs line up as columns only because the list box is made with LBS_USETABSTOPS.
    return shown + "\t" + f.type + "\t" + mode_name(f.option);
}

// The selected link's whole source (ready for Change Source) and its mode.
void show_selected(HWND dialog, links_state* st) {
    const LRESULT index = SendDlgItemMessage(dialog, IDC_EL_LINKSLIST, LB_GETCURSEL, 0, 0);
    // No selection, as when the last link has been broken: the boxes are emptied so they do not go
    // on describing a link that is gone.
    if (index < 0 || static_cast<size_t>(index) >= st->values.size()) {
        SetDlgItemText(dialog, IDC_EL_SOURCE, "");
        SetDlgItemText(dialog, IDC_EL_LINKSOURCE, "");
        CheckDlgButton(dialog, IDC_EL_AUTOMATIC, BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_EL_MANUAL, BST_UNCHECKED);
        return;
    }
    const link_facts f = link_facts_of(st->links, st->values[static_cast<size_t>(index)]);
    SetDlgItemText(dialog, IDC_EL_SOURCE, f.source.c_str());
    const std::string about = f.type + ", " + mode_name(f.option);
    SetDlgItemText(dialog, IDC_EL_LINKSOURCE, about.c_str());
    CheckDlgButton(dialog, IDC_EL_AUTOMATIC, f.option == OLEUPDATE_ALWAYS ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_EL_MANUAL, f.option == OLEUPDATE_ALWAYS ? BST_UNCHECKED : BST_CHECKED);
}

// Rebuilds the rows and the identifiers together, so that a row number leads to the right link. It
// runs when the dialog opens and after each command on a link, since such a command can change or
// remove links.
void fill_links(HWND dialog, links_state* st) {
    // Read before the reset, which discards the selection.
    const LRESULT chosen = SendDlgItemMessage(dialog, IDC_EL_LINKSLIST, LB_GETCURSEL, 0, 0);
    SendDlgItemMessage(dialog, IDC_EL_LINKSLIST, LB_RESETCONTENT, 0, 0);
    st->values.clear();
    // Zero both starts the walk and ends it, so it cannot be the identifier of a link.
    for (DWORD link = st->links->GetNextLink(0); link != 0; link = st->links->GetNextLink(link)) {
        st->values.push_back(link);
        const std::string line = link_line(link_facts_of(st->links, link));
        SendDlgItemMessage(dialog, IDC_EL_LINKSLIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    // The row number is kept, not the link. After breaking row 1 of four, the link that moves up
    // into row 1 is selected; after breaking row 3, the last, the selection goes back to row 0. On
    // the first fill nothing was selected, and row 0 is taken too.
    if (!st->values.empty())
        SendDlgItemMessage(dialog, IDC_EL_LINKSLIST, LB_SETCURSEL,
                           chosen >= 0 && static_cast<size_t>(chosen) < st->values.size() ? chosen : 0, 0);
    // Called directly because LB_SETCURSEL sends no LBN_SELCHANGE.
    show_selected(dialog, st);
}

DialogLayout links_layout(const OLEUIEDITLINKS& r) {
    DialogLayout s = comdlg_shell(r.lpszCaption != nullptr ? r.lpszCaption : "Links", 360, 150);
    s.controls.push_back(comdlg_control("LISTBOX", "", IDC_EL_LINKSLIST, 6, 6, 280, 90,
                                        LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP));
    // Close carries IDCANCEL, so the button and the Escape key take the same way out.
    s.controls.push_back(comdlg_control("BUTTON", "Close", IDCANCEL, 296, 6, 58, 14, BS_DEFPUSHBUTTON | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "&Update Now", IDC_EL_UPDATENOW, 296, 24, 58, 14, WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "&Open Source", IDC_EL_OPENSOURCE, 296, 42, 58, 14, WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "&Change Source", IDC_EL_CHANGESOURCE, 296, 60, 58, 14, WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "&Break Link", IDC_EL_CANCELLINK, 296, 78, 58, 14, WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "&Automatic", IDC_EL_AUTOMATIC, 6, 102, 60, 10,
                                        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "&Manual", IDC_EL_MANUAL, 70, 102, 60, 10, BS_AUTORADIOBUTTON));
    s.controls.push_back(comdlg_control("STATIC", "", IDC_EL_LINKSOURCE, 136, 102, 150, 10, 0));
    s.controls.push_back(comdlg_control("STATIC", "&Source:", 0xFFFF, 6, 120, 30, 9, 0));
    s.controls.push_back(comdlg_control("EDIT", "", IDC_EL_SOURCE, 40, 118, 246, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP));
    return s;
}

// Every command acts on the container at once and the list is then read again; nothing is held
// back until the dialog closes.
INT_PTR CALLBACK links_proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, DWLP_USER, lp);
        fill_links(dialog, reinterpret_cast<links_state*>(lp));
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* st = state_of<links_state>(dialog);
    const int id = LOWORD(wp);
    // Changes have already been made by now, so there is nothing to cancel and both ways of
    // closing end with IDOK.
    if (id == IDCANCEL || id == IDOK) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    // Handled before the link is looked up, as the list's own notifications are not commands on a
    // link.
    if (id == IDC_EL_LINKSLIST) {
        if (HIWORD(wp) == LBN_SELCHANGE) show_selected(dialog, st);
        return TRUE;
    }
    const LRESULT index = SendDlgItemMessage(dialog, IDC_EL_LINKSLIST, LB_GETCURSEL, 0, 0);
    // Without a selected link the buttons have nothing to act on and the command is left
    // unhandled.
    if (index < 0 || static_cast<size_t>(index) >= st->values.size()) return FALSE;
    const DWORD link = st->values[static_cast<size_t>(index)];
    HRESULT hr = S_OK;
    switch (id) {
        // TRUE allows the container to show its own error message; OleUIUpdateLinks passes FALSE
        // to stay silent.
        case IDC_EL_UPDATENOW: hr = st->links->UpdateLink(link, TRUE, FALSE); break;
        case IDC_EL_OPENSOURCE: hr = st->links->OpenLinkSource(link); break;
        case IDC_EL_CANCELLINK: hr = st->links->CancelLink(link); break;
        case IDC_EL_AUTOMATIC: hr = st->links->SetLinkUpdateOptions(link, OLEUPDATE_ALWAYS); break;
        case IDC_EL_MANUAL: hr = st->links->SetLinkUpdateOptions(link, OLEUPDATE_ONCALL); break;
        case IDC_EL_CHANGESOURCE: {
            // The whole name the user gave, however long: the file part up to '!'.
            std::string source = item_text(dialog, IDC_EL_SOURCE);
            if (source.empty()) return TRUE;
            // For C:\a.doc!part the '!' is at index 8, so 8 is passed as the length of the file
            // part while the whole string goes along. Without a '!' the full length is passed.
            const size_t bang = source.find('!');
            ULONG eaten = 0;
            // The closing TRUE asks the container to validate the new source.
            hr = st->links->SetLinkSource(link, source.data(),
                                          static_cast<ULONG>(bang == std::string::npos ? source.size() : bang), &eaten,
                                          TRUE);
            break;
        }
        // Returning here skips the refill below. The source box sends its notifications through
        // this path while the user types, and a refill would overwrite the text being entered.
        default: return FALSE;
    }
    if (FAILED(hr)) MessageBox(dialog, "The link could not be changed or updated.", "Links", MB_OK | MB_ICONEXCLAMATION);
    // Done after a failure too, so the boxes show what the container really holds rather than what
    // was asked for.
    fill_links(dialog, st);
    return TRUE;
}

// ---- Convert --------------------------------------------------------------------------
struct convert_state {
    OLEUICONVERT* request;
    // Row i of the list box is classes[i], as in Insert Object.
    std::vector<class_entry> classes;
};

INT_PTR CALLBACK convert_proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, DWLP_USER, lp);
        auto* st = reinterpret_cast<convert_state*>(lp);
        for (const auto& c : st->classes)
            SendDlgItemMessage(dialog, IDC_CV_OBJECTTYPE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name.c_str()));
        SendDlgItemMessage(dialog, IDC_CV_OBJECTTYPE, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* st = state_of<convert_state>(dialog);
    const int id = LOWORD(wp);
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (id != IDOK) return FALSE;
    const LRESULT index = SendDlgItemMessage(dialog, IDC_CV_OBJECTTYPE, LB_GETCURSEL, 0, 0);
    // Without a selection OK does nothing and the dialog stays open, with no message.
    if (index < 0 || static_cast<size_t>(index) >= st->classes.size()) return TRUE;
    // The one field of the request that the dialog writes.
    st->request->clsidNew = st->classes[static_cast<size_t>(index)].clsid;
    EndDialog(dialog, IDOK);
    return TRUE;
}

// A null or already destroyed window becomes no owner, so the dialog still opens.
HWND owner_of(HWND given) { return IsWindow(given) ? given : HWND(); }

}  // namespace

// The size of the structure must match exactly, and a file buffer is required even if the user
// ends up creating a new object, because the choice is made only inside the dialog.
UINT OleUIInsertObject(OLEUIINSERTOBJECT* dialog) {
    if (dialog == nullptr) return OLEUI_ERR_STRUCTURENULL;
    if (dialog->cbStruct != sizeof(OLEUIINSERTOBJECT)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    if (dialog->lpszFile == nullptr || dialog->cchFile == 0) return OLEUI_IOERR_LPSZFILEINVALID;
    // The state lives on this stack frame, which outlasts the dialog because dialog_box returns
    // only with its answer.
    insert_state st{dialog, insertable_classes(dialog->cClsidExclude, dialog->lpClsidExclude)};
    const INT_PTR answer = kr::dialog_box(HINSTANCE(), insert_layout(*dialog), owner_of(dialog->hWndOwner), insert_proc,
                                          reinterpret_cast<LPARAM>(&st), OLEUI_SCRIPT_INSERTOBJECT);
    // A result of -1 means the dialog could not be shown, which is kept apart from the user's
    // Cancel.
    if (answer == -1) return OLEUI_ERR_LOCALMEMALLOC;
    return answer == IDOK ? OLEUI_OK : OLEUI_CANCEL;
}

UINT OleUIPasteSpecial(OLEUIPASTESPECIAL* dialog) {
    if (dialog == nullptr) return OLEUI_ERR_STRUCTURENULL;
    if (dialog->cbStruct != sizeof(OLEUIPASTESPECIAL)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    kr_com_ptr<IDataObject> data;
    if (dialog->lpSrcDataObj != nullptr) {
        // The holder releases its pointer on return; this reference balances that, so the caller's
        // own is not used up.
        dialog->lpSrcDataObj->AddRef();
        data.reset(dialog->lpSrcDataObj);
    } else if (FAILED(OleGetClipboard(data.out()))) {
        // With no data object the dialog still opens, with an empty list.
        data.reset();
    }
    paste_state st{dialog, data.get(), {}};
    for (int i = 0; i < dialog->cPasteEntries; ++i) {
        // QueryGetData takes a pointer it could write through, so it is given a copy and the
        // caller's entry stays untouched.
        FORMATETC f = dialog->arrPasteEntries[i].fmtetc;
        // Compared with S_OK and not tested with SUCCEEDED, because the data cache answers S_FALSE
        // for a format it does not hold.
        if (data && data->QueryGetData(&f) == S_OK) st.offered.push_back(i);
    }
    const INT_PTR answer = kr::dialog_box(HINSTANCE(), paste_layout(*dialog), owner_of(dialog->hWndOwner), paste_proc,
                                          reinterpret_cast<LPARAM>(&st), OLEUI_SCRIPT_PASTESPECIAL);
    if (answer == -1) return OLEUI_ERR_LOCALMEMALLOC;
    return answer == IDOK ? OLEUI_OK : OLEUI_CANCEL;
}

UINT OleUIEditLinks(OLEUIEDITLINKS* dialog) {
    if (dialog == nullptr) return OLEUI_ERR_STRUCTURENULL;
    if (dialog->cbStruct != sizeof(OLEUIEDITLINKS)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    if (dialog->lpOleUILinkContainer == nullptr) return OLEUI_CSERR_LINKCNTRNULL;
    links_state st{dialog->lpOleUILinkContainer, {}};
    const INT_PTR answer = kr::dialog_box(HINSTANCE(), links_layout(*dialog), owner_of(dialog->hWndOwner), links_proc,
                                          reinterpret_cast<LPARAM>(&st), OLEUI_SCRIPT_EDITLINKS);
    if (answer == -1) return OLEUI_ERR_LOCALMEMALLOC;
    // Any normal close gives OLEUI_OK, since the edits took effect while the dialog was open.
    return OLEUI_OK;
}

// One link that fails does not stop the walk; the rest are still updated and the result turns
// FALSE. A container without links gives TRUE.
BOOL OleUIUpdateLinks(IOleUILinkContainer* links, HWND, LPSTR, int) {
    if (links == nullptr) return FALSE;
    bool all = true;
    for (DWORD link = links->GetNextLink(0); link != 0; link = links->GetNextLink(link)) {
        DWORD option = 0;
        // Links on manual update, or whose mode cannot be read, are passed over and do not affect
        // the result.
        if (FAILED(links->GetLinkUpdateOptions(link, &option)) || option != OLEUPDATE_ALWAYS) continue;
        if (FAILED(links->UpdateLink(link, FALSE, FALSE))) all = false;
    }
    return all ? TRUE : FALSE;
}

UINT OleUIConvert(OLEUICONVERT* dialog) {
    if (dialog == nullptr) return OLEUI_ERR_STRUCTURENULL;
    if (dialog->cbStruct != sizeof(OLEUICONVERT)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    convert_state st{dialog, insertable_classes(dialog->cClsidExclude, dialog->lpClsidExclude)};
    DialogLayout s = comdlg_shell(dialog->lpszCaption != nullptr ? dialog->lpszCaption : "Convert", 220, 100);
    // Unsorted, because convert_proc uses the row number as an index into the classes.
    s.controls.push_back(comdlg_control("LISTBOX", "", IDC_CV_OBJECTTYPE, 6, 6, 150, 86,
                                        LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "OK", IDOK, 162, 6, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP));
    s.controls.push_back(comdlg_control("BUTTON", "Cancel", IDCANCEL, 162, 24, 52, 14, BS_PUSHBUTTON | WS_TABSTOP));
    const INT_PTR answer = kr::dialog_box(HINSTANCE(), s, owner_of(dialog->hWndOwner), convert_proc,
                                          reinterpret_cast<LPARAM>(&st), OLEUI_SCRIPT_CONVERT);
    if (answer == -1) return OLEUI_ERR_LOCALMEMALLOC;
    return answer == IDOK ? OLEUI_OK : OLEUI_CANCEL;
}

// The caption is read before the template is looked at, so each caller must pass at least one
// extra argument, and the first must be a char pointer; a null one gives an empty caption.
UINT OleUIPromptUser(int templateId, HWND owner, ...) {
    va_list args;
    va_start(args, owner);
    const char* caption = va_arg(args, const char*);
    va_end(args);
    if (templateId == IDD_CANNOTUPDATELINK) {
        // Yes stands for the Links button: the caller opens the links dialog.
        const int answer = MessageBox(owner_of(owner),
                                      "Some links could not be updated because their sources are not available.\n"
                                      "Choose Yes to see the links, No to go on.",
                                      caption != nullptr ? caption : "", MB_YESNO | MB_ICONEXCLAMATION);
        return answer == IDYES ? ID_PU_LINKS : IDNO;
    }
    if (templateId == IDD_LINKSOURCEUNAVAILABLE) {
        MessageBox(owner_of(owner), "The link's source is not available.", caption != nullptr ? caption : "",
                   MB_OK | MB_ICONEXCLAMATION);
        return IDOK;
    }
    // For other templates no message is shown, and the caller gets the same answer as for a
    // cancelled dialog.
    return OLEUI_CANCEL;
}
