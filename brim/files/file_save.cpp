// Saving a drawing under a name with the save stamp that precedes every save, File Save
// and the automatic save, and File Pack.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "display/drawers.h"
#include "core/menus.h"
#include "core/recording.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "macro/macro_windows.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "core/wait_cursor.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "core/drawing_windows.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "win32.h"
#include "macro/recording.h"
#include "exchange/binder.h"
#include "symbols/preview.h"
#include "ole/ole_server_document.h"
#include "store/lock_file.h"
#include "store/password.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "store/store.h"
#include "strings_lib.h"

namespace {
constexpr int kMsgPreviewNotWritten = 8813;

bool ends_with(const char* text, const char* tail) {
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

// The path without the extension of its last part.
void strip_extension(char* path) {
    char* dot = std::strrchr(path, '.');
    if (dot != nullptr && std::strpbrk(dot, "/\\:") == nullptr) *dot = '\0';
}

// A number of a date text: two digits below 10 ("0%hd"), else as it is.
void date_part(char* out, size_t size, int16_t value) {
    std::snprintf(out, size, value < 10 ? "0%hd" : "%hd", value);
}

// The current drawing is one of the open drawings (not a temporary context).
bool drawing_is_listed() {
    for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing == cur_krd) return true;
    return false;
}

void record_save(const char* target) {
    char line[3 * kPathSize], quoted[2 * kPathSize], flag[16], type[32], options[32];
    str_copy_n(flag, get_macro_string(10), sizeof flag);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(895), {flag}) > 0) macro_write_line(line);
    str_copy_n(flag, get_macro_string(cur_settings->symbol_save == 1 ? 10 : 11), sizeof flag);
    if (kr::format_macro_line(line, sizeof line, get_macro_string(896), {flag}) > 0) macro_write_line(line);
    str_copy_n(type, get_macro_string(849), sizeof type);
    str_copy_n(options, get_macro_string(883), sizeof options);
    if (macro_quote_text(target, quoted, sizeof quoted) >= 0 &&
        kr::format_macro_line(line, sizeof line, get_macro_string(865), {quoted, type, options}) > 0)
        macro_write_line(line);
}

// What a failed save gives back: the path, the minute counters, the edit counter and the
// start of the editing period.
struct save_kept {
    char path[kPathSize];
    int32_t editing_minutes, minutes_carried;
    int32_t session_time, edit_counter, open_time;
};

}  // namespace

void save_stamp_view_state(int16_t mode_3d) {
    krd* d = cur_krd;
    settings_record* s = cur_settings;
    const int32_t now = time_minutes_now();
    s->session_time = d->editing_minutes + d->minutes_carried + (now - s->open_time);
    s->edit_counter = 0;
    s->open_time = now;
    d->editing_minutes = s->session_time;
    d->minutes_carried = 0;
    if (mode_3d) {
        app->current_command = 0;
        redraw_views(1);
    }
    view_state_to_settings();
    // The automatic save keeps deleted objects, so that undo goes on working.
    if (app->autosave_state != 1) obj_pack(OBJ_DELETED | OBJ_PURGE, 0);
}

void save_stamp_dates() {
    int16_t year, month, day, hour, minute, second;
    local_time_parts(&year, &month, &day, &hour, &minute, &second);
    char m[8], dd[8], h[8], mi[8];
    date_part(m, sizeof m, month);
    date_part(dd, sizeof dd, day);
    date_part(h, sizeof h, hour);
    date_part(mi, sizeof mi, minute);
    char text[64];
    std::snprintf(text, sizeof text, "%s/%s/%hd  %s:%s", m, dd, year, h, mi);
    settings_record* s = cur_settings;
    str_copy_n(s->drawing_info[1], text, sizeof s->drawing_info[1]);
    if (std::strcmp(s->drawing_info[0], " ") == 0) str_copy_n(s->drawing_info[0], text, sizeof s->drawing_info[0]);
    drawing_title_of(cur_krd->file_name, s->drawing_title, sizeof s->drawing_title);
}

int32_t drawing_save_file(const char* file_name, int16_t interactive, const KRO_FILE_ZRD_SAVE_CONFIG* options) {
    krd* d = cur_krd;
    settings_record* s = cur_settings;
    if (d == nullptr || s == nullptr || file_name == nullptr) return -99;
    save_kept kept{};
    str_copy_n(kept.path, d->file_name, sizeof kept.path);
    // The file keeps the name the user gave it: the folders are the ones named, and a new
    // file is made as spelled (an existing one is found in any case).
    char target[kPathSize];
    if (std::strlen(file_name) + 5 >= sizeof target) return -99;
    std::strcpy(target, file_name);
    // A relative name means the current folder now; the drawing keeps it absolute (as it
    // keeps the name it was opened by), so that a save under its own name is known as one.
    path_make_full(target, sizeof target - 5);

    const bool autosave = app->autosave_state == 1;
    if (autosave) {
        // No name for a copy that would not overwrite a file of the user's: the person is
        // told, as of any save that could not be made.
        char copy[kPathSize];
        if (autosave_copy_path(target, copy) != 0) {
            error_box(get_string(3103));
            return -98;
        }
        str_copy_n(target, copy, sizeof target);
    } else if (!ends_with(target, ".zrd")) {
        // A name without the extension gets it in lower case (a name that has it, in
        // any case, is kept as spelled).
        std::strcat(target, ".zrd");
    }
    if (dwg_name_in_use(target)) {
        error_box(get_string(1203));
        return -98;
    }
    // A drawing read with damaged pages left out replaces that file only on a yes.
    if (!autosave && !drawing_save_over_damaged_ok(target)) return -98;

    // The drawing keeps its old lock until the save is done.
    int32_t old_lock = d->lock_handle;
    char old_lock_path[kPathSize];
    str_copy_n(old_lock_path, d->lock_path, sizeof old_lock_path);
    int16_t lock_mode = 0;
    if (drawing_lock_create(target, &lock_mode) != 0) return -98;
    const bool new_lock = lock_mode == 1;
    auto give_up_new_lock = [&]() {
        if (!new_lock) return;
        drawing_lock_release(&d->lock_handle, d->lock_path);
        d->lock_handle = old_lock;
        str_copy_n(d->lock_path, old_lock_path, sizeof d->lock_path);
    };

    if (!interactive) {
        // A caller that does not allow overwriting is refused whether or not the file
        // exists: it learns nothing of the disk and nothing is written.
        if (options != nullptr && options->overwrite_file == KRO_FALSE) {
            give_up_new_lock();
            return -98;
        }
        s->symbol_save = (options != nullptr && options->save_symbols == KRO_FALSE) ? 0 : 1;
    }

    char new_path[kPathSize];
    str_copy_n(new_path, target, sizeof new_path);
    strip_extension(new_path);
    if (d->short_name[0] == '\0' || (!autosave && strcasecmp(new_path, kept.path) != 0))
        std::strcpy(s->drawing_info[0], " ");

    kept.editing_minutes = d->editing_minutes;
    kept.minutes_carried = d->minutes_carried;
    kept.session_time = s->session_time;
    kept.edit_counter = s->edit_counter;
    kept.open_time = s->open_time;
    save_stamp_view_state(app->mode_3d);
    if (interactive && s->symbols_exist && !d->symbol_save_enable) error_box(get_string(3160));
    if (!autosave) str_copy_n(d->file_name, new_path, sizeof d->file_name);
    save_stamp_dates();

    if (s->password_flag) str_copy_n(s->password_hash, d->password_hash, sizeof s->password_hash);
    void* const document = d->ole_document;
    const int16_t kept_attributes = d->attributes_changed, kept_modified = d->modified;
    const int32_t kept_counter = s->edit_counter;
    d->ole_document = nullptr;

    const int result = drawing_save(target);
    if (result == 0) {
        if (new_lock) drawing_lock_release(&old_lock, old_lock_path);
        if (!autosave) {
            d->attributes_changed = 0;
            s->edit_counter = 0;
            d->modified = 0;
            // The drawing is now newer than its automatic copy: a copy left would be
            // offered after a crash in place of this newer work.
            char copy[kPathSize];
            if (autosave_copy_path(target, copy) == 0 && autosave_copy_is_own(copy)) DeleteFile(copy);
        }
        if (autosave) autosave_copy_made(target);
        left_over_copies_remove(target);
        if (d->file_type == 2 || d->file_type == 3) d->file_type = 1;
        kr_updwintext(d);
        char listed[kPathSize];
        str_copy_n(listed, target, sizeof listed);
        defdwg_add_used(listed);
        // The drawing is safe whatever happens to its preview; a preview that could not be
        // written (a name too long for one more extension, a full disk) is told, so that
        // the box is not taken for a failed save.
        if (app->save_preview && !autosave && drawing_is_listed() && preview_save_for_drawing(target) != 0) {
            const DWORD cause = GetLastError();
            char preview[kPathSize];
            preview_file_name(target, app->mode_3d, preview, sizeof preview);
            // The cause first: a box shows 256 characters, and a long name would push it out.
            const std::string text = std::string(get_string(kMsgPreviewNotWritten)) + " " + file_failure_cause(cause) +
                                     "\n" + (preview[0] ? preview : target);
            error_box(text.c_str());
        }
    } else {
        error_box(get_string(result == -98 ? 3103 : 3016));
        str_copy_n(d->file_name, kept.path, sizeof d->file_name);
        d->editing_minutes = kept.editing_minutes;
        d->minutes_carried = kept.minutes_carried;
        s->session_time = kept.session_time;
        s->edit_counter = kept.edit_counter;
        s->open_time = kept.open_time;
        give_up_new_lock();
    }

    if (app->mode_3d) redraw_views(1);
    split_path(d->file_name, nullptr, nullptr, new_path, nullptr);
    str_copy_n(d->short_name, new_path, sizeof d->short_name);
    if (s->password_flag) {
        str_copy_n(d->password_hash, s->password_hash, sizeof d->password_hash);
        std::memset(s->password_hash, 0, sizeof s->password_hash);
    }
    if (document != nullptr) {
        d->ole_document = document;
        // An embedded drawing's save writes a copy: the drawing stays the container's, as
        // changed as it was. A drawing file served to a link is saved as any other (it
        // was asked "Save changes?" at its close although it had just been saved).
        if (d->server_state == 2) {
            str_copy_n(d->file_name, kept.path, sizeof d->file_name);
            d->attributes_changed = kept_attributes;
            s->edit_counter = kept_counter;
            d->modified = kept_modified;
        } else if (result == 0 && !autosave) {
            olesrv_drawing_saved(d);
        }
    }
    record_save(target);
    return result;
}

int32_t file_save_current() {
    krd* d = cur_krd;
    if (d == nullptr) return 0;
    char path[kPathSize + 8];
    std::snprintf(path, sizeof path, "%s%s", d->file_name, ends_with(d->file_name, ".zrd") ? "" : ".zrd");
    if (!d->read_only && (app->autosave_state == 1 || file_exists(path))) {
        const KRO_FILE_ZRD_SAVE_CONFIG options{static_cast<int16_t>(KRO_TRUE), 0};
        cursor_wait_begin();
        char name[kPathSize];
        str_copy_n(name, d->file_name, sizeof name);
        const int32_t result = drawing_save_file(name, 0, &options);
        cursor_wait_end();
        app->autosave_state = 0;
        return result == 0 ? 1 : 0;
    }
    // Save As reports its own errors and answers 1 even then: only a drawing that is no
    // longer modified afterwards counts as saved.
    return file_save_by_type(1, 0, nullptr, nullptr) == 1 && !cur_krd->modified ? 1 : 0;
}

int32_t file_pack_cmd(int16_t) {
    if (cur_krd == nullptr) return -99;
    status_msg(get_string(3021));
    if (yes_no_box(get_string(3936), 0)) obj_recalc_all_extents();
    cursor_wait_begin();
    obj_pack(OBJ_DELETED | OBJ_PURGE, 1);
    cursor_wait_end();
    status_msg(get_string(3022));
    return 0;
}
