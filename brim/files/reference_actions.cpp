// The reference manager's row actions (moving a reference by two points, picking its
// window in the reference drawing itself) and the drawing-file copies of DWG and DXF
// references, made through the translator.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "display/view_map.h"
#include "files/reference_attach.h"
#include "exchange/dxf_translator.h"
#include "files/trans_batch.h"
#include "files/trans_file.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "core/drawing_windows.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "kr/paths.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/reference.h"
#include "win32.h"

namespace {

constexpr int kPath = 260;
constexpr int16_t kMsgNothingSelected = 2402;
constexpr int16_t kMsgFromPoint = 2403;
constexpr int16_t kMsgToPoint = 3031;
constexpr int16_t kMsgCorner1 = 3535;
constexpr int16_t kMsgCorner2 = 3536;
constexpr int16_t kMsgLoadingFile = 3198;
constexpr int16_t kMsgCannotOpen = 3076;
constexpr int16_t kMsgCannotLoadReference = 5213;
constexpr int16_t kMsgSavedZrd = 8112;
// Drag-cursor shapes: a 3D line, a 3D box.
constexpr int16_t kDragLine = 1, kDragBox = 3;

ref_entry* entry_at(int16_t index) {
    if (cur_krd == nullptr || cur_settings == nullptr || cur_krd->ref_table == nullptr) return nullptr;
    if (index < 0 || index >= cur_settings->ref_count || index >= cur_krd->ref_table_size) return nullptr;
    return &cur_krd->ref_table[index];
}

bool window_counts(const ref_entry* e) { return e->window_left < e->window_right && e->window_bottom < e->window_top; }

// A corner of the reference's window where the reference places it in this drawing:
// scaled (x by scale x ratio, y by |scale| x ratio), turned by the rotation, moved to
// the position.
void placed_corner(const ref_entry* e, int32_t x, int32_t y, int32_t out[2]) {
    const double scale = e->scale == 0 ? 1.0 : e->scale;
    const double ratio = e->ratio == 0 ? 1.0 : e->ratio;
    const double sx = x * scale * ratio, sy = y * std::fabs(scale) * ratio;
    const double a = e->rotation * M_PI / 180.0;
    out[0] = static_cast<int32_t>(std::lround(sx * std::cos(a) - sy * std::sin(a) + e->position[0]));
    out[1] = static_cast<int32_t>(std::lround(sx * std::sin(a) + sy * std::cos(a) + e->position[1]));
}

// The window's four edges as a band: fixed in place (relative 0) or carried by the
// cursor from `from` (relative 1).
void band_window(const ref_entry* e, bool relative, int32_t fx, int32_t fy) {
    int32_t c[4][2];
    placed_corner(e, e->window_left, e->window_bottom, c[0]);
    placed_corner(e, e->window_right, e->window_bottom, c[1]);
    placed_corner(e, e->window_right, e->window_top, c[2]);
    placed_corner(e, e->window_left, e->window_top, c[3]);
    const int16_t mode = relative ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        rband_add(kBandPlainLine, c[i][0] - (relative ? fx : 0), c[i][1] - (relative ? fy : 0), mode,
                  c[j][0] - (relative ? fx : 0), c[j][1] - (relative ? fy : 0), mode);
    }
}

bool picked(int16_t result, int16_t response) { return result == 0 && response == kResponsePick; }

// The window's four edges as 3D lines in the plane z = 0: fixed in place, or carried by
// the 3D cursor from `from`.
void drag_window(const ref_entry* e, const int32_t* from) {
    int32_t c[4][3] = {};
    placed_corner(e, e->window_left, e->window_bottom, c[0]);
    placed_corner(e, e->window_right, e->window_bottom, c[1]);
    placed_corner(e, e->window_right, e->window_top, c[2]);
    placed_corner(e, e->window_left, e->window_top, c[3]);
    const int16_t relative = from != nullptr ? 1 : 0;
    for (auto& corner : c)
        for (int k = 0; k < 3 && from != nullptr; ++k) corner[k] -= from[k];
    for (int i = 0; i < 4; ++i) drag_cursor_add3d(kDragLine, c[i], relative, c[(i + 1) % 4], relative);
}

// One 3D pick (the point's x and y are what a reference takes); false for Esc, a command
// or anything but a pick.
bool pick_3d(int16_t message, int32_t out[3]) {
    pick3d_prompt prompt{};
    str_copy_n(prompt.text, get_string(message), sizeof prompt.text);
    pick3d_result result{};
    if (gr_getpoint3d(&prompt, 0, &result) != kPick3dPick) return false;
    std::memcpy(out, result.point, sizeof result.point);
    return true;
}

// The two points of a move in 2D, the window following the cursor as a rubber band.
bool move_points_2d(const ref_entry* e, int32_t from[2], int32_t to[2]) {
    const bool box = window_counts(e);
    rband_clear();
    if (box) band_window(e, false, 0, 0);
    int16_t response = 0;
    int16_t result = gr_getpoint(get_string(kMsgFromPoint), &from[0], &from[1], &response);
    rband_clear();
    if (!picked(result, response)) return false;
    if (box) band_window(e, true, from[0], from[1]);
    rband_add(kBandPlainLine, from[0], from[1], 0, 0, 0, 1);
    result = gr_getpoint(get_string(kMsgToPoint), &to[0], &to[1], &response);
    rband_clear();
    return picked(result, response);
}

// The same in 3D: two 3D picks, the window and a line from the first point following the
// 3D cursor.
bool move_points_3d(const ref_entry* e, int32_t from[2], int32_t to[2]) {
    const bool box = window_counts(e);
    int32_t a[3], b[3];
    drag_cursor_mark(0);
    if (box) drag_window(e, nullptr);
    bool got = pick_3d(kMsgFromPoint, a);
    drag_cursor_mark(1);
    if (got) {
        drag_cursor_mark(0);
        if (box) drag_window(e, a);
        const int32_t at_cursor[3] = {0, 0, 0};
        drag_cursor_add3d(kDragLine, a, 0, at_cursor, 1);
        got = pick_3d(kMsgToPoint, b);
        drag_cursor_mark(1);
    }
    if (!got) return false;
    from[0] = a[0], from[1] = a[1];
    to[0] = b[0], to[1] = b[1];
    return true;
}

// Two corners in 2D with a rubber box.
bool window_corners_2d(int32_t a[2], int32_t b[2]) {
    int16_t response = 0;
    rband_clear();
    int16_t result = gr_getpoint(get_string(kMsgCorner1), &a[0], &a[1], &response);
    if (!picked(result, response)) return false;
    rband_add(kBandRect, a[0], a[1], 0, 0, 0, 1);
    result = gr_getpoint(get_string(kMsgCorner2), &b[0], &b[1], &response);
    rband_clear();
    return picked(result, response);
}

// Two corners as 3D picks, a box from the first corner to the 3D cursor between them; the
// window takes their x and y.
bool window_corners_3d(int32_t a[2], int32_t b[2]) {
    int32_t p[3], q[3];
    drag_cursor_mark(0);
    bool got = pick_3d(kMsgCorner1, p);
    if (got) {
        const int32_t at_cursor[3] = {0, 0, 0};
        drag_cursor_add3d(kDragBox, p, 0, at_cursor, 1);
        got = pick_3d(kMsgCorner2, q);
    }
    drag_cursor_mark(1);
    if (!got) return false;
    a[0] = p[0], a[1] = p[1];
    b[0] = q[0], b[1] = q[1];
    return true;
}

int32_t nothing_selected() {
    error_box(get_string(kMsgNothingSelected));
    return -99;
}

void text_with_name(int16_t message, const char* name, char* out, size_t size) {
    std::snprintf(out, size, "%s %s", get_string(message), name);
}

std::string upper_full_path(const std::string& path) {
    char full[kPath * 2];
    if (GetFullPathName(path.c_str(), sizeof full, full, nullptr) == 0) str_copy_n(full, path.c_str(), sizeof full);
    std::string key = full;
    for (char& ch : key) {
        if (ch == '\\') ch = '/';
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return key;
}

bool exchange_name(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && (strcasecmp(name + n - 4, ".dwg") == 0 || strcasecmp(name + n - 4, ".dxf") == 0);
}

bool is_dwg(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".dwg") == 0;
}

// The modification time of a file, or -1 when it cannot be read.
int64_t modified_at(const std::string& path) {
    const std::string native = kr::path_native(path);
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

int32_t ref_move(int16_t index) {
    const ref_entry* e = entry_at(index);
    if (e == nullptr) return -99;
    // The cursor shows the window from a copy: a nested command run while the points are
    // read may move the table.
    const ref_entry shown = *e;
    int32_t from[2] = {0, 0}, to[2] = {0, 0};
    const bool got = app->mode_3d ? move_points_3d(&shown, from, to) : move_points_2d(&shown, from, to);
    ref_entry* moved = entry_at(index);
    if (moved == nullptr || !got || (to[0] == from[0] && to[1] == from[1])) return nothing_selected();
    moved->position[0] += to[0] - from[0];
    moved->position[1] += to[1] - from[1];
    return 0;
}

int32_t ref_window(int16_t index) {
    ref_entry* e = entry_at(index);
    if (e == nullptr || e->file_name[0] == '\0') return -99;
    std::string file = ref_locate(e->file_name);
    char copy[kPath];
    if (ref_converted_copy_of(e->file_name, copy, sizeof copy)) {
        // A DWG or DXF reference is picked in its drawing-file copy.
        if (ref_converted_ready(e->file_name, copy, sizeof copy) != 0) return -99;
        file = copy;
    }
    char text[kPath + 64];
    text_with_name(kMsgLoadingFile, file.c_str(), text, sizeof text);
    status_msg(text);
    const HWND home = cur_krv != nullptr ? cur_krv->window : HWND();
    krd* const home_drawing = cur_krd;
    // An untouched Untitled drawing would give its window to the drawing opened: it
    // counts as changed until the reference drawing is closed again.
    const int16_t home_modified = home_drawing->modified;
    home_drawing->modified = 1;
    // Opened as any drawing is: its password is asked, it is not changed.
    if (!file_exists(file.c_str()) || drawing_open_file(file.c_str(), 0, 1) != 0) {
        home_drawing->modified = home_modified;
        text_with_name(kMsgCannotOpen, file.c_str(), text, sizeof text);
        error_box(text);
        return -99;
    }
    // The corners are picked in the mode the reference drawing's window shows.
    int32_t a[2] = {0, 0}, b[2] = {0, 0};
    const bool got = app->mode_3d ? window_corners_3d(a, b) : window_corners_2d(a, b);
    cur_krd->modified = 0;
    file_close_cmd(IDM_FILE_CLOSE, "");
    if (cur_krd != home_drawing && home) {
        // The drawing the manager works for is made current again now, not when the queue
        // gets to it.
        SendMessage(app->mdi_client, WM_MDIACTIVATE, static_cast<WPARAM>(home.v), 0);
        if (app->context_switch_pending) kr_contextswitch();
    }
    home_drawing->modified = home_modified;
    e = entry_at(index);
    if (e == nullptr || !got || a[0] == b[0] || a[1] == b[1]) return nothing_selected();
    e->window_left = std::min(a[0], b[0]);
    e->window_right = std::max(a[0], b[0]);
    e->window_bottom = std::min(a[1], b[1]);
    e->window_top = std::max(a[1], b[1]);
    return 0;
}

// ---- DWG and DXF references ------------------------------------------------------------------

bool ref_converted_copy_of(const char* source, char* out, size_t size) {
    if (source == nullptr || !exchange_name(source) || size == 0) return false;
    // The name comes from the drawing: the copy's place never does. One copy a source
    // file, named by a hash of its full path, in the program's own temporary folder.
    const std::string key = upper_full_path(ref_locate(source));
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char ch : key) hash = (hash ^ ch) * 1099511628211ull;
    std::string folder = app->temp_folder;
    out[0] = '\0';
    if (folder.empty()) return true;  // no temporary folder: no copy, never the current folder
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    std::snprintf(out, size, "%s^R%016llX.ZRD", folder.c_str(), static_cast<unsigned long long>(hash));
    return true;
}

int32_t ref_convert_file(const char* file_name, const char* new_name) {
    int32_t loaded = 0;
    bool saved = false;
    const int16_t max_def = app->max_def_dwg;
    app->max_def_dwg = 0;  // a copy does not enter the recent-drawings list
    if (kr_tempload("") == KRO_OK) {
        dxf_blocks_as_groups_only(true);
        loaded = is_dwg(file_name) ? trans_dwg_load(file_name) : trans_dxf_load(file_name);
        dxf_blocks_as_groups_only(false);
        if (loaded == KRO_OK || loaded == KRO_WARNING) {
            const KRO_FILE_ZRD_SAVE_CONFIG replace{KRO_TRUE, KRO_FALSE};
            saved = drawing_save_file(new_name, 0, &replace) == 0;
        }
    }
    kr_tempdelete();
    app->max_def_dwg = max_def;
    char line[kPath * 2 + 64];
    if (!saved) {
        std::snprintf(line, sizeof line, "%s: %s.\n", get_string(kMsgCannotLoadReference), file_name);
        trans_log_line(line);
        line[std::strlen(line) - 1] = '\0';
        error_box(line);
        return -99;
    }
    ref_converted_copy_made(new_name);
    std::snprintf(line, sizeof line, "%s %s\n", get_string(kMsgSavedZrd), new_name);
    trans_log_line(line);
    return 0;
}

int ref_converted_ready(const char* stored, char* copy, size_t size) {
    if (!ref_converted_copy_of(stored, copy, size)) return 1;
    const std::string source = ref_locate(stored);
    if (copy[0] == '\0') {
        char text[kPath + 64];
        std::snprintf(text, sizeof text, "%s: %s.", get_string(kMsgCannotLoadReference), source.c_str());
        error_box(text);
        return -99;
    }
    // A copy this run made from the file as it is now is used again; one left by an
    // earlier run, or older than its source, is made anew.
    const int64_t made = modified_at(copy);
    if (ref_converted_copy_known(copy) && made >= 0 && made >= modified_at(source)) return 0;
    return ref_convert_file(source.c_str(), copy) == 0 ? 0 : -99;
}

int32_t ref_check_files() {
    if (cur_krd == nullptr || cur_settings == nullptr || cur_krd->ref_table == nullptr) return 0;
    int32_t result = 0;
    for (int i = 0; i < cur_settings->ref_count && i < cur_krd->ref_table_size; ++i) {
        const ref_entry* e = &cur_krd->ref_table[i];
        char copy[kPath];
        if (e->active == 1 && ref_converted_ready(e->file_name, copy, sizeof copy) < 0) result = -99;
    }
    return result;
}

namespace {

// The drawing-file copies of the drawing's references to DWG and DXF files, where this
// run made them.
void delete_converted_copies(const krd* d) {
    if (d->ref_table == nullptr) return;
    for (int i = 0; i < d->ref_table_size; ++i) {
        const ref_entry& e = d->ref_table[i];
        if (e.active != 1) continue;
        char name[kPathSize];
        if (!ref_converted_copy_of(e.file_name, name, sizeof name)) continue;
        if (ref_converted_copy_known(name) && file_exists(name)) {
            DeleteFile(name);
            ref_converted_copy_forget(name);
        }
    }
}

// A drawing's files close: the copies its DWG and DXF references made in this run go.
const notice_fill<const krd*> files_closing_fill{drawing_files_closing, delete_converted_copies};

}  // namespace
