// The transform engine and the selection edits over it: each transform on each kind,
// composed transforms against a matrix product, the refusals, and undo and redo giving
// back the very records.
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "../undo/undo_fixture.h"
#include "edit/undo_replay.h"
#include "edit/edit_selection.h"
#include "store/transform.h"
#include "store/osl.h"
#include "core/layer_entry.h"
#include "store/vertex_layout.h"

namespace {

using Transform = UndoTest;

// A stroke text: size, spacing, angle, width, justifications, font, slant, text.
object_id add_text(int32_t x, int32_t y, int32_t size, int16_t angle, int16_t width, const char* text) {
    // The body is packed by hand: the size in bytes 0 to 3, seven 16-bit fields in bytes 4 to 17,
    // then the text with its closing zero. So the angle lies at byte 6 and the width factor at
    // byte 8, the offsets half() is given below.
    std::vector<uint8_t> d(18 + std::strlen(text) + 1);
    const int16_t halves[7] = {0, angle, width, 0, 0, 0, 0};
    std::memcpy(d.data(), &size, 4);
    std::memcpy(d.data() + 4, halves, sizeof halves);
    std::memcpy(d.data() + 18, text, std::strlen(text) + 1);
    const object_id id = add_object(KIND_TEXT, 1, 0, x, y, d.data(), static_cast<int>(d.size()));
    // The box is measured only once the body is stored, since it depends on the body as well as on
    // the position.
    obj_recalc_extents(id);
    return id;
}

object_id add_arc(int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    // Start and end are stored as drawing coordinates, not as offsets from the centre, so a
    // transform has to rewrite them along with the position.
    const int32_t d[5] = {r, sx, sy, ex, ey};
    const object_id id = add_object(KIND_ARC, 1, 0, cx, cy, d, sizeof d);
    obj_recalc_extents(id);
    return id;
}

// Gives the points of an object in stored order, starting with its position. Line sets add their
// further vertices and arcs their start and end; for other kinds the position is the only point,
// so tests that need more read the body with word() or half().
std::vector<std::array<int32_t, 2>> points(object_id id) {
    const object_header* h = record_of(id);
    std::vector<std::array<int32_t, 2>> p{{h->pos_x, h->pos_y}};
    vertex_layout v{};
    if (h->type == KIND_LINESET && lineset_layout_of(h, &v))
        for (int i = 0; i < v.count; ++i) {
            int32_t dx, dy, dz;
            // Vertices after the first are stored as offsets from the position, so each is added
            // back to it before comparing.
            vertex_offsets(v, i, &dx, &dy, &dz);
            p.push_back({h->pos_x + dx, h->pos_y + dy});
        }
    // Arc ends are already absolute and are taken as they stand. Their order matters: the tests
    // tell a swapped arc from an unswapped one by it.
    if (h->type == KIND_ARC) {
        const uint8_t* b = obj_data(h);
        p.push_back({read_i32(b + 4), read_i32(b + 8)});
        p.push_back({read_i32(b + 12), read_i32(b + 16)});
    }
    return p;
}

// Counts in 32-bit words from the start of the body, whereas half() takes a byte offset; the text
// with its 16-bit fields needs the latter.
int32_t word(object_id id, int w) { return read_i32(obj_data(record_of(id)) + 4 * w); }
int16_t half(object_id id, int byte) { return read_i16(obj_data(record_of(id)) + byte); }
bool deleted(object_id id) { return (record_of(id)->flags & OBJ_DELETED) != 0; }

// Adds to the selection without clearing it, so a test that selects repeatedly must empty the list
// itself.
void select(const std::vector<object_id>& ids) {
    for (object_id id : ids) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add(cur_krd->selection, &item, 1);
    }
}

}  // namespace

// ---- Each transform on each kind ---------------------------------------------------------

TEST_F(Transform, LineSetsTurnScaleAndMirrorIntoNewObjectsAndTheOldIdLeavesTheSelection) {
    struct Case {
        const char* name;
        std::function<object_id(object_id)> op;
        std::vector<std::array<int32_t, 2>> expect;
    };
    const int32_t a[2] = {0, 0}, b[2] = {100, 100};
    // The expected vertices follow stored order. A quarter turn takes (x, y) to (-y, x), so (300,
    // 50) lands on (-50, 300); halving about (100, 0) takes x = 300 to 100 + 200 * 0.5 = 200. The
    // turn by -270 must land on the same points as the turn by 90.
    const Case cases[] = {
        {"rotate 90 about the origin", [](object_id id) { return obj_rotate_2d(id, 0, 0, 90); },
         {{0, 100}, {0, 300}, {-50, 300}}},
        {"rotate -270 is rotate 90", [](object_id id) { return obj_rotate_2d(id, 0, 0, -270); },
         {{0, 100}, {0, 300}, {-50, 300}}},
        {"scale (2, -1) about the origin", [](object_id id) { return obj_scale_2d(id, 2, -1); },
         {{200, 0}, {600, 0}, {600, -50}}},
        {"scale (0.5, 0.5) about (100, 0)", [](object_id id) { return obj_scale_about_2d(id, 100, 0, 0.5, 0.5); },
         {{100, 0}, {200, 0}, {200, 25}}},
        {"mirror about the diagonal", [&](object_id id) { return obj_mirror_2d(id, a, b); },
         {{0, 100}, {0, 300}, {50, 300}}},
    };
    for (const Case& c : cases) {
        // Each case needs a line set of its own, because the transform leaves the one it was given
        // deleted.
        object_id made = add_lineset(1, {{100, 0}, {300, 0}, {300, 50}});
        select({made});
        const object_id result = c.op(made);
        ASSERT_NE(result, kStoreOff) << c.name;
        EXPECT_NE(result, made) << c.name;
        EXPECT_TRUE(deleted(made)) << c.name;
        EXPECT_EQ(points(result), c.expect) << c.name;
        // The new object must have taken the old one's place in the selection, with nothing else
        // left there.
        EXPECT_EQ(sel_whole_objects(), std::vector<object_id>{result}) << c.name;
        const object_header* h = record_of(result);
        // The new record must carry a box measured from the transformed vertices; one left and one
        // upper edge are enough to show up a box copied from the old record.
        EXPECT_EQ(h->x1, std::min({c.expect[0][0], c.expect[1][0], c.expect[2][0]})) << c.name;
        EXPECT_EQ(h->y2, std::max({c.expect[0][1], c.expect[1][1], c.expect[2][1]})) << c.name;
        // Without this the result of one case would still be selected in the next, and the
        // comparison with a single id would fail.
        osl_clear(cur_krd->selection);
    }
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(Transform, CirclesArcsTextsAndNodesKeepTheirIdsUnderEachTransform) {
    // Circles: the radius follows the x factor; 0 becomes 1.
    const object_id circle = add_circle(1, 100, 100, 10);
    EXPECT_EQ(obj_scale_2d(circle, 0, 5), circle);
    EXPECT_EQ(word(circle, 0), 1);
    const object_id c2 = add_circle(1, 100, 100, 10);
    // The radius takes the size of the x factor without its sign, 10 * 2 = 20, and ignores the y
    // factor 3; the centre takes both factors with their signs.
    EXPECT_EQ(obj_scale_2d(c2, -2, 3), c2);
    EXPECT_EQ(word(c2, 0), 20);
    EXPECT_EQ(points(c2)[0], (std::array<int32_t, 2>{-200, 300}));
    EXPECT_EQ(obj_rotate_2d(c2, 0, 0, 90), c2);
    EXPECT_EQ(points(c2)[0], (std::array<int32_t, 2>{-300, -200}));
    // The box has to follow the turn too: centre x -300 less the radius 20.
    EXPECT_EQ(record_of(c2)->x1, -320);

    // Arcs: the sweep stays counter-clockwise: ends swap under (-1, 1) and a mirror, not
    // under (-1, -1).
    const object_id arc = add_arc(0, 0, 100, 100, 0, 0, 100);
    // The start (100, 0) goes to (-100, 0) and the end (0, 100) stays. Kept in that order the arc
    // would cover the other three quarters of the circle, so the two are exchanged.
    EXPECT_EQ(obj_scale_2d(arc, -1, 1), arc);
    EXPECT_EQ(points(arc), (std::vector<std::array<int32_t, 2>>{{0, 0}, {0, 100}, {-100, 0}}));
    const object_id arc2 = add_arc(0, 0, 100, 100, 0, 0, 100);
    // Two negative factors amount to a half turn, which keeps the sense of rotation, so start and
    // end stay in their places.
    EXPECT_EQ(obj_scale_2d(arc2, -1, -1), arc2);
    EXPECT_EQ(points(arc2), (std::vector<std::array<int32_t, 2>>{{0, 0}, {-100, 0}, {0, -100}}));
    const object_id arc3 = add_arc(0, 0, 100, 100, 0, 0, 100);
    // These two points span the y axis, so the mirror does to the arc what the scale (-1, 1) did
    // and must end in the same points.
    const int32_t a[2] = {0, 0}, b[2] = {0, 10};
    EXPECT_EQ(obj_mirror_2d(arc3, a, b), arc3);
    EXPECT_EQ(points(arc3), (std::vector<std::array<int32_t, 2>>{{0, 0}, {0, 100}, {-100, 0}}));
    const object_id arc4 = add_arc(0, 0, 100, 100, 0, 0, 100);
    // The quarter turn reaches the same three points without an exchange: the start itself moves
    // to (0, 100) and the end to (-100, 0).
    EXPECT_EQ(obj_rotate_2d(arc4, 0, 0, 90), arc4);
    EXPECT_EQ(points(arc4), (std::vector<std::array<int32_t, 2>>{{0, 0}, {0, 100}, {-100, 0}}));

    // Texts: the angle turns in tenths; a scale changes size and width factor.
    const object_id text = add_text(1000, 0, 100, 3500, 100, "AB");
    EXPECT_EQ(obj_rotate_2d(text, 0, 0, 30), text);
    EXPECT_EQ(half(text, 6), 200);  // (3500 + 300) mod 3600
    EXPECT_EQ(points(text)[0], (std::array<int32_t, 2>{866, 500}));
    const object_id t2 = add_text(0, 0, 100, 0, 100, "AB");
    // The height follows the y factor and the width factor follows fx / fy, here 100 * 1 / 0.01 =
    // 10000. The size would be 100 * 0.01 = 1, but 2 is what must be stored.
    EXPECT_EQ(obj_scale_2d(t2, 1, 0.01), t2);
    EXPECT_EQ(word(t2, 0), 2);
    EXPECT_EQ(half(t2, 8), 10000);

    // Nodes move and scale.
    const object_id node = add_node(1, 5, 5);
    // A move returns a status, 0 for success, whereas the scale below returns the id of the
    // object.
    EXPECT_EQ(obj_move_2d(node, 10, -5), 0);
    EXPECT_EQ(points(node)[0], (std::array<int32_t, 2>{15, 0}));
    EXPECT_EQ(obj_scale_2d(node, 2, 2), node);
    EXPECT_EQ(points(node)[0], (std::array<int32_t, 2>{30, 0}));
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(Transform, EllipsesScaleEveryStoredPointAndKeepTheirTurnUnderAMirroringScale) {
    // Centre (100,0); axis ends (200,0) and (100,50); from (200,0) to (100,50).
    const int32_t body[12] = {200, 0, 0, 100, 50, 0, 200, 0, 0, 100, 50, 0};
    const object_id e = add_object(KIND_ELLIPSE, 1, 0, 100, 0, body, sizeof body);
    struct Case {
        double fx, fy;
        std::array<int32_t, 10> want;  // centre, axis ends, start, end (x, y)
    };
    const Case cases[] = {
        {2, 1, {200, 0, 400, 0, 200, 50, 400, 0, 200, 50}},
        // Opposite signs: start and end change places, so it still runs counter-clockwise.
        {2, -1, {200, 0, 400, 0, 200, -50, 200, -50, 400, 0}},
        {-1, -1, {-100, 0, -200, 0, -100, -50, -200, 0, -100, -50}},
    };
    for (const Case& c : cases) {
        object_id id = 0;
        // A copy with no displacement gives each case the unscaled ellipse. The scale may then
        // change its object in place without affecting the next case.
        ASSERT_EQ(obj_dup_move_2d(e, 0, 0, 0, &id), 0);
        const object_id scaled = obj_scale_2d(id, c.fx, c.fy);
        ASSERT_GT(scaled, 0);
        const object_header* h = record_of(scaled);
        std::array<int32_t, 10> got{h->pos_x, h->pos_y};
        for (int k = 0; k < 4; ++k) {
            // The step is three words because each point carries a z, which is skipped here. Under
            // (2, -1) the start (200, 0) becomes (400, 0) and the end (100, 50) becomes (200,
            // -50), and those two change places while the axis ends keep their order.
            got[2 + 2 * k] = word(scaled, 3 * k);
            got[3 + 2 * k] = word(scaled, 3 * k + 1);
        }
        EXPECT_EQ(got, c.want) << c.fx << ", " << c.fy;
        // A negative factor turns the box over, so its edges have to be put in order again.
        EXPECT_LE(h->x1, h->x2);
    }
}

// A copy of a selection that fails half-way (the drawing runs out of ids after two of the
// four copies) is one undo group: undo takes the copies made back at once.
TEST_F(Transform, ACopyThatFailsHalfWayIsUndoneWhole) {
    std::vector<object_id> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(create_line(1, 10 * i, 0, 10 * i + 5, 5));
    select(ids);
    // The counter is moved forward by hand so that two ids are left for four lines.
    cur_settings->id_counter = 999900 - 2;
    std::vector<object_id> made;
    // The 2 is a status and not the number of copies: a copy that succeeds returns 0 even though
    // it makes one object. The ids already made are still handed back, and the check below relies
    // on them.
    EXPECT_EQ(sel_dup_2d(0, 100, &made, sel_draw::none), 2);
    ASSERT_EQ(made.size(), 2u);
    undo_apply();
    // Setting the flag serves as a probe for whether the id can still be edited: it must fail for
    // both copies after a single undo and succeed for the four lines they came from.
    for (object_id id : made) EXPECT_NE(obj_set_flag(id, OBJ_DELETED, 4), 0) << id;
    for (object_id id : ids) EXPECT_EQ(obj_set_flag(id, OBJ_DELETED, 4), 0) << id;
}

TEST(InstanceCompose, PlacementsFollowTheRulesOfTheInstanceAngle) {
    struct Case {
        double sx, sy, angle, r, fx, fy;
        double want_sx, want_sy, want_angle;
    };
    // The columns are the placement's scales and angle, then the rotation and the factors applied
    // to it, then the expected placement. In the flip at 30 degrees the angle turns to -30, which
    // is stored as 330.
    const Case cases[] = {
        {1, 1, 30, 45, 1, 1, 1, 1, 75},          // a pure rotation adds
        {1, 1, 30, 45, 2, 2, 2, 2, 30},          // equal factors scale and ignore the rotation
        {1, 1, 0, 0, 1, -1, 1, -1, 0},           // (1, -1) at 0 flips y
        {1, 1, 30, 0, 1, -1, 1, -1, 330},        // at 30 the angle mirrors
        {1, 1, 89.9995, 0, 2, 2, 2, 2, 90},      // the stored angle snaps
        {1, 1, 45.0004, 0, 3, 3, 3, 3, 45},
        {1, 1, 350, 20, 1, 1, 1, 1, 10},         // normalised once
        {2, 1, 0, 0, -1, 1, -2, 1, 0},           // a negative x factor
    };
    for (const Case& c : cases) {
        // The composition works in place on its first three arguments, so it is given copies and
        // the table stays constant.
        double sx = c.sx, sy = c.sy, a = c.angle;
        instance_compose_2d(&sx, &sy, &a, c.r, c.fx, c.fy);
        EXPECT_NEAR(sx, c.want_sx, 1e-6) << c.angle << " " << c.fx << " " << c.fy;
        EXPECT_NEAR(sy, c.want_sy, 1e-6) << c.angle << " " << c.fx << " " << c.fy;
        // The tolerance has to be far below the 0.0004 and 0.0005 degrees of the snapping rows, or
        // an angle that did not snap would pass as well.
        EXPECT_NEAR(a, c.want_angle, 1e-6) << c.angle << " " << c.fx << " " << c.fy;
    }
    // Whole turns are added or taken off as needed, two of them for 725. A full 360 is kept and
    // does not become 0, so code comparing angles may meet either value.
    EXPECT_EQ(xf_normalise_angle(-30), 330);
    EXPECT_EQ(xf_normalise_angle(725), 5);
    EXPECT_EQ(xf_normalise_angle(360), 360);
}

// ---- Composition against a matrix product -------------------------------------------------

TEST_F(Transform, ComposedTransformsAgreeWithTheMatrixProduct) {
    // Coordinates in the thousands keep the rounding of whole units small beside the distances
    // being checked.
    const std::vector<std::array<int32_t, 2>> start = {{1000, 2000}, {5000, 2000}, {5000, 7000}, {-3000, 4000}};
    object_id id = add_lineset(1, start);
    // Rotate 30 about (100, 200), scale (2, 0.5) about (50, 50), mirror about x = 7,
    // then move by (11, -13): as affine maps p -> M p + t.
    id = obj_rotate_2d(id, 100, 200, 30);
    id = obj_scale_about_2d(id, 50, 50, 2, 0.5);
    const int32_t a[2] = {7, 0}, b[2] = {7, 100};
    id = obj_mirror_2d(id, a, b);
    ASSERT_EQ(obj_move_2d(id, 11, -13), 0);

    const double r = 30 * M_PI / 180;
    const double R[2][2] = {{std::cos(r), -std::sin(r)}, {std::sin(r), std::cos(r)}};
    const double S[2][2] = {{2, 0}, {0, 0.5}};
    const double F[2][2] = {{-1, 0}, {0, 1}};
    double M[2][2] = {};
    double SR[2][2] = {};
    // The map applied last stands leftmost, so S R is formed first and F is multiplied on from the
    // left below. The other order would describe a different chain of transforms.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) SR[i][j] += S[i][k] * R[k][j];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) M[i][j] += F[i][k] * SR[k][j];
    // t = F (S (c1 - R c1 - c2) + c2 - m) + m + move, with c1, c2 the centres and m the
    // mirror's foot at the origin's height.
    const double c1[2] = {100, 200}, c2[2] = {50, 50}, m[2] = {7, 0};
    double u[2];
    // The turn about c1 leaves the shift c1 - R c1. Taking off c2 as well puts the result relative
    // to the centre of the scale, which is where S must be applied.
    for (int i = 0; i < 2; ++i) u[i] = c1[i] - (R[i][0] * c1[0] + R[i][1] * c1[1]) - c2[i];
    double v[2];
    // Adding c2 returns from the scale's centre, and taking off m moves to the mirror line in the
    // same step.
    for (int i = 0; i < 2; ++i) v[i] = S[i][0] * u[0] + S[i][1] * u[1] + c2[i] - m[i];
    double t[2];
    for (int i = 0; i < 2; ++i) t[i] = F[i][0] * v[0] + F[i][1] * v[1] + m[i];
    // The move comes last and is therefore added to the finished shift, untouched by any matrix.
    t[0] += 11;
    t[1] -= 13;
    const auto got = points(id);
    // Must hold before the loop, which indexes the result by the start vertices.
    ASSERT_EQ(got.size(), start.size());
    for (size_t k = 0; k < start.size(); ++k) {
        const double x = M[0][0] * start[k][0] + M[0][1] * start[k][1] + t[0];
        const double y = M[1][0] * start[k][0] + M[1][1] * start[k][1] + t[1];
        // Each of the steps rounds once.
        EXPECT_NEAR(got[k][0], x, 3.0) << k;
        EXPECT_NEAR(got[k][1], y, 3.0) << k;
    }
}

// ---- Refusals --------------------------------------------------------------------------

TEST_F(Transform, AnObjectWithOnePointLeavingTheWorldIsLeftWholeAsItWas) {
    const int32_t edge = cur_krd->max_x;
    // The far vertex turns outside the world about the origin; the near ones would not.
    const object_id line = add_lineset(1, {{0, 10}, {10, 10}, {edge - 10, edge - 10}});
    const auto before = bytes_of(line);
    EXPECT_EQ(obj_rotate_2d(line, 0, 0, 45), kStoreOff);
    // The whole record is compared, so a changed box or flag would show as well as a moved vertex.
    EXPECT_EQ(bytes_of(line), before);
    EXPECT_FALSE(deleted(line));
    EXPECT_EQ(boxes_with(3084), 1);

    // The arc fits with its rightmost point 50 short of the edge. Doubling about the origin puts
    // even its centre outside, and so does the move by 200, to edge + 100.
    const object_id arc = add_arc(edge - 100, 0, 50, edge - 50, 0, edge - 100, 50);
    const auto arc_before = bytes_of(arc);
    EXPECT_EQ(obj_scale_2d(arc, 2, 2), kStoreOff);
    EXPECT_EQ(bytes_of(arc), arc_before);
    // A refused move reports -99 where the transforms that return an id report kStoreOff, so
    // callers cannot share one test for both.
    EXPECT_EQ(obj_move_2d(arc, 200, 0), -99);
    EXPECT_EQ(bytes_of(arc), arc_before);
}

TEST_F(Transform, AZeroYFactorOrAWidthOutOfRangeRefusesTheTextScale) {
    const object_id text = add_text(0, 0, 100, 0, 100, "A");
    const auto before = bytes_of(text);
    // The width factor is multiplied by fx / fy, which has no value at fy = 0. A circle accepts a
    // zero factor, a text does not.
    EXPECT_EQ(obj_scale_2d(text, 2, 0), kStoreOff);
    // Here the width would be 100 * 1000 / 0.001 = 100,000,000, which its 16-bit field cannot
    // hold.
    EXPECT_EQ(obj_scale_2d(text, 1000, 0.001), kStoreOff);
    EXPECT_EQ(bytes_of(text), before);
    // One box for each of the two refusals.
    EXPECT_EQ(boxes_with(3087), 2);
}

TEST_F(Transform, CopiesBeyondTheWorldOrTheIntegerRangeAreRefusedWithoutACopy) {
    const object_id node = add_node(1, 0, 0);
    select({node});
    const int32_t before = cur_settings->id_counter;
    std::vector<object_id> made;
    // 1000 columns at a fifth of the world: 2e11, far beyond 32 bits.
    EXPECT_EQ(sel_dup_2d(int64_t{999} * (cur_krd->max_x / 5), 0, &made), 1);
    // This displacement lies just 5 beyond the world and has to be refused although it is a small
    // overstep.
    EXPECT_EQ(sel_dup_2d(int64_t{cur_krd->max_x} + 5, 0, &made), 1);
    EXPECT_TRUE(made.empty());
    // A refusal must come before an id is drawn, otherwise refused copies would use up ids.
    EXPECT_EQ(cur_settings->id_counter, before);
    EXPECT_EQ(sel_dup_2d(100, 200, &made), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(points(made[0])[0], (std::array<int32_t, 2>{100, 200}));
}

TEST_F(Transform, ObjectsOnLockedLayersLeaveTheSelectionBeforeAnEdit) {
    const object_id free_node = add_node(1, 0, 0);
    const object_id locked_node = add_node(2, 0, 0);
    select({free_node, locked_node});
    // The layer is locked only after both nodes are selected, which gives the selection a locked
    // member to drop.
    cur_krd->layers[2].locked = 1;
    EXPECT_EQ(sel_drop_locked(), 1);
    EXPECT_EQ(sel_whole_objects(), std::vector<object_id>{free_node});
    // The move acts on what is left in the selection, so the locked node must still be at the
    // origin afterwards.
    EXPECT_EQ(sel_move_2d(5, 5, sel_draw::none), 0);
    EXPECT_EQ(points(free_node)[0], (std::array<int32_t, 2>{5, 5}));
    EXPECT_EQ(points(locked_node)[0], (std::array<int32_t, 2>{0, 0}));
    cur_krd->layers[2].locked = 0;
}

// ---- Undo and redo -------------------------------------------------------------------------

TEST_F(Transform, UndoGivesBackEveryRecordExactlyAndRedoTheTransformedOnes) {
    const object_id line = create_line(1, 100, 0, 300, 0);
    const object_id circle = add_circle(1, 100, 100, 10);
    const object_id arc = add_arc(0, 0, 100, 100, 0, 0, 100);
    const object_id text = add_text(1000, 0, 100, 0, 100, "AB");
    const object_id node = add_node(1, 7, 9);
    // The line is left out because turning and scaling a line set makes a new object; its first id
    // is checked on its own at the end.
    const std::vector<object_id> kept = {circle, arc, text, node};
    select({line, circle, arc, text, node});
    std::vector<std::vector<uint8_t>> before;
    for (object_id id : kept) before.push_back(bytes_of(id));
    const auto line_before = bytes_of(line);

    struct Step {
        const char* name;
        std::function<int()> run;
    };
    const Step steps[] = {
        {"rotate 33", [] { return sel_rotate_2d(17, 23, 33); }},
        {"scale (1.5, 0.75)", [] { return sel_scale_2d(5, 5, 1.5, 0.75); }},
        {"move", [] { return sel_move_2d(-40, 12, sel_draw::none); }},
    };
    // Each step is undone and redone before the next one starts, so the steps build on one another
    // and leave three groups to undo.
    for (const Step& s : steps) {
        std::vector<std::vector<uint8_t>> was;
        for (object_id id : kept) was.push_back(bytes_of(id));
        ASSERT_EQ(s.run(), 0) << s.name;
        std::vector<std::vector<uint8_t>> after;
        for (object_id id : kept) after.push_back(bytes_of(id));
        // Taken before the undo. Only the number of selected objects is compared after the redo,
        // not their ids.
        const std::vector<object_id> selected_after = sel_whole_objects();
        undo_apply();
        for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(bytes_of(kept[k]), was[k]) << s.name << " " << k;
        redo_apply();
        for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(bytes_of(kept[k]), after[k]) << s.name << " " << k;
        EXPECT_EQ(sel_whole_objects().size(), selected_after.size()) << s.name;
    }
    // Three undos give back the first drawing; the line set's first id lives again.
    for (int i = 0; i < 3; ++i) undo_apply();
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(bytes_of(kept[k]), before[k]) << k;
    EXPECT_FALSE(deleted(line));
    // The line's record must return unchanged under its first id, although later versions of the
    // line had ids of their own.
    EXPECT_EQ(bytes_of(line), line_before);
    EXPECT_TRUE(shown_boxes().empty());
}
