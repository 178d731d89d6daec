// The one-shot vertex display of 3D mode: a mark at every vertex of the 3D objects shown,
// in the mark colour that follows the object's colour.
#include "views/view_commands.h"
#include "drawers_fixture.h"

namespace {

using scene::pen;

class VertexMarks : public DrawersTest {
protected:
    void SetUp() override {
        DrawersTest::SetUp();
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
        cur_settings->node_type = 2;
        cur_settings->node_size = 4;
    }
    void TearDown() override {
        app->mode_3d = 0;
        DrawersTest::TearDown();
    }
};

TEST_F(VertexMarks, EveryVertexOfAShownObjectGetsAMarkInTheNextColour) {
    layer(2, 0);
    layer(3, 0);
    cur_krd->layers[3].visible = 0;
    // The view looks down z: world (x, y) is at pixel (x, 150 - y).
    scene::face(pen{2, 5, 0, 0}, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}}, 0);
    scene::lineset3d(pen{3, 5, 0, 0}, {{120, 20, 0}, {180, 80, 0}});
    view3d_vertex();
    // Colour 5 marks in colour 6, at the face's four corners and nowhere else.
    EXPECT_EQ(count_of(5), 0);
    EXPECT_GT(count_of(6), 0);
    const auto b = window().ink_box(background());
    EXPECT_LE(b[0], 20);
    EXPECT_GE(b[2], 80);
    EXPECT_LE(b[1], 70);
    EXPECT_GE(b[3], 130);
    EXPECT_LT(b[2], 120);  // the line set's layer is not shown
    EXPECT_EQ(pixel(50, 100), background());
}

TEST_F(VertexMarks, TheMarkColourWrapsAtTheLastColour) {
    layer(2, 254);
    scene::face(pen{2, 5, 0, 0}, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}}, 0);
    view3d_vertex();
    // Layer colour 254 marks in 254 - 1, since 255 wraps to 0.
    EXPECT_GT(count_of(253), 0);
}

}  // namespace
