// Loading a drawing file into the current drawing: the lock, the reader, and the steps
// that make what was read usable (aux bindings, symbol attributes, associative objects);
// emptying a drawing after a failed load; the header of a new drawing.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "store/object_header.h"
#include "core/view_slots.h"
#include "core/views_notice.h"
#include "store/assoc_records.h"
#include "store/objid.h"
#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "kro_constants.h"
#include "win32.h"
#include "core/message_boxes.h"
#include "core/settings_ini.h"
#include "store/osl.h"
#include "lumerk.h"
#include "store/lock_file.h"
#include "zrd/drawing_files.h"
#include "store/layer_file.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/store.h"

notice<> drawing_file_read{};

int drawing_load(const char* file_name, int keep_files) {
    drawing_store_release(keep_files);
    // A drawing opened read-only holds no lock.
    if (!keep_files && !cur_krd->read_only) {
        int16_t mode = 1;
        if (drawing_lock_create(file_name, &mode) != 0) return -98;
    }
    int result = zrd_read(file_name, keep_files);
    if (result == 0 || result == -96) {
        aux_broadcast(AUX_EVENT_LOAD);
        drawing_file_read.send();
        if (assoc_reload_all() == -99) result = -99;
    }
    obj_slots_reset();
    cur_krd->ref_stream_file = -1;
    if (!keep_files && result != 0 && result != -96) drawing_lock_release(&cur_krd->lock_handle, cur_krd->lock_path);
    return result;
}

int drawing_save_over_damaged_ok(const char* target) {
    krd* d = cur_krd;
    if (d == nullptr || d->damaged_file[0] == '\0' || target == nullptr) return 1;
    if (strcasecmp(target, d->damaged_file) != 0) return 1;
    if (!yes_no_box(get_string(8849), 0)) return 0;
    d->damaged_file[0] = '\0';
    return 1;
}

int assoc_reload_all() {
    if (cur_krd == nullptr || cur_krd->pages == nullptr) return 0;
    walk_filter_all(1);
    app->walk_restart = 1;
    int refused = 0;
    object_header* record = nullptr;
    while (obj_walk_next(&record, 0) == 0) {
        if (record->type != KIND_ASSOC ||
            (assoc_library.load == nullptr || assoc_library.load(obj_data(record)) == 2))
            continue;
        const object_id id = record->segid;
        obj_set_flag(id, OBJ_DELETED, 1);
        // The flag may have moved records: the body is found again by its id.
        if (obj_locate(id, &record) == 0 && assoc_library.remove != nullptr) assoc_library.remove(obj_data(record));
        ++refused;
    }
    walk_filter_all(0);
    if (refused > 0) {
        char text[kMessageBufferSize + 16];
        std::snprintf(text, sizeof text, " %s %d", get_string(1024), refused);
        error_box(text);
    }
    return 0;
}

void temp_drawing_load(int keep_files) {
    aux_broadcast(AUX_EVENT_CLEAR);
    osl_notify_callbacks(OSL_EVENT_DISCARD);
    drawing_store_release(keep_files);
    if (store_new() != 0) error_box(get_string(3115));
    cur_krd->file_name[0] = '\0';
    cur_krd->short_name[0] = '\0';
    cur_settings->drawing_title[0] = '\0';
    std::memset(cur_settings->drawing_info, 0, sizeof cur_settings->drawing_info);
    layers_default_names(cur_krd);
    cur_krd->symbol_save_enable = 0;
    cur_krd->symbol_reload = 0;
    cur_krd->symbol_redraw = 1;
    view_slots_clear(cur_settings);
    if (!keep_files) views_redraw_wanted.send(0);
}

void drawing_header_reset() {
    std::memset(cur_settings->drawing_title, 0, sizeof cur_settings->drawing_title);
    std::memset(cur_settings->drawing_info, 0, sizeof cur_settings->drawing_info);
    cur_settings->open_time = time_minutes_now();
    cur_settings->session_time = 0;
    cur_settings->edit_counter = 0;
    cur_settings->open_mark = 0;
    cur_krd->editing_minutes = 0;
    cur_krd->minutes_carried = 0;
}
// A drawing read into a temporary context in front of the current one (references and
// translations read their drawings so): KRO_OK, or KRO_ERROR with the context made and
// empty when the drawing cannot be read.
extern "C" int32_t kr_tempload(const char* path) {
    if (!temp_context_new()) return KRO_ERROR;
    if (path == nullptr || path[0] == '\0') return KRO_OK;
    const int result = drawing_load(path, 1);
    if (result == -99 || result == -96) error_box(get_string(5213));
    if (result != 0) {
        temp_drawing_load(1);
        // The caller learns that the drawing it asked for is not there.
        return KRO_ERROR;
    }
    return KRO_OK;
}
