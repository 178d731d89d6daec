// Shaded rendering: palette, banded depth buffer, and the picture in the view.
#include "render/shade.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/message_boxes.h"
#include "display/gdi_layer.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "render/render_records.h"
#include "render/shade_settings.h"

namespace {

// Turns the shading triangle file into a picture in the current view, and looks after the palette
// the view uses for it. shade_render loads the records, shade_rasterise fills a picture of palette
// indices from them, and the indices are then turned into colours for the view and its off-screen
// copy. The depth buffer holds one band of rows at a time, so a band's triangles and lines are
// finished before it moves up. The greater depth wins a pixel. shade_palette_make and
// shade_palette_restore work as a pair through g_palettes, which keeps what must be put back.
constexpr int kMsgReadError = 6611, kMsgAborted = 6604;
// One below the lowest depth the drawing code stores (-32766), so whatever is drawn first at a
// pixel beats an empty cell.
constexpr int16_t kEmptyDepth = -32767;

// The shading palettes selected into views, with the palettes they replaced.
struct view_palette {
    HPALETTE shading{};
    // Null here means nothing was replaced in that device context, and the restore then skips it.
    HPALETTE replaced_window{};
    HPALETTE replaced_copy{};
};
// A view has an entry just while a shading palette made for it is in use; the entry holds the
// handle that the restore deletes.
std::map<krv*, view_palette> g_palettes;

// The depth cells and edge tables for rows first to last. The storage is reused from band to band;
// moving first and last is what gives it a new place in the picture.
struct band_buffer {
    int width = 0, first = 0, last = 0;
    std::vector<int16_t> depth;
    // Where the current triangle's edges cross each row, and the depth there, in 1/256 units. They
    // are indexed by row minus first and set afresh for each triangle.
    std::vector<int32_t> left_x, right_x, left_d, right_d;
    // Takes a row of the whole picture, not of the band. Nothing is checked: the row must lie in
    // first..last and x in 0..width-1.
    int16_t& at(int x, int row) { return depth[size_t(row - first) * size_t(width) + size_t(x)]; }
};

void set_pixel(shade_picture& out, int x, int row, int16_t index) {
    const int y = out.height - row;
    if (x < 0 || x >= out.width || y < 0 || y >= out.height) return;
    out.index[size_t(y) * size_t(out.width) + size_t(x)] = index;
}

// Walks the three edges to find the left and right end of each row in the band, then fills between
// them with interpolated depth. Vertices are x, y, depth, and x and depth run in 1/256 steps to
// keep the arithmetic in integers.
void scan_triangle(const shade_head& h, const screen_tri& t, band_buffer& b, shade_picture& out, int16_t index) {
    const int r0 = std::max<int>(t.min_y, b.first), r1 = std::min<int>(t.max_y, b.last);
    // INT_MAX on the left marks a row no edge has reached; the fill below skips it.
    for (int r = r0; r <= r1; ++r) b.left_x[size_t(r - b.first)] = INT_MAX, b.right_x[size_t(r - b.first)] = INT_MIN;
    for (int e = 0; e < 3; ++e) {
        const int16_t* p = t.v[e];
        const int16_t* q = t.v[(e + 1) % 3];
        // A level edge would divide by zero rows. Its two ends are supplied by the other edges,
        // and a triangle that is level throughout leaves its rows marked empty.
        if (p[1] == q[1]) continue;
        const int16_t* lo = p[1] < q[1] ? p : q;
        const int16_t* hi = p[1] < q[1] ? q : p;
        const int rows = hi[1] - lo[1];
        // An edge from x 10, row 5 to x 14, row 13 covers 8 rows, so dx is 4 * 256 / 8 = 128, half
        // a pixel per row.
        const int64_t dx = (int64_t(hi[0] - lo[0]) * 256) / rows;
        const int64_t dd = (int64_t(hi[2] - lo[2]) * 256) / rows;
        const int start = std::max<int>(lo[1], r0), end = std::min<int>(hi[1], r1);
        // An edge that starts below the band is moved on to the band's first row. With the edge
        // above and start 7, x is 2560 + 2 * 128 = 2816, which is pixel 11.
        int64_t x = int64_t(lo[0]) * 256 + dx * (start - lo[1]);
        int64_t d = int64_t(lo[2]) * 256 + dd * (start - lo[1]);
        for (int r = start; r <= end; ++r, x += dx, d += dd) {
            const size_t k = size_t(r - b.first);
            if (x < b.left_x[k]) b.left_x[k] = int32_t(x), b.left_d[k] = int32_t(d);
            if (x > b.right_x[k]) b.right_x[k] = int32_t(x), b.right_d[k] = int32_t(d);
        }
    }
    const int top = std::min<int>(r1, h.limit_y);
    for (int r = r0; r <= top; ++r) {
        const size_t k = size_t(r - b.first);
        if (b.left_x[k] == INT_MAX) continue;
        const int xl = b.left_x[k] >> 8, xr = b.right_x[k] >> 8;
        // A row one pixel wide has equal ends; the minimum of 1 avoids dividing by zero.
        const int64_t span = std::max(1, xr - xl);
        const int64_t step = (int64_t(b.right_d[k]) - b.left_d[k]) / span;
        const int from = std::max(xl, 0), to = std::min({xr, int(h.limit_x), b.width - 1});
        if (from > to) continue;
        // When the left end is cut off at x 0, the depth is advanced by the same number of pixels,
        // so the visible part keeps its slope.
        int64_t d = b.left_d[k] + step * (from - xl);
        int16_t* depth_row = &b.at(0, r);
        const int y = out.height - r;
        int16_t* out_row = (y >= 0 && y < out.height) ? &out.index[size_t(y) * size_t(out.width)] : nullptr;
        for (int x = from; x <= to; ++x, d += step) {
            const int16_t depth = int16_t(std::clamp<int64_t>(d >> 8, -32766, 32766));
            // A strict comparison: of two faces at the same depth, the one earlier in the file
            // keeps the pixel.
            if (depth_row[x] < depth) {
                depth_row[x] = depth;
                if (out_row != nullptr) out_row[x] = index;
            }
        }
    }
}

// Draws the segments between successive points with integer line stepping, testing depth at each
// pixel. A point is four numbers, of which x, y and depth are read. Fewer than two points draw
// nothing.
void draw_line_record(const shade_head& h, const int16_t* v, int n, band_buffer& b, shade_picture& out,
                      int16_t index) {
    auto plot = [&](int x, int y, int64_t d) {
        // This test must come before the buffer is touched, since a line may run outside the band
        // or the window and at() does not check.
        if (y < b.first || y > b.last || x < 0 || x > h.limit_x || x >= b.width || y > h.limit_y) return;
        const int16_t depth = int16_t(std::clamp<int64_t>(d >> 8, -32766, 32766));
        int16_t& buffered = b.at(x, y);
        if (depth >= buffered) {  // lines win ties with faces
            buffered = depth;
            set_pixel(out, x, y, index);
        }
    };
    for (int i = 1; i < n; ++i) {
        int x0 = v[4 * (i - 1)], y0 = v[4 * (i - 1) + 1], x1 = v[4 * i], y1 = v[4 * i + 1];
        const int d0 = v[4 * (i - 1) + 2], d1 = v[4 * i + 2];
        const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        // One step per pixel of the longer axis. From (0,0) to (6,2) there are 6 steps and 7
        // pixels, and depth changes by a sixth of its difference each time. Two equal points give
        // one pixel.
        const int steps = std::max(dx, dy);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        const int64_t dd = steps > 0 ? (int64_t(d1 - d0) * 256) / steps : 0;
        int64_t d = int64_t(d0) * 256;
        int err = (dx > dy ? dx : -dy) / 2;
        int x = x0, y = y0;
        for (int s = 0; s <= steps; ++s, d += dd) {
            plot(x, y, d);
            // Both tests below must see the error as it was before this step, because the first
            // one changes err.
            const int e2 = err;
            if (e2 > -dx) err -= dy, x += sx;
            if (e2 < dy) err += dx, y += sy;
        }
    }
}

}  // namespace

// A row of depth costs 2 bytes per pixel of width, out of a budget that shrinks by 12 for each row
// of height. For 800 by 600 that is (121600 - 7200) / 1600 = 71 rows, giving 9 bands, the last of
// 32 rows.
int shade_band_rows(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    const int64_t rows = (121600 - 12 * int64_t(height)) / (2 * int64_t(width));
    // Sizes too large for the two blocks still render, a row at a time: a band of no
    // rows would never move on.
    return int(std::clamp<int64_t>(std::min<int64_t>(height, rows), 1, height));
}

// Colour i, counted from 0, takes entries i * shades + 1 to (i + 1) * shades, from darkest to full
// brightness; entry 0 is the black background. With 4 shades and ambient 40 the factors are 0.4,
// 0.6, 0.8 and 1.
std::vector<PALETTEENTRY> shade_palette_entries(const std::vector<COLORREF>& colours, int shades, int ambient) {
    const int c = std::max(shades, 1);
    const double a = ambient / 100.0;
    std::vector<PALETTEENTRY> out;
    out.push_back(PALETTEENTRY{0, 0, 0, 0});
    for (COLORREF rgb : colours) {
        const double r = GetRValue(rgb), g = GetGValue(rgb), bl = GetBValue(rgb);
        // With a single shade this loop does not run, which also keeps the division by c - 1 from
        // being reached.
        for (int j = 1; j <= c - 1; ++j) {
            const double k = a + (1 - a) * (j - 1) / double(c - 1);
            out.push_back(PALETTEENTRY{BYTE(r * k + 0.5), BYTE(g * k + 0.5), BYTE(bl * k + 0.5), 0});
        }
        out.push_back(PALETTEENTRY{BYTE(r), BYTE(g), BYTE(bl), 0});
    }
    return out;
}

// The remainder is taken in 1..shades because index 0 is the background. With 9 palette entries
// and 4 shades, 14 becomes 2 and 16 becomes 4.
int16_t shade_pixel_index(int16_t index, int palette_count, int shades) {
    if (index <= palette_count || shades <= 0) return index;
    const int m = index % shades;
    return int16_t(m == 0 ? shades : m);
}

// Triangles go before lines in each band, so that lines can win equal depths. An abort leaves at
// once with 1, and later bands stay at index 0.
int shade_rasterise(const shade_head& head, const std::vector<screen_tri>& tris, const std::vector<uint8_t>& lines,
                    int palette_count, int shades, shade_picture& out, const std::function<bool()>& abort) {
    const int w = std::max<int>(head.width, 1), h = std::max<int>(head.height, 1);
    out.width = w, out.height = h;
    out.index.assign(size_t(w) * size_t(h), 0);
    const int rows = shade_band_rows(w, h);
    band_buffer b;
    b.width = w;
    b.depth.assign(size_t(rows) * size_t(w), kEmptyDepth);
    b.left_x.resize(size_t(rows)), b.right_x.resize(size_t(rows)), b.left_d.resize(size_t(rows));
    b.right_d.resize(size_t(rows));
    b.first = 0, b.last = rows - 1;
    // Each band visits the triangles that reach it, in the file's order: the picture is
    // the one a pass over every triangle per band gives, without reading them all again.
    const int bands = (h + rows - 1) / rows;
    // Triangle numbers per band, added in rising order, so file order still decides between equal
    // depths.
    std::vector<std::vector<uint32_t>> in_band(static_cast<size_t>(bands));
    for (size_t k = 0; k < tris.size(); ++k) {
        const screen_tri& t = tris[k];
        if (t.max_x < 0 || t.min_x > head.limit_x || t.max_y < 0 || t.min_y >= h || t.min_y > t.max_y) continue;
        // With bands of 71 rows, a triangle on rows 60 to 150 goes into bands 0, 1 and 2.
        const int from = std::max(0, int(t.min_y)) / rows, to = std::min(h - 1, int(t.max_y)) / rows;
        for (int band = from; band <= to; ++band) in_band[size_t(band)].push_back(uint32_t(k));
    }
    int band = 0;
    while (b.first <= b.last) {
        bool drawn = false;
        for (uint32_t k : in_band[size_t(std::min(band, bands - 1))]) {
            const screen_tri& t = tris[k];
            if (abort && abort()) return 1;
            if (t.max_y < b.first || t.min_y > b.last) continue;
            drawn = true;
            scan_triangle(head, t, b, out, shade_pixel_index(t.index, palette_count, shades));
        }
        ++band;
        size_t at = 0;
        // The line records vary in length, so they are walked from the start again for each band.
        while (at + 12 <= lines.size()) {
            if (abort && abort()) return 1;
            le_in in{lines.data() + at};
            const int16_t lo_x = in.i16(), lo_y = in.i16(), hi_x = in.i16(), hi_y = in.i16(), index = in.i16(),
                          n = in.i16();
            const size_t bytes = 12 + 8 * size_t(std::max<int16_t>(n, 0));
            // A negative count or a record running past the data ends the walk, since the next
            // record could not be found.
            if (n < 0 || at + bytes > lines.size()) break;
            if (!(hi_y < b.first || lo_y > b.last || hi_x < 0 || lo_x > head.limit_x)) {
                std::vector<int16_t> v(size_t(n) * 4);
                for (auto& c : v) c = in.i16();
                drawn = true;
                draw_line_record(head, v.data(), n, b, out, shade_pixel_index(index, palette_count, shades));
            }
            at += bytes;
        }
        // After the top band, first passes the last row while last stays at h - 1, and that ends
        // the loop.
        const int first = b.first + rows;
        const int last = std::min(b.last + rows, h - 1);
        b.first = first, b.last = last;
        // A band in which nothing was drawn left the buffer empty, so the refill can be skipped.
        if (drawn) std::fill(b.depth.begin(), b.depth.end(), kEmptyDepth);
    }
    return 0;
}

// The reads depend on file order: head, triangles, then lines up to the end.
int32_t shade_render(scratch_file& tri, const std::vector<PALETTEENTRY>& palette) {
    uint8_t hb[kShadeHeadBytes];
    if (!scratch_seek(tri, 0) || !scratch_read(tri, hb, sizeof hb)) return kMsgReadError;
    shade_head head;
    shade_head_get(hb, head);
    if (head.triangles < 0 || head.lines < 0) return kMsgReadError;
    std::vector<screen_tri> tris(size_t(head.triangles));
    std::vector<uint8_t> b(tris.size() * kScreenTriBytes);
    if (!b.empty() && !scratch_read(tri, b.data(), b.size())) return kMsgReadError;
    for (size_t k = 0; k < tris.size(); ++k) screen_tri_get(b.data() + k * kScreenTriBytes, tris[k]);
    std::vector<uint8_t> lines;
    uint8_t chunk[6400];
    for (;;) {
        // The line records run to the end of the file.
        size_t got = 0;
        while (got < sizeof chunk && scratch_read(tri, chunk + got, 1)) ++got;
        lines.insert(lines.end(), chunk, chunk + got);
        if (got < sizeof chunk) break;
    }
    const shade_settings ss = shade_settings_get();
    shade_picture picture;
    const int aborted = shade_rasterise(head, tris, lines, ss.palette_count, std::max<int>(ss.shades, 1), picture,
                                        [] { return KroAbort(int16_t(KRO_FALSE)) == KRO_YES; });
    // The picture, as far as it came, into the view and its off-screen copy.
    krv* v = cur_krv;
    if (v != nullptr && picture.width > 0) {
        std::vector<uint32_t> pixels(picture.index.size());
        const PALETTEENTRY background = palette.empty() ? PALETTEENTRY{0, 0, 0, 0} : palette[0];
        for (size_t i = 0; i < pixels.size(); ++i) {
            const int16_t k = picture.index[i];
            // Index 0 and indices beyond the palette show the background entry.
            const PALETTEENTRY& e = (k > 0 && size_t(k) < palette.size()) ? palette[size_t(k)] : background;
            // A 32-bit bitmap has blue in its lowest byte, the reverse of a palette entry: red
            // 255, green 128, blue 0 becomes 0xFF8000.
            pixels[i] = uint32_t(e.peBlue) | uint32_t(e.peGreen) << 8 | uint32_t(e.peRed) << 16;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = picture.width;
        // A negative height tells Windows that the first line is the top one, as in the picture.
        info.bmiHeader.biHeight = -picture.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        for (HDC dc : {v->dc, v->dc2}) {
            if (!dc) continue;
            SetDIBitsToDevice(dc, 0, 0, DWORD(picture.width), DWORD(picture.height), 0, 0, 0, UINT(picture.height),
                              pixels.data(), &info, DIB_RGB_COLORS);
        }
    }
    // Reported after the partial picture is shown; an aborted picture does not go to the
    // clipboard.
    if (aborted) return kMsgAborted;
    if (ss.copy == 1) shade_copy_to_clipboard();
    return 0;
}

void shade_copy_to_clipboard() {
    krv* v = cur_krv;
    if (v == nullptr || !v->dc) return;
    if (!OpenClipboard(app->frame_window)) return;
    EmptyClipboard();
    HDC memory = CreateCompatibleDC(v->dc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(v->dc, v->width, v->height) : HBITMAP();
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, v->width, v->height, v->dc, 0, 0, SRCCOPY);
        // The bitmap must be out of the memory context before the clipboard gets it. On success
        // the clipboard owns it, so it is deleted here just when the handover fails.
        SelectObject(memory, old);
        if (!SetClipboardData(CF_BITMAP, HGLOBAL(bitmap))) DeleteObject(bitmap);
    }
    if (memory) DeleteDC(memory);
    CloseClipboard();
}

int shade_palette_make(const std::vector<PALETTEENTRY>& entries) {
    krv* v = cur_krv;
    if (v == nullptr || !v->dc || entries.empty()) return -99;
    // Comes first so that the palettes recorded below are the view's own and not an earlier
    // shading palette, which this call also deletes.
    shade_palette_restore(v);
    // LOGPALETTE already contains one entry, so the block has room for one more than is needed.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(entries.size());
    std::copy(entries.begin(), entries.end(), lp->palPalEntry);
    HPALETTE palette = CreatePalette(lp);
    if (!palette) return -99;
    view_palette kept;
    kept.shading = palette;
    kept.replaced_window = SelectPalette(v->dc, palette, FALSE);
    RealizePalette(v->dc);
    // The copy is made before dc2 is looked at, so a new one gets the palette too. bitmap_redraw
    // is set to 1 just for the call.
    if (!v->offscreen) {
        const int16_t back = app->bitmap_redraw;
        app->bitmap_redraw = 1;
        view_offscreen_create(v);
        app->bitmap_redraw = back;
    }
    if (v->dc2) {
        kept.replaced_copy = SelectPalette(v->dc2, palette, FALSE);
        RealizePalette(v->dc2);
    }
    g_palettes[v] = kept;
    view_fill_background();
    set_xor_mode(0);
    return 0;
}

// Does nothing for a view without an entry, so it can be called for a view that was not shaded.
void shade_palette_restore(krv* view) {
    auto it = g_palettes.find(view);
    if (it == g_palettes.end()) return;
    const view_palette kept = it->second;
    g_palettes.erase(it);
    if (view->dc && kept.replaced_window) {
        SelectPalette(view->dc, kept.replaced_window, FALSE);
        RealizePalette(view->dc);
    }
    if (view->dc2 && kept.replaced_copy) {
        SelectPalette(view->dc2, kept.replaced_copy, FALSE);
        RealizePalette(view->dc2);
    }
    if (!app->bitmap_redraw) view_offscreen_create(view);
    // Deleted last, after the old palettes are back: a palette should not be deleted while a
    // device context still has it selected.
    DeleteObject(kept.shading);
}
