// Drawings with views that draw into memory bitmaps instead of windows: the device
// contexts the window system would hand out are memory device contexts here, set up
// through the drawing layer's own functions.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../gdi/gdi_test_util.h"
#include "../store/drawing_fixture.h"
#include "display/gdi_layer.h"
#include "display/line_styles.h"
#include "display/primitives.h"
#include "display/view_map.h"
#include "core/context_fields.h"
#include "kr/png.h"
#include "kr/screen.h"
#include "shell/drawing_context.h"

// A memory bitmap standing in for a window's client area (or a view's off-screen copy).
struct Canvas : gdi_test::Canvas {
    using gdi_test::Canvas::Canvas;

    void fill(COLORREF c) { clear(c); }
    int count_not(COLORREF c) const { return w * h - count(c); }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.push_back(surface().at(x, y));
        return p;
    }
    // The box of the pixels that are not `c`: left, top, right, bottom (inclusive), or
    // all -1 when there are none.
    std::array<int, 4> ink_box(COLORREF c) const {
        std::array<int, 4> b{-1, -1, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (at(x, y) == c) continue;
                if (b[0] < 0) b = {x, y, x, y};
                b[0] = std::min(b[0], x);
                b[1] = std::min(b[1], y);
                b[2] = std::max(b[2], x);
                b[3] = std::max(b[3], y);
            }
        return b;
    }
};

inline std::string display_ref(const char* name) {
    return std::string(KR_SOURCE_DIR) + "/tests/display/refs/" + name;
}

class DisplayTest : public ::testing::Test {
protected:
    struct ViewWindow {
        krv* view;
        krd* drawing;
        std::unique_ptr<Canvas> canvas;
    };
    std::vector<ViewWindow> windows;

    void SetUp() override {
        close_all_drawings();
        records_templates_reset();
        app->mode_3d = 0;
        app->cursor_mode = 0;
        app->redraw_to_copy = 0;
        app->clip_capture = 0;
        app->bitmap_redraw = 0;
        app->screen_arc_min = 0;
        app->plot_arc_min = 0;
        app->pick_aperture = 0;
        gdi_set_output_resolution(0, 0.0);
        shown_boxes().clear();
        // Scratch files are named by drawing and user alone: tests running side by side
        // each need a temporary folder of their own.
        char folder[] = "/tmp/krdispXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        temp_folder_ = folder;
        std::strcpy(app->temp_folder, folder);
        ASSERT_NE(open_view(0x100, 200, 150), nullptr);
    }
    void TearDown() override {
        for (ViewWindow& w : windows) close_window(w);
        windows.clear();
        close_all_drawings();
        if (!temp_folder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(temp_folder_, ec);
            app->temp_folder[0] = '\0';
        }
    }
    std::string temp_folder_;

    // A new drawing (or one more view of the current drawing) in a window of w x h
    // pixels, shown at one world unit a pixel with the world origin at the bottom left.
    krv* open_view(uint32_t window, int w, int h, bool new_drawing = true) {
        app->new_drawing = new_drawing ? 1 : 0;
        app->pending_drawing_path[0] = '\0';
        if (dwg_create(HWND(window)) != 1) return nullptr;
        auto canvas = std::make_unique<Canvas>(w, h);
        view_dc_attach(canvas->dc, static_cast<int16_t>(w), static_cast<int16_t>(h));
        view_resize(static_cast<int16_t>(w), static_cast<int16_t>(h));
        show(1, w / 2, h / 2);
        canvas->fill(cur_krd->colors[0]);
        windows.push_back(ViewWindow{cur_krv, cur_krd, std::move(canvas)});
        return cur_krv;
    }
    // The scale and centre of the current view.
    void show(double scale, int32_t cx, int32_t cy) { view_set_scale_centre(scale, cx, cy); }

    Canvas& window_of(const krv* v) {
        for (ViewWindow& w : windows)
            if (w.view == v) return *w.canvas;
        throw std::runtime_error("no such view");
    }
    Canvas& window() { return window_of(cur_krv); }

    // Gives the current view an off-screen copy (back-buffered drawing on).
    void make_copy() {
        app->bitmap_redraw = 1;
        view_offscreen_create(cur_krv);
    }
    COLORREF copy_at(int x, int y) const {
        return kr::colorref_of(kr::bitmap_surface(cur_krv->offscreen)->at(x, y));
    }
    int copy_count_not(COLORREF c) const {
        const kr::Surface& s = *kr::bitmap_surface(cur_krv->offscreen);
        int n = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) n += kr::colorref_of(s.at(x, y)) != c;
        return n;
    }

    // Closes a window as the frame does: its device contexts go (the drawing's pen with
    // the last view), then the view record.
    void close_window(ViewWindow& w) {
        if (w.view == nullptr) return;
        view_release(w.view);
        kr_delkrv(w.view, 0);
        w.view = nullptr;
    }
    void close_view(const krv* v) {
        for (ViewWindow& w : windows)
            if (w.view == v) close_window(w);
    }
    COLORREF colour(int index) const { return cur_krd->colors[index]; }
    // What was drawn on a black window.
    int ink() { return window().count_not(RGB(0, 0, 0)); }
    std::array<int, 4> box() { return window().ink_box(RGB(0, 0, 0)); }
    COLORREF background() const { return cur_krd->colors[0]; }
};
