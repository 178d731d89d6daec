// Area textures through the interface: hatch rows, the row pattern, angles, holes,
// symbols inside and across the outline, and the settings each call gives back.
#include <gtest/gtest.h>

#include <cmath>

#include "texture_fixture.h"
#include "symbols/symbol_files.h"
#include "textures/texture_generate.h"
#include "textures/texture_interface.h"

namespace {

class AreaTexture : public TextureDrawing {};

TEST_F(AreaTexture, SquareHatchedInOneLineSet) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    mark();
    osl* l = list_of({square});
    const KRO_DD_POINT origin{0, 5}, dense{0, 0};
    ASSERT_EQ(KroObjTexture(l, 0, 0, 10, 0.0, &origin, &dense), KRO_OK);
    const auto ids = made();
    ASSERT_EQ(ids.size(), 1u);
    const auto segs = segments(ids[0]);
    ASSERT_EQ(segs.size(), 10u);
    for (size_t i = 0; i < segs.size(); ++i) {
        const int32_t y = 5 + 10 * static_cast<int32_t>(i);
        EXPECT_EQ(segs[i], (std::array<int32_t, 4>{0, y, 100, y}));
    }
    EXPECT_EQ(record_of(ids[0])->color, 7);
    KroFreeLocalOsl(l);
}

TEST_F(AreaTexture, HoleAndAngle) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    const object_id hole = add_circle(1, 50, 50, 20);
    const auto before = vertices(square);
    mark();
    osl* l = list_of({square, hole});
    const KRO_DD_POINT origin{0, 0}, dense{0, 0};
    ASSERT_EQ(KroObjTexture(l, 0, 0, 5, 45.0, &origin, &dense), KRO_OK);
    const auto ids = made();
    ASSERT_EQ(ids.size(), 1u);
    // The boundary objects are as they were, and no hatch line enters the hole.
    EXPECT_EQ(vertices(square).size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(+vertices(square)[i].first.x, +before[i].first.x);
    const auto segs = segments(ids[0]);
    EXPECT_GT(segs.size(), 20u);
    for (const auto& s : segs) {
        EXPECT_NEAR(std::atan2(s[3] - s[1], s[2] - s[0]) * 180 / M_PI, 45.0, 2.0);
        const double mx = (s[0] + s[2]) / 2.0 - 50, my = (s[1] + s[3]) / 2.0 - 50;
        EXPECT_GE(std::hypot(mx, my), 19.0);
        for (int32_t c : s) {
            EXPECT_GE(c, -1);
            EXPECT_LE(c, 101);
        }
    }
    KroFreeLocalOsl(l);
}

TEST_F(AreaTexture, DiamondVerticesAndOpenOutlines) {
    region d;
    d.linesets.push_back(region_lineset_from({{50, 0}, {100, 50}, {50, 100}, {0, 50}, {50, 0}}, {1, 2, 2, 2, 2}));
    std::vector<std::array<int32_t, 3>> rows;
    const row_pattern p{0, 50, {0, 0}, {0, 0}};
    ASSERT_EQ(hatch_region(d, p, [&](int32_t y, int32_t a, int32_t b) {
                  rows.push_back({y, a, b});
                  return 0;
              }),
              0);
    // The lowest vertex gives a segment of zero length; the highest gives none.
    EXPECT_EQ(rows, (std::vector<std::array<int32_t, 3>>{{0, 50, 50}, {50, 0, 100}}));
    // An open outline: three crossings, the last dropped.
    region open;
    open.linesets.push_back(region_lineset_from({{0, 0}, {0, 10}}, {1, 2}));
    open.linesets.push_back(region_lineset_from({{10, 0}, {10, 10}}, {1, 2}));
    open.linesets.push_back(region_lineset_from({{20, 0}, {20, 10}}, {1, 2}));
    rows.clear();
    ASSERT_EQ(hatch_region(open, {0, 10, {0, 5}, {0, 0}}, [&](int32_t y, int32_t a, int32_t b) {
                  rows.push_back({y, a, b});
                  return 0;
              }),
              0);
    EXPECT_EQ(rows, (std::vector<std::array<int32_t, 3>>{{5, 0, 10}}));
}

TEST_F(AreaTexture, RowPatterns) {
    // Semi-random with h = 20 (n = 5) and the dense point on the 21st row.
    std::string kept;
    texture_random random;
    const row_pattern semi{2, 10, {0, 0}, {0, 200}};
    texture_rows(semi, texture_row_start(0, 0, 10), 0, 400, 400, &random, [&](int32_t) { return 0; });
    texture_rows(semi, texture_row_start(0, 0, 10), 0, 400, 400, &random, [&](int32_t y) {
        kept.resize(static_cast<size_t>(y / 10) + 1, 's');
        kept[static_cast<size_t>(y / 10)] = 'k';
        return 0;
    });
    kept.resize(40, 's');
    EXPECT_EQ(kept, "ksksksks" + std::string(18, 'k') + "sksksksk" + "sskssk");
    // Random rows: the same rows each time for the same boundary.
    std::vector<int32_t> first, second;
    const row_pattern rnd{1, 1, {0, 0}, {0, 0}};
    texture_rows(rnd, -1, 0, 300, 300, &random, [&](int32_t y) { first.push_back(y); return 0; });
    texture_rows(rnd, -1, 0, 300, 300, &random, [&](int32_t y) { second.push_back(y); return 0; });
    EXPECT_EQ(first, second);
    EXPECT_GT(first.size(), 100u);
    EXPECT_LT(first.size(), 200u);
    // Spacing 0: a row at every unit.
    std::vector<int32_t> every;
    texture_rows({0, 0, {0, 0}, {0, 0}}, texture_row_start(10, 0, 0), 10, 15, 15, &random,
                 [&](int32_t y) { every.push_back(y); return 0; });
    EXPECT_EQ(every, (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(texture_seed_of(128), 44);
    EXPECT_EQ(texture_seed_of(130), 2);
}

TEST_F(AreaTexture, ArgumentChecksAndSettingsGivenBack) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    int16_t* t = cur_settings->texture_settings;
    t[0] = 1, t[1] = 1, t[2] = 1234;
    cur_settings->texture_value = 77;
    osl* l = list_of({square});
    const KRO_DD_POINT o{0, 0};
    EXPECT_EQ(KroObjTexture(l, 0, 2, 10, 180.01, &o, &o), KRO_ERROR);
    EXPECT_EQ(KroObjTexture(l, 0, 2, 10, 180.0, &o, &o), KRO_OK);
    EXPECT_EQ(KroObjTexture(nullptr, 0, 0, 10, 0.0, &o, &o), KRO_ERROR);  // nothing selected
    EXPECT_EQ(KroEditTexture(square, 0, 0, 10, -1, &o, &o), KRO_ERROR);
    EXPECT_EQ(KroEditTexture(square, 0, 0, 10, 18001, &o, &o), KRO_ERROR);
    EXPECT_EQ(KroEditTexture(square, 0, 0, 10, 4500, &o, &o), KRO_OK);
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], 1);
    EXPECT_EQ(t[2], 1234);
    EXPECT_EQ(cur_settings->texture_value, 77);
    // Master 0 hatches and leaves the hatch switch set.
    texture_current_get()->hatch = 0;
    EXPECT_EQ(KroObjTexture(l, 0, 0, 10, 0.0, &o, &o), KRO_OK);
    EXPECT_EQ(texture_current_get()->hatch, 1);
    KroFreeLocalOsl(l);
}

// A symbol wholly inside stays an instance; one across the outline becomes its lines cut
// at the boundary; one wholly outside is not placed.
TEST_F(AreaTexture, SymbolRows) {
    // A square 10 x 10 symbol with its reference point at its lower left corner.
    const object_id master = grp_make({add_lineset(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})}, 0, 0);
    ASSERT_GT(master, 0);
    const object_id boundary = add_lineset(1, {{0, 0}, {25, 0}, {25, 25}, {0, 25}, {0, 0}});
    mark();
    texture_current_get()->hatch = 0;
    osl* l = list_of({boundary});
    const KRO_DD_POINT o{0, 0};
    ASSERT_EQ(KroObjTexture(l, master, 0, 10, 0.0, &o, &o), KRO_OK);
    int instances = 0, cut = 0;
    for (object_id id : made()) {
        const object_header* h = record_of(id);
        if (h->type == KIND_GROUP || h->type == KIND_SYMBOL) ++instances;
        if (h->type == KIND_LINESET) {
            ++cut;
            for (const auto& s : segments(id))
                for (int32_t c : s) {
                    EXPECT_GE(c, 0);
                    EXPECT_LE(c, 25);
                }
        }
    }
    EXPECT_GE(instances, 4);
    EXPECT_GE(cut, 1);
    KroFreeLocalOsl(l);
}

}  // namespace
