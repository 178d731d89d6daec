// Drawing-file and clipboard services of start-up, the main loop and the frame, in their
// least forms. Each is weak, so that its part's own definition takes its place once
// linked in.
#include "store/least_frame_store.h"

#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "frame/not_available.h"

// least form: the clipboard formats come with the clipboard part; none is registered.
[[gnu::weak]] void clip_register_formats() {}

// least form: OLE clipboard support is not started; there is nothing to shut down.
[[gnu::weak]] void clip_ole_shutdown() {}

// least form: the paste entries come with the clipboard part; the menus are left alone.
[[gnu::weak]] void clip_update_paste_menu() {}

// least form: opening drawings comes with the drawing file commands.
[[gnu::weak]] int32_t drawing_open_file(const char*, int16_t, int16_t) { return not_available_yet(-99); }

// least form: no drawing can be modified yet without the file commands, so nothing needs
// saving and Exit is agreed to: the drawings are closed (no aux type, OLE document,
// macro text or exit callback can exist yet).
[[gnu::weak]] int32_t exit_confirm() {
    app->current_command = 1203;
    app->context_switch_pending = 0;
    while (dwg_list_head != nullptr) {
        krdlist* entry = dwg_list_head;
        if (entry->views == nullptr) {
            dwg_remove(entry);
            continue;
        }
        if (!kr_temp_contextswitch(entry->views->view)) break;
        kr_closewindow(cur_krv, 1);
    }
    return 1;
}
