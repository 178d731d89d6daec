// The view commands' shared state: the slot areas of the settings record, the stored
// 3D view, the last view, the other mode's window, the pending view and recording.
#include "display/view_state.h"

#include <cstring>

#include "core/recording.h"
#include "display/redraw.h"
#include "display/view3d_orient.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "geometry/data_records.h"
#include "core/number_entry.h"
#include "strings_lib.h"
#include "win32.h"

namespace {

// Moves view settings between the current view, byte areas with a fixed little-endian layout, and
// macro recordings. Stored 3D views and 2D slots go through the same byte helpers, so each reader
// and its writer must agree on every offset. The 3D part copies parameters to and from a
// stored_view and keeps one previous view inside the view record itself. The recording part turns
// commands, points and values into lines built from numbered string templates, and writes nothing
// unless a macro is being recorded. Functions that work on the current view use cur_krv directly,
// so a view must be current first.
void put_double(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}
// Assembles the value byte by byte, so the result depends neither on the host's byte order nor on
// the alignment of p.
double get_double(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t{p[i]} << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

uint8_t* settings_bytes(settings_record* s) { return reinterpret_cast<uint8_t*>(s); }
const uint8_t* settings_bytes(const settings_record* s) { return reinterpret_cast<const uint8_t*>(s); }

// Each point owns three consecutive templates, one per axis: absolute index 2 with axis 2 gives 71
// + 6 + 2 = 79, relative index 1 with axis 0 gives 80 + 3 = 83. An index of 3 would run from the
// absolute templates into the relative ones (71 + 9 = 80), so three points are the limit. Relative
// values are measured from start for every point, not from the point before.
void write_point_lines(int index, const int32_t p[3], bool with_z, bool relative, const int32_t start[3]) {
    // Templates: absolute c1 71-73, c2 74-76, c3 77-79; relative c1 80-82 ...
    const int32_t base = (relative ? 80 : 71) + 3 * index;
    char line[160];
    for (int axis = 0; axis < (with_z ? 3 : 2); ++axis) {
        const int32_t value = relative ? p[axis] - start[axis] : p[axis];
        if (kr::format_macro_line(line, sizeof line, get_macro_string(base + axis), {value}) > 0)
            macro_write_line(line);
    }
}

}  // namespace

// ---- The stored 3D view ---------------------------------------------------------------

stored_view stored_view_read(const uint8_t* b) {
    // The offsets are the stored format: the doubles fill bytes 0 to 47, the 32-bit values 48 to
    // 87 and the 16-bit ones 88 to 95. A change here needs the same change in stored_view_write,
    // and alters how existing stored views are read.
    stored_view v{};
    v.scale = get_double(b);
    for (int i = 0; i < 3; ++i) v.up[i] = get_double(b + 8 + 8 * i);
    v.oblique_angle = get_double(b + 32);
    v.oblique_scale = get_double(b + 40);
    v.centre_x = get_le32(b + 48);
    v.centre_y = get_le32(b + 52);
    for (int i = 0; i < 3; ++i) v.eye[i] = get_le32(b + 56 + 4 * i);
    for (int i = 0; i < 3; ++i) v.focal[i] = get_le32(b + 68 + 4 * i);
    v.fore_plane = get_le32(b + 80);
    v.back_plane = get_le32(b + 84);
    v.projection = get_le16(b + 88);
    v.cone = get_le16(b + 90);
    v.plane_adjust = get_le16(b + 92);
    v.unused = get_le16(b + 94);
    return v;
}

void stored_view_write(const stored_view& v, uint8_t* b) {
    put_double(b, v.scale);
    for (int i = 0; i < 3; ++i) put_double(b + 8 + 8 * i, v.up[i]);
    put_double(b + 32, v.oblique_angle);
    put_double(b + 40, v.oblique_scale);
    put_le32(b + 48, v.centre_x);
    put_le32(b + 52, v.centre_y);
    for (int i = 0; i < 3; ++i) put_le32(b + 56 + 4 * i, v.eye[i]);
    for (int i = 0; i < 3; ++i) put_le32(b + 68 + 4 * i, v.focal[i]);
    put_le32(b + 80, v.fore_plane);
    put_le32(b + 84, v.back_plane);
    put_le16(b + 88, v.projection);
    put_le16(b + 90, v.cone);
    put_le16(b + 92, v.plane_adjust);
}

// ---- Slots ------------------------------------------------------------------------------

view_slot2d view_slot2d_get(const settings_record* s, int slot) {
    // A 2D slot is split over two areas, each with 16 bytes per slot: the window's four integers
    // in one, the scale and centre in the other. Slots count from 0, so slot 2 starts 32 bytes
    // into both.
    const uint8_t* w = settings_bytes(s) + kSlot2dWindows + 16 * slot;
    const uint8_t* c = settings_bytes(s) + kSlot2dScales + 16 * slot;
    return view_slot2d{get_le32(w),      get_le32(w + 4), get_le32(w + 8),     get_le32(w + 12),
                       get_double(c), get_le32(c + 8), get_le32(c + 12)};
}

void view_slot2d_set(settings_record* s, int slot, const view_slot2d& v) {
    uint8_t* w = settings_bytes(s) + kSlot2dWindows + 16 * slot;
    uint8_t* c = settings_bytes(s) + kSlot2dScales + 16 * slot;
    put_le32(w, v.min_x);
    put_le32(w + 4, v.min_y);
    put_le32(w + 8, v.max_x);
    put_le32(w + 12, v.max_y);
    put_double(c, v.scale);
    put_le32(c + 8, v.centre_x);
    put_le32(c + 12, v.centre_y);
}

// Only x is tested, so an area of zero bytes reads as undefined, and so does a window whose x runs
// from 0 to 0 whatever its y range is.
bool view_slot2d_defined(const view_slot2d& v) { return v.min_x != 0 || v.max_x != 0; }

stored_view view_slot3d_get(const settings_record* s, int slot) {
    return stored_view_read(settings_bytes(s) + kSlot3dViews + kStoredViewSize * slot);
}

void view_slot3d_set(settings_record* s, int slot, const stored_view& v) {
    stored_view_write(v, settings_bytes(s) + kSlot3dViews + kStoredViewSize * slot);
}

// ---- The 3D view ---------------------------------------------------------------------------

void view3d_params_get(stored_view* out) {
    const krv* v = cur_krv;
    std::memcpy(out->eye, v->eye, sizeof out->eye);
    std::memcpy(out->focal, v->focal, sizeof out->focal);
    std::memcpy(out->up, v->up, sizeof out->up);
    out->projection = v->projection;
    out->scale = v->scale;
    out->centre_x = v->centre_x;
    out->centre_y = v->centre_y;
    // Kinds other than 0 and 2 have no extra fields, so for them the caller's record keeps
    // whatever it held in both groups; it should be filled before the call.
    if (v->projection == 0) {
        out->fore_plane = v->fore_plane;
        out->back_plane = v->back_plane;
        out->cone = v->cone;
        out->plane_adjust = v->plane_adjust;
    } else if (v->projection == 2) {
        out->oblique_angle = v->oblique_angle;
        out->oblique_scale = v->oblique_scale;
    }
}

void view3d_params_set(const stored_view& s) {
    krv* v = cur_krv;
    std::memcpy(v->eye, s.eye, sizeof v->eye);
    std::memcpy(v->focal, s.focal, sizeof v->focal);
    std::memcpy(v->up, s.up, sizeof v->up);
    // The kind in the stored view, not the one the view has now, picks the fields to copy. The
    // view's fields for the other kinds stay as they are.
    if (s.projection == 0) {
        v->fore_plane = s.fore_plane;
        v->back_plane = s.back_plane;
        v->cone = s.cone;
        v->plane_adjust = s.plane_adjust;
    } else if (s.projection == 2) {
        v->oblique_angle = s.oblique_angle;
        v->oblique_scale = s.oblique_scale;
    }
    // The view's own arrays are passed, so the eye, focal point and up vector must have been
    // copied in by now.
    view_look_at(v->eye, v->focal, v->up, 0);
    view_set_projection_kind(s.projection, 1);
    view_set_scale_centre(s.scale, s.centre_x, s.centre_y);
}

void view3d_save_previous() {
    // The old record is read first because view3d_params_get fills only the fields of the current
    // projection kind. Saving a kind 2 view over a kind 0 one thus keeps the earlier planes and
    // cone instead of writing zeros over them.
    stored_view previous = stored_view_read(cur_krv->previous_3d);
    view3d_params_get(&previous);
    stored_view_write(previous, cur_krv->previous_3d);
}

void view3d_restore_previous() {
    const stored_view previous = stored_view_read(cur_krv->previous_3d);
    // A scale of zero means that no previous view has been kept; the current view is then neither
    // changed nor redrawn.
    if (previous.scale == 0) return;
    view3d_params_set(previous);
    redraw_views(0);
}

// ---- Last view and other mode --------------------------------------------------------------

void view_save_last() {
    krv* v = cur_krv;
    v->last_scale = v->scale;
    v->last_centre_x = v->centre_x;
    v->last_centre_y = v->centre_y;
}

void view_exchange_other_window() {
    krv* v = cur_krv;
    // Copied before the view is moved, since setting the other window replaces these values. With
    // scale 50 at (100, 200) shown and scale 20 at (0, 0) kept, the view ends at 20 and (0, 0),
    // and 50 with (100, 200) is kept for the next exchange.
    const int32_t cx = v->centre_x, cy = v->centre_y, scale = v->int_scale;
    // A view never shown in the other mode starts it at the window it shows now.
    if (v->other_int_scale > 0) view_set_scale_centre(v->other_int_scale, v->other_centre_x, v->other_centre_y);
    v->other_centre_x = cx;
    v->other_centre_y = cy;
    v->other_int_scale = scale;
}

// ---- Pending view ------------------------------------------------------------------

// ---- Recording ---------------------------------------------------------------------

bool view_recording() { return macro_rec.recording != 0; }

// The template text is written as it stands, with no values formatted into it.
void view_record_template(int32_t template_id) {
    if (view_recording()) macro_write_line(get_macro_string(template_id));
}

void view_record_comment(const char* text) {
    if (view_recording() && macro_rec.verbose) macro_write_comment(text);
}

void view_record_menu_entry(int16_t command) {
    if (!view_recording()) return;
    char name[64];
    const int32_t id = view_command_macro_name(command);
    // The string table is tried first. Commands 644 and 645 have no entry there and get literal
    // names; any other command without an id records nothing.
    if (id > 0)
        std::strncpy(name, get_macro_string(id), sizeof name - 1);
    else if (command == 644)
        std::strcpy(name, "IDM_VIEW_ATTR_HIDDEN");
    else if (command == 645)
        std::strcpy(name, "IDM_VIEW_ATTR_ONLY");
    else
        return;
    // strncpy adds no terminator when the text fills the 63 bytes it may copy, so the last byte is
    // set here for every branch.
    name[sizeof name - 1] = '\0';
    char line[160];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(697), {static_cast<const char*>(name)}) > 0)
        macro_write_line(line);
}

void view_record_points(const int32_t (*points)[3], int count, bool with_z) {
    if (!view_recording()) return;
    int32_t start[3] = {0, 0, 0};
    // The answer selects both the verbose comment and the set of templates; start is used only
    // when it is true.
    const bool relative = macro_record_relative(start);
    if (macro_rec.verbose) {
        char comment[80];
        std::strncpy(comment, get_macro_string(relative ? 69 : 70), sizeof comment - 1);
        comment[sizeof comment - 1] = '\0';
        macro_write_comment(comment);
    }
    for (int i = 0; i < count; ++i) write_point_lines(i, points[i], with_z, relative, start);
}

// Two templates are involved: one gives the constant's name, cut to 39 characters, and the other
// the line into which that name and the value are formatted. Nothing is written when the
// formatting yields no text.
void view_record_call(int32_t call_template, int32_t name_template, double value) {
    if (!view_recording()) return;
    char name[40];
    std::strncpy(name, get_macro_string(name_template), sizeof name - 1);
    name[sizeof name - 1] = '\0';
    char line[160];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(call_template),
                              {static_cast<const char*>(name), value}) > 0)
        macro_write_line(line);
}

// Maps blocks of command numbers onto blocks of template ids by their offset in the block: 603
// gives 813 + 3 = 816. Commands in the gaps between blocks reach the final 0, which callers must
// take as having no name.
int32_t view_command_macro_name(int16_t c) {
    if (c >= 600 && c <= 608) return 813 + (c - 600);          // IDM_VIEW_STORE_1-9
    if (c >= 620 && c <= 628) return 822 + (c - 620);          // IDM_VIEW_RECALL_1-9
    if (c == 572) return 831;                                   // IDM_VIEW_LAST
    if (c == 590) return 832;                                   // IDM_VIEW_VERTEX
    if (c >= 530 && c <= 539) return 698 + (c - 530);          // IDM_GRID_STORE_9-0
    if (c == 540) return 708;                                   // IDM_GRID_RECALL_9
    if (c == 541) return 709;                                   // IDM_GRID_RECALL_8
    // The ids jump from 709 to 800 here, so the grid recall commands 540 to 549 can't share one
    // offset.
    if (c >= 542 && c <= 549) return 800 + (c - 542);          // IDM_GRID_RECALL_7-0
    if (c >= 810 && c <= 818) return 904 + (c - 810);          // IDM_VIEW3_STORE_1-9
    if (c >= 820 && c <= 828) return 913 + (c - 820);          // IDM_VIEW3_RECALL_1-9
    if (c == 809) return 922;                                   // IDM_VIEW3_VERTEX
    if (c >= 640 && c <= 643) return 845 + (c - 640);          // IDM_VIEW_SYMBOL_*
    if (c == 650) return 841;                                   // IDM_VIEW_TEXT
    if (c >= 660 && c <= 662) return 842 + (c - 660);          // IDM_VIEW_REF_*
    if (c == 721) return 967;                                   // IDM_GRID3_DISPLAY_ON
    if (c == 722) return 969;                                   // IDM_GRID3_DISPLAY_OFF
    // The ids of 722 and 723 are in the opposite order to the commands, so these two cannot be
    // merged into a range.
    if (c == 723) return 968;                                   // IDM_GRID3_DISPLAY_AXIS
    // This block and the next three run downwards: 730 gives 979 and 739 gives 970. Adding the
    // offset instead would record the name of another slot.
    if (c >= 730 && c <= 739) return 979 - (c - 730);          // IDM_GRID3_STORE_0-9
    if (c >= 740 && c <= 749) return 989 - (c - 740);          // IDM_GRID3_RECALL_STORED_0-9
    if (c >= 760 && c <= 769) return 999 - (c - 760);          // IDM_GRID3_RECALL_PLACE_0-9
    if (c >= 770 && c <= 779) return 1009 - (c - 770);         // IDM_GRID3_RECALL_CURRENT_0-9
    if (c == 561) return 1011;                                  // IDM_GRID_FILTER
    // Three blocks of 14 commands lie 20 apart, while their ids follow on without a gap: 924 to
    // 937, 938 to 951 and 952 to 965.
    if (c >= 846 && c <= 859) return 924 + (c - 846);          // IDM_VIEW3_PER_ISO_1TOP ...
    if (c >= 866 && c <= 879) return 938 + (c - 866);          // IDM_VIEW3_AXO_ISO_1TOP ...
    if (c >= 886 && c <= 899) return 952 + (c - 886);          // IDM_VIEW3_OBLIQUE_ISO_1TOP ...
    return 0;
}
