// The layer setup command: the drawing's layers copied into working tables, edited in the
// dialog library's layer grid, and copied back on OK or Save.
#include "settings/layer_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <cstdlib>

#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "display/redraw.h"
#include "core/drawing_records.h"
#include "win32.h"
#include "core/number_entry.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "store/osl.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/store.h"
#include "win/comdlg.h"

// Runs two dialogs over the drawing's layer table and keeps the rest of the program in step with
// what they change. The setup command works on copies: fill_tables takes them from the drawing,
// the grid edits them, copy_back stores them, and put_in_force then updates the active layer, the
// status line, the selection and the views, in that order. Opening a layer file goes round the
// copies, changing the drawing first and refilling them from it. The number dialog talks to its
// procedure through two file-level variables, one carrying the mode in and one the chosen layer
// out.
extern "C" int32_t CDlgViewLayerSetup(int16_t* header, void* entries, char* names, int16_t flag, HWND parent);

namespace {

constexpr int16_t kFirstCall = 16, kRepeatCall = 128;
constexpr int32_t kOk = 1, kOpen = 906, kSave = 907;

std::string g_layer_folder, g_layer_name;

// One session's copy of the layer table. Entries and names are both indexed by layer number, so
// row 0 exists but is no layer the user can choose. The header carries the layer count, the active
// layer, -1 and the size of one name row.
struct working_tables {
    int16_t header[4];
    std::vector<layer_entry> entries;
    std::vector<char> names;
};

// Needs a current drawing with a names table and current settings; the caller checks these. It can
// be called again on the same tables, because assign replaces whatever they held.
void fill_tables(working_tables* w) {
    krd* d = cur_krd;
    const int count = d->layer_count;
    const int size = d->layer_names.stride;
    w->header[0] = static_cast<int16_t>(count);
    w->header[1] = cur_settings->active_layer;
    w->header[2] = -1;
    w->header[3] = static_cast<int16_t>(size);
    w->entries.assign(count, layer_entry{});
    for (int n = 1; n < count; ++n) {
        w->entries[n] = d->layers[n];
        // The drawing's own two words are wiped from the copy, so that the grid sees only the mark
        // computed below.
        w->entries[n].reserved0 = 0;
        w->entries[n].reserved1 = 0;
    }
    // The data mark: some page in use holds records of the layer.
    for (int32_t p = 0; p <= cur_settings->highest_page && d->pages != nullptr; ++p) {
        // highest_page is itself a valid page, hence the inclusive loop. Pages of layer 0 or of a
        // number past the table are passed over, since the number is used as an index into
        // entries.
        const page_entry& page = d->pages[p];
        if (page.layer >= 1 && page.layer < count && page.used > 0) w->entries[page.layer].reserved0 = 1;
    }
    // The names go over as one block, row n starting at n * size. With 10 layers and rows of 16
    // bytes that is 160 bytes, and layer 3 starts at byte 48.
    w->names.assign(d->layer_names[0], d->layer_names[0] + static_cast<size_t>(count) * size);
}

// Copies the edited tables into the drawing. The data marks were the dialog's to show:
// the drawing keeps its own words, which it alone maintains.
void copy_back(const working_tables& w) {
    // The count comes from the drawing and not from the tables, so the tables must have been
    // filled since the layer count last changed. Row 0 of the entries is left alone.
    krd* d = cur_krd;
    const int count = d->layer_count;
    for (int n = 1; n < count; ++n) {
        layer_entry e = w.entries[n];
        e.reserved0 = d->layers[n].reserved0;
        e.reserved1 = d->layers[n].reserved1;
        d->layers[n] = e;
    }
    std::memcpy(d->layer_names[0], w.names.data(), w.names.size());
    d->modified = 1;
}

// Call it after copy_back, because the selection is filtered by the flags in the drawing. The
// active layer returned by the grid is range-checked here, since other code uses it as an index.
// The redraw comes last, so that it shows the reduced selection.
void put_in_force(const working_tables& w) {
    if (w.header[1] >= 1 && w.header[1] < cur_krd->layer_count) cur_settings->active_layer = w.header[1];
    status_layer();
    osl_remove_hidden_layers();
    redraw_views(1);
}

}  // namespace

void osl_remove_hidden_layers() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return;
    osl* list = cur_krd->selection;
    // The count is noted before the loop because freeing lowers it. With 3 entries and the first
    // one freed, a comparison with the live count would stop after the second and never reach the
    // third.
    const int32_t used = list->count;
    int32_t seen = 0;
    for (int32_t slot = 0; slot < list->capacity && seen < used; ++slot) {
        osl_entry& e = list->entries[slot];
        if (e.id == kOslFree) continue;
        ++seen;
        object_header* h = nullptr;
        // An entry whose object cannot be fetched stays in the selection, as its layer is unknown.
        if (obj_get(e.id, &h) != 0 || h == nullptr) continue;
        const int layer = h->layer;
        // A layer number outside the table counts as not selectable, and the range test must come
        // first to keep the index valid.
        const bool selectable = layer >= 0 && layer < cur_krd->layer_count && cur_krd->layers[layer].selectable == 1;
        if (selectable) continue;
        // The slot is emptied where it stands and the others do not move, so the loop can go on.
        // The free and used counts change together, keeping their sum.
        e.id = kOslFree;
        e.vcount = 0;
        e.start = 0;
        ++list->free;
        --list->count;
    }
}

// `name` must have room for 260 bytes; it is emptied when nothing is chosen. The folder and file
// name of the last success are kept for the next call, and opening and saving share them.
int16_t layer_file_dialog(char* name, int16_t save) {
    char file[260] = {};
    std::string folder = g_layer_folder;
    std::snprintf(file, sizeof file, "%s", g_layer_name.empty() ? "*.lyr" : g_layer_name.c_str());
    // The list needs two zero bytes at its end: one is written out, the other is the literal's own
    // terminator.
    static const char filter[] = "Layer (*.lyr)\0*.lyr\0";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->frame_window;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = "lyr";
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    if (!chosen) {
        name[0] = 0;
        // A zero extended error means that the user cancelled; other values mean that the dialog
        // itself failed.
        return CommDlgExtendedError() == 0 ? -98 : -99;
    }
    std::snprintf(name, 260, "%s", file);
    const std::string path = file;
    // "C:\work\a.lyr" is kept as folder "C:\work" and name "a.lyr". Without a separator both are
    // emptied, and the next call starts from "*.lyr" again.
    const size_t cut = path.find_last_of("\\/");
    g_layer_folder = cut == std::string::npos ? "" : path.substr(0, cut);
    g_layer_name = cut == std::string::npos ? "" : path.substr(cut + 1);
    return 0;
}

// -99 means that there was nothing to edit; every other way out gives 0, cancelling included.
int32_t layer_setup_dialog() {
    if (cur_krd == nullptr || cur_settings == nullptr || !cur_krd->layer_names) return -99;
    working_tables w;
    fill_tables(&w);
    int16_t flag = kFirstCall;
    HWND parent = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    for (;;) {
        // Only the low 16 bits are the result code. A code not handled below shows the grid again
        // with the edits as they stand.
        const int32_t result = CDlgViewLayerSetup(w.header, w.entries.data(), w.names.data(), flag, parent) & 0xFFFF;
        flag = kRepeatCall;
        if (result == kOk) {
            copy_back(w);
            put_in_force(w);
            return 0;
        }
        // The working tables are dropped here, but a layer file opened earlier in the session
        // stays in force.
        if (result == 2 || result == 3) return 0;
        if (result == kOpen) {
            char name[260] = {};
            const int16_t chosen = layer_file_dialog(name, 0);
            if (chosen != 0) continue;
            // The file's table is in force at once; the grid shows it (the reader has
            // said what went wrong, if anything).
            if (layer_file_read(name) == 0) fill_tables(&w);
            continue;
        }
        if (result == kSave) {
            char name[260] = {};
            const int16_t chosen = layer_file_dialog(name, 1);
            if (chosen == -98) continue;
            if (chosen != 0) {
                error_box(get_string(3192));
                continue;
            }
            // The writer gets only a file name and cannot see the working tables, so the edits
            // must be in the drawing first.
            copy_back(w);
            if (layer_file_write(name) != 0) {
                error_box(get_string(3192));
                return 0;
            }
            // The table now in force is shown and the selection follows it.
            put_in_force(w);
            return 0;
        }
    }
}

// ---- The layer number dialog ----------------------------------------------------------

namespace {

int16_t g_number_mode = 0;
int16_t g_number_result = -1;

// Does no range check: callers pass a number from read_layer_field, a list row or the fill loop.
bool layer_locked(int n) { return cur_krd->layers[n].locked != 0; }

void show_locked() { MessageBox(app->frame_window, get_string(3233), "KORVELIN", MB_OK | MB_ICONHAND); }

// The layer number in edit 90, or -1 after the range message when it is none of 1 to
// count - 1.
int read_layer_field(HWND dialog) {
    char text[16] = {};
    GetDlgItemText(dialog, 90, text, sizeof text);
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    const int count = cur_krd->layer_count;
    // Both tests are needed: the first refuses an empty field, the second anything after the
    // digits, such as "12a".
    const bool number = end != text && *end == 0;
    if (number && v >= 1 && v < count) return static_cast<int>(v);
    char message[128];
    std::snprintf(message, sizeof message, "Out of range\n%s\n%d - %d", get_string(2202), 1, count - 1);
    MessageBox(dialog, message, "KORVELIN", MB_OK | MB_ICONEXCLAMATION);
    return -1;
}

// Row 0 is layer 1, so layer 5 is row 4. This holds while the list keeps the order in which the
// rows were added.
void select_layer(HWND dialog, int n) { SendDlgItemMessage(dialog, 101, LB_SETCURSEL, n - 1, 0); }

}  // namespace

extern "C" INT_PTR CALLBACK LayerNumberDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowText(dialog, get_string(1140 + g_number_mode));
            const int tab = 2 * LOWORD(GetDialogBaseUnits());
            SendDlgItemMessage(dialog, 101, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
            for (int n = 1; n < cur_krd->layer_count; ++n) {
                char line[96];
                std::snprintf(line, sizeof line, "%3d %s\t%-16s", n, layer_locked(n) ? "L" : " ",
                              cur_krd->layer_names[n]);
                SendDlgItemMessage(dialog, 101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            }
            select_layer(dialog, cur_settings->active_layer);
            SendDlgItemMessage(dialog, 90, EM_LIMITTEXT, 3, 0);
            SetDlgItemInt(dialog, 90, static_cast<UINT>(cur_settings->active_layer), FALSE);
            SetFocus(GetDlgItem(dialog, 90));
            SendDlgItemMessage(dialog, 90, EM_SETSEL, 0, -1);
            center_dialog(dialog);
            g_number_result = -1;
            // FALSE tells Windows to leave the focus on the edit field, where it was just set.
            return FALSE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id == 101 && code == LBN_SELCHANGE) {
                // With no row selected the list answers -1, which becomes 0 and is ignored by both
                // branches.
                const int n = static_cast<int>(SendDlgItemMessage(dialog, 101, LB_GETCURSEL, 0, 0)) + 1;
                if (g_number_mode == 0 && n >= 1 && layer_locked(n)) show_locked();
                else if (n >= 1) SetDlgItemInt(dialog, 90, static_cast<UINT>(n), FALSE);
                return TRUE;
            }
            if (id == 90 && code == EN_KILLFOCUS) {
                // OK checks the number itself; Cancel needs none.
                const HWND to = GetFocus();
                if (to == GetDlgItem(dialog, IDCANCEL) || to == GetDlgItem(dialog, IDOK)) return TRUE;
                const int n = read_layer_field(dialog);
                if (n < 0) SetDlgItemInt(dialog, 90, static_cast<UINT>(cur_settings->active_layer), FALSE);
                else if (g_number_mode == 0 && layer_locked(n)) show_locked();
                else select_layer(dialog, n);
                return TRUE;
            }
            if (id == IDOK) {
                // A number out of range is said and the dialog stays, rather than ending
                // as if cancelled.
                const int n = read_layer_field(dialog);
                if (n < 0) {
                    SetDlgItemInt(dialog, 90, static_cast<UINT>(cur_settings->active_layer), FALSE);
                    return TRUE;
                }
                // Tested again because leaving the field only shows the message and lets the
                // locked number stand.
                if (g_number_mode == 0 && layer_locked(n)) {
                    show_locked();
                    return TRUE;
                }
                g_number_result = static_cast<int16_t>(n);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

int32_t layer_number_dialog(int16_t mode) {
    if (cur_krd == nullptr || cur_settings == nullptr) return -1;
    // Set before the dialog opens, because the procedure reads the mode for its title while
    // starting up.
    g_number_mode = mode;
    g_number_result = -1;
    if (DialogBox(app->host_instance, "LAYER_NUMBER", app->frame_window, LayerNumberDlgProc) != IDOK) return -1;
    const int16_t chosen = g_number_result;
    // Choosing the layer that is already active changes and redraws nothing. A new one is switched
    // visible and selectable, so that work does not go on in a hidden layer.
    if (mode == 0 && chosen > 0 && chosen != cur_settings->active_layer) {
        cur_settings->active_layer = chosen;
        cur_krd->layers[chosen].visible = 1;
        cur_krd->layers[chosen].selectable = 1;
        status_layer();
        redraw_views(1);
    }
    return chosen;
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_79_fill{79, LayerNumberDlgProc};
}  // namespace
