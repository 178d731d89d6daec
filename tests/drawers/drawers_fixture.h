// The fixture of the drawer tests: a drawing with a view drawing into a memory bitmap
// (the display tests' fixture), the shipped line styles in the slots the tests use, and
// the fakes of this program reset.
#pragma once
#include "../display/display_fixture.h"
#include "display/drawers.h"
#include "display/redraw.h"
#include "fakes.h"
#include "scene.h"

class DrawersTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        fakes::reset();
        app->vertex_display = 0;
        app->draw_nodes = 1;
        app->highlight_color = 3;
        app->redraw_in_progress = 0;
        use_styles();
        view_fill_background();
    }

    // Slots 0-3: SOLID, DOT, DASH and the continued pattern CENTER; slot 4 the fitted
    // pattern DOTTED.
    void use_styles() {
        const char* names[] = {"SOLID", "DOT", "DASH", "CENTER", "DOTTED"};
        for (int16_t i = 0; i < 5; ++i) ASSERT_EQ(load_line_style(names[i], i), 0) << names[i];
    }

    // A layer's overrides: colour (0 none), style and weight (-1 none).
    void layer(int n, int16_t colour, int16_t style = -1, int16_t weight = -1) {
        layer_entry& e = cur_krd->layers[n];
        e.color = colour;
        e.style = style;
        e.weight = weight;
        e.visible = 1;
    }

    COLORREF pixel(int x, int y) { return window().at(x, y); }
    // Pixels of the colour index in the window.
    int count_of(int index) { return window().count(colour(index)); }
};
