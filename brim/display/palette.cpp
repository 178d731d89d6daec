// The colour palette of a drawing, the colour file and the COLORS dialog's work.
#include "display/palette.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/least_api_services.h"
#include "display/gdi_layer.h"
#include "display/least_display_services.h"
#include "frame/drawing_records.h"
#include "frame/least_frame_services.h"
#include "frame/message_boxes.h"
#include "frame/memory.h"
#include "kr/folders.h"
#include "kro_constants.h"
#include "lumerk.h"

const uint8_t kDefaultBaseColors[16][3] = {
    {255, 255, 255}, {0, 255, 0},   {255, 0, 0},   {255, 255, 0}, {0, 0, 255},     {0, 255, 255},
    {255, 0, 255},   {0, 0, 0},     {128, 128, 128}, {0, 128, 0}, {128, 0, 0},     {128, 128, 0},
    {0, 0, 128},     {0, 128, 128}, {128, 0, 128}, {192, 192, 192},
};

namespace {

constexpr int kMsgNoWorkArea = 3599;  // "Colors: Unable to malloc static area"
constexpr int kFirstFileColour = 16;
constexpr int kFileColours = 240;

COLORREF value_of(const uint8_t rgb[3]) {
    return static_cast<COLORREF>(rgb[0]) | static_cast<COLORREF>(rgb[1]) << 8 | static_cast<COLORREF>(rgb[2]) << 16;
}

bool is_file(const char* path) {
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool find_support_file(const char* name, char* path, int size) {
    char folder[MAX_PATH];
    const DWORD n = GetCurrentDirectory(sizeof folder, folder);
    if (n > 0 && n < sizeof folder) {
        std::snprintf(path, size, "%s\\%s", folder, name);
        if (is_file(path)) return true;
    }
    // The frame names the program folder at start; until then the kernel knows it.
    const std::string program = app->program_folder[0] ? std::string(app->program_folder) : kr::program_dir();
    std::snprintf(path, size, "%s/%s", program.c_str(), name);
    return is_file(path);
}

int16_t parse_int_list(int capacity, const char* text, int32_t* values) {
    int count = 0;
    const char* p = text;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        // Like atoi: a leading number is read, anything else reads as 0; the token counts.
        errno = 0;
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) v = 0;
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        if (count < capacity) values[count] = static_cast<int32_t>(v);
        if (count < INT16_MAX) ++count;
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    }
    return static_cast<int16_t>(count);
}

int16_t read_color_file(const char* path, uint8_t (*destination)[3]) {
    for (int k = 0; k < kFileColours; ++k) {
        char key[8], value[101];
        std::snprintf(key, sizeof key, "%d", kFirstFileColour + k);
        GetPrivateProfileString("Colors", key, "", value, sizeof value, path);
        int32_t rgb[3];
        if (parse_int_list(3, value, rgb) != 3) continue;
        for (int c = 0; c < 3; ++c) destination[k][c] = static_cast<uint8_t>(rgb[c] & 0xFF);
    }
    return 0;
}

int16_t load_color_palette(uint8_t (*destination)[3]) {
    char path[MAX_PATH + 16];
    if (!find_support_file("CAD.COL", path, sizeof path)) return -99;
    return read_color_file(path, destination);
}

void apply_color_table(const uint8_t base[16][3]) {
    krd* d = cur_krd;
    if (d == nullptr) return;
    const HGDIOBJ null_pen = GetStockObject(NULL_PEN);
    for (krv* v = dwg_view_next(d, nullptr); v != nullptr; v = dwg_view_next(d, v)) {
        if (v->dc && !app->redraw_to_copy) SelectObject(v->dc, null_pen);
        if (v->dc2 && !app->cursor_mode) SelectObject(v->dc2, null_pen);
    }
    std::memcpy(d->palette, base, 16 * 3);
    for (int i = 0; i < 256; ++i) d->colors[i] = value_of(d->palette[i]);
    for (krv* v = dwg_view_next(d, nullptr); v != nullptr; v = dwg_view_next(d, v)) {
        for (HDC dc : {v->dc, v->dc2}) {
            if (!dc) continue;
            if (d->pen) SelectObject(dc, d->pen);
            SetBkColor(dc, d->colors[0]);
        }
    }
    // The pen was made with the old colour values: make it again with the new ones, or
    // the current colour would keep drawing in its old value.
    if (d->pen && d->pen_color >= 0) {
        d->pen_made_width = -1;
        make_pen(d->pen_color, gdi_current_weight(), d->pen_style);
    }
}

// ---- The COLORS dialog ----------------------------------------------------------------------

void colors_command() {
    if (cur_krd == nullptr) return;
    auto* work = static_cast<colors_work*>(mem_alloc(sizeof(colors_work)));
    if (work == nullptr) {
        error_box(get_string(kMsgNoWorkArea));
        return;
    }
    colors_dialog_work = work;
    const int32_t result = KroLaunchDialogBox(KRO_DB_COLORS);
    colors_dialog_work = nullptr;
    if (result == IDOK) {
        status_color();
        const int16_t all_views = cur_krd->draw_all_views;
        cur_krd->draw_all_views = 1;
        redraw_views(1);
        cur_krd->draw_all_views = all_views;
    }
    mem_free(work);
}

INT_PTR CALLBACK info_colors_dlg(HWND, UINT, WPARAM, LPARAM) {
    // least form: the scroll bars, edit fields, radio buttons and coloured statics of the
    // dialog come with the window system's dialogs; colors_work_* do the dialog's work.
    return FALSE;
}

namespace {

void make_swatch(colors_work* w, int i) {
    if (w->exact_brush[i]) DeleteObject(w->exact_brush[i]);
    if (w->nearest_brush[i]) DeleteObject(w->nearest_brush[i]);
    w->exact_brush[i] = CreateSolidBrush(w->exact[i]);
    w->nearest_brush[i] = CreateSolidBrush(w->nearest[i]);
}

HDC g_nearest_dc;  // the dialog's device context while it runs

void recompute(colors_work* w, int i) {
    w->exact[i] = value_of(w->colors[i]);
    w->nearest[i] = g_nearest_dc ? GetNearestColor(g_nearest_dc, w->exact[i]) : w->exact[i];
    if (i < 16) make_swatch(w, i);
}

void show_selected(colors_work* w) {
    for (int c = 0; c < 3; ++c) w->rgb[c] = w->colors[w->selected][c];
}

}  // namespace

colors_work* colors_dialog_work = nullptr;

void colors_work_init(colors_work* w, HDC dc) {
    const krd* d = cur_krd;
    if (d == nullptr) return;
    g_nearest_dc = dc;
    std::memcpy(w->colors, d->palette, sizeof w->colors);
    for (int i = 0; i < 256; ++i) {
        w->exact[i] = value_of(w->colors[i]);
        w->nearest[i] = dc ? GetNearestColor(dc, w->exact[i]) : w->exact[i];
    }
    for (int i = 0; i < 16; ++i) make_swatch(w, i);
    w->highlight = static_cast<uint8_t>(app->highlight_color);
    w->selected = 1;
    show_selected(w);
}

void colors_work_select(colors_work* w, int16_t index) {
    if (index < 0 || index > 15) return;
    w->selected = index;
    show_selected(w);
}

void colors_work_set_component(colors_work* w, int component, const char* text) {
    if (component < 0 || component > 2) return;
    int32_t value = 0;
    parse_int_list(1, text, &value);
    w->colors[w->selected][component] = static_cast<uint8_t>(value & 0xFF);
    recompute(w, w->selected);
    show_selected(w);
}

bool colors_work_scroll(colors_work* w, int component, int16_t code, int32_t thumb) {
    if (component < 0 || component > 2) return false;
    int v = w->colors[w->selected][component];
    auto clamp = [](int x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
    switch (code) {
        case kColorsLineUp: v = clamp(v + 1); break;
        case kColorsLineDown: v = clamp(v - 1); break;
        case kColorsPageUp: v = clamp(clamp(v + 15) + 1); break;
        case kColorsPageDown: v = clamp(clamp(v - 15) - 1); break;
        case kColorsTop: v = 0; break;
        case kColorsBottom: v = 255; break;
        case kColorsThumbPosition:
        case kColorsThumbTrack: v = clamp(-thumb); break;
        default: return false;
    }
    w->colors[w->selected][component] = static_cast<uint8_t>(v);
    recompute(w, w->selected);
    show_selected(w);
    return true;
}

void colors_work_button(colors_work* w, int control, const char* ini_path) {
    switch (control) {
        case 157:
            std::memcpy(w->colors, kDefaultBaseColors, sizeof kDefaultBaseColors);
            break;
        case 163:
        case 164: {
            const uint8_t back = control == 163 ? 0 : 255;
            for (int i = 0; i < 16; ++i)
                for (int c = 0; c < 3; ++c) w->colors[i][c] = i == 0 ? back : static_cast<uint8_t>(255 - back);
            break;
        }
        case 165:
            for (int i = 0; i < 16 && ini_path; ++i) {
                char key[4], value[101];
                std::snprintf(key, sizeof key, "%d", i);
                GetPrivateProfileString("Colors", key, "", value, sizeof value, ini_path);
                int32_t rgb[3];
                if (parse_int_list(3, value, rgb) != 3) continue;
                for (int c = 0; c < 3; ++c) w->colors[i][c] = static_cast<uint8_t>(rgb[c] & 0xFF);
            }
            break;
        default:
            return;
    }
    for (int i = 0; i < 16; ++i) recompute(w, i);
    show_selected(w);
}

void colors_work_set_highlight(colors_work* w, const char* text) {
    int32_t value = 0;
    parse_int_list(1, text, &value);
    w->highlight = static_cast<uint8_t>(value & 0xFF);
}

void colors_work_apply(const colors_work* w) {
    krd* d = cur_krd;
    if (d == nullptr) return;
    std::memcpy(d->palette, w->colors, sizeof d->palette);
    for (int i = 0; i < 256; ++i) d->colors[i] = w->exact[i];
    app->highlight_color = w->highlight;
    uint8_t base[16][3];
    std::memcpy(base, d->palette, sizeof base);
    apply_color_table(base);
    if (cur_settings != nullptr && d->layers != nullptr) {
        const int layer = cur_settings->active_layer;
        if (layer >= 0 && layer < d->layer_count && d->layers[layer].color != 0)
            cur_settings->current_color = d->layers[layer].color;
    }
}

void colors_work_free_brushes(colors_work* w) {
    for (int i = 0; i < 16; ++i) {
        if (w->exact_brush[i]) DeleteObject(w->exact_brush[i]);
        if (w->nearest_brush[i]) DeleteObject(w->nearest_brush[i]);
        w->exact_brush[i] = w->nearest_brush[i] = HBRUSH();
    }
    g_nearest_dc = HDC();
}
