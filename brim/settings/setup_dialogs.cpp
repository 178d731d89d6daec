// The standard setup dialogs.
//
// Values become settings as they pass their checks on OK (or at once for buttons and the
// check box); Cancel puts back what was remembered when the dialog opened, so a refused OK
// followed by Cancel leaves nothing of the fields OK had already taken.
#include "settings/setup_dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/api_settings.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "core/drawing_records.h"
#include "core/layer_entry.h"
#include "core/number_entry.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "display/workplane.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "settings/settings_dialogs.h"

namespace {

// Controls reached as first id plus index must stay consecutive: the styles 430-445, and in the 3D
// dialog the surfaces 2353-2355, rotations 2356-2358, scales 2359-2361 and planes 2370-2372. The
// justification buttons 2305-2307 are tested as a range.
enum {
    kAngle = 2301, kWidth = 2302, kFillet = 2303, kSeparation = 2304, kJustifyLeft = 2305, kJustifyCentre = 2306,
    kJustifyRight = 2307, kSymRotation = 2308, kSymScale = 2309, kPolygonSides = 2310, kEllipseSides = 2311,
    kLineDistance = 2320, kContour = 2321, kWeightUnit = 484, kShowWeights = 482, kFirstStyle = 430,
    kLastStyle = 445, kSamples = 1089,
    kWidth3d = 2351, kSurface0 = 2353, kSurface2 = 2355, kRotX = 2356, kScaleX = 2359, kPlane0 = 2370,
    kPlane2 = 2372,
};
constexpr int32_t kMsgAngle = 4500, kMsgWidth = 4501, kMsgSeparation = 4502, kMsgFillet = 4503,
                  kMsgPolygon = 4504, kMsgEllipse = 4505, kMsgRotation = 4506, kMsgScale = 4507,
                  kMsgDistance = 4511, kMsgContour = 12100, kMsgLayerStyle = 3231, kMsgChangeStyle = 1105;
constexpr int32_t kMaxLength = 500000000;


// What Cancel puts back in the 2D setup. fill_2d takes it from the live records as the dialog
// opens and restore_2d writes it back; in between, the controls and ok_2d change the live records
// and not this copy.
struct setup_2d {
    int16_t angle, weight, polygon_sides, ellipse_points, style, justification, contour;
    int32_t separation, fillet, distance;
    double weight_unit;
    KRO_SYM_INFO sym;
};
setup_2d g_2d;

// The same for the 3D setup. plane_mode is remembered to start the choice in task_3d_Dlg, not to
// be restored: cursor_lock itself is written as the last step of ok_3d, after the checks have
// passed.
struct setup_3d {
    int16_t style, weight, plane_mode;
    KRO_SYM_INFO sym;
};
setup_3d g_3d;

// Null when there is no drawing, no layer table, no settings or an active layer outside the table.
// The callers then act as if the layer assigned nothing; a negative weight or style in a layer is
// treated the same way.
const layer_entry* current_layer() {
    if (cur_krd == nullptr || cur_krd->layers == nullptr || cur_settings == nullptr) return nullptr;
    const int16_t layer = cur_settings->active_layer;
    return layer >= 0 && layer < kLayerCount ? &cur_krd->layers[layer] : nullptr;
}

void show_length(HWND dialog, int item, int32_t value) {
    char text[64] = {};
    format_length(value, text);
    SetDlgItemText(dialog, item, text);
}

// A caption that outlives the next message lookup: the range boxes look one up too.
std::string caption(int32_t id) { return get_string(id); }

void focus_field(HWND dialog, int item) {
    HWND field = GetDlgItem(dialog, item);
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, -1);
}

// A symbol scale, 0.001 to 1000 with three decimals. A value below the smallest scale
// that would round up to it (0.0005) is refused as typed: the reader is shown a value out
// of range so that its box gives the range, and the typed text is put back.
bool read_scale(HWND dialog, int item, double* value) {
    char text[81] = {};
    GetDlgItemText(dialog, item, text, sizeof text);
    char* end = nullptr;
    const double typed = std::strtod(text, &end);
    // Typing 0.0007 lands here although it would round to 0.001. Text that is no number leaves end
    // equal to text and goes on to the ordinary reader below.
    if (end != text && typed < 0.001) {
        SetDlgItemText(dialog, item, "0");
        dlg_get_double(dialog, item, 0.001, 1000.0, 3, value, caption(kMsgScale).c_str());
        SetDlgItemText(dialog, item, text);
        return false;
    }
    return dlg_get_double(dialog, item, 0.001, 1000.0, 3, value, caption(kMsgScale).c_str()) != 0;
}

void style_warning(HWND dialog) {
    // The title is copied into a string before get_string is called again for the message, since
    // that lookup may replace the first text.
    const std::string title = caption(kMsgChangeStyle);
    MessageBox(dialog, get_string(kMsgLayerStyle), title.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// The samples are painted while Windows asks for the static's colours. The hollow brush returned
// keeps the background from being filled over them; FALSE leaves other statics to the default
// colours.
INT_PTR paint_samples(HWND dialog, WPARAM wparam, LPARAM lparam) {
    if (GetDlgCtrlID(HWND(static_cast<uint32_t>(lparam))) != kSamples) return FALSE;
    dlg_paint_linestyle_samples(dialog, HDC(static_cast<uint32_t>(wparam)), kSamples);
    return static_cast<INT_PTR>(HBRUSH(GetStockObject(HOLLOW_BRUSH)).v);
}

void name_styles(HWND dialog, int16_t style) {
    for (int16_t slot = 0; slot < 16; ++slot) {
        char name[40] = "";
        KroGetLSName(name, slot);
        SetDlgItemText(dialog, kFirstStyle + slot, name);
    }
    if (style >= 0 && style <= 15) CheckRadioButton(dialog, kFirstStyle, kLastStyle, kFirstStyle + style);
}

// The remembered copy is taken before the controls are filled, because filling may itself change
// default_weight further down; Cancel then returns to the value before that.
void fill_2d(HWND dialog) {
    settings_record* s = cur_settings;
    KroGetSymInfo(&g_2d.sym);
    g_2d.angle = s->snap_angle;
    g_2d.weight = s->current_weight;
    g_2d.separation = s->two_line_separation;
    g_2d.fillet = s->fillet_radius;
    g_2d.polygon_sides = s->polygon_sides;
    g_2d.ellipse_points = s->ellipse_points;
    g_2d.distance = s->line_distance;
    g_2d.contour = cur_krd->contour_resolution;
    g_2d.weight_unit = s->default_weight;
    g_2d.style = s->current_style;
    g_2d.justification = s->two_line_justification;

    // snap_angle is in tenths of a degree: 455 is shown as 45.5.
    dlg_set_double(dialog, kAngle, s->snap_angle / 10.0, 1);
    dlg_set_long(dialog, kWidth, s->current_weight);
    show_length(dialog, kSeparation, s->two_line_separation);
    show_length(dialog, kFillet, s->fillet_radius);
    // A new drawing holds no sides yet: the dialog offers what the commands would draw.
    const bool polygon_set = s->polygon_sides >= 3 && s->polygon_sides <= 2048;
    const bool ellipse_set = s->ellipse_points >= 6 && s->ellipse_points <= 2048;
    // Just the number shown is replaced; the setting keeps its out-of-range value until OK stores
    // what the box holds.
    dlg_set_long(dialog, kPolygonSides, polygon_set ? s->polygon_sides : kDefaultPolygonSides);
    dlg_set_long(dialog, kEllipseSides, ellipse_set ? s->ellipse_points : kDefaultEllipseSides);
    dlg_set_double(dialog, kSymRotation, g_2d.sym.rot_2d, 2);
    dlg_set_double(dialog, kSymScale, g_2d.sym.scale_2d_x, 3);
    // A distance of 0 is shown as an empty box, which ok_2d reads back as 0.
    if (s->line_distance != 0) show_length(dialog, kLineDistance, s->line_distance);
    dlg_set_long(dialog, kContour, cur_krd->contour_resolution);
    if (const layer_entry* layer = current_layer(); layer != nullptr && layer->weight >= 0)
        EnableWindow(GetDlgItem(dialog, kWidth), FALSE);
    // A weight unit of 0 is replaced by the view's int_scale before it is shown, and this changes
    // the live setting.
    if (s->default_weight == 0 && cur_krv != nullptr) s->default_weight = cur_krv->int_scale;
    char unit[64] = {};
    format_length(static_cast<int32_t>(std::lround(s->default_weight)), unit);
    SetDlgItemText(dialog, kWeightUnit, unit);
    const int16_t j = s->two_line_justification;
    // 3 is centre and 5 right; another value, such as the 4 the button handler stores, selects
    // left.
    CheckRadioButton(dialog, kJustifyLeft, kJustifyRight, j == 3 ? kJustifyCentre : j == 5 ? kJustifyRight : kJustifyLeft);
    CheckDlgButton(dialog, kShowWeights, s->show_weights ? BST_CHECKED : BST_UNCHECKED);
    name_styles(dialog, s->current_style);
    center_dialog(dialog);
    // setup_dialog_focus says which field the user is taken to: 1 to 5 pick a box, other values
    // the OK button. The dialog procedure returns FALSE so that this choice stands.
    const int focus = setup_dialog_focus == 1   ? kAngle
                      : setup_dialog_focus == 2 ? kWidth
                      : setup_dialog_focus == 3 ? kSeparation
                      : setup_dialog_focus == 4 ? kSymScale
                      : setup_dialog_focus == 5 ? kSymRotation
                                                : IDOK;
    if (focus == IDOK) SetFocus(GetDlgItem(dialog, IDOK));
    else focus_field(dialog, focus);
}

// Writes the fields back whether or not they changed, since a refused OK may have stored some of
// them. The contour resolution belongs to the drawing record, not the settings.
void restore_2d() {
    settings_record* s = cur_settings;
    s->snap_angle = g_2d.angle;
    s->current_weight = g_2d.weight;
    s->two_line_separation = g_2d.separation;
    s->fillet_radius = g_2d.fillet;
    s->polygon_sides = g_2d.polygon_sides;
    s->ellipse_points = g_2d.ellipse_points;
    s->line_distance = g_2d.distance;
    cur_krd->contour_resolution = g_2d.contour;
    s->default_weight = g_2d.weight_unit;
    s->current_style = g_2d.style;
    s->two_line_justification = g_2d.justification;
    KroSetSymInfo(KRO_2D_MODE, &g_2d.sym);
}

// The fields in order, each stored once it passes; false at the first that does not.
bool ok_2d(HWND dialog) {
    settings_record* s = cur_settings;
    double angle = 0;
    if (!dlg_get_double(dialog, kAngle, 0.0, 359.9, 1, &angle, caption(kMsgAngle).c_str())) return false;
    // The cast cuts off the fraction, so 0.1 is added: a product of 452.9999 becomes 453 and not
    // 452, while an exact 453 stays 453.
    s->snap_angle = static_cast<int16_t>(angle * 10 + 0.1);
    int16_t weight = 0;
    if (!dlg_get_short(dialog, kWidth, 0, 127, &weight, caption(kMsgWidth).c_str())) return false;
    s->current_weight = weight;
    int32_t length = 0;
    if (!dlg_get_length(dialog, kSeparation, 0, kMaxLength, &length, caption(kMsgSeparation).c_str())) return false;
    s->two_line_separation = length;
    if (!dlg_get_length(dialog, kFillet, 0, kMaxLength, &length, caption(kMsgFillet).c_str())) return false;
    s->fillet_radius = length;
    int16_t sides = 0;
    if (!dlg_get_short(dialog, kPolygonSides, 3, 2048, &sides, caption(kMsgPolygon).c_str())) return false;
    s->polygon_sides = sides;
    if (!dlg_get_short(dialog, kEllipseSides, 6, 2048, &sides, caption(kMsgEllipse).c_str())) return false;
    s->ellipse_points = sides;
    // Read afresh, so the parts of the symbol settings this dialog does not show are written back
    // unchanged.
    KRO_SYM_INFO sym;
    KroGetSymInfo(&sym);
    double value = 0;
    if (!dlg_get_double(dialog, kSymRotation, 0.0, 359.9, 3, &value, caption(kMsgRotation).c_str())) return false;
    sym.rot_2d = value;
    // The rotation is stored before the scale is checked, so it stands even when the scale is
    // refused, until Cancel restores it.
    KroSetSymInfo(KRO_2D_MODE, &sym);
    if (!read_scale(dialog, kSymScale, &value)) return false;
    // One box sets both directions, so a symbol setting whose x and y scales differed comes out of
    // OK with the box's value in both.
    sym.scale_2d_x = sym.scale_2d_y = value;
    KroSetSymInfo(KRO_2D_MODE, &sym);
    char text[8] = {};
    GetDlgItemText(dialog, kLineDistance, text, sizeof text);
    if (text[0] == '\0') {
        s->line_distance = 0;
    } else {
        if (!dlg_get_length(dialog, kLineDistance, 0, kMaxLength, &length, caption(kMsgDistance).c_str())) return false;
        s->line_distance = length;
    }
    if (!dlg_get_short(dialog, kContour, 1, 32000, &sides, caption(kMsgContour).c_str())) return false;
    cur_krd->contour_resolution = sides;
    return true;
}

void fill_3d(HWND dialog) {
    settings_record* s = cur_settings;
    KroGetSymInfo(&g_3d.sym);
    g_3d.style = s->current_style;
    g_3d.weight = s->current_weight;
    g_3d.plane_mode = s->cursor_lock;
    dlg_set_long(dialog, kWidth3d, s->current_weight);
    // A weight the current layer assigns is the layer's: a width typed here would be
    // taken and then replaced by the layer's at once, as in the 2D setup.
    if (const layer_entry* layer = current_layer(); layer != nullptr && layer->weight >= 0)
        EnableWindow(GetDlgItem(dialog, kWidth3d), FALSE);
    // Laid out in the order of the control ids, so index i serves both the value and its box.
    const double rotations[3] = {g_3d.sym.rot_3d_x, g_3d.sym.rot_3d_y, g_3d.sym.rot_3d_z};
    const double scales[3] = {g_3d.sym.scale_3d_x, g_3d.sym.scale_3d_y, g_3d.sym.scale_3d_z};
    for (int i = 0; i < 3; ++i) {
        dlg_set_double(dialog, kRotX + i, rotations[i], 2);
        dlg_set_double(dialog, kScaleX + i, scales[i], 3);
    }
    name_styles(dialog, s->current_style);
    // A surface or plane outside 0-2 shows the first button, but the stored value is not changed
    // by that.
    const int16_t surface = s->face_type >= 0 && s->face_type <= 2 ? s->face_type : 0;
    CheckRadioButton(dialog, kSurface0, kSurface2, kSurface0 + surface);
    const int16_t plane = g_3d.plane_mode >= 0 && g_3d.plane_mode <= 2 ? g_3d.plane_mode : 0;
    CheckRadioButton(dialog, kPlane0, kPlane2, kPlane0 + plane);
    center_dialog(dialog);
    const int focus = setup_dialog_focus == 2 ? kWidth3d
                      : setup_dialog_focus == 4 ? kScaleX
                      : setup_dialog_focus == 5 ? kRotX
                                                : IDOK;
    if (focus == IDOK) SetFocus(GetDlgItem(dialog, IDOK));
    else focus_field(dialog, focus);
}

void restore_3d() {
    settings_record* s = cur_settings;
    s->current_style = g_3d.style;
    s->current_weight = g_3d.weight;
    KroSetSymInfo(KRO_3D_MODE, &g_3d.sym);
}

// Stores as it goes, like ok_2d: a scale or rotation is written once its box passes, so a refused
// box leaves the ones before it in force until Cancel. plane_mode comes from the caller because
// the radio choice is held back until here.
bool ok_3d(HWND dialog, int16_t plane_mode) {
    settings_record* s = cur_settings;
    int16_t weight = 0;
    if (!dlg_get_short(dialog, kWidth3d, 0, 127, &weight, caption(kMsgWidth).c_str())) return false;
    s->current_weight = weight;
    KRO_SYM_INFO sym;
    KroGetSymInfo(&sym);
    double* scales[3] = {&sym.scale_3d_x, &sym.scale_3d_y, &sym.scale_3d_z};
    double* rotations[3] = {&sym.rot_3d_x, &sym.rot_3d_y, &sym.rot_3d_z};
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        if (!read_scale(dialog, kScaleX + i, &v)) return false;
        *scales[i] = v;
        KroSetSymInfo(KRO_3D_MODE, &sym);
    }
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        if (!dlg_get_double(dialog, kRotX + i, 0.0, 359.9, 3, &v, caption(kMsgRotation).c_str())) return false;
        *rotations[i] = v;
        KroSetSymInfo(KRO_3D_MODE, &sym);
    }
    const int16_t was = s->cursor_lock;
    // draw_work_plane is called just when the mode crosses between 0 and nonzero, so going from 1
    // to 2 calls it neither way. Both calls come while cursor_lock still holds the old mode.
    if (was != 0 && plane_mode == 0) draw_work_plane(0);
    if (was == 0 && plane_mode != 0) draw_work_plane(1);
    s->cursor_lock = plane_mode;
    return true;
}

}  // namespace

// Style, justification and the check box act on the live settings at once, while the edit boxes
// wait for OK. The status display is refreshed once OK has taken them all.
extern "C" INT_PTR CALLBACK task_2d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    settings_record* s = cur_settings;
    switch (message) {
        case WM_INITDIALOG:
            fill_2d(dialog);
            return FALSE;  // the focus code chose the field
        case WM_CTLCOLORSTATIC: return paint_samples(dialog, wparam, lparam);
        case WM_COMMAND: {
            const int item = LOWORD(wparam);
            if (item >= kFirstStyle && item <= kLastStyle && HIWORD(wparam) == BN_CLICKED) {
                const int16_t style = static_cast<int16_t>(item - kFirstStyle);
                const layer_entry* layer = current_layer();
                // A layer with its own style allows just that one to be chosen; without a layer,
                // or with a negative layer style, the click is taken.
                if (layer == nullptr || layer->style < 0 || layer->style == style) {
                    s->current_style = style;
                } else {
                    // The click may already have moved the mark, so it is set back to the style
                    // still in force before the message appears.
                    CheckRadioButton(dialog, kFirstStyle, kLastStyle, kFirstStyle + s->current_style);
                    style_warning(dialog);
                }
                return TRUE;
            }
            if (item >= kJustifyLeft && item <= kJustifyRight && HIWORD(wparam) == BN_CLICKED) {
                s->two_line_justification = item == kJustifyLeft ? 4 : item == kJustifyCentre ? 3 : 5;
                return TRUE;
            }
            if (item == kShowWeights && HIWORD(wparam) == BN_CLICKED) {
                s->show_weights = IsDlgButtonChecked(dialog, kShowWeights) == BST_CHECKED ? 1 : 0;
                return TRUE;
            }
            if (item == IDOK) {
                if (!ok_2d(dialog)) return TRUE;
                status_refresh_all();
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (item == IDCANCEL) {
                restore_2d();
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK task_3d_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Static because it must last from one message to the next: it starts as the stored mode,
    // follows the plane buttons and reaches cursor_lock through ok_3d.
    static int16_t plane_mode;
    settings_record* s = cur_settings;
    switch (message) {
        case WM_INITDIALOG:
            fill_3d(dialog);
            // Takes the stored mode as it is, so an OK without a click on a plane button leaves
            // even a value outside 0-2 unchanged.
            plane_mode = g_3d.plane_mode;
            return FALSE;
        case WM_CTLCOLORSTATIC: return paint_samples(dialog, wparam, lparam);
        case WM_COMMAND: {
            const int item = LOWORD(wparam);
            if (HIWORD(wparam) == BN_CLICKED) {
                if (item >= kFirstStyle && item <= kLastStyle) {
                    s->current_style = static_cast<int16_t>(item - kFirstStyle);
                    return TRUE;
                }
                if (item >= kSurface0 && item <= kSurface2) {
                    s->face_type = static_cast<int16_t>(item - kSurface0);
                    status_refresh_all();
                    return TRUE;
                }
                if (item >= kPlane0 && item <= kPlane2) {
                    // Held back until OK, unlike the style above, so Cancel has no work plane to
                    // undo.
                    plane_mode = static_cast<int16_t>(item - kPlane0);
                    return TRUE;
                }
            }
            if (item == IDOK) {
                if (!ok_3d(dialog, plane_mode)) return TRUE;
                status_refresh_all();
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (item == IDCANCEL) {
                restore_3d();
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

namespace {
// These objects tie the dialog numbers 66 and 67 to the two procedures; a changed number would no
// longer lead to the same setup dialog.
const dialog_number_fill dialog_66_fill{66, task_2d_Dlg};
const dialog_number_fill dialog_67_fill{67, task_3d_Dlg};
}  // namespace
