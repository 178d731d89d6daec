// The miscellaneous options: the settings of the application record, the settings record
// and the drawing record copied into three fixed blocks, edited in the options dialog, and
// copied back when it ends with OK.
#include "settings/settings_options.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/menus.h"
#include "display/redraw.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_ini.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "strings_lib.h"

namespace {

// Little-endian fields of the blocks.
int16_t get16(const uint8_t* b, int at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }
// Low byte first, whatever the machine's own order: 300 is 0x012C and is stored as 2C 01. get16 is
// the exact counterpart.
void put16(uint8_t* b, int at, int16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 128 or more
// shifted by 24 would run into the sign bit.
int32_t get32(const uint8_t* b, int at) {
    return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
                                uint32_t{b[at + 3]} << 24);
}
void put32(uint8_t* b, int at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
// The bytes are gathered into an integer and its bits copied into the double, so the field needs
// no alignment within the block.
double get_double(const uint8_t* b, int at) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t{b[at + i]} << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
// The bit pattern is kept exactly, which lets display_differs compare with != and find an
// untouched weight equal.
void put_double(uint8_t* b, int at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}
// A text of `width` bytes, always ended within it.
void put_text(uint8_t* b, int at, int width, const char* text) {
    // Clearing the field first leaves its unused rest and its last byte zero. At most width - 1
    // characters are copied, so a width of 4 holds three.
    std::memset(b + at, 0, static_cast<size_t>(width));
    std::memcpy(b + at, text, strnlen(text, static_cast<size_t>(width - 1)));
}
// The smaller of the two sizes decides: width 4 into a target of 5 copies three bytes and ends the
// text at index 3. Both sizes must be at least 1.
void get_text(const uint8_t* b, int at, int width, char* target, int target_size) {
    const int n = std::min(width, target_size) - 1;
    std::memcpy(target, b + at, static_cast<size_t>(n));
    target[n] = 0;
    target[strnlen(target, static_cast<size_t>(n))] = 0;
}

// The application block's 16-bit words: offset and the record's word.
struct word_field {
    int at;
    int16_t app_record::*field;
};
// fill_blocks and take_blocks both walk this table, so a word added here travels both ways. The
// offset is in bytes, and its two bytes must not overlap another field of the 1612-byte block.
const word_field kAppWords[] = {
    {4, &app_record::max_def_dwg},        {6, &app_record::display_order},        {8, &app_record::bitmap_redraw},
    {20, &app_record::screen_arc_min},    {22, &app_record::plot_arc_min},        {284, &app_record::undo_switch},
    {806, &app_record::truetype_as_cad_text}, {808, &app_record::snap_pie_angle}, {810, &app_record::save_preview},
    {812, &app_record::autosave_period},  {814, &app_record::draw_nodes},         {816, &app_record::snap_hierarchy},
    {818, &app_record::right_mouse_menu}, {820, &app_record::not_snapped_message},
};
struct path_field {
    int at;
    char (app_record::*field)[kPathSize];
};
// The offsets leave 260 bytes for a path, as from 24 to 284 or from 1344 to 1604. kPathSize must
// not exceed that, or put_text would clear the field that follows.
const path_field kAppPaths[] = {
    {24, &app_record::layer_file},
    {286, &app_record::dimension_setup_file},
    {546, &app_record::object_selection_file},
    {822, &app_record::key_command_file},
    {1344, &app_record::plot_log_path},
};
struct settings_word {
    int at;
    int16_t settings_record::*field;
};
// A word in this table is filled, taken back and also compared by display_differs, so adding one
// here makes a change of it redraw the views after the options command.
const settings_word kSettingsWords[] = {
    {0, &settings_record::min_pixel_height},   {2, &settings_record::plot_arc_generation},
    {4, &settings_record::screen_arc_generation}, {80, &settings_record::show_weights},
    {82, &settings_record::node_type},         {84, &settings_record::node_size},
    {86, &settings_record::assoc_mode},        {88, &settings_record::force_assoc_nodes},
    {90, &settings_record::attribute_display},
};

int16_t g_option_word = 0;  // kept for the options dialog only
// Carries the answer from i_miscdlg to misc_dialog_command. It is raised before the records change
// and cleared at the start of the command.
bool g_display_changed = false;

void fill_blocks(options_blocks* b) {
    std::memset(b, 0, sizeof *b);
    char user[5] = {};
    std::memcpy(user, app->user_id, 4);
    put_text(b->app, 0, 4, user);
    for (const word_field& w : kAppWords) put16(b->app, w.at, app->*w.field);
    put_text(b->app, 10, 9, app->digitizer_name);
    for (const path_field& p : kAppPaths) put_text(b->app, p.at, kPathSize, app->*p.field);
    put16(b->app, 1082, g_option_word);
    put_text(b->app, 1084, kPathSize, " ");
    put32(b->app, 1604, app->plot_logging);
    put32(b->app, 1608, app->disp_trans_dialog);
    // Without current settings the template is edited instead. display_differs and take_blocks
    // make the same choice, so values are compared with, and written to, the record they came
    // from.
    settings_record* s = cur_settings != nullptr ? cur_settings : &settings_template;
    for (const settings_word& w : kSettingsWords) put16(b->settings, w.at, s->*w.field);
    put_double(b->settings, 72, s->default_weight);
    put16(b->drawing, 0, cur_krd != nullptr ? cur_krd->nested_snap : 0);
}

// Whether a setting that changes the picture differs between the blocks and the records.
bool display_differs(const options_blocks& b) {
    const settings_record* s = cur_settings != nullptr ? cur_settings : &settings_template;
    // The application words are picked by hand, since not all of kAppWords count as changing the
    // picture; the offsets here must match that table.
    if (get16(b.app, 6) != app->display_order || get16(b.app, 8) != app->bitmap_redraw ||
        get16(b.app, 20) != app->screen_arc_min || get16(b.app, 22) != app->plot_arc_min ||
        get16(b.app, 806) != app->truetype_as_cad_text || get16(b.app, 814) != app->draw_nodes)
        return true;
    for (const settings_word& w : kSettingsWords)
        if (get16(b.settings, w.at) != s->*w.field) return true;
    return get_double(b.settings, 72) != s->default_weight;
}

void take_blocks(const options_blocks& b) {
    get_text(b.app, 0, 4, app->user_id, 4);
    for (const word_field& w : kAppWords) app->*w.field = get16(b.app, w.at);
    get_text(b.app, 10, 9, app->digitizer_name, sizeof app->digitizer_name);
    for (const path_field& p : kAppPaths) get_text(b.app, p.at, kPathSize, app->*p.field, kPathSize);
    g_option_word = get16(b.app, 1082);
    // A nonzero 32-bit value becomes 1 before it is narrowed; a plain cast of 65536 would give 0.
    app->plot_logging = static_cast<int16_t>(get32(b.app, 1604) != 0);
    app->disp_trans_dialog = static_cast<int16_t>(get32(b.app, 1608) != 0);
    settings_record* s = cur_settings != nullptr ? cur_settings : &settings_template;
    for (const settings_word& w : kSettingsWords) s->*w.field = get16(b.settings, w.at);
    s->default_weight = get_double(b.settings, 72);
    if (cur_krd != nullptr) cur_krd->nested_snap = get16(b.drawing, 0);
}

// ---- The options dialog ------------------------------------------------------------------

struct options_run {
    const char* range;
    uint8_t* app_block;
    uint8_t* settings_block;
    uint8_t* drawing_block;
};
// How options_proc reaches the blocks. IniOptions points it at its local copies just before the
// dialog opens, so the pointers hold only while that call runs, and a second dialog open at the
// same time would share them.
options_run g_run;

constexpr int kUserId = 700, kUndo = 701, kAutoSave = 702, kDrawNodes = 703, kNodeSize = 704, kPixelHeight = 705,
              kPlotLog = 706, kNestedSnap = 707, kAssocObjects = 708, kSaveToFile = 710;

void set_check(HWND d, int id, int16_t v) { CheckDlgButton(d, id, v ? BST_CHECKED : BST_UNCHECKED); }
int16_t checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED ? 1 : 0; }

// Reads the fields into the blocks: false (the field refused, the dialog stays) when a
// number is out of its range.
bool read_fields(HWND d) {
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s", "Options");
    // The three numbers are read into locals before the first block is written, so a refused one
    // leaves the blocks untouched.
    int16_t autosave = 0, node_size = 0, pixel_height = 0;
    if (!dlg_get_short(d, kAutoSave, 0, 999, &autosave, caption)) return false;
    // 0 is the setting as shipped (nodes at their standard size): it must pass too.
    if (!dlg_get_short(d, kNodeSize, 0, 100, &node_size, caption)) return false;
    if (!dlg_get_short(d, kPixelHeight, 0, 1000, &pixel_height, caption)) return false;
    char text[kPathSize] = {};
    GetDlgItemText(d, kUserId, text, 5);
    put_text(g_run.app_block, 0, 4, text);
    put16(g_run.app_block, 284, checked(d, kUndo));
    put16(g_run.app_block, 812, autosave);
    put16(g_run.app_block, 814, checked(d, kDrawNodes));
    put16(g_run.settings_block, 84, node_size);
    put16(g_run.settings_block, 0, pixel_height);
    GetDlgItemText(d, kPlotLog, text, kPathSize);
    put_text(g_run.app_block, 1344, kPathSize, text);
    put16(g_run.drawing_block, 0, checked(d, kNestedSnap));
    // Dimensions and area textures made from now on follow the objects they measure.
    put16(g_run.settings_block, 86, checked(d, kAssocObjects));
    return true;
}

INT_PTR CALLBACK options_proc(HWND d, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            char text[kPathSize];
            get_text(g_run.app_block, 0, 4, text, 5);
            SendDlgItemMessage(d, kUserId, EM_LIMITTEXT, 3, 0);
            SetDlgItemText(d, kUserId, text);
            set_check(d, kUndo, get16(g_run.app_block, 284));
            // The cast, with TRUE as the signed flag, keeps a negative word readable: -1 becomes
            // 0xFFFFFFFF and is displayed as -1.
            SetDlgItemInt(d, kAutoSave, static_cast<UINT>(get16(g_run.app_block, 812)), TRUE);
            set_check(d, kDrawNodes, get16(g_run.app_block, 814));
            SetDlgItemInt(d, kNodeSize, static_cast<UINT>(get16(g_run.settings_block, 84)), TRUE);
            SetDlgItemInt(d, kPixelHeight, static_cast<UINT>(get16(g_run.settings_block, 0)), TRUE);
            get_text(g_run.app_block, 1344, kPathSize, text, kPathSize);
            SetDlgItemText(d, kPlotLog, text);
            set_check(d, kNestedSnap, get16(g_run.drawing_block, 0));
            set_check(d, kAssocObjects, get16(g_run.settings_block, 86));
            center_dialog(d);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == IDOK || id == kSaveToFile) {
                if (!read_fields(d)) return TRUE;
                // The two accepting buttons differ in the result alone: 1 for OK, 6 for OK with
                // saving, which i_miscdlg tells apart.
                EndDialog(d, id == IDOK ? 1 : 6);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(d, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

// The dialog's result is handed back unchanged, and ini_name is not read here: writing the file is
// left to the caller, which recognises the wish by 6.
extern "C" int32_t IniOptions(HWND frame, const char* range, const char* ini_name, uint8_t* app_block,
                              uint8_t* settings_block, uint8_t* drawing_block) {
    (void)ini_name;
    if (app_block == nullptr || settings_block == nullptr || drawing_block == nullptr) return IDCANCEL;
    // The dialog works on copies: Cancel leaves the caller's blocks as they were.
    options_blocks work;
    std::memcpy(work.app, app_block, sizeof work.app);
    std::memcpy(work.settings, settings_block, sizeof work.settings);
    std::memcpy(work.drawing, drawing_block, sizeof work.drawing);
    g_run = options_run{range, work.app, work.settings, work.drawing};
    const INT_PTR result = DialogBox(app->host_instance, "OPTIONS", frame, options_proc);
    if (result == 1 || result == 6) {
        std::memcpy(app_block, work.app, sizeof work.app);
        std::memcpy(settings_block, work.settings, sizeof work.settings);
        std::memcpy(drawing_block, work.drawing, sizeof work.drawing);
    }
    return static_cast<int32_t>(result);
}

// The four arguments are ignored. The order is fill_blocks, the dialog, then display_differs and
// take_blocks for accepted edits.
extern "C" int32_t i_miscdlg(int32_t, int32_t, int32_t, int32_t) {
    char low[64] = "0", high[64] = "500000000";
    if (cur_settings != nullptr) {
        const int32_t precision = cur_settings->display_precision, denominator = cur_settings->display_denominator;
        // The range is formatted with points_per_unit as the denominator. With 254 points log10 is
        // about 2.4, so a precision of at least 3 is used; a higher one already set is kept, and
        // 10 is the cap.
        int32_t finest = cur_settings->points_per_unit > 0 ? cur_settings->points_per_unit : 1;
        cur_settings->display_denominator = finest;
        cur_settings->display_precision =
            std::min(10, std::max(precision, static_cast<int32_t>(std::ceil(std::log10(double(finest))))));
        format_length(0, low);
        format_length(500000000, high);
        // Put back before the dialog runs, so the change covers just the two format_length calls.
        cur_settings->display_precision = precision;
        cur_settings->display_denominator = denominator;
    }
    char range[200];
    std::snprintf(range, sizeof range, " %s, %s - %s", get_string(9060), low, high);
    options_blocks b;
    fill_blocks(&b);
    const int32_t result = IniOptions(app->frame_window, range, app->ini_path, b.app, b.settings, b.drawing);
    // Only an accepted dialog puts its edits in force.
    if (result == 1 || result == 6) {
        // Has to come before take_blocks: once the records hold the edits, the two would compare
        // equal.
        if (display_differs(b)) g_display_changed = true;
        take_blocks(b);
        defdwg_menu_clear();
        // Written after take_blocks, so that the records already hold the accepted edits; without
        // a settings path nothing is written.
        if (result == 6 && app->ini_path[0] != 0) ini_write_settings(app->ini_path);
    }
    return 1;
}

// Clearing the flag first forgets a change left over from a run of i_miscdlg that did not come
// through this command; otherwise a cancelled dialog could still redraw the views.
int32_t misc_dialog_command() {
    g_display_changed = false;
    i_miscdlg(0, 0, 0, 0);
    if (g_display_changed) redraw_views(1);
    return 0;
}

namespace {
// The dialogs macros open by number.
// The options dialog (38) runs itself: its procedure fills its own blocks.
const dialog_number_fill dialog_38_fill{38, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return i_miscdlg(0, 0, 0, 0); }};
}  // namespace
