// Pictures of whole redraws compared with reference images: a drawing of every 2D kind on
// layers with their own colours, styles and weights (line weights hidden and shown), a
// symbol with nested members, and a small 3D model in the three projections.
#include "display/proj3d.h"
#include "display/view3d_orient.h"
#include "drawers_fixture.h"

namespace {

using scene::pen;

std::string ref(const char* name) { return std::string(KR_SOURCE_DIR) + "/tests/drawers/refs/" + name; }

class Pictures : public DrawersTest {
protected:
    // A new drawing in a window of w x h, one unit a pixel, the origin at the bottom left.
    void fresh(int w, int h) {
        for (ViewWindow& v : windows) close_window(v);
        windows.clear();
        close_all_drawings();
        ASSERT_NE(open_view(0x300, w, h), nullptr);
        use_styles();
        cur_krv->grid2d_display = 0;
    }
    void expect_picture(const kr::Surface& s, const char* name) {
        std::string message;
        EXPECT_TRUE(kr::matches_reference(s, ref(name), &message)) << message;
    }
};

// Every 2D kind: line sets (plain, with a move, patterned, filled), circles, arcs,
// ellipses, texts, nodes, a symbol and a group, on five layers.
void build_kinds(DrawersTest&) {
    layer_entry* l = cur_krd->layers;
    l[2] = layer_entry{0, 0, 0, 4, -1, -1, 0, 1, 1, 0};  // blue, the objects' styles
    l[3] = layer_entry{0, 0, 0, 0, 3, 3, 0, 1, 1, 0};    // CENTER, weight 3
    l[4] = layer_entry{0, 0, 0, 12, -1, 6, 0, 1, 1, 0};  // colour 12, weight 6
    l[5] = layer_entry{0, 0, 0, 0, -1, -1, 0, 0, 1, 0};  // hidden
    cur_settings->node_type = 2;
    cur_settings->node_size = 4;

    scene::lineset(pen{1, 2, 0, 2}, {{10, 220}, {40, 190}, {70, 220}, {100, 190}, {130, 220}});
    scene::lineset_moves(pen{1, 3, 2, 0}, {{10, 175}, {60, 175}, {80, 175}, {130, 175}}, {false, true, false});
    scene::lineset(pen{2, 9, 1, 0}, {{150, 170}, {230, 170}, {230, 225}, {150, 225}, {150, 170}});
    scene::lineset(pen{3, 13, 0, 0}, {{10, 150}, {300, 150}});
    scene::lineset(pen{1, 6, 0, 0}, {{250, 175}, {310, 175}, {280, 225}}, true);
    scene::circle(pen{1, 5, 0, 1}, 40, 100, 30);
    scene::circle(pen{1, 9, 0, 0}, 40, 100, 12, true);
    scene::circle(pen{4, 1, 0, 0}, 110, 100, 25);
    scene::arc(pen{2, 1, 0, 0}, 180, 90, 35, {215, 90}, {180, 125});
    scene::arc(pen{1, 10, 0, 0}, 180, 90, 25, {155, 90}, {180, 65}, true);
    scene::ellipse(pen{3, 14, 0, 0}, 260, 100, {300, 120}, {250, 120}, {0, 0}, {0, 0});
    scene::text(pen{1, 7, 0, 0}, 10, 20, "Korvelin 10", 22);
    scene::text(pen{1, 11, 0, 0}, 240, 5, "turned", 16, 300);
    scene::node(pen{1, 11, 0, 0}, 150, 55);
    scene::node(pen{5, 2, 0, 0}, 150, 40);  // on the hidden layer
    scene::lineset(pen{5, 2, 0, 0}, {{0, 0}, {320, 240}});

    const object_id sq = scene::member_lineset(pen{1, 3, 0, 0}, {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}});
    const object_id dot = scene::circle(pen{1, 2, 0, 0}, 15, 15, 8, true, 2000);
    const object_id sym = scene::master(2000, "MARK", {sq, dot});
    scene::instance(pen{1, 0, 0, 0}, KIND_SYMBOL, sym, 195, 30, 1, 1, 20);
    const object_id bar = scene::member_lineset(pen{1, 0, 0, 0}, {{0, 0}, {40, 10}}, 1000);
    const object_id grp = scene::master(1000, "", {bar});
    scene::instance(pen{4, 0, 0, 0}, KIND_GROUP, grp, 90, 50, 1, 1, 0);
}

TEST_F(Pictures, EveryKindWithLayersWeightsHiddenAndShown) {
    fresh(320, 240);
    build_kinds(*this);
    cur_krv->grid_x = cur_krv->grid_y = 20;
    cur_krv->grid2d_display = 1;
    redraw_views(0);
    expect_picture(window().surface(), "kinds_2d.png");
    cur_settings->show_weights = 1;
    cur_settings->default_weight = 1.0;
    redraw_views(0);
    expect_picture(window().surface(), "kinds_2d_weights.png");
}

TEST_F(Pictures, SymbolWithNestedMembers) {
    fresh(240, 200);
    // PANE: a square with a cross and a circle; FRAME: a bar, PANE turned and halved,
    // PANE mirrored, and a group holding an arc.
    const pen p{1, 2, 0, 0};
    const object_id box = scene::member_lineset(p, {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}});
    const object_id cross = scene::member_lineset(pen{1, 3, 0, 0}, {{0, 0}, {40, 40}});
    const object_id ring = scene::circle(pen{1, 5, 0, 0}, 20, 20, 10, false, 2000);
    const object_id pane = scene::master(2000, "PANE", {box, cross, ring});
    const object_id hook = scene::arc(pen{1, 6, 0, 0}, 0, 0, 15, {15, 0}, {-15, 0}, false, 1000);
    const object_id hooks = scene::master(1000, "", {hook});
    const object_id bar = scene::member_lineset(pen{1, 4, 0, 0}, {{0, -10}, {100, -10}});
    const object_id small = scene::instance(pen{1, 0, 0, 0}, KIND_SYMBOL, pane, 60, 0, 0.5, 0.5, 45, 2000);
    const object_id mirror = scene::instance(pen{1, 0, 0, 0}, KIND_SYMBOL, pane, 0, 0, -1, 1, 0, 2000);
    const object_id arc = scene::instance(pen{1, 0, 0, 0}, KIND_GROUP, hooks, 90, 20, 1, 1, 0, 2000);
    const object_id frame = scene::master(2000, "FRAME", {bar, small, mirror, arc});
    scene::instance(pen{1, 0, 0, 0}, KIND_SYMBOL, frame, 60, 30, 1, 1, 0);
    // The second copy is turned and larger, on a dotted layer whose style its members take.
    cur_krd->layers[6] = layer_entry{0, 0, 0, 0, 1, -1, 0, 1, 1, 0};
    const object_id big = scene::instance(pen{6, 0, 0, 0}, KIND_SYMBOL, frame, 100, 100, 1.2, 1.2, 30);
    scene::record(big)->flags |= 0x80;
    redraw_views(0);
    expect_picture(window().surface(), "symbol_nested.png");
}

TEST_F(Pictures, ModelInThreeProjections) {
    // A box of six faces with a 3D line set standing on it, seen from one station in
    // perspective, axonometric and oblique projection, side by side.
    const int w = 200, h = 180;
    fresh(w, h);
    app->mode_3d = 1;
    cur_krd->mode_3d = 1;
    const int32_t a = 0, b = 60;
    const std::vector<std::vector<scene::xyz>> faces = {
        {{a, a, a}, {b, a, a}, {b, b, a}, {a, b, a}}, {{a, a, b}, {b, a, b}, {b, b, b}, {a, b, b}},
        {{a, a, a}, {b, a, a}, {b, a, b}, {a, a, b}}, {{a, b, a}, {b, b, a}, {b, b, b}, {a, b, b}},
        {{a, a, a}, {a, b, a}, {a, b, b}, {a, a, b}}, {{b, a, a}, {b, b, a}, {b, b, b}, {b, a, b}}};
    int16_t c = 2;
    for (const auto& f : faces) scene::face(pen{1, c++, 0, 0}, f);
    scene::lineset3d(pen{1, 9, 0, 0}, {{a, a, b}, {30, 30, 100}, {b, a, b}, {30, 30, 100}, {b, b, b},
                                       {30, 30, 100}, {a, b, b}});
    // The grid box over the model: lines every 20 units, every fifth solid.
    KRO_3DGRID grid{};
    grid.spacing = {20, 20, 20};
    grid.extent = {100, 100, 100};
    grid.minor_axis = 5;
    cur_krv->grid3d = grid;
    cur_krv->grid3d_display = 1;
    Canvas sheet(3 * w, h);
    const int32_t eye[3] = {170, -120, 150}, focal[3] = {30, 30, 40};
    const double up[3] = {0, 0, 1};
    for (int16_t kind = 0; kind < 3; ++kind) {
        krv* v = cur_krv;
        for (int i = 0; i < 3; ++i) v->eye[i] = eye[i], v->focal[i] = focal[i], v->up[i] = up[i];
        v->cone = 60;
        v->plane_adjust = 1;
        v->oblique_angle = 30;
        v->oblique_scale = 0.5;
        ASSERT_EQ(view_look_at(eye, focal, up, 0), 0);
        v->projection = -1;
        view_set_projection_kind(kind, 1);
        const int32_t lo[3] = {-20, -20, -20}, hi[3] = {120, 120, 120};
        int32_t x1, y1, x2, y2;
        project_box_3d_extents(lo, hi, &x1, &y1, &x2, &y2);
        int32_t cx, cy;
        double scale;
        view_fit_rect(x1, y1, x2, y2, &cx, &cy, &scale);
        show(scale, cx, cy);
        redraw_views(0);
        BitBlt(sheet.dc, kind * w, 0, w, h, window().dc, 0, 0, SRCCOPY);
    }
    expect_picture(sheet.surface(), "model_3d.png");
    app->mode_3d = 0;
}

}  // namespace
