// The reference files dialog: the caller's reference table in a grid of two rows per
// entry, handed back on OK and on the three row actions the caller carries out (place by
// two points, pick the window, read a layer file) before it calls again.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ostrel_frame.h"
#include "ref_files_dialog.h"
#include "ref_files_grid.h"

namespace {

constexpr int kTemplate = 102;
constexpr int kNameField = 260;

// What a sequence of calls started with, put back by a Cancel on a later call.
struct ref_dlg_backup {
    int16_t header[kRefDlgHeaderWords];
    std::vector<ref_grid_row> rows;
    std::vector<int16_t> states;
};
std::unique_ptr<ref_dlg_backup> g_backup;

struct ref_dialog {
    int count = 0, capacity = 0, layers = 0, name_size = kNameField;
    std::vector<ref_grid_row> rows;
    std::vector<ref_layer_copy> items;
    std::vector<int16_t> states;
    int action = 0;  // the end code of a row action, once one ended the dialog
    RefFilesGrid grid;
};

std::string path_of(const char* field, int size) { return std::string(field, strnlen(field, size)); }

// A path into a field of `size` bytes, always ended by a zero (the grid refuses longer ones).
void put_path(char* field, const std::string& path, int size) {
    std::memset(field, 0, size);
    std::memcpy(field, path.data(), std::min<size_t>(path.size(), size - 1));
}

// The entry's state of layer `layer` (1 ..), when its array holds one.
bool has_state(const ref_dlg_entry& e, int layer) {
    return e.states != nullptr && layer <= e.layer_count && layer < e.states_room;
}

ref_grid_row row_of(const ref_dlg_entry& e, int name_size) {
    ref_grid_row row;
    row.rotation = e.rotation;
    row.scale = e.scale;
    row.x = e.x, row.y = e.y;
    row.left = e.left, row.right = e.right, row.top = e.top, row.bottom = e.bottom;
    row.active = e.active;
    row.file = path_of(e.file, name_size);
    row.layer_file = path_of(e.layer_file, name_size);
    return row;
}

void read_states(const ref_dlg_entry& e, int16_t* states, int layers) {
    for (int j = 0; j < layers; ++j) states[j] = has_state(e, j + 1) ? e.states[j + 1] : 2;
}

void put_row(ref_dlg_entry* e, const ref_grid_row& row, const int16_t* states, int layers, int name_size) {
    e->rotation = row.rotation;
    e->scale = row.scale;
    e->x = row.x, e->y = row.y;
    e->left = row.left, e->right = row.right, e->top = row.top, e->bottom = row.bottom;
    e->active = row.active;
    put_path(e->file, row.file, name_size);
    put_path(e->layer_file, row.layer_file, name_size);
    for (int j = 0; j < layers; ++j)
        if (has_state(*e, j + 1)) e->states[j + 1] = states[j];
}

INT_PTR CALLBACK ref_files_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* d = reinterpret_cast<ref_dialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<ref_dialog*>(lparam);
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            RefFilesGrid& g = d->grid;
            if (!g.attach(GetDlgItem(dialog, kRefGridId))) {
                EndDialog(dialog, DLG_FAILED);
                return TRUE;
            }
            g.layers = d->layers;
            g.count = d->count;
            g.capacity = d->capacity;
            g.name_size = d->name_size;
            g.rows = &d->rows;
            g.items = &d->items;
            g.states = &d->states;
            g.fill();
            return TRUE;
        }
        case WM_COMMAND: {
            if (d == nullptr) return FALSE;
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id == kRefGridId && code >= kRefNotifyOrigin && code <= kRefNotifyLayerFile) {
                d->count = d->grid.count;
                d->action = DLG_ROW_BUTTON + (code - kRefNotifyOrigin);
                EndDialog(dialog, d->action);
                return TRUE;
            }
            if (code != BN_CLICKED) return FALSE;
            if (id == IDOK) {
                // A cell still being edited is checked first: a refusal keeps the dialog,
                // a layer file typed there ends it with its own action.
                if (!d->grid.end_edit() || d->action != 0) return TRUE;
                d->count = d->grid.count;
                EndDialog(dialog, DLG_OK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, DLG_CANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// Cancel on a later call: the entries in use at the first call come back as they were.
void restore_backup(int16_t* header, ref_dlg_entry* entries, int16_t* marks, int name_size) {
    const ref_dlg_backup& b = *g_backup;
    const int layers = b.header[kRefDlgLayers];
    header[kRefDlgCount] = b.header[kRefDlgCount];
    for (size_t o = 0; o < b.rows.size(); ++o) {
        put_row(&entries[o], b.rows[o], b.states.data() + o * layers, layers, name_size);
        marks[o] = 0;
    }
}

// Every result but Cancel: the rows below the count that hold a file, closed up in order.
void write_back(const ref_dialog& d, int16_t* header, ref_dlg_entry* entries, int16_t* marks) {
    int m = 0;
    for (int index = 0; index < d.count; ++index) {
        marks[index] = 0;
        const ref_grid_row& row = d.rows[index];
        if (row.file.empty()) {
            int16_t& before = marks[m > 0 ? m - 1 : 0];
            if (before >= 0) before = 1;
            continue;
        }
        put_row(&entries[m], row, d.states.data() + static_cast<size_t>(index) * d.layers, d.layers, d.name_size);
        // An action mark stays whole: merged with the 1 of a dropped row before it, -902
        // would read as -901.
        marks[m] = row.mark < 0 ? row.mark : static_cast<int16_t>((marks[m] | row.mark) & 1);
        ++m;
    }
    header[kRefDlgCount] = static_cast<int16_t>(m);
}

}  // namespace

extern "C" int32_t CDlgReferenceFiles(int16_t* header, void* entries_in, ref_layer_item* layers_in, int16_t* marks,
                                      int16_t* flag, HWND parent) {
    auto* entries = static_cast<ref_dlg_entry*>(entries_in);
    if (header == nullptr || entries == nullptr || marks == nullptr) return DLG_FAILED;
    const int count = header[kRefDlgCount], layers = header[kRefDlgLayers], capacity = header[kRefDlgCapacity];
    const int name_size = std::min<int>(header[kRefDlgNameSize], kNameField);
    if (capacity < 0 || count < 0 || count > capacity || layers < 0 || name_size < 1 ||
        (layers > 0 && layers_in == nullptr)) {
        return DLG_FAILED;
    }
    const bool first_call = flag != nullptr && *flag == DLG_FIRST_CALL;
    if (first_call) {
        g_backup = std::make_unique<ref_dlg_backup>();
        std::memcpy(g_backup->header, header, sizeof g_backup->header);
        g_backup->states.assign(static_cast<size_t>(count) * layers, 2);
        for (int i = 0; i < count; ++i) {
            g_backup->rows.push_back(row_of(entries[i], name_size));
            read_states(entries[i], g_backup->states.data() + static_cast<size_t>(i) * layers, layers);
        }
    }
    if (!parent || !IsWindow(parent)) {
        // Nothing was shown: a backup taken for this call is of no further use.
        if (first_call) g_backup.reset();
        return DLG_FAILED;
    }
    ref_dialog d;
    d.count = count;
    d.capacity = capacity;
    d.layers = layers;
    d.name_size = name_size;
    d.rows.assign(capacity, ref_grid_row{});
    d.states.assign(static_cast<size_t>(capacity) * layers, 2);
    for (int i = 0; i < count; ++i) {
        d.rows[i] = row_of(entries[i], name_size);
        read_states(entries[i], d.states.data() + static_cast<size_t>(i) * layers, layers);
    }
    for (int j = 0; j < layers; ++j)
        d.items.push_back(ref_layer_copy{layers_in[j].data, layers_in[j].state,
                                         layers_in[j].name != nullptr ? layers_in[j].name : ""});
    const INT_PTR result = DialogBoxParam(ostrel_instance(), MAKEINTRESOURCE(kTemplate), parent, ref_files_proc,
                                          reinterpret_cast<LPARAM>(&d));
    const int32_t low = static_cast<int32_t>(result & 0xFFFF);
    if (low == DLG_CANCEL) {
        if (!first_call && g_backup) restore_backup(header, entries, marks, name_size);
        g_backup.reset();
        return low;
    }
    if (low == DLG_FAILED) return low;
    write_back(d, header, entries, marks);
    if (low == DLG_OK) g_backup.reset();
    return low;
}
