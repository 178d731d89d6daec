// The reference manager: the drawing's reference table edited in the dialog library's
// reference files dialog. The row actions the dialog hands back (place a reference by two
// points, pick its window, read its layer file) are carried out here between its calls;
// OK attaches the references afresh, Cancel puts the table back as it was.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "files/reference_attach.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "lumerk.h"
#include "ref_files_dialog.h"
#include "store/reference.h"
#include "store/store.h"
#include "win32.h"

static_assert(sizeof(ref_entry) == sizeof(ref_dlg_entry));
static_assert(offsetof(ref_entry, layer_states) == offsetof(ref_dlg_entry, states));
static_assert(offsetof(ref_entry, layer_states_room) == offsetof(ref_dlg_entry, states_room));

namespace {

constexpr int32_t kOk = 1, kCancel = 2, kFailed = 3, kPlace = 901, kWindow = 902, kLayerFile = 903;

// The table as it was before the first call, with copies of the layer states.
struct kept_table {
    int16_t count = 0;
    std::vector<ref_entry> entries;
    std::vector<std::vector<int16_t>> states;
};

kept_table keep_table() {
    kept_table k;
    k.count = cur_settings->ref_count;
    for (int i = 0; i < k.count; ++i) {
        const ref_entry& e = cur_krd->ref_table[i];
        k.entries.push_back(e);
        const int n = e.layer_states != nullptr ? e.layer_states_room : 0;
        k.states.emplace_back(e.layer_states, e.layer_states + n);
    }
    return k;
}

void put_back(const kept_table& k) {
    for (int i = 0; i < k.count; ++i) {
        ref_entry& e = cur_krd->ref_table[i];
        const std::vector<int16_t>& states = k.states[static_cast<size_t>(i)];
        int16_t* own = e.layer_states;
        const int32_t room = e.layer_states_room;
        std::memcpy(&e, &k.entries[static_cast<size_t>(i)], kRefEntryBytes);
        e.layer_states = own;
        e.layer_states_room = room;
        if (ref_entry_states_reserve(&e, static_cast<int>(states.size())) == 0 && !states.empty())
            std::memcpy(e.layer_states, states.data(), states.size() * sizeof(int16_t));
    }
    cur_settings->ref_count = k.count;
}

}  // namespace

int32_t ref_manager_dialog() {
    settings_record* s = cur_settings;
    krd* d = cur_krd;
    if (d == nullptr || s == nullptr || !d->layer_names) return -99;
    if (d->ref_table == nullptr && ref_table_init(kRefTableMinimum) != 0) return -99;
    const kept_table kept = keep_table();
    // One empty row at least, so that a reference can be added.
    if (ref_table_init(s->ref_count + 1) != 0) {
        error_box(get_string(6603));
        return -99;
    }
    std::vector<uint8_t> mask((static_cast<size_t>(d->layer_count) + 7) / 8, 0);
    ref_layer_mask(mask.data(), d->layer_count);
    std::vector<ref_layer_item> layers;
    for (int n = 1; n < d->layer_count; ++n) {
        const layer_entry& l = d->layers[n];
        const int16_t data = (mask[static_cast<size_t>(n / 8)] & (1u << (n % 8))) ? 1 : 0;
        const int16_t state = l.selectable ? 2 : l.visible ? 1 : 0;
        layers.push_back(ref_layer_item{data, state, d->layer_names[n]});
    }
    int16_t header[kRefDlgHeaderWords] = {s->ref_count, static_cast<int16_t>(d->layer_count - 1), d->ref_table_size,
                                          kRefNameSize, static_cast<int16_t>(d->layer_names.stride)};
    std::vector<int16_t> marks(static_cast<size_t>(d->ref_table_size), 0);
    int16_t flag = 16;
    const HWND parent = app->frame_window;
    for (;;) {
        const bool first = flag == 16;
        const int32_t result =
            CDlgReferenceFiles(header, d->ref_table, layers.data(), marks.data(), &flag, parent) & 0xFFFF;
        flag = 128;
        if (result == kCancel || result == kFailed) {
            if (result == kFailed) error_box("Dialog Failure - unable to process reference file dialog");
            if (!first) put_back(kept);
            else s->ref_count = kept.count;
            return -99;
        }
        s->ref_count = header[kRefDlgCount];
        bool changed = false;
        int entry = -1;
        for (int i = 0; i < s->ref_count; ++i) {
            if (marks[static_cast<size_t>(i)] != 0) changed = true;
            if (marks[static_cast<size_t>(i)] < 0) entry = i;
        }
        if (changed || s->ref_count != kept.count) {
            // The table no longer matches the reference list file the drawing was tied to.
            s->ref_path[0] = '\0';
            obj_mark_modified(nullptr);
        }
        if (result == kOk) return ref_attach(1);
        // An action is carried out only on an entry the dialog marked and handed back.
        if (entry < 0) continue;
        ref_entry* e = &d->ref_table[entry];
        if (result == kPlace) ref_move(static_cast<int16_t>(entry));
        else if (result == kWindow) ref_window(static_cast<int16_t>(entry));
        else if (result == kLayerFile && ref_layer_file_read(e->layer_file_name, e) != 0)
            error_box(get_string(3191));
        std::fill(marks.begin(), marks.end(), 0);
    }
}
