// The native clipboard block: written from one drawing, sized and pasted in another, with
// its layers, units and definitions; damaged blocks refused whole.
#include <algorithm>
#include <cstring>
#include <functional>

#include "../store/drawing_fixture.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "clipboard/clip_block.h"
#include "store/layer_file.h"

namespace {

// Tests that a byte block taken from chosen objects of one drawing rebuilds them in another. A
// test fills the current drawing, turns object ids into a block with copy(), opens a second
// drawing, then passes the block through clip_native_size and clip_paste_native and inspects the
// result through live(). Helpers and tests share the globals app, cur_krd and cur_settings, so the
// block must be taken before the second drawing is opened. The two calls signal success
// differently: sizing returns 0, while pasting returns 1 and gives 0 for a refused block.
class ClipBlock : public DrawingTest {
protected:
    // A rectangle 20 x 10 at (100, 100) and a circle of radius 4 at (130, 105) on `layer`.
    std::vector<int32_t> shapes(int layer) {
        // Only the circle takes `layer`; the rectangle is made with a fixed 2, so in shapes(300)
        // the circle alone depends on entry 300.
        const object_id rect = add_lineset(2, {{100, 100}, {120, 100}, {120, 110}, {100, 110}, {100, 100}});
        const int32_t radius = 4;
        const object_id circle = add_object(KIND_CIRCLE, layer, 0, 130, 105, &radius, 4);
        EXPECT_GT(rect, 0);
        EXPECT_GT(circle, 0);
        return {rect, circle};
    }
    // Goes on after a failed expectation, so a failed copy marks the test and hands back whatever
    // the block then holds. The extents in ext are required by the call but not used here; tests
    // read them from the block's head instead.
    std::vector<uint8_t> copy(const std::vector<int32_t>& ids) {
        std::vector<uint8_t> block;
        int32_t ext[6];
        EXPECT_TRUE(clip_native_bytes(nullptr, &ids, &block, ext));
        return block;
    }
    // Makes one drawing point equal one unit, so that a size in units and a distance in points are
    // the same number. The values go in after opening because they must land in the new drawing's
    // settings.
    void second_drawing(int16_t unit) {
        ASSERT_NE(open_drawing(0x200), nullptr);
        cur_settings->points_per_unit = 1;
        cur_settings->unit_type = unit;
    }
    std::vector<object_header*> live() {
        std::vector<object_header*> out;
        // Starts the walk from the beginning; obj_walk_next then yields one object a call until it
        // returns something other than 0.
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0) out.push_back(r);
        return out;
    }
};

// Checks unit conversion by 25.4 together with the move to a new origin. The block's lower left
// corner (100, 100) must land on (1000, 2000), and both offsets and radii must scale.
TEST_F(ClipBlock, InchesPasteIntoMillimetresScaledAndPlaced) {
    cur_settings->points_per_unit = 1;
    cur_settings->unit_type = 2;
    const std::vector<uint8_t> block = copy(shapes(2));
    clip_head head;
    std::memcpy(&head, block.data(), sizeof head);
    EXPECT_EQ(+head.version, 800);
    EXPECT_EQ(+head.count, 2);
    EXPECT_EQ(+head.origin[0], 100);
    // The right edge comes from the circle, 130 + 4 = 134, not from the rectangle, which ends at
    // 120.
    EXPECT_EQ(+head.extents[3], 134);
    second_drawing(6);
    double size[3];
    ASSERT_EQ(clip_native_size(block.data(), block.size(), size), 0);
    // Width is 134 - 100 = 34 and height is the rectangle's 10, since the circle only spans 101 to
    // 109.
    EXPECT_NEAR(size[0], 34 * 25.4, 1e-9);
    EXPECT_NEAR(size[1], 10 * 25.4, 1e-9);
    const int32_t origin[3] = {1000, 2000, 0};
    const double scales[3] = {1, 1, 1};
    std::vector<int32_t> made;
    ASSERT_EQ(clip_paste_native(block.data(), block.size(), origin, size, scales, 0, &made), 1);
    ASSERT_EQ(made.size(), 2u);
    const std::vector<object_header*> objects = live();
    ASSERT_EQ(objects.size(), 2u);
    for (const object_header* r : objects) {
        if (r->type == KIND_LINESET) {
            EXPECT_EQ(+r->x1, 1000);
            EXPECT_EQ(+r->y1, 2000);
            // The rectangle is 20 wide, and 20 x 25.4 = 508; its height gives 10 x 25.4 = 254.
            EXPECT_EQ(+r->x2, 1000 + 508);
            EXPECT_EQ(+r->y2, 2000 + 254);
        } else {
            int32_t radius;
            std::memcpy(&radius, obj_data(r), 4);
            // The centre lay 130 - 100 = 30 right of the block's origin, and 30 x 25.4 = 762.
            EXPECT_EQ(+r->pos_x, 1000 + 762);
            EXPECT_EQ(radius, 102);  // 4 x 25.4
        }
    }
    // Pasting again makes new objects and leaves the first copy as it was.
    std::vector<int32_t> again;
    ASSERT_EQ(clip_paste_native(block.data(), block.size(), origin, size, scales, 0, &again), 1);
    EXPECT_EQ(live().size(), 4u);
    for (int32_t id : again) EXPECT_EQ(std::count(made.begin(), made.end(), id), 0);
}

TEST_F(ClipBlock, LayersTheTargetLacksComeWithTheBlock) {
    // 301 entries make index 300 valid, and 25 bytes a name hold the 24 characters below plus the
    // terminating zero.
    ASSERT_TRUE(layer_tables_grow(cur_krd, 301, 25));
    std::strcpy(cur_krd->layer_names[300], "A LAYER NAME OF 24 CHARS");
    cur_krd->layers[300].color = 7;
    cur_krd->layers[300].visible = cur_krd->layers[300].selectable = 1;
    cur_krd->layers[300].top = 40;
    const std::vector<uint8_t> block = copy(shapes(300));
    int count = 0, slot = 0;
    ASSERT_TRUE(clip_layer_part_shape(block.data(), block.size(), &count, &slot));
    EXPECT_EQ(count, 301);
    EXPECT_EQ(slot, 25);
    second_drawing(2);
    // Entry 300 must not exist in the target yet, or the paste would have no layer to add.
    ASSERT_EQ(cur_krd->layer_count, 256);
    double size[3];
    ASSERT_EQ(clip_native_size(block.data(), block.size(), size), 0);
    const int32_t origin[3] = {0, 0, 0};
    const double scales[3] = {1, 1, 1};
    // Without the block's layers the objects keep their layer, which the table grows to;
    // the new layer takes the block's entry (the name cut to the target's slot), so the
    // pasted circle stays shown after the next redraw.
    ASSERT_EQ(clip_paste_native(block.data(), block.size(), origin, size, scales, 0, nullptr), 1);
    EXPECT_GE(cur_krd->layer_count, 301);
    const layer_entry& grown = cur_krd->layers[300];
    EXPECT_EQ(grown.color, 7);
    EXPECT_EQ(grown.visible, 1);
    EXPECT_EQ(grown.selectable, 1);
    EXPECT_EQ(grown.top, 40);
    EXPECT_EQ(grown.style, -1);
    EXPECT_EQ(grown.weight, -1);
    // The first 16 of the 24 characters remain, including the blank after OF.
    EXPECT_STREQ(cur_krd->layer_names[300], "A LAYER NAME OF ");
    // With them, the names and colours come too, whole.
    ASSERT_EQ(clip_paste_native(block.data(), block.size(), origin, size, scales, 1, nullptr), 1);
    EXPECT_STREQ(cur_krd->layer_names[300], "A LAYER NAME OF 24 CHARS");
    // Read through cur_krd again and not through `grown`, which would dangle if this paste
    // reallocated the layer table.
    EXPECT_EQ(cur_krd->layers[300].color, 7);
}

// Spoils a fresh copy of one good block for each case, so one kind of damage cannot hide another.
TEST_F(ClipBlock, DamagedOrForeignBlocksAreRefusedWhole) {
    const std::vector<uint8_t> good = copy(shapes(2));
    struct bad_case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Bytes are patched at fixed offsets, low byte first: 0x85, 0x03 reads as 0x0385 = 901, above
    // the 800 that a good block carries. Bytes 438 to 441 hold the offset of the object data, so
    // cutting to 300 bytes removes that field too.
    const std::vector<bad_case> cases = {
        {"newer version", [](std::vector<uint8_t>& b) { b[0] = 0x85; b[1] = 0x03; }},  // 901
        {"3D block in 2D", [](std::vector<uint8_t>& b) { b[2] = 1; }},
        {"cut head", [](std::vector<uint8_t>& b) { b.resize(300); }},
        {"data offset past the end", [](std::vector<uint8_t>& b) { std::memset(b.data() + 438, 0x7F, 4); }},
        {"cut object data", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }},
        {"record length too large", [](std::vector<uint8_t>& b) {
             // Follows the stored offset to the first record and sets the two bytes at 50 and 51
             // to 0x7FFF = 32767, far more than the block holds.
             int32_t at;
             std::memcpy(&at, b.data() + 438, 4);
             b[static_cast<size_t>(at) + 50] = 0xFF;
             b[static_cast<size_t>(at) + 51] = 0x7F;
         }},
    };
    // All cases paste into this one drawing, so an object left behind by one case would also fail
    // the cases after it.
    second_drawing(2);
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        c.spoil(b);
        // Preset to a usable size because the result of clip_native_size is ignored below: the
        // paste has to refuse the block by itself, even when the caller goes on after sizing
        // failed.
        double size[3] = {10, 10, 0};
        const int32_t origin[3] = {0, 0, 0};
        const double scales[3] = {1, 1, 1};
        clip_native_size(b.data(), b.size(), size);
        EXPECT_EQ(clip_paste_native(b.data(), b.size(), origin, size, scales, 0, nullptr), 0);
        EXPECT_TRUE(live().empty());
    }
}

// Instances refer to their master by object id, which means nothing in another drawing. The paste
// must therefore bring the masters along and write their new ids into the pasted instances.
TEST_F(ClipBlock, ThreeDimensionalInstancesCarryTheirDefinitions) {
    app->mode_3d = 1;
    // A master: head (name area 16, member count), the name, the member ids.
    auto master = [](int page, const char* name, object_id member) {
        // Layout of the 28 bytes: the area size at 4, the count at 6, the name from 8 to 23 and
        // one member id at 24. A name longer than 16 bytes would run into the member id.
        std::vector<uint8_t> d(8 + 16 + 4, 0);
        const int16_t area = 16, count = 1;
        std::memcpy(d.data() + 4, &area, 2);
        std::memcpy(d.data() + 6, &count, 2);
        std::memcpy(d.data() + 8, name, std::strlen(name));
        std::memcpy(d.data() + 24, &member, 4);
        return add_object(KIND_MASTER, 0, page, 0, 0, d.data(), static_cast<int>(d.size()));
    };
    // An instance: unit scales, no rotation, the master at byte 48.
    auto instance = [](int kind, object_id of, int32_t x, int32_t z) {
        std::vector<uint8_t> d(64, 0);
        const double values[3] = {1.0, 1.0, 1.0};
        std::memcpy(d.data(), values, sizeof values);
        std::memcpy(d.data() + 48, &of, 4);
        return add_object(kind, 1, 0, x, 10, d.data(), static_cast<int>(d.size()), z);
    };
    // The member node is an argument of master(), so it exists and has its id before the master
    // that lists it is made.
    const object_id chair = master(PAGE_SYMBOLS_3D, "CHAIR", add_object(KIND_NODE, 1, PAGE_SYMBOLS_3D, 0, 0));
    const object_id group = master(PAGE_GROUPS_3D, "", add_object(KIND_NODE, 1, PAGE_GROUPS_3D, 0, 0));
    // The braces fix the order of creation as chair, group, chair; the comparisons of masters[0],
    // [1] and [2] below rely on `made` keeping that order.
    const std::vector<int32_t> ids = {instance(KIND_SYMBOL_3D, chair, 10, 5), instance(KIND_GROUP_3D, group, 30, 7),
                                      instance(KIND_SYMBOL_3D, chair, 50, 9)};
    for (int32_t id : ids) ASSERT_GT(id, 0);
    const std::vector<uint8_t> block = copy(ids);
    EXPECT_EQ(clip_native_mode(block.data(), block.size()), 1);

    ASSERT_NE(open_drawing(0x200), nullptr);
    // The block is a 3D one, and a 3D block is refused in 2D mode, so the mode must be set before
    // pasting.
    app->mode_3d = 1;
    double size[3];
    ASSERT_EQ(clip_native_size(block.data(), block.size(), size), 0);
    const int32_t origin[3] = {1000, 2000, 3000};
    const double scales[3] = {1, 1, 1};
    std::vector<int32_t> made;
    ASSERT_EQ(clip_paste_native(block.data(), block.size(), origin, size, scales, 0, &made), 1);
    ASSERT_EQ(made.size(), 3u);
    std::vector<int32_t> masters;
    for (int32_t id : made) {
        object_header* r = nullptr;
        ASSERT_EQ(obj_get(id, &r), 0);
        int32_t m;
        std::memcpy(&m, obj_data(r) + 48, 4);
        object_header* def = nullptr;
        // The id stored at byte 48 must resolve in the new drawing, which shows that it was
        // translated and not just copied.
        ASSERT_EQ(obj_get(m, &def), 0) << id;
        EXPECT_EQ(+def->type, KIND_MASTER);
        EXPECT_EQ(+def->page_kind, r->type == KIND_SYMBOL_3D ? PAGE_SYMBOLS_3D : PAGE_GROUPS_3D);
        // The copied depths are 5, 7 and 9; placed from an origin depth of 3000, no instance may
        // lie below it.
        EXPECT_GE(+r->pos_z, 3000);
        masters.push_back(m);
    }
    EXPECT_EQ(masters[0], masters[2]);  // one definition for both chairs
    EXPECT_NE(masters[0], masters[1]);
    // Pasted again, the chair's definition is found by its name and reused.
    made.clear();
    ASSERT_EQ(clip_paste_native(block.data(), block.size(), origin, size, scales, 0, &made), 1);
    object_header* again = nullptr;
    ASSERT_EQ(obj_get(made[0], &again), 0);
    int32_t m;
    std::memcpy(&m, obj_data(again) + 48, 4);
    EXPECT_EQ(m, masters[0]);
    app->mode_3d = 0;
}

}  // namespace
