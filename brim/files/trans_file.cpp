// Importing and exporting one DWG or DXF file: checks of the file and the open drawings,
// the options from "cad.trn", the translation and the report of its result.
//
// An import opens a new drawing window for the file and reads the file into it; when the
// translation fails the new drawing is closed again, so nothing of a damaged file stays.
// An export writes the current drawing and leaves it what it was: its own file, name and
// unsaved changes stay, since the exchange file may not hold everything of it.
#include "files/trans_file.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/menus.h"
#include "core/recording.h"
#include "core/wait_cursor.h"
#include "display/view_scroll.h"
#include "exchange/dxf_translator.h"
#include "exchange/binder.h"
#include "files/mail.h"
#include "files/trans_batch.h"
#include "exchange/trans_entries.h"
#include "exchange/trans_options.h"
#include "exchange/trans_setup.h"
#include "api/api_accessors_view.h"
#include "display/redraw.h"
#include "views/view_commands.h"
#include "display/view_extents.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "core/drawing_windows.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "store/lock_file.h"
#include "zrd/drawing_files.h"
#include "strings_lib.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "win32.h"

namespace {

// The single-file commands' first use of each direction and format reads its section of
// the options file.
bool first_dxf_load = true, first_dxf_save = true, first_dwg_load = true, first_dwg_save = true;
// The batch keeps flags of its own: its first file of a format reads the options and shows
// the setup even after single-file translations.
bool batch_dxf_load = true, batch_dxf_save = true, batch_dwg_load = true, batch_dwg_save = true;

constexpr int32_t kAbort = -960;  // KRO_ABORT
constexpr int32_t kAllocation = 1000;

void error_text(int id, const std::string& more, const char* join = " ") {
    const std::string text = std::string(get_string(id)) + join + more;
    error_box(text.c_str());
}

void log_error_line(const std::string& line) { trans_log_line(line.c_str()); }

// Reads the options file into the record on the first use; a missing file is said once
// and the defaults apply.
template <class Record, class Reader>
void options_first_use(bool& first, const char* section, Record* record, Reader read) {
    if (!first) return;
    char path[kPathSize];
    trn_path(path, sizeof path);
    if (!file_exists(path)) {
        const std::string text = std::string(get_string(1201)) + " cad.trn";
        MessageBox(app->frame_window, text.c_str(), get_string(1149), MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    }
    read(path, section, record);
    first = false;
}

void set_sys_path(char* field, size_t size) {
    const size_t n = std::strlen(app->program_folder);
    if (n == 0) return;
    const char last = app->program_folder[n - 1];
    std::snprintf(field, size, "%s%s", app->program_folder, last == '/' || last == '\\' || last == ':' ? "" : "/");
}

// The view shows the whole imported drawing with a narrow margin, so that nothing drawn
// near its edges (a text below the lowest line) is cut by the view's border.
void fit_imported_view() {
    if (drawing_recalc_extents() != 0) {
        view_fit_extents();
        return;
    }
    const int32_t* e = cur_settings->extents;
    view_show_whole(e[0], e[1], e[2], e[3]);
    // The file dialog has just closed over the view, and the paint that follows draws the
    // whole view: drawing it here too would draw every imported object twice.
    redraw_view_unless_painting();
    view_set_scroll(3, -1);
}

// The message of an analysis or load result other than success; false when it failed.
bool load_result_ok(int32_t r, bool analysis, bool dwg) {
    if (r == kTransOk) return true;
    if (r == kTransWarning && !analysis) {
        error_box(get_string(3193));
        return true;
    }
    if (r == kAllocation) error_box(get_string(3194));
    else if (analysis && (r == 2000 || r == 2001)) error_box(get_string(3195));
    else if (!analysis && r == 2000) error_box(get_string(3195));
    else if (analysis && r == 2015) error_box(get_string(3196));
    else if (r == kTransError || r == kAbort) {
        // Our DXF reader says where a file is damaged; a DWG library's failure has no such
        // report (and the DXF reader's last one belongs to another file).
        const std::string& why = dxf_last_report().error;
        if (!analysis && !dwg && !why.empty()) error_text(3197, why, ": ");
        else error_box(get_string(3197));
    } else error_text(3197, std::to_string(r), ": ");
    return false;
}

// ---- Recorded lines of a DWG translation ---------------------------------------------------
// The template's text kept aside: the strings library answers in one buffer that its next
// call overwrites.
std::string macro_word(int id) { return get_macro_string(id); }

void record_line(int templ, std::initializer_list<kr::MacroArg> args) {
    char line[3 * kPathSize];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

// A flag field as its constant's name.
void record_flag(int templ, int16_t value) {
    const std::string word = macro_word(value == KRO_TRUE || value == 1 ? 10 : 11);
    record_line(templ, {word.c_str()});
}

// A field of named values (the constants' templates from `first` for 0, 1, ...); a value
// outside them is written as its number, which the macro reads the same.
void record_named(int templ, int16_t value, std::initializer_list<int> names) {
    const std::string word = value >= 0 && static_cast<size_t>(value) < names.size()
                                 ? macro_word(names.begin()[value])
                                 : std::to_string(value);
    record_line(templ, {word.c_str()});
}

// A text field as a string literal that gives back exactly its text.
void record_text(int templ, const char* field, size_t size) {
    const std::string text(field, strnlen(field, size));
    char quoted[2 * kPathSize];
    if (macro_quote_text(text.c_str(), quoted, sizeof quoted) >= 0) record_line(templ, {quoted});
}

void record_call(int templ, const char* name, int record_name) {
    char quoted[2 * kPathSize];
    if (macro_quote_text(name, quoted, sizeof quoted) < 0) return;
    const std::string type = macro_word(850), record = macro_word(record_name);
    record_line(templ, {quoted, type.c_str(), record.c_str()});
}

int32_t import_file(const char* name, bool dwg, const void* developer_options) {
    if (name == nullptr || name[0] == '\0' || !file_exists(name)) {
        error_text(3076, name ? name : "");
        return -99;
    }
    HWND window{};
    const int open = dwg_find_open(name, &window);
    if (open == 1) {
        if (!dwg_open_new_view(name)) return -99;
        view_fit_extents();
        char listed[kPathSize];
        std::snprintf(listed, sizeof listed, "%s", name);
        defdwg_add_used(listed);
        return 0;
    }
    if (open == 2) {
        error_box(get_string(1203));
        return -99;
    }
    int32_t rec = 0, max = 0, paper = 0, prec = 0, pmax = 0;
    const int32_t analysed = trans_analyze_load(dwg, name, &rec, &max, &paper, &prec, &pmax);
    if (!load_result_ok(analysed, true, dwg)) return -99;
    trans_load_options* o = dwg ? &trans_dwg_load_options : &trans_dxf_load_options;
    if (dwg && developer_options != nullptr) {
        // A caller's record holds the interface's fields; the system's own fields follow
        // from the process-wide record, so the translator is never handed a short record.
        trans_load_options given = *o;
        std::memcpy(&given, developer_options, sizeof(KRO_FILE_DWG_LOAD_CONFIG));
        trans_set_load_options(true, &given);
        o->drawit = given.drawit;
    } else {
        options_first_use(dwg ? first_dwg_load : first_dxf_load, dwg ? kTrnDwgLoad : kTrnDxfLoad, o, trn_read_load);
        if (!trans_answer_yes(paper)) o->nPaperSpace = 0;
        o->rec_smu = o->nPaperSpace == 1 ? prec : rec;
        o->max_smu = o->nPaperSpace == 1 ? pmax : max;
        set_sys_path(o->szSysPath, sizeof o->szSysPath);
        // The options are handed to the translator whether or not the dialog is shown (its
        // OK hands them itself).
        if (app->disp_trans_dialog) {
            const int32_t analysis[4] = {rec, max, prec, pmax};
            trans_setup_prepare_load(dwg ? kRunDwg : kRunDxf, trans_answer_yes(paper) ? KRO_TRUE : KRO_FALSE, analysis, *o);
            if (trans_setup_run_load() != 1) return -99;
            trans_setup_take_load(o);
        } else {
            trans_set_load_options(dwg, o);
        }
    }

    cursor_wait_begin();
    if (!dwg_open_window(name)) {
        cursor_wait_end();
        trans_cancel_load(dwg);
        return -99;
    }
    cur_krd->file_type = static_cast<int16_t>(dwg ? 2 : 3);
    int16_t lock_mode = 0;
    if (drawing_lock_create(name, &lock_mode) != 0) {
        cursor_wait_end();
        trans_cancel_load(dwg);
        drawing_close_files(1);
        return -99;
    }
    // A DWG import records its own lines once it has succeeded (the DXF import's caller
    // keeps recording paused around it).
    int16_t recording = 0;
    if (dwg) macro_record_pause(&recording);
    const int32_t loaded = trans_load(dwg, name);
    if (dwg) macro_record_resume(recording);
    cursor_wait_end();
    if (!load_result_ok(loaded, false, dwg)) {
        drawing_close_files(1);
        return -99;
    }
    if (dwg) trans_record_dwg_load(name);
    cur_krd->modified = 0;
    fit_imported_view();
    char listed[kPathSize];
    std::snprintf(listed, sizeof listed, "%s", name);
    defdwg_add_used(listed);
    return 0;
}

std::string folder_part(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string name_part(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string joined_path(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// The drawing's attached reference drawings exported beside the target: each one read into
// a temporary drawing (from its own path when it has a folder, else from the drawing's
// folder) and written under its own name with the target's extension, one log line each.
// The options already handed to the translator apply; a failure that is not a refusal
// ends the reference export.
void export_references(const std::string& target, bool dwg) {
    const int count = cur_settings->ref_count;
    if (count <= 0 || cur_krd->ref_table == nullptr) return;
    // A DWG export takes the references along only while they are shown.
    if (dwg && KroGetRefMode() != static_cast<int16_t>(KRO_ON)) return;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const ref_entry& e = cur_krd->ref_table[i];
        if (dwg && e.active != 1) continue;
        const std::string file(e.file_name, strnlen(e.file_name, sizeof e.file_name));
        if (!file.empty()) names.push_back(file);
    }
    const std::string from = folder_part(cur_krd->file_name);
    const std::string to = folder_part(target);
    for (const std::string& file : names) {
        const std::string source = folder_part(file).empty() ? joined_path(from, file) : file;
        std::string stem = name_part(file);
        const size_t dot = stem.find_last_of('.');
        if (dot != std::string::npos && dot > 0) stem.resize(dot);
        const std::string written = joined_path(to, stem + (dwg ? ".dwg" : ".dxf"));
        if (kr_tempload(source.c_str()) != KRO_OK) {
            kr_tempdelete();
            log_error_line(std::string("** ") + get_string(8108) + " " + source + " **\n");
            continue;
        }
        int16_t has_aux = 0, styles = 0;
        int32_t r = trans_analyze_save(dwg, &has_aux, &styles);
        if (r != kTransError) r = trans_save(dwg, written.c_str());
        kr_tempdelete();
        const bool saved = r == kTransOk || r == kTransWarning;
        log_error_line(saved ? std::string(get_string(8109)) + " " + written + "\n"
                             : std::string("** ") + std::string(get_string(8110)).c_str() + " " + written + " **\n");
        if (!saved && r != kTransError) return;
    }
}

int32_t export_file(const char* name, bool dwg, const void* developer_options) {
    if (name == nullptr || name[0] == '\0' || cur_krd == nullptr) return -99;
    if (dwg_name_in_use(name)) {
        error_box(get_string(1203));
        return -99;
    }
    int16_t has_aux = 0, styles = 0;
    if (trans_analyze_save(dwg, &has_aux, &styles) == kTransError) return -99;
    trans_save_options* o = dwg ? &trans_dwg_save_options : &trans_dxf_save_options;
    if (dwg && developer_options != nullptr) {
        // A caller's record: no question and no setup; the system's own fields follow from
        // the process-wide record.
        trans_save_options given = *o;
        std::memcpy(&given, developer_options, sizeof(KRO_FILE_DWG_SAVE_CONFIG));
        trans_set_save_options(true, &given);
    } else {
        if (trans_answer_yes(has_aux)) {
            char text[3 * 256];
            std::snprintf(text, sizeof text, "%s %s\n%s", std::string(get_string(1002)).c_str(), std::string(get_string(1003)).c_str(), std::string(get_string(1004)).c_str());
            if (yes_no_cancel_box(text, IDYES) != IDYES) return -99;
        }
        options_first_use(dwg ? first_dwg_save : first_dxf_save, dwg ? kTrnDwgSave : kTrnDxfSave, o, trn_read_save);
        set_sys_path(o->szSysPath, sizeof o->szSysPath);
        if (app->disp_trans_dialog) {
            trans_setup_prepare_save(dwg ? kRunDwg : kRunDxf, styles, *o);
            if (trans_setup_run_save() != 1) return -99;
            trans_setup_take_save(o);
        } else {
            trans_set_save_options(dwg, o);
        }
    }
    cursor_wait_begin();
    int16_t recording = 0;
    if (dwg) macro_record_pause(&recording);
    const int32_t r = trans_save(dwg, name);
    if (dwg) macro_record_resume(recording);
    cursor_wait_end();
    bool ok = false;
    if (r == kAllocation) error_box(get_string(3194));
    else if (r == 2000 || r == 2025) error_box(get_string(3195));
    else if (r == kTransError || r == kAbort) error_text(1234, name);
    else if (r == kTransWarning) {
        error_box(get_string(3193));
        ok = true;
    } else if (r == kTransOk) ok = true;
    else error_text(1234, std::to_string(r), ": ");
    // Only a written file is logged as saved.
    log_error_line(ok ? std::string(get_string(8109)) + " " + name + "\n"
                      : std::string("** ") + std::string(get_string(8110)).c_str() + " " + name + " **\n");
    // The options file gives its flags as 1; a caller's record may give KRO_TRUE.
    if (ok && (o->references == 1 || o->references == KRO_TRUE)) export_references(name, dwg);
    if (ok && dwg) trans_record_dwg_save(name);
    if (ok) {
        // The written file joins the recently used drawings, from which it can be opened.
        char listed[kPathSize];
        std::snprintf(listed, sizeof listed, "%s", name);
        defdwg_add_used(listed);
    }
    return ok ? 0 : -99;
}

}  // namespace

void trans_log_line(const char* line) {
    if (app->error_log == nullptr) return;
    std::fputs(line, static_cast<FILE*>(app->error_log));
    std::fflush(static_cast<FILE*>(app->error_log));
}

bool trans_options_first_use(bool dwg, bool save) {
    bool& first = dwg ? (save ? batch_dwg_save : batch_dwg_load) : (save ? batch_dxf_save : batch_dxf_load);
    const bool was_first = first;
    if (save)
        options_first_use(first, dwg ? kTrnDwgSave : kTrnDxfSave, dwg ? &trans_dwg_save_options : &trans_dxf_save_options,
                          trn_read_save);
    else
        options_first_use(first, dwg ? kTrnDwgLoad : kTrnDxfLoad, dwg ? &trans_dwg_load_options : &trans_dxf_load_options,
                          trn_read_load);
    return was_first;
}

void trans_set_sys_path(char* field, size_t size) { set_sys_path(field, size); }

void trans_record_dwg_load(const char* name) {
    if (!macro_rec.recording || name == nullptr) return;
    const trans_load_options& o = trans_dwg_load_options;
    record_flag(867, o.safe);
    record_flag(868, o.define_fontnames);
    record_named(869, o.pline_width, {1020, 1021});
    record_named(870, o.pline_arc, {1023, 1024, 1025});
    record_flag(871, o.pline_curves);
    record_flag(872, o.drawit);
    record_named(873, o.layer, {1026, 1027, 1028, 1029});
    record_flag(874, o.recreate_syms);
    record_text(875, o.new_sym2D, sizeof o.new_sym2D);
    record_text(876, o.new_sym3D, sizeof o.new_sym3D);
    record_text(877, o.cur_sym2D, sizeof o.cur_sym2D);
    record_text(878, o.cur_sym3D, sizeof o.cur_sym3D);
    record_line(879, {o.symbol_lib});
    record_flag(880, o.debug);
    record_flag(1018, o.log);
    record_named(1019, o.mode, {1030, 1031, 1032});
    record_line(1016, {o.rec_smu});
    record_line(1017, {o.max_smu});
    record_named(1100, o.nPaperSpace, {1098, 1099});
    record_call(861, name, 881);
}

void trans_record_dwg_save(const char* name) {
    if (!macro_rec.recording || name == nullptr) return;
    const trans_save_options& o = trans_dwg_save_options;
    record_flag(885, o.visible_only);
    record_flag(886, o.no_2d);
    record_flag(887, o.no_3d);
    record_flag(888, o.color_convert);
    record_flag(889, o.linestyle_convert);
    record_flag(890, o.reload_syms);
    record_flag(891, o.sym_ext);
    record_text(892, o.szSysPath, sizeof o.szSysPath);
    record_flag(893, o.debug);
    record_flag(894, o.log);
    record_line(1103, {static_cast<int32_t>(o.nVersion)});
    record_flag(1104, o.nPaperSpace);
    record_call(865, name, 884);
}

int32_t trans_dxf_file(int16_t mode, const char* name) {
    if (mode == 0) return import_file(name, false, nullptr);
    if (mode == 1) return export_file(name, false, nullptr);
    if (mode == 1853 || mode == 2185) return trans_dxf_batch();
    return 0;
}

int32_t trans_dwg_file(const char* name, int16_t mode, const void* options) {
    if (mode == 0) return import_file(name, true, options);
    if (mode == 1) return export_file(name, true, options);
    return 0;
}
