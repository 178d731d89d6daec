// The dialogs of the running dimension commands: DIMB2, which asks what to do after each
// dimension, and DIMS, which changes the settings of the command while it waits.
#include "dimension/dim_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "api/api_settings.h"
#include "symbols/symbol_commands.h"
#include "core/settings_record.h"
#include "core/dim_setup_record.h"
#include "dimension/dim_setup_dialogs.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "macro/dialog_launcher.h"
#include "win32.h"

namespace {

// These numbers pair up with the dialog_number_fill objects further down: KroLaunchDialogBox is
// handed just the number, and the procedure registered under it does the work.
constexpr int kDialogDimb2 = 21, kDialogDims = 22;
constexpr int kMsgNullHandle = 8855;  // "NULL dimension status dialog handle"
// The four choices must keep consecutive ids. The id minus 342 indexes the enabled array, the id
// minus 341 is the dialog's result, and CheckRadioButton clears the whole range between these two.
constexpr int16_t kFirstChoice = 342, kLastChoice = 345;

// DIMB2: the command and value it was opened for, and the choice made last, which
// outlives the dialog and the command.
int16_t dimb2_command = 0;
// Holds the deleted argument of dim_status_dialog_run until WM_INITDIALOG reads it.
int16_t dimb2_value = 0;
int16_t dimb2_last = kFirstChoice;

// With no settings loaded this counts as associative mode off.
bool assoc_on() { return cur_settings != nullptr && cur_settings->assoc_mode != 0; }
bool by_selection() { return dim_setup_current()->selection_mode == 0; }

void no_dialog() {
    const std::string text = get_string(kMsgNullHandle);
    MessageBox(app->frame_window, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

}  // namespace

// The value may be one that the next command does not offer; dimb2_choice corrects it when the
// dialog opens.
int16_t dimb2_remembered() { return dimb2_last; }
void dimb2_remember(int16_t choice) { dimb2_last = choice; }

// Starts with all four choices allowed, strikes out those the command and settings rule out, then
// settles which one is preselected. 344 is not struck out in any branch, so there is a valid
// choice whatever the combination. For example, 1066 with selection mode 0 and deleted set loses
// 342, 345 and 343, which leaves 344. The result is written back to dimb2_last, so a replaced
// choice stays replaced for later openings.
int16_t dimb2_choice(int16_t command, int16_t deleted, bool enabled[4]) {
    for (int i = 0; i < 4; ++i) enabled[i] = true;
    auto off = [&](int16_t id) { enabled[id - kFirstChoice] = false; };
    if (assoc_on()) off(342);
    switch (command) {
        case 1065:
        case 1069:
        case 1070:
        case 1071: off(345); break;
        case 1066:
        case 1067:
        case 1068:
            if (by_selection()) {
                off(342);
                off(345);
            }
            if (deleted != 0) {
                off(342);
                off(343);
            }
            break;
        case 1072:
        case 1073:
            off(342);
            off(345);
            break;
        default: break;
    }
    // The range tests come first because a remembered value outside 342 to 345 would index past
    // the array. The fallback takes the first of 342 and 343 still enabled, and otherwise 344.
    if (dimb2_last < kFirstChoice || dimb2_last > kLastChoice || !enabled[dimb2_last - kFirstChoice])
        dimb2_last = enabled[0] ? 342 : enabled[1] ? 343 : 344;
    return dimb2_last;
}

void dimb2dlg_init(HWND dialog) {
    bool enabled[4];
    const int16_t choice = dimb2_choice(dimb2_command, dimb2_value, enabled);
    for (int i = 0; i < 4; ++i) EnableWindow(GetDlgItem(dialog, kFirstChoice + i), enabled[i] ? TRUE : FALSE);
    CheckRadioButton(dialog, kFirstChoice, kLastChoice, choice);
    // The focus is set by hand, which is why the WM_INITDIALOG case returns FALSE: with TRUE,
    // Windows would move the focus to its own default control.
    SetFocus(GetDlgItem(dialog, choice));
    center_dialog(dialog);
}

extern "C" INT_PTR CALLBACK dimb2dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: dimb2dlg_init(dialog); return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id >= kFirstChoice && id <= kLastChoice) {
                // The choice is remembered at the click, not at OK, so it survives even when the
                // dialog is then cancelled.
                dimb2_last = static_cast<int16_t>(id);
                return TRUE;
            }
            if (id == IDOK) {
                // Maps ids 342 to 345 onto results 1 to 4, which leaves 0 free to mean Cancel.
                EndDialog(dialog, dimb2_last - 341);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// Parks its arguments in the file's variables, since the launch carries no parameters, and they
// must be set before it. Returns 1 to 4 for the choice, and 0 both for Cancel and for a dialog
// that could not be shown; the second case has already shown a message box.
int16_t dim_status_dialog_run(int16_t command, int16_t deleted) {
    dimb2_command = command;
    dimb2_value = deleted;
    const int32_t got = KroLaunchDialogBox(kDialogDimb2);
    if (got == KRO_ERROR) {
        no_dialog();
        return 0;
    }
    return got >= 1 && got <= 4 ? static_cast<int16_t>(got) : 0;
}

namespace {
const dialog_number_fill dialog_21_fill{kDialogDimb2, dimb2dlg};
}  // namespace

// ---- DIMS ------------------------------------------------------------------------------

question<int32_t, int16_t*> dims_colour_choice{};

namespace {

constexpr int kLayerField = 90, kLayerList = 101, kColourField = 516, kSwatch = 499, kColourButton = 1257;
constexpr int kAccuracy = 308;
constexpr int kMsgLayerLabel = 2202, kMsgColourLabel = 3336;

// The command the dialog was opened for, and its working copies of the setup fields.
struct dims_fields {
    // dimsdlg_init fills this struct by position, so the member order must match the list there.
    // Swapping two int16_t members would still compile but would mix up their values.
    int16_t layer, colour, orientation, selection_mode, suppress, rad_loc, ord_lines, ord_align, ang_extend, centre;
    int32_t decimals, denominator;
};
int16_t dims_command = 0;
// Edits collect here while the dialog is open and reach the setup record at OK, so Cancel has
// nothing to undo.
dims_fields dims{};

// One radio button: its control id, the working field it belongs to and the value that field takes
// when the button is picked.
struct radio {
    int16_t id;
    int16_t dims_fields::*field;
    int16_t value;
};
// Read in both directions: dimsdlg_init checks the button whose value equals the field, and a
// click stores the value in the field. Clicking 282, for instance, sets suppress to 11. A new
// button in one of these groups needs a row here, and one in kDependent if it depends on the
// command.
const radio kRadios[] = {
    {226, &dims_fields::orientation, 5}, {227, &dims_fields::orientation, 6},  {228, &dims_fields::orientation, 7},
    {229, &dims_fields::orientation, 8}, {200, &dims_fields::selection_mode, 0}, {201, &dims_fields::selection_mode, 1},
    {280, &dims_fields::suppress, 13},   {281, &dims_fields::suppress, 12},    {282, &dims_fields::suppress, 11},
    {283, &dims_fields::suppress, 0},    {269, &dims_fields::centre, 0},       {270, &dims_fields::centre, 14},
    {271, &dims_fields::centre, 15},     {210, &dims_fields::rad_loc, 0},      {211, &dims_fields::rad_loc, 1},
    {249, &dims_fields::ord_align, 9},   {250, &dims_fields::ord_align, 10},
};
// The controls whose availability depends on the command. The layer and colour controls and the
// selection mode buttons 200 and 201 are left out, so they keep their state for every command.
const int kDependent[] = {308, 226, 227, 228, 229, 280, 281, 282, 283, 210, 211, 269, 270, 271, 249, 250, 214, 208};

bool fractions() { return KroGetScaledUnits() == KRO_FRACTIONAL; }

// Shows a denominator of 16 as "1 / 16" and three decimals as "3", both padded with trailing
// blanks that check_accuracy has to skip.
void show_accuracy(HWND dialog) {
    char text[40];
    if (fractions())
        std::snprintf(text, sizeof text, "1 / %-11ld", static_cast<long>(dims.denominator));
    else
        std::snprintf(text, sizeof text, "%-3ld", static_cast<long>(dims.decimals));
    SetDlgItemText(dialog, kAccuracy, text);
}

// The accuracy field: kept in the decimals or the denominator, or refused (false) with
// the focus back in it.
bool check_accuracy(HWND dialog) {
    char text[81] = "";
    GetDlgItemText(dialog, kAccuracy, text, sizeof text);
    const bool f = fractions();
    // In fractional units the number is what follows the last slash, so "1 / 16" and a plain "16"
    // both give 16.
    const char* number = text;
    if (f) {
        if (const char* slash = std::strrchr(text, '/')) number = slash + 1;
    }
    // A denominator starts at 1, which refuses zero; decimals may be 0.
    const long low = f ? 1 : 0, high = f ? KroGetPntsPerUnit() : dim_decimals_allowed();
    while (*number == ' ') ++number;
    char* end = nullptr;
    const long v = std::strtol(number, &end, 10);
    while (end != nullptr && *end == ' ') ++end;
    // Refuses an empty field (strtol consumed nothing), trailing text such as "8x", and values out
    // of range. The working copy then keeps its former value.
    if (end == number || end == nullptr || *end != '\0' || v < low || v > high) {
        char message[160];
        std::snprintf(message, sizeof message, "Enter a number from %ld to %ld", low, high);
        MessageBox(dialog, message, "", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, kAccuracy));
        SendDlgItemMessage(dialog, kAccuracy, EM_SETSEL, 0, -1);
        return false;
    }
    (f ? dims.denominator : dims.decimals) = static_cast<int32_t>(v);
    return true;
}

// Accepts 1 to 255 and keeps the list in step: layer 12 selects row 11. LB_SETCURSEL sends no
// LBN_SELCHANGE, so this does not come back through the list handler. On refusal dims.layer is
// unchanged.
bool check_layer(HWND dialog) {
    int16_t layer = 0;
    const std::string caption = get_string(kMsgLayerLabel);
    if (!dlg_get_short(dialog, kLayerField, 1, 255, &layer, caption.c_str())) {
        SendDlgItemMessage(dialog, kLayerField, EM_SETSEL, 0, -1);
        return false;
    }
    dims.layer = layer;
    SendDlgItemMessage(dialog, kLayerList, LB_SETCURSEL, static_cast<WPARAM>(layer - 1), 0);
    return true;
}

// Focus leaving a field for OK or Cancel is not checked there: OK checks everything.
bool leaving(HWND dialog) {
    // Relies on GetFocus already naming the control that gains the focus while EN_KILLFOCUS is
    // handled.
    const HWND to = GetFocus();
    return to == GetDlgItem(dialog, IDOK) || to == GetDlgItem(dialog, IDCANCEL);
}

void dimsdlg_disable_all(HWND dialog) {
    for (int id : kDependent) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void enable(HWND dialog, std::initializer_list<int> ids) {
    for (int id : ids) EnableWindow(GetDlgItem(dialog, id), TRUE);
}

// Takes a fresh copy of the setup, opens up the controls the command uses, then fills them all.
// Disabled groups are filled too, and their values go back unchanged at OK.
void dimsdlg_init(HWND dialog) {
    const dim_setup_record* s = dim_setup_current();
    dims = dims_fields{s->dimens_layer,    s->dimens_color,   s->orientation,   s->selection_mode,
                       s->suppress_extens, s->rad_int_text_loc, s->ord_dim_lines, s->ord_text_align,
                       s->angular_extend,  s->center_mark,    s->text_decimals, s->text_denominator};
    // Must come before the switch, because the cases only enable. A command without a case leaves
    // all these controls disabled.
    dimsdlg_disable_all(dialog);
    switch (dims_command) {
        case 1065:
        case 1066:
        case 1067: enable(dialog, {308, 226, 227, 228, 229, 280, 281, 282, 283}); break;
        case 1068: enable(dialog, {308, 226, 227, 228, 229, 214, 249, 250}); break;
        case 1069:
        case 1073: enable(dialog, {308, 269, 270, 271}); break;
        case 1070: enable(dialog, {210, 211, 308, 269, 270, 271}); break;
        case 1071: enable(dialog, {308, 280, 281, 282, 283, 208}); break;
        case 1072: enable(dialog, {249, 250}); break;
        default: break;
    }
    show_accuracy(dialog);
    // A field value with no row in the table leaves its group with no button checked, and the
    // value stays as it was until one is clicked.
    for (const radio& r : kRadios) CheckDlgButton(dialog, r.id, dims.*r.field == r.value ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, 208, dims.ang_extend ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, 214, dims.ord_lines ? BST_CHECKED : BST_UNCHECKED);
    // List box tab stops are in dialog units, a quarter of an average character wide: a base width
    // of 8 gives 16 units, about four characters, just past the three-digit number.
    const int tab = 2 * LOWORD(GetDialogBaseUnits());
    SendDlgItemMessage(dialog, kLayerList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    // Rows go in by ascending layer number, since the rest of the dialog takes row n to be layer n
    // + 1. The name is cut or padded to 16 characters, so a row fits the buffer.
    for (int layer = 1; layer <= 255; ++layer) {
        const char* name = cur_krd != nullptr && cur_krd->layer_names ? cur_krd->layer_names[layer] : "";
        char row[40];
        std::snprintf(row, sizeof row, "%3d\t%-16.16s", layer, name);
        SendDlgItemMessage(dialog, kLayerList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
    // A stored layer outside the range selects no row but still appears in the field, where
    // check_layer refuses it at OK.
    if (dims.layer >= 1 && dims.layer <= 255)
        SendDlgItemMessage(dialog, kLayerList, LB_SETCURSEL, static_cast<WPARAM>(dims.layer - 1), 0);
    SendDlgItemMessage(dialog, kLayerField, EM_LIMITTEXT, 3, 0);
    SetDlgItemInt(dialog, kLayerField, static_cast<UINT>(dims.layer), FALSE);
    SetDlgItemInt(dialog, kColourField, static_cast<UINT>(dims.colour), FALSE);
    center_dialog(dialog);
}

// Draws the colour sample itself while answering WM_CTLCOLORSTATIC. Without a current drawing
// there is no colour table, and FALSE leaves the control to default painting.
INT_PTR paint_swatch(HWND control, HDC dc) {
    if (cur_krd == nullptr) return FALSE;
    static HBRUSH brush = HBRUSH();
    // Frees the brush of the previous paint. That is possible because each paint selects the old
    // brush back into the device context before returning.
    if (brush) DeleteObject(brush);
    // An index outside 1 to 255 falls back to colour 1, which keeps the table lookup in range.
    const int16_t colour = dims.colour >= 1 && dims.colour <= 255 ? dims.colour : 1;
    brush = CreateSolidBrush(GetNearestColor(dc, cur_krd->colors[colour]));
    RECT r{};
    GetClientRect(control, &r);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    // The control fills its background with the brush returned here, so a hollow one keeps the
    // rectangle just drawn from being painted over.
    return static_cast<INT_PTR>(HBRUSH(GetStockObject(NULL_BRUSH)).v);
}

// Stops at the first refusal, so the user gets one complaint at a time. Command 1072 skips the
// accuracy because its field is disabled there and could not be corrected.
bool dimsdlg_check(HWND dialog) {
    if (!check_layer(dialog)) return false;
    return dims_command == 1072 || check_accuracy(dialog);
}

}  // namespace

extern "C" INT_PTR CALLBACK dimsdlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: dimsdlg_init(dialog); return TRUE;
        case WM_CTLCOLORSTATIC: {
            const HWND control(static_cast<uint32_t>(lparam));
            if (GetDlgCtrlID(control) != kSwatch) return FALSE;
            return paint_swatch(control, HDC(static_cast<uint32_t>(wparam)));
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (code == EN_KILLFOCUS) {
                // GetFocus returns null when the focus has gone to another application; checking
                // then could raise a message box while the user is elsewhere.
                if (leaving(dialog) || !GetFocus()) return TRUE;
                if (id == kLayerField) check_layer(dialog);
                if (id == kAccuracy) check_accuracy(dialog);
                if (id == kColourField) {
                    int16_t colour = 0;
                    const std::string caption = get_string(kMsgColourLabel);
                    if (dlg_get_short(dialog, kColourField, 1, 255, &colour, caption.c_str())) {
                        dims.colour = colour;
                        // Forces a repaint, which brings WM_CTLCOLORSTATIC and so paint_swatch
                        // with the new dims.colour.
                        InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
                    } else {
                        // Unlike the layer and accuracy fields, a refused colour is replaced at
                        // once by the last accepted one.
                        SetDlgItemInt(dialog, kColourField, static_cast<UINT>(dims.colour), FALSE);
                    }
                }
                return TRUE;
            }
            if (id == kLayerList && code == LBN_SELCHANGE) {
                const LRESULT row = SendDlgItemMessage(dialog, kLayerList, LB_GETCURSEL, 0, 0);
                // LB_GETCURSEL gives a negative value when no row is selected.
                if (row >= 0) {
                    dims.layer = static_cast<int16_t>(row + 1);
                    SetDlgItemInt(dialog, kLayerField, static_cast<UINT>(dims.layer), FALSE);
                }
                return TRUE;
            }
            // BN_CLICKED is 0, the code Windows also sends when Enter or Esc stands in for OK or
            // Cancel, so the keys reach the cases below too.
            if (code != BN_CLICKED) return FALSE;
            for (const radio& r : kRadios)
                if (r.id == id) {
                    dims.*r.field = r.value;
                    return TRUE;
                }
            switch (id) {
                case 208: dims.ang_extend = IsDlgButtonChecked(dialog, 208) == BST_CHECKED ? 1 : 0; return TRUE;
                case 214: dims.ord_lines = IsDlgButtonChecked(dialog, 214) == BST_CHECKED ? 1 : 0; return TRUE;
                case kColourButton: {
                    int16_t colour = dims.colour;
                    // The answer comes back through the pointer. If it is left alone or set out of
                    // range, dims.colour keeps its value and the field is simply rewritten.
                    dims_colour_choice.ask(0, &colour);
                    if (colour >= 1 && colour <= 255) dims.colour = colour;
                    SetDlgItemInt(dialog, kColourField, static_cast<UINT>(dims.colour), FALSE);
                    InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, TRUE);
                    return TRUE;
                }
                case IDOK: {
                    // A refusal keeps the dialog open, and since it comes before the first
                    // assignment the setup record is not left half updated.
                    if (!dimsdlg_check(dialog)) return TRUE;
                    dim_setup_record* s = dim_setup_current();
                    s->dimens_layer = dims.layer;
                    s->dimens_color = dims.colour;
                    s->orientation = dims.orientation;
                    s->selection_mode = dims.selection_mode;
                    s->suppress_extens = dims.suppress;
                    s->rad_int_text_loc = dims.rad_loc;
                    s->ord_dim_lines = dims.ord_lines;
                    s->ord_text_align = dims.ord_align;
                    s->angular_extend = dims.ang_extend;
                    s->center_mark = dims.centre;
                    s->text_decimals = dims.decimals;
                    s->text_denominator = dims.denominator;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        }
        default: return FALSE;
    }
}

// The command is stored before the launch because dimsdlg_init reads it. The result tells whether
// the dialog ran, not how it ended: OK and Cancel both give 1.
int16_t dim_status_dialog(int16_t command) {
    dims_command = command;
    if (KroLaunchDialogBox(kDialogDims) == KRO_ERROR) {
        no_dialog();
        return 0;
    }
    return 1;
}

namespace {
const dialog_number_fill dialog_22_fill{kDialogDims, dimsdlg};
// Registers dim_status_dialog as the answer to the dim_status_dialog_wanted question.
const question_fill<int16_t, int16_t> dims_fill{dim_status_dialog_wanted, dim_status_dialog};
}  // namespace
