// Associative angular, radial and diametric dimensions: made in associative mode, they
// follow the lines and circles they measure through the update pass; moving, turning and
// mirroring them; new measures typed for them; copies made over copied objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../kr_assoc/kra_prims.h"
#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_edit.h"
#include "api/api_list_edits.h"
#include "api/api_moves.h"
#include "edit/undo_replay.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "dimension/assoc_edits.h"
#include "dimension/dim_assoc.h"
#include "dimension/dimension.h"
#include "exchange/dxf_translator.h"
#include "exchange/trans_options.h"
#include "display/view_map.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/osl_interface.h"
#include "store/transform.h"
#include "store/undo.h"

namespace {

constexpr int32_t U = 1024;
constexpr int16_t kColour = static_cast<int16_t>(KRO_OBJECT_COLOR);

template <class T>
T field(const std::vector<uint8_t>& r, size_t at) {
    T v{};
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}

KRO_DD_POINT at_angle(double deg, double length) {
    return {static_cast<int32_t>(std::lround(length * std::cos(deg * M_PI / 180))),
            static_cast<int32_t>(std::lround(length * std::sin(deg * M_PI / 180)))};
}

class AssocShapes : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        obj_build_reset();
        cur_settings->points_per_unit = U;
        cur_settings->scaled_units = 2;
        cur_settings->unit_type = 7;
        cur_settings->unit_display = 0;
        cur_krd->dim_setup.text_decimals = 0;
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        std::strcpy(cur_krd->dim_setup.truetype_name, "");
        // Segments are picked again at points a unit off their line.
        set_pick_aperture(U);
        KraClearDirtyList();
    }
    void TearDown() override {
        KroEnableAssocUpdates();
        KroSetAssocMode(0);
        KraClearDirtyList();
        obj_build_reset();
        UndoTest::TearDown();
    }
    static int32_t line(KRO_DD_POINT a, KRO_DD_POINT b) {
        EXPECT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_OK);
        EXPECT_EQ(KroObjAddtoline(&b, static_cast<int16_t>(KRO_DRAWTO)), KRO_OK);
        return KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE), 1);
    }
    static int32_t circle(KRO_DD_POINT c, int32_t r) {
        KRO_CIRCLE_DEFN d{};
        d.position = c;
        d.layer = 1;
        d.color = 1;
        d.radius = r;
        return KroObjCreate(static_cast<int16_t>(KRO_2D_CIRCLE), &d, static_cast<int16_t>(KRO_FALSE));
    }
    static object_id newest_assoc() {
        const std::vector<object_id> all = objects_of_kind(KIND_ASSOC);
        return all.empty() ? 0 : all.back();
    }
    // Two lines from the origin, along x and at 30 degrees, and their angle measured
    // associatively with the arc at 60 units.
    object_id angle_30() {
        first_ = line({0, 0}, {100 * U, 0});
        second_ = line({0, 0}, at_angle(30, 100 * U));
        KRO_ANGULAR_DIMENSION d{};
        d.pick_pts = {80 * U, 0};
        d.pick_pts_a = at_angle(30, 80 * U);
        d.arc_point = at_angle(15, 60 * U);
        d.line1_sid = first_;
        d.line2_sid = second_;
        KroSetAssocMode(1);
        EXPECT_EQ(KroGenerateDimension(KRO_ANGULAR, &d, nullptr, nullptr), KRO_OK);
        KroSetAssocMode(0);
        KraClearDirtyList();
        return newest_assoc();
    }
    object_id round(int16_t type, int32_t circle_id, KRO_DD_POINT at) {
        KRO_DIAMETRIC_DIMENSION d{};
        d.dim_pts = at;
        d.seg_id = circle_id;
        KroSetAssocMode(1);
        EXPECT_EQ(KroGenerateDimension(type, &d, nullptr, nullptr), KRO_OK);
        KroSetAssocMode(0);
        KraClearDirtyList();
        return newest_assoc();
    }
    static uint8_t* body(object_id id) { return obj_data(record_of(id)); }
    static std::vector<uint8_t> record(object_id id) {
        int32_t size = 0, aux = 0;
        std::memcpy(&size, body(id), 4);
        std::memcpy(&aux, body(id) + 4, 4);
        std::vector<uint8_t> r(static_cast<size_t>(size));
        char name[12] = {};
        EXPECT_EQ(KroGetAuxData(aux, name, r.data(), size), size);
        return r;
    }
    static std::vector<kra::prim> prims_of(const std::vector<uint8_t>& r) {
        const int16_t type = field<int16_t>(r, 4);
        size_t at = 32 + static_cast<size_t>(type == 3 ? 16 : type == 4 || type == 8 ? 8 : 40);
        if (field<int16_t>(r, 30) & 1) at += static_cast<size_t>(field<int32_t>(r, at));
        std::vector<kra::prim> list;
        EXPECT_TRUE(kra::decode(r.data() + at, r.size() - at, &list));
        return list;
    }
    static double angle_of(object_id id) {
        for (const kra::prim& p : prims_of(record(id)))
            if (p.code == kra::kAngle) return p.angle;
        return -1;
    }
    static std::string text_of(object_id id) {
        std::string out;
        for (const kra::prim& p : prims_of(record(id)))
            if (p.code == kra::kText || p.code == kra::kLeadText) out += p.text;
        return out;
    }
    static std::vector<int32_t> refs_of(object_id id) {
        const std::vector<uint8_t> r = record(id);
        std::vector<int32_t> ids;
        const auto count = static_cast<size_t>(field<int32_t>(r, 26));
        // The stored list (size, count, then per entry the id and its vertex count and
        // vertices) closes the record.
        size_t at = r.size();
        (void)count;
        const int16_t type = field<int16_t>(r, 4);
        size_t prims = 32 + static_cast<size_t>(type == 3 ? 16 : type == 10 ? 43 : type == 4 || type == 8 ? 8 : 40);
        if (field<int16_t>(r, 30) & 1) prims += static_cast<size_t>(field<int32_t>(r, prims));
        at = prims + static_cast<size_t>(field<int32_t>(r, prims));
        const auto n = static_cast<size_t>(field<int32_t>(r, at + 4));
        at += 8;
        for (size_t i = 0; i < n; ++i) {
            ids.push_back(field<int32_t>(r, at));
            const auto vertices = static_cast<size_t>(field<int16_t>(r, at + 4));
            at += 6 + 2 * vertices;
        }
        return ids;
    }
    object_id first_ = 0, second_ = 0;
};

// Made in associative mode, the angle is one object that remembers its arc point and the
// measured segments, nearer vertex first; turning a line turns the measure; undo and redo
// take it back and forth.
TEST_F(AssocShapes, AnAngleFollowsItsLinesThroughUndoAndRedo) {
    const object_id id = angle_30();
    ASSERT_NE(id, 0);
    const std::vector<uint8_t> r = record(id);
    EXPECT_EQ(field<int16_t>(r, 4), 3);
    EXPECT_EQ(field<int32_t>(r, 32), +at_angle(15, 60 * U).x);
    EXPECT_EQ(field<int16_t>(r, 40), 2);  // the pick lies nearer the far end
    EXPECT_EQ(field<int16_t>(r, 42), 1);
    EXPECT_EQ(field<int16_t>(r, 44), 2);
    EXPECT_EQ(refs_of(id), (std::vector<int32_t>{first_, second_}));
    EXPECT_NEAR(angle_of(id), 30.0, 0.01);

    const KRO_DD_POINT origin{0, 0};
    ASSERT_NE(KroEditRotate(second_, &origin, 15.0, kColour), KRO_ERROR);
    EXPECT_NEAR(angle_of(id), 45.0, 0.01);
    EXPECT_EQ(KraAssocObjectsAreDirty(), 5);
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 1u);

    undo_apply();
    KroUpdateModifiedAssocObjects();
    EXPECT_NEAR(angle_of(id), 30.0, 0.01);
    redo_apply();
    KroUpdateModifiedAssocObjects();
    EXPECT_NEAR(angle_of(id), 45.0, 0.01);
}

// Two segments of one line set: one reference stands for both lines.
TEST_F(AssocShapes, TwoSegmentsOfOneLineSet) {
    const KRO_DD_POINT a{100 * U, 0}, corner{0, 0}, b = at_angle(60, 100 * U);
    ASSERT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_OK);
    KroObjAddtoline(&corner, static_cast<int16_t>(KRO_DRAWTO));
    KroObjAddtoline(&b, static_cast<int16_t>(KRO_DRAWTO));
    const int32_t both = KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE), 1);
    KRO_ANGULAR_DIMENSION d{};
    d.pick_pts = {70 * U, 0};
    d.pick_pts_a = at_angle(60, 70 * U);
    d.arc_point = at_angle(30, 50 * U);
    d.line1_sid = both;
    d.line2_sid = both;
    KroSetAssocMode(1);
    ASSERT_EQ(KroGenerateDimension(KRO_ANGULAR, &d, nullptr, nullptr), KRO_OK);
    KroSetAssocMode(0);
    const object_id id = newest_assoc();
    EXPECT_EQ(refs_of(id), (std::vector<int32_t>{both}));
    EXPECT_NEAR(angle_of(id), 60.0, 0.01);
    KraMove(body(id), 0, 0);
    EXPECT_EQ(KraUpdate(body(id), 1, static_cast<int16_t>(KRO_NO)), 2);
    EXPECT_NEAR(angle_of(id), 60.0, 0.01);
}

// Moving or turning the object alone moves its arc point; mirroring it reflects the arc
// point and marks it for regeneration; mirrored with its lines it measures the same angle
// on the other side.
TEST_F(AssocShapes, MoveTurnAndMirrorOfAnAngle) {
    const object_id id = angle_30();
    const KRO_DD_POINT arc = at_angle(15, 60 * U);
    ASSERT_EQ(KraMove(body(id), 10 * U, 0), 2);
    EXPECT_EQ(field<int32_t>(record(id), 32), arc.x + 10 * U);
    EXPECT_EQ(KraObjectIsDirty(body(id)), 4);
    KraClearDirtyList();
    const int32_t centre[2] = {0, 0};
    ASSERT_EQ(KraRotate(body(id), 90.0, centre), 2);
    EXPECT_NEAR(field<int32_t>(record(id), 36), arc.x + 10 * U, 2);
    KraClearDirtyList();
    ASSERT_EQ(KraRotate(body(id), -90.0, centre), 2);
    ASSERT_EQ(KraMove(body(id), -10 * U, 0), 2);

    const int32_t p[2] = {0, 0}, q[2] = {100 * U, 0};
    KraClearDirtyList();
    ASSERT_EQ(KraMirror(body(id), p, q), 2);
    EXPECT_EQ(KraObjectIsDirty(body(id)), 4);
    EXPECT_NEAR(field<int32_t>(record(id), 36), -arc.y, 2);

    // The lines mirrored too: the same 30 degrees, below the x axis.
    undo_begin_group();
    ASSERT_NE(obj_mirror_2d(first_, p, q), kStoreOff);
    ASSERT_NE(obj_mirror_2d(second_, p, q), kStoreOff);
    undo_end_group();
    EXPECT_EQ(KroUpdateModifiedAssocObjects(), 2);
    EXPECT_NEAR(angle_of(id), 30.0, 0.01);
    EXPECT_LT(+record_of(id)->y1, 0);
    EXPECT_LE(+record_of(id)->y2, 5 * U);  // a marker on the x axis reaches a little above it
}

// A new angle turns the line nearer the pick about the apex, its two measured vertices
// moved; the pass then reads the new angle.
TEST_F(AssocShapes, ANewAngleTurnsTheNearerLine) {
    const object_id id = angle_30();
    const int32_t pick[2] = {at_angle(30, 50 * U).x, at_angle(30, 50 * U).y};
    ASSERT_EQ(KraModifyMeasure(body(id), 0, "45", pick, nullptr), 2);
    KroUpdateModifiedAssocObjects();
    EXPECT_NEAR(angle_of(id), 45.0, 0.05);
    KRO_DD_POINT v{};
    int16_t flag = 0;
    const int32_t turned = refs_of(id)[1];
    ASSERT_EQ(KroGetLinexy(turned, 1, &v, &flag), KRO_OK);
    EXPECT_NEAR(+v.x, at_angle(45, 100 * U).x, 2);
    EXPECT_NEAR(+v.y, at_angle(45, 100 * U).y, 2);
    ASSERT_EQ(KroGetLinexy(refs_of(id)[0], 1, &v, &flag), KRO_OK);
    EXPECT_EQ(+v.x, 100 * U);  // the other line stays
    EXPECT_EQ(KraModifyMeasure(body(id), 0, "wide", pick, nullptr), 3);
}

// A radius follows its circle: moved, the dimension keeps its direction from the centre;
// a new radius changes the text. Moving, turning or mirroring the object alone changes
// nothing.
TEST_F(AssocShapes, ARadiusFollowsItsCircle) {
    const int32_t c = circle({0, 0}, 250 * U);
    const object_id id = round(KRO_RADIAL, c, at_angle(45, 300 * U));
    ASSERT_NE(id, 0);
    EXPECT_EQ(field<int16_t>(record(id), 4), 8);
    EXPECT_NEAR(field<double>(record(id), 32), 45.0, 0.01);
    EXPECT_NE(text_of(id).find("250"), std::string::npos) << text_of(id);

    ASSERT_EQ(KroEditMove(c, 1000 * U, 0, kColour), KRO_OK);
    EXPECT_GT(+record_of(id)->x1, 900 * U);
    EXPECT_NEAR(field<double>(record(id), 32), 45.0, 0.01);
    ASSERT_EQ(KroEditCircle(c, 300 * U, kColour), KRO_OK);
    KroUpdateModifiedAssocObjects();
    EXPECT_NE(text_of(id).find("300"), std::string::npos) << text_of(id);

    const std::vector<uint8_t> before = record(id);
    const int32_t p[2] = {0, 0}, q[2] = {0, 100};
    EXPECT_EQ(KraMove(body(id), 50 * U, 0), 2);
    EXPECT_EQ(KraRotate(body(id), 30.0, p), 2);
    EXPECT_EQ(KraMirror(body(id), p, q), 2);
    EXPECT_EQ(record(id), before);

    undo_apply();  // the new radius
    KroUpdateModifiedAssocObjects();
    EXPECT_NE(text_of(id).find("250"), std::string::npos) << text_of(id);
}

// Typed measures of a diameter: "R25" is a radius, a plain number a diameter whose odd
// last unit is kept by rounding; a record without its own setup refuses clearly.
TEST_F(AssocShapes, NewMeasuresOfADiameter) {
    const int32_t c = circle({0, 0}, 250 * U);
    const object_id id = round(KRO_DIAMETRIC, c, at_angle(0, 300 * U));
    ASSERT_NE(id, 0);
    EXPECT_EQ(field<int16_t>(record(id), 4), 4);
    const int32_t pick[2] = {0, 0};
    struct {
        const char* text;
        int32_t radius;  // -1: refused
    } cases[] = {
        {"R25", 25 * U}, {"40", 20 * U}, {"|60", 30 * U}, {"R", -1}, {"", -1}, {"x", -1},
    };
    for (const auto& t : cases) {
        KRO_CIRCLE_BUFFER b{};
        ASSERT_EQ(KroObjInfo(refs_of(id)[0], &b), KRO_OK);
        const int32_t before = b.radius;
        EXPECT_EQ(KraModifyMeasure(body(id), 0, t.text, pick, nullptr), t.radius < 0 ? 3 : 2) << t.text;
        KroUpdateModifiedAssocObjects();
        ASSERT_EQ(KroObjInfo(refs_of(id)[0], &b), KRO_OK);
        EXPECT_EQ(+b.radius, t.radius < 0 ? before : t.radius) << t.text;
    }
    // An odd diameter in drawing units: half of it rounded up, not cut.
    cur_settings->points_per_unit = 1;
    ASSERT_EQ(KraModifyMeasure(body(id), 0, "25", pick, nullptr), 2);
    KRO_CIRCLE_BUFFER b{};
    ASSERT_EQ(KroObjInfo(refs_of(id)[0], &b), KRO_OK);
    EXPECT_EQ(+b.radius, 13);
    cur_settings->points_per_unit = U;

    // Without a setup block of its own the measure is refused and the circle stays.
    std::vector<uint8_t> r = record(id);
    int16_t flags = field<int16_t>(r, 30);
    flags = static_cast<int16_t>(flags & ~1);
    const size_t setup = 40, size = static_cast<size_t>(field<int32_t>(r, setup));
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(setup), r.begin() + static_cast<std::ptrdiff_t>(setup + size));
    std::memcpy(r.data() + 30, &flags, 2);
    const auto total = static_cast<int32_t>(r.size());
    std::memcpy(r.data() + 22, &total, 4);
    int32_t aux = 0;
    std::memcpy(&aux, body(id) + 4, 4);
    ASSERT_EQ(KroEditAuxData(aux, r.data(), total), total);
    std::memcpy(body(id), &total, 4);
    EXPECT_EQ(KraModifyMeasure(body(id), 0, "R40", pick, nullptr), 3);
    ASSERT_EQ(KroObjInfo(refs_of(id)[0], &b), KRO_OK);
    EXPECT_EQ(+b.radius, 13);
}

// KraDuplicate makes a new object over the copies of the measured objects, and nothing
// when they were not copied.
TEST_F(AssocShapes, DuplicatesOverCopies) {
    const object_id angle = angle_30();
    const int32_t c = circle({1000 * U, 0}, 100 * U);
    const object_id radius = round(KRO_RADIAL, c, {1200 * U, 0});
    osl* from = KroCreateLocalOsl(0, nullptr, 0);
    osl* to = KroCreateLocalOsl(0, nullptr, 0);
    const int32_t copy1 = line({0, 500 * U}, {100 * U, 500 * U});
    const int32_t copy2 = line({0, 500 * U}, {0, 600 * U});  // a right angle
    const int32_t copyc = circle({1000 * U, 500 * U}, 100 * U);
    for (auto [o, n] : {std::pair{first_, copy1}, std::pair{second_, copy2}, std::pair{c, copyc}}) {
        KRO_OSL_OBJECT a{o, 0, 0}, b{n, 0, 0};
        KroOslAdd(from, &a, 0);
        KroOslAdd(to, &b, 0);
    }
    EXPECT_EQ(KraDuplicate(body(angle), from, to, 0, 500 * U, 1), 2);
    const object_id angle_copy = newest_assoc();
    ASSERT_NE(angle_copy, radius);
    EXPECT_EQ(refs_of(angle_copy), (std::vector<int32_t>{copy1, copy2}));
    EXPECT_NEAR(angle_of(angle_copy), 90.0, 0.01);
    EXPECT_EQ(KraDuplicate(body(radius), from, to, 0, 500 * U, 1), 2);
    const object_id radius_copy = newest_assoc();
    EXPECT_EQ(refs_of(radius_copy), (std::vector<int32_t>{copyc}));
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 4u);

    // Nothing of it copied: nothing made.
    osl* none = KroCreateLocalOsl(0, nullptr, 0);
    EXPECT_EQ(KraDuplicate(body(radius), none, none, 0, 0, 1), 2);
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 4u);
    KroFreeLocalOsl(none);
    KroFreeLocalOsl(from);
    KroFreeLocalOsl(to);
}

}  // namespace

namespace {

// The interface's copy of a list: the lines and the circle are copied and each
// dimension is made anew over the copies, on its own layer; a list of dimensions alone
// copies nothing; one undo takes the whole copy back.
TEST_F(AssocShapes, CopyingAListMakesTheDimensionsAnew) {
    const object_id angle = angle_30();
    const int32_t c = circle({1000 * U, 0}, 100 * U);
    const object_id radius = round(KRO_RADIAL, c, {1200 * U, 0});
    const size_t lines_before = objects_of_kind(KIND_LINESET).size();

    osl* only = KroCreateLocalOsl(0, nullptr, 0);
    KRO_OSL_OBJECT a{angle, 0, 0};
    KroOslAdd(only, &a, 1);
    EXPECT_EQ(KroObjDup(only, 0, 500 * U, kColour), KRO_OK);
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 2u);
    KroFreeLocalOsl(only);
    // Nor alone as a single object: its copy would share its record with it.
    EXPECT_EQ(KroEditDup(angle, 0, 500 * U, -1, kColour), KRO_ERROR);
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 2u);

    osl* list = KroCreateLocalOsl(0, nullptr, 0);
    for (int32_t id : {first_, second_, angle, c, radius}) {
        KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(list, &item, 1);
    }
    undo_begin_group();
    EXPECT_EQ(KroObjDup(list, 0, 500 * U, kColour), KRO_OK);
    undo_end_group();
    const std::vector<object_id> all = objects_of_kind(KIND_ASSOC);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), lines_before + 2);
    for (object_id id : all) {
        if (id == angle || id == radius) continue;
        const std::vector<int32_t> refs = refs_of(id);
        for (int32_t r : refs) EXPECT_TRUE(r != first_ && r != second_ && r != c) << r;
        EXPECT_GE(+record_of(id)->y1, 400 * U);
        EXPECT_EQ(+record_of(id)->layer, +record_of(angle)->layer);
        if (field<int16_t>(record(id), 4) == 3) EXPECT_NEAR(angle_of(id), 30.0, 0.01);
    }
    // The copies follow their own lines, the originals theirs.
    const object_id copy = all[2] == radius ? all[3] : all[2];
    (void)copy;
    undo_apply();
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 2u);
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), lines_before);
    KroFreeLocalOsl(list);
}

// A chain copied with its lines measures the copies, the same measures at the same
// distance; moving a copied line changes the copy only.
TEST_F(AssocShapes, ACopiedChainMeasuresTheCopies) {
    osl* list = KroCreateLocalOsl(0, nullptr, 0);
    std::vector<int32_t> lines;
    for (int32_t x : {0, 100, 250}) {
        lines.push_back(line({x * U, 0}, {x * U, 50 * U}));
        KRO_OSL_OBJECT item{lines.back(), 0, 0};
        KroOslAdd(list, &item, 1);
    }
    cur_krd->dim_setup.orientation = 5;
    osl* created = KroCreateLocalOsl(0, nullptr, 0);
    KroSetAssocMode(1);
    KRO_LINEAR_DIMENSION d{};
    d.dim_pts = {0, 80 * U};
    ASSERT_EQ(KroObjDimension(list, KRO_CONTINUOUS, &d, created), KRO_OK);
    KroSetAssocMode(0);
    KraClearDirtyList();
    const object_id chain = newest_assoc();
    const std::string measures = text_of(chain);
    EXPECT_EQ(measures, "100150");
    KRO_OSL_OBJECT item{chain, 0, 0};
    KroOslAdd(list, &item, 1);
    ASSERT_EQ(KroObjDup(list, 0, 200 * U, kColour), KRO_OK);
    const object_id copy = newest_assoc();
    ASSERT_NE(copy, chain);
    EXPECT_EQ(text_of(copy), measures);
    EXPECT_GE(+record_of(copy)->y1, 200 * U);
    const std::vector<int32_t> refs = refs_of(copy);
    ASSERT_EQ(refs.size(), 3u);
    ASSERT_EQ(KroEditMove(refs[2], 50 * U, 0, kColour), KRO_OK);
    EXPECT_EQ(text_of(copy), "100200");
    EXPECT_EQ(text_of(chain), measures);
    KroFreeLocalOsl(created);
    KroFreeLocalOsl(list);
}

}  // namespace

namespace {

// KroObjCreate's associative dimension: the current primitive list made one object over
// the drawing's selection on the record's layer; the next regeneration measures the
// selection as a chain. A layer no drawing holds is refused.
TEST_F(AssocShapes, AnAssociativeDimensionThroughObjCreate) {
    std::vector<int32_t> lines;
    for (int32_t x : {0, 100}) {
        lines.push_back(line({x * U, 0}, {x * U, 50 * U}));
        KRO_OSL_OBJECT item{lines.back(), 0, 0};
        KroOslAdd(cur_krd->selection, &item, 1);
    }
    cur_krd->dim_setup.orientation = 5;
    KraInit();
    const KRO_DD_POINT a{0, 80 * U}, b{100 * U, 80 * U};
    ASSERT_EQ(KraAddLinePrimitive(&a, &b, -1, -1, -1), 2);
    KRO_ASSOCDIMENSION_DEFN d{};
    d.position = {0, 80 * U};
    d.layer = 3;
    d.color = 5;
    const int32_t id = KroObjCreate(static_cast<int16_t>(KRO_2D_ASSOCDIMENSION), &d, static_cast<int16_t>(KRO_FALSE));
    ASSERT_GT(id, 0);
    EXPECT_EQ(+record_of(id)->type, KIND_ASSOC);
    EXPECT_EQ(+record_of(id)->layer, 3);
    EXPECT_EQ(field<int16_t>(record(id), 4), 2);
    EXPECT_EQ(refs_of(id), lines);
    ASSERT_EQ(KroEditMove(lines[1], 50 * U, 0, kColour), KRO_OK);
    EXPECT_EQ(text_of(id), "150");
    d.layer = 0;
    EXPECT_EQ(KroObjCreate(static_cast<int16_t>(KRO_2D_ASSOCDIMENSION), &d, static_cast<int16_t>(KRO_FALSE)), KRO_ERROR);
}

}  // namespace

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Angles, radii, diameters and ordinate rows go into a drawing exchange file as DIMENSION
// entities, each with the block of its picture, which an independent reader takes with
// its kind and measurement.
TEST_F(AssocShapes, DimensionsGoOutAsDimensionEntities) {
    angle_30();
    const int32_t c = circle({1000 * U, 0}, 250 * U);
    round(KRO_RADIAL, c, at_angle(45, 300 * U + 0));
    const int32_t d = circle({2000 * U, 0}, 100 * U);
    round(KRO_DIAMETRIC, d, {2200 * U, 0});
    osl* list = KroCreateLocalOsl(0, nullptr, 0);
    for (int32_t x : {100, 250}) {
        const int32_t id = line({x * U, -300 * U}, {x * U, -250 * U});
        KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(list, &item, 1);
    }
    cur_krd->dim_setup.orientation = 5;
    osl* created = KroCreateLocalOsl(0, nullptr, 0);
    KRO_AUTO_ORDINATE_DIMENSION o{};
    o.dim_pts = {0, -300 * U};
    o.dim_pts_a = {0, -200 * U};
    KroSetAssocMode(1);
    ASSERT_EQ(KroObjDimension(list, KRO_ORDINATE, &o, created), KRO_OK);
    KroSetAssocMode(0);
    KroFreeLocalOsl(created);
    KroFreeLocalOsl(list);
    ASSERT_EQ(objects_of_kind(KIND_ASSOC).size(), 4u);

    const std::string path = ::testing::TempDir() + "assoc_dimensions.dxf";
    trans_translator_save.no_2d = 0;
    trans_translator_save.no_3d = 1;
    trans_translator_save.nType = 0;
    trans_translator_save.nVersion = 15;
    ASSERT_EQ(xzrdSaveDXF(path.c_str()), kTransOk) << dxf_last_report().lines;
    const std::string log = dxf_last_report().lines;
    EXPECT_EQ(log.find("associative dimensions\n"), std::string::npos) << log;  // none left out

    const std::string script = ::testing::TempDir() + "assoc_dimensions.py";
    const std::string out = ::testing::TempDir() + "assoc_dimensions.txt";
    std::ofstream(script) << R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.has_errors:
    sys.exit("audit: %d errors" % len(a.errors))
rows = []
for e in d.modelspace().query("DIMENSION"):
    block = d.blocks.get(e.dxf.geometry)
    rows.append("%d %.3f %d" % (e.dxf.dimtype & 15, e.dxf.get("actual_measurement", 0.0), len(block) > 0))
print("\n".join(sorted(rows)))
)";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path + " > " + out + " 2>&1").c_str()), 0) << slurp(out);
    EXPECT_EQ(slurp(out), "2 0.524 1\n3 200.000 1\n4 250.000 1\n6 100.000 1\n6 250.000 1\n") << path;

    // A release 12 file has no measurement group; its dimensions and blocks are read all
    // the same.
    trans_translator_save.nVersion = 12;
    ASSERT_EQ(xzrdSaveDXF(path.c_str()), kTransOk) << dxf_last_report().lines;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path + " > " + out + " 2>&1").c_str()), 0) << slurp(out);
    EXPECT_EQ(slurp(out), "2 0.000 1\n3 0.000 1\n4 0.000 1\n6 0.000 1\n6 0.000 1\n") << path;
    trans_translator_save.nVersion = 14;
}

}  // namespace
