// Macro recording into ".zml" files, with the dialog journal ".zmn" beside them.
#include "macro/recording.h"
#include "core/settings_ini.h"
#include "core/dialog_centre.h"
#include "core/message_boxes.h"
#include "core/recording.h"
#include "input/prompted.h"
#include "macro/dialog_journal.h"

#include <cstdio>
#include <cstring>

#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/menus.h"
#include "kro_constants.h"
#include "macro/macro_commands.h"
#include "kro_records.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "quillan.h"
#include "lumerk.h"
#include "strings_lib.h"

extern "C" void KroPutErrorMsg(const char* text);

namespace {

// The text of a template, written as it stands.
void write_template(int id) {
    char line[160];
    str_copy_n(line, get_macro_string(id), sizeof line);
    macro_write_line(line);
}

// The path with its extension (from the last dot after the last separator) replaced.
void with_extension(const char* path, const char* extension, char* out) {
    str_copy_n(out, path, kPathSize);
    char* dot = std::strrchr(out, '.');
    const char* sep = std::strrchr(out, '\\');
    const char* slash = std::strrchr(out, '/');
    if (slash != nullptr && (sep == nullptr || slash > sep)) sep = slash;
    if (dot == nullptr || (sep != nullptr && dot < sep)) dot = out + std::strlen(out);
    std::snprintf(dot, static_cast<size_t>(kPathSize - (dot - out)), ".%s", extension);
}

// The dialog journal is written whole beside the macro, as every side file is: into a
// new file of its own that takes the journal's name when the recording ends, so that a
// link planted under that name is replaced, never written through, and a recording
// that does not end leaves no half journal. It is as private as the macro.
int32_t journal_begin(const char* journal, const char* macro) {
    kr::RewriteOptions options;
    options.mode_of = macro;
    const HANDLE h = kr::rewrite_begin_with(journal, options);
    return h == INVALID_HANDLE_VALUE ? kNoFile : static_cast<int32_t>(h.v);
}

// The journal takes its name when it holds dialog input.
void journal_finish() {
    if (macro_rec.journal_file == kNoFile) return;
    const uint32_t length = file_seek(macro_rec.journal_file, 0, 2);
    const HANDLE journal_handle(static_cast<uint32_t>(macro_rec.journal_file));
    macro_rec.journal_file = kNoFile;
    char journal[kPathSize];
    with_extension(macro_rec.rec_path, get_string(1642), journal);
    if (length != 0 && length != 0xFFFFFFFFu) {
        kr::rewrite_commit(journal_handle);
    } else {
        // No dialog input: no journal. One an earlier recording of this name left
        // would replay with the new macro; anything else under the name is not ours.
        CloseHandle(journal_handle);
        if (kr::path_is_own_file(journal)) DeleteFile(journal);
    }
}

}  // namespace

void macro_record_at_exit() {
    // The recording is left as far as it went, its journal with it (as when the files
    // were written in place), not as a hidden temporary file.
    if (macro_rec.recording_on != 1) return;
    journal_finish();
    macro_record_stop();
}

void macro_verbose_toggle() {
    macro_rec.verbose = macro_rec.verbose == 0 ? 1 : 0;
    int16_t ids[2] = {675, -1};
    int16_t states[2] = {macro_rec.verbose, 0};
    CTbrUpdateMenuBarChecked(ids, states);
}

int32_t macro_record_start() {
    char filter[128] = "";
    char name[41], pattern[41];
    str_copy_n(name, get_string(1740), sizeof name);
    str_copy_n(pattern, get_string(1840), sizeof pattern);
    const size_t a = std::strlen(name), b = std::strlen(pattern);
    std::memcpy(filter, name, a + 1);
    std::memcpy(filter + a + 1, pattern, b + 1);
    filter[a + b + 2] = '\0';
    char title[51];
    str_copy_n(title, get_string(2119), sizeof title);

    const char* base = std::strrchr(macro_rec.last_macro_name, '\\');
    if (const char* slash = std::strrchr(macro_rec.last_macro_name, '/'); slash && (!base || slash > base)) base = slash;
    char proposed[kPathSize];
    str_copy_n(proposed, base ? base + 1 : macro_rec.last_macro_name, sizeof proposed);
    if (char* dot = std::strrchr(proposed, '.')) *dot = '\0';
    if (proposed[0] == '\0') std::strcpy(proposed, "*");
    std::strncat(proposed, ".", sizeof proposed - std::strlen(proposed) - 1);
    std::strncat(proposed, get_string(1640), sizeof proposed - std::strlen(proposed) - 1);
    if (macro_rec.last_macro_folder[0] == '\0' && cur_settings != nullptr) {
        const int f = cur_settings->macro_folder >= 0 && cur_settings->macro_folder < 8 ? cur_settings->macro_folder : 0;
        user_files_folder(app->macro_folders[f], macro_rec.last_macro_folder);
    }

    char path[kPathSize];
    str_copy_n(path, proposed, sizeof path);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrInitialDir = macro_rec.last_macro_folder;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK;
    ofn.lpfnHook = CenterParentHook;
    ofn.lpstrDefExt = "zml";
    if (!GetSaveFileName(&ofn)) return 0;

    str_copy_n(macro_rec.rec_path, path, kPathSize);
    char folder[kPathSize], file_name[kPathSize], extension[kPathSize], drive[kPathSize];
    split_path(path, drive, folder, file_name, extension);
    str_copy_n(macro_rec.last_macro_folder, drive, kPathSize);
    std::strncat(macro_rec.last_macro_folder, folder, kPathSize - std::strlen(macro_rec.last_macro_folder) - 1);
    str_copy_n(macro_rec.last_macro_name, file_name, kPathSize);
    with_extension(path, "zml", macro_rec.rec_path);

    char open_name[kPathSize];
    str_copy_n(open_name, macro_rec.rec_path, sizeof open_name);
    macro_rec.rec_file = kropen(open_name, kOpenCreate, kShareDenyAll, 0);
    char message[kMessageBufferSize + kPathSize];
    if (macro_rec.rec_file == kNoFile) {
        std::snprintf(message, sizeof message, "%s%s", get_string(2115), macro_rec.rec_path);
        KroPutErrorMsg(message);
        return 0;
    }
    with_extension(macro_rec.rec_path, get_string(1642), open_name);
    macro_rec.journal_file = journal_begin(open_name, macro_rec.rec_path);
    if (macro_rec.journal_file == kNoFile) {
        file_close(macro_rec.rec_file);
        macro_rec.rec_file = kNoFile;
        std::snprintf(message, sizeof message, "%s%s", get_string(2115), macro_rec.rec_path);
        KroPutErrorMsg(message);
        return 0;
    }
    macro_rec.recording = macro_rec.recording_on = macro_rec.saved = 1;
    macro_rec_set_window(cur_krv != nullptr ? cur_krv->window : HWND());
    journal_recording_started();
    write_template(525);
    write_template(524);
    write_template(470);
    write_template(524);
    write_template(531);
    write_template(532);
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(555), {"KRO_OBJECT_COLOR", "KRO_REDRAW_OSL"}) > 0)
        macro_write_line(line);
    write_template(524);
    if (!macro_rec.recording_on) return 0;

    if (KroGetResponse(get_string(2113), static_cast<int16_t>(KRO_YES)) == KRO_NO) {
        macro_rec.relative = 0;
    } else {
        macro_rec.relative = 1;
        int16_t saved = 0;
        macro_record_pause(&saved);
        KRO_DD_POINT point{0, 0};
        int16_t button = 0, menu = 0;
        KroGetPoint(get_string(2114), &point, &button, &menu);
        macro_record_resume(saved);
        if (button == 2) point.x = point.y = 0;
        macro_rec.start_x = point.x;
        macro_rec.start_y = point.y;
        macro_rec.start_z = 0;
        char prompt[kMessageBufferSize + 2];
        std::snprintf(prompt, sizeof prompt, "\"%s\"", get_string(3265));
        if (kr::format_macro_line(line, sizeof line, get_macro_string(app->mode_3d ? 471 : 469), {prompt}) > 0)
            macro_write_line(line);
    }
    return macro_rec.recording_on ? 1 : 0;
}

void macro_record_end() {
    if (app->macro_running || macro_rec.recording_on != 1) return;
    journal_finish();
    write_template(524);
    write_template(523);
    if (macro_rec.rec_file != kNoFile) file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.relative = macro_rec.recording = macro_rec.recording_on = macro_rec.saved = 0;
    str_copy_n(macro_rec.last_macro_name, macro_rec.rec_path, kPathSize);
}

void macro_record_command() {
    if (app->playback_active) return;
    if (macro_rec.recording_on)
        macro_record_end();
    else
        macro_record_start();
    menu_update_state();
}

// Run Macro and Compile are the macro host's commands, chosen from the menu or nested
// in a waiting point request (the idle loop is one).
void macro_menu_other(int16_t id) {
    if (id == 672) {
        macro_run_command();
        return;
    }
    if (id == 677) {
        macro_compile_command();
        return;
    }
    macro_menu_host(id);
}

namespace {
HWND g_rec_window;
}  // namespace

// Only while recording: a context switch outside a recording leaves nothing behind for
// the next one.
void macro_rec_set_window(HWND window) {
    if (macro_rec.recording_on) g_rec_window = window;
}

HWND macro_rec_window() { return macro_rec.recording_on ? g_rec_window : HWND(); }
