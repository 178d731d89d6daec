// Changing an instance's placement through the interface: the scales and the turn go
// into the placement, the instance is measured again at its new shape, one Undo puts
// the record back byte for byte and Redo makes it again; refused arguments change nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "api/api_moves.h"
#include "edit/undo_replay.h"
#include "kro_constants.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "symbols/symbol_files.h"
#include "undo_fixture.h"

namespace {

class InstanceEdit : public UndoTest {
protected:
    static object_id place(object_id master, int32_t x, int32_t y) {
        return sym_insert_instance(master, x, y, 1.0, 1.0, 0.0, 0);
    }
    static std::vector<uint8_t> bytes_of(object_id id) {
        const object_header* h = record_of(id);
        const auto* p = reinterpret_cast<const uint8_t*>(h);
        return std::vector<uint8_t>(p, p + h->bytecn);
    }
    static double placement(object_id id, int index) {
        double v;
        std::memcpy(&v, obj_data(record_of(id)) + 8 * index, sizeof v);
        return v;
    }
    static std::array<int32_t, 6> box(object_id id) {
        const object_header* h = record_of(id);
        return {h->x1, h->y1, h->x2, h->y2, h->z1, h->z2};
    }
    // An edit in an undo group of its own, as a command runs it; then undone and redone.
    template <class Edit>
    void round_trip(object_id id, Edit edit, const std::vector<uint8_t>& before, std::vector<uint8_t>* after) {
        undo_begin_group();
        ASSERT_EQ(edit(), KRO_OK);
        undo_end_group();
        *after = bytes_of(id);
        undo_apply();
        EXPECT_EQ(bytes_of(id), before);
        redo_apply();
        EXPECT_EQ(bytes_of(id), *after);
        undo_apply();
        EXPECT_EQ(bytes_of(id), before);
    }
};

// A group of one line (0,0)-(10,0) placed at (100,100): doubled along its own x, tripled
// along y and turned a quarter, the line runs from (100,100) up to (100,120).
TEST_F(InstanceEdit, TwoDScalesAndTurn) {
    const object_id group = grp_make({add_line(1, 0, 0, 10, 0)}, 0, 0);
    const object_id inst = place(group, 100, 100);
    ASSERT_GT(inst, 0);
    const std::vector<uint8_t> before = bytes_of(inst);
    EXPECT_EQ(box(inst)[2], 110);
    std::vector<uint8_t> after;
    round_trip(inst, [&] { return KroEditInstance(inst, 2.0, 3.0, 90.0); }, before, &after);
    redo_apply();
    EXPECT_EQ(bytes_of(inst), after);
    EXPECT_DOUBLE_EQ(placement(inst, 0), 2.0);
    EXPECT_DOUBLE_EQ(placement(inst, 1), 3.0);
    EXPECT_DOUBLE_EQ(placement(inst, 3), 90.0);
    const auto b = box(inst);
    EXPECT_EQ(b[0], 100);
    EXPECT_EQ(b[2], 100);
    EXPECT_EQ(b[1], 100);
    EXPECT_EQ(b[3], 120);
}

// A 3D group of one line (0,0,0)-(10,0,0) placed at (100,100,0): scaled by 2 on every
// axis and turned a quarter about z, the line runs from (100,100) to (100,120).
TEST_F(InstanceEdit, ThreeDScalesAndTurns) {
    const auto bytes = lineset_bytes({{10, 0, 0}});
    const object_id line =
        add_object(KIND_LINESET_3D, 1, PAGE_LAYER_3D, 0, 0, bytes.data(), static_cast<int>(bytes.size()));
    const int32_t base[3] = {0, 0, 0};
    const object_id group = grp3_make({line}, base);
    ASSERT_GT(group, 0);
    const int32_t at[3] = {100, 100, 0};
    const double ones[3] = {1, 1, 1}, none[3] = {0, 0, 0};
    const object_id inst = sym3_insert_instance(group, at, ones, none);
    ASSERT_GT(inst, 0);
    const std::vector<uint8_t> before = bytes_of(inst);
    EXPECT_EQ(box(inst)[2], 110);
    std::vector<uint8_t> after;
    round_trip(inst, [&] { return KroEdit3DInstance(inst, 2.0, 2.0, 2.0, 0.0, 0.0, 90.0); }, before, &after);
    redo_apply();
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(placement(inst, k), 2.0) << k;
    EXPECT_NEAR(std::fabs(placement(inst, 5)), 90.0, 1e-9);
    const auto b = box(inst);
    EXPECT_EQ(b[0], 100);
    EXPECT_EQ(b[2], 100);
    EXPECT_EQ(b[1], 100);
    EXPECT_EQ(b[3], 120);
}

TEST_F(InstanceEdit, RefusedArgumentsChangeNothing) {
    const object_id line = add_line(1, 0, 0, 10, 0);
    const object_id flat = place(grp_make({add_line(1, 0, 0, 10, 0)}, 0, 0), 50, 50);
    const auto bytes = lineset_bytes({{10, 0, 0}});
    const object_id line3 =
        add_object(KIND_LINESET_3D, 1, PAGE_LAYER_3D, 0, 0, bytes.data(), static_cast<int>(bytes.size()));
    const int32_t base[3] = {0, 0, 0};
    const double ones[3] = {1, 1, 1}, none[3] = {0, 0, 0};
    const object_id solid = sym3_insert_instance(grp3_make({line3}, base), base, ones, none);
    ASSERT_GT(flat, 0);
    ASSERT_GT(solid, 0);
    const double nan = std::nan("");
    struct row {
        const char* name;
        object_id id;
        int16_t (*edit)(object_id id);
    };
    const row rows[] = {
        {"2D: a line", line, [](object_id id) { return KroEditInstance(id, 1, 1, 0); }},
        {"2D: a 3D instance", solid, [](object_id id) { return KroEditInstance(id, 1, 1, 0); }},
        {"2D: scale 0", flat, [](object_id id) { return KroEditInstance(id, 0, 1, 0); }},
        {"2D: negative y scale", flat, [](object_id id) { return KroEditInstance(id, 1, -2, 0); }},
        {"2D: negative turn", flat, [](object_id id) { return KroEditInstance(id, 1, 1, -10); }},
        {"2D: infinite scale", flat, [](object_id id) { return KroEditInstance(id, HUGE_VAL, 1, 0); }},
        {"3D: a 2D instance", flat, [](object_id id) { return KroEdit3DInstance(id, 1, 1, 1, 0, 0, 0); }},
        {"3D: z scale 0", solid, [](object_id id) { return KroEdit3DInstance(id, 1, 1, 0, 0, 0, 0); }},
        {"3D: negative x turn", solid, [](object_id id) { return KroEdit3DInstance(id, 1, 1, 1, -1, 0, 0); }},
        {"3D: no such object", 987654, [](object_id id) { return KroEdit3DInstance(id, 1, 1, 1, 0, 0, 0); }},
    };
    for (const row& r : rows) {
        const bool exists = r.id != 987654;
        const std::vector<uint8_t> before = exists ? bytes_of(r.id) : std::vector<uint8_t>{};
        EXPECT_EQ(r.edit(r.id), KRO_ERROR) << r.name;
        if (exists) EXPECT_EQ(bytes_of(r.id), before) << r.name;
    }
    EXPECT_EQ(KroEdit3DInstance(solid, nan, 1, 1, 0, 0, 0), KRO_ERROR);
    EXPECT_EQ(KroEditInstance(flat, 1, 1, nan), KRO_ERROR);
}

}  // namespace
