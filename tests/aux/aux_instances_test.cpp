// Aux instances: extents, drawing colours, the copy of their aux data for the other
// mode and the subtype of a "CADAUX" instance.
#include "aux_fixture.h"
#include "display/drawers.h"
#include "geometry/xform_stack.h"

namespace {

// The fixture for tests that change the drawing mode or the number of copies made. Both live
// outside the test object, so a test that leaves them set would change what the next one sees.
class AuxInstances : public AuxTest {
protected:
    void TearDown() override {
        // Reset even when an ASSERT ended the test early, since TearDown still runs then. Without
        // it a later test would start in 3D or take its copy indexes from 600 on.
        app->mode_3d = 0;
        aux_copy_count = 0;
        AuxTest::TearDown();
    }
    // An AUXTEST object whose extent is the box {x1, y1, x2, y2} about the insertion point.
    static object_id box_object(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t flags = 0, int16_t type = 10) {
        // The data is just these four 32-bit numbers, 16 bytes, in the order low x, low y, high x,
        // high y.
        const int32_t box[4] = {x1, y1, x2, y2};
        return aux_create_object("AUXTEST", box, sizeof box, flags, type);
    }
};

// The result is the upright box around the turned corners, the turn being counterclockwise about
// the origin. At 90 degrees (x, y) goes to (-y, x), so 0..100 by 0..50 becomes -50..0 by 0..100.
// At 45 degrees the corner (100, -100) lands on (141.4, 0), which gives 141.
TEST_F(AuxInstances, RotatingABox) {
    struct rotate_case {
        double angle;
        int32_t in_min[2], in_max[2];
        int32_t out_min[2], out_max[2];
    } cases[] = {
        {90, {0, 0}, {100, 50}, {-50, 0}, {0, 100}},
        {180, {0, 0}, {100, 50}, {-100, -50}, {0, 0}},
        {270, {10, 20}, {30, 40}, {20, -30}, {40, -10}},
        {45, {-100, -100}, {100, 100}, {-141, -141}, {141, 141}},
        {0, {1, 2}, {3, 4}, {1, 2}, {3, 4}},
    };
    for (const rotate_case& c : cases) {
        // The call overwrites both corners, so each case starts from a fresh pair.
        int32_t lo[3] = {c.in_min[0], c.in_min[1], 0}, hi[3] = {c.in_max[0], c.in_max[1], 0};
        // The first argument is the number of axes; with 2 a single angle is read, with 3 an array
        // of three, the turn about z last.
        aux_box_rotate_extents(2, &c.angle, lo, hi);
        EXPECT_EQ(lo[0], c.out_min[0]) << c.angle;
        EXPECT_EQ(lo[1], c.out_min[1]) << c.angle;
        EXPECT_EQ(hi[0], c.out_max[0]) << c.angle;
        EXPECT_EQ(hi[1], c.out_max[1]) << c.angle;
    }
    // In 3D a quarter turn about z swaps x and y as in 2D and leaves z.
    const double angles[3] = {0, 0, 90};
    int32_t lo[3] = {0, 0, -5}, hi[3] = {100, 50, 5};
    aux_box_rotate_extents(3, angles, lo, hi);
    EXPECT_EQ(lo[0], -50);
    EXPECT_EQ(hi[1], 100);
    EXPECT_EQ(lo[2], -5);
    EXPECT_EQ(hi[2], 5);
}

// The type's box is scaled, then turned, then moved to the insertion point (1000, 2000, 7). Scaled
// by 3, y runs from -60 to 120 and so from 1940 to 2120. Mirrored, x -10..30 becomes -30..10, and
// the corners must come out in order again: 970..1010. The box has no height, so z stays 7 even
// with a z scale of 4.
TEST_F(AuxInstances, ExtentsFromTheTypeScaledTurnedAndPlaced) {
    ASSERT_NE(install(), nullptr);
    const object_id plain = box_object(-10, -20, 30, 40);
    const object_id fixed = box_object(-10, -20, 30, 40, AUX_NOROTATION);
    const object_id three = box_object(-10, -20, 30, 40, 0, 11);
    struct extent_case {
        const char* what;
        int kind;
        object_id aux;
        double sx, sy, sz, a;
        int32_t min[3], max[3];
    } cases[] = {
        {"as it is", KIND_AUX, plain, 1, 1, 1, 0, {990, 1980, 7}, {1030, 2040, 7}},
        {"scaled", KIND_AUX, plain, 2, 3, 1, 0, {980, 1940, 7}, {1060, 2120, 7}},
        {"mirrored", KIND_AUX, plain, -1, 1, 1, 0, {970, 1980, 7}, {1010, 2040, 7}},
        {"turned", KIND_AUX, plain, 1, 1, 1, 90, {960, 1990, 7}, {1020, 2030, 7}},
        {"turn ignored", KIND_AUX, fixed, 1, 1, 1, 90, {990, 1980, 7}, {1030, 2040, 7}},
        {"3D scaled", KIND_AUX_3D, three, 2, 2, 4, 0, {980, 1960, 7}, {1060, 2080, 7}},
        {"missing object", KIND_AUX, 987654321, 2, 2, 1, 0, {1000, 2000, 7}, {1000, 2000, 7}},
    };
    for (const extent_case& c : cases) {
        const bytes data = aux_instance(c.aux, c.sx, c.sy, c.sz, c.a);
        const object_id id = add_aux_instance(c.kind, 1000, 2000, 7, data);
        ASSERT_GT(id, 0) << c.what;
        int32_t lo[3], hi[3];
        // The missing object also returns 0: its extents shrink to the insertion point instead of
        // failing.
        EXPECT_EQ(aux_extents(record_of(id), obj_data(record_of(id)), lo, hi), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lo[i], c.min[i]) << c.what << " " << i;
            EXPECT_EQ(hi[i], c.max[i]) << c.what << " " << i;
        }
    }
}

// The code the type receives depends on the colour asked for: 0 gives -1, the highlight colour -2,
// one below it -4, and other colours pass on the resolved one. With the highlight at 3, colour 2
// is therefore a special case and 7 is not.
TEST_F(AuxInstances, DrawingColours) {
    ASSERT_NE(install(), nullptr);
    app->highlight_color = 3;
    const object_id aux = box_object(0, 0, 1, 1);
    const object_id quiet = box_object(0, 0, 1, 1, AUX_NOCOLORS);
    const object_id inst = add_aux_instance(KIND_AUX, 0, 0, 0, aux_instance(aux));
    const object_id inst2 = add_aux_instance(KIND_AUX, 0, 0, 0, aux_instance(quiet));
    struct colour_case {
        object_id instance;
        int colour, resolved;
        int32_t draws;
        int16_t code;
    } cases[] = {
        {inst, 0, 5, 1, -1},      // erase
        {inst, 3, 5, 1, -2},      // the highlight colour
        {inst, 2, 5, 1, -4},      // the colour below it
        {inst, 7, 9, 1, 9},       // the resolved colour
        {inst2, 7, 0, 0, 0},      // own colours, resolved colour 0: not drawn
        {inst2, 7, 4, 1, 4},
    };
    for (const colour_case& c : cases) {
        int16_t code = 0;
        // The type's draw count runs on from case to case, so only the difference belongs to this
        // call.
        const int32_t before = draws(&code);
        aux_draw_object(record_of(c.instance), 0, c.colour, c.resolved);
        const int32_t after = draws(&code);
        EXPECT_EQ(after - before, c.draws) << c.colour;
        // When nothing was drawn there is no new code to compare.
        if (c.draws) {
            EXPECT_EQ(code, c.code) << c.colour;
        }
    }
    // The placement is pushed and popped again.
    EXPECT_EQ(xf2_stack_top()->kind, 0);
}

TEST_F(AuxInstances, CopyForTheOtherModeIsMadeOnce) {
    ASSERT_NE(install(), nullptr);
    const object_id two_d = box_object(1, 2, 3, 4);
    const object_id inst = add_aux_instance(KIND_AUX_3D, 0, 0, 0, aux_instance(two_d));
    app->mode_3d = 0;
    EXPECT_EQ(aux_for_current_mode(record_of(inst)), two_d);  // already of this mode
    app->mode_3d = 1;
    // Clears the creation event of the 2D object, so that the single event checked below is the
    // one for the copy.
    reset();
    const object_id copy = aux_for_current_mode(record_of(inst));
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, two_d);
    EXPECT_EQ(record_of(copy)->page_kind, PAGE_AUX_3D);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].event, AUX_EVENT_MODE_COPY);
    EXPECT_EQ(aux_copy_count, 1);
    // A second request must find the copy already made; the unchanged counter shows that no other
    // was created.
    EXPECT_EQ(aux_for_current_mode(record_of(inst)), copy);
    EXPECT_EQ(aux_copy_count, 1);
    // Back in 2D the copy's instance finds the original.
    const object_id inst_of_copy = add_aux_instance(KIND_AUX, 0, 0, 0, aux_instance(copy));
    app->mode_3d = 0;
    EXPECT_EQ(aux_for_current_mode(record_of(inst_of_copy)), two_d);
}

TEST_F(AuxInstances, LateCopiesAreFoundWithoutTheTableAndNeverConfused) {
    ASSERT_NE(install(), nullptr);
    app->mode_3d = 1;
    aux_copy_count = 600;  // beyond the table
    // The two objects hold different boxes, so their copies are not interchangeable.
    const object_id a = box_object(1, 1, 1, 1);
    const object_id b = box_object(2, 2, 2, 2);
    const object_id ia = add_aux_instance(KIND_AUX_3D, 0, 0, 0, aux_instance(a));
    const object_id ib = add_aux_instance(KIND_AUX_3D, 0, 0, 0, aux_instance(b));
    const object_id ca = aux_for_current_mode(record_of(ia));
    ASSERT_GT(ca, 0);
    EXPECT_EQ(aux_copy_count, 601);
    EXPECT_EQ(aux_for_current_mode(record_of(ia)), ca);
    EXPECT_EQ(aux_copy_count, 601);
    // The symbol code resets the counter: the next copy takes the same index again, and
    // each instance still finds the copy of its own data.
    aux_copy_count = 600;
    // This copy gets the index the first one already has, so a search by index alone could return
    // the wrong object.
    const object_id cb = aux_for_current_mode(record_of(ib));
    ASSERT_GT(cb, 0);
    EXPECT_NE(cb, ca);
    EXPECT_EQ(aux_head(record_of(ca))->copy_index, aux_head(record_of(cb))->copy_index);
    EXPECT_EQ(aux_for_current_mode(record_of(ia)), ca);
    EXPECT_EQ(aux_for_current_mode(record_of(ib)), cb);
    // The same happens inside the table's range.
    aux_copy_count = 0;
    const object_id c = box_object(3, 3, 3, 3);
    const object_id ic = add_aux_instance(KIND_AUX_3D, 0, 0, 0, aux_instance(c));
    const object_id cc = aux_for_current_mode(record_of(ic));
    // Set back so that the second copy starts from the same count as the first, this time with low
    // indexes.
    aux_copy_count = 0;
    const object_id d = box_object(4, 4, 4, 4);
    const object_id id_ = add_aux_instance(KIND_AUX_3D, 0, 0, 0, aux_instance(d));
    const object_id cd = aux_for_current_mode(record_of(id_));
    EXPECT_NE(cc, cd);
    EXPECT_EQ(aux_for_current_mode(record_of(ic)), cc);
    EXPECT_EQ(aux_for_current_mode(record_of(id_)), cd);
}

TEST_F(AuxInstances, SubtypeOfCadauxInstances) {
    ASSERT_NE(install(), nullptr);
    // The subtype is the first 16-bit number of the object's data, here 5.
    const int16_t frame[14] = {5, 0};
    const object_id cad = aux_create_object("CADAUX", frame, sizeof frame, 0, 10);
    const object_id other = box_object(0, 0, 1, 1);
    const object_id on_cad = add_aux_instance(KIND_AUX, 0, 0, 0, aux_instance(cad));
    const object_id on_other = add_aux_instance(KIND_AUX, 0, 0, 0, aux_instance(other));
    const object_id on_nothing = add_aux_instance(KIND_AUX, 0, 0, 0, aux_instance(123000007));
    const object_id reference = add_aux_instance(KIND_AUX, 0, 0, 0, aux_instance(0));
    const object_id line = add_line(1, 0, 0, 1, 1);
    const uint8_t* data = nullptr;
    object_header* aux = nullptr;
    EXPECT_EQ(aux_instance_subtype(record_of(on_cad), &data, &aux), 5);
    // The two outputs are checked right after the first call because the later calls reuse the
    // same variables. The data is the instance's own, while the header is that of the object it
    // refers to.
    EXPECT_EQ(aux, record_of(cad));
    EXPECT_EQ(data, obj_data(record_of(on_cad)));
    // This object's data begins with a zero, so the non-zero answer does not come from reading it
    // as a subtype.
    EXPECT_NE(aux_instance_subtype(record_of(on_other), &data, &aux), 0);
    // An id that leads to no object is an error, whereas an id of 0, like a record that is no aux
    // instance, gives plain 0.
    EXPECT_EQ(aux_instance_subtype(record_of(on_nothing), &data, &aux), kStoreOff);
    EXPECT_EQ(aux_instance_subtype(record_of(reference), &data, &aux), 0);
    EXPECT_EQ(aux_instance_subtype(record_of(line), &data, &aux), 0);
}

}  // namespace
