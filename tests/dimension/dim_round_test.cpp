// KroGenerateDimension with angular, radial, diametric, centre-mark, leader and ordinate
// dimensions: which angle is measured, the texts, where markers and text go, the parts
// made and refusals that make nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "api/api_create.h"
#include "edit/undo_replay.h"
#include "core/drawing_records.h"
#include "dimension/dimension.h"
#include "kro_constants.h"
#include "store/undo.h"
#include "core/file_layer.h"
#include "core/recording.h"
#include "macro/recording.h"
#include <fstream>
#include <sstream>

namespace {

// Copies a field out of a record. The gtest macros take their arguments by const reference, and a
// member of a packed struct cannot be bound to one, so record fields go through this on their way
// into EXPECT and ASSERT.
template <class T>
T val(T v) {
    return v;
}

// SetUp puts the same number into points_per_unit, so a coordinate of 200 * U stands for 200
// drawing units and the measured text reads "200".
constexpr int32_t U = 1024;

// Polar to drawing coordinates, rounded to whole points: at_angle(60, 80 * U) is (40960, 70945),
// where the exact y is 70944.80. The direction of the result is therefore off by a trace, which is
// why angles worked out from such points are compared with EXPECT_NEAR.
KRO_DD_POINT at_angle(double deg, double length) {
    return {static_cast<int32_t>(std::lround(length * std::cos(deg * M_PI / 180))),
            static_cast<int32_t>(std::lround(length * std::sin(deg * M_PI / 180)))};
}

// Fixture for the dimension tests: it fixes the units and the text setup, and offers helpers that
// draw lines and circles and read a text object back from its stored bytes. A test that needs
// another setup changes it after SetUp has run.
class DimRound : public UndoTest {
protected:
    // The builder is reset here and again in TearDown, so a line left half built by a failing test
    // does not run on into the next one. TearDown resets it before the base class takes its own
    // part down.
    void SetUp() override {
        UndoTest::SetUp();
        obj_build_reset();
        cur_settings->points_per_unit = U;
        cur_settings->scaled_units = 2;
        cur_settings->unit_type = 7;
        cur_settings->unit_display = 0;
        // With this marker name a dimension is made without marker symbols, so the tests count
        // lines, arcs and texts without a marker file being needed.
        std::strcpy(setup().marker_symbol, "NULL");
        // Without decimals a radius of 250 units reads "R250". The tests of accuracy set their own
        // value.
        setup().text_decimals = 0;
    }
    void TearDown() override {
        obj_build_reset();
        UndoTest::TearDown();
    }
    dim_setup_record& setup() { return cur_krd->dim_setup; }
    // Draws one segment from a to b and returns what KroObjEndline gives, which the callers use as
    // the object id. The checks are EXPECT because ASSERT returns without a value and does not
    // compile in a function that returns one.
    static int32_t line(KRO_DD_POINT a, KRO_DD_POINT b) {
        EXPECT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_OK);
        EXPECT_EQ(KroObjAddtoline(&b, static_cast<int16_t>(KRO_DRAWTO)), KRO_OK);
        return KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE), 1);
    }
    // Draws a circle on layer 1 and returns its object id, ready for a dimension's seg_id. The
    // remaining fields of the definition stay zero.
    static int32_t circle(KRO_DD_POINT c, int32_t r) {
        KRO_CIRCLE_DEFN d{};
        d.position = c;
        d.layer = 1;
        d.color = 1;
        d.radius = r;
        return KroObjCreate(static_cast<int16_t>(KRO_2D_CIRCLE), &d, static_cast<int16_t>(KRO_FALSE));
    }
    // The string starts at byte 18 of the text object's data and is read up to its terminating
    // zero. Data of 18 bytes or fewer gives an empty string, so a missing text fails the
    // comparison instead of being read past its end.
    static std::string text_of(int32_t id) {
        const std::vector<uint8_t> d = data_of(id);
        return d.size() > 18 ? std::string(reinterpret_cast<const char*>(d.data() + 18)) : "";
    }
    // The angle is a 16-bit number of tenths of a degree at byte 6, so 900 means 90 degrees.
    // memcpy is used because the byte buffer promises no alignment. Data too short to hold it
    // reads as 0, the same as a horizontal text.
    static int16_t text_angle_tenths(int32_t id) {
        const std::vector<uint8_t> d = data_of(id);
        int16_t v = 0;
        if (d.size() > 8) std::memcpy(&v, d.data() + 6, 2);
        return v;
    }
    // Two lines through the origin, the first along x, the second at `deg`.
    void crossing(double deg, int32_t* first, int32_t* second) {
        *first = line({-200 * U, 0}, {200 * U, 0});
        *second = line(at_angle(deg + 180, 200 * U), at_angle(deg, 200 * U));
    }
    // Fills in the inputs of an angular dimension. p1 must be the pick on l1 and p2 the pick on
    // l2. Info and objects start at zero, so an id above 0 after the call was put there by the
    // call.
    static KRO_ANGULAR_DIMENSION angular(int32_t l1, int32_t l2, KRO_DD_POINT p1, KRO_DD_POINT p2, KRO_DD_POINT arc) {
        KRO_ANGULAR_DIMENSION d{};
        d.line1_sid = l1;
        d.line2_sid = l2;
        d.pick_pts = p1;
        d.pick_pts_a = p2;
        d.arc_point = arc;
        return d;
    }
};

// Two crossing lines offer theta, 180 - theta, 180 + theta and 360 - theta, and the one closest to
// the sweep is expected. For theta 30 and sweep 105 these are 30, 150, 210 and 330, and 150 wins
// at a distance of 45. On a tie the earlier one in that list stands.
TEST(DimAngleRule, TheAngleNearestTheSweepWithThetaWinningTies) {
    struct Case {
        double theta, sweep, expected;
    } cases[] = {
        {60, 60, 60},   {60, 120, 120}, {60, 240, 240}, {60, 300, 300}, {60, 90, 60},  // tie: theta
        {30, 105, 150}, {40, 180, 140},                                                // 140 and 220 tie: first
        {90, 90, 90},   {90, 270, 270}, {0, 180, 180},  {45, 224, 225}, {45, 316, 315},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(dim_pick_angle(c.theta, c.sweep), c.expected) << c.theta << " " << c.sweep;
}

TEST_F(DimRound, TwoLinesAtThirtyDegreesMeasureThirty) {
    const int32_t l1 = line({0, 0}, {200 * U, 0});
    const int32_t l2 = line({0, 0}, at_angle(30, 200 * U));
    KRO_ANGULAR_DIMENSION d = angular(l1, l2, {150 * U, 0}, at_angle(30, 150 * U), at_angle(15, 100 * U));
    ASSERT_EQ(KroGenerateDimension(KRO_ANGULAR, &d, nullptr, nullptr), KRO_OK);
    EXPECT_NEAR(val(d.info.angle), 30, 1e-6);
    EXPECT_EQ(val(d.info.center.x), 0);
    EXPECT_EQ(val(d.info.center.y), 0);
    // An exact comparison works although the arc point was rounded: (98911, 26503) is about
    // 102400.17 from the vertex, which gives 102400 as a whole number.
    EXPECT_EQ(val(d.info.radius), 100 * U);
    ASSERT_GT(val(d.objects.text), 0);
    const std::string text = text_of(d.objects.text);
    EXPECT_EQ(text.substr(0, 2), "30");
    // 176 is the degree sign in Latin-1. The cast is needed where char is signed, since the byte
    // would compare as -80 there.
    EXPECT_EQ(static_cast<unsigned char>(text[2]), 176u);
    // Inside, above the arc at its middle (15 degrees), the clearance further out.
    const double dir = std::atan2(double(d.info.text_position.y), double(d.info.text_position.x)) * 180 / M_PI;
    EXPECT_NEAR(dir, 15, 0.2);
    // The arc's radius is 100 units, so a greater distance from the vertex puts the text on the
    // outer side of the arc.
    EXPECT_GT(std::hypot(double(d.info.text_position.x), double(d.info.text_position.y)), 100.0 * U);
    EXPECT_GT(val(d.objects.dimarc1), 0);
    // The lines meet at the vertex and reach past the arc: no extension lines.
    EXPECT_EQ(d.objects.extline1 + d.objects.extline2 + d.objects.extline3 + d.objects.extline4, 0);
    EXPECT_EQ(objects_of_kind(KIND_ARC).size(), 1u);
    undo_apply();  // one step takes the whole dimension
    EXPECT_TRUE(objects_of_kind(KIND_ARC).empty());
    EXPECT_TRUE(objects_of_kind(KIND_TEXT).empty());
}

// Without extension the two picks bound the angle and the arc point says which way round: picks at
// 0 and 60 give 60 with the arc at 30, but 300 with the arc at 210. With extension the lines count
// in full, at 0, 60, 180 and 240 degrees, and the sector holding the arc point is measured: 210
// lies between 180 and 240, giving 60.
TEST_F(DimRound, PicksAndTheArcPointChooseTheQuadrant) {
    int32_t l1 = 0, l2 = 0;
    crossing(60, &l1, &l2);
    struct Case {
        const char* name;
        int16_t extend;
        double pick1, pick2, arc;
        double expected;
    } cases[] = {
        {"between the picks", 0, 0, 60, 30, 60},
        {"the other way round", 0, 0, 60, 210, 300},
        {"obtuse side", 0, 180, 60, 90, 120},
        {"obtuse side the long way", 0, 180, 60, 270, 240},
        {"extended: the picks do not matter", 1, 0, 60, 210, 60},  // 300 without extension
        {"extended: second quadrant", 1, 0, 60, 100, 120},
        {"extended: wrapping round", 1, 0, 60, 300, 120},
    };
    for (const Case& c : cases) {
        // Set before the call because the setup is read from the shared record, not passed in. The
        // dimensions of earlier turns stay in the drawing, which does no harm as the checks read
        // only this turn's record and text.
        setup().angular_extend = c.extend;
        KRO_ANGULAR_DIMENSION d =
            angular(l1, l2, at_angle(c.pick1, 150 * U), at_angle(c.pick2, 150 * U), at_angle(c.arc, 80 * U));
        ASSERT_EQ(KroGenerateDimension(KRO_ANGULAR, &d, nullptr, nullptr), KRO_OK) << c.name;
        EXPECT_NEAR(val(d.info.angle), c.expected, 0.01) << c.name;
        // The arc runs counter-clockwise from D1 to D2 through the arc point.
        const double a1 = std::atan2(double(d.info.dpoints.y), double(d.info.dpoints.x)) * 180 / M_PI;
        const double a2 = std::atan2(double(d.info.dpoints_a.y), double(d.info.dpoints_a.x)) * 180 / M_PI;
        // atan2 gives -180 to 180, so the difference can be negative, and adding 720 keeps fmod's
        // result in 0 to 360. With D1 at 180 and D2 at 240, which atan2 reports as -120, the sweep
        // is 420 mod 360 = 60, and an arc point at 210 lies 30 into it.
        const double sweep = std::fmod(a2 - a1 + 720, 360), to_arc = std::fmod(c.arc - a1 + 720, 360);
        EXPECT_LE(to_arc, sweep + 0.01) << c.name;
        // The text never stands upside down.
        const int16_t tenths = text_angle_tenths(d.objects.text);
        // From -90 to 90 degrees, in tenths.
        EXPECT_GE(tenths, -900) << c.name;
        EXPECT_LE(tenths, 900) << c.name;
    }
}

// The count is taken after the three lines are drawn, so a dimension that failed halfway and left
// an extension line behind would show as a difference.
TEST_F(DimRound, AngularRefusalsMakeNothing) {
    const int32_t l1 = line({0, 0}, {200 * U, 0});
    const int32_t l2 = line({0, 0}, at_angle(60, 200 * U));
    const int32_t parallel = line({0, 50 * U}, {200 * U, 50 * U});
    const size_t before = objects_of_kind(KIND_LINESET).size();
    // The refused inputs are an arc of no radius, two lines without a vertex, an id that names no
    // object, and a pick about 212 units from the nearest point of its line, which is the end at
    // the origin.
    struct Case {
        const char* name;
        KRO_ANGULAR_DIMENSION d;
    } cases[] = {
        {"arc point at the vertex", angular(l1, l2, {150 * U, 0}, at_angle(60, 150 * U), {0, 0})},
        {"parallel lines", angular(l1, parallel, {150 * U, 0}, {150 * U, 50 * U}, {100 * U, 100 * U})},
        {"no such line", angular(l1, 99999, {150 * U, 0}, at_angle(60, 150 * U), {50 * U, 50 * U})},
        {"pick far from the line", angular(l1, l2, {150 * U, 0}, {-150 * U, -150 * U}, {50 * U, 50 * U})},
    };
    // The cases are taken by non-const reference because the call writes its results into the
    // record. EXPECT lets the remaining cases run after one has failed.
    for (Case& c : cases) EXPECT_EQ(KroGenerateDimension(KRO_ANGULAR, &c.d, nullptr, nullptr), KRO_ERROR) << c.name;
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), before);
    EXPECT_TRUE(objects_of_kind(KIND_ARC).empty());
    EXPECT_TRUE(objects_of_kind(KIND_TEXT).empty());
}

TEST_F(DimRound, ASegmentShortOfTheVertexGetsAnExtensionLine) {
    const int32_t l1 = line({50 * U, 0}, {80 * U, 0});  // stops short of both vertex and arc
    const int32_t l2 = line({0, 0}, at_angle(60, 200 * U));
    // The arc crosses the first line's direction at 100 units, beyond its end at 80, and the
    // vertex lies 50 units before its start, so that line needs an extension both ways. The second
    // line runs from 0 to 200 and needs neither.
    KRO_ANGULAR_DIMENSION d = angular(l1, l2, {60 * U, 0}, at_angle(60, 150 * U), at_angle(30, 100 * U));
    ASSERT_EQ(KroGenerateDimension(KRO_ANGULAR, &d, nullptr, nullptr), KRO_OK);
    EXPECT_GT(val(d.objects.extline1), 0);  // from (50, 0) in to the vertex
    EXPECT_GT(val(d.objects.extline2), 0);  // from (80, 0) out to the arc
    EXPECT_EQ(val(d.objects.extline3), 0);
    EXPECT_EQ(val(d.objects.extline4), 0);
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(d.objects.extline2, &h), 0);
    EXPECT_GE(val(h->x2), 100 * U);
    // The same geometry with this setting must make neither of the first line's extension lines.
    setup().suppress_extens = 13;
    // A fresh record, so that the ids checked below cannot be left over from the first call.
    KRO_ANGULAR_DIMENSION none = angular(l1, l2, {60 * U, 0}, at_angle(60, 150 * U), at_angle(30, 100 * U));
    ASSERT_EQ(KroGenerateDimension(KRO_ANGULAR, &none, nullptr, nullptr), KRO_OK);
    EXPECT_EQ(none.objects.extline1 + none.objects.extline2, 0);
}

// Thirty degrees at a radius of 150 units make an arc about 78.5 units long, enough for markers
// and text. At 3 units the arc is about 1.6 long and both go outside, which dim_type and text_type
// report as 1. Forcing the text out leaves the markers inside.
TEST_F(DimRound, ANarrowArcSendsMarkersAndTextOutside) {
    const int32_t l1 = line({0, 0}, {200 * U, 0});
    const int32_t l2 = line({0, 0}, at_angle(30, 200 * U));
    struct Case {
        const char* name;
        int32_t radius;
        int16_t force_text;
        int16_t dim_type, text_type;
    } cases[] = {
        {"room enough", 150 * U, 0, 0, 0},
        {"tiny arc", 3 * U, 0, 1, 1},
        {"forced text outside", 150 * U, 1, 0, 1},
    };
    for (const Case& c : cases) {
        setup().force_text_ext = c.force_text;
        KRO_ANGULAR_DIMENSION d = angular(l1, l2, {150 * U, 0}, at_angle(30, 150 * U), at_angle(15, c.radius));
        ASSERT_EQ(KroGenerateDimension(KRO_ANGULAR, &d, nullptr, nullptr), KRO_OK) << c.name;
        EXPECT_EQ(val(d.info.dim_type), c.dim_type) << c.name;
        EXPECT_EQ(val(d.info.text_type), c.text_type) << c.name;
        if (c.text_type == 1) {
            // Beyond D2 (counter-clockwise, external position 4 is "before D1") or before D1.
            const double dir =
                std::atan2(double(d.info.text_position.y), double(d.info.text_position.x)) * 180 / M_PI;
            // Since atan2 stays within -180 to 180, a text just before D1 shows as a small
            // negative angle, not as one near 360.
            EXPECT_TRUE(dir < 0 || dir > 30) << c.name << " " << dir;
            EXPECT_GT(val(d.objects.dimarc2), 0) << c.name;  // the arc reaches out to the text
        }
    }
}

TEST_F(DimRound, RadialAndDiametricTextsUseTheSetupsPrefixes) {
    const int32_t c = circle({0, 0}, 250 * U);
    KRO_RADIAL_DIMENSION r{};
    r.seg_id = c;
    // Picked 50 units outside the circle. The pick gives the direction alone: the measured point
    // is expected on the circle itself, at 250 units.
    r.dim_pts = at_angle(30, 300 * U);
    ASSERT_EQ(KroGenerateDimension(KRO_RADIAL, &r, nullptr, nullptr), KRO_OK);
    EXPECT_EQ(text_of(r.objects.text), "R250");
    EXPECT_EQ(val(r.info.radius), 250 * U);
    EXPECT_NEAR(val(r.info.angle), 30, 1e-6);
    EXPECT_EQ(val(r.dim_pts_a.x), 0);
    EXPECT_NEAR(double(r.info.dpoints.x), 250.0 * U * std::cos(M_PI / 6), 2);
    EXPECT_GT(val(r.objects.internal_line1), 0);
    EXPECT_EQ(val(r.objects.center_mark), 0);  // an inside text draws no centre mark
    KRO_DIAMETRIC_DIMENSION d{};
    d.seg_id = c;
    d.dim_pts = {300 * U, 0};
    ASSERT_EQ(KroGenerateDimension(KRO_DIAMETRIC, &d, nullptr, nullptr), KRO_OK);
    // The prefix is a single character taken from the setup, followed by the diameter, twice the
    // radius of 250.
    EXPECT_EQ(text_of(d.objects.text), std::string(1, setup().dia_prefix) + "500");
    EXPECT_NEAR(val(d.info.angle), 180, 1e-6);  // from the picked point toward the centre
    EXPECT_EQ(val(d.info.dpoints.x), -250 * U);
    EXPECT_EQ(val(d.info.dpoints_a.x), 250 * U);
    // The new prefix reaches the next dimension through the shared setup. The texts already made
    // keep theirs, being plain strings by now.
    setup().rad_prefix = 'r';
    KRO_RADIAL_DIMENSION other{};
    other.seg_id = c;
    other.dim_pts = {0, 300 * U};
    ASSERT_EQ(KroGenerateDimension(KRO_RADIAL, &other, nullptr, nullptr), KRO_OK);
    EXPECT_EQ(text_of(other.objects.text), "r250");
}

// A text inside the circle brings no centre mark, and one outside brings the mark and an external
// line. It goes outside when the diameter is too small, here 10 units, or when either force
// setting is on. Forcing the markers out takes the text along.
TEST_F(DimRound, TextInsideOrOutsideASmallCircle) {
    setup().center_mark = 15;
    setup().mark_size = 2 * U;
    struct Case {
        const char* name;
        int32_t radius;
        int16_t force_dim, force_text;
        bool text_outside;
        int16_t dim_type;
        bool centre_lines;
    } cases[] = {
        {"large circle", 250 * U, 0, 0, false, 0, false},
        {"text wider than the diameter", 5 * U, 0, 0, true, 0, false},  // 2 x mark size < r: cross and lines
        {"forced markers outside", 250 * U, 1, 0, true, 1, true},
        {"forced text outside", 250 * U, 0, 1, true, 0, true},
    };
    for (const Case& c : cases) {
        setup().force_dim_ext = c.force_dim;
        setup().force_text_ext = c.force_text;
        const int32_t id = circle({1000 * U, 0}, c.radius);
        KRO_DIAMETRIC_DIMENSION d{};
        d.seg_id = id;
        // The pick is two radii to the left of the centre, so it lies outside the circle at each
        // size, and the outside text is expected past the right edge.
        d.dim_pts = {1000 * U - 2 * c.radius, 0};  // picked left: the dimension points right
        ASSERT_EQ(KroGenerateDimension(KRO_DIAMETRIC, &d, nullptr, nullptr), KRO_OK) << c.name;
        const double from_centre = dim_dist(d.info.text_position, {1000 * U, 0});
        // Compares two truth values, so a text wrongly placed outside fails as well as one wrongly
        // kept inside.
        EXPECT_EQ(from_centre >= c.radius, c.text_outside) << c.name;
        EXPECT_EQ(val(d.info.dim_type), c.dim_type) << c.name;
        EXPECT_EQ(d.objects.center_mark > 0, c.text_outside) << c.name;
        if (c.text_outside) {
            EXPECT_GT(val(d.objects.external_line1), 0) << c.name;
            EXPECT_GT(val(d.info.text_position.x), 1000 * U + c.radius) << c.name;  // beyond D1
        }
        // A false flag leaves center_mark_e unchecked. It does not say that the id is 0.
        if (c.centre_lines) {
            EXPECT_GT(val(d.objects.center_mark_e), 0) << c.name;
        }
    }
}

// The pick is on the right, yet with this text location the text ends up left of the centre. Lines
// must then run from the circle to the centre and on to the text, so three line ids are checked.
TEST_F(DimRound, RadialTextAcrossTheCentreIsJoinedToIt) {
    setup().rad_int_text_loc = 1;
    const int32_t c = circle({0, 0}, 250 * U);
    KRO_RADIAL_DIMENSION r{};
    r.seg_id = c;
    r.dim_pts = {300 * U, 0};
    ASSERT_EQ(KroGenerateDimension(KRO_RADIAL, &r, nullptr, nullptr), KRO_OK);
    EXPECT_LT(val(r.info.text_position.x), 0);  // on the other side of the centre
    EXPECT_GT(val(r.objects.lead_line), 0);
    EXPECT_GT(val(r.objects.external_line), 0);
    EXPECT_GT(val(r.objects.internal_line1), 0);
}

// A cross is two lines, and the centre lines add four, making six. They are drawn when twice the
// mark size is less than the radius: 4 against 100 gives six lines, 4 against 3 leaves the cross.
TEST_F(DimRound, CentreMarks) {
    struct Case {
        const char* name;
        int16_t kind;
        int32_t size, radius;
        int lines;
    } cases[] = {
        {"no mark", 0, 2 * U, 100 * U, 0},
        {"cross", 14, 2 * U, 100 * U, 2},
        {"cross and centre lines", 15, 2 * U, 100 * U, 6},
        {"small circle: the cross only", 15, 2 * U, 3 * U, 2},
    };
    for (const Case& c : cases) {
        setup().center_mark = c.kind;
        setup().mark_size = c.size;
        const int32_t id = circle({0, 0}, c.radius);
        // Counted anew in each turn, because the marks of the earlier cases remain in the drawing.
        const size_t before = objects_of_kind(KIND_LINESET).size();
        KRO_MARK_DIMENSION m{};
        m.seg_id = id;
        m.dim_pts = {0, 0};
        ASSERT_EQ(KroGenerateDimension(KRO_MARK, &m, nullptr, nullptr), KRO_OK) << c.name;
        EXPECT_EQ(objects_of_kind(KIND_LINESET).size() - before, static_cast<size_t>(c.lines)) << c.name;
    }
    KRO_MARK_DIMENSION missing{};
    missing.seg_id = 99999;
    EXPECT_EQ(KroGenerateDimension(KRO_MARK, &missing, nullptr, nullptr), KRO_ERROR);
}

// The last segment gives the text its direction. Straight up is 90 degrees, so a text along it
// stands at 900 tenths. Down to the left is 225 degrees, which would read upside down, so it is
// turned by 180 to 45 degrees, or 450 tenths. A horizontal setting overrides the alignment.
TEST_F(DimRound, LeaderTextDirectionsAndRefusals) {
    struct Case {
        const char* name;
        int16_t rot, align;
        KRO_DD_POINT last;
        int16_t tenths;
    } cases[] = {
        {"vertical last segment: across", 7, 0, {0, 50 * U}, 0},
        {"vertical last segment: along", 7, 9, {0, 50 * U}, 900},
        {"horizontal text", 5, 9, {0, 50 * U}, 0},
        {"sloping down: along, turned readable", 7, 9, {-30 * U, -30 * U}, 450},
    };
    for (const Case& c : cases) {
        setup().internal_rot = c.rot;
        setup().ord_text_align = c.align;
        KRO_LEADER_DIMENSION d{};
        d.point_count = 2;
        std::strcpy(d.info.text.text.str, "NOTE");
        d.info.text.text.height = 10 * U;
        // The layout has to come after the string and the height are set, since it works out the
        // block's extents from them.
        ASSERT_EQ(dim_text_layout(&d.info.text, 0), 0);
        // The leader's points travel in two parallel arrays beside the record, and point_count
        // must match their length.
        int32_t xs[2] = {0, c.last.x}, ys[2] = {0, c.last.y};
        ASSERT_EQ(KroGenerateDimension(KRO_LEADER, &d, xs, ys), KRO_OK) << c.name;
        EXPECT_GT(val(d.objects.leader_line), 0) << c.name;
        ASSERT_GT(val(d.objects.text), 0) << c.name;
        EXPECT_EQ(text_of(d.objects.text), "NOTE") << c.name;
        EXPECT_EQ(text_angle_tenths(d.objects.text), c.tenths) << c.name;
    }
    KRO_LEADER_DIMENSION one{};
    one.point_count = 1;
    // A single point has no segment to draw or to take a direction from, so the call is refused
    // and the number of lines stays as it was.
    int32_t x1[1] = {0}, y1[1] = {0};
    const size_t before = objects_of_kind(KIND_LINESET).size();
    EXPECT_EQ(KroGenerateDimension(KRO_LEADER, &one, x1, y1), KRO_ERROR);
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), before);
    // A text of one blank is no text: the line and the marker only.
    KRO_LEADER_DIMENSION blank{};
    blank.point_count = 2;
    std::strcpy(blank.info.text.text.str, " ");
    blank.info.text.text.height = 10 * U;
    int32_t xs[2] = {0, 40 * U}, ys[2] = {0, 40 * U};
    ASSERT_EQ(KroGenerateDimension(KRO_LEADER, &blank, xs, ys), KRO_OK);
    EXPECT_GT(val(blank.objects.leader_line), 0);
    EXPECT_EQ(val(blank.objects.text), 0);
}

// The axis runs along x from the origin, so the value is the point's x distance alone: (75, 30)
// reads "75" and (0, 60) reads "0". The height of the point above the axis plays no part.
TEST_F(DimRound, OrdinatesMeasureAlongTheAxis) {
    setup().orientation = 5;
    setup().ord_dim_lines = 1;
    struct Case {
        const char* name;
        KRO_DD_POINT point;
        std::string text;
    } cases[] = {
        {"on the axis", {40 * U, 0}, "40"},
        {"above the axis", {75 * U, 30 * U}, "75"},
        {"level with the origin", {0, 60 * U}, "0"},
    };
    for (const Case& c : cases) {
        KRO_ORDINATE_DIMENSION d{};
        d.origin_point = {0, 0};
        // The second axis point is 1000 drawing points away, less than one unit. It gives the axis
        // a direction and does not scale the value.
        d.origin_point_a = {1000, 0};
        d.point_count = 3;
        d.dim_line_point = {c.point.x - 5 * U, -20 * U};
        int32_t xs[3] = {c.point.x, c.point.x, c.point.x + 10 * U};
        // The leader drops from the measured point straight down to -40 units and then bends away.
        // Its first segment crosses the height of dim_line_point, -20, at the point's own x, which
        // is where the dimension line must end.
        int32_t ys[3] = {c.point.y, -40 * U, -50 * U};
        ASSERT_EQ(KroGenerateDimension(KRO_ORDINATE, &d, xs, ys), KRO_OK) << c.name;
        EXPECT_EQ(text_of(d.objects.text), c.text) << c.name;
        EXPECT_EQ(val(d.info.normal.x), c.point.x) << c.name;
        EXPECT_GT(val(d.objects.leadline), 0) << c.name;
        // The dimension line runs along the axis direction to the leader's first segment.
        EXPECT_GT(val(d.objects.dimline), 0) << c.name;
        EXPECT_EQ(val(d.info.dline_a.x), c.point.x) << c.name;
        EXPECT_EQ(val(d.info.dline_a.y), -20 * U) << c.name;
    }
    // With the dimension lines switched off there is no line, and so no marker at its end either.
    setup().ord_dim_lines = 0;
    KRO_ORDINATE_DIMENSION plain{};
    plain.origin_point_a = {1000, 0};
    plain.point_count = 2;
    plain.dim_line_point = {-5 * U, -20 * U};
    int32_t xs[2] = {10 * U, 10 * U}, ys[2] = {0, -40 * U};
    ASSERT_EQ(KroGenerateDimension(KRO_ORDINATE, &plain, xs, ys), KRO_OK);
    EXPECT_EQ(val(plain.objects.dimline), 0);
    EXPECT_EQ(val(plain.objects.symbol), 0);
}

// An aligned ordinate whose axis is one point fails before anything is made: no leader
// line is left behind.
TEST_F(DimRound, AnAlignedOrdinateWithoutAnAxisMakesNothing) {
    setup().orientation = 7;
    KRO_ORDINATE_DIMENSION d{};
    d.origin_point = d.origin_point_a = {5 * U, 5 * U};
    d.point_count = 2;
    int32_t xs[2] = {10 * U, 20 * U}, ys[2] = {10 * U, 30 * U};
    EXPECT_EQ(KroGenerateDimension(KRO_ORDINATE, &d, xs, ys), KRO_ERROR);
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    EXPECT_EQ(val(d.objects.leadline), 0);
}

}  // namespace

namespace {

// Gives the editing tests a suite name of their own while keeping the setup and helpers of
// DimRound.
class DimEdit : public DimRound {};

TEST_F(DimEdit, MovingTheTextOfARadialDimensionTurnsIt) {
    const int32_t c = circle({0, 0}, 250 * U);
    KRO_RADIAL_DIMENSION r{};
    r.seg_id = c;
    r.dim_pts = {300 * U, 0};
    ASSERT_EQ(KroGenerateDimension(KRO_RADIAL, &r, nullptr, nullptr), KRO_OK);
    // Saved because the edit replaces the dimension's parts and writes the new ids into the same
    // record.
    const int32_t old_text = r.objects.text, old_line = r.objects.internal_line1;
    KRO_DD_POINT to = {0, 320 * U};  // outside, straight up
    ASSERT_EQ(KroEditDimension(KRO_RADIAL, &r, nullptr, nullptr, &to), KRO_OK);
    // Turned up, the line a clearance off the text (which stands along it).
    const double clear = setup().text_size / 2.0 + setup().text_offset;
    // The text's centre is put at (0, 320) and the line passes beside it at the distance clear, so
    // the line's direction falls short of 90 degrees by the angle whose tangent is clear over 320
    // units.
    EXPECT_NEAR(val(r.info.angle), 90 - std::atan2(clear, 320.0 * U) * 180 / M_PI, 0.05);
    EXPECT_NEAR(dim_dist(r.info.dpoints, {0, 0}), 250.0 * U, 2);
    ASSERT_GT(val(r.objects.text), 0);
    EXPECT_NE(val(r.objects.text), old_text);
    EXPECT_EQ(text_of(r.objects.text), "R250");
    // Looks the id up among the lines now in the drawing. The last check relies on undo bringing
    // the old line back under its old id.
    auto alive = [](int32_t id) {
        for (int32_t x : objects_of_kind(KIND_LINESET))
            if (x == id) return true;
        return false;
    };
    EXPECT_FALSE(alive(old_line));          // the old parts went
    EXPECT_GT(val(r.objects.external_line), 0);  // the lead out to the text
    undo_apply();                           // the edit is one step
    EXPECT_TRUE(alive(old_line));
}

// With the text above its line and horizontal, a text moved up and right of the centre
// hangs from its lower right corner, one moved down and left from its upper left one.
TEST_F(DimEdit, TheLineGoesToTheCornerThatKeepsTheTextBeyondIt) {
    setup().internal_rot = 5;
    KRO_DIM_LTEXT block{};
    std::strcpy(block.text.str, "R250");
    block.text.height = 12 * U;
    ASSERT_EQ(dim_text_layout(&block, 0), 0);
    // The size of the laid-out text, from its two extents. Half of each leads from the text's
    // centre to a corner.
    const double w = block.ext2.x - block.ext1.x, h = block.ext2.y - block.ext1.y;
    struct Case {
        KRO_DD_POINT n;
        double dx, dy;  // the corner the line points at, from the text's centre
    } cases[] = {{{100 * U, 100 * U}, w / 2, -h / 2}, {{-100 * U, -100 * U}, -w / 2, h / 2}};
    for (const Case& c : cases) {
        // A copy, because the function takes a pointer to non-const, while the expected angle is
        // worked out from the untouched case.
        KRO_DD_POINT n = c.n;
        const double a = dim_edit_round_text({0, 0}, 250 * U, &n, &block, false);
        // Adding 360 before fmod brings atan2's negative results into 0 to 360. A direction of
        // -135 degrees becomes 225.
        const double expected = std::atan2(c.n.y + c.dy, c.n.x + c.dx) * 180 / M_PI;
        EXPECT_NEAR(a, std::fmod(expected + 360, 360), 0.05) << c.n.x;
    }
}

TEST_F(DimEdit, MovingAnAngularTextChangesTheRadiusAndACentreIsRefused) {
    const int32_t l1 = line({0, 0}, {200 * U, 0});
    const int32_t l2 = line({0, 0}, at_angle(30, 200 * U));
    KRO_ANGULAR_DIMENSION d = angular(l1, l2, {150 * U, 0}, at_angle(30, 150 * U), at_angle(15, 100 * U));
    ASSERT_EQ(KroGenerateDimension(KRO_ANGULAR, &d, nullptr, nullptr), KRO_OK);
    setup().internal_pos = 1;  // no clearance: the radius is the distance of the new place
    KRO_DD_POINT to = at_angle(15, 60 * U);
    ASSERT_EQ(KroEditDimension(KRO_ANGULAR, &d, nullptr, nullptr, &to), KRO_OK);
    EXPECT_NEAR(double(val(d.info.radius)), 60.0 * U, 2);
    EXPECT_NEAR(dim_dist(d.info.dpoints, {0, 0}), 60.0 * U, 2);
    // A copy of the ids, to show that the refused edit replaced no parts. A text on the vertex
    // would ask for an arc of radius 0.
    const KRO_ANGULAR_OBJS kept = d.objects;
    KRO_DD_POINT centre = {0, 0};
    EXPECT_EQ(KroEditDimension(KRO_ANGULAR, &d, nullptr, nullptr, &centre), KRO_ERROR);
    EXPECT_EQ(val(d.objects.text), val(kept.text));  // unchanged
    EXPECT_NEAR(double(val(d.info.radius)), 60.0 * U, 2);
}

// Neither kind can be edited, and 0 names no kind at all. The empty records are enough, as the
// refusal is expected whatever they hold.
TEST_F(DimEdit, LeadersAndMarksCannotBeEdited) {
    KRO_DD_POINT to = {0, 0};
    KRO_LEADER_DIMENSION l{};
    KRO_MARK_DIMENSION m{};
    EXPECT_EQ(KroEditDimension(KRO_LEADER, &l, nullptr, nullptr, &to), KRO_ERROR);
    EXPECT_EQ(KroEditDimension(KRO_MARK, &m, nullptr, nullptr, &to), KRO_ERROR);
    EXPECT_EQ(KroEditDimension(0, &m, nullptr, nullptr, &to), KRO_ERROR);
}

TEST_F(DimEdit, MovingALinearTextMovesItsDimensionLine) {
    KRO_LINEAR_DIMENSION d{};
    d.dim_pts = {0, 0};
    d.dim_pts_a = {100 * U, 0};
    d.dim_pts_b = {50 * U, 30 * U};
    d.info.first_dim = 1;
    ASSERT_EQ(KroGenerateDimension(KRO_LINEAR, &d, nullptr, nullptr), KRO_OK);
    // The new place is 30 units higher than the old dimension line and off its middle. The line
    // follows in y, the text keeps the x it was given, and the measured 100 does not change.
    KRO_DD_POINT to = {40 * U, 60 * U};
    ASSERT_EQ(KroEditDimension(KRO_LINEAR, &d, nullptr, nullptr, &to), KRO_OK);
    // The line comes level with the text, the clearance under it.
    EXPECT_EQ(val(d.info.dline.y), 60 * U - (setup().text_size / 2 + setup().text_offset));
    EXPECT_EQ(val(d.info.dline_a.y), val(d.info.dline.y));
    EXPECT_EQ(val(d.info.text_position.x), 40 * U);
    EXPECT_EQ(text_of(d.objects.text), "100");
}

TEST_F(DimEdit, DeletingRemovesEveryPartInOneStep) {
    const int32_t c = circle({0, 0}, 250 * U);
    setup().force_text_ext = 1;  // text outside: centre mark and lead too
    KRO_DIAMETRIC_DIMENSION d{};
    d.seg_id = c;
    d.dim_pts = {-300 * U, 0};
    ASSERT_EQ(KroGenerateDimension(KRO_DIAMETRIC, &d, nullptr, nullptr), KRO_OK);
    // The circle is not counted among the line sets, so this is the number of the dimension's own
    // lines. The deletion must bring it to none and one undo back to the same number.
    const size_t made = objects_of_kind(KIND_LINESET).size();
    ASSERT_GT(made, 2u);
    EXPECT_EQ(KroDeleteDimension(KRO_DIAMETRIC, &d), KRO_OK);
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    EXPECT_TRUE(objects_of_kind(KIND_TEXT).empty());
    // Deleting also clears the ids in the record, so it no longer points at objects that are gone.
    EXPECT_EQ(val(d.objects.text), 0);
    undo_apply();
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), made);
    KRO_RADIAL_DIMENSION none{};  // every id 0: nothing to do, still done
    EXPECT_EQ(KroDeleteDimension(KRO_RADIAL, &none), KRO_OK);
    EXPECT_EQ(KroDeleteDimension(10, &none), KRO_ERROR);
}

TEST_F(DimEdit, DeletingAContinuousDimensionRestoresTheChain) {
    KRO_LINEAR_DIMENSION d{};
    d.dim_pts = {0, 0};
    d.dim_pts_a = {100 * U, 0};
    d.dim_pts_b = {0, 30 * U};
    d.info.first_dim = 1;
    // The chain is state shared between successive dimensions, so it is set to a known start.
    // Making the dimension moves the mode to 2 and keeps the earlier chain in d_cont_bak, from
    // which the deletion puts it back.
    cur_krd->dim_chain.mode = 0;
    ASSERT_EQ(KroGenerateDimension(KRO_CONTINUOUS, &d, nullptr, nullptr), KRO_OK);
    ASSERT_EQ(val(cur_krd->dim_chain.mode), 2);
    EXPECT_EQ(KroDeleteDimension(KRO_CONTINUOUS, &d), KRO_OK);
    EXPECT_EQ(val(cur_krd->dim_chain.mode), val(d.d_cont_bak.mode));
}

}  // namespace

namespace {

// The fractions are rounded to the denominator, then reduced: 22.25 in eighths is 2/8, shown as
// 1/4. In halves 59.9 rounds to 2/2, which carries to 60. The literal after the degree sign in the
// last case is split because a hex escape would swallow the digits that follow it.
TEST_F(DimRound, AngleTextsInTheSetupsAccuracy) {
    struct Case {
        const char* name;
        int16_t scaled_units, format;
        int32_t decimals, denominator;
        double angle;
        std::string text;
    } cases[] = {
        {"whole degrees", 2, 17, 0, 8, 30, "30\xb0"},
        {"two decimals", 2, 17, 2, 8, 22.5, "22.50\xb0"},
        {"fraction", 0, 17, 0, 4, 22.5, "22 1/2\xb0"},
        {"fraction reduced", 0, 17, 0, 8, 22.25, "22 1/4\xb0"},
        {"fraction rounding up to the next degree", 0, 17, 0, 2, 59.9, "60\xb0"},
        {"degrees, minutes and seconds", 2, 16, 0, 8, 22.5, "22\xb0" "30'0\""},
    };
    for (const Case& c : cases) {
        cur_settings->scaled_units = c.scaled_units;
        setup().angular_format = c.format;
        setup().text_decimals = c.decimals;
        setup().text_denominator = c.denominator;
        KRO_DIM_LTEXT block{};
        ASSERT_EQ(dim_angle_text_build(c.angle, &block), 0) << c.name;
        EXPECT_EQ(std::string(block.text.str), c.text) << c.name;
    }
}

// The text is built from the distance between two points, here the centre and a point one radius
// along x. A radius of 250.5 units shows as "R250.5" with one decimal, and 250.25 without decimals
// as "R250".
TEST_F(DimRound, RadiusTextsInTheSetupsAccuracy) {
    struct Case {
        const char* name;
        int16_t scaled_units;
        int32_t decimals, denominator, radius;
        std::string text;
    } cases[] = {
        {"whole units", 2, 0, 8, 250 * U, "R250"},
        {"one decimal", 2, 1, 8, 250 * U + U / 2, "R250.5"},
        {"rounded", 2, 0, 8, 250 * U + U / 4, "R250"},
    };
    for (const Case& c : cases) {
        cur_settings->scaled_units = c.scaled_units;
        setup().text_decimals = c.decimals;
        setup().text_denominator = c.denominator;
        KRO_DIM_LTEXT block{};
        ASSERT_EQ(dim_text_build({c.radius, 0}, {0, 0}, &block, kMeasureRadius), 0) << c.name;
        EXPECT_EQ(std::string(block.text.str), c.text) << c.name;
    }
}

// A horizontal text outside the circle gets a shoulder under it when the dimension is
// steep, and stands on the side the dimension points to.
TEST_F(DimRound, SteepDimensionsGetAShoulderUnderAHorizontalText) {
    setup().external_rot = 5;
    setup().force_text_ext = 1;
    setup().center_mark = 0;
    struct Case {
        double direction;
        bool steep, right;
    } cases[] = {{10, false, true}, {45, true, true}, {100, true, false}, {170, false, false},
                 {200, true, false}, {300, true, true}, {350, false, true}, {14, false, true}, {16, true, true}};
    for (const Case& c : cases) {
        const int32_t id = circle({0, 0}, 100 * U);
        KRO_RADIAL_DIMENSION r{};
        r.seg_id = id;
        r.dim_pts = at_angle(c.direction, 150 * U);
        ASSERT_EQ(KroGenerateDimension(KRO_RADIAL, &r, nullptr, nullptr), KRO_OK) << c.direction;
        EXPECT_EQ(dim_steep(c.direction), c.steep) << c.direction;
        // A comparison yields a plain bool, so these fields need no val. The shoulder is the
        // lead_line, present exactly when the direction is steep.
        EXPECT_EQ(r.objects.lead_line > 0, c.steep) << c.direction;
        EXPECT_EQ(r.info.text_position.x > r.info.dpoints.x, c.right) << c.direction;
        EXPECT_EQ(text_angle_tenths(r.objects.text), 0) << c.direction;
        // Removes the dimension before the next turn. The circles stay, one upon another, and each
        // dimension names its own by id.
        EXPECT_EQ(KroDeleteDimension(KRO_RADIAL, &r), KRO_OK);
    }
}

}  // namespace

namespace {

// A direction is steep when it is more than 15 degrees off the horizontal, the bounds themselves
// not counting. Values outside 0 to 360 are wrapped: -30 acts as 330 and is steep, 375 as 15 and
// is not.
TEST(DimSteep, TheSteepDirectionsAndTheirBounds) {
    struct Case {
        double a;
        bool steep;
    } cases[] = {{0, false}, {15, false}, {15.5, true}, {90, true}, {165, false}, {180, false},
                 {195, false}, {200, true}, {345, false}, {-30, true}, {375, false}};
    for (const Case& c : cases) EXPECT_EQ(dim_steep(c.a), c.steep) << c.a;
}

}  // namespace

namespace {

// The macro lines of a recorded radial dimension and ordinate: the circle by the pick,
// the ordinate's points and its coordinate arrays.
TEST_F(DimRound, CallsAreRecordedAsMacroSource) {
    const std::string path = ::testing::TempDir() + "dim_round_record.zml";
    // Creates the file, or empties one left by an earlier run, so that the lines found below come
    // from this test.
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[1024];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    // A failed ASSERT leaves the test at once. The recording flags are set after it, so a file
    // that did not open does not leave macro_rec recording into the tests that follow.
    ASSERT_NE(macro_rec.rec_file, kNoFile);
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_rec.relative = macro_rec.verbose = 0;
    const int32_t c = circle({0, 0}, 250 * U);
    KRO_RADIAL_DIMENSION r{};
    r.seg_id = c;
    r.dim_pts = {300 * U, 0};
    EXPECT_EQ(KroGenerateDimension(KRO_RADIAL, &r, nullptr, nullptr), KRO_OK);
    KRO_ORDINATE_DIMENSION o{};
    o.origin_point_a = {1000, 0};
    o.dim_line_point = {5, 6};
    o.point_count = 2;
    int32_t xs[2] = {10, 10}, ys[2] = {20, -40};
    EXPECT_EQ(KroGenerateDimension(KRO_ORDINATE, &o, xs, ys), KRO_OK);
    // Closed before it is read back, so that what was recorded is in the file. The handle and the
    // flags are then put back because macro_rec is shared with the other tests.
    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = 0;
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // The file is read in binary, which keeps carriage returns. Dropping them lets the expected
    // blocks match with plain line feeds.
    std::erase(text, '\r');
    std::remove(path.c_str());
    const char* expected[] = {
        "   dimension_radial.dim_pts.x = c1.x\n   dimension_radial.dim_pts.y = c1.y\n"
        "   i_ret = KroOslItem(kr_osl, 0, object1)\n   dimension_radial.seg_id = object1.sid\n"
        "   i_ret = KroGenerateDimension(KRO_RADIAL, dimension_radial, null_ptr, null_ptr)\n"
        "   KroOslClear(kr_osl)\n",
        "   dimension_ordinate.dim_line_point.x = 5\n   dimension_ordinate.dim_line_point.y = 6\n",
        "   ordinate_xcoords(0) = 10\n   ordinate_xcoords(1) = 10\n   ordinate_ycoords(0) = 20\n"
        "   ordinate_ycoords(1) = -40\n   dimension_ordinate.point_count = 2\n"
        "   i_ret = KroGenerateDimension(KRO_ORDINATE, dimension_ordinate, ordinate_xcoords(0), "
        "ordinate_ycoords(0))\n",
    };
    // Lines within a block must follow one another exactly, while other recorded lines may stand
    // between the blocks. The whole recording is printed when a block is not found.
    for (const char* e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n---\n" << text;
}

}  // namespace
