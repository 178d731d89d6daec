// The hidden-line and shaded view commands.
#include "render/render_commands.h"
#include <string>

#include <algorithm>
#include <cstdio>

#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "display/gdi_layer.h"
#include "display/grid_draw.h"
#include "display/view_picture.h"
#include "lumerk.h"
#include "render/hidden_line.h"
#include "render/poly_file.h"
#include "render/shade.h"
#include "render/shade_dialogs.h"
#include "render/shade_settings.h"
#include "render/render_records.h"
#include "core/wait_cursor.h"
#include "render/tri_file.h"

namespace {
// Runs the hidden-line and shaded view commands on the current view. Both open two scratch files,
// have the view's polygons written to one, let triangulate_polygons fill the other from it, and
// draw from that second file. Both files go through scratch_close_remove on each way out, errors
// included. The shaded command also passes its settings from step to step through
// shade_settings_get and shade_settings_put, and picks its palette colours from the marks that the
// polygon pass leaves in render_pass_state.
constexpr int kMsgDisk = 6512, kMsgOpen = 6513, kMsgRenderError = 6518, kMsgAborted = 6505, kMsgDiskMemory = 6523;
}  // namespace

int32_t hidden_line_command(int16_t) {
    if (cur_krv == nullptr || cur_krd == nullptr) return 0;
    scratch_file tri, poly;
    // The second file is not opened when the first fails; closing both is still fine, as
    // scratch_close_remove passes over a file without a handle.
    const bool opened = scratch_open(tri, scratch_name("TRI", true)) && scratch_open(poly, scratch_name("PLY", true));
    if (!opened) {
        error_box(get_string(kMsgOpen));
        scratch_close_remove(tri);
        scratch_close_remove(poly);
        return 0;
    }
    poly_head head;
    if (polyfile_write_hidden(poly, head) == 0) {
        // What the question's box uncovered is painted now, not over the picture later.
        if (cur_krv->window) UpdateWindow(cur_krv->window);
        view_erase();
        // From here the view shows the hidden-line picture, which a print of it takes.
        view_picture_begin(cur_krv);
        draw_grid_3d(&cur_krv->grid3d, cur_settings->grid3d_color, cur_krv->grid3d_display,
                     cur_settings->cursor_lock != 0 ? int16_t{1} : int16_t{0});
        // polyfile_write_hidden left an empty head in the file, so the real one is written over it
        // before both files are wound back for triangulation.
        if (!scratch_seek(poly, 0) || !poly_head_write(poly, head) || !scratch_flush(poly)) {
            error_box(get_string(kMsgDisk));
        } else if (scratch_seek(poly, 0) && scratch_seek(tri, 0)) {
            const int t = triangulate_polygons(kFormHidden, tri, poly);
            if (t == 0) {
                if (hidden_line_pass(tri) == kRenderMemory) error_box(get_string(kMsgAborted));
            } else if (t == kRenderFail) {
                error_box(get_string(kMsgDiskMemory));
            } else {
                error_box(get_string(kMsgRenderError));
            }
        }
    }
    scratch_close_remove(tri);
    scratch_close_remove(poly);
    return 0;
}

// ---- Shading ------------------------------------------------------------------------------
namespace {

constexpr int kMsgHoles = 6510, kMsgMemory = 6511, kMsgPalette = 6610;
constexpr int kMsgDevicePalette = 6612, kMsgDeviceColours = 6613, kMsgColorsRendering = 6614, kMsgShadesOf = 6615,
              kMsgDrawingColours = 6616, kMsgMapped = 6617, kMsgLower = 6618;

struct display_caps {
    bool palette = false;
    int palette_size = 0;  // without the reserved entries
    int system_size = 0;
    int colours = 0;
};

display_caps read_caps() {
    // Without a device context the sizes stay 0, which palette_for takes as unknown and gives no
    // warning.
    display_caps c;
    HDC dc = cur_krv->dc;
    if (!dc) return c;
    c.palette = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    if (c.palette) {
        c.system_size = GetDeviceCaps(dc, SIZEPALETTE);
        // Windows keeps the reserved entries for itself, so they cannot carry shades: 256 less 20
        // leaves 236.
        c.palette_size = c.system_size - GetDeviceCaps(dc, NUMRESERVED);
        c.colours = c.palette_size;
    } else {
        // GetDeviceCaps gives -1 here for devices with more than 8 bits per pixel; palette_for
        // asks for a count above 0 and so stays quiet.
        c.colours = GetDeviceCaps(dc, NUMCOLORS);
    }
    return c;
}

void palette_warning(int first_text, int count, int shades, int k, int n) {
    char text[600];
    // The std::string temporaries live until snprintf has returned, so the pointers from c_str
    // stay valid throughout the call.
    std::snprintf(text, sizeof text, "%s%hd%s%hd%s%hd%s%hd%s%s", std::string(get_string(first_text)).c_str(), int16_t(count),
                  std::string(get_string(kMsgColorsRendering)).c_str(), int16_t(shades), std::string(get_string(kMsgShadesOf)).c_str(), int16_t(k),
                  std::string(get_string(kMsgDrawingColours)).c_str(), int16_t(n), std::string(get_string(kMsgMapped)).c_str(), std::string(get_string(kMsgLower)).c_str());
    msg_box_printf("%s", text);
}

// The palette entries for the k used colours, after the display's warnings.
std::vector<PALETTEENTRY> palette_for(const display_caps& caps, int k, int shades, int ambient) {
    const int c = std::max(shades, 1);
    // Each of k colours takes c shades, and entry 0 is the background. With 10 colours, 32 shades
    // and 236 free entries, 321 are needed, so k falls to 235 / 32 = 7 and n to 225. A device
    // without a palette gets the warning but keeps its k.
    int n = k * c + 1;
    if (caps.palette && caps.palette_size > 0 && caps.palette_size < n) {
        palette_warning(kMsgDevicePalette, caps.palette_size, c, k, n);
        k = std::max(1, (caps.colours - 1) / c);
        n = k * c + 1;
    }
    if (caps.colours > 0 && caps.colours < n) palette_warning(kMsgDeviceColours, caps.colours, c, k, n);
    const render_pass& pass = render_pass_state();
    std::vector<COLORREF> colours;
    // Goes up through the colours, the order in which render_picture numbered them, so that the
    // first one taken is number 1. Black fills the list up to k.
    for (int colour = 0; colour < 255 && int(colours.size()) < k; ++colour)
        if (pass.colour_used[colour] > 0) colours.push_back(cur_krd->colors[colour]);
    while (int(colours.size()) < k) colours.push_back(RGB(0, 0, 0));
    std::vector<PALETTEENTRY> entries = shade_palette_entries(colours, c, ambient);
    const COLORREF back = cur_krd->colors[0];
    entries[0] = PALETTEENTRY{GetRValue(back), GetGValue(back), GetBValue(back), 0};
    return entries;
}

void render_picture() {
    const int16_t holes = yes_no_box(get_string(kMsgHoles), 1) ? 1 : 0;
    cursor_wait_begin();
    scratch_file tri, poly;
    const bool opened =
        scratch_open(tri, scratch_name("TRI^", false)) && scratch_open(poly, scratch_name("POLY^", false));
    if (!opened) {
        cursor_wait_end();
        error_box(get_string(kMsgOpen));
        scratch_close_remove(tri);
        scratch_close_remove(poly);
        return;
    }
    shade_settings ss = shade_settings_get();
    shade_head head{};
    head.width = ss.width, head.height = ss.height;
    uint8_t hb[kShadeHeadBytes];
    shade_head_put(head, hb);
    render_pass& pass = render_pass_state();
    if (!scratch_write(tri, hb, sizeof hb)) {
        error_box(get_string(kMsgDisk));
    } else {
        // The polygon pass sets marks but does not clear them, so colours of an earlier picture
        // would otherwise claim palette entries.
        std::fill(std::begin(pass.colour_used), std::end(pass.colour_used), int16_t{0});
        if (polyfile_write_shade(poly, holes) == 0) {
            int16_t k = 0;
            // Turns the marks into consecutive numbers: colours 3, 7 and 20 become 1, 2 and 3.
            // This has to wait until the polygons are written, because write_one sets a mark back
            // to 1.
            for (int16_t& used : pass.colour_used)
                if (used != 0) used = ++k;
            const int t = triangulate_polygons(kFormShade, tri, poly);
            if (t == kRenderFail) {
                error_box(get_string(kMsgDiskMemory));
            } else if (t != 0) {
                error_box(get_string(kMsgRenderError));
            } else {
                const std::vector<PALETTEENTRY> entries =
                    palette_for(read_caps(), std::max<int>(k, 1), ss.shades, ss.ambient);
                ss.palette_count = int16_t(entries.size());
                shade_settings_put(ss);
                if (shade_palette_make(entries) != 0) {
                    shade_palette_restore(cur_krv);
                    error_box(get_string(kMsgPalette));
                } else {
                    // A non-zero result is itself the number of the message to show.
                    const int32_t failed = shade_render(tri, entries);
                    if (failed != 0) error_box(get_string(failed));
                }
            }
        }
    }
    cursor_wait_end();
    scratch_close_remove(tri);
    scratch_close_remove(poly);
}

}  // namespace

int32_t shade_command(int16_t id) {
    if (cur_krv == nullptr || cur_krd == nullptr || cur_settings == nullptr) return 0;
    const display_caps caps = read_caps();
    shade_settings ss = shade_settings_get();
    ss.width = cur_krv->width, ss.height = cur_krv->height;
    shade_settings_put(ss);
    shade_render_defaults_with(caps.palette ? 1 : 0, cur_settings->extrusion_value);
    // Read again, so that a later put does not overwrite what the defaults call stored.
    ss = shade_settings_get();
    // Keeps the shades below the size of the palette: 300 shades on a 256-entry palette become
    // 255.
    if (caps.palette && caps.system_size > 0 && caps.system_size < ss.shades) {
        ss.shades = int16_t(caps.system_size - 1);
        shade_settings_put(ss);
    }
    switch (id) {
        case 2195:
            return shade_setup_dialog();
        case 2196:
            return shade_light_dialog();
        default:
            render_picture();
            return 0;
    }
}
