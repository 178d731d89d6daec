// The interface's line-set, 3D line-set and face builders: pens clamped and restored,
// the results of start, add and end, and refusals that leave the open object alone.
#include <gtest/gtest.h>

#include "../builders/builders_fixture.h"
#include "api/api_builders.h"
#include "api/api_settings.h"
#include "core/app_record.h"
#include "kro_constants.h"

namespace {

// Opens line sets and faces through the interface, adds points and ends them, then checks both the
// return codes and the current layer and colour. A start call puts its own pen into the current
// settings, and the end call that closes the object brings the caller's back, so the settings tell
// whether an object is still open. The object being built is held in obj_build, which the tests
// share and the fixture resets on both sides. These three constants only narrow the interface's
// values to the 16-bit type the calls are given.
constexpr int16_t T = static_cast<int16_t>(KRO_TRUE);
constexpr int16_t F = static_cast<int16_t>(KRO_FALSE);
constexpr int16_t OC = static_cast<int16_t>(KRO_OBJECT_COLOR);

class BuildersApi : public DrawingTest {
protected:
    // Sets the caller's pen to layer 2 and colour 5. The tests start objects on other layers and
    // with other colours, so a pen that was not restored would be seen.
    void SetUp() override {
        DrawingTest::SetUp();
        obj_build_reset();
        KroSetActLayer(2);
        KroSetCurColor(5);
        KroSetStyle(0);
        KroSetWeight(0);
    }
    void TearDown() override {
        // Resets before the base class tears down, so an object left open by a failed assertion
        // does not reach the next test.
        obj_build_reset();
        DrawingTest::TearDown();
    }
    static KRO_DD_POINT p2(int32_t x, int32_t y) { return {x, y}; }
    static KRO_DDD_POINT p3(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }
};

TEST_F(BuildersApi, StartClampsThePenAndEndRestoresTheCallers) {
    const KRO_DD_POINT a = p2(0, 0), b = p2(100, 0);
    ASSERT_EQ(KroObjStartline(&a, 0, 0, -3, 300), KRO_OK);
    // While the line set is open the current settings are the clamped pen: layer 0 has become 1
    // and colour 300 has become 255.
    EXPECT_EQ(KroGetActLayer(), 1);
    EXPECT_EQ(KroGetWeight(), 1);
    EXPECT_EQ(KroGetCurColor(), 255);
    ASSERT_EQ(KroObjAddtoline(&b, KRO_DRAWTO), KRO_OK);
    const int32_t id = KroObjEndline(T, T, OC);
    ASSERT_GT(id, 0);
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(id, &h), 0);
    EXPECT_EQ(h->layer, 1);
    EXPECT_EQ(h->weight, 1);
    EXPECT_EQ(h->color, 255);
    EXPECT_EQ(KroGetActLayer(), 2);
    EXPECT_EQ(KroGetCurColor(), 5);
    EXPECT_EQ(obj_build.line_id, kNoObject);
}

TEST_F(BuildersApi, TheSamePointTwiceAddsOneVertex) {
    const KRO_DD_POINT a = p2(0, 0), b = p2(10, 10);
    ASSERT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_OK);
    EXPECT_EQ(KroObjAddtoline(&b, KRO_DRAWTO), KRO_OK);
    // The repeated point still returns KRO_OK, so only the stored vertex count shows that it was
    // left out.
    EXPECT_EQ(KroObjAddtoline(&b, KRO_DRAWTO), KRO_OK);
    const int32_t id = KroObjEndline(T, F, OC);
    ASSERT_GT(id, 0);
    EXPECT_EQ(data_of(id)[0], 1);  // one vertex after the start point
}

// The end call's results: each leaves no line set open and the pen restored.
TEST_F(BuildersApi, EndResults) {
    // One row per way of ending. A want of 1 stands for any positive id, which works as long as
    // neither KRO_OK nor KRO_ERROR is 1.
    struct Case {
        const char* name;
        int adds;
        int16_t keep;
        int16_t colour;
        int32_t want;  // 1: a new id
        bool still_open;
    } cases[] = {
        {"discard after an add", 1, F, OC, KRO_OK, false},
        {"discard right after the start", 0, F, OC, KRO_ERROR, false},
        {"keep right after the start", 0, T, OC, KRO_ERROR, false},
        {"keep", 2, T, OC, 1, false},
        {"colour 0 is no draw mode", 1, T, 0, KRO_ERROR, true},
        {"colour 256 is no draw mode", 1, T, 256, KRO_ERROR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KRO_DD_POINT a = p2(0, 0);
        ASSERT_EQ(KroObjStartline(&a, 3, 0, 0, 7), KRO_OK);
        for (int i = 1; i <= c.adds; ++i) {
            const KRO_DD_POINT p = p2(10 * i, 5 * i);
            ASSERT_EQ(KroObjAddtoline(&p, KRO_DRAWTO), KRO_OK);
        }
        const int32_t got = KroObjEndline(c.keep, F, c.colour);
        if (c.want == 1)
            EXPECT_GT(got, 0);
        else
            EXPECT_EQ(got, c.want);
        // An end that returns KRO_ERROR may or may not have closed the object: after a bare start
        // it is closed, after a colour outside the range it stays open.
        EXPECT_EQ(obj_build.line_id != kNoObject, c.still_open);
        // The refused end has left the pen of the start call, layer 3, in force. A valid end must
        // then still work, which also closes the object before the next case starts one.
        if (c.still_open) {
            EXPECT_EQ(KroGetActLayer(), 3);
            ASSERT_GT(KroObjEndline(T, F, OC), 0);
        }
        EXPECT_EQ(KroGetActLayer(), 2);
        EXPECT_EQ(KroGetCurColor(), 5);
    }
}

TEST_F(BuildersApi, AddOrEndWithoutAStartFails) {
    const KRO_DD_POINT a = p2(1, 1);
    const KRO_DDD_POINT b = p3(1, 1, 1);
    EXPECT_EQ(KroObjAddtoline(&a, KRO_DRAWTO), KRO_ERROR);
    EXPECT_EQ(KroObjAddto3Dline(&b, KRO_DRAWTO), KRO_ERROR);
    EXPECT_EQ(KroObjAddto3Dface(&b, KRO_DRAWTO), KRO_ERROR);
    EXPECT_EQ(KroObjEndline(T, T, OC), KRO_ERROR);
    EXPECT_EQ(KroObjEnd3Dface(T, T, OC), KRO_ERROR);
    // The failed calls must not restore a pen either, since none was saved; the caller's layer
    // stays 2.
    EXPECT_EQ(KroGetActLayer(), 2);
}

// The store builds one object at a time: a second start is refused and the open object
// goes on as before.
TEST_F(BuildersApi, NoStartWhileAnObjectIsOpen) {
    const KRO_DD_POINT a = p2(0, 0), b = p2(50, 0);
    const KRO_DDD_POINT c = p3(0, 0, 0), d = p3(0, 50, 0), e = p3(50, 50, 5);
    struct Case {
        const char* name;
        int open;  // 0 a 2D line set, 1 a 3D line set, 2 a face
    } cases[] = {{"2D line set open", 0}, {"3D line set open", 1}, {"face open", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int16_t started = 0;
        if (k.open == 0) started = KroObjStartline(&a, 1, 0, 0, 1);
        if (k.open == 1) started = KroObjStart3Dline(&c, 1, 0, 0, 1);
        if (k.open == 2) started = KroObjStart3Dface(&c, &d, KRO_DRAWTO, 1, 0, 0, 1);
        ASSERT_EQ(started, KRO_OK);
        // All three kinds are tried against each open one, because they share the one build slot.
        EXPECT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_ERROR);
        EXPECT_EQ(KroObjStart3Dline(&c, 1, 0, 0, 1), KRO_ERROR);
        EXPECT_EQ(KroObjStart3Dface(&c, &d, KRO_DRAWTO, 1, 0, 0, 1), KRO_ERROR);
        int32_t id = 0;
        if (k.open == 0) {
            ASSERT_EQ(KroObjAddtoline(&b, KRO_DRAWTO), KRO_OK);
            id = KroObjEndline(T, F, OC);
        } else if (k.open == 1) {
            ASSERT_EQ(KroObjAddto3Dline(&e, KRO_DRAWTO), KRO_OK);
            id = KroObjEnd3Dline(T, F, OC);
        } else {
            ASSERT_EQ(KroObjAddto3Dface(&e, KRO_DRAWTO), KRO_OK);
            id = KroObjEnd3Dface(T, F, OC);
        }
        EXPECT_GT(id, 0);
        // The refused starts asked for layer 1. Had one of them saved the pen again while the
        // object was open, the end call would bring back layer 1 and not the caller's 2.
        EXPECT_EQ(KroGetActLayer(), 2);
    }
}

TEST_F(BuildersApi, CollinearFaceVertexIsRefusedAndTheFaceStaysOpen) {
    app->mode_3d = 1;
    // a, b and c lie on the x axis, so c adds no plane to the edge from a to b; d is off the axis
    // and does.
    const KRO_DDD_POINT a = p3(0, 0, 0), b = p3(10, 0, 0), c = p3(20, 0, 0), d = p3(10, 10, 0);
    ASSERT_EQ(KroObjStart3Dface(&a, &b, KRO_DRAWTO, 1, 0, 0, 3), KRO_OK);
    EXPECT_EQ(KroGetCurColor(), 3);
    EXPECT_EQ(KroObjAddto3Dface(&c, KRO_DRAWTO), KRO_ERROR);
    EXPECT_EQ(app->kr_errno, -951);
    // Taking d after the refusal shows that c was not stored and the face can still be completed
    // and kept.
    EXPECT_EQ(KroObjAddto3Dface(&d, KRO_DRAWTO), KRO_OK);
    EXPECT_GT(KroObjEnd3Dface(T, F, OC), 0);
    EXPECT_EQ(KroGetCurColor(), 5);
    app->mode_3d = 0;
}

// Adds ten points more than a line set holds. An add normally returns KRO_OK, but the one that
// finds the set full stores it, returns its id and carries on in a new set.
TEST_F(BuildersApi, AFullLineSetGoesOnInANewOne) {
    const int max = lineset_max_vertices();
    const KRO_DD_POINT a = p2(0, 0);
    ASSERT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_OK);
    std::vector<int32_t> committed;
    for (int i = 1; i <= max + 10; ++i) {
        // x grows with each step, so no point repeats the last one; a repeated point would add no
        // vertex and the set would fill later than counted.
        const KRO_DD_POINT p = p2(i, i % 2);
        const int32_t got = KroObjAddtoline(&p, KRO_DRAWTO);
        ASSERT_NE(got, KRO_ERROR);
        if (got != KRO_OK) committed.push_back(got);
    }
    // Exactly one add returned an id. The end call gives the id of the second set, and the drawing
    // then holds both.
    ASSERT_EQ(committed.size(), 1u);
    const int32_t last = KroObjEndline(T, F, OC);
    ASSERT_GT(last, 0);
    EXPECT_NE(last, committed[0]);
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), 2u);
}

}  // namespace
