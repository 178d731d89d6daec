// Settings accessors: each reads or writes a field of the current drawing's settings
// (or the template of new drawings when no drawing is open), mapping the interface's
// codes to the settings' own where they differ.
#include "api/api_settings.h"

#include <cstring>

#include "display/redraw.h"
#include "display/view_state.h"
#include "core/drawing_records.h"
#include "core/number_entry.h"
#include "core/status.h"
#include "input/rubber_band.h"
#include "input/snap.h"
#include "kro_constants.h"

namespace {

// The choice is made anew on every call, so a setter run with no drawing open changes the
// template. The result is never null, which is why the accessors use it unchecked.
settings_record* s() { return cur_settings != nullptr ? cur_settings : &settings_template; }

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// Interface snap code -> 2D and 3D codes.
constexpr int16_t kSnap2d[17] = {0, 1, 7, 2, 3, 8, 5, 4, 6, 9, 10, 11, 12, 13, 14, 15, 16};
// Code 6 and the codes from 8 up have no 3D code of their own and map to 0, the same as code 0. A
// search from the low end therefore answers 0 for them.
constexpr int16_t kSnap3d[17] = {0, 1, 5, 2, 3, 6, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Indexed by the stored unit type, 1 to 7. Entry 0 only keeps the indexes aligned, and both unit
// accessors leave it out.
constexpr int16_t kUnitCodes[8] = {0, KRO_FTIN, KRO_INCH, KRO_FOOT, KRO_METER, KRO_CMETER, KRO_MMETER, KRO_UNIT};

// Copies a name of at most `longest` characters into a settings text; false for a
// missing or longer name.
template <size_t N>
bool store_name(char (&field)[N], const char* name, size_t longest) {
    // A refusal leaves the field as it was, because all checks come before the first write.
    if (name == nullptr) return false;
    // Looks at most one character past the limit, which is enough to notice a name that is too
    // long: with longest 8, a ninth character gives length 9 and the name is refused.
    const size_t length = strnlen(name, longest + 1);
    if (length > longest || length >= N) return false;
    std::memcpy(field, name, length);
    // Clearing the rest terminates the text and removes the tail of a longer earlier name. At
    // least one byte is left for it, since length is below N.
    std::memset(field + length, 0, N - length);
    return true;
}

// Copies a settings text into the caller's buffer of `size` bytes, always terminated.
template <size_t N>
void copy_name(char* target, const char (&field)[N], size_t size) {
    if (target == nullptr) return;
    // A field smaller than the buffer is read up to its own N bytes, so one without a terminator
    // is not overrun; otherwise size - 1 characters at most are taken. A 9-byte field with size 9
    // gives up to 8 characters and the terminator.
    const size_t length = strnlen(field, N < size ? N : size - 1);
    std::memcpy(target, field, length);
    target[length] = '\0';
}

// Both limits are allowed. A NaN fails the comparisons and is refused, here and in angle_ok.
bool scale_ok(double v) { return v >= 0.001 && v <= 1000; }
bool angle_ok(double v) { return v >= 0 && v <= 360; }

// The range check shared by many 16-bit setters. Both ends are allowed, and a value outside is
// refused, not moved to the nearest limit, with the field left unchanged.
int16_t set_in(int16_t* field, int16_t value, int16_t low, int16_t high) {
    if (value < low || value > high) return kError;
    *field = value;
    return kOk;
}

}  // namespace

extern "C" {

int16_t KroGetCurColor() { return s()->current_color; }
int16_t KroSetCurColor(int16_t colour) {
    const int16_t r = set_in(&s()->current_color, colour, 1, 255);
    if (r == kOk) status_color();
    return r;
}

int16_t KroGetActLayer() { return s()->active_layer; }
int16_t KroSetActLayer(int16_t layer) {
    const int16_t count = cur_krd != nullptr ? cur_krd->layer_count : krd_template.layer_count;
    // Layer 0 cannot be made active, and the count itself is already out of range: with a count of
    // 256 the layers 1 to 255 are accepted.
    const int16_t r = set_in(&s()->active_layer, layer, 1, static_cast<int16_t>(count - 1));
    // With no drawing open it was the template that changed, so the layer status is left alone.
    if (r == kOk && cur_krd != nullptr) status_layer();
    return r;
}

int16_t KroGetStyle() { return s()->current_style; }
int16_t KroSetStyle(int16_t style) { return set_in(&s()->current_style, style, 0, 15); }

int16_t KroGetWeight() { return s()->current_weight; }
int16_t KroSetWeight(int16_t weight) { return set_in(&s()->current_weight, weight, 0, 127); }

int16_t KroGetSnapMode() {
    // In 2D, automatic snap is a flag of its own that overrides the stored mode. It is given the
    // code 16, which the last entry of kSnap2d matches.
    const int16_t code = app->mode_3d ? s()->snap3d_mode : (app->auto_snap ? int16_t{16} : s()->snap_mode);
    // Turns the stored code back into the interface's by searching the table, and the first match
    // wins. A stored 2D code 7 answers 2, and a 3D code 0 answers 0.
    for (int16_t i = 0; i <= 16; ++i)
        if ((app->mode_3d ? kSnap3d[i] : kSnap2d[i]) == code) return i;
    return 0;
}

int16_t KroSetSnapMode(int16_t mode) {
    if (mode < 0 || mode > 16) return kError;
    // Both codes are stored whichever mode is active, so a choice without a 3D code resets the 3D
    // snap to 0: mode 6 stores 5 for 2D and 0 for 3D.
    s()->snap_mode = kSnap2d[mode];
    s()->snap3d_mode = kSnap3d[mode];
    // Any mode other than 16 switches automatic snap off; otherwise the getter would go on
    // answering 16 in 2D.
    app->auto_snap = mode == 16 ? 1 : 0;
    snap_history_push(kSnap2d[mode]);
    status_snap();
    return kOk;
}

int16_t KroGet3DSnapMode() {
    // Only codes 0 to 7 exist here, without 6, as in the setter. A stored 5 answers 2.
    for (int16_t i = 0; i <= 7; ++i)
        if (kSnap3d[i] == s()->snap3d_mode && (i != 6)) return i;
    return 0;
}

int16_t KroSet3DSnapMode(int16_t mode) {
    if (mode < 0 || mode > 7 || mode == 6) return kError;
    // The 2D mode and automatic snap are left alone, unlike in KroSetSnapMode.
    s()->snap3d_mode = kSnap3d[mode];
    status_snap();
    return kOk;
}

void KroGetSnapAngle(double* angle) {
    // The angle is stored as a whole number of tenths of a degree, so 225 is read as 22.5.
    if (angle != nullptr) *angle = s()->snap_angle / 10.0;
}

int16_t KroSetSnapAngle(double angle) {
    // The negated form also refuses a NaN, which would fail both comparisons. 360 is accepted and
    // kept as 3600, not folded to 0.
    if (!(angle >= 0 && angle <= 360)) return kError;
    // The cast drops what is finer than a tenth: 22.59 is stored as 225.
    s()->snap_angle = static_cast<int16_t>(angle * 10);
    status_angle();
    return kOk;
}

// The field coord_system holds two choices in one value. Values 0 and 1 belong to system 0 and
// values 2 and 3 to system 1, while 1 and 2 have units 1 and 0 and 3 have units 0.
int16_t KroGetCoordSys() { return s()->coord_system >= 2 ? 1 : 0; }
int16_t KroSetCoordSys(int16_t system) {
    int16_t& m = s()->coord_system;
    // Changing the system keeps the units: 0 and 3 change into each other, as do 1 and 2. A value
    // already in the wanted system stays.
    if (system == 1) m = m == 0 ? int16_t{3} : m == 1 ? int16_t{2} : m;
    else if (system == 0) m = m == 3 ? int16_t{0} : m == 2 ? int16_t{1} : m;
    else return kError;
    status_coordmode();
    return kOk;
}

int16_t KroGetCoordUnits() {
    // In 3D the units have a field of their own; in 2D they are read out of coord_system.
    if (app->mode_3d) return s()->coord_units;
    return s()->coord_system == 1 || s()->coord_system == 2 ? 1 : 0;
}
int16_t KroSetCoordUnits(int16_t units) {
    if (app->mode_3d) {
        // In 3D any value other than 1 is taken as 0, whereas the 2D branch refuses values other
        // than 0 and 1.
        s()->coord_units = units == 1 ? 1 : 0;
        status_coordmode();
        return kOk;
    }
    int16_t& m = s()->coord_system;
    // Changing the units keeps the system: from 3, units 1 gives 2, and units 0 then leads back to
    // 3.
    if (units == 1) m = m == 0 ? int16_t{1} : m == 3 ? int16_t{2} : m;
    else if (units == 0) m = m == 1 ? int16_t{0} : m == 2 ? int16_t{3} : m;
    else return kError;
    status_coordmode();
    return kOk;
}

int16_t KroGetGridLock() { return static_cast<int16_t>(s()->grid_lock ? KRO_ON : KRO_OFF); }
int16_t KroSetGridLock(int16_t lock) {
    // Only the two named values are taken; another nonzero number is refused and does not count as
    // on.
    if (lock != KRO_ON && lock != KRO_OFF) return kError;
    s()->grid_lock = lock == KRO_ON ? 1 : 0;
    status_refresh_all();
    return kOk;
}

int16_t KroGetGridColor() { return s()->grid_color; }
int16_t KroSetGridColor(int16_t colour) {
    const int16_t r = set_in(&s()->grid_color, colour, 1, 255);
    // Open views show the old colour until they are redrawn. Without a current view there is
    // nothing to bring up to date.
    if (r == kOk && cur_krv != nullptr) redraw_views(0);
    return r;
}

int16_t KroGetCursorColor() { return s()->cursor_color; }
int16_t KroSetCursorColor(int16_t colour) {
    if (colour < 1 || colour > 255) return kError;
    // The cursor is erased in its old colour first.
    if (cur_krd != nullptr) cursor_draw(cur_krd->last_cursor_x, cur_krd->last_cursor_y, 0);
    s()->cursor_color = colour;
    return kOk;
}

int16_t KroGetUnitType() {
    const int16_t t = s()->unit_type;
    // A stored type outside 1 to 7 answers KRO_ERROR and never reaches the table as an index.
    return t >= 1 && t <= 7 ? kUnitCodes[t] : kError;
}
int16_t KroSetUnitType(int16_t type) {
    // The stored type is the position in the table, so KRO_METER is kept as 4. Reordering
    // kUnitCodes would change the meaning of values already stored.
    for (int16_t i = 1; i <= 7; ++i)
        if (kUnitCodes[i] == type) {
            s()->unit_type = i;
            return kOk;
        }
    return kError;
}

int16_t KroGetScaledUnits() { return static_cast<int16_t>(lengths_decimal(s()) ? KRO_DECIMAL : KRO_FRACTIONAL); }
int16_t KroSetScaledUnits(int16_t form) {
    // The stored forms are 1 for fractional and 2 for decimal, and other codes leave the setting
    // unchanged.
    if (form == KRO_FRACTIONAL) s()->scaled_units = 1;
    else if (form == KRO_DECIMAL) s()->scaled_units = 2;
    else return kError;
    return kOk;
}

int16_t KroGetDispPrecision() { return static_cast<int16_t>(s()->display_precision); }
int16_t KroSetDispPrecision(int16_t decimals) {
    if (decimals < 0 || decimals > 10) return kError;
    s()->display_precision = decimals;
    return kOk;
}

int16_t KroGetDispDenom() { return static_cast<int16_t>(s()->display_denominator); }
int16_t KroSetDispDenom(int16_t denominator) {
    if (denominator < 1 || denominator > 1024) return kError;
    s()->display_denominator = denominator;
    return kOk;
}

int32_t KroGetPntsPerUnit() { return s()->points_per_unit; }
int16_t KroSetPntsPerUnit(int32_t points) {
    // The upper limit is the drawing's own max_x, so the same number can be accepted in one
    // drawing and refused in another. With no drawing open the template's limit applies.
    const int32_t max = cur_krd != nullptr ? cur_krd->max_x : krd_template.max_x;
    if (points < 1 || points > max) return kError;
    s()->points_per_unit = points;
    return kOk;
}

// Stored one higher than the interface's code: formats 0 to 2 are kept as 1 to 3.
int16_t KroGetDisplayFormat() { return static_cast<int16_t>(s()->display_format - 1); }
int16_t KroSetDisplayFormat(int16_t format) {
    if (format < 0 || format > 2) return kError;
    s()->display_format = static_cast<int16_t>(format + 1);
    status_refresh_all();
    return kOk;
}

int16_t KroGetUnitDisplay() { return static_cast<int16_t>(s()->unit_display ? KRO_ON : KRO_OFF); }
int16_t KroSetUnitDisplay(int16_t on) {
    if (on != KRO_ON && on != KRO_OFF) return kError;
    s()->unit_display = on == KRO_ON ? 1 : 0;
    status_refresh_all();
    return kOk;
}

int16_t KroGetNumberEllipsePoints() { return s()->ellipse_points; }
int16_t KroSetNumberEllipsePoints(int16_t points) { return set_in(&s()->ellipse_points, points, 6, 30); }

int32_t KroGetFilletRadius() { return s()->fillet_radius; }
int16_t KroSetFilletRadius(int32_t radius) {
    // Zero is a valid radius, and so is the upper limit itself.
    if (radius < 0 || radius > 500000000) return kError;
    s()->fillet_radius = radius;
    return kOk;
}

int16_t KroGetLibNum() { return s()->symbol_folder; }
int16_t KroSetLibNum(int16_t library) { return set_in(&s()->symbol_folder, library, 0, 15); }

int16_t KroGetTextType() { return s()->text_type; }
int16_t KroSetTextType(int16_t type) { return set_in(&s()->text_type, type, 0, 1); }

int16_t KroGetNodeType(int16_t* type) {
    if (type == nullptr) return kError;
    *type = s()->node_type;
    return kOk;
}
int16_t KroSetNodeType(int16_t type) { return set_in(&s()->node_type, type, 0, 3); }

int16_t KroGetNodeSize(int16_t* size) {
    if (size == nullptr) return kError;
    *size = s()->node_size;
    return kOk;
}
int16_t KroSetNodeSize(int16_t size) {
    s()->node_size = size;
    return kOk;
}

int32_t KroGet2lineSeparation() { return s()->two_line_separation; }
int16_t KroSet2lineSeparation(int32_t separation) {
    if (separation < 0 || separation > 500000000) return kError;
    s()->two_line_separation = separation;
    status_separation();
    return kOk;
}

// Interface 0, 1, 2 are stored as 4, 5, 3.
int16_t KroGet2lineJustification() {
    // The inverse of kStored in the setter, so the two must be changed together. A stored value
    // outside 3 to 5 answers KRO_ERROR.
    switch (s()->two_line_justification) {
        case 4: return 0;
        case 5: return 1;
        case 3: return 2;
        default: return kError;
    }
}
int16_t KroSet2lineJustification(int16_t justification) {
    constexpr int16_t kStored[3] = {4, 5, 3};
    if (justification < 0 || justification > 2) return kError;
    s()->two_line_justification = kStored[justification];
    return kOk;
}

int32_t KroGetBuildingGridBubbleSize() { return s()->bubble_size; }
int16_t KroSetBuildingGridBubbleSize(int32_t size) {
    const int32_t max = cur_krd != nullptr ? cur_krd->max_x : krd_template.max_x;
    // The smallest size follows the current text height: at a height of 100, a size of 149 is
    // refused and 150 is accepted. The height must therefore be set before the bubble size.
    if (size < 1.5 * s()->text_height || size > max) return kError;
    s()->bubble_size = size;
    return kOk;
}

int16_t KroGetMinimumPixelHeight() { return s()->min_pixel_height; }
int16_t KroSetMinimumPixelHeight(int16_t height) { return set_in(&s()->min_pixel_height, height, 6, INT16_MAX); }

int16_t KroGetPlotterArcGeneration() { return s()->plot_arc_generation; }
int16_t KroSetPlotterArcGeneration(int16_t tenths) { return set_in(&s()->plot_arc_generation, tenths, 0, 180); }
int16_t KroGetScreenArcGeneration() { return s()->screen_arc_generation; }
int16_t KroSetScreenArcGeneration(int16_t tenths) { return set_in(&s()->screen_arc_generation, tenths, 0, 180); }

int16_t KroGetAssignAttributes() { return static_cast<int16_t>(s()->assign_attributes ? KRO_ON : KRO_OFF); }
int16_t KroSetAssignAttributes(int16_t on) {
    if (on != KRO_ON && on != KRO_OFF) return kError;
    s()->assign_attributes = on == KRO_ON ? 1 : 0;
    return kOk;
}

// Four 16-bit settings and a 32-bit one; both line spacings are the one setting.
void KroGetTextureInfo(KRO_TEXTURE_INFO* info) {
    if (info == nullptr) return;
    const int16_t* t = s()->texture_settings;
    info->spaceing = t[0];
    info->lspaceing = t[1];
    info->angle = t[2];
    info->scale = t[3];
    // Reads the same entry as lspaceing, so the caller sees equal values in both members.
    info->aspacing = t[1];
    info->alspacing = s()->texture_value;
}
void KroSetTextureInfo(const KRO_TEXTURE_INFO* info) {
    if (info == nullptr) return;
    int16_t* t = s()->texture_settings;
    // Only 1 switches this entry on; every other value is stored as 0.
    t[0] = info->spaceing == 1 ? 1 : 0;
    t[1] = info->lspaceing;
    t[2] = info->angle;
    t[3] = info->scale;
    // Written after lspaceing into the same entry, so aspacing decides: with lspaceing 5 and
    // aspacing 8 the setting becomes 8. A caller has to fill aspacing even when only the other
    // member matters to it.
    t[1] = info->aspacing;
    // A row spacing below 0 has no meaning (rows never end): the current one stays.
    if (info->alspacing >= 0) s()->texture_value = info->alspacing;
}

int16_t KroGetGrids(int32_t* x, int32_t* y, int16_t slot) {
    // Slots count from 0, so the last one is KRO_NUMGRIDS - 1. Neither output is touched when the
    // call is refused.
    if (x == nullptr || y == nullptr || slot < 0 || slot >= KRO_NUMGRIDS) return kError;
    *x = s()->grid2d_presets[slot][0];
    *y = s()->grid2d_presets[slot][1];
    return kOk;
}
int16_t KroSetGrids(int32_t x, int32_t y, int16_t slot) {
    if (slot < 0 || slot >= KRO_NUMGRIDS) return kError;
    s()->grid2d_presets[slot][0] = x;
    s()->grid2d_presets[slot][1] = y;
    return kOk;
}

int16_t KroGetGridColor3D() { return s()->grid3d_color; }
int16_t KroSetGridColor3D(int16_t colour) {
    const int16_t r = set_in(&s()->grid3d_color, colour, 1, 255);
    if (r == kOk && cur_krv != nullptr) redraw_views(0);
    return r;
}

// The stored codes 2 and 5 are the positions of these units in kUnitCodes. Anything other than 2
// is reported as KRO_CMETER.
int16_t KroGetPaperUnit() { return static_cast<int16_t>(s()->paper_units == 2 ? KRO_INCH : KRO_CMETER); }
int16_t KroSetPaperUnit(int16_t unit) {
    if (unit == KRO_INCH) s()->paper_units = 2;
    else if (unit == KRO_CMETER) s()->paper_units = 5;
    else return kError;
    return kOk;
}

void KroGetDwgScale(double* scale) {
    if (scale != nullptr) *scale = s()->drawing_scale;
}
int16_t KroSetDwgScale(double scale) {
    const int32_t max = cur_krd != nullptr ? cur_krd->max_x : krd_template.max_x;
    // Both limits are excluded here, while KroSetPntsPerUnit accepts its maximum. The negated form
    // also refuses a NaN.
    if (!(scale > 0 && scale < max)) return kError;
    s()->drawing_scale = scale;
    status_scale();
    return kOk;
}

void KroGetCursorPosition(KRO_DD_POINT* point) {
    if (point == nullptr) return;
    point->x = s()->cursor_position[0];
    point->y = s()->cursor_position[1];
}

void KroGetLast3DPoint(KRO_DDD_POINT* point) {
    if (point == nullptr) return;
    point->x = s()->last_3d_point[0];
    point->y = s()->last_3d_point[1];
    point->z = s()->last_3d_point[2];
}

int16_t KroGetFaceType() { return s()->face_type; }
// Relies on KRO_FACE_OPAQUE being the lowest and KRO_FACE_CLEAR the highest of the face codes.
int16_t KroSetFaceType(int16_t type) { return set_in(&s()->face_type, type, KRO_FACE_OPAQUE, KRO_FACE_CLEAR); }

int16_t KroGetTrackMode() { return s()->track_mode; }
int16_t KroSetTrackMode(int16_t mode) {
    const int16_t r = set_in(&s()->track_mode, mode, KRO_TRACK_ALLMODES, KRO_TRACK_PROJECTED);
    if (r == kOk) status_refresh_all();
    return r;
}

int16_t KroSymbolsExist() { return static_cast<int16_t>(s()->symbols_exist ? KRO_TRUE : KRO_FALSE); }
int16_t KroGetSymSave() { return static_cast<int16_t>(s()->symbol_save ? KRO_TRUE : KRO_FALSE); }
// Nothing is refused: every value other than KRO_TRUE switches the setting off.
void KroSetSymSave(int16_t save) { s()->symbol_save = save == KRO_TRUE ? 1 : 0; }

int16_t KroGetSingleDb() { return s()->single_db; }
void KroSetSingleDb(int16_t single) {
    // Other values are dropped without notice, since the function has no result to report them
    // with.
    if (single == KRO_TRUE || single == KRO_FALSE) s()->single_db = single;
}

void KroDbSetKeyLength(int16_t length) { s()->db_key_length = length; }

int16_t KroDbGetKeyAssignmentMode() { return s()->db_key_assignment; }
int16_t KroDbSetKeyAssignmentMode(int16_t mode) { return set_in(&s()->db_key_assignment, mode, 0, 2); }
int16_t KroDbGetScreenMode() { return s()->db_screen_mode; }
int16_t KroDbSetScreenMode(int16_t mode) { return set_in(&s()->db_screen_mode, mode, 0, 1); }
int32_t KroDbGetMachineIndex() { return s()->db_machine_index; }
void KroDbSetMachineIndex(int32_t index) { s()->db_machine_index = index; }

void KroGetSymInfo(KRO_SYM_INFO* info) {
    if (info == nullptr) return;
    const settings_record* r = s();
    info->scale_2d_x = r->symbol_scale_2d[0];
    info->scale_2d_y = r->symbol_scale_2d[1];
    info->rot_2d = r->symbol_rotation_2d;
    info->scale_3d_x = r->symbol_scale_3d[0];
    info->scale_3d_y = r->symbol_scale_3d[1];
    info->scale_3d_z = r->symbol_scale_3d[2];
    info->rot_3d_x = r->symbol_rotation_3d[0];
    info->rot_3d_y = r->symbol_rotation_3d[1];
    info->rot_3d_z = r->symbol_rotation_3d[2];
}

int16_t KroSetSymInfo(int16_t mode, const KRO_SYM_INFO* info) {
    if (info == nullptr) return kError;
    // KRO_BOTH_MODES sets both flags. A part that was not asked for is neither checked nor stored,
    // so its members may hold anything.
    const bool two_d = mode == KRO_2D_MODE || mode == KRO_BOTH_MODES;
    const bool three_d = mode == KRO_3D_MODE || mode == KRO_BOTH_MODES;
    if (!two_d && !three_d) return kError;
    // Every part is checked before anything is stored, so a refusal changes nothing.
    if (two_d && !(scale_ok(info->scale_2d_x) && scale_ok(info->scale_2d_y) && angle_ok(info->rot_2d))) return kError;
    if (three_d && !(scale_ok(info->scale_3d_x) && scale_ok(info->scale_3d_y) && scale_ok(info->scale_3d_z) &&
                     angle_ok(info->rot_3d_x) && angle_ok(info->rot_3d_y) && angle_ok(info->rot_3d_z)))
        return kError;
    settings_record* r = s();
    if (two_d) {
        r->symbol_scale_2d[0] = info->scale_2d_x;
        r->symbol_scale_2d[1] = info->scale_2d_y;
        r->symbol_rotation_2d = info->rot_2d;
    }
    if (three_d) {
        r->symbol_scale_3d[0] = info->scale_3d_x;
        r->symbol_scale_3d[1] = info->scale_3d_y;
        r->symbol_scale_3d[2] = info->scale_3d_z;
        r->symbol_rotation_3d[0] = info->rot_3d_x;
        r->symbol_rotation_3d[1] = info->rot_3d_y;
        r->symbol_rotation_3d[2] = info->rot_3d_z;
    }
    status_refresh_all();  // the scale and rotation panes
    return kOk;
}

// ---- Names ---------------------------------------------------------------------------
// Line-style slot names hold 8 characters, font names 12, the data source 20; the
// caller's buffer is taken to be one byte longer.

int16_t KroGetLSName(char* name, int16_t slot) {
    if (name == nullptr || slot < 0 || slot > 15) return kError;
    copy_name(name, s()->line_style_names[slot], 9);
    return kOk;
}
int16_t KroSetLSName(const char* name, int16_t slot) {
    if (slot < 0 || slot > 15) return kError;
    return store_name(s()->line_style_names[slot], name, 8) ? kOk : kError;
}

int16_t KroGetFontName(char* name, int16_t slot) {
    if (name == nullptr || slot < 0 || slot > 4) return kError;
    copy_name(name, s()->font_names[slot], 13);
    return kOk;
}
int16_t KroSetFontName(const char* name, int16_t slot) {
    if (slot < 0 || slot > 4) return kError;
    return store_name(s()->font_names[slot], name, 12) ? kOk : kError;
}

void KroDbGetDataSource(char* name) { copy_name(name, s()->db_data_source, 21); }
int16_t KroDbSetDataSource(const char* name) { return store_name(s()->db_data_source, name, 20) ? kOk : kError; }

// The size passed is that of the settings field, so the caller's buffer must be at least as large
// as that field. The same holds for KroGetPpFname.
void KroDbGetLastKeyAssigned(char* key) { copy_name(key, s()->last_db_key, sizeof s()->last_db_key); }

void KroGetPpFname(char* name) { copy_name(name, s()->pp_file_name, sizeof s()->pp_file_name); }

// ---- Saved views and 3D grids ---------------------------------------------------------
// Views 1-9 are the slots the view commands store and recall as views 1-9.

int16_t KroGetSavedView(int16_t number, KRO_VIEW_INFO* info) {
    if (info == nullptr || number < 1 || number > 9) return kError;
    // Views count from 1 and slots from 0, so view 9 is slot 8.
    const view_slot2d v = view_slot2d_get(s(), number - 1);
    *info = KRO_VIEW_INFO{v.scale, v.min_x, v.min_y, v.max_x, v.max_y, v.centre_x, v.centre_y};
    return kOk;
}
int16_t KroSetSavedView(int16_t number, const KRO_VIEW_INFO* info) {
    if (info == nullptr || number < 1 || number > 9) return kError;
    // A recalled view needs a scale and a window with its corners in order.
    if (!(info->scale > 0) || info->x1 > info->x2 || info->y1 > info->y2) return kError;
    // The slot record has its own order, window first, then scale, then centre, whereas the
    // interface record starts with the scale.
    view_slot2d_set(s(), number - 1, view_slot2d{info->x1, info->y1, info->x2, info->y2, info->scale, info->cx, info->cy});
    return kOk;
}

int16_t KroGetSavedView3D(int16_t number, KRO_VIEW_INFO_3D* info) {
    if (info == nullptr || number < 1 || number > 9) return kError;
    const stored_view v = view_slot3d_get(s(), number - 1);
    *info = KRO_VIEW_INFO_3D{};
    info->projection = v.projection;
    info->eye = KRO_DDD_POINT{v.eye[0], v.eye[1], v.eye[2]};
    info->focal = KRO_DDD_POINT{v.focal[0], v.focal[1], v.focal[2]};
    info->headup = KRO_DOUBLE_DDD_POINT{v.up[0], v.up[1], v.up[2]};
    info->foreplane = v.fore_plane;
    info->backplane = v.back_plane;
    info->cone_of_vis = v.cone;
    info->plane_adj = v.plane_adjust;
    info->obliq_ang = v.oblique_angle;
    info->obliq_scale = v.oblique_scale;
    info->vport_scale = v.scale;
    info->cx = v.centre_x;
    info->cy = v.centre_y;
    return kOk;
}
int16_t KroSetSavedView3D(int16_t number, const KRO_VIEW_INFO_3D* info) {
    if (info == nullptr || number < 1 || number > 9) return kError;
    // The range test relies on the projection codes lying between KRO_PERSPECTIVE and KRO_OBLIQUE.
    // The negated scale test refuses zero, negative values and a NaN.
    if (info->projection < KRO_PERSPECTIVE || info->projection > KRO_OBLIQUE || !(info->vport_scale > 0)) return kError;
    // Starts from the view already in the slot, so any member that the interface record does not
    // carry keeps its stored value.
    stored_view v = view_slot3d_get(s(), number - 1);
    v.projection = info->projection;
    v.eye[0] = info->eye.x;
    v.eye[1] = info->eye.y;
    v.eye[2] = info->eye.z;
    v.focal[0] = info->focal.x;
    v.focal[1] = info->focal.y;
    v.focal[2] = info->focal.z;
    v.up[0] = info->headup.x;
    v.up[1] = info->headup.y;
    v.up[2] = info->headup.z;
    v.fore_plane = info->foreplane;
    v.back_plane = info->backplane;
    v.cone = info->cone_of_vis;
    v.plane_adjust = info->plane_adj;
    v.oblique_angle = info->obliq_ang;
    v.oblique_scale = info->obliq_scale;
    v.scale = info->vport_scale;
    v.centre_x = info->cx;
    v.centre_y = info->cy;
    // Only the local copy was changed so far; without this call the settings would keep the old
    // view.
    view_slot3d_set(s(), number - 1, v);
    return kOk;
}

int16_t KroGetGrids3D(int16_t slot, KRO_GRID_INFO_3D* info) {
    if (info == nullptr || slot < 0 || slot >= KRO_NUMGRIDS) return kError;
    const KRO_3DGRID& g = s()->grids3d[slot];
    *info = KRO_GRID_INFO_3D{g.origin, g.spacing, g.extent, g.minor_axis};
    return kOk;
}
int16_t KroSetGrids3D(int16_t slot, const KRO_GRID_INFO_3D* info) {
    if (info == nullptr || slot < 0 || slot >= KRO_NUMGRIDS) return kError;
    // A grid without a spacing on an axis could not be drawn or locked to.
    if (info->spacing.x <= 0 || info->spacing.y <= 0 || info->spacing.z <= 0) return kError;
    // A reference into the settings, so the assignments below take effect at once and need no
    // write back.
    KRO_3DGRID& g = s()->grids3d[slot];
    g.origin = info->origin;
    g.spacing = info->spacing;
    g.extent = info->extent;
    g.minor_axis = info->minor_axis;
    return kOk;
}

// ---- Shading and extrusion ------------------------------------------------------------
// The light vector lies in the first 24 bytes of the shade settings; their seven
// 16-bit values follow in the record's order.

void KroGetShadeInformation(KRO_SHADE_INFO* info) {
    if (info == nullptr) return;
    // Clears the whole record first, so that padding or a member not filled below does not hand
    // leftover bytes to the caller.
    std::memset(info, 0, sizeof *info);
    double light[3];
    // Copied as bytes, which works whatever type and alignment shade_long is declared with. The
    // setter must use the same layout of three doubles: x, y, z.
    std::memcpy(light, s()->shade_long, sizeof light);
    info->light = KRO_DOUBLE_DDD_POINT{light[0], light[1], light[2]};
    const int16_t* v = s()->shade_short;
    info->xres = v[0];
    info->yres = v[1];
    info->color_cnt = v[2];
    info->shade_cnt = v[3];
    info->min_light = v[4];
    info->range = v[5];
    info->background = v[6];
}
void KroSetShadeInformation(const KRO_SHADE_INFO* info) {
    if (info == nullptr) return;
    const double light[3] = {info->light.x, info->light.y, info->light.z};
    std::memcpy(s()->shade_long, light, sizeof light);
    int16_t* v = s()->shade_short;
    v[0] = info->xres;
    v[1] = info->yres;
    v[2] = info->color_cnt;
    v[3] = info->shade_cnt;
    v[4] = info->min_light;
    // Only 90 and 180 are kept; another value becomes 180, so 45 is read back as 180. The function
    // has no result with which to refuse it.
    v[5] = info->range == 90 || info->range == 180 ? info->range : int16_t{180};
    v[6] = info->background;
}

void KroGetExtrusionInformation(KRO_EXTRUDE_INFO* info) {
    if (info == nullptr) return;
    // Any nonzero switch is reported as 1, so what is read here can be passed back to the setter,
    // which takes only 0 and 1.
    info->extrude_type = s()->extrusion_switch != 0 ? 1 : 0;
    info->base_elevation = s()->extrusion[0];
    info->top_elevation = s()->extrusion[1];
    info->extrude_chord = s()->extrusion_value;
    info->facetype = s()->face_type;
}
int16_t KroSetExtrusionInformation(const KRO_EXTRUDE_INFO* info) {
    // Everything is checked before anything is stored.
    if (info == nullptr || (info->extrude_type != 0 && info->extrude_type != 1)) return kError;
    // Equal elevations pass; only a top below the base is refused.
    if (info->top_elevation < info->base_elevation) return kError;
    if (info->facetype < KRO_FACE_OPAQUE || info->facetype > KRO_FACE_CLEAR) return kError;
    s()->extrusion_switch = info->extrude_type;
    s()->extrusion[0] = info->base_elevation;
    s()->extrusion[1] = info->top_elevation;
    s()->extrusion_value = info->extrude_chord;
    // This is the same field that KroSetFaceType writes, so setting the extrusion also changes the
    // general face type.
    s()->face_type = info->facetype;
    return kOk;
}

}  // extern "C"
