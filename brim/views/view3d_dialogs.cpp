// The VIEW3D dialog (all viewing parameters of the current 3D view) and the ROTATE_VIEW
// dialog (the angles of Rotate).
#include <cmath>
#include <cstring>

#include "display/redraw.h"
#include "core/dialog_centre.h"
#include "core/dialog_numbers.h"
#include "macro/dialog_launcher.h"
#include "views/view3d.h"
#include "display/view3d_orient.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "lumerk.h"
#include "win32.h"

namespace {

// Runs the two dialogs behind the 3D view commands. VIEW3D edits the current view in place:
// opening it takes a snapshot, some controls write to the view at once, OK checks and stores the
// fields, and Cancel writes the snapshot back. view3d_setup_command opens it and, after OK,
// rebuilds the orientation and projection before redrawing. ROTATE_VIEW works on three angles held
// in this unit instead of the view, which the rotate command reads after OK.
constexpr int kStation = 100;       // 100-102 x, y, z
constexpr int kFocal = 103;         // 103-105
constexpr int kDistance = 106;
constexpr int kFore = 107, kBack = 108, kAdjust = 109, kCone = 110, kObliqueAngle = 111, kObliqueScale = 112;
// Each step has a pair of buttons, the first for angle and the second for distance, so step k
// starts at 113 + 2k; the message handler relies on this order.
constexpr int kFirstRadio = 113;    // 113/114, 115/116, 117/118, 119/120: angle / distance
constexpr int kOrbitTurn = 121, kOrbitRaise = 122;
// The value fields of the four steps with angle modes, and the two forward steps.
constexpr int kStepFields[4] = {123, 124, 126, 127};
// The forward fields lie between the others: 125 follows the two station steps and 128 the two
// focal ones, which is why the step fields jump from 124 to 126.
constexpr int kForwardFields[2] = {125, 128};
constexpr int32_t kDialogView3d = 63;

// Ids used as a base must stay in one run: kMsgStationX covers the six coordinates, 13943 to
// 13948, and kMsgRotate the three angles, 13964 to 13966.
constexpr int16_t kMsgStationX = 13943, kMsgFore = 13949, kMsgBack = 13950, kMsgCone = 13951,
                  kMsgObliqueAngle = 13952, kMsgObliqueScale = 13953, kMsgStepsRadial[4] = {13954, 13956, 13959, 13961},
                  kMsgStepsLinear[4] = {13955, 13957, 13960, 13962}, kMsgForward[2] = {13958, 13963},
                  kMsgRotate = 13964, kMsgDiffer = 13967;

// Everything the dialog can change, kept to be put back by Cancel.
struct view_values {
    int32_t eye[3], focal[3];
    int32_t fore_plane, back_plane;
    int16_t plane_adjust, cone;
    double oblique_angle, oblique_scale;
    // Index 0 is the station sideways, 1 the station up, 2 the focal point sideways and 3 the
    // focal point up. Angle and distance are both kept for each step, so changing the mode loses
    // neither.
    double walk_angle[4];
    int32_t walk_distance[4];
    // Non-zero means that the step turns by its angle, 0 that it moves by its distance.
    int16_t walk_angle_mode[4];
    // Forward steps are always lengths: index 0 for the station, 1 for the focal point.
    int32_t walk_forward[2];
    int16_t dynamic_mode;
};

// Copies into the snapshot what the dialog can change. This and put_back must name the same
// fields; one missing from either would not be restored by Cancel.
view_values take(const krv* v) {
    view_values k{};
    std::memcpy(k.eye, v->eye, sizeof k.eye);
    std::memcpy(k.focal, v->focal, sizeof k.focal);
    k.fore_plane = v->fore_plane;
    k.back_plane = v->back_plane;
    k.plane_adjust = v->plane_adjust;
    k.cone = v->cone;
    k.oblique_angle = v->oblique_angle;
    k.oblique_scale = v->oblique_scale;
    std::memcpy(k.walk_angle, v->walk_angle, sizeof k.walk_angle);
    std::memcpy(k.walk_distance, v->walk_distance, sizeof k.walk_distance);
    std::memcpy(k.walk_angle_mode, v->walk_angle_mode, sizeof k.walk_angle_mode);
    std::memcpy(k.walk_forward, v->walk_forward, sizeof k.walk_forward);
    k.dynamic_mode = v->dynamic_mode;
    return k;
}

void put_back(krv* v, const view_values& k) {
    std::memcpy(v->eye, k.eye, sizeof k.eye);
    std::memcpy(v->focal, k.focal, sizeof k.focal);
    v->fore_plane = k.fore_plane;
    v->back_plane = k.back_plane;
    v->plane_adjust = k.plane_adjust;
    v->cone = k.cone;
    v->oblique_angle = k.oblique_angle;
    v->oblique_scale = k.oblique_scale;
    std::memcpy(v->walk_angle, k.walk_angle, sizeof k.walk_angle);
    std::memcpy(v->walk_distance, k.walk_distance, sizeof k.walk_distance);
    std::memcpy(v->walk_angle_mode, k.walk_angle_mode, sizeof k.walk_angle_mode);
    std::memcpy(v->walk_forward, k.walk_forward, sizeof k.walk_forward);
    v->dynamic_mode = k.dynamic_mode;
}

// The one snapshot, filled when VIEW3D opens and used by Cancel. A second VIEW3D dialog open at
// the same time would overwrite it.
view_values g_opened{};

// A limit of the drawing: 0 lowest x, 1 highest x, 2 lowest y, and another value highest y.
// Without a current drawing the template's limits apply.
int32_t world(int which) {
    const krd* d = cur_krd != nullptr ? cur_krd : &krd_template;
    return which == 0 ? d->min_x : which == 1 ? d->max_x : which == 2 ? d->min_y : d->max_y;
}

void set_length(HWND dialog, int item, int32_t value) {
    char text[72];
    format_length(value, text);
    SetDlgItemText(dialog, item, text);
}

void show_distance(HWND dialog, const krv* v) {
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
        // The subtraction and squares are done in double, since they can exceed 32 bits.
        // Differences of 300, 400 and 1200 show 1300; the field is only shown and never read back
        // here.
        const double d = double(v->eye[i]) - v->focal[i];
        d2 += d * d;
    }
    dlg_set_long(dialog, kDistance, static_cast<int32_t>(std::lround(std::sqrt(d2))));
}

void show_step(HWND dialog, const krv* v, int k) {
    // One field serves both units, so its text means degrees or a length depending on the mode
    // flag, which must be set before this is called.
    if (v->walk_angle_mode[k]) dlg_set_double(dialog, kStepFields[k], v->walk_angle[k], 3);
    else set_length(dialog, kStepFields[k], v->walk_distance[k]);
}

void enable_planes(HWND dialog, const krv* v) {
    EnableWindow(GetDlgItem(dialog, kFore), v->plane_adjust ? FALSE : TRUE);
    EnableWindow(GetDlgItem(dialog, kBack), v->plane_adjust ? FALSE : TRUE);
}

// A coordinate field that lost the focus goes into the view at once.
void take_coordinate(HWND dialog, krv* v, int item) {
    char text[81] = {};
    GetDlgItemText(dialog, item, text, sizeof text);
    int32_t value = 0;
    // Text that is not a length leaves the view and the shown distance as they were, without a
    // message. The drawing's limits are not applied here either; both checks wait for OK.
    if (parse_length(text, &value) != 0) return;
    // Ids 100 to 102 map to the station and 103 to 105 to the focal point: item 104 becomes
    // focal[1].
    if (item < kFocal) v->eye[item - kStation] = value;
    else v->focal[item - kFocal] = value;
    show_distance(dialog, v);
}

void focus(HWND dialog, int item) {
    HWND control = GetDlgItem(dialog, item);
    // A disabled field never takes the focus.
    if (control && IsWindowEnabled(control)) SetFocus(control);
}

void init(HWND dialog, krv* v) {
    // The snapshot comes before a control is filled, as setting texts can already send
    // notifications that write to the view.
    g_opened = take(v);
    for (int i = 0; i < 3; ++i) {
        set_length(dialog, kStation + i, v->eye[i]);
        set_length(dialog, kFocal + i, v->focal[i]);
    }
    show_distance(dialog, v);
    set_length(dialog, kFore, v->fore_plane);
    set_length(dialog, kBack, v->back_plane);
    dlg_set_long(dialog, kCone, v->cone);
    dlg_set_double(dialog, kObliqueAngle, v->oblique_angle, 0);
    dlg_set_double(dialog, kObliqueScale, v->oblique_scale, 3);
    for (int k = 0; k < 4; ++k) {
        show_step(dialog, v, k);
        const int radio = kFirstRadio + 2 * k;
        CheckRadioButton(dialog, radio, radio + 1, v->walk_angle_mode[k] ? radio : radio + 1);
    }
    for (int k = 0; k < 2; ++k) set_length(dialog, kForwardFields[k], v->walk_forward[k]);
    CheckRadioButton(dialog, kOrbitTurn, kOrbitRaise, v->dynamic_mode ? kOrbitTurn : kOrbitRaise);
    CheckDlgButton(dialog, kAdjust, v->plane_adjust ? BST_CHECKED : BST_UNCHECKED);
    enable_planes(dialog, v);
    center_dialog(dialog);
    SetFocus(GetDlgItem(dialog, IDOK));
}

}  // namespace

// Reads and checks every field in order, storing each value as it passes: 1 when all
// are valid, else 0 with the focus on the bad field.
int view3d_dlg_store(HWND dialog) {
    // Values go straight into the view, so a bad field further down leaves the earlier ones
    // already changed. The dialog stays open then, and Cancel still has the snapshot to undo them.
    krv* v = cur_krv;
    if (v == nullptr) return 0;
    const int32_t lo_x = world(0), hi_x = world(1), lo_y = world(2), hi_y = world(3);
    for (int i = 0; i < 6; ++i) {
        // For i = 4 the item is 104, the axis 1 (y) and the message 13947, and the value goes to
        // the focal point.
        const int item = kStation + i;
        const int axis = i % 3;
        int32_t value = 0;
        // z is held to the x limits: the drawing keeps no limits of its own for z.
        const int32_t lo = axis == 1 ? lo_y : lo_x, hi = axis == 1 ? hi_y : hi_x;
        if (!dlg_get_length(dialog, item, lo, hi, &value, get_string(kMsgStationX + i))) return 0;
        if (i < 3) v->eye[axis] = value;
        else v->focal[axis] = value;
    }
    // This can be tested only once all six coordinates have passed; until then the view may hold
    // one new point and one old.
    if (v->eye[0] == v->focal[0] && v->eye[1] == v->focal[1] && v->eye[2] == v->focal[2]) {
        // No view looks from a point at itself.
        error_box(get_string(kMsgDiffer));
        focus(dialog, kStation);
        return 0;
    }
    // With plane adjust the planes follow the eye distance: their fields are disabled
    // and left unchecked.
    if (!v->plane_adjust) {
        if (!dlg_get_length(dialog, kFore, 1, hi_x, &v->fore_plane, get_string(kMsgFore))) return 0;
        if (!dlg_get_length(dialog, kBack, 1, hi_x, &v->back_plane, get_string(kMsgBack))) return 0;
    }
    if (!dlg_get_short(dialog, kCone, 5, 170, &v->cone, get_string(kMsgCone))) return 0;
    if (!dlg_get_double(dialog, kObliqueAngle, 0, 360, 0, &v->oblique_angle, get_string(kMsgObliqueAngle))) return 0;
    if (!dlg_get_double(dialog, kObliqueScale, 0, 1, 3, &v->oblique_scale, get_string(kMsgObliqueScale))) return 0;
    // In the order of the fields: 123, 124, 125, 126, 127, 128.
    for (int k = 0; k < 4; ++k) {
        const int item = kStepFields[k];
        // Only the unit in force is checked and stored: degrees from -360 to 360, or a length
        // within the x limits. The step's other value stays as it was.
        if (v->walk_angle_mode[k]) {
            if (!dlg_get_double(dialog, item, -360, 360, 3, &v->walk_angle[k], get_string(kMsgStepsRadial[k])))
                return 0;
        } else if (!dlg_get_length(dialog, item, lo_x, hi_x, &v->walk_distance[k], get_string(kMsgStepsLinear[k]))) {
            return 0;
        }
        // The forward field follows the second step of each point, so that errors are reported in
        // the order the user sees the fields.
        if (k == 1 || k == 3) {
            const int f = k == 1 ? 0 : 1;
            if (!dlg_get_length(dialog, kForwardFields[f], lo_x, hi_x, &v->walk_forward[f], get_string(kMsgForward[f])))
                return 0;
        }
    }
    return 1;
}

INT_PTR CALLBACK view3d_dlgproc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    // The view is looked up again for each message, so both branches that use it must cope with
    // there being none.
    krv* v = cur_krv;
    switch (message) {
        case WM_INITDIALOG:
            if (v == nullptr) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            init(dialog, v);
            return FALSE;  // the focus is set
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Returning TRUE keeps the default handling away, so this pair has to validate the
            // dialog; otherwise Windows would go on sending WM_PAINT.
            BeginPaint(dialog, &ps);
            EndPaint(dialog, &ps);
            return TRUE;
        }
        case WM_COMMAND: {
            const int item = LOWORD(wparam);
            if (v == nullptr) return FALSE;
            // Tested before the item ids, because edit fields report through the same message.
            // Only the six coordinates are taken at this point; the other fields wait for OK.
            if (HIWORD(wparam) == EN_KILLFOCUS) {
                if (item >= kStation && item <= kFocal + 2) take_coordinate(dialog, v, item);
                return TRUE;
            }
            if (item == kAdjust) {
                // The view's flag is what flips, and the check mark is then set from it, so the
                // two agree however the button draws itself.
                v->plane_adjust = v->plane_adjust ? 0 : 1;
                CheckDlgButton(dialog, kAdjust, v->plane_adjust ? BST_CHECKED : BST_UNCHECKED);
                enable_planes(dialog, v);
                return TRUE;
            }
            if (item >= kFirstRadio && item < kOrbitTurn) {
                // Item 118 gives k = 5 / 2 = 2 and an odd remainder, so step 2 changes to
                // distance. Its field, 126, is then filled with the stored length.
                const int k = (item - kFirstRadio) / 2;
                v->walk_angle_mode[k] = (item - kFirstRadio) % 2 == 0 ? 1 : 0;
                show_step(dialog, v, k);
                return TRUE;
            }
            if (item == kOrbitTurn || item == kOrbitRaise) {
                // 1 makes vertical pointer movement in the orbit turn the station about the focal
                // point, 0 makes it raise or lower the station.
                v->dynamic_mode = item == kOrbitTurn ? 1 : 0;
                return TRUE;
            }
            if (item == IDOK) {
                // A refused field keeps the dialog open for correction. The 1 passed on success is
                // what view3d_setup_command waits for.
                if (view3d_dlg_store(dialog)) EndDialog(dialog, 1);
                return TRUE;
            }
            if (item == IDCANCEL) {
                // Undoes the controls that wrote at once as well as values stored by an earlier,
                // refused OK.
                put_back(v, g_opened);
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

int32_t view3d_setup_command() {
    krv* v = cur_krv;
    if (v == nullptr) return -99;
    if (KroLaunchDialogBox(kDialogView3d) != 1) return 0;
    // The edited values take effect at once: the view is rebuilt from them.
    const double up_z[3] = {0, 0, 1}, up_y[3] = {0, 1, 0};
    // With equal x and y the line of sight is vertical and z cannot be up, so y is used. The test
    // reads the edited points, and the up vector is stored only if the look succeeds.
    const bool plan = v->eye[0] == v->focal[0] && v->eye[1] == v->focal[1];
    if (view_look_at(v->eye, v->focal, plan ? up_y : up_z, 0) == 0) std::memcpy(v->up, plan ? up_y : up_z, sizeof v->up);
    // Read before projection is overwritten below, since it is the kind to be set again.
    const int16_t kind = v->projection;
    if (kind == 1) {
        v->projection = -1;  // so that the matrix is made afresh
    }
    view_set_projection_kind(kind, 1);
    redraw_views(1);
    return 0;
}

// ---- ROTATE_VIEW ------------------------------------------------------------------------------

namespace {
// Degrees about x, y and z. They stay after the dialog closes, so the next Rotate starts from the
// last accepted values.
double g_angles[3] = {0, 0, 90};
double g_angles_opened[3] = {0, 0, 90};
}  // namespace

void rotate_view_angles(double out[3]) { std::memcpy(out, g_angles, sizeof g_angles); }
// Sets the angles without the -360 to 360 check that the dialog's fields go through.
void rotate_view_set_angles(const double angles[3]) { std::memcpy(g_angles, angles, sizeof g_angles); }

// Reads and checks the three angles: 1 when all are valid.
int rotate_view_read_fields(HWND dialog) {
    // The fields are read into a local array and copied together, so a bad third angle leaves all
    // the current ones as they were.
    double a[3];
    for (int i = 0; i < 3; ++i)
        if (!dlg_get_double(dialog, 101 + i, -360, 360, 3, &a[i], get_string(kMsgRotate + i))) return 0;
    std::memcpy(g_angles, a, sizeof a);
    return 1;
}

INT_PTR CALLBACK rotate_view_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // Kept for Cancel, so that the angles in force on opening come back even if they were
            // set anew while the dialog was open.
            std::memcpy(g_angles_opened, g_angles, sizeof g_angles);
            for (int i = 0; i < 3; ++i) dlg_set_double(dialog, 101 + i, g_angles[i], 3);
            center_dialog(dialog);
            // The focus is set by hand, so FALSE is returned to stop Windows from choosing a
            // control itself.
            SetFocus(GetDlgItem(dialog, 101));
            return FALSE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(dialog, &ps);
            EndPaint(dialog, &ps);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                // The 1 is what makes the rotate command turn the view; Cancel's 0 ends that
                // command.
                if (rotate_view_read_fields(dialog)) EndDialog(dialog, 1);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                std::memcpy(g_angles, g_angles_opened, sizeof g_angles);
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

namespace {
// The dialogs macros open by number.
const dialog_number_fill dialog_63_fill{63, view3d_dlgproc};
// Ties the number to its dialog procedure. 63 and 78 must stay equal to the numbers the commands
// launch, kDialogView3d and kDialogRotateView.
const dialog_number_fill dialog_78_fill{78, rotate_view_Dlg};
}  // namespace
