// The file commands of the drawing database, in their least forms until they are built.
#include "store/least_file_commands.h"

#include "exchange/trans_file.h"
#include "frame/not_available.h"
#include "kro_constants.h"

// least form: the Load File dialog and loading native drawings by type are not built
// yet; DWG and DXF files named by the caller go to their translation front ends.
int32_t file_load_by_type(int16_t interactive, int16_t type, const char* name, void* options) {
    if (!interactive && name != nullptr && type == KRO_FILE_DXF) return trans_dxf_file(0, name);
    if (!interactive && name != nullptr && type == KRO_FILE_DWG) return trans_dwg_file(name, 0, options);
    return not_available_yet(-99);
}

// least form: the Save File dialog and saving native drawings by type are not built yet;
// DWG and DXF files named by the caller go to their translation front ends.
int32_t file_save_by_type(int16_t interactive, int16_t type, const char* name, void* options) {
    if (!interactive && name != nullptr && type == KRO_FILE_DXF) return trans_dxf_file(1, name);
    if (!interactive && name != nullptr && type == KRO_FILE_DWG) return trans_dwg_file(name, 1, options);
    return not_available_yet(-99);
}

// least form: loading stroke fonts into slots: not built yet.
int32_t font_load_command() { return not_available_yet(-99); }

// least form: opening dropped files: not built yet.
int32_t frame_drop_files(int16_t) { return not_available_yet(-99); }

// least form: pasting from the clipboard: not built yet.
int32_t edit_paste_cmd(int16_t) { return not_available_yet(-99); }

// least form: copying and cutting to the clipboard: not built yet.
int32_t edit_copy_cut_cmd(int16_t) { return not_available_yet(-99); }

