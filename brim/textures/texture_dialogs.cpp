// The texture list dialogs. Rows are shown in lower case, tab-separated; each dialog keeps
// the rows as the table has them (a name's own case), and OK writes those back, so that
// opening a list and pressing OK changes nothing of the table.
#include "textures/texture_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/settings_record.h"
#include "lumerk.h"
#include "store/undo.h"
#include "symbols/preview.h"
#include "textures/texture_tables.h"

namespace {

// Some numbers serve two controls, such as 301 for kTexture and kLineName or 306 for kSpacing and
// kScale, so an id has a meaning only within its own dialog. kEven, kRandom and kSemiRandom must
// stay consecutive, because a mode is worked out as id minus kEven.
enum : int {
    kList = 300,
    kAreaName = 313,
    kTexture = 301,
    kSpacing = 306,
    kAngle = 314,
    kDescription = 312,
    kEven = 303,
    kRandom = 304,
    kSemiRandom = 305,
    kAdd = 307,
    kDelete = 308,
    kPreview = 317,
    kNewName = 315,
    kLineName = 301,
    kScale = 306,
    kLinePreview = 1097,
};

// These are string numbers for get_string. kMsgTexture and kMsgFileOpen serve as message box
// captions, the others as message texts or as the wording handed to the number entry checks.
constexpr int kMsgNotDefined = 3455, kMsgAlreadyDefined = 3457, kMsgNoDefinition = 1316, kMsgTexture = 2761;
constexpr int kMsgSymbolFileNotFound = 8302, kMsgEnterName = 3456, kMsgFileOpen = 2716;
constexpr int kMsgSeparation = 3469, kMsgAreaAngle = 3467, kMsgScale = 3460;

// State of the area list. It outlives the dialog, so selected still holds the last choice at the
// next opening. selected indexes both rows and the list box, which therefore have to change
// together.
struct area_list_state {
    std::vector<std::string> rows;     // as the table has them
    std::vector<std::string> written;  // as the table holds them now
    int selected = 0;
    // While this is set, the next atx_row_apply appends a row instead of replacing the selected
    // one.
    bool new_table = false;
    // The settings as they were at opening. Showing or editing a row writes straight to the
    // settings, so Cancel needs these copies to put them back.
    int16_t saved_mode = 0, saved_angle = 0;
    int32_t saved_spacing = 0;
    std::string added_row;  // the row the add dialog built
};
// The same arrangement for line textures. The scale is in hundredths, so 100 stands for 1.00.
struct line_list_state {
    std::vector<std::string> rows;     // as the table has them
    std::vector<std::string> written;  // as the table holds them now
    int selected = 0;
    int16_t saved_mode = 0, saved_scale = 100;
};
area_list_state g_area;
line_list_state g_line;
// The mode picked in the file dialog is kept apart from spaceing(), so that adding a line texture
// leaves the setting alone.
int16_t g_new_line_mode = 0;
// Carries the outcome from the hook ltxdlg to new_ltx_dialog: the hook sets it once the line is in
// the table.
bool g_line_added = false;

// These functions return references into the current settings, so an assignment through them
// changes the settings at once, and cur_settings must be set before any dialog here opens.
int16_t& spaceing() { return cur_settings->texture_settings[0]; }
int16_t& aspacing() { return cur_settings->texture_settings[1]; }
// The angle is held in hundredths of a degree, so 45.5 degrees is 4550. The scale below uses
// hundredths in the same way.
int16_t& angle_setting() { return cur_settings->texture_settings[2]; }
int16_t& scale_setting() { return cur_settings->texture_settings[3]; }
int32_t& alspacing() { return cur_settings->texture_value; }

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// Gives exactly six fields whatever the row holds. "a\tb" becomes a, b and four empty strings, and
// an empty row becomes six empty strings, so callers can index f[0] to f[5] without checking.
std::vector<std::string> split_tabs(const std::string& row) {
    std::vector<std::string> out(1);
    for (char c : row) {
        if (c == '\t') out.emplace_back();
        else out.back() += c;
    }
    // Pads a short row with empty fields and drops whatever stands after the sixth.
    out.resize(6);
    return out;
}
// Text beyond 299 characters is cut. The buffer starts zeroed, so a control that gives nothing
// yields an empty string.
std::string item_text(HWND dialog, int id) {
    char text[300] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}
// The list shows the kept rows in lower case, one item a row in the same order.
std::string list_row(const std::vector<std::string>& rows, int index) {
    // An index outside the rows gives an empty row. This covers the -1 that LB_GETCURSEL returns
    // when nothing is selected, as well as index 0 of an empty list.
    return index >= 0 && static_cast<size_t>(index) < rows.size() ? rows[static_cast<size_t>(index)] : std::string();
}
// Adds to whatever the box already holds. Item n matches row n only if the list box does not sort,
// since LB_ADDSTRING would otherwise place items by their text.
void list_fill(HWND dialog, const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
        SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lower(row).c_str()));
}
// Returns the index of the new row, which the caller stores as its selection. LB_SETCURSEL sends
// no LBN_SELCHANGE, so the caller also has to show the row itself.
int list_append(HWND dialog, std::vector<std::string>* rows, const std::string& row) {
    rows->push_back(row);
    const LRESULT at = SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lower(row).c_str()));
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    return static_cast<int>(rows->size()) - 1;
}
void list_replace(HWND dialog, std::vector<std::string>* rows, int index, const std::string& row) {
    // A bad index leaves both the rows and the box alone, so the two cannot drift apart here.
    if (index < 0 || static_cast<size_t>(index) >= rows->size()) return;
    (*rows)[static_cast<size_t>(index)] = row;
    // A list box has no message that changes an item's text, so the item is deleted and inserted
    // again at the same index. Deleting the selected item loses the selection, which is why it is
    // set once more afterwards.
    SendDlgItemMessage(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendDlgItemMessage(dialog, kList, LB_INSERTSTRING, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(lower(row).c_str()));
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
// Stops are in dialog units, four to an average character width, so a first stop of 36 leaves room
// for about nine characters.
void set_tab_stops(HWND dialog, std::initializer_list<int> stops) {
    const std::vector<int> s(stops);
    SendDlgItemMessage(dialog, kList, LB_SETTABSTOPS, s.size(), reinterpret_cast<LPARAM>(s.data()));
}
// With whole set, the integer division drops the fraction: 4550 gives "45.00", while without it
// the result is "45.50". Two decimals are printed in both cases.
std::string angle_text(int16_t hundredths, bool whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.2lf", whole ? static_cast<double>(hundredths / 100) : hundredths / 100.0);
    return text;
}
std::string length_text(int32_t length) {
    char text[80];
    format_length(length, text);
    return text;
}
// The inverse of area_mode_of for modes 0 to 2. Any number other than 1 or 2 gives the text of
// mode 0.
const char* mode_text(int16_t mode) { return get_string(mode == 1 ? 3449 : mode == 2 ? 3450 : 3448); }
// The match is exact, case included, so it has to be given the row's own text and not the
// lower-case text of the list. Anything unknown, an empty field too, counts as mode 0.
int16_t area_mode_of(const std::string& text) {
    if (text == get_string(3449)) return 1;
    if (text == get_string(3450)) return 2;
    return 0;
}

// ---- The area texture list --------------------------------------------------------------

void atx_row_show(HWND dialog) {
    // Copies the selected row into the controls and into the settings together. atx_row_apply
    // later compares the row with the settings, so this has to run whenever another row becomes
    // the selected one.
    const std::vector<std::string> f = split_tabs(list_row(g_area.rows, g_area.selected));
    SetDlgItemText(dialog, kAreaName, f[0].c_str());
    SetDlgItemText(dialog, kTexture, f[1].c_str());
    aspacing() = area_mode_of(f[2]);
    CheckRadioButton(dialog, kEven, kSemiRandom, kEven + aspacing());
    SetDlgItemText(dialog, kSpacing, f[3].c_str());
    int32_t spacing = 0;
    // A length that cannot be read leaves the previous spacing setting in place, although the
    // control shows the row's text.
    if (parse_length(f[3].c_str(), &spacing) == 0) alspacing() = spacing;
    SetDlgItemText(dialog, kAngle, f[4].c_str());
    // Uses the same conversion as the comparison in atx_row_apply, so that an angle nobody touched
    // compares equal there.
    angle_setting() = static_cast<int16_t>(std::trunc(std::atof(f[4].c_str()) * 100));
    SetDlgItemText(dialog, kDescription, f[5].c_str());
}

// Builds the selected row anew from the settings and the description control. Spacing and angle
// come from the settings, so a handler must store an entry there before calling this.
void atx_row_apply(HWND dialog) {
    const std::vector<std::string> f = split_tabs(list_row(g_area.rows, g_area.selected));
    const std::string description = item_text(dialog, kDescription);
    int32_t row_spacing = 0;
    parse_length(f[3].c_str(), &row_spacing);
    // Numbers are compared by value and not by their text. A row with angle "45.5" equals a
    // setting of 4550 and keeps its own wording instead of becoming "45.50".
    const bool same = area_mode_of(f[2]) == aspacing() && row_spacing == alspacing() &&
                      static_cast<int16_t>(std::trunc(std::atof(f[4].c_str()) * 100)) == angle_setting() &&
                      f[5] == description;
    // A pending new row has to be added even when it equals the selected one, so the flag
    // overrides the comparison.
    if (!g_area.new_table && same) return;
    const std::string spacing = length_text(alspacing());
    SetDlgItemText(dialog, kSpacing, spacing.c_str());
    const std::string angle = angle_text(angle_setting(), false);
    SetDlgItemText(dialog, kAngle, angle.c_str());
    // Field order is name, texture, mode, spacing, angle, description, the order that split_tabs
    // users index by. Name and texture come from the old row, since this dialog does not edit
    // them.
    const std::string row =
        f[0] + "\t" + f[1] + "\t" + mode_text(aspacing()) + "\t" + spacing + "\t" + angle + "\t" + description;
    if (g_area.new_table) {
        // The new row becomes the selected one and the flag is cleared, so the next edit replaces
        // this row instead of adding another.
        g_area.selected = list_append(dialog, &g_area.rows, row);
        g_area.new_table = false;
        return;
    }
    list_replace(dialog, &g_area.rows, g_area.selected, row);
}

// texture_preview selects the texture by name, so showing a row here also changes the current
// texture and not just the picture.
void area_preview(HWND dialog) {
    texture_preview_drop();
    const std::vector<std::string> f = split_tabs(list_row(g_area.rows, g_area.selected));
    texture_preview(dialog, kPreview, upper(f[1]).c_str());
}

// ---- The line texture list ----------------------------------------------------------------

void ltx_row_show(HWND dialog) {
    // The row is split twice: in upper case for the current texture record, and further down in
    // its own case for the controls.
    const std::vector<std::string> f = split_tabs(upper(list_row(g_line.rows, g_line.selected)));
    // Rounding matters here: 0.29 * 100 comes out slightly below 29 in floating point, and
    // truncation would store 28.
    scale_setting() = static_cast<int16_t>(std::lround(std::atof(f[2].c_str()) * 100));
    // The split fields are in upper case, so the mode is lowered again before the comparison. Any
    // text other than the mode 0 string, an empty field included, counts as mode 1.
    spaceing() = lower(f[3]) == get_string(3448) ? 0 : 1;
    CheckRadioButton(dialog, kEven, kRandom, kEven + spaceing());
    texture_current* c = texture_current_get();
    // The folder is expanded for use in the record and goes back through texture_folder_store when
    // ltx_row_apply writes the row. Each snprintf here cuts its text to the size of the field.
    std::snprintf(c->symbol_folder, sizeof c->symbol_folder, "%s", texture_folder_expand(f[5].c_str()).c_str());
    std::snprintf(c->symbol_file, sizeof c->symbol_file, "%s", f[1].c_str());
    std::snprintf(c->line_name, sizeof c->line_name, "%s", f[0].c_str());
    std::snprintf(c->line_name_copy, sizeof c->line_name_copy, "%s", f[0].c_str());
    c->hatch = 0;
    const std::vector<std::string> shown = split_tabs(list_row(g_line.rows, g_line.selected));
    SetDlgItemText(dialog, kLineName, shown[0].c_str());
    SetDlgItemText(dialog, kScale, shown[2].c_str());
    SetDlgItemText(dialog, kDescription, shown[4].c_str());
}

// Rebuilds the selected row from the scale and description controls, the mode setting and the
// current texture's folder. Unlike atx_row_apply it reads and checks the scale itself.
void ltx_row_apply(HWND dialog) {
    double scale = 1.0;
    // A scale outside 0.01 to 100 resets the control and leaves before the setting or the row is
    // touched.
    if (!dlg_get_double(dialog, kScale, 0.01, 100.0, 2, &scale, get_string(kMsgScale))) {
        SetDlgItemText(dialog, kScale, "1.0");
        return;
    }
    scale_setting() = static_cast<int16_t>(std::lround(scale * 100));
    const std::vector<std::string> f = split_tabs(list_row(g_line.rows, g_line.selected));
    const std::string description = item_text(dialog, kDescription);
    char scale_text[32];
    std::snprintf(scale_text, sizeof scale_text, "%3.2lf", scale_setting() / 100.0);
    // The scale is compared in the two-decimal form it would be written in, so a setting of 100
    // matches "1.00". If scale, description and mode all agree, the row keeps its text.
    if (f[2] == scale_text && f[4] == description && (lower(f[3]) == get_string(3448)) == (spaceing() == 0)) return;
    // The folder is taken from the current texture record and not from f[5], so ltx_row_show must
    // have loaded this row first.
    const std::string row = f[0] + "\t" + f[1] + "\t" + scale_text + "\t" + mode_text(spaceing()) + "\t" + description +
                            "\t" + texture_folder_store(texture_current_get()->symbol_folder);
    list_replace(dialog, &g_line.rows, g_line.selected, row);
}

void line_preview(HWND dialog) {
    texture_preview_drop();
    const texture_current* c = texture_current_get();
    // A row without a symbol file, such as the empty row of an empty list, is passed over without
    // a message.
    if (c->symbol_file[0] == '\0') return;
    if (texture_preview(dialog, kLinePreview, c->line_name) != 0)
        MessageBox(dialog, std::string(get_string(kMsgSymbolFileNotFound)).c_str(), std::string(get_string(kMsgTexture)).c_str(), MB_OK | MB_ICONWARNING);
}

// Removes the same index from the rows and the box, then goes back to the first entry. Removing B
// from A, B, C leaves A, C with A selected. The caller has to show that row.
void list_remove_selected(HWND dialog, std::vector<std::string>* rows, int* selected) {
    if (*selected >= 0 && static_cast<size_t>(*selected) < rows->size()) rows->erase(rows->begin() + *selected);
    SendDlgItemMessage(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(*selected), 0);
    *selected = 0;
    if (SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0) > 0) SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 0, 0);
}

}  // namespace

// Set before the list opens to have its first applied entry added as a new row. The append, a
// successful Add and Cancel clear it.
void atx_set_new_table(bool on) { g_area.new_table = on; }

// Selects the named texture and shows it in the control. Returns 0 when a picture was shown and
// -99 otherwise: for an empty name, a texture that cannot be selected, or a drawing failure.
int texture_preview(HWND dialog, int control, const char* name) {
    if (name == nullptr || name[0] == '\0') return -99;
    // The name may point into the current texture record, as it does when line_preview calls, so
    // it is copied before texture_select can change that record. At most 15 characters are kept.
    char current[16];
    std::snprintf(current, sizeof current, "%s", name);
    if (texture_select(current) != 1) return -99;
    const texture_current* c = texture_current_get();
    if (c->hatch) {
        // A hatch sample: one line across the middle of the control, drawn into a picture
        // the control keeps, so that it stays when the dialog is painted again.
        HWND item = GetDlgItem(dialog, control);
        if (!item) return -99;
        RECT r{};
        GetClientRect(item, &r);
        // At least one pixel each way, because a zero size would make CreateCompatibleBitmap
        // return a 1 by 1 monochrome bitmap.
        const int w = std::max<int>(1, r.right - r.left), h = std::max<int>(1, r.bottom - r.top);
        HDC dc = GetDC(item);
        HDC memory = CreateCompatibleDC(dc);
        // The bitmap is made from the control's context and not the memory one: a new memory
        // context holds a monochrome bitmap, so a bitmap compatible with it would have no colours.
        HBITMAP picture = memory ? CreateCompatibleBitmap(dc, w, h) : HBITMAP();
        ReleaseDC(item, dc);
        if (!picture) {
            if (memory) DeleteDC(memory);
            return -99;
        }
        const HGDIOBJ old_bitmap = SelectObject(memory, picture);
        const RECT all{0, 0, w, h};
        // Background and line use the first two drawing colours, or black and white when there is
        // no drawing.
        HBRUSH background = CreateSolidBrush(cur_krd != nullptr ? cur_krd->colors[0] : RGB(0, 0, 0));
        FillRect(memory, &all, background);
        DeleteObject(background);
        HPEN pen = CreatePen(PS_SOLID, 1, cur_krd != nullptr ? cur_krd->colors[1] : RGB(255, 255, 255));
        const HGDIOBJ old_pen = SelectObject(memory, pen);
        MoveToEx(memory, 0, h / 2, nullptr);
        // LineTo leaves out its end point, so ending at w still paints the last column, w - 1. In
        // a control 41 pixels high the line lies on row 20.
        LineTo(memory, w, h / 2);
        // The old pen goes back before the new one is deleted, since a selected object must not be
        // deleted. The bitmap is also taken out of the context before the control gets it, and it
        // is not deleted here because the control goes on using it.
        SelectObject(memory, old_pen);
        DeleteObject(pen);
        SelectObject(memory, old_bitmap);
        DeleteDC(memory);
        preview_bitmap_in_dialog(dialog, control, picture);
        return 0;
    }
    const std::string path = std::string(c->symbol_folder) + "\\" + c->symbol_file;
    return preview_symbol_2d_row(dialog, control, path.c_str()) == 0 ? 0 : -99;
}

void texture_preview_drop() {}

// Procedure of the area list. Edits collect in g_area.rows and in the settings; the table is
// written on OK if the rows differ from it, and directly after a successful Add.
extern "C" INT_PTR CALLBACK atxdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    (void)lparam;
    switch (message) {
        case WM_INITDIALOG: {
            // Taken before atx_row_show, which overwrites these settings with the values of the
            // selected row.
            g_area.saved_mode = aspacing();
            g_area.saved_angle = angle_setting();
            g_area.saved_spacing = alspacing();
            // EM_LIMITTEXT restricts typing only; longer text set by the program is still shown in
            // full.
            SendDlgItemMessage(dialog, kSpacing, EM_LIMITTEXT, 12, 0);
            SendDlgItemMessage(dialog, kAngle, EM_LIMITTEXT, 7, 0);
            SendDlgItemMessage(dialog, kDescription, EM_LIMITTEXT, 20, 0);
            // Columns wide enough for their longest entries: an 8-character name, an 8.3
            // file, "semi-random", a length in feet and inches.
            set_tab_stops(dialog, {36, 72, 112, 152, 184});
            std::vector<std::string>& rows = g_area.rows;
            atx_list_load(&rows);
            // The copy is made before any edit, so OK can tell whether the table needs writing.
            g_area.written = rows;
            list_fill(dialog, rows);
            if (!rows.empty()) {
                // The selection is left from the previous opening, and the list may have become
                // shorter since.
                if (g_area.selected >= static_cast<int>(rows.size())) g_area.selected = 0;
                SendDlgItemMessage(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(g_area.selected), 0);
                atx_row_show(dialog);
                area_preview(dialog);
            } else {
                CheckRadioButton(dialog, kEven, kSemiRandom, kEven + aspacing());
                SetDlgItemText(dialog, kSpacing, length_text(alspacing()).c_str());
                SetDlgItemText(dialog, kAngle, angle_text(angle_setting(), false).c_str());
            }
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            // An entry counts when the focus leaves the control, not at each key. A refused one is
            // replaced by the text of the current setting, and the row stays as it is.
            if (id == kSpacing && code == EN_KILLFOCUS) {
                int32_t v = 0;
                if (dlg_get_length(dialog, kSpacing, 1, cur_krd->max_x, &v, get_string(kMsgSeparation))) {
                    alspacing() = v;
                    atx_row_apply(dialog);
                } else {
                    SetDlgItemText(dialog, kSpacing, length_text(alspacing()).c_str());
                }
                return TRUE;
            }
            if (id == kAngle && code == EN_KILLFOCUS) {
                double v = 0;
                if (dlg_get_double(dialog, kAngle, 0, 360, 2, &v, get_string(kMsgAreaAngle))) {
                    angle_setting() = static_cast<int16_t>(std::trunc(v * 100));
                    atx_row_apply(dialog);
                } else {
                    SetDlgItemText(dialog, kAngle, angle_text(angle_setting(), true).c_str());
                }
                return TRUE;
            }
            if (id == kDescription && code == EN_KILLFOCUS) {
                atx_row_apply(dialog);
                return TRUE;
            }
            if (id >= kEven && id <= kSemiRandom) {
                // Ids 303, 304 and 305 give modes 0, 1 and 2. Clicking the mode already set does
                // nothing.
                const int16_t mode = static_cast<int16_t>(id - kEven);
                if (mode != aspacing()) {
                    aspacing() = mode;
                    atx_row_apply(dialog);
                }
                return TRUE;
            }
            if (id == kList && code == LBN_SELCHANGE) {
                g_area.selected = static_cast<int>(SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0));
                atx_row_show(dialog);
                area_preview(dialog);
                return TRUE;
            }
            if (id == kAdd) {
                texture_preview_drop();
                if (DialogBoxParam(app->host_instance, "TEXTURE_AREA_ADD", dialog, &add_texture_dlg, 0) == IDOK) {
                    g_area.selected = list_append(dialog, &g_area.rows, g_area.added_row);
                    // The row has just been added here, so a flag still set would make the next
                    // edit append a second one.
                    g_area.new_table = false;
                    atx_row_show(dialog);
                    // The whole list is written, earlier edits included, and a later Cancel does
                    // not take it back. If the write fails, written stays as it was and OK sees a
                    // difference and tries again.
                    if (atx_list_write(g_area.rows) == 0) g_area.written = g_area.rows;
                }
                return TRUE;
            }
            if (id == kDelete) {
                texture_preview_drop();
                if (SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0) <= 0) return TRUE;
                list_remove_selected(dialog, &g_area.rows, &g_area.selected);
                if (SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0) > 0) {
                    // Without this the controls and settings would still hold the deleted row's
                    // values, and the next edit would put them into the row now selected.
                    atx_row_show(dialog);
                    area_preview(dialog);
                }
                return TRUE;
            }
            if (id == IDOK) {
                texture_preview_drop();
                if (SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0) > 0) {
                    atx_row_apply(dialog);
                    // The chosen row's texture is the one the command uses.
                    const std::vector<std::string> f = split_tabs(list_row(g_area.rows, g_area.selected));
                    char texture[16];
                    std::snprintf(texture, sizeof texture, "%s", f[1].c_str());
                    texture_select(texture);
                    // Set after texture_select, so that selecting cannot replace it. The 13 bytes
                    // hold 12 characters and the closing zero.
                    std::snprintf(texture_current_get()->area_name, 13, "%s", upper(f[0]).c_str());
                }
                // A list as the table holds it is not written again: the rows show lengths
                // rounded, and the table keeps them exact.
                if (g_area.rows != g_area.written) atx_list_write(g_area.rows);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                // Cleared so that a later opening does not append a row by surprise.
                g_area.new_table = false;
                aspacing() = g_area.saved_mode;
                angle_setting() = g_area.saved_angle;
                alspacing() = g_area.saved_spacing;
                texture_preview_drop();
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// Builds one new area row. It leaves the row in g_area.added_row, and atxdlg adds it to its list
// when the dialog ends with IDOK.
extern "C" INT_PTR CALLBACK add_texture_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    (void)lparam;
    switch (message) {
        case WM_INITDIALOG: {
            std::vector<std::string> rows;
            if (ltx_list_load(&rows) == -98) {
                error_box(get_string(kMsgSymbolFileNotFound));
            } else {
                for (const std::string& row : rows)
                    SendDlgItemMessage(dialog, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lower(split_tabs(row)[0]).c_str()));
                // "hatch" does not come from the loaded line textures, so it is added by hand, and
                // the OK branch exempts it from the table lookup.
                SendDlgItemMessage(dialog, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("hatch"));
                SendDlgItemMessage(dialog, kList, CB_SETCURSEL, 0, 0);
            }
            SendDlgItemMessage(dialog, kNewName, EM_LIMITTEXT, 12, 0);
            SendDlgItemMessage(dialog, kSpacing, EM_LIMITTEXT, 12, 0);
            SendDlgItemMessage(dialog, kAngle, EM_LIMITTEXT, 7, 0);
            SendDlgItemMessage(dialog, kDescription, EM_LIMITTEXT, 20, 0);
            SetDlgItemText(dialog, kAngle, angle_text(angle_setting(), true).c_str());
            SetDlgItemText(dialog, kSpacing, length_text(alspacing()).c_str());
            CheckRadioButton(dialog, kEven, kSemiRandom, kEven + aspacing());
            SetFocus(GetDlgItem(dialog, kNewName));
            center_dialog(dialog);
            // FALSE keeps the focus set above; TRUE would let Windows move it to the default
            // control.
            return FALSE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id >= kEven && id <= kSemiRandom) {
                aspacing() = static_cast<int16_t>(id - kEven);
                return TRUE;
            }
            if (id == kList && code == CBN_SELCHANGE) {
                texture_preview_drop();
                const std::string name = upper(item_text(dialog, kList)).substr(0, 12);
                if (!name.empty() && texture_preview(dialog, kPreview, name.c_str()) != 0) SetDlgItemText(dialog, kList, "");
                SetFocus(GetDlgItem(dialog, kNewName));
                return TRUE;
            }
            // The checks run one after another, and a failed one leaves the dialog open. The row
            // is built only when texture, name, spacing and angle have all passed.
            if (id == IDOK) {
                std::string texture = upper(item_text(dialog, kList)).substr(0, 12);
                if (!texture.empty() && texture != "HATCH") {
                    char name[16];
                    std::snprintf(name, sizeof name, "%s", texture.c_str());
                    const int16_t found = ltx_find(name, nullptr, nullptr, nullptr);
                    if (found == 0) {
                        error_box((texture + get_string(kMsgNotDefined)).c_str());
                        SendDlgItemMessage(dialog, kList, CB_SETCURSEL, 0, 0);
                        SetDlgItemText(dialog, kList, "");
                        return TRUE;
                    }
                    // Any other result keeps the dialog open, with no message from here.
                    if (found != 1) return TRUE;
                }
                const std::string name = upper(item_text(dialog, kNewName)).substr(0, 12);
                if (name.empty() || texture.empty()) {
                    MessageBox(dialog, std::string(get_string(kMsgNoDefinition)).c_str(), std::string(get_string(kMsgTexture)).c_str(), MB_OK | MB_ICONERROR);
                    return TRUE;
                }
                // The results run opposite to ltx_find: here 0 means the name is already in the
                // table, while ltx_find returns 1 for a name it has.
                const int16_t exists = atx_find(name.c_str(), nullptr, nullptr, nullptr, nullptr);
                if (exists == 0) {
                    error_box((name + get_string(kMsgAlreadyDefined)).c_str());
                    return TRUE;
                }
                int32_t spacing = 0;
                if (!dlg_get_length(dialog, kSpacing, 1, cur_krd->max_x, &spacing, get_string(kMsgSeparation))) {
                    SetDlgItemText(dialog, kSpacing, length_text(alspacing()).c_str());
                    return TRUE;
                }
                alspacing() = spacing;
                double angle = 0;
                if (!dlg_get_double(dialog, kAngle, 0, 360, 2, &angle, get_string(kMsgAreaAngle))) {
                    SetDlgItemText(dialog, kAngle, angle_text(angle_setting(), true).c_str());
                    return TRUE;
                }
                angle_setting() = static_cast<int16_t>(std::trunc(angle * 100));
                // Same field order as in atx_row_apply, so split_tabs reads the row back
                // correctly.
                g_area.added_row = name + "\t" + texture + "\t" + mode_text(aspacing()) + "\t" + length_text(spacing) +
                                   "\t" + angle_text(angle_setting(), false) + "\t" + item_text(dialog, kDescription);
                char current[16];
                std::snprintf(current, sizeof current, "%s", texture.c_str());
                texture_select(current);
                std::snprintf(texture_current_get()->area_name, 13, "%s", name.c_str());
                texture_preview_drop();
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                texture_preview_drop();
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// Procedure of the line list. Edits collect in g_line.rows and reach the table on OK, or before a
// new line is added.
extern "C" INT_PTR CALLBACK linedlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    (void)lparam;
    switch (message) {
        case WM_INITDIALOG: {
            g_line.saved_mode = spaceing();
            g_line.saved_scale = scale_setting();
            texture_current* c = texture_current_get();
            // With no folder in the record yet, the one chosen in the settings is used, so that
            // new_ltx_dialog has a place to start. The mask keeps the index within 0 to 15; 18
            // would give 2.
            if (c->symbol_folder[0] == '\0')
                std::snprintf(c->symbol_folder, sizeof c->symbol_folder, "%s", app->symbol_folders[cur_settings->symbol_folder & 15]);
            SendDlgItemMessage(dialog, kScale, EM_LIMITTEXT, 12, 0);
            SendDlgItemMessage(dialog, kDescription, EM_LIMITTEXT, 20, 0);
            // Name, 8.3 symbol file, scale, mode ("random"), description, folder.
            set_tab_stops(dialog, {36, 84, 108, 140, 210});
            std::vector<std::string>& rows = g_line.rows;
            ltx_list_load(&rows);
            g_line.written = rows;
            list_fill(dialog, rows);
            if (!rows.empty()) {
                if (g_line.selected >= static_cast<int>(rows.size())) g_line.selected = 0;
                SendDlgItemMessage(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(g_line.selected), 0);
                ltx_row_show(dialog);
                line_preview(dialog);
            }
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            // Counted anew for each command, so that mode clicks and edits do nothing once the
            // list is empty.
            const bool have_rows = SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0) > 0;
            if ((id == kEven || id == kRandom) && have_rows) {
                spaceing() = static_cast<int16_t>(id - kEven);
                ltx_row_apply(dialog);
                return TRUE;
            }
            if ((id == kScale || id == kDescription) && code == EN_KILLFOCUS && have_rows) {
                ltx_row_apply(dialog);
                return TRUE;
            }
            if (id == kList && code == LBN_SELCHANGE) {
                g_line.selected = static_cast<int>(SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0));
                ltx_row_show(dialog);
                line_preview(dialog);
                return TRUE;
            }
            if (id == kAdd) {
                // ltxdlg appends straight to the table, so pending edits have to be there first.
                if (g_line.rows != g_line.written && ltx_list_write(g_line.rows) == 0) g_line.written = g_line.rows;
                texture_preview_drop();
                // g_line.rows does not receive the appended line, so the dialog closes instead of
                // going on with an outdated list. Its result kAdd lets the caller tell this from
                // OK and Cancel.
                if (new_ltx_dialog() == 1) EndDialog(dialog, kAdd);
                return TRUE;
            }
            if (id == kDelete) {
                texture_preview_drop();
                if (!have_rows) return TRUE;
                list_remove_selected(dialog, &g_line.rows, &g_line.selected);
                if (SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0) > 0) {
                    ltx_row_show(dialog);
                    line_preview(dialog);
                }
                return TRUE;
            }
            if (id == IDOK) {
                // No row is applied here: the mode and focus handlers have already put their
                // changes into the rows.
                if (g_line.rows != g_line.written) ltx_list_write(g_line.rows);
                texture_preview_drop();
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                spaceing() = g_line.saved_mode;
                scale_setting() = g_line.saved_scale;
                texture_preview_drop();
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// Hook for the extra controls in the file open dialog. Its window is a child of that dialog, so
// path requests go to GetParent. Returning 0 lets the file dialog carry on as usual.
extern "C" UINT_PTR CALLBACK ltxdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, kLineName, "");
            SendDlgItemMessage(dialog, kLineName, EM_LIMITTEXT, 12, 0);
            SetDlgItemText(dialog, kScale, "1.00");
            SetDlgItemText(dialog, kDescription, "");
            SendDlgItemMessage(dialog, kDescription, EM_LIMITTEXT, 20, 0);
            g_new_line_mode = spaceing() == 1 ? 1 : 0;
            CheckRadioButton(dialog, kEven, kRandom, kEven + g_new_line_mode);
            SetFocus(GetDlgItem(dialog, kLineName));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wparam) == kEven || LOWORD(wparam) == kRandom) g_new_line_mode = static_cast<int16_t>(LOWORD(wparam) - kEven);
            return 0;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            char path[kPathSize] = {};
            if (n->hdr.code == CDN_SELCHANGE) {
                SendMessage(GetParent(dialog), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
                if (path[0] != '\0') preview_symbol_2d(dialog, kPreview, path);
                return 0;
            }
            if (n->hdr.code != CDN_FILEOK) return 0;
            SendMessage(GetParent(dialog), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
            // Keeps the file dialog open after CDN_FILEOK. That takes both a non-zero
            // DWLP_MSGRESULT and a non-zero return value.
            auto refuse = [&]() {
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return 1;
            };
            if (path[0] == '\0') {
                MessageBox(dialog, std::string(get_string(kMsgSymbolFileNotFound)).c_str(), std::string(get_string(kMsgFileOpen)).c_str(), MB_OK | MB_ICONWARNING);
                return refuse();
            }
            const char* slash = std::strrchr(path, '\\');
            // Takes whichever separator comes last. C:\maps/oak.sym splits into the folder C:\maps
            // and the file oak.sym; without a separator the folder becomes empty.
            if (const char* p = std::strrchr(path, '/'); p && (!slash || p > slash)) slash = p;
            texture_current* c = texture_current_get();
            // ltx_append is passed only the file name, so the folder is left in the current
            // texture record before it is called.
            std::snprintf(c->symbol_folder, sizeof c->symbol_folder, "%.*s",
                          static_cast<int>(slash ? slash - path : 0), path);
            const std::string file = slash ? slash + 1 : path;
            std::string name = item_text(dialog, kLineName);
            if (name.empty()) {
                error_box(get_string(kMsgEnterName));
                return refuse();
            }
            char look[16];
            std::snprintf(look, sizeof look, "%s", name.c_str());
            // Here a result of 1 refuses the name, since the new line must not share one with an
            // existing line.
            if (ltx_find(look, nullptr, nullptr, nullptr) == 1) {
                error_box((upper(name) + get_string(kMsgAlreadyDefined)).c_str());
                return refuse();
            }
            double scale = 1.0;
            if (!dlg_get_double(dialog, kScale, 0.01, 100.0, 2, &scale, get_string(kMsgScale))) {
                SetDlgItemText(dialog, kScale, "1.00");
                return refuse();
            }
            if (ltx_append(upper(name).c_str(), file.c_str(), scale, g_new_line_mode, item_text(dialog, kDescription).c_str()) != 1)
                return refuse();
            g_line_added = true;
            return 0;
        }
        default: return 0;
    }
}

// Runs the file open dialog with ltxdlg as its hook and returns 1 if a line was added, otherwise
// 0. last_path lives as long as the program, so the next call starts at the file accepted last.
int new_ltx_dialog() {
    static char last_path[kPathSize] = {};
    const texture_current* c = texture_current_get();
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s", last_path[0] ? last_path : c->symbol_file);
    // The filter is a pair of zero-terminated strings closed by an extra zero. It is joined as a
    // std::string because that keeps zeros in the middle. filter and title must live until
    // GetOpenFileName returns, as ofn only points to them.
    const std::string filter = std::string(get_string(1735)) + '\0' + std::string(get_string(1835)).c_str() + '\0' + '\0';
    const std::string title = get_string(2125);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->frame_window;
    ofn.hInstance = app->host_instance;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    // A remembered path already contains its folder, so the symbol folder is given only on the
    // first use.
    ofn.lpstrInitialDir = last_path[0] ? nullptr : c->symbol_folder;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "sym";
    ofn.lpTemplateName = "LTXADLGEX";
    ofn.lpfnHook = &ltxdlg;
    // OFN_EXPLORER gives the hook the WM_NOTIFY messages it relies on, and the two enable flags
    // are what make Windows look at lpfnHook and lpTemplateName.
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    // The hook only ever sets this flag, so it has to be cleared before each run.
    g_line_added = false;
    // Undo is off only while the dialog is up. There is no return before undo_on, so the two calls
    // stay paired on Cancel as well.
    undo_off();
    if (GetOpenFileName(&ofn)) std::snprintf(last_path, sizeof last_path, "%s", path);
    undo_on();
    return g_line_added ? 1 : 0;
}

namespace {
// Each object pairs a dialog number with a procedure from above. Nothing refers to these objects
// by name, and they are local to this source, so any effect they have comes from their
// construction.
const dialog_number_fill area_list_number{68, &atxdlg};
const dialog_number_fill line_list_number{69, &linedlg};
const dialog_number_fill area_add_number{81, &add_texture_dlg};
}  // namespace
