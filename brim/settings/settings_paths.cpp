// The search paths command: the folders of the application record and the search
// switches of the settings edited in the dialog library's paths sheet.
#include <array>
#include <cstring>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "settings/settings_dialogs.h"

// Edits its arguments in place: paths is one block of 33 slots of kPathSize bytes, and the flag
// arrays belong to 16 symbol and 8 macro folders.
extern "C" int32_t CDlgEditPaths(char* paths, int16_t* symbol_flags, int16_t* macro_flags, int16_t* symbol_index,
                                 int16_t* macro_index, HWND parent);

namespace {

// Slots 0-8 hold the miscellaneous folders, 9-24 the symbol folders and 25-32 the macro folders: 9
// + 16 + 8 = 33.
constexpr int kMiscPaths = 9, kSlots = 33;

// The miscellaneous folders in the sheet's order.
std::array<char*, kMiscPaths> misc_folders(app_record* a) {
    // This order fixes slots 0-8 for the copy in and the copy back alike; moving an entry would
    // show a folder in another's place.
    return {a->drawing_folder,       a->database_folder, a->temp_folder, a->screen_bitmap_folder, a->layer_folder,
            a->scanned_image_folder, a->work_folder,     a->ref_zrd_folder, a->ref_file_folder};
}

}  // namespace

int32_t paths_dialog_command() {
    settings_record* s = cur_settings != nullptr ? cur_settings : &settings_template;
    char folder[kPathSize] = {};
    const bool had_folder = GetCurrentDirectory(sizeof folder, folder) != 0;
    std::vector<char> block(static_cast<size_t>(kSlots) * kPathSize, 0);
    auto slot = [&](int n) { return block.data() + n * kPathSize; };
    const auto misc = misc_folders(app);
    for (int n = 0; n < kMiscPaths; ++n) std::memcpy(slot(n), misc[n], kPathSize);
    for (int n = 0; n < 16; ++n) std::memcpy(slot(9 + n), app->symbol_folders[n], kPathSize);
    for (int n = 0; n < 8; ++n) std::memcpy(slot(25 + n), app->macro_folders[n], kPathSize);
    int16_t symbol_flags[16], macro_flags[8];
    std::memcpy(symbol_flags, s->symbol_folder_search, sizeof symbol_flags);
    std::memcpy(macro_flags, s->macro_folder_search, sizeof macro_flags);
    int16_t symbol_index = s->symbol_folder, macro_index = s->macro_folder;
    // The low 16 bits of the result decide.
    const int32_t result =
        CDlgEditPaths(block.data(), symbol_flags, macro_flags, &symbol_index, &macro_index, app->frame_window) & 0xFFFF;
    // The sheet works on copies, so a result other than 1 changes no record.
    if (result == 1) {
        for (int n = 0; n < kMiscPaths; ++n) std::memcpy(misc[n], slot(n), kPathSize);
        for (int n = 0; n < 16; ++n) std::memcpy(app->symbol_folders[n], slot(9 + n), kPathSize);
        for (int n = 0; n < 8; ++n) std::memcpy(app->macro_folders[n], slot(25 + n), kPathSize);
        std::memcpy(s->symbol_folder_search, symbol_flags, sizeof symbol_flags);
        std::memcpy(s->macro_folder_search, macro_flags, sizeof macro_flags);
        s->symbol_folder = symbol_index;
        s->macro_folder = macro_index;
    }
    // Whatever the sheet did to the process's current directory is undone, unless it could not be
    // read at the start.
    if (had_folder) SetCurrentDirectory(folder);
    return 0;
}
