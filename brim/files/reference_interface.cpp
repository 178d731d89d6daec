// The reference table seen through the interface records: the names are the record's 64
// characters, the table's own 260; an entry added through here starts as the reference
// manager's new entries do.
#include "files/reference_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/reference_attach.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "store/ref_records.h"
#include "store/reference.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kOutOfRange = -953;

}  // namespace

extern "C" {

// The record is cleared and set to KRO_OFF before the settings are looked at, so with no current
// settings the caller still gets a complete record with a count of zero.
void KroGetReferenceInformation(KRO_REFERENCE_DEFN* info) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    info->mode = static_cast<int16_t>(KRO_OFF);
    if (cur_settings == nullptr) return;
    if (cur_settings->ref_mode == 1) info->mode = static_cast<int16_t>(KRO_ON);
    // Mode 2 is handed out as a plain 1; a stored value other than 1 or 2 stays KRO_OFF.
    if (cur_settings->ref_mode == 2) info->mode = 1;
    info->count = cur_settings->ref_count;
    str_copy_n(info->loadname, cur_settings->ref_path, sizeof info->loadname);
}

int16_t KroGetReferenceBuffer(KRO_REFERENCE_BUF* buffer, int16_t index) {
    // The count covers the rows in use and the table size the rows allocated, and an index must
    // lie below both. With 2 references in a table of 3 rows, index 2 is refused although its row
    // exists.
    if (buffer == nullptr || cur_krd == nullptr || cur_settings == nullptr || cur_krd->ref_table == nullptr ||
        index < 0 || index >= cur_settings->ref_count || index >= cur_krd->ref_table_size)
        return kError;
    const ref_entry& e = cur_krd->ref_table[index];
    std::memset(buffer, 0, sizeof *buffer);
    buffer->rotation = e.rotation;
    buffer->scale = e.scale;
    buffer->ratio = e.ratio;
    buffer->position = {e.position[0], e.position[1]};
    buffer->window_left = e.window_left;
    buffer->window_right = e.window_right;
    buffer->window_top = e.window_top;
    buffer->window_bottom = e.window_bottom;
    buffer->active = static_cast<int16_t>(e.active ? KRO_YES : KRO_NO);
    buffer->number_layers = e.number_layers;
    str_copy_n(buffer->file_name, e.file_name, sizeof buffer->file_name);
    str_copy_n(buffer->layer_file_name, e.layer_file_name, sizeof buffer->layer_file_name);
    return kOk;
}

int16_t KroSetReferenceInformation(KRO_REFERENCE_BUF* buffer, int16_t index) {
    if (cur_krd == nullptr || cur_settings == nullptr) return kError;
    const int count = cur_settings->ref_count;
    // The index is judged before the record, so a bad index answers -953 even with a null buffer.
    // With a count of 3, indexes 0 to 2 replace an entry, 3 adds one and 4 is refused.
    if (index < 0 || index > count) return kOutOfRange;
    // Equal window edges pass; only reversed ones are refused.
    if (buffer == nullptr || (buffer->active != KRO_YES && buffer->active != KRO_NO) ||
        buffer->window_right < buffer->window_left || buffer->window_top < buffer->window_bottom ||
        !std::isfinite(buffer->rotation) || !std::isfinite(buffer->scale) || !std::isfinite(buffer->ratio))
        return kError;
    // Adding to a full table grows it by at least one row, even when the increment is 0: 5 rows
    // become 6. The entry is referenced only after this step, because growing may replace the
    // table.
    if (cur_krd->ref_table == nullptr || index >= cur_krd->ref_table_size) {
        if (ref_table_init(cur_krd->ref_table_size + std::max<int>(app->reference_file_increment, 1)) != 0 || cur_krd->ref_table == nullptr ||
            index >= cur_krd->ref_table_size)
            return kError;
    }
    ref_entry& e = cur_krd->ref_table[index];
    // The layer file is read first into a copy, so that a bad one changes nothing.
    ref_entry next = e;
    next.rotation = buffer->rotation;
    next.scale = buffer->scale;
    next.ratio = buffer->ratio;
    next.position[0] = buffer->position.x;
    next.position[1] = buffer->position.y;
    next.window_left = buffer->window_left;
    next.window_right = buffer->window_right;
    next.window_top = buffer->window_top;
    next.window_bottom = buffer->window_bottom;
    // Stored as 1 or 0, not as the caller's constant: the DWG reference export compares this field
    // with 1.
    next.active = buffer->active == KRO_YES ? 1 : 0;
    str_copy_n(next.file_name, buffer->file_name, static_cast<int>(sizeof buffer->file_name));
    str_copy_n(next.layer_file_name, buffer->layer_file_name, static_cast<int>(sizeof buffer->layer_file_name));
    if (next.layer_file_name[0] != '\0' && ref_layer_file_read(next.layer_file_name, &e) != 0) return kError;
    // The layer file was read into the table's own entry, which may have changed its state array.
    // These three fields are therefore taken from there again; the earlier copies could bring back
    // a stale pointer. Without a layer file name the entry keeps the states it had.
    next.layer_states = e.layer_states;
    next.layer_states_room = e.layer_states_room;
    next.number_layers = e.number_layers;
    e = next;
    // The count rises only once the entry is complete, so a failed addition leaves it alone.
    if (index == count) cur_settings->ref_count = static_cast<int16_t>(count + 1);
    cur_krd->modified = 1;
    return kOk;
}

// Only KRO_TRUE itself asks for all; other nonzero values count as 0.
int32_t KroRefRegen(int16_t all) { return ref_attach(all == KRO_TRUE ? 1 : 0); }
}
