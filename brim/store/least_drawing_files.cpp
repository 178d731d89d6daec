// Drawing loads and lock files, in their least forms.
#include <cstring>

#include "display/least_display_services.h"
#include "frame/drawing_records.h"
#include "frame/least_frame_services.h"
#include "frame/message_boxes.h"
#include "frame/settings_ini.h"
#include "input/osl.h"
#include "lumerk.h"
#include "store/least_store_services.h"
#include "store/store.h"

// least form: the lock file, the symbol attributes and the reload of associative objects
// come with their parts; the drawing is read and its aux objects are bound to their types.
int drawing_load(const char* path, int keep_files) {
    drawing_store_release(keep_files);
    const int result = zrd_read(path, keep_files);
    if (result != 0 && result != -96) return result;
    aux_broadcast(AUX_EVENT_LOAD);
    obj_slots_reset();
    cur_krd->ref_stream_file = -1;
    return result;
}

// least form: which names, folders and descriptions are cleared is the drawing file
// part's; the store is emptied, the layers get their defaults.
void temp_drawing_load(int keep_files) {
    aux_broadcast(4);
    osl_notify_callbacks(OSL_EVENT_DISCARD);
    drawing_store_release(keep_files);
    if (store_new() != 0) error_box(get_string(3115));
    cur_settings->drawing_title[0] = '\0';
    std::memset(cur_settings->drawing_info, 0, sizeof cur_settings->drawing_info);
    layers_default_names(cur_krd);
    cur_settings->symbol_save = 0;
    cur_krd->symbol_reload = 0;
    cur_krd->symbol_redraw = 1;
    view_slots_clear(cur_settings);
    if (!keep_files) redraw_views(0);
}

// least form: lock files come with the drawing file part; none is ever held yet.
void drawing_lock_release(int32_t* handle, char* lock_path) {
    *handle = -1;
    lock_path[0] = '\0';
}

// least form: the drawing check comes with its part; nothing is marked, so nothing is
// purged.
void purge_mark_unreferenced() {}
