// KroLaunchDialogBox: the core library's dialogs opened by number from macros and
// add-ons, and the line a recording writes to open the dialog again.
#include <cstdio>
#include <cstring>

#include "macro/dialog_launcher.h"

#include "api/api_edit.h"
#include "core/recording.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/least_edit.h"
#include "api/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "api/least_api_services.h"
#include "commands/edit_commands.h"
#include "commands/edit_extrude.h"
#include "display/palette.h"
#include "views/view3d.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/not_available.h"
#include "input/coord_entry.h"
#include "input/cursor_step.h"
#include "input/point3d.h"
#include "kr_frame.h"
#include "kro_constants.h"
#include "macro/dialog_journal.h"
#include "macro/recording.h"
#include "ole/raster_image_place.h"
#include "settings/layer_dialogs.h"
#include "settings/settings_dialogs.h"
#include "settings/settings_options.h"
#include "shell/menus.h"
#include "strings_lib.h"
#include "symbols/symbol_attr_list.h"
#include "win32.h"

namespace {

enum class Owner : uint8_t { Frame, View };

struct launcher_row {
    int16_t number;
    int16_t name_template;  // the recorded constant's name; 0: the number itself is written
    const char* dialog;     // the host's template; null for the options dialog (38)
    DLGPROC procedure;      // null while the dialog's own command is not built
    Owner owner;
};

// Dialogs 14, 15, 20, 24, 60 and 81 are recorded by their number: their names have no
// text, are not registered, or name another dialog, so the line would not open them.
constexpr launcher_row kRows[] = {
    {2, 620, "ATTR_TEXT", nullptr, Owner::Frame},
    {7, 625, "CHANGE_COLOR", nullptr, Owner::Frame},
    {11, 629, "CONST", nullptr, Owner::Frame},
    {12, 630, "COPYROTATE", copy_rotate_proc, Owner::View},
    {13, 631, "COPYARRAY", copy_array_proc, Owner::Frame},
    {14, 0, "CHANGE_COLOR2", nullptr, Owner::Frame},
    {15, 0, "KEYLIST", nullptr, Owner::Frame},
    {16, 634, "COORDINATE_POLARXY", kr_coordxy_pabs_Dlg, Owner::Frame},
    {17, 635, "COORDINATE_ABSXY", kr_coordxy_abs_Dlg, Owner::Frame},
    {18, 636, "COORDINATE_RELXY", kr_coordxy_rel_Dlg, Owner::Frame},
    {19, 637, "CURSOR3D", i_curs3ddlg, Owner::Frame},
    {20, 0, "DIMT", nullptr, Owner::Frame},
    {21, 639, "DIMB2", nullptr, Owner::Frame},
    {22, 640, "DIMS", nullptr, Owner::Frame},
    {24, 0, "DIM", nullptr, Owner::Frame},
    {25, 643, "GRID_SIZE", nullptr, Owner::Frame},
    {26, 644, "ATTR_SETUP", nullptr, Owner::Frame},
    {27, 645, "GETKEY", nullptr, Owner::Frame},
    {28, 646, "GET_STRING", nullptr, Owner::View},
    {29, 647, "GRID3D_SIZE", nullptr, Owner::Frame},
    {30, 648, "ABOUTBOX", hlp_about_proc, Owner::View},
    {31, 649, "TITLE", TitleScreenDlg, Owner::Frame},
    {32, 650, "COLORS", info_colors_dlg, Owner::Frame},
    {33, 651, "CURSOR", i_cursordlg, Owner::Frame},
    {34, 652, "DRAWING", nullptr, Owner::Frame},
    {35, 653, "GRID", i_griddlg, Owner::Frame},
    {36, 654, "GRID3D", i_grid3ddlg, Owner::Frame},
    {37, 655, "LINE_STYLE", i_linesdlg, Owner::Frame},
    {38, 656, nullptr, nullptr, Owner::Frame},
    {39, 657, "SELECT", i_selectdlg, Owner::Frame},
    {41, 659, "UNIT", nullptr, Owner::Frame},
    {42, 660, "RASTER", r_options_proc, Owner::Frame},
    {47, 665, "PLOT", nullptr, Owner::Frame},
    {54, 673, "RENDER_LIGHT", nullptr, Owner::Frame},
    {55, 674, "RENDER", nullptr, Owner::Frame},
    {56, 675, "GET_INTEGER", nullptr, Owner::View},
    {57, 676, "STEPSIZEXYZ", cursor_step_3d_Dlg, Owner::Frame},
    {58, 677, "STEPSIZEXY", cursor_step_2d_Dlg, Owner::Frame},
    {59, 678, "SYMBOL_ATTR", SymbolAttrDlgProc, Owner::Frame},
    {60, 0, "SYMBOL_TEXT_ATTR", nullptr, Owner::Frame},
    {61, 680, "DWGSAVE", nullptr, Owner::Frame},
    {62, 681, "DWGLOAD", nullptr, Owner::Frame},
    {63, 682, "VIEW3D", view3d_dlgproc, Owner::Frame},
    {66, 685, "STD_SETUP", nullptr, Owner::Frame},
    {67, 686, "STD_3D_SETUP", nullptr, Owner::Frame},
    {68, 687, "TEXTURE_AREA", nullptr, Owner::Frame},
    {69, 688, "TEXTURE_LINE", nullptr, Owner::Frame},
    {70, 689, "TEXT", nullptr, Owner::Frame},
    {71, 690, "COORDINATE_RELXYZ", nullptr, Owner::Frame},
    {72, 691, "COORDINATE_ABSXYZ", nullptr, Owner::Frame},
    {74, 693, "BUBBLE", nullptr, Owner::Frame},
    {75, 694, "GRID3D_EXTENT", nullptr, Owner::Frame},
    {76, 695, "EDIT_TEXT_SETUP", nullptr, Owner::Frame},
    {77, 809, "EXTRUDE", extrude_2d_Dlg, Owner::Frame},
    {78, 810, "ROTATE_VIEW", rotate_view_Dlg, Owner::Frame},
    {79, 866, "LAYER_NUMBER", LayerNumberDlgProc, Owner::Frame},
    {80, 923, "HOME_KEY", home_key_dlg, Owner::Frame},
    {81, 0, "TEXTURE_AREA_ADD", nullptr, Owner::Frame},
    {82, 1015, "SQL", nullptr, Owner::Frame},
};

const launcher_row* find_row(int32_t number) {
    for (const launcher_row& r : kRows)
        if (r.number == number) return &r;
    return nullptr;
}

}  // namespace

const char* launcher_recorded_name(int32_t number, char* out, int size) {
    const launcher_row* row = find_row(number);
    if (row == nullptr) return nullptr;
    if (row->name_template == 0)
        std::snprintf(out, static_cast<size_t>(size), "%d", number);
    else
        std::snprintf(out, static_cast<size_t>(size), "%s", get_macro_string(row->name_template));
    return out;
}

extern "C" int32_t KroLaunchDialogBox(int32_t number) {
    const launcher_row* row = find_row(number);
    // A number no dialog has opens nothing and records nothing.
    if (row == nullptr) return number;
    // The options dialog (38) is run by its own procedure, which fills its blocks.
    if (row->dialog == nullptr) return i_miscdlg(0, 0, 0, 0);
    if (row->procedure == nullptr) {
        // least form: this dialog's own command is not built yet.
        return not_available_yet(KRO_ERROR);
    }
    char name[64];
    launcher_recorded_name(number, name, sizeof name);
    int16_t saved = 0;
    journal_begin(&saved);
    HWND owner = row->owner == Owner::View && cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const INT_PTR result = DialogBoxParam(app->host_instance, row->dialog, owner, row->procedure, 0);
    journal_end(saved);
    if (result == -1) return KRO_ERROR;
    char line[128];
    if (macro_rec.recording && kr::format_macro_line(line, sizeof line, get_macro_string(616), {name}) > 0)
        macro_write_line(line);
    return static_cast<int16_t>(result);
}
