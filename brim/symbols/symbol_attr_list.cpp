// The attribute list of a symbol library file: the drawing's cache of it, its reader, the
// SYMBOL_ATTR dialog that edits it and the rewrite of the file with the new list.
#include "symbols/symbol_attr_list.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "kr/files.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_internal.h"

namespace {

// These numbers must match the controls of the SYMBOL_ATTR dialog template, because the dialog
// procedure reaches its fields through them.
constexpr int kNameEdit = 102;
constexpr int kList = 104;
constexpr int kFileField = 105;
constexpr int kValueEdit = 108;
constexpr int kClearButton = 109;
constexpr int kNextButton = 111;


// Splits a path into folder and file name; a name without a folder lies in the active
// symbol folder.
void split_path(const char* path, char* folder, char* name) {
    // Both separators count and the later one wins: "lib/parts\bolt" gives the folder "lib/parts"
    // and the name "bolt". Both output buffers must hold kPathSize characters, and longer text is
    // cut to that.
    const char* slash = std::strrchr(path, '\\');
    if (const char* s = std::strrchr(path, '/'); s && (!slash || s > slash)) slash = s;
    if (slash == nullptr) {
        std::snprintf(folder, kPathSize, "%s", sym_active_folder());
        std::snprintf(name, kPathSize, "%s", path);
    } else {
        std::snprintf(folder, kPathSize, "%.*s", static_cast<int>(slash - path), path);
        std::snprintf(name, kPathSize, "%s", slash + 1);
    }
}

// The loaded master of that name in the program's mode, or nullptr.
object_header* loaded_master(const char* name, int dims) {
    object_header* m = nullptr;
    // The 2D and 3D masters lie on separate pages with their own lookups, so dims decides which
    // one is searched. A result of 0 means found.
    const int found = dims == 3 ? sym3_find_master(PAGE_SYMBOLS_3D, 0, name, &m) : sym_find_master(PAGE_SYMBOLS, 0, name, &m);
    return found == 0 ? m : nullptr;
}

// Strips blanks and tabs at both ends. Text made only of these has no first character to keep and
// becomes empty.
void trim(std::string* s) {
    const size_t a = s->find_first_not_of(" \t");
    const size_t b = s->find_last_not_of(" \t");
    *s = a == std::string::npos ? std::string() : s->substr(a, b - a + 1);
}

}  // namespace

// Fills the cache from lines of the form name|value. "PART|R10\r\nVAL|4k7\r\n\x1a" gives names
// PART and VAL, values R10 and 4k7, and a count of 2. An empty block gives a count of 0 and clears
// the slots.
void symattr_parse_block(const char* block, size_t size, attr_def_cache* cache) {
    int n = 0;
    size_t i = 0;
    // Reading ends at the 0x1a mark, at the end of the bytes or when the slots are full. Each pass
    // consumes at least one character, so the loop cannot stall on malformed text.
    while (n < kAttrDefEntries && i < size && block[i] != '\x1a') {
        std::string name, value;
        while (i < size && block[i] != '|' && block[i] != '\r' && block[i] != '\n' && block[i] != '\x1a') name += block[i++];
        // Only the first bar of a line separates. A later one stays part of the value, and a line
        // without a bar becomes a name with an empty value.
        if (i < size && block[i] == '|') ++i;
        while (i < size && block[i] != '\r' && block[i] != '\n' && block[i] != '\x1a') value += block[i++];
        while (i < size && (block[i] == '\r' || block[i] == '\n')) ++i;
        // A name or value longer than its slot (written elsewhere) is cut to the slot.
        std::snprintf(cache->names[n], sizeof cache->names[n], "%.*s", kAttrDefNameMax, name.c_str());
        std::snprintf(cache->values[n], sizeof cache->values[n], "%.*s", kAttrDefValueMax, value.c_str());
        ++n;
    }
    cache->count = static_cast<int16_t>(n);
    // The unused slots are blanked so that no entries of a previously read symbol remain behind
    // the new ones.
    for (; n < kAttrDefEntries; ++n) cache->names[n][0] = cache->values[n][0] = '\0';
}

// With reload 1 the names and values are parsed afresh, while symbol, folder and database stay as
// they are and the state is left at 0. Otherwise a cached list of the same name is reused. The
// file is opened first in either case, so an unreadable file gives -99 even when its list is
// cached.
int sym_read_attr_defs(const char* path, int reload) {
    if (cur_krd == nullptr || path == nullptr) return -99;
    attr_def_cache& c = cur_krd->attr_defs;
    char folder[kPathSize], name[kPathSize];
    split_path(path, folder, name);
    const int dims = app->mode_3d ? 3 : 2;
    symlib_file f;
    if (symlib_open(folder, name, dims, &f) != 0) {
        error_box(symlib_last_message()[0] ? symlib_last_message() : get_string(1201));
        return -99;
    }
    if (reload == 1) {
        c.state = 0;
    } else if (c.state != 0 && std::strcmp(c.symbol, name) == 0) {
        // A negative state marks a list set aside when another symbol was asked for. Asking for
        // its own symbol again makes the state positive without parsing.
        c.state = static_cast<int16_t>(std::abs(c.state));
        return 0;
    } else if (c.state > 0) {
        // The old list is set aside, not erased, because the return below for a master without
        // attributes leaves its names and values in place.
        c.state = static_cast<int16_t>(-c.state);
    }
    if (object_header* m = loaded_master(name, dims)) {
        master_view v;
        if (master_of(m, &v) && v.attr_flag == 0) return 0;
    }
    // The text runs from block_start to the end of the header. A file with another kind of block,
    // or none, gets an empty list.
    if (f.block_kind == 1 && f.block_start > 0 && f.header_length > f.block_start) {
        symattr_parse_block(reinterpret_cast<const char*>(f.bytes.data()) + f.block_start,
                            static_cast<size_t>(f.header_length - f.block_start), &c);
    } else {
        symattr_parse_block("", 0, &c);
    }
    if (reload != 1) {
        // A first entry named ATTRIBDB, in any case, gives state 2 and its value becomes the
        // database name: "ATTRIBDB|PARTS" stores "PARTS". Any other list gives state 1 and an
        // empty database name.
        const bool db = strcasecmp(c.names[0], "ATTRIBDB") == 0;
        c.state = db ? 2 : 1;
        std::snprintf(c.database, sizeof c.database, "%.14s", db ? c.values[0] : "");
        std::snprintf(c.symbol, sizeof c.symbol, "%.12s", name);
        std::snprintf(c.folder, sizeof c.folder, "%s", folder);
    }
    return 0;
}

// Works in place, so the buffers must hold kAttrDefNameMax + 1 and kAttrDefValueMax + 1
// characters. The name " part no" becomes "PART", while the value " 4k7 " becomes "4k7" with its
// case kept.
void symattr_clean_entry(char* name, char* value) {
    std::string n = name, v = value;
    trim(&n);
    // A bar inside a name would be read back as the separator, so the name ends before it, as it
    // does at a blank.
    n = n.substr(0, n.find_first_of(" |"));
    trim(&v);
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // give for letters beyond ASCII.
    for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::snprintf(name, kAttrDefNameMax + 1, "%s", n.c_str());
    std::snprintf(value, kAttrDefValueMax + 1, "%s", v.c_str());
}

// Builds the whole new file in memory, replaces the old one, then updates the loaded masters. It
// relies on the names rather than list.count, so callers need not keep the count current.
int symattr_defs_rewrite(const char* folder, const char* name, const attr_def_cache& list) {
    if (cur_krd == nullptr || name == nullptr) return -99;
    const int dims = app->mode_3d ? 3 : 2;
    symlib_file f;
    if (symlib_open(folder, name, dims, &f) != 0 || !f.current_layout()) return -99;
    std::string block;
    for (int i = 0; i < kAttrDefEntries; ++i) {
        // Entries without a name are dropped with their values, so gaps close up: entries 1 and 3
        // come back as 1 and 2 at the next read.
        if (list.names[i][0] == '\0') continue;
        block += list.names[i];
        block += '|';
        block += list.values[i];
        block += "\r\n";
    }
    if (!block.empty()) block += '\x1a';
    // The header states its own length with the block included. The single entry PART|R10 takes 11
    // bytes: 8 for name, bar and value, 2 for the line end and 1 for the end mark.
    const int length = kSymHeaderBytes + static_cast<int>(block.size());
    char header[48];
    // Without a block the header itself ends in the 0x1a mark. With one it ends in a line feed,
    // and the mark closes the block instead.
    const char* form = dims == 3 ? (block.empty() ? "Vers:3D 20.00 %3hd %7ld %2hd \r\n\x1a" : "Vers:3D 20.00 %3hd %7ld %2hd \r\n\n")
                                 : (block.empty() ? "Vers:2D 20.0 %4hd %7ld %2hd \r\n\x1a" : "Vers:2D 20.0 %4hd %7ld %2hd \r\n\n");
    // The widths in the form are minimums, so a number too wide for its field lengthens the header
    // and is refused here. In the 3D form a length of 1000 needs four digits where three are
    // planned.
    if (std::snprintf(header, sizeof header, form, static_cast<short>(length), static_cast<long>(f.smallest_unit),
                      static_cast<short>(f.design_unit)) != kSymHeaderBytes)
        return -99;
    // What follows the old block: the two counts, the master head and the records.
    const size_t rest = static_cast<size_t>(f.header_length);
    // Makes sure that the counts and the master head are present before they are copied and the
    // flag in the head is overwritten.
    if (f.bytes.size() < rest + 4 + kSymMasterHeadBytes) return -99;
    std::vector<uint8_t> out(header, header + kSymHeaderBytes);
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), f.bytes.begin() + static_cast<ptrdiff_t>(rest), f.bytes.end());
    const int16_t flag = block.empty() ? 0 : 1;
    // The flag lies 2 bytes into the master head, which follows the 4 bytes of counts. With a
    // length of 43 it goes to offset 49.
    std::memcpy(out.data() + length + 4 + 2, &flag, 2);

    char path[kPathSize];
    // A path that does not fit is refused, since a cut one would name a different file.
    if (std::snprintf(path, sizeof path, "%s%s%s", folder ? folder : "", folder && folder[0] ? "\\" : "", name) >=
        static_cast<int>(sizeof path))
        return -99;
    // The new file takes the old one's place only when it is whole: a failure leaves the
    // old file as it was.
    HANDLE h = kr::rewrite_begin(path);
    if (h == INVALID_HANDLE_VALUE) return -99;
    DWORD written = 0;
    if (!WriteFile(h, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) || written != out.size()) {
        CloseHandle(h);
        return -99;
    }
    // The loaded masters are touched after this point, so a failed write leaves their flags
    // unchanged.
    if (!kr::rewrite_commit(h)) return -99;
    // A loaded master of that name, 2D or 3D, gets the same flag.
    for (int d : {2, 3}) {
        if (object_header* m = loaded_master(name, d)) {
            // The object's data begins with the same head as the file's master, hence the same
            // offset of 2.
            std::memcpy(obj_data(m) + 2, &flag, 2);
            obj_mark_modified(m);
        }
    }
    return 0;
}

// ---- The SYMBOL_ATTR dialog ----------------------------------------------------------

namespace {

// The entries being edited and the one on show.
attr_def_cache g_edit;
// Zero-based index of the entry whose text is in the edit fields. store_entry writes to it, so
// edits must be stored before show_entry changes it.
int g_shown = 0;

void list_line(int i, char* out, size_t size) {
    std::snprintf(out, size, "%2d\t%-10s\t%-40s", i + 1, g_edit.names[i], g_edit.values[i]);
}

// Empty entries get a line too, which keeps the list's line index equal to the entry index that
// the selection and store_entry depend on.
void fill_list(HWND dialog) {
    SendDlgItemMessage(dialog, kList, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kAttrDefEntries; ++i) {
        char line[80];
        list_line(i, line, sizeof line);
        SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
}

// Overwrites the edit fields without saving them. LB_SETCURSEL sends no LBN_SELCHANGE, so this
// does not call back into the selection handler.
void show_entry(HWND dialog, int i) {
    g_shown = i;
    SetDlgItemText(dialog, kNameEdit, g_edit.names[i]);
    SetDlgItemText(dialog, kValueEdit, g_edit.values[i]);
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// The edits go into the entry on show and its line of the list.
void store_entry(HWND dialog) {
    char name[64] = {}, value[80] = {};
    GetDlgItemText(dialog, kNameEdit, name, sizeof name);
    GetDlgItemText(dialog, kValueEdit, value, sizeof value);
    // The temporary buffers are larger than the slots, so the text is cut to the slot sizes before
    // cleaning.
    name[kAttrDefNameMax] = '\0';
    value[kAttrDefValueMax] = '\0';
    symattr_clean_entry(name, value);
    std::snprintf(g_edit.names[g_shown], sizeof g_edit.names[g_shown], "%s", name);
    std::snprintf(g_edit.values[g_shown], sizeof g_edit.values[g_shown], "%s", value);
    char line[80];
    list_line(g_shown, line, sizeof line);
    // A list box cannot change a line's text, so the line is deleted and inserted again at the
    // same index. This can disturb the selection, which show_entry sets again.
    SendDlgItemMessage(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(g_shown), 0);
    SendDlgItemMessage(dialog, kList, LB_INSERTSTRING, static_cast<WPARAM>(g_shown), reinterpret_cast<LPARAM>(line));
}

}  // namespace

extern "C" INT_PTR CALLBACK SymbolAttrDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            if (cur_krd == nullptr) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            // Editing works on a copy, so Cancel leaves the drawing's cache as it was.
            g_edit = cur_krd->attr_defs;
            const int stops[2] = {8, 44};
            SendDlgItemMessage(dialog, kList, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
            SendDlgItemMessage(dialog, kNameEdit, EM_LIMITTEXT, kAttrDefNameMax, 0);
            SendDlgItemMessage(dialog, kValueEdit, EM_LIMITTEXT, kAttrDefValueMax, 0);
            SetDlgItemText(dialog, kFileField, g_edit.symbol);
            fill_list(dialog);
            show_entry(dialog, 0);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case kList:
                    if (HIWORD(wparam) == LBN_SELCHANGE) {
                        // The selection is read before store_entry, which replaces a line of the
                        // list and may lose it.
                        const LRESULT sel = SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0);
                        store_entry(dialog);
                        if (sel >= 0 && sel < kAttrDefEntries) show_entry(dialog, static_cast<int>(sel));
                    }
                    return TRUE;
                case kNextButton:
                    store_entry(dialog);
                    // The index wraps, so Next on the last entry shows the first.
                    show_entry(dialog, (g_shown + 1) % kAttrDefEntries);
                    return TRUE;
                case kClearButton:
                    // Empties the copy being edited; the file changes on OK. The fields are not
                    // stored first, as that would put the old text back into an entry.
                    for (int i = 0; i < kAttrDefEntries; ++i) g_edit.names[i][0] = g_edit.values[i][0] = '\0';
                    fill_list(dialog);
                    show_entry(dialog, 0);
                    return TRUE;
                case IDOK: {
                    store_entry(dialog);
                    // Entries that were not shown have not passed through store_entry, so the
                    // whole list is cleaned before writing.
                    for (int i = 0; i < kAttrDefEntries; ++i) symattr_clean_entry(g_edit.names[i], g_edit.values[i]);
                    if (symattr_defs_rewrite(g_edit.folder, g_edit.symbol, g_edit) != 0) {
                        error_box(get_string(7162));
                        // After a failed rewrite the dialog stays open with the edits intact.
                        return TRUE;
                    }
                    // The cache holds what the file holds now.
                    cur_krd->attr_defs.state = 0;
                    // The zero state is what forces this read to parse the file; otherwise the
                    // matching symbol name would return the list from before the edit.
                    sym_read_attr_defs((std::string(g_edit.folder) + "\\" + g_edit.symbol).c_str(), 0);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_59_fill{59, SymbolAttrDlgProc};
}  // namespace
