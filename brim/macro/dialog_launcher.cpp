// KroLaunchDialogBox: the core library's dialogs opened by number from macros and
// add-ons, and the line a recording writes to open the dialog again.
#include <cstdio>
#include <cstring>

#include "macro/dialog_launcher.h"

#include "core/dialog_numbers.h"
#include "core/recording.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "display/palette.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "input/coord_entry.h"
#include "input/cursor_step.h"
#include "input/point3d.h"
#include "kr_frame.h"
#include "kro_constants.h"
#include "macro/dialog_journal.h"
#include "macro/recording.h"
#include "strings_lib.h"
#include "win32.h"

namespace {

enum class Owner : uint8_t { Frame, View };

struct launcher_row {
    int16_t number;
    int16_t name_template;  // the recorded constant's name; 0: the number itself is written
    const char* dialog;     // the host's template; null for the options dialog (38)
    Owner owner;
};

// Dialogs 14, 15, 20, 24, 60 and 81 are recorded by their number: their names have no
// text, are not registered, or name another dialog, so the line would not open them.
constexpr launcher_row kRows[] = {
    {2, 620, "ATTR_TEXT", Owner::Frame},
    {7, 625, "CHANGE_COLOR", Owner::Frame},
    {11, 629, "CONST", Owner::Frame},
    {12, 630, "COPYROTATE", Owner::View},
    {13, 631, "COPYARRAY", Owner::Frame},
    {14, 0, "CHANGE_COLOR2", Owner::Frame},
    {15, 0, "KEYLIST", Owner::Frame},
    {16, 634, "COORDINATE_POLARXY", Owner::Frame},
    {17, 635, "COORDINATE_ABSXY", Owner::Frame},
    {18, 636, "COORDINATE_RELXY", Owner::Frame},
    {19, 637, "CURSOR3D", Owner::Frame},
    {20, 0, "DIMT", Owner::Frame},
    {21, 639, "DIMB2", Owner::Frame},
    {22, 640, "DIMS", Owner::Frame},
    {24, 0, "DIM", Owner::Frame},
    {25, 643, "GRID_SIZE", Owner::Frame},
    {26, 644, "ATTR_SETUP", Owner::Frame},
    {27, 645, "GETKEY", Owner::Frame},
    {28, 646, "GET_STRING", Owner::View},
    {29, 647, "GRID3D_SIZE", Owner::Frame},
    {30, 648, "ABOUTBOX", Owner::View},
    {31, 649, "TITLE", Owner::Frame},
    {32, 650, "COLORS", Owner::Frame},
    {33, 651, "CURSOR", Owner::Frame},
    {34, 652, "DRAWING", Owner::Frame},
    {35, 653, "GRID", Owner::Frame},
    {36, 654, "GRID3D", Owner::Frame},
    {37, 655, "LINE_STYLE", Owner::Frame},
    {38, 656, nullptr, Owner::Frame},
    {39, 657, "SELECT", Owner::Frame},
    {41, 659, "UNIT", Owner::Frame},
    {42, 660, "RASTER", Owner::Frame},
    {47, 665, "PLOT", Owner::Frame},
    {54, 673, "RENDER_LIGHT", Owner::Frame},
    {55, 674, "RENDER", Owner::Frame},
    {56, 675, "GET_INTEGER", Owner::View},
    {57, 676, "STEPSIZEXYZ", Owner::Frame},
    {58, 677, "STEPSIZEXY", Owner::Frame},
    {59, 678, "SYMBOL_ATTR", Owner::Frame},
    {60, 0, "SYMBOL_TEXT_ATTR", Owner::Frame},
    {61, 680, "DWGSAVE", Owner::Frame},
    {62, 681, "DWGLOAD", Owner::Frame},
    {63, 682, "VIEW3D", Owner::Frame},
    {66, 685, "STD_SETUP", Owner::Frame},
    {67, 686, "STD_3D_SETUP", Owner::Frame},
    {68, 687, "TEXTURE_AREA", Owner::Frame},
    {69, 688, "TEXTURE_LINE", Owner::Frame},
    {70, 689, "TEXT", Owner::Frame},
    {71, 690, "COORDINATE_RELXYZ", Owner::Frame},
    {72, 691, "COORDINATE_ABSXYZ", Owner::Frame},
    {74, 693, "BUBBLE", Owner::Frame},
    {75, 694, "GRID3D_EXTENT", Owner::Frame},
    {76, 695, "EDIT_TEXT_SETUP", Owner::Frame},
    {77, 809, "EXTRUDE", Owner::Frame},
    {78, 810, "ROTATE_VIEW", Owner::Frame},
    {79, 866, "LAYER_NUMBER", Owner::Frame},
    {80, 923, "HOME_KEY", Owner::Frame},
    {81, 0, "TEXTURE_AREA_ADD", Owner::Frame},
    {82, 1015, "SQL", Owner::Frame},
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
    const DLGPROC procedure = dialog_number_procedure(number);
    if (row->dialog == nullptr && procedure != nullptr) return static_cast<int32_t>(procedure(HWND(), 0, 0, 0));
    // Every row's area registers its procedure when the library loads; one missing is a
    // dialog that cannot be shown.
    if (procedure == nullptr) return KRO_ERROR;
    char name[64];
    launcher_recorded_name(number, name, sizeof name);
    int16_t saved = 0;
    journal_begin(&saved);
    HWND owner = row->owner == Owner::View && cur_krv != nullptr ? cur_krv->window : app->frame_window;
    const INT_PTR result = DialogBoxParam(app->host_instance, row->dialog, owner, procedure, 0);
    journal_end(saved);
    if (result == -1) return KRO_ERROR;
    char line[128];
    if (macro_rec.recording && kr::format_macro_line(line, sizeof line, get_macro_string(616), {name}) > 0)
        macro_write_line(line);
    return static_cast<int16_t>(result);
}
