// Drawing information, relation key record, version numbers and the last area query.
// The texts live in the settings record (stored with the drawing); the minutes are the
// drawing record's: the total stored with the drawing, and the minutes of this session
// counted from the settings' start of the editing period plus what the session carried.
#include "api/api_accessors_info.h"

#include <cstring>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/dialog_centre.h"
#include "core/number_entry.h"
#include "input/digitizer.h"
#include "kro_constants.h"
#include "win32.h"
#include "core/memory.h"
#include "core/settings_record.h"

namespace {

enum { kCreated, kUpdated, kCreatedBy, kUpdatedBy, kProject, kDescription };

int32_t session_minutes() {
    return cur_krd->minutes_carried + (time_minutes_now() - cur_settings->open_time);
}

}  // namespace

extern "C" {

int16_t KroLoadDtf(const char* name) {
    if (name == nullptr || name[0] == '\0') return KRO_ERROR;
    return digt_open_dtf(name) == 0 ? KRO_OK : KRO_ERROR;
}

int16_t KroSaveDtf(const char* name) {
    if (name == nullptr || name[0] == '\0') return KRO_ERROR;
    return digt_save_dtf(name) == 0 ? KRO_OK : KRO_ERROR;
}

void KroGetDwgInfo(KRO_DWG_INFO* info) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    if (cur_krd == nullptr || cur_settings == nullptr) return;
    const settings_record& s = *cur_settings;
    // A drawing not yet saved has no file name: it goes by the name it was given
    // ("Untitled", "Untitled2", ...), as its window's title shows it.
    if (cur_krd->short_name[0] != '\0') {
        str_copy_n(info->f_name, cur_krd->short_name, sizeof info->f_name);
    } else {
        const char* name = cur_krd->file_name;
        for (const char* c = name; *c != '\0'; ++c)
            if (*c == '/' || *c == '\\') name = c + 1;
        str_copy_n(info->f_name, name, sizeof info->f_name);
    }
    str_copy_n(info->creation_date, s.drawing_info[kCreated], sizeof info->creation_date);
    str_copy_n(info->last_update, s.drawing_info[kUpdated], sizeof info->last_update);
    str_copy_n(info->created_by, s.drawing_info[kCreatedBy], sizeof info->created_by);
    str_copy_n(info->updated_by, s.drawing_info[kUpdatedBy], sizeof info->updated_by);
    str_copy_n(info->project, s.drawing_info[kProject], sizeof info->project);
    str_copy_n(info->description, s.drawing_info[kDescription], sizeof info->description);
    str_copy_n(info->template_name, s.dtf_file, sizeof info->template_name);
    info->session_time = session_minutes();
    info->update_time = info->session_time + cur_krd->editing_minutes;
}

void KroSetDwgInfo(KRO_DWG_INFO* info) {
    if (info == nullptr || cur_krd == nullptr || cur_settings == nullptr) return;
    settings_record& s = *cur_settings;
    // The record's texts need not end within their fields: each is cut to its slot.
    str_copy_n(s.drawing_info[kCreatedBy], info->created_by, sizeof s.drawing_info[0]);
    str_copy_n(s.drawing_info[kUpdatedBy], info->updated_by, sizeof s.drawing_info[0]);
    str_copy_n(s.drawing_info[kProject], info->project, sizeof s.drawing_info[0]);
    str_copy_n(s.drawing_info[kDescription], info->description, sizeof s.drawing_info[0]);
    char name[sizeof info->template_name];
    str_copy_n(name, info->template_name, sizeof name);
    if (name[0] != '\0') digt_load(name, 0);
    if (info->session_time >= 0) {
        cur_krd->minutes_carried = info->session_time;
        s.open_time = time_minutes_now();
    }
    cur_krd->modified = 1;
}

int16_t KroGetRelKeyRec() { return cur_krd != nullptr ? cur_krd->rel_key_rec : 0; }

void KroSetRelKeyRec(int16_t record) {
    if (cur_krd != nullptr) cur_krd->rel_key_rec = record;
}

int16_t KroGetProgramVersion() { return app->program_version; }

int16_t KroGetDBVersion() { return app->db_version; }

void KroGetLastQueryAreaResult(char* text) {
    if (text != nullptr) str_copy_n(text, app->last_area_result, sizeof app->last_area_result);
}
}

// The program's mode, from the application record.
extern "C" int16_t KroGetProgMode() {
    return app->mode_3d ? static_cast<int16_t>(KRO_3D_MODE) : static_cast<int16_t>(KRO_2D_MODE);
}

// The main window's handle, as the frame made it.
extern "C" int32_t KroGetWindowHandle() { return static_cast<int32_t>(app->frame_window.v); }
