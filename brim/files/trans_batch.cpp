// Batch translation of DXF and DWG files (the DWG library is missing here, so DWG files
// take its "Unable to load" path and are logged as failed). Each file is read into a temporary drawing context, so
// the open drawings are never touched; each is reported by one line of the error log and
// a file that cannot be read or written is skipped. Only a file that was really written is
// logged as saved. Names keep their case: the file system here tells cases apart.
#include "files/trans_batch.h"
#include <string>

#include <cstdio>
#include <cstring>

#include "api/api_accessors.h"
#include "files/file_commands.h"
#include "files/file_dialogs.h"
#include "files/reference_attach.h"
#include "core/dialog_centre.h"
#include "core/wait_cursor.h"
#include "exchange/dxf_translator.h"
#include "exchange/trans_entries.h"
#include "files/trans_file.h"
#include "exchange/trans_options.h"
#include "exchange/trans_setup.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "zrd/drawing_files.h"
#include "store/reference.h"
#include "store/store.h"
#include "kro_constants.h"
#include "win32.h"
#include "win/folder_browse.h"

namespace {

constexpr int kFileBufferSize = 8320;
constexpr int kChooseFolderBox = 1041;

int16_t choose_folder = 0;  // the dialog's check box, cleared before each dialog

// The target folder from the folder browser, which opens at the source folder; false when
// it was cancelled.
bool choose_target_folder(std::string* folder) {
    BROWSEINFO bi{};
    bi.hwndOwner = app->frame_window;
    LPITEMIDLIST root = ILCreateFromPath(folder->c_str());
    bi.pidlRoot = root;
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolder(&bi);
    CoTaskMemFree(root);
    if (chosen == nullptr) return false;
    char path[MAX_PATH];
    const bool ok = SHGetPathFromIDList(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    if (ok) *folder = path;
    return ok;
}

void log_line(bool failed, int message, const std::string& name) {
    const std::string line = failed ? std::string("** ") + std::string(get_string(message)).c_str() + " " + name + " **\n"
                                    : std::string(get_string(message)) + " " + name + "\n";
    trans_log_line(line.c_str());
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

// The target's name: the last four characters give way to the new extension, whatever
// they were.
std::string target_name(const std::string& name, const char* extension) {
    return (name.size() > 4 ? name.substr(0, name.size() - 4) : std::string()) + extension;
}

std::string cut(int id, size_t n) { return std::string(get_string(id)).substr(0, n); }

}  // namespace

namespace {

// One file of the format read into the current (temporary) drawing.
int32_t load_one(const char* name, bool dwg) {
    if (name == nullptr || !file_exists(name)) return kTransError;
    int32_t rec = 0, max = 0, paper = 0, prec = 0, pmax = 0;
    const int32_t analysed = trans_analyze_load(dwg, name, &rec, &max, &paper, &prec, &pmax);
    if (analysed != kTransOk) return kTransError;
    trans_load_options* o = dwg ? &trans_dwg_load_options : &trans_dxf_load_options;
    if (trans_options_first_use(dwg, false)) {
        o->rec_smu = rec;
        o->max_smu = max;
        std::snprintf(o->szSysPath, sizeof o->szSysPath, "BATCH");
        o->batch = KRO_TRUE;
        if (app->disp_trans_dialog) {
            const int32_t analysis[4] = {rec, max, prec, pmax};
            trans_setup_prepare_load(dwg ? kRunDwgBatch : kRunDxfBatch, trans_answer_yes(paper) ? KRO_TRUE : KRO_FALSE,
                                     analysis, *o);
            const int shown = trans_setup_run_load();
            if (shown != 1) return -1;
            trans_setup_take_load(o);
        }
    }
    trans_set_load_options(dwg, o);
    const int32_t r = trans_load(dwg, name);
    if (r == kTransOk) return KRO_OK;
    if (r == kTransWarning || r == kTransError) return r;
    return 0;
}

// The current (temporary) drawing written to one file of the format.
int32_t save_one(const char* name, bool dwg) {
    if (name == nullptr || name[0] == '\0') return kTransError;
    int16_t has_aux = 0, styles = 0;
    if (trans_analyze_save(dwg, &has_aux, &styles) == kTransError) return kTransError;
    trans_save_options* o = dwg ? &trans_dwg_save_options : &trans_dxf_save_options;
    if (trans_options_first_use(dwg, true)) {
        o->batch = KRO_TRUE;
        std::snprintf(o->szSysPath, sizeof o->szSysPath, "BATCH");
        if (app->disp_trans_dialog) {
            trans_setup_prepare_save(dwg ? kRunDwg : kRunDxf, styles, *o);
            const int shown = trans_setup_run_save();
            if (shown != 1) return -1;
            trans_setup_take_save(o);
        }
    }
    trans_set_save_options(dwg, o);
    const int32_t r = trans_save(dwg, name);
    // Only a written file counts as saved; every other failure stops the batch.
    if (r == kTransOk) return KRO_OK;
    if (r == kTransWarning || r == kTransError) return r;
    return 0;
}

}  // namespace

int32_t trans_dxf_load(const char* name) { return load_one(name, false); }
int32_t trans_dxf_save(const char* name) { return save_one(name, false); }
int32_t trans_dwg_load(const char* name) { return load_one(name, true); }
int32_t trans_dwg_save(const char* name) { return save_one(name, true); }

int32_t dxf_batch_translate(const std::string& source_folder, const std::string& target_folder,
                            const std::vector<std::string>& names, bool to_dxf) {
    return batch_translate(source_folder, target_folder, names, to_dxf, false);
}

int32_t batch_translate(const std::string& source_folder, const std::string& target_folder,
                        const std::vector<std::string>& names, bool to_exchange, bool dwg) {
    const bool to_dxf = to_exchange;
    const int16_t mode = app->mode_3d;
    const int16_t max_def = app->max_def_dwg;
    app->max_def_dwg = 0;  // no translated file enters the recent-drawings list
    cursor_wait_begin();
    bool stopped = false;
    for (const std::string& name : names) {
        const std::string source = joined(source_folder, name);
        const std::string target = joined(target_folder, target_name(name, to_dxf ? (dwg ? ".dwg" : ".dxf") : ".zrd"));
        if (to_dxf) {
            if (kr_tempload(source.c_str()) != KRO_OK) {
                kr_tempdelete();
                log_line(true, 8108, source);
                stopped = true;
                break;
            }
            ref_attach(0);
            const int32_t r = dwg ? trans_dwg_save(target.c_str()) : trans_dxf_save(target.c_str());
            kr_tempdelete();
            if (r == -1) {
                stopped = true;
                break;
            }
            log_line(r == kTransError || r == 0, r == kTransError || r == 0 ? 8110 : 8109, target);
            if (r == 0) {
                stopped = true;
                break;
            }
        } else {
            if (kr_tempload("") != KRO_OK) {
                kr_tempdelete();
                stopped = true;
                break;
            }
            const int32_t r = dwg ? trans_dwg_load(source.c_str()) : trans_dxf_load(source.c_str());
            if (r == kTransError || r == 0) {
                kr_tempdelete();
                log_line(true, 8111, source);
                if (r == 0) {
                    stopped = true;
                    break;
                }
                continue;
            }
            if (r == -1) {
                kr_tempdelete();
                stopped = true;
                break;
            }
            // Targets are replaced without asking: that is the batch's job.
            const KRO_FILE_ZRD_SAVE_CONFIG replace{KRO_TRUE, KRO_FALSE};
            const bool saved = drawing_save_file(target.c_str(), 0, &replace) == 0;
            kr_tempdelete();
            log_line(!saved, saved ? 8112 : 8113, target);
            if (!saved) {
                stopped = true;
                break;
            }
        }
    }
    app->max_def_dwg = max_def;
    if (app->mode_3d != mode) KroSetProgMode(mode == 1 ? KRO_3D_MODE : KRO_2D_MODE);
    cursor_wait_end();
    return stopped ? -99 : 0;
}

void batch_split_selection(const char* buffer, size_t size, int name_offset, std::string* folder,
                           std::vector<std::string>* names) {
    folder->clear();
    names->clear();
    const size_t first = strnlen(buffer, size);
    if (name_offset > 0 && static_cast<size_t>(name_offset) < first) {
        // One chosen file: the buffer holds its full path.
        folder->assign(buffer, static_cast<size_t>(name_offset > 0 ? name_offset - 1 : 0));
        names->emplace_back(buffer + name_offset);
        return;
    }
    folder->assign(buffer, first);
    for (size_t at = first + 1; at < size && buffer[at] != '\0';) {
        const size_t n = strnlen(buffer + at, size - at);
        names->emplace_back(buffer + at, n);
        at += n + 1;
    }
}

extern "C" UINT_PTR CALLBACK TranslateDXFHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SendMessage(GetParent(dialog), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(get_string(2132)));
        CheckDlgButton(dialog, kChooseFolderBox, choose_folder ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kChooseFolderBox) {
        choose_folder = IsDlgButtonChecked(dialog, kChooseFolderBox) == BST_CHECKED ? 1 : 0;
        return FALSE;
    }
    if (message == WM_NOTIFY && reinterpret_cast<const OFNOTIFY*>(lparam)->hdr.code == CDN_INITDONE)
        center_dialog(GetParent(dialog));
    return FALSE;
}

// The DWG batch's hook does what the DXF batch's does.
extern "C" UINT_PTR CALLBACK TranslateDWGHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return TranslateDXFHook(dialog, message, wparam, lparam);
}

namespace {

// The files chosen in the open dialog of the format, then the batch.
int32_t batch_command(bool dwg) {
    std::string filter = cut(1700, 40);
    filter.push_back('\0');
    filter += cut(1800, 40);
    filter.push_back('\0');
    filter += cut(dwg ? 1701 : 1702, 40);
    filter.push_back('\0');
    filter += cut(dwg ? 1801 : 1802, 40);
    filter.push_back('\0');
    filter.push_back('\0');
    const std::string title = cut(2127, 50);
    const std::string folder = file_type_folder(0);
    std::vector<char> buffer(kFileBufferSize, '\0');
    char file_title[kPathSize] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->frame_window;
    ofn.hInstance = app->host_instance;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = kFileBufferSize;
    ofn.lpstrFileTitle = file_title;
    ofn.nMaxFileTitle = sizeof file_title;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    ofn.lpTemplateName = "TRANSLATEEX";
    ofn.lpfnHook = dwg ? TranslateDWGHook : TranslateDXFHook;
    choose_folder = 0;
    if (!GetOpenFileName(&ofn)) return -99;
    std::string source;
    std::vector<std::string> names;
    batch_split_selection(buffer.data(), buffer.size(), ofn.nFileOffset, &source, &names);
    std::string target = source;
    if (choose_folder && !choose_target_folder(&target)) return -99;
    return batch_translate(source, target, names, ofn.nFilterIndex == 1, dwg);
}

}  // namespace

int32_t trans_dxf_batch() { return batch_command(false); }
int32_t trans_dwg_batch() { return batch_command(true); }
