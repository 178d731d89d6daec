// The 3D drawing commands, the work plane and the 3D view commands. The 3D point input,
// the error and yes/no boxes and the dialog launcher are this program's own: points come
// from a queue the test fills, boxes are kept.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "../proj3d/view3d_fixture.h"
#include "display/proj3d.h"
#include "display/view_map.h"
#include "draw/draw3d_commands.h"
#include "views/view3d.h"
#include "display/view_state.h"
#include "display/workplane.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "core/number_entry.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/point3d.h"
#include "input/point3d_drag.h"
#include "store/object_header.h"
#include "store/vertex_layout.h"

namespace {

struct step {
    int16_t answer;  // 32 a point, 27 Esc, 1 a command (its id in command)
    std::array<int32_t, 3> p{};
    int16_t command = 0;
};
std::deque<step> g_steps;
std::vector<std::string> g_yes_no;
int g_yes_answers = 0;  // Yes answers left before No
int g_launches = 0;     // dialogs that end with OK before one is cancelled

step pt(int32_t x, int32_t y, int32_t z) { return {32, {x, y, z}}; }
step esc() { return {27}; }
step undo() { return {1, {}, 2081}; }

}  // namespace

int error_box(const char* text) {
    shown_boxes().push_back(text ? text : "");
    return 1;
}

bool yes_no_box(const char* text, int16_t) {
    g_yes_no.push_back(text ? text : "");
    if (g_yes_answers > 0) {
        --g_yes_answers;
        return true;
    }
    return false;
}

extern "C" int32_t KroLaunchDialogBox(int32_t) {
    if (g_launches > 0) {
        --g_launches;
        return 1;
    }
    return 0;
}

// No queued answer ends the input like a command would.
int16_t gr_getpoint3d_snapped(const prompt3d*, pick3d* pick) {
    *pick = pick3d{};
    if (g_steps.empty()) {
        app->current_command = 0;
        return 1;
    }
    const step s = g_steps.front();
    g_steps.pop_front();
    if (s.answer == 1) {
        app->current_command = s.command;
        return 1;
    }
    if (s.answer == 32) {
        std::memcpy(pick->point, s.p.data(), sizeof pick->point);
        pick->valid = 1;
    }
    return s.answer;
}

namespace {

struct object {
    int16_t kind;
    std::vector<std::array<int32_t, 3>> points;
};

std::vector<object> live_objects() {
    std::vector<object> out;
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        object o{r->type, {{r->pos_x, r->pos_y, r->pos_z}}};
        vertex_layout v;
        const bool has = r->type == KIND_FACE_3D ? face3d_layout_of(r, &v)
                         : r->type == KIND_LINESET_3D ? lineset_layout_of(r, &v)
                                                       : false;
        if (has) {
            for (int i = 0; i < v.count; ++i) {
                int32_t d[3];
                vertex_offsets(v, i, &d[0], &d[1], &d[2]);
                o.points.push_back({r->pos_x + d[0], r->pos_y + d[1], r->pos_z + d[2]});
            }
        }
        out.push_back(o);
    }
    return out;
}

class Draw3dTest : public View3dTest {
protected:
    void SetUp() override {
        View3dTest::SetUp();
        app->mode_3d = 1;
        g_steps.clear();
        g_yes_no.clear();
        g_yes_answers = 0;
        const int32_t eye[3] = {0, 0, 5000}, focal[3] = {0, 0, 0};
        const double up[3] = {0, 1, 0};
        set_view(eye, focal, up, 1);
        view_set_scale_centre(10.0, 0, 0);
        cur_krv->grid3d.origin = {0, 0, 0};
        cur_krv->grid3d.spacing = {100, 100, 100};
        cur_krv->grid3d.extent = {4000, 3000, 2000};
        cur_krv->plane_ready = 0;
        cur_settings->plane_orientation = 0;
        cur_settings->plane_last[0] = cur_settings->plane_last[1] = cur_settings->plane_last[2] = 0;
        cur_settings->snap3d_mode = 0;
    }
    void TearDown() override {
        app->mode_3d = 0;
        View3dTest::TearDown();
    }
    void run(int32_t (*command)(int16_t), int16_t id, std::initializer_list<step> steps) {
        g_steps.assign(steps.begin(), steps.end());
        command(id);
        EXPECT_TRUE(g_steps.empty()) << g_steps.size() << " answers left";
    }
};

const char* kCollinear = "Point cannot be collinear";
const char* kCoplanar = "Point must be coplanar";

}  // namespace

TEST_F(Draw3dTest, LineSetOfThreePointsAndEscAtStartEnds) {
    run(cmd_draw_3dline, 2000, {pt(0, 0, 0), pt(100, 0, 0), pt(100, 100, 50), esc(), esc()});
    const auto objects = live_objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].kind, KIND_LINESET_3D);
    const std::vector<std::array<int32_t, 3>> want{{0, 0, 0}, {100, 0, 0}, {100, 100, 50}};
    EXPECT_EQ(objects[0].points, want);
    // A repeated point is refused and asked again.
    shown_boxes().clear();
    run(cmd_draw_3dline, 2000, {pt(0, 0, 0), pt(0, 0, 0), pt(0, 0, 9), esc(), esc()});
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Invalid point"});
    EXPECT_EQ(live_objects().size(), 2u);
}

TEST_F(Draw3dTest, LineSetUndoTakesBackVertices) {
    // Undo after the third point: the line set goes on from the second.
    run(cmd_draw_3dline, 2000, {pt(0, 0, 0), pt(100, 0, 0), pt(100, 100, 0), undo(), pt(0, 0, 300), esc(), esc()});
    auto objects = live_objects();
    ASSERT_EQ(objects.size(), 1u);
    const std::vector<std::array<int32_t, 3>> want{{0, 0, 0}, {100, 0, 0}, {0, 0, 300}};
    EXPECT_EQ(objects[0].points, want);
    // Undo back to the start point and once more: nothing is left and a new start is asked.
    run(cmd_draw_3dline, 2000, {pt(5, 5, 5), pt(10, 5, 5), undo(), undo(), pt(1, 1, 1), pt(2, 2, 2), esc(), esc()});
    objects = live_objects();
    ASSERT_EQ(objects.size(), 2u);
    const std::vector<std::array<int32_t, 3>> second{{1, 1, 1}, {2, 2, 2}};
    EXPECT_EQ(objects[1].points, second);
}

TEST_F(Draw3dTest, FaceRefusesCollinearAndOffPlaneVertices) {
    struct Case {
        const char* name;
        std::array<int32_t, 3> third;
        const char* box;  // nullptr: taken
    } cases[] = {
        {"beyond the second", {200, 0, 0}, kCollinear},
        // Back along the line past the first vertex: still on the line, refused.
        {"opposite the second", {-100, 0, 0}, kCollinear},
        {"between", {50, 0, 0}, kCollinear},
        {"off the line", {100, 100, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        SetUp();
        shown_boxes().clear();
        std::vector<step> steps{pt(0, 0, 0), pt(100, 0, 0), pt(c.third[0], c.third[1], c.third[2])};
        if (c.box != nullptr) steps.push_back(pt(100, 100, 0));
        steps.push_back(esc());
        steps.push_back(esc());
        g_steps.assign(steps.begin(), steps.end());
        cmd_draw_3dface(2001);
        EXPECT_TRUE(g_steps.empty());
        if (c.box != nullptr) EXPECT_EQ(shown_boxes(), std::vector<std::string>{c.box});
        else EXPECT_TRUE(shown_boxes().empty());
        const auto objects = live_objects();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].kind, KIND_FACE_3D);
        EXPECT_EQ(objects[0].points.size(), 3u);
    }
}

TEST_F(Draw3dTest, FaceFourthVertexWithinOneUnitOfThePlane) {
    // z = 2 is off the plane z = 0 of the first three; z = 1 is taken.
    run(cmd_draw_3dface, 2001, {pt(0, 0, 0), pt(100, 0, 0), pt(100, 100, 0), pt(0, 100, 2), pt(0, 100, 1), esc(), esc()});
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{kCoplanar});
    const auto objects = live_objects();
    ASSERT_EQ(objects.size(), 1u);
    const std::vector<std::array<int32_t, 3>> want{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 1}};
    EXPECT_EQ(objects[0].points, want);
}

TEST_F(Draw3dTest, FaceEscAfterTwoPointsAndUndoAfterThird) {
    // Esc after two points discards the face and asks the second point again.
    run(cmd_draw_3dface, 2001,
        {pt(0, 0, 0), pt(100, 0, 0), esc(), pt(0, 100, 0), pt(50, 50, 0), undo(), pt(-50, 50, 0), esc(), esc()});
    const auto objects = live_objects();
    ASSERT_EQ(objects.size(), 1u);
    // Undo took the third vertex back and went on from the second.
    const std::vector<std::array<int32_t, 3>> want{{0, 0, 0}, {0, 100, 0}, {-50, 50, 0}};
    EXPECT_EQ(objects[0].points, want);
}

TEST_F(Draw3dTest, NodesAtEachPoint) {
    cur_settings->active_layer = 2;  // nodes are made on layers 1 to 255
    run(cmd_draw_3dnode, 2002, {pt(10, 20, 30), pt(-5, 0, 7), esc()});
    const auto objects = live_objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].points[0], (std::array<int32_t, 3>{10, 20, 30}));
    EXPECT_EQ(objects[1].points[0], (std::array<int32_t, 3>{-5, 0, 7}));
    const int32_t want[3] = {-5, 0, 7};
    EXPECT_EQ(std::memcmp(cur_settings->last_3d_point, want, sizeof want), 0);
}

// ---- The work plane ---------------------------------------------------------------------------

TEST_F(Draw3dTest, WorkPlaneOrientationsAndPositions) {
    struct Case {
        int16_t command;
        int16_t axes[3];
        int32_t wanted, held;  // position asked, position kept (the grid box is 4000 x 3000 x 2000)
    } cases[] = {
        {702, {0, 1, 2}, 1000, 1000},
        {702, {0, 1, 2}, 2500, 2000},
        {704, {1, 2, 0}, -10, 0},
        {704, {1, 2, 0}, 3999, 3999},
        {705, {0, 2, 1}, 3001, 3000},
    };
    for (const Case& c : cases) {
        work_plane_command(c.command);
        EXPECT_EQ(std::vector<int16_t>(cur_krv->plane_axes, cur_krv->plane_axes + 3),
                  std::vector<int16_t>(c.axes, c.axes + 3));
        int32_t p[3] = {0, 0, 0};
        p[c.axes[2]] = c.wanted;
        set_work_plane_from_point(p);
        EXPECT_EQ(work_plane_position(), c.held) << c.command;
        EXPECT_EQ(cur_krv->plane_normal[c.axes[2]], 1.0);
    }
    // Each orientation comes back where it was left.
    work_plane_command(702);
    EXPECT_EQ(work_plane_position(), 2000);
    work_plane_command(704);
    EXPECT_EQ(work_plane_position(), 3999);
}

TEST_F(Draw3dTest, WorkPlaneDragStopsAtTheBoxAndStepsOnTheGrid) {
    work_plane_command(702);
    cur_krv->int_scale = 10;
    int32_t position = work_plane_position();
    work_plane_step(0, -30, &position);  // pointer up 30 pixels: 300 units up
    EXPECT_EQ(position, 300);
    work_plane_step(0, -1000, &position);
    EXPECT_EQ(position, 2000);
    cur_settings->snap3d_mode = 1;
    work_plane_step(0, 4, &position);  // 1960 rounds to the grid's 2000
    EXPECT_EQ(position, 2000);
    work_plane_step(0, 7, &position);  // 1930 rounds to 1900
    EXPECT_EQ(position, 1900);
    // Along x the sideways movement counts.
    work_plane_command(704);
    position = work_plane_position();
    cur_settings->snap3d_mode = 0;
    work_plane_step(25, 99, &position);
    EXPECT_EQ(position, 250);
}

TEST_F(Draw3dTest, PicksMeetTheWorkPlaneAtAngles) {
    // From several directions, the ray through the screen point of a plane point comes
    // back to that point.
    struct Case {
        int32_t eye[3];
        double up[3];
        int16_t orientation_command;
        int32_t position;
        int32_t point[3];
    } cases[] = {
        {{0, 0, 5000}, {0, 1, 0}, 702, 0, {1200, 800, 0}},             // plan
        {{5000, 5000, 5000}, {0, 0, 1}, 702, 1000, {1200, 800, 1000}}, // isometric, raised plane
        {{-3000, -4000, 2000}, {0, 0, 1}, 704, 1500, {1500, 900, 600}},
        {{2000, -6000, 1000}, {0, 0, 1}, 705, 2500, {700, 2500, 1200}},
    };
    for (const Case& c : cases) {
        const int32_t focal[3] = {0, 0, 0};
        set_view(c.eye, focal, c.up, 1);
        cur_krv->eye[0] = c.eye[0];
        work_plane_command(c.orientation_command);
        set_work_plane_from_point(c.point);
        ASSERT_EQ(work_plane_position(), c.position);
        int32_t px, py, sx, sy;
        ASSERT_EQ(view_project_3d_point(c.point, &px, &py), 0);
        world_to_screen(px, py, &sx, &sy);
        int32_t got[3];
        ASSERT_EQ(work_plane_point_at(static_cast<int16_t>(sx), static_cast<int16_t>(sy), got), 0);
        const int n = cur_krv->plane_axes[2];
        EXPECT_EQ(got[n], c.position);
        // Within a pixel's worth of drawing units in the plane.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.point[i], 4.0 * cur_krv->int_scale) << i;
    }
    // Looking along the plane: no point.
    const int32_t side[3] = {6000, 0, 0}, focal[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    set_view(side, focal, up, 1);
    work_plane_command(705);
    int32_t got[3];
    EXPECT_EQ(work_plane_point_at(100, 100, got), -99);
}

TEST_F(Draw3dTest, WorkPlaneOutlineBehindTheStationAndTooSmall) {
    work_plane_command(702);
    draw_work_plane(1);
    EXPECT_EQ(cur_krv->plane_outline_count, 4);
    draw_work_plane(0);
    // A perspective view looking up from below the plane at z = 1000 sees nothing of it
    // once the station is above the plane looking away.
    int32_t p[3] = {0, 0, 1000};
    set_work_plane_from_point(p);
    const int32_t eye[3] = {2000, 1500, 1500}, focal[3] = {2000, 1500, 5000};
    const double up[3] = {0, 1, 0};
    set_view(eye, focal, up, 0);
    cur_krv->eye[0] = eye[0];
    draw_work_plane(1);
    EXPECT_EQ(cur_krv->plane_outline_count, 0);
    // A frame a few pixels across is no outline.
    const int32_t far_eye[3] = {0, 0, 5000}, origin[3] = {0, 0, 0};
    set_view(far_eye, origin, up, 1);
    cur_krv->grid3d.extent = {2, 2, 2};
    work_plane_reclamp();
    draw_work_plane(1);
    EXPECT_EQ(cur_krv->plane_outline_count, 0);
}

// ---- The 3D view commands --------------------------------------------------------------------

namespace {
void column(int c, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = cur_krv->orient[i][c];
}
}  // namespace

TEST_F(Draw3dTest, PresetsKeepTheEyeDistanceAndSetHeadUp) {
    const int32_t eye[3] = {100, 200, 3000}, focal[3] = {100, 200, 0};
    const double up[3] = {0, 1, 0};
    set_view(eye, focal, up, 1);
    std::memcpy(cur_krv->eye, eye, sizeof eye);
    std::memcpy(cur_krv->focal, focal, sizeof focal);
    const double d = cur_krv->eye_distance;
    view3d_command(866);  // axonometric 1TOP
    EXPECT_NEAR(cur_krv->eye_distance, d, 1e-9);
    double back[3];
    column(2, back);
    for (double b : back) EXPECT_NEAR(b, 1 / std::sqrt(3.0), 1e-12);
    view3d_command(870);  // 1BOT
    column(2, back);
    EXPECT_NEAR(back[2], -1 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(std::sqrt(std::pow(cur_krv->eye[0] - 100.0, 2) + std::pow(cur_krv->eye[1] - 200.0, 2) +
                          std::pow(cur_krv->eye[2], 2)),
                d, 2.0);
    struct Case {
        int16_t id;
        int32_t eye[3];
        double up[3];
    } cases[] = {
        {874, {100, 200, 3000}, {0, 1, 0}},   // top
        {875, {100, 200, -3000}, {0, 1, 0}},  // bottom
        {876, {100, -2800, 0}, {0, 0, 1}},    // front
        {877, {100, 3200, 0}, {0, 0, 1}},     // back
        {878, {-2900, 200, 0}, {0, 0, 1}},    // left
        {879, {3100, 200, 0}, {0, 0, 1}},     // right
    };
    for (const Case& c : cases) {
        view3d_command(c.id);
        EXPECT_EQ(std::vector<int32_t>(cur_krv->eye, cur_krv->eye + 3), std::vector<int32_t>(c.eye, c.eye + 3))
            << c.id;
        EXPECT_EQ(std::vector<double>(cur_krv->up, cur_krv->up + 3), std::vector<double>(c.up, c.up + 3)) << c.id;
    }
    // Last view in 3D goes back to the view before the last command (the left view).
    view3d_restore_previous();
    EXPECT_EQ(cur_krv->eye[0], -2900);
    EXPECT_EQ(cur_krv->projection, 1);
}

TEST_F(Draw3dTest, PresetFromACollapsedEyeDistanceStillHasADirection) {
    // A view whose eye is one unit from the focal point would put the station on it.
    const int32_t eye[3] = {0, 0, 1}, focal[3] = {0, 0, 0};
    const double up[3] = {0, 1, 0};
    set_view(eye, focal, up, 1);
    std::memcpy(cur_krv->eye, eye, sizeof eye);
    view3d_command(866);
    EXPECT_FALSE(cur_krv->eye[0] == 0 && cur_krv->eye[1] == 0 && cur_krv->eye[2] == 0);
    EXPECT_GT(cur_krv->eye[0], 0);
    EXPECT_EQ(cur_krv->eye[0], cur_krv->eye[2]);
}

TEST_F(Draw3dTest, FromToWithGivenPoints) {
    const int32_t station[3] = {5000, -5000, 3000}, focal[3] = {1000, 1000, 0};
    view3d_save_previous();
    ASSERT_EQ(view3d_from_to(station, focal, 0.5), 0);
    EXPECT_EQ(view3d_from_to_factor(), 0.5);
    EXPECT_EQ(std::vector<int32_t>(cur_krv->eye, cur_krv->eye + 3), std::vector<int32_t>(station, station + 3));
    EXPECT_EQ(cur_krv->up[2], 1.0);
    // Straight above: head-up y. A factor out of range keeps the remembered one.
    const int32_t above[3] = {1000, 1000, 9000};
    ASSERT_EQ(view3d_from_to(above, focal, 7.0), 0);
    EXPECT_EQ(view3d_from_to_factor(), 0.5);
    EXPECT_EQ(cur_krv->up[1], 1.0);
    // One point twice is no view: refused, the view unchanged.
    ASSERT_EQ(view3d_from_to(focal, focal, 0.5), -99);
    EXPECT_EQ(cur_krv->eye[2], 9000);
}

TEST_F(Draw3dTest, WalkStepsAndCannotWalk) {
    const int32_t eye[3] = {0, -5000, 0}, focal[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    set_view(eye, focal, up, 1);
    std::memcpy(cur_krv->eye, eye, sizeof eye);
    // All steps 0: nothing moves, and "Another step:" is asked.
    view3d_walk();
    EXPECT_EQ(g_yes_no, std::vector<std::string>{"Another step:"});
    EXPECT_EQ(cur_krv->eye[1], -5000);
    // Forward 1000 twice: the station and the focal point move toward +y.
    cur_krv->walk_forward[0] = cur_krv->walk_forward[1] = 1000;
    g_yes_answers = 1;
    view3d_walk();
    EXPECT_EQ(cur_krv->eye[1], -3000);
    EXPECT_EQ(cur_krv->focal[1], 2000);
    // Turning the station sideways by 90 degrees about the focal point.
    cur_krv->walk_forward[0] = cur_krv->walk_forward[1] = 0;
    cur_krv->walk_angle_mode[0] = 1;
    cur_krv->walk_angle[0] = 90;
    view3d_walk();
    EXPECT_EQ(cur_krv->eye[0], 5000);
    EXPECT_EQ(cur_krv->eye[1], 2000);
    // From straight above the focal point an angle step cannot walk.
    const int32_t top[3] = {0, 0, 5000}, at[3] = {0, 0, 0};
    const double north[3] = {0, 1, 0};
    set_view(top, at, north, 1);
    std::memcpy(cur_krv->eye, top, sizeof top);
    std::memcpy(cur_krv->focal, at, sizeof at);
    shown_boxes().clear();
    view3d_walk();
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Cannot walk"});
    EXPECT_EQ(cur_krv->eye[2], 5000);
}

TEST_F(Draw3dTest, RotateTurnsByTheDialogsAngles) {
    double angles[3];
    rotate_view_angles(angles);
    EXPECT_EQ(angles[2], 90.0);  // the first Rotate offers 0, 0, 90
    const int32_t eye[3] = {0, 0, 5000}, focal[3] = {0, 0, 0};
    const double up[3] = {0, 1, 0};
    set_view(eye, focal, up, 1);
    std::memcpy(cur_krv->eye, eye, sizeof eye);
    std::memcpy(cur_krv->focal, focal, sizeof focal);
    const double quarter[3] = {0, 0, 90};
    rotate_view_set_angles(quarter);
    g_launches = 1;
    view3d_rotate();
    // A quarter turn about z: the view's right axis is now the world's -y.
    EXPECT_NEAR(cur_krv->orient[1][0], -1.0, 1e-12);
    EXPECT_EQ(cur_krv->eye[2], 5000);
    EXPECT_EQ(g_yes_no, std::vector<std::string>{"Another rotation:"});
}
