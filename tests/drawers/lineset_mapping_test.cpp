// Line sets in their stored form are mapped straight from the record; the building form
// (14-byte entries) always takes the general mapping. Both forms of one line set must
// draw the same pixels wherever it lies: inside the view, past the window's corner, far
// apart, beyond the 32-bit range when placed, in a view wider than 2^31 world units.
#include <climits>

#include "drawers_fixture.h"
#include "geometry/data_records.h"

namespace {

// Points as the line set means them: offsets from the first that fit 32 bits, sums that
// may not.
using xy = std::array<int64_t, 2>;

// A line set record made in memory: the stored form (flag field 0, or one flag byte a
// vertex when `flags`) or the building form (flag field -1, or -2 when `flags`).
std::vector<uint8_t> lineset_record(const std::vector<xy>& points, bool building, bool flags, bool filled,
                                    int16_t style) {
    const int n = static_cast<int>(points.size()) - 1;
    const int flag_bytes = flags && !building ? n : 0;
    const int data = 4 + flag_bytes + n * (building ? 14 : 12);
    std::vector<uint8_t> bytes(kObjHeaderBytes + data);
    auto* h = reinterpret_cast<object_header*>(bytes.data());
    // An id of its own, as a filled area too long to draw is reported once an object.
    static int32_t id = 1000;
    h->segid = ++id;
    h->type = KIND_LINESET;
    h->bytecn = static_cast<int16_t>(bytes.size());
    h->layer = 1;
    h->color = 2;
    h->style = style;
    h->spare2 = filled ? 1 : 0;
    h->pos_x = static_cast<int32_t>(points[0][0]);
    h->pos_y = static_cast<int32_t>(points[0][1]);
    uint8_t* d = obj_data(h);
    put_le16(d, static_cast<int16_t>(n));
    put_le16(d + 2, static_cast<int16_t>(building ? (flags ? -2 : -1) : flag_bytes));
    uint8_t* e = d + 4 + flag_bytes;
    for (int i = 0; i < n; ++i, e += building ? 14 : 12) {
        // Every third vertex moved to, where the line set has pens.
        const uint8_t pen = flags && i % 3 == 1 ? 1 : 2;
        if (building) put_le16(e, pen), e += 2;
        if (flag_bytes > 0) d[4 + i] = pen;
        put_le32(e, static_cast<int32_t>(points[i + 1][0] - points[0][0]));
        put_le32(e + 4, static_cast<int32_t>(points[i + 1][1] - points[0][1]));
        put_le32(e + 8, 0);
        if (building) e -= 2;
    }
    return bytes;
}

using LinesetMapping = DrawersTest;

TEST_F(LinesetMapping, StoredAndBuildingFormsDrawTheSamePixels) {
    const int64_t top = INT32_MAX;
    // The view: its scale and the world point at its bottom left corner.
    struct Case {
        const char* what;
        int32_t scale, left, bottom;
        std::vector<xy> points;
    } cases[] = {
        {"inside", 1, 0, 0, {{10, 10}, {190, 140}, {50, 100}, {20, 130}}},
        {"left of the corner", 1, 0, 0, {{-30, 20}, {100, 100}, {150, 10}}},
        {"below the corner", 1, 0, 0, {{40, -50}, {100, 100}, {160, 40}}},
        {"far apart", 1, 0, 0, {{10, 10}, {30000, 10}, {100, 140}}},
        {"near, offsets whose OR is far", 1, 0, 0, {{0, 10}, {7000, 12}, {9000, 100}, {20, 140}}},
        {"beyond the 16-bit screen", 1, 0, 0, {{10, 10}, {40000, 60000}}},
        {"placed beyond the 32-bit range in x", 1, INT32_MAX - 200, 0,
         {{top - 150, 50}, {top + 1000, 130}, {top - 180, 10}}},
        {"placed beyond the 32-bit range in y", 1, 0, INT32_MAX - 150,
         {{150, top - 100}, {30, top + 500}, {180, top - 140}}},
        {"in a view wider than 2^31", 30000000, -2000000000, -2000000000,
         {{-1900000000, -1950000000}, {900000000, 400000000}, {0, -400000000}}},
        {"scale 3", 3, 0, 0, {{5, 7}, {598, 449}, {301, 2}}},
        {"left of and below the corner at scale 3", 3, 60, -20, {{10, 10}, {190, 140}, {120, -40}, {30, 100}}},
    };
    for (const Case& c : cases)
        for (int16_t style : {0, 2, 3})
            for (bool flags : {false, true})
                for (bool filled : {false, true}) {
                    if (filled && (flags || style != 0)) continue;
                    cur_krv->int_scale = c.scale;
                    cur_krv->world[kWorldLeft] = c.left;
                    cur_krv->world[kWorldBottom] = c.bottom;
                    std::vector<uint32_t> drawn[2];
                    for (bool building : {false, true}) {
                        window().fill(background());
                        shown_boxes().clear();
                        const std::vector<uint8_t> r = lineset_record(c.points, building, flags, filled, style);
                        ASSERT_EQ(draw_lineset_2d(reinterpret_cast<const object_header*>(r.data()), -1, 0), 0);
                        drawn[building] = window().pixels();
                        drawn[building].push_back(static_cast<uint32_t>(shown_boxes().size()));
                    }
                    EXPECT_TRUE(drawn[0] == drawn[1]) << c.what << " style " << style << " flags " << flags << " filled "
                                                  << filled;
                    if (!filled) {
                        EXPECT_GT(window().count_not(background()), 0) << c.what;
                    }
                }
}

TEST_F(LinesetMapping, EachViewMapsOnItsOwn) {
    // In the second view, at a third of the size, the line set starts left of the corner: the
    // straight mapping holds in the first view only.
    krv* first = cur_krv;
    krv* second = open_view(0x101, 200, 150, false);
    ASSERT_NE(second, nullptr);
    second->int_scale = 3;
    second->world[kWorldLeft] = 60;
    second->world[kWorldBottom] = -20;
    cur_krd->draw_all_views = 1;
    const std::vector<xy> points{{10, 10}, {190, 140}, {120, 20}, {30, 100}};
    for (int16_t style : {0, 3}) {
        std::vector<uint32_t> drawn[2][2];
        for (bool building : {false, true}) {
            window_of(first).fill(background());
            window_of(second).fill(background());
            const std::vector<uint8_t> r = lineset_record(points, building, false, false, style);
            ASSERT_EQ(draw_lineset_2d(reinterpret_cast<const object_header*>(r.data()), -1, 0), 0);
            drawn[building][0] = window_of(first).pixels();
            drawn[building][1] = window_of(second).pixels();
        }
        EXPECT_TRUE(drawn[0][0] == drawn[1][0]) << "style " << style;
        EXPECT_TRUE(drawn[0][1] == drawn[1][1]) << "style " << style;
        EXPECT_GT(window_of(first).count_not(background()), 0);
        EXPECT_GT(window_of(second).count_not(background()), 0);
    }
}

}  // namespace
