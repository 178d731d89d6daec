// Drawing previews written on save and shown in the Load File dialog.
#include "symbols/preview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "display/transient_draw.h"
#include "display/dib_files.h"
#include "display/redraw.h"
#include "display/view_extents.h"
#include "display/view_map.h"
#include "display/drawers.h"
#include "display/proj3d.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "kr/paths.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "symbols/symbol_files.h"

namespace {

const char* name_part(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    return name;
}

bool ends_with_any_case(const char* text, const char* tail) {
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

bool copy_with(const char* base, size_t base_length, const char* tail, char* out, int size) {
    if (base_length + std::strlen(tail) + 1 > static_cast<size_t>(size)) return false;
    std::memcpy(out, base, base_length);
    std::strcpy(out + base_length, tail);
    return true;
}

// The pieces of the view and drawing a preview borrows, put back when it is done.
struct borrowed_view {
    krv view;
    int16_t pen_color, pen_style;
    int32_t pen_made_width;
    int16_t draw_all_views, redraw_to_copy;
};

void forget_pen(krd* d) {
    // The device contexts hold another pen than the drawing believes: the next object
    // drawn selects its own again.
    d->pen_color = -1;
    d->pen_style = -1;
    d->pen_made_width = -1;
}

// How a preview is shrunk: its lines are what is not the background, so the background's
// lightness (at a corner, which the margin leaves empty) says which to keep.
int shrink_mode(const BITMAPINFOHEADER& header, const BITMAPINFO* info, const uint8_t* bits) {
    if (header.biBitCount != 8 || header.biCompression != BI_RGB || header.biWidth <= 0) return HALFTONE;
    const uint8_t index = bits[0];
    if (index >= dib_num_colors(info)) return HALFTONE;
    // A colour table entry is blue, green, red and a spare byte.
    const uint8_t* c = reinterpret_cast<const uint8_t*>(info) + header.biSize + 4 * index;
    const int light = c[2] * 30 + c[1] * 59 + c[0] * 11;
    return light >= 128 * 100 ? BLACKONWHITE : WHITEONBLACK;
}

// The control shows the picture as a bitmap static while it has one, else its text. The
// control owns the picture from then on.
void show_in_control(HWND target, HBITMAP shown) {
    const LONG style = GetWindowLong(target, GWL_STYLE);
    SetWindowLong(target, GWL_STYLE, (style & ~SS_TYPEMASK) | (shown ? SS_BITMAP : SS_CENTER));
    const HBITMAP old_image(static_cast<uint32_t>(SendMessage(target, STM_SETIMAGE, 0 /* a bitmap */, static_cast<LPARAM>(shown.v))));
    if (old_image) DeleteObject(old_image);
    InvalidateRect(target, nullptr, TRUE);
}

// Splits a symbol argument into the folder to look in and the file name.
void split_symbol(const char* symbol, char* folder, int folder_size, char* name, int name_size) {
    const char* base = name_part(symbol);
    if (base == symbol) {
        if (dir_get_current(folder, static_cast<int16_t>(folder_size)) != 0) folder[0] = '\0';
    } else {
        std::snprintf(folder, static_cast<size_t>(folder_size), "%.*s", static_cast<int>(base - symbol - 1), symbol);
    }
    std::snprintf(name, static_cast<size_t>(name_size), "%s", base);
}

// Places the master at (x, y) with scale s, not drawn: the instance's extents, the
// instance left in *id. False when it cannot be placed.
bool place(object_id master, int32_t x, int32_t y, double s, object_id* id, int32_t box[4]) {
    *id = sym_insert_instance(master, x, y, s, s, 0.0, 0);
    object_header* h = nullptr;
    if (*id == kNoMasterId || obj_get(*id, &h) != 0) return false;
    box[0] = h->x1, box[1] = h->y1, box[2] = h->x2, box[3] = h->y2;
    return true;
}

// The same for a 3D master at a 3D point with one scale on every axis; the extents as
// x1, y1, z1, x2, y2, z2.
bool place_3d(object_id master, const int32_t at[3], double s, object_id* id, int32_t box[6]) {
    const double scales[3] = {s, s, s}, angles[3] = {0.0, 0.0, 0.0};
    *id = sym3_insert_instance(master, at, scales, angles);
    object_header* h = nullptr;
    if (*id == kNoMasterId || obj_get(*id, &h) != 0) return false;
    box[0] = h->x1, box[1] = h->y1, box[2] = h->z1, box[3] = h->x2, box[4] = h->y2, box[5] = h->z2;
    return true;
}

// The point that moves a symbol whose picture is centred on (mx, my) when inserted at
// (cx, cy) so that its picture is centred on (cx, cy).
void centre_on(int32_t* cx, int32_t* cy, int32_t mx, int32_t my) {
    *cx = static_cast<int32_t>(2 * int64_t{*cx} - mx);
    *cy = static_cast<int32_t>(2 * int64_t{*cy} - my);
}

// Steps 1-4 of a symbol preview in the view pointed at the picture: 0 once the symbol is
// drawn, else -99. Every instance it places is removed again.
int32_t draw_symbol(object_id master, krv* v, krd* d) {
    int32_t cx = v->world[2] / 2, cy = v->world[3] / 2;
    int32_t box[4];
    object_id id;
    if (!place(master, cx, cy, 1.0, &id, box)) return -99;
    obj_remove(id);
    const double w = std::max(static_cast<double>(box[2]) - box[0], 1.0),
                 h = std::max(static_cast<double>(box[3]) - box[1], 1.0);
    const double s = std::min(v->world[2] / w * 0.75, v->world[3] / h * 0.75);
    if (!place(master, cx, cy, s, &id, box)) return -99;
    obj_remove(id);
    centre_on(&cx, &cy, static_cast<int32_t>((int64_t{box[0]} + box[2]) / 2),
              static_cast<int32_t>((int64_t{box[1]} + box[3]) / 2));
    if (!place(master, cx, cy, s, &id, box)) return -99;
    SelectObject(v->dc, GetStockObject(NULL_BRUSH));
    forget_pen(d);
    const int drawn = draw_obj_2d_by_id(id, -1);
    obj_remove(id);
    if (drawn == -99) return -99;
    const KRO_DD_POINT node{cx, cy};
    KroDrawNode(&node, 2);
    return 0;
}

// A row of copies along the middle of the view pointed at the picture: 0 once they are
// drawn, else -99. Every instance it places is removed again.
int32_t draw_symbol_row(object_id master, krv* v, krd* d) {
    int32_t box[4];
    object_id id;
    if (!place(master, 0, 0, 1.0, &id, box)) return -99;
    obj_remove(id);
    const int64_t w = int64_t{std::max(box[2], 0)} - std::min(box[0], 0),
                  h = int64_t{std::max(box[3], 0)} - std::min(box[1], 0);
    // The window the view fitted around the picture, which may be wider than asked.
    const int64_t left = v->world[0], bottom = v->world[1], right = v->world[2], top = v->world[3];
    const symbol_row row =
        symbol_row_layout(static_cast<int32_t>(right - left), static_cast<int32_t>(top - bottom),
                          static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX)), static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX)));
    if (!place(master, 0, 0, row.scale, &id, box)) return -99;
    obj_remove(id);
    const int32_t y = static_cast<int32_t>((bottom + top) / 2 - (int64_t{box[1]} + box[3]) / 2);
    SelectObject(v->dc, GetStockObject(NULL_BRUSH));
    forget_pen(d);
    const int32_t at_origin_left = box[0];
    for (int32_t i = 0; i < row.count; ++i) {
        const int32_t x = static_cast<int32_t>(left + row.first_left + int64_t{i} * row.step - at_origin_left);
        if (!place(master, x, y, row.scale, &id, box)) return -99;
        const int drawn = draw_obj_2d_by_id(id, -1);
        obj_remove(id);
        if (drawn == -99) return -99;
    }
    return 0;
}

// The same for a 3D symbol, seen as the view looks at the drawing: the insertion point is
// the point of the view's plane under the picture's middle, and the picture is centred
// by the projection of the placed symbol's box.
int32_t draw_symbol_3d(object_id master, krv* v, krd* d) {
    int32_t cx = v->world[2] / 2, cy = v->world[3] / 2;
    int32_t at[3], box[6];
    view_unproject_point(cx, cy, at);
    object_id id;
    if (!place_3d(master, at, 1.0, &id, box)) return -99;
    obj_remove(id);
    const double size[3] = {static_cast<double>(box[3]) - box[0], static_cast<double>(box[4]) - box[1],
                            static_cast<double>(box[5]) - box[2]};
    const double s = preview_symbol_3d_scale(v->world[2], v->world[3], size);
    if (!place_3d(master, at, s, &id, box)) return -99;
    obj_remove(id);
    int32_t x1, y1, x2, y2;
    project_box_3d_extents(box, box + 3, &x1, &y1, &x2, &y2);
    if (x1 > x2 || y1 > y2) return -99;  // nothing of it in front of the eye
    centre_on(&cx, &cy, static_cast<int32_t>((int64_t{x1} + x2) / 2), static_cast<int32_t>((int64_t{y1} + y2) / 2));
    view_unproject_point(cx, cy, at);
    if (!place_3d(master, at, s, &id, box)) return -99;
    SelectObject(v->dc, GetStockObject(NULL_BRUSH));
    forget_pen(d);
    const int drawn = draw_obj_3d_by_id(id, -1);
    obj_remove(id);
    if (drawn == -99) return -99;
    const KRO_DDD_POINT node{at[0], at[1], at[2]};
    KroDraw3DNode(&node, 2);
    return 0;
}

// A symbol drawn into a dialog's control (2D or 3D by `dims`), leaving the drawing as it
// found it: what the load and the placements made is removed, the pages they took given
// back, and the id counter, the modified flag, the extents and the logs kept.
int32_t preview_symbol(HWND dialog, int control, const char* symbol, int dims, bool row = false) {
    HWND target = GetDlgItem(dialog, control);
    if (!target) return -99;
    RECT r{};
    GetClientRect(target, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    krv* v = cur_krv;
    krd* d = cur_krd;
    if (v == nullptr || d == nullptr || cur_settings == nullptr || symbol == nullptr || w <= 0 || h <= 0) {
        show_in_control(target, HBITMAP());
        return -99;
    }
    char folder[260], name[260];
    split_symbol(symbol, folder, sizeof folder, name, sizeof name);

    // What the preview must leave as it found it.
    store_mark mark;
    store_mark_now(&mark);
    const int16_t modified = d->modified;
    int32_t extents[4], current_point[3];
    std::memcpy(extents, cur_settings->extents, sizeof extents);
    std::memcpy(current_point, app->current_point, sizeof current_point);
    const int16_t temporary = d->temporary_load;
    d->temporary_load = 1;
    undo_off();

    const object_id master =
        dims == 3 ? sym3_load_master(0, folder, name, 1, 0) : sym_load_master(0, folder, name, 1, 0);
    HDC control_dc = GetDC(target);
    HDC memory = CreateCompatibleDC(control_dc);
    HBITMAP picture = memory ? CreateCompatibleBitmap(control_dc, w, h) : HBITMAP();
    int32_t result = -99;
    if (picture) {
        const HGDIOBJ old = SelectObject(memory, picture);
        RECT all{0, 0, w, h};
        HBRUSH background = CreateSolidBrush(d->colors[0]);
        FillRect(memory, &all, background);
        DeleteObject(background);
        SetBkMode(memory, TRANSPARENT);
        if (master != kNoMasterId) {
            const borrowed_view kept{*v, d->pen_color, d->pen_style, d->pen_made_width, d->draw_all_views,
                                     app->redraw_to_copy};
            const int16_t mode_3d = app->mode_3d, grid3d_filter = cur_settings->grid3d_filter;
            view_aim_at_dc(v, memory, static_cast<int16_t>(w), static_cast<int16_t>(h));
            v->scale_max = std::max(v->scale_max, 512.0);
            v->scale_min = std::min(v->scale_min, 512.0);
            d->draw_all_views = 0;
            app->redraw_to_copy = 0;
            // The symbol is drawn whole, whatever part of the drawing the 3D grid's box
            // lets the drawing show.
            app->mode_3d = static_cast<int16_t>(dims == 3);
            cur_settings->grid3d_filter = 0;
            view_set_window(0, 0, w * 512, h * 512);
            result = dims == 3 ? draw_symbol_3d(master, v, d)
                     : row     ? draw_symbol_row(master, v, d)
                               : draw_symbol(master, v, d);
            *v = kept.view;
            d->draw_all_views = kept.draw_all_views;
            app->redraw_to_copy = kept.redraw_to_copy;
            app->mode_3d = mode_3d;
            cur_settings->grid3d_filter = grid3d_filter;
            forget_pen(d);
        }
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(target, control_dc);

    obj_remove_made_since(mark);
    std::memcpy(cur_settings->extents, extents, sizeof extents);
    std::memcpy(app->current_point, current_point, sizeof current_point);
    undo_on();
    d->temporary_load = temporary;
    d->modified = modified;
    show_in_control(target, picture);
    return result;
}

}  // namespace

void preview_file_name(const char* drawing, int16_t mode_3d, char* out, int size) {
    out[0] = '\0';
    if (drawing == nullptr) return;
    const char* name = name_part(drawing);
    if (std::strlen(name) <= 4 || !(ends_with_any_case(name, ".zrd") || ends_with_any_case(name, ".dwg"))) return;
    // Files are found whatever the case of their names: the preview follows the name the
    // drawing has on the disk, so that one drawing never gets two previews.
    const kr::NativePath found = kr::path_resolve(drawing);
    const std::string spelled = found.exists ? kr::path_from_native(found.path) : std::string(drawing);
    if (!copy_with(spelled.c_str(), spelled.size(), mode_3d ? ".d3b" : ".dib", out, size)) out[0] = '\0';
}

void preview_file_to_show(const char* drawing, int16_t mode_3d, char* out, int size) {
    preview_file_name(drawing, mode_3d, out, size);
    if (out[0] != '\0' && GetFileAttributes(out) != INVALID_FILE_ATTRIBUTES) return;
    out[0] = '\0';
    if (drawing == nullptr || !ends_with_any_case(name_part(drawing), ".zrd") || std::strlen(name_part(drawing)) <= 4)
        return;
    if (copy_with(drawing, std::strlen(drawing) - 4, mode_3d ? ".d3b" : ".dib", out, size) &&
        GetFileAttributes(out) != INVALID_FILE_ATTRIBUTES)
        return;
    out[0] = '\0';
}

int32_t preview_save_for_drawing(const char* path) {
    char target[260];
    preview_file_name(path, app->mode_3d, target, sizeof target);
    if (target[0] == '\0') {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);  // no room for one more extension
        return -99;
    }
    return drawing_picture_write(target, kPreviewWidth, kPreviewHeight, path, false);
}

int32_t drawing_picture_write(const char* target, int width, int height, const char* mode_of, bool say_failure) {
    const char* path = mode_of;
    const int kPreviewWidth = width, kPreviewHeight = height;
    krv* v = cur_krv;
    krd* d = cur_krd;
    if (target[0] == '\0' || v == nullptr || d == nullptr || cur_settings == nullptr || !v->dc) return -99;

    // The drawing is drawn into the preview bitmap as a redraw draws into a view's
    // off-screen copy; the view's window context becomes a scratch one, so that what a
    // redraw puts over its copy on the screen (the cursor) stays out of the picture.
    HDC picture_dc = CreateCompatibleDC(v->dc);
    HDC scratch_dc = CreateCompatibleDC(v->dc);
    HBITMAP picture = picture_dc ? CreateCompatibleBitmap(v->dc, kPreviewWidth, kPreviewHeight) : HBITMAP();
    HBITMAP scratch = scratch_dc ? CreateCompatibleBitmap(v->dc, kPreviewWidth, kPreviewHeight) : HBITMAP();
    int32_t result = -99;
    DWORD failure = ERROR_NOT_ENOUGH_MEMORY;  // no picture could be made
    if (picture && scratch) {
        const borrowed_view kept{*v, d->pen_color, d->pen_style, d->pen_made_width, d->draw_all_views,
                                 app->redraw_to_copy};
        const HGDIOBJ old_picture = SelectObject(picture_dc, picture);
        const HGDIOBJ old_scratch = SelectObject(scratch_dc, scratch);
        SelectObject(picture_dc, GetStockObject(NULL_BRUSH));
        SetBkMode(picture_dc, TRANSPARENT);
        SetBkColor(picture_dc, d->colors[0]);

        v->dc = scratch_dc;
        v->dc2 = picture_dc;
        v->offscreen = picture;
        v->minimised = 0;
        v->width = kPreviewWidth;
        v->height = kPreviewHeight;
        v->rop_dc = v->rop_dc2 = HDC();
        // The largest scale follows the size, as on a resize.
        v->scale_max = (static_cast<double>(d->max_x) - d->min_x) / kPreviewWidth;
        if (v->scale_max < v->scale_min) v->scale_max = v->scale_min;
        forget_pen(d);
        int32_t x1, y1, x2, y2;
        if (app->mode_3d) {
            extents_of_shown_objects(&x1, &y1, &x2, &y2);
        } else {
            // The extents are measured afresh; the drawing keeps the ones it holds (they
            // are saved with it, and the preview changes nothing of the drawing).
            int32_t held[4];
            std::memcpy(held, cur_settings->extents, sizeof held);
            drawing_recalc_extents();
            x1 = cur_settings->extents[0], y1 = cur_settings->extents[1];
            x2 = cur_settings->extents[2], y2 = cur_settings->extents[3];
            std::memcpy(cur_settings->extents, held, sizeof held);
        }
        // A margin of a fortieth on each side, so that nothing touches the edge.
        const int64_t mx = (int64_t{x2} - x1) / 40, my = (int64_t{y2} - y1) / 40;
        view_set_window(static_cast<int32_t>(std::max<int64_t>(INT32_MIN, x1 - mx)),
                        static_cast<int32_t>(std::max<int64_t>(INT32_MIN, y1 - my)),
                        static_cast<int32_t>(std::min<int64_t>(INT32_MAX, x2 + mx)),
                        static_cast<int32_t>(std::min<int64_t>(INT32_MAX, y2 + my)));
        d->draw_all_views = 0;
        redraw_views(0);

        SelectObject(picture_dc, old_picture);
        SelectObject(scratch_dc, old_scratch);
        *v = kept.view;
        d->draw_all_views = kept.draw_all_views;
        app->redraw_to_copy = kept.redraw_to_copy;
        forget_pen(d);

        HPALETTE palette = view_palette();
        HGLOBAL dib = bitmap_to_dib(picture, BI_RGB, 8, palette);
        if (dib != HGLOBAL() && dib_write_file(target, dib, path) == 1) result = 0;
        else if (dib != HGLOBAL()) failure = GetLastError();
        if (dib != HGLOBAL()) GlobalFree(dib);
        if (palette) DeleteObject(palette);
    }
    if (picture) DeleteObject(picture);
    if (scratch) DeleteObject(scratch);
    if (picture_dc) DeleteDC(picture_dc);
    if (scratch_dc) DeleteDC(scratch_dc);
    if (result != 0 && say_failure) {
        const std::string text =
            std::string("Unable to save the specified file: ") + file_failure_cause(failure) + "\n" + target;
        msg_box_printf("%s", text.c_str());
    }
    if (result != 0) SetLastError(failure);
    return result;
}

int32_t preview_file_in_dialog(HWND dialog, int control, const char* file) {
    HWND target = GetDlgItem(dialog, control);
    if (!target) return -99;
    HBITMAP shown = HBITMAP();
    int32_t result = 0;
    if (file != nullptr && file[0] != '\0') {
        result = -99;
        HGLOBAL dib = read_dib_file(file);
        RECT r{};
        GetClientRect(target, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (dib != HGLOBAL() && w > 0 && h > 0) {
            HDC control_dc = GetDC(target);
            HDC memory = CreateCompatibleDC(control_dc);
            shown = memory ? CreateCompatibleBitmap(control_dc, w, h) : HBITMAP();
            if (shown) {
                const HGDIOBJ old = SelectObject(memory, shown);
                const auto* info = static_cast<const BITMAPINFO*>(GlobalLock(dib));
                BITMAPINFOHEADER header{};
                dib_info(dib, &header);
                const uint8_t* bits = reinterpret_cast<const uint8_t*>(info) + header.biSize + dib_palette_size(info);
                const int iw = header.biWidth, ih = std::abs(header.biHeight);
                // Scaled to fit the control whole, keeping its proportions, centred.
                const double k = std::min(static_cast<double>(w) / std::max(iw, 1), static_cast<double>(h) / std::max(ih, 1));
                const int dw = std::max(1, static_cast<int>(iw * k)), dh = std::max(1, static_cast<int>(ih * k));
                RECT all{0, 0, w, h};
                FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                // Shrunk so that thin lines stay: kept by their colour against a light
                // background (the corner pixel's), by their light against a dark one.
                SetStretchBltMode(memory, shrink_mode(header, info, bits));
                StretchDIBits(memory, (w - dw) / 2, (h - dh) / 2, dw, dh, 0, 0, iw, ih, bits, info, DIB_RGB_COLORS,
                              SRCCOPY);
                GlobalUnlock(dib);
                SelectObject(memory, old);
                result = 0;
            }
            if (memory) DeleteDC(memory);
            ReleaseDC(target, control_dc);
        }
        if (dib != HGLOBAL()) GlobalFree(dib);
    }
    show_in_control(target, shown);
    return result;
}

double preview_symbol_3d_scale(int32_t width, int32_t height, const double size[3]) {
    const double dx = std::max(size[0], 1.0), dy = std::max(size[1], 1.0), dz = std::max(size[2], 1.0);
    return 0.5 * std::min(width / std::max(dx, dz), height / std::max(dy, dz));
}

int32_t preview_symbol_2d(HWND dialog, int control, const char* symbol) {
    return preview_symbol(dialog, control, symbol, 2);
}

void preview_bitmap_in_dialog(HWND dialog, int control, HBITMAP picture) {
    const HWND target = GetDlgItem(dialog, control);
    if (!target) {
        if (picture) DeleteObject(picture);
        return;
    }
    show_in_control(target, picture);
}

int32_t preview_symbol_2d_row(HWND dialog, int control, const char* symbol) {
    return preview_symbol(dialog, control, symbol, 2, true);
}

symbol_row symbol_row_layout(int32_t width, int32_t height, int32_t w, int32_t h) {
    const double sw = std::max(w, 1), sh = std::max(h, 1);
    double s = 1.0;
    if (height < sh) s = height / sh;
    if (width < s * sw) s = width / sw;
    if (width < 2 * s * sw || height < 2 * s * sh) s /= 2;
    symbol_row row{s, std::max(static_cast<int32_t>(s * sw), 1), 0, 0};
    // What the whole steps leave of the width is shared by the two ends.
    const int32_t margin = std::max(width, 0) % row.step / 2;
    row.first_left = margin;
    while (row.count < 100 &&
           margin + static_cast<double>(row.count) * row.step + s * sw <= static_cast<double>(width) - margin)
        ++row.count;
    return row;
}

int32_t preview_symbol_3d(HWND dialog, int control, const char* symbol) {
    return preview_symbol(dialog, control, symbol, 3);
}
