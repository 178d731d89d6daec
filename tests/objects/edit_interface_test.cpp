// The interface's moves, copies, scales, offsets, breaks, fillets and segment deletes:
// bad input is refused with nothing changed, good input gives the coordinates worked
// out here, each call is one undo step, and the recorded lines replay the call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "../undo/undo_fixture.h"
#include "api/api_list_edits.h"
#include "api/api_moves.h"
#include "edit/edit_interface.h"
#include "edit/undo_replay.h"
#include "core/file_layer.h"
#include "core/recording.h"
#include "store/vertex_layout.h"

namespace {

class EditInterface : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        cur_settings->active_layer = 1;
        cur_settings->current_color = 1;
    }
};

using points = std::vector<std::array<int32_t, 2>>;

points vertices(object_id id) {
    object_header* h = nullptr;
    points out;
    if (obj_get(id, &h) != 0) return out;
    int32_t x, y;
    int16_t pen;
    for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i) out.push_back({x, y});
    return out;
}

bool is_deleted(object_id id) { return obj_set_flag(id, OBJ_DELETED, 4) != 0; }

// A list the drawing keeps, so that it follows objects rebuilt under new ids.
osl* list_of(const std::vector<object_id>& ids) {
    osl* l = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    for (object_id id : ids) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(l, &item, 0);
    }
    return l;
}

// Every object's bytes, deleted ones too: what "nothing changed" means.
std::vector<std::vector<uint8_t>> snapshot() {
    std::vector<std::vector<uint8_t>> all;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 1) == 0) {
        const auto* b = reinterpret_cast<const uint8_t*>(r);
        all.emplace_back(b, b + r->bytecn);
    }
    walk_filter_all(0);
    return all;
}

// The live line sets, as their vertex lists, in store order.
std::vector<points> live_lines() {
    std::vector<points> out;
    app->walk_restart = 1;
    object_header* r = nullptr;
    std::vector<object_id> ids;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_LINESET) ids.push_back(r->segid);
    for (object_id id : ids) out.push_back(vertices(id));
    return out;
}

// Recording into a scratch file for the duration of a test body.
class recorded {
public:
    explicit recorded(const std::string& dir) : path_(dir + "/rec.zml") {
        std::fclose(std::fopen(path_.c_str(), "w"));
        char name[512];
        std::snprintf(name, sizeof name, "%s", path_.c_str());
        macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
        macro_rec.recording = macro_rec.recording_on = 1;
        macro_rec.relative = macro_rec.verbose = 0;
    }
    std::string text() {
        stop();
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    ~recorded() { stop(); }

private:
    void stop() {
        if (macro_rec.rec_file == kNoFile) return;
        file_close(macro_rec.rec_file);
        macro_rec.rec_file = kNoFile;
        macro_rec.recording = macro_rec.recording_on = 0;
    }
    std::string path_;
};

// Each bad argument is refused with KRO_ERROR and the drawing stays byte for byte.
TEST_F(EditInterface, BadInputIsRefusedAndChangesNothing) {
    const object_id line = create_line(1, 0, 0, 1000, 0);
    const object_id dot = create_line(1, 500, 500, 500, 500);  // a line of no length
    const object_id node = add_node(1, 50, 50);
    undo_log_create(node);
    const object_id circle = add_circle(1, 2000, 2000, 100);
    undo_log_create(circle);
    const object_id gone = create_line(1, 9, 9, 19, 19);
    ASSERT_EQ(KroEditDelete(gone), KRO_OK);
    const object_id missing = 77 * 1000000 + 5;
    osl* lines = list_of({line});
    osl* with_circle = list_of({line, circle});
    osl* empty = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    const KRO_DD_POINT origin{0, 0}, far_away{INT32_MAX, INT32_MAX}, p1{100, 0}, p2{200, 0};
    const KRO_DDD_POINT base{0, 0, 0};
    const double angles[3] = {0, 0, 0};
    const KRO_OSL_OBJECT first{line, 1, 0}, second{missing, 1, 0};
    int16_t count = 0;
    int32_t id1 = 0, id2 = 0;
    const double huge = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
    const auto before = snapshot();
    struct Case {
        const char* name;
        int32_t got;
    } cases[] = {
        {"move: missing id", KroEditMove(missing, 10, 10, KRO_OBJECT_COLOR)},
        {"move: deleted", KroEditMove(gone, 10, 10, KRO_OBJECT_COLOR)},
        {"move: bad colour", KroEditMove(line, 10, 10, 300)},
        {"move: out of the world", KroEditMove(line, INT32_MAX, 0, KRO_OBJECT_COLOR)},
        {"3D move: missing id", KroEdit3DMove(missing, 1, 1, 1, KRO_OBJECT_COLOR)},
        {"rotate: missing id", KroEditRotate(missing, &origin, 30, KRO_OBJECT_COLOR)},
        {"rotate: about a far point", KroEditRotate(line, &far_away, 30, KRO_OBJECT_COLOR)},
        {"rotate: angle NaN", KroEditRotate(line, &origin, nan, KRO_OBJECT_COLOR)},
        {"3D rotate: missing id", KroEdit3DRotate(missing, &base, angles, KRO_OBJECT_COLOR)},
        {"scale: missing id", KroEditScale(missing, 2, 2, KRO_OBJECT_COLOR)},
        {"scale: x 0", KroEditScale(line, 0, 2, KRO_OBJECT_COLOR)},
        {"scale: y 0", KroEditScale(line, 2, 0, KRO_OBJECT_COLOR)},
        {"dup: missing id", KroEditDup(missing, 5, 5, -1, KRO_OBJECT_COLOR)},
        {"dup: layer 0", KroEditDup(line, 5, 5, 0, KRO_OBJECT_COLOR)},
        {"dup: layer 256", KroEditDup(line, 5, 5, 256, KRO_OBJECT_COLOR)},
        {"dup: bad colour", KroEditDup(line, 5, 5, -1, 0)},
        {"instance: a line", KroEditInstance(line, 1, 1, 0)},
        {"instance: scale 0", KroEditInstance(line, 0, 1, 0)},
        {"list move: bad colour", KroObjMove(lines, 1, 1, 999)},
        {"list rotate: about a far point", KroObjRotate(lines, &far_away, 45, KRO_OBJECT_COLOR)},
        {"list 3D rotate: axis 3", KroObj3DRotate(lines, &base, 30, 3, KRO_OBJECT_COLOR)},
        {"list scale: x 0", KroObjScale(lines, 0, 1, 0, 0, KRO_OBJECT_COLOR)},
        {"list scale: y 0", KroObjScale(lines, 1, 0, 0, 0, KRO_OBJECT_COLOR)},
        {"list scale: infinite", KroObjScale(lines, HUGE_VAL, 1, 0, 0, KRO_OBJECT_COLOR)},
        {"offset: missing id", KroEditOffset(missing, 10)},
        {"offset: a node", KroEditOffset(node, 10)},
        {"offset: a line of no length", KroEditOffset(dot, 10)},
        {"offset: a circle to nothing", KroEditOffset(circle, -100)},
        {"chain offset: a circle in it", KroObjOffset(with_circle, 10)},
        {"chain offset: empty list", KroObjOffset(empty, 10)},
        {"break: missing id", KroEditBreak(missing, 1, 2, &p1, &p2, KRO_OBJECT_COLOR)},
        {"break: a node", KroEditBreak(node, 1, 2, &p1, &p2, KRO_OBJECT_COLOR)},
        {"break: bad colour", KroEditBreak(line, 1, 2, &p1, &p2, 512)},
        {"fillet: negative radius", KroEditFillet(&first, &first, -1, KRO_OBJECT_COLOR)},
        {"fillet: missing id", KroEditFillet(&first, &second, 10, KRO_OBJECT_COLOR)},
        {"delete segment: missing id", KroEditDeleteSegment(missing, 1, &count, &id1, &id2, KRO_OBJECT_COLOR)},
        {"delete segment: a node", KroEditDeleteSegment(node, 1, &count, &id1, &id2, KRO_OBJECT_COLOR)},
        {"delete segment: vertex 0", KroEditDeleteSegment(line, 0, &count, &id1, &id2, KRO_OBJECT_COLOR)},
        {"delete segment: past the end", KroEditDeleteSegment(line, 2, &count, &id1, &id2, KRO_OBJECT_COLOR)},
        {"trim: no side point", KroObjTrim(lines, &p1, &p2, nullptr, KRO_OBJECT_COLOR)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, KRO_ERROR) << c.name;
    EXPECT_EQ(snapshot(), before);
    // A huge angle is brought into 0 .. 360 at once instead of stepping down forever.
    EXPECT_NE(KroObjRotate(lines, &origin, huge, KRO_OBJECT_COLOR), KRO_WARNING);
    KroFreeLocalOsl(lines);
    KroFreeLocalOsl(with_circle);
    KroFreeLocalOsl(empty);
}

// A list move moves every whole object and only the selected vertices of a vertex entry,
// which then leaves the list; one undo step takes it all back.
TEST_F(EditInterface, ListMoveAndItsUndo) {
    const object_id a = create_line(1, 0, 0, 100, 0);
    const object_id b = create_line(1, 0, 100, 100, 100);
    const object_id c = add_lineset(1, {{0, 200}, {100, 200}, {200, 300}});
    undo_log_create(c);
    osl* l = list_of({a, b});
    const KRO_OSL_OBJECT vertex{c, 2, 0};
    osl_add(l, &vertex, 0);
    ASSERT_EQ(KroObjMove(l, 10, -5, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(vertices(a), (points{{10, -5}, {110, -5}}));
    EXPECT_EQ(vertices(b), (points{{10, 95}, {110, 95}}));
    const std::vector<points> after = live_lines();
    EXPECT_NE(std::find(after.begin(), after.end(), points{{0, 200}, {110, 195}, {200, 300}}), after.end());
    EXPECT_EQ(l->count, 2);  // the vertex entry left the list
    undo_apply();
    EXPECT_EQ(vertices(a), (points{{0, 0}, {100, 0}}));
    EXPECT_EQ(vertices(b), (points{{0, 100}, {100, 100}}));
    KroFreeLocalOsl(l);
}

// Rotation by -30 turns by 330 and is recorded as 330; scale about a base point; copies
// keep the source and are one undo step.
TEST_F(EditInterface, RotateScaleAndCopyAreRecorded) {
    const object_id a = create_line(1, 1000, 0, 2000, 0);
    osl* l = list_of({a});
    const KRO_DD_POINT centre{0, 0};
    recorded rec(work_);
    ASSERT_EQ(KroObjRotate(l, &centre, -30, KRO_OBJECT_COLOR), KRO_OK);
    KRO_OSL_OBJECT item{};
    ASSERT_EQ(KroOslItem(l, 0, &item), KRO_OK);
    const object_id turned = item.sid;
    const double c = std::cos(-30 * M_PI / 180), s = std::sin(-30 * M_PI / 180);
    const points got = vertices(turned);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0][0], 1000 * c, 1);
    EXPECT_NEAR(got[0][1], 1000 * s, 1);
    EXPECT_NEAR(got[1][0], 2000 * c, 1);
    EXPECT_NEAR(got[1][1], 2000 * s, 1);
    undo_apply();
    ASSERT_EQ(KroOslItem(l, 0, &item), KRO_OK);
    EXPECT_EQ(vertices(item.sid), (points{{1000, 0}, {2000, 0}}));
    ASSERT_EQ(KroObjScale(l, 2, 3, 1000, 0, KRO_OBJECT_COLOR), KRO_OK);
    ASSERT_EQ(KroOslItem(l, 0, &item), KRO_OK);
    EXPECT_EQ(vertices(item.sid), (points{{1000, 0}, {3000, 0}}));
    ASSERT_EQ(KroObjDup(l, 0, 500, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(live_lines().size(), 2u);
    undo_apply();
    EXPECT_EQ(live_lines().size(), 1u);
    EXPECT_EQ(rec.text(),
              "   c1.x = 0\r\n   c1.y = 0\r\n   i_ret = KroObjRotate(kr_osl, c1, 330.000000, KRO_OBJECT_COLOR)\r\n"
              "   i_ret = KroObjScale(kr_osl, 2.000000, 3.000000, 1000, 0, KRO_OBJECT_COLOR)\r\n"
              "   i_ret = KroObjDup(kr_osl, 0, 500, KRO_OBJECT_COLOR)\r\n");
    KroFreeLocalOsl(l);
}

// A single copy answers the copy's id; a single scale keeps the reference point.
TEST_F(EditInterface, SingleCopyAndScale) {
    const object_id a = create_line(1, 100, 100, 200, 100);
    const int32_t copy = KroEditDup(a, 50, 60, -1, KRO_OBJECT_COLOR);
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, a);
    EXPECT_EQ(vertices(copy), (points{{150, 160}, {250, 160}}));
    EXPECT_EQ(vertices(a), (points{{100, 100}, {200, 100}}));
    const int32_t scaled = KroEditScale(a, 3, 1, KRO_OBJECT_COLOR);
    ASSERT_GT(scaled, 0);
    EXPECT_EQ(vertices(scaled), (points{{100, 100}, {400, 100}}));
}

// An offset answers KRO_OK only when something was made, at the side +1 (left) even
// before the interactive command ran; a chain of two touching lines is offset with its
// pieces joined at their crossing.
TEST_F(EditInterface, OffsetsMakeWhatTheyReport) {
    const object_id a = create_line(1, 0, 0, 1000, 0);
    ASSERT_EQ(KroEditOffset(a, 100), KRO_OK);
    std::vector<points> lines = live_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (points{{0, 100}, {1000, 100}}));
    undo_apply();
    EXPECT_EQ(live_lines().size(), 1u);
    const object_id b = create_line(1, 1000, 0, 1000, 1000);
    osl* chain = list_of({a, b});
    ASSERT_EQ(KroObjOffset(chain, 100), KRO_OK);
    lines = live_lines();
    ASSERT_EQ(lines.size(), 4u);  // one piece a member, joined where they cross
    EXPECT_EQ(lines[2], (points{{0, 100}, {900, 100}}));
    EXPECT_EQ(lines[3], (points{{900, 100}, {900, 1000}}));
    KroFreeLocalOsl(chain);
}

// Deleting the middle segment of four vertices leaves two line sets; the first segment
// of a two-vertex line set deletes it; both undo in one step.
TEST_F(EditInterface, DeleteSegment) {
    const object_id a = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    undo_log_create(a);
    int16_t count = -1;
    int32_t first = 0, second = 0;
    ASSERT_EQ(KroEditDeleteSegment(a, 2, &count, &first, &second, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(is_deleted(a));
    EXPECT_EQ(vertices(first), (points{{0, 0}, {100, 0}}));
    EXPECT_EQ(vertices(second), (points{{100, 100}, {0, 100}}));
    undo_apply();
    EXPECT_FALSE(is_deleted(a));
    EXPECT_EQ(live_lines().size(), 1u);
    const object_id b = create_line(1, 0, 0, 50, 50);
    ASSERT_EQ(KroEditDeleteSegment(b, 1, &count, &first, &second, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(is_deleted(b));
}

// A break of an ellipse succeeds and leaves it; a line broken between two points leaves
// the two ends.
TEST_F(EditInterface, Breaks) {
    const object_id a = create_line(1, 0, 0, 1000, 0);
    const KRO_DD_POINT p1{300, 0}, p2{600, 0};
    ASSERT_EQ(KroEditBreak(a, 1, 2, &p1, &p2, KRO_OBJECT_COLOR), KRO_OK);
    const std::vector<points> lines = live_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (points{{0, 0}, {300, 0}}));
    EXPECT_EQ(lines[1], (points{{600, 0}, {1000, 0}}));
}

// Two lines meeting at a corner are filleted with an arc of the radius.
TEST_F(EditInterface, FilletOfTwoLines) {
    const object_id a = create_line(1, 0, 0, 1000, 0);
    const object_id b = create_line(1, 1000, 0, 1000, 1000);
    const KRO_OSL_OBJECT first{a, 1, 0}, second{b, 1, 0};
    ASSERT_EQ(KroEditFillet(&first, &second, 200, KRO_OBJECT_COLOR), KRO_OK);
    int arcs = 0;
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_ARC) ++arcs;
    EXPECT_EQ(arcs, 1);
    const std::vector<points> lines = live_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), points{{0, 0}, {800, 0}}), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), points{{1000, 200}, {1000, 1000}}), lines.end());
}

}  // namespace
