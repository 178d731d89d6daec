// The object properties dialog applied to the selection, and the colour selection dialog.
#include "query/properties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/api_attr_edit.h"
#include "api/api_settings.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/dim_setup_record.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "dimension/assoc_edits.h"
#include "dimension/dim_assoc.h"
#include "display/draw_interface.h"
#include "display/style_samples.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/undo.h"
#include "text/text_commands.h"
#include "win32.h"

// Changes colour, layer, line style, weight, kind and area fill of the selected objects, and runs
// the palette dialog that picks a colour. The dialog procedures write straight into shared file
// variables, which the calling function fills before a dialog opens and reads after it closes. The
// properties command leaves out objects on locked layers, applies the switched-on values to a
// temporary list, then hands the resulting ids to the dimension and texture restyling. Its edits
// share one undo group, and the drawing's own dimension and texture setups are saved before the
// dialog and put back afterwards.
extern "C" int32_t KroLaunchDialogBox(int32_t number);

namespace {

constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kHighlight = static_cast<int16_t>(KRO_HIGHLIGHT);

// The six apply switches outlast the command: colour, layer, style, weight, kind, fill.
int16_t apply_switch[6] = {0, 0, 0, 0, 0, 0};

// The values the dialog works on.
int16_t p_colour = 1, p_layer = 1, p_style = 0, p_weight = 0, p_kind = 0, p_fill = 0;

// The highest layer number that OK accepts. The count includes layer 0, so a layer_count of 64
// allows layers up to 63; without a drawing, or with a count of 0 or 1, the limit is 255.
int16_t layer_total() { return cur_krd != nullptr && cur_krd->layer_count > 1 ? cur_krd->layer_count - 1 : 255; }

// A layer number outside 0 to 255, or a drawing without a layer table, counts as not locked, so
// such an object stays in the work list.
bool locked(int16_t layer) {
    return cur_krd != nullptr && cur_krd->layers != nullptr && layer >= 0 && layer < 256 &&
           cur_krd->layers[layer].locked != 0;
}

// Accepts a whole decimal number within the two bounds and leaves *value untouched otherwise.
// Callers rely on that to keep their last good value.
bool read_number(HWND dialog, int item, long low, long high, long* value) {
    char text[32] = "";
    GetDlgItemText(dialog, item, text, sizeof text);
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // An empty field gives end == text, and trailing characters such as the "x" in "12x" leave
    // *end set. A number too long for a long is clamped by strtol and then fails the range test.
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

void show_number(HWND dialog, int item, long v) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", v);
    SetDlgItemText(dialog, item, text);
}

// A field that lost the focus: a bad value brings the previous one back.
void check_field(HWND dialog, int item, long low, long high, int16_t* value) {
    long v = 0;
    // The bounds passed by the callers all fit in 16 bits, so the cast below cannot change the
    // number.
    if (read_number(dialog, item, low, high, &v))
        *value = static_cast<int16_t>(v);
    else
        show_number(dialog, item, *value);
}

// Invalidating the control makes Windows send WM_CTLCOLORSTATIC again, and that message paints the
// swatch from p_colour.
void swatch_repaint(HWND dialog) { InvalidateRect(GetDlgItem(dialog, 1260), nullptr, TRUE); }

// Returned from a colour message, a null brush tells Windows that the message was handled and
// leaves what was just drawn in place. Returning FALSE instead would let the default background
// cover it. A stock object needs no deletion.
INT_PTR no_fill() { return static_cast<INT_PTR>(HBRUSH(GetStockObject(NULL_BRUSH)).v); }

// A brush of the display's nearest match to a palette entry; one brush, replaced at each
// call (the control fills with it at once).
HBRUSH palette_brush(HDC dc, int16_t colour) {
    // Each call destroys the brush handed out before, so a caller must not keep the result or ask
    // for two brushes at once. cur_krd must not be null and the colour must be a valid index into
    // its colours.
    static HBRUSH brush = HBRUSH();
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(GetNearestColor(dc, cur_krd->colors[colour]));
    return brush;
}

// The PROPERTIES swatch: a black-bordered rectangle in the colour (colour 1 for a number
// outside the palette); the control then fills with nothing.
INT_PTR paint_swatch(HWND control, HDC dc, int16_t colour) {
    if (cur_krd == nullptr) return FALSE;
    RECT r{};
    GetClientRect(control, &r);
    HBRUSH face = palette_brush(dc, colour >= 1 && colour <= 255 ? colour : 1);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(dc, face);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old brush goes back into the device context before returning, because the next
    // palette_brush call deletes this one and a brush still selected cannot be deleted.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    return no_fill();
}

// ---- The colour dialog ---------------------------------------------------------------------

int16_t c_colour = 1, c_kept = 1;
// Page 0 is dialog 7 and page 1 is dialog 14. Both work on the same c_colour, so the choice
// survives a change of page.
int16_t c_page = 0;
bool c_switched = false;  // the dialog ended to open the other page
constexpr int16_t kPageThreshold = 135;

// Red, green and blue of the colour, and its swatch.
void colour_rgb(HWND dialog) {
    // A colour number outside the palette leaves the three fields as they were; the swatch is
    // repainted in either case.
    if (cur_krd != nullptr && c_colour >= 0 && c_colour < 256) {
        show_number(dialog, 362, cur_krd->palette[c_colour][0]);
        show_number(dialog, 363, cur_krd->palette[c_colour][1]);
        show_number(dialog, 364, cur_krd->palette[c_colour][2]);
    }
    InvalidateRect(GetDlgItem(dialog, 499), nullptr, TRUE);
}

void colour_fields(HWND dialog) {
    show_number(dialog, 516, c_colour);
    colour_rgb(dialog);
}

}  // namespace

// A switch number outside 0 to 5 reads as off here and is ignored by the setter, which stores any
// nonzero value as 1.
int16_t properties_apply_switch(int which) { return which >= 0 && which < 6 ? apply_switch[which] : 0; }
void properties_set_apply_switch(int which, int16_t on) {
    if (which >= 0 && which < 6) apply_switch[which] = on ? 1 : 0;
}

// Each step acts on the whole list and counts as a change only when it returns kOk; a step that
// fails does not stop the later ones. The list has to follow objects that the layer step replaces,
// or the steps after it would work on old ids.
bool properties_apply(osl* work) {
    bool changed = false;
    if (apply_switch[0] && KroObjColor(work, p_colour) == kOk) changed = true;
    if (apply_switch[1] && KroObjLayer(work, p_layer, kHighlight) == kOk) changed = true;
    // The switch numbers follow the check boxes and not the order of application: weight has
    // switch 3 but runs before style, which has switch 2.
    if (apply_switch[3] && KroObjWeight(work, p_weight, kHighlight) == kOk) changed = true;
    if (apply_switch[2] && KroObjStyle(work, p_style, kHighlight) == kOk) changed = true;
    if (apply_switch[4] && KroObjKind(work, p_kind) == kOk) changed = true;
    if (apply_switch[5] &&
        KroObjAreaFill(work, p_fill ? static_cast<int16_t>(KRO_YES) : static_cast<int16_t>(KRO_NO)) == kOk) {
        // The redraw belongs to the fill step alone and is left out when the fill changed nothing.
        KroObjDraw(work, KRO_OBJECT_COLOR);
        changed = true;
    }
    return changed;
}

void properties_set_values(int16_t colour, int16_t layer, int16_t style, int16_t weight, int16_t kind, int16_t fill) {
    p_colour = colour;
    p_layer = layer;
    p_style = style;
    p_weight = weight;
    p_kind = kind;
    p_fill = fill;
}

int32_t props_dialog_cmd() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr || cur_krd->selection->count == 0) return kError;
    osl* selection = cur_krd->selection;
    // Objects on locked layers are left as they are: the work list holds the others.
    std::vector<int32_t> all, ids;
    // The scan runs to the capacity and not to the count, because removed entries leave free slots
    // between the used ones. Ids that no longer yield an object are passed over.
    for (int32_t i = 0; i < selection->capacity; ++i) {
        const osl_entry& e = selection->entries[i];
        if (e.id == kOslFree || e.id == 0) continue;
        object_header* h = nullptr;
        if (obj_get(e.id, &h) != 0 || h == nullptr) continue;
        all.push_back(e.id);
        if (!locked(h->layer)) ids.push_back(e.id);
    }
    bool dimensions = false, textures = false;
    // This check includes objects on locked layers, so one unsupported associative object refuses
    // the whole command. It comes before the undo group and the saved setups, so leaving here
    // needs no cleanup.
    if (props_assoc_kinds(all, &dimensions, &textures) != 0) {
        KroPutErrorMsg(get_string(2032));
        return 0;
    }
    props_assoc_kinds(ids, &dimensions, &textures);
    // The restyling goes through the drawing's own setups: they are put back at the end.
    uint8_t kept_setup[318] = {};
    KroGetDimSetup(kept_setup);
    KRO_TEXTURE_INFO kept_texture{};
    KroGetTextureInfo(&kept_texture);
    // From here to undo_end_group the function has no early return. One added between them would
    // leave the undo group open, the wait cursor showing and the dimension pen altered.
    undo_begin_group();
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    // The dialog starts from the drawing's current settings, not from those of the selected
    // objects. Kind and fill start at 0 each time, while the apply switches keep their last state.
    p_style = KroGetStyle();
    p_layer = KroGetActLayer();
    p_colour = KroGetCurColor();
    p_weight = KroGetWeight();
    p_kind = 0;
    p_fill = 0;
    // The dimension pen tells DIMT which pen values were just given to the selection (the
    // others read -1); the kept setup puts the drawing's own pen back at the end.
    dim_setup_record* pen = dim_setup_current();
    pen->dimens_layer = pen->dimens_color = pen->dim_line_width = pen->dim_line_style = -1;
    bool changed = false;
    // The dialog is modal, so when DialogBox returns, the values and switches hold the user's
    // choices. Cancel ends it with 0, which leaves ok false and skips the direct edits.
    const bool ok = DialogBox(app->host_instance, "PROPERTIES", app->frame_window, edit_properties_dlg) == IDOK;
    if (ok) {
        if (apply_switch[0]) pen->dimens_color = p_colour;
        if (apply_switch[1]) pen->dimens_layer = p_layer;
        if (apply_switch[3]) pen->dim_line_width = p_weight;
        if (apply_switch[2]) pen->dim_line_style = p_style;
    }
    if (ok && !ids.empty()) {
        // A registered list: a layer change makes new objects, and the later steps must
        // find them in place of the old ones.
        osl* work = KroCreateLocalOsl(KRO_HIGHLIGHT, nullptr, 0);
        for (int32_t id : ids) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_add_fixed(work, &item, 0);
        }
        changed = properties_apply(work);
        // A layer change gave the objects new ids: the list knows them.
        ids.clear();
        // The ids are read back before the list is freed, since the restyling below must be given
        // the objects as they are now. The scan ends at the first result other than kOk.
        KroOslScanInit(work);
        int32_t id = 0;
        int16_t vcount = 0;
        while (KroOslScan(work, &id, &vcount) == kOk) ids.push_back(id);
        KroFreeLocalOsl(work);
    }
    props_result assoc;
    if (dimensions) assoc = props_restyle_dimensions(ids);
    // If the dimension restyling was stopped, the textures are left alone; the cleanup below still
    // runs.
    if (textures && !assoc.stopped) {
        const props_result t = props_restyle_textures(ids);
        assoc.changed = assoc.changed || t.changed;
    }
    changed = changed || assoc.changed;
    // The dimension setup is put back on every path, since its pen was set to -1 above. The
    // texture setup is put back only when associative objects were found.
    KroSetDimSetup(kept_setup);
    if (dimensions || textures) {
        KroSetTextureInfo(&kept_texture);
        KroUpdateModifiedAssocObjects();
    }
    undo_end_group();
    SetCursor(old);
    // This message also appears after Cancel if nothing was changed, and the command still returns
    // 0.
    if (!changed) error_box(get_string(1237));
    return 0;
}

extern "C" INT_PTR CALLBACK edit_properties_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            HWND list = GetDlgItem(dialog, 1120);
            for (int layer = 1; layer <= 255; ++layer) {
                char row[64];
                const char* name = cur_krd != nullptr && cur_krd->layer_names && layer < cur_krd->layer_count
                                       ? cur_krd->layer_names[layer]
                                       : "";
                // Layers without a name get a row too, so row index and layer number always differ
                // by one: layer 1 is row 0 and layer 255 is row 254. The selection code depends on
                // this.
                std::snprintf(row, sizeof row, "%3d\t%-16s", layer, name);
                SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
            }
            SendMessage(list, LB_SETCURSEL, p_layer - 1, 0);
            show_number(dialog, 1259, p_colour);
            show_number(dialog, 1152, p_weight);
            show_number(dialog, 1154, p_kind);
            show_number(dialog, 1153, p_layer);
            CheckRadioButton(dialog, 1056, 1057, 1056);
            // The mask keeps the button within the sixteen style buttons: a current style of 18
            // checks button 432. p_style itself stays 18 until a style button is clicked.
            CheckRadioButton(dialog, 430, 445, 430 + (p_style & 15));
            for (int i = 0; i < 6; ++i) CheckDlgButton(dialog, 1040 + i, apply_switch[i] ? BST_CHECKED : BST_UNCHECKED);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC: {
            HWND control = HWND(static_cast<uint32_t>(lparam));
            HDC dc = HDC(static_cast<uint32_t>(wparam));
            const int id = GetDlgCtrlID(control);
            if (id == 1088) {
                dlg_paint_linestyle_samples(dialog, dc, 1088);
                return no_fill();
            }
            if (id == 1260) return paint_swatch(control, dc, p_colour);
            return FALSE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id >= 430 && id <= 445) {
                p_style = static_cast<int16_t>(id - 430);
                return TRUE;
            }
            if (id == 1056 || id == 1057) {
                p_fill = static_cast<int16_t>(id - 1056);
                return TRUE;
            }
            if (id >= 1040 && id <= 1045) {
                // The switch is stored at the click, so Cancel does not take it back and the next
                // run shows it.
                apply_switch[id - 1040] = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
                return TRUE;
            }
            if (id == 1120 && code == LBN_SELCHANGE) {
                p_layer = static_cast<int16_t>(SendMessage(GetDlgItem(dialog, 1120), LB_GETCURSEL, 0, 0) + 1);
                show_number(dialog, 1153, p_layer);
                return TRUE;
            }
            if (code == EN_KILLFOCUS) {
                if (id == 1152) check_field(dialog, 1152, 0, 127, &p_weight);
                if (id == 1153) {
                    check_field(dialog, 1153, 1, 255, &p_layer);
                    // The list row follows the typed layer, or the restored one after a bad entry.
                    // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not come back as a list
                    // choice.
                    SendMessage(GetDlgItem(dialog, 1120), LB_SETCURSEL, p_layer - 1, 0);
                }
                if (id == 1154) check_field(dialog, 1154, 0, 32767, &p_kind);
                return TRUE;
            }
            if (id == 1259 && code == EN_CHANGE) {
                long v = 0;
                // Half-typed or empty text is not corrected here, so that typing is not disturbed;
                // the last valid colour stays in p_colour and in the swatch.
                if (read_number(dialog, 1259, 1, 255, &v)) {
                    p_colour = static_cast<int16_t>(v);
                    swatch_repaint(dialog);
                }
                return TRUE;
            }
            if (id == 1257) {
                // The colour dialog writes p_colour directly, after Cancel as well, so the field
                // and swatch are refreshed without looking at its result.
                color_dialog_run(&p_colour);
                show_number(dialog, 1259, p_colour);
                swatch_repaint(dialog);
                return TRUE;
            }
            if (id == IDOK) {
                long v = 0;
                // The fields are read again because Enter can trigger OK while the focus is still
                // in one of them, before EN_KILLFOCUS has checked it. A bad value keeps the dialog
                // open and moves the focus to its field.
                if (!read_number(dialog, 1152, 0, 127, &v)) {
                    SetFocus(GetDlgItem(dialog, 1152));
                    return TRUE;
                }
                p_weight = static_cast<int16_t>(v);
                // Layer 0 holds masters only: an object is given a layer from 1 on.
                if (!read_number(dialog, 1153, 1, layer_total(), &v)) {
                    SetFocus(GetDlgItem(dialog, 1153));
                    return TRUE;
                }
                p_layer = static_cast<int16_t>(v);
                if (!read_number(dialog, 1154, -32768, 32767, &v)) {
                    SetFocus(GetDlgItem(dialog, 1154));
                    return TRUE;
                }
                p_kind = static_cast<int16_t>(v);
                // A bad colour does not hold the dialog open. After typing 300, the accepted steps
                // were 3 and 30, so p_colour stays 30.
                if (read_number(dialog, 1259, 1, 255, &v)) p_colour = static_cast<int16_t>(v);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        }
        default: break;
    }
    return FALSE;
}

int32_t color_dialog_run(int16_t* colour) {
    if (colour == nullptr) return 0;
    c_colour = *colour;
    // The page is derived from the colour only at the start: 135 opens page 0 and 136 opens page
    // 1. After that the page buttons decide.
    c_page = c_colour > kPageThreshold ? 1 : 0;
    int32_t result = 0;
    do {
        // The flag is cleared before each launch; if it stayed set, closing the dialog with OK or
        // Cancel would open it again. The result returned is that of the last page shown.
        c_switched = false;
        result = KroLaunchDialogBox(c_page == 0 ? 7 : 14);
    } while (c_switched);
    *colour = c_colour;
    return result;
}

extern "C" INT_PTR CALLBACK change_current_color_dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            c_kept = c_colour;
            colour_fields(dialog);
            SetFocus(GetDlgItem(dialog, 516));
            SendMessage(GetDlgItem(dialog, 516), EM_SETSEL, 0, -1);
            center_dialog(dialog);
            // FALSE tells Windows that the focus was set here; with TRUE it would move the focus
            // to the first control of the dialog.
            return FALSE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // The palette buttons (107-361 for colours 1-255) and the swatch 499.
            if (cur_krd == nullptr) return FALSE;
            HWND control = HWND(static_cast<uint32_t>(lparam));
            HDC dc = HDC(static_cast<uint32_t>(wparam));
            const int id = GetDlgCtrlID(control);
            if (id >= 107 && id <= 361) return static_cast<INT_PTR>(palette_brush(dc, static_cast<int16_t>(id - 106)).v);
            if (id == 499 && c_colour >= 1 && c_colour <= 255) return static_cast<INT_PTR>(palette_brush(dc, c_colour).v);
            return FALSE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam), code = HIWORD(wparam);
            if (id >= 107 && id <= 361) {
                c_colour = static_cast<int16_t>(id - 106);
                // Writing the number field sends EN_CHANGE for 516, which reads the same colour
                // back and so changes nothing.
                colour_fields(dialog);
                return TRUE;
            }
            if (id == 516 && code == EN_CHANGE) {
                long v = 0;
                if (read_number(dialog, 516, 1, 255, &v)) {
                    c_colour = static_cast<int16_t>(v);
                    // Only the RGB values and the swatch are refreshed. Rewriting field 516 from
                    // its own change message would trigger that message again and move the caret
                    // while the user types.
                    colour_rgb(dialog);
                }
                return TRUE;
            }
            if (id == 10 || id == 11) {
                // Button 10 goes forward and button 11 back. The clamp keeps the page at 0 or 1,
                // so a step past the end reopens the same page.
                c_page = static_cast<int16_t>(c_page + (id == 10 ? 1 : -1));
                if (c_page < 0) c_page = 0;
                if (c_page > 1) c_page = 1;
                c_switched = true;
                // IDOK only closes this page; c_switched is what makes color_dialog_run open the
                // next one instead of returning.
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDOK) {
                long v = 0;
                // Unlike the colour field of the properties dialog, a bad number here keeps the
                // dialog open and shows the allowed range.
                if (!read_number(dialog, 516, 1, 255, &v)) {
                    char text[64];
                    std::snprintf(text, sizeof text, "%s, 1 - %d", get_string(9060), 255);
                    MessageBox(dialog, text, get_string(3336), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
                    SetFocus(GetDlgItem(dialog, 516));
                    return TRUE;
                }
                c_colour = static_cast<int16_t>(v);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                c_colour = c_kept;
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        }
        default: break;
    }
    return FALSE;
}

namespace {
// Both dialog numbers are tied to the same procedure, so the pages differ only in their templates
// and share the colour variables.
const dialog_number_fill dialog_7_fill{7, change_current_color_dlg};
const dialog_number_fill dialog_14_fill{14, change_current_color_dlg};
}  // namespace

namespace {
// The text commands open the dialog through the properties command.
const question_fill<int32_t> properties_fill(text_properties_dialog, props_dialog_cmd);
}  // namespace
