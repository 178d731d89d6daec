// The automatic snap's tip: a short text beside the cursor naming the feature the next
// pick snaps to. It is drawn with the cursor in XOR into the window alone and erased by
// drawing the same text at the same place again.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "display/gdi_layer.h"
#include "fonts/stroke_font.h"
#include "display/view_map.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "input/rubber_band.h"
#include "input/snap.h"
#include "lumerk.h"

namespace {

constexpr int kFontSlots = 5;

char g_current[8] = "";  // the tip the next drawing of the cursor shows
char g_shown[8] = "";    // the tip on the screen, and where
bool g_visible = false;
int32_t g_shown_x = 0, g_shown_y = 0;

int16_t tip_colour() {
    const int16_t c = cur_settings != nullptr ? cur_settings->cursor_color : 1;
    return static_cast<int16_t>(1024 + (c >= 1 && c <= 255 ? c : 1));
}

// Draws a tip once at the cursor position (x, y). The tip font is borrowed into the slot
// after the current one when the drawing does not name it; that slot's name is put back.
void draw_tip(int32_t x, int32_t y, const char* text) {
    if (cur_krv == nullptr || cur_settings == nullptr) return;
    const char* font = get_string(1148);
    int16_t slot = -1;
    for (int i = 0; i < kFontSlots && slot < 0; ++i)
        if (strcasecmp(ctx_font_name(i), font) == 0) slot = static_cast<int16_t>(i);
    char saved[260] = "";
    const bool borrowed = slot < 0;
    if (borrowed) {
        const int16_t current = cur_settings->font_slot;
        slot = static_cast<int16_t>((current >= 0 && current < kFontSlots ? current + 1 : 1) % kFontSlots);
        std::snprintf(saved, sizeof saved, "%s", ctx_font_name(slot));
        ctx_set_font_name(slot, font);
    }
    // Height: the snap-tip distance (the cursor size times the view scale times 1.2).
    const double scale = ctx_view_scale() > 0 ? ctx_view_scale() : 1;
    const double height = cursor_size_pixels() * scale * 1.2;
    const int32_t offset = cursor_size_pixels() + 3;
    int32_t sx, sy, wx, wy;
    world_to_screen(x, y, &sx, &sy);
    screen_to_world(static_cast<int16_t>(sx + offset), static_cast<int16_t>(sy - offset), &wx, &wy);
    if (stroke_text_setup(text, 1.0, height, 0, 0, 0, 0, slot, 0) == 0) {
        const int16_t mode = app->cursor_mode;
        app->cursor_mode = 1;
        set_xor_mode(1);
        stroke_text_draw_glyphs(wx, wy, tip_colour(), 0);
        set_xor_mode(0);
        app->cursor_mode = mode;
    }
    if (borrowed) ctx_set_font_name(slot, saved);
}

}  // namespace

void snap_tip_set(const char* text) { std::snprintf(g_current, sizeof g_current, "%s", text ? text : ""); }

const char* snap_tip_current() { return g_current; }

void snap_tip_draw(int32_t x, int32_t y, const char* text, int16_t show) {
    if (g_visible) {
        draw_tip(g_shown_x, g_shown_y, g_shown);
        g_visible = false;
    }
    if (!show || text == nullptr || text[0] == '\0') return;
    std::snprintf(g_shown, sizeof g_shown, "%s", text);
    g_shown_x = x;
    g_shown_y = y;
    draw_tip(x, y, g_shown);
    g_visible = true;
}

void snap_tip_forget() { g_visible = false; }

bool snap_tip_visible() { return g_visible; }
