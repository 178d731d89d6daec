// Placing names and expanding instances: the name a chosen file gives, which 3D
// instances may be exploded, and what an expansion leaves (top level, all levels,
// nested masters copied once, attached data, a texture command's selection) or takes
// back when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/app_record.h"
#include "kro_constants.h"
#include "store/osl.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "store/undo.h"
#include "symbol_fixture.h"
#include "symbols/symbol_expand.h"
#include "symbols/symbol_interface.h"
#include "symbols/symbol_place.h"

namespace {

TEST(SymbolPlaceName, Table) {
    struct row {
        const char* chosen;
        const char* extension;
        const char* name;  // "" refused
    };
    const row rows[] = {
        {"door", "SYM", "DOOR.SYM"},
        {"door.old", "SYM", "DOOR.OLD"},
        {"Door.Sym", "SYM", "DOOR.SYM"},
        {"verylongname", "SYM", "VERYLONG.SYM"},
        {"verylongname.sym", "SYM", "VERYLONG.SYM"},
        {"/home/plans/lib/door.sym", "SYM", "DOOR.SYM"},
        {"cube", "S3D", "CUBE.S3D"},
        {"two words", "SYM", ""},
        {"", "SYM", ""},
        {"../", "SYM", ""},
    };
    for (const row& r : rows) {
        char out[kSymNameMax + 1] = "x";
        const bool ok = sym_place_name(r.chosen, r.extension, out);
        EXPECT_EQ(ok, r.name[0] != '\0') << r.chosen;
        EXPECT_STREQ(out, r.name) << r.chosen;
    }
}

class SymbolExpand : public SymbolTest {
protected:
    static bool live(object_id id) {
        object_header* r = nullptr;
        return obj_get(id, &r) == 0;
    }
    // The live drawing objects of a kind on the 2D (or 3D) layer pages.
    static std::vector<object_id> objects_of(int kind, int page = PAGE_LAYER) {
        std::vector<object_id> out;
        for (int p = 0; p < kMaxPages; ++p) {
            uint8_t* first = nullptr;
            uint8_t* end = nullptr;
            const page_entry* pe = page_get(p, &first, &end);
            if (pe == nullptr || first == nullptr || pe->kind != page) continue;
            for (uint8_t* q = first; q + kObjHeaderBytes <= end;) {
                auto* h = reinterpret_cast<object_header*>(q);
                if (h->bytecn < kObjHeaderBytes) break;
                if (!(h->flags & OBJ_DELETED) && h->type == kind) out.push_back(h->segid);
                q += h->bytecn;
            }
        }
        return out;
    }
    static size_t masters_on(int page) { return objects_of(KIND_MASTER, page).size(); }
    static void select(const std::vector<object_id>& ids) {
        for (object_id id : ids) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_add(cur_krd->selection, &item, 1);
        }
    }
    // A symbol file of a line and a circle (centre 100, 0, radius 10) about the origin,
    // loaded: its master.
    object_id lamp() {
        const object_id a = add_line(2, 0, 0, 50, 0), c = add_circle(3, 100, 0, 10);
        select({a, c});
        const KRO_DDD_POINT base{0, 0, 0};
        EXPECT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "LAMP.SYM"), KRO_OK);
        return KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "LAMP.SYM", KRO_TRUE);
    }
    // A symbol whose members are a line and an instance of a group of two lines.
    object_id desk() {
        const object_id g = grp_make({add_line(1, 0, 0, 10, 0), add_line(1, 0, 5, 10, 5)}, 0, 0);
        const object_id gi = place(g, 20, 0);
        const object_id l = add_line(1, 0, 0, 0, 30);
        select({gi, l});
        const KRO_DDD_POINT base{0, 0, 0};
        EXPECT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "DESK.SYM"), KRO_OK);
        return KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "DESK.SYM", KRO_TRUE);
    }
};

// A turned instance scaled by 2: the circle's centre goes through the placement and its
// radius doubles; the instance is gone and its members are plain drawing objects.
TEST_F(SymbolExpand, PlacedThroughTheInstance) {
    const object_id master = lamp();
    ASSERT_GT(master, 0);
    const object_id inst = sym_insert_instance(master, 1000, 2000, 2.0, 2.0, 30.0, 0);
    ASSERT_GT(inst, 0);
    const size_t circles = objects_of(KIND_CIRCLE).size();
    const std::vector<object_id> lines_before = objects_of(KIND_LINESET);
    ASSERT_EQ(KroEditExpand(inst, 0), KRO_OK);
    EXPECT_FALSE(live(inst));
    const std::vector<object_id> now = objects_of(KIND_CIRCLE);
    ASSERT_EQ(now.size(), circles + 1);
    const object_header* c = record_of(now.back());
    const double a = 30.0 * M_PI / 180.0;
    EXPECT_NEAR(c->pos_x, 1000 + 200 * std::cos(a), 1.0);
    EXPECT_NEAR(c->pos_y, 2000 + 200 * std::sin(a), 1.0);
    int32_t radius = 0;
    std::memcpy(&radius, obj_data(c), 4);
    EXPECT_EQ(radius, 20);
    EXPECT_EQ(c->layer, 3);
    EXPECT_EQ(c->page_kind, PAGE_LAYER);
    // Each copy is measured once, placed: its box is the one measuring it again gives,
    // and no measure is left due.
    std::vector<object_id> lines = objects_of(KIND_LINESET);
    std::erase_if(lines, [&](object_id id) { return std::find(lines_before.begin(), lines_before.end(), id) != lines_before.end(); });
    ASSERT_EQ(lines.size(), 1u);
    for (object_id id : {lines.back(), now.back()}) {
        const object_header* r = record_of(id);
        const std::array<int32_t, 4> kept{r->x1, r->y1, r->x2, r->y2};
        EXPECT_EQ(r->flags & OBJ_EXTENTS_DUE, 0) << id;
        ASSERT_EQ(obj_recalc_extents(id), 0);
        r = record_of(id);
        EXPECT_EQ(kept, (std::array<int32_t, 4>{r->x1, r->y1, r->x2, r->y2})) << id;
    }
    const object_header* l = record_of(lines.back());
    EXPECT_EQ(l->x1, 1000);
    EXPECT_EQ(l->y1, 2000);
    EXPECT_NEAR(l->x2, 1000 + 100 * std::cos(a), 1.0);
    EXPECT_NEAR(l->y2, 2000 + 100 * std::sin(a), 1.0);
}

// Top level keeps the nested group an instance, now of an ordinary group master placed by
// the composed transform; two instances of the symbol in one call copy that master once.
// All levels leaves no instance at all.
TEST_F(SymbolExpand, NestedGroupsTopAndAllLevels) {
    const object_id master = desk();
    ASSERT_GT(master, 0);
    const object_id i1 = sym_insert_instance(master, 100, 100, 1.0, 1.0, 0.0, 0);
    const object_id i2 = sym_insert_instance(master, 500, 100, 1.0, 1.0, 90.0, 0);
    const size_t groups_before = objects_of(KIND_GROUP).size();
    const size_t masters_before = masters_on(PAGE_GROUPS);
    select({i1, i2});
    ASSERT_EQ(KroObjExpand(nullptr, KRO_2D_SYMBOL, 0), KRO_OK);
    EXPECT_FALSE(live(i1));
    EXPECT_FALSE(live(i2));
    EXPECT_EQ(cur_krd->selection->count, 0);
    const std::vector<object_id> groups = objects_of(KIND_GROUP);
    ASSERT_EQ(groups.size(), groups_before + 2);
    EXPECT_EQ(masters_on(PAGE_GROUPS), masters_before + 1);
    const object_header* g1 = record_of(groups[groups.size() - 2]);
    const object_header* g2 = record_of(groups.back());
    EXPECT_EQ(instance_master(g1), instance_master(g2));
    object_header* gm = nullptr;
    ASSERT_EQ(obj_get(instance_master(g1), &gm), 0);
    EXPECT_EQ(gm->page_kind, PAGE_GROUPS);
    EXPECT_EQ(g1->pos_x, 120);
    EXPECT_EQ(g1->pos_y, 100);
    // The second instance is turned a quarter: the group's insertion point (20, 0) goes
    // to (500, 120) and the group is turned with it.
    EXPECT_EQ(g2->pos_x, 500);
    EXPECT_EQ(g2->pos_y, 120);
    double angle = 0;
    std::memcpy(&angle, obj_data(g2) + 24, 8);
    EXPECT_NEAR(angle, 90.0, 1e-9);

    const object_id i3 = sym_insert_instance(master, 900, 100, 1.0, 1.0, 0.0, 0);
    const size_t lines = objects_of(KIND_LINESET).size();
    const size_t groups_now = objects_of(KIND_GROUP).size();
    ASSERT_EQ(KroEditExpand(i3, 1), KRO_OK);
    EXPECT_EQ(objects_of(KIND_GROUP).size(), groups_now);
    EXPECT_EQ(objects_of(KIND_LINESET).size(), lines + 3);
}

// A failure part way (a member that is gone) leaves the drawing as it was: the instance
// stays and no copy of the members before the missing one is left behind.
TEST_F(SymbolExpand, FailureTakesBackTheCopies) {
    const object_id a = add_line(1, 0, 0, 10, 0), b = add_line(1, 0, 5, 10, 5);
    const object_id g = grp_make({a, b}, 0, 0);
    ASSERT_GT(g, 0);
    const std::vector<object_id> ms = members(g);
    ASSERT_EQ(ms.size(), 2u);
    const object_id inst = place(g, 100, 100);
    obj_remove(ms[1]);
    const size_t before = stored_records();
    const size_t lines = objects_of(KIND_LINESET).size();
    EXPECT_EQ(KroEditExpand(inst, 0), KRO_ERROR);
    EXPECT_TRUE(live(inst));
    EXPECT_EQ(objects_of(KIND_LINESET).size(), lines);
    EXPECT_EQ(stored_records(), before);
    EXPECT_EQ(app->xf_expanding, 0);
    // The instance-transform stack is whole again: a good expansion after it places right.
    const object_id c = add_line(1, 0, 0, 7, 0);
    const object_id g2 = grp_make({c}, 0, 0);
    const object_id inst2 = place(g2, 300, 300);
    ASSERT_EQ(KroEditExpand(inst2, 0), KRO_OK);
    const std::vector<object_id> now = objects_of(KIND_LINESET);
    EXPECT_EQ(record_of(now.back())->pos_x, 300);
    EXPECT_EQ(record_of(now.back())->x2, 307);
}

// An instance with attached data keeps its master's last member out; a line set of one
// point makes nothing; during a texture command the copies join the selection.
TEST_F(SymbolExpand, AttachedDataSinglePointsAndTextureSelection) {
    const std::vector<std::array<int32_t, 2>> one = {{3, 3}};
    const object_id g = grp_make({add_line(1, 0, 0, 10, 0), add_lineset(1, one), add_circle(1, 0, 0, 4)}, 0, 0);
    ASSERT_GT(g, 0);
    const object_id inst = place(g, 100, 100);
    record_of(inst)->app_flags |= APP_ATTRIBUTES;
    const size_t lines = objects_of(KIND_LINESET).size(), circles = objects_of(KIND_CIRCLE).size();
    ASSERT_EQ(KroEditExpand(inst, 0), KRO_OK);
    EXPECT_EQ(objects_of(KIND_LINESET).size(), lines + 1);
    EXPECT_EQ(objects_of(KIND_CIRCLE).size(), circles);

    const object_id inst2 = place(g, 200, 100);
    osl_clear(cur_krd->selection);
    app->current_command = 1092;
    ASSERT_EQ(KroEditExpand(inst2, 1), KRO_OK);
    app->current_command = 0;
    EXPECT_EQ(cur_krd->selection->count, 2);
}

// Which 3D instances may be exploded.
TEST_F(SymbolExpand, ThreeDExpandRules) {
    const auto bytes = lineset_bytes({{10, 0, 0}});
    const object_id line = add_object(KIND_LINESET_3D, 1, PAGE_LAYER_3D, 0, 0, bytes.data(), static_cast<int>(bytes.size()));
    const int32_t base[3] = {0, 0, 0};
    const object_id inner = grp3_make({line}, base);
    ASSERT_GT(inner, 0);
    struct row {
        double scales[3];
        double angles[3];
        int result;
    };
    const row rows[] = {
        {{1, 1, 1}, {0, 0, 0}, 0},
        {{2, 1, 1}, {0, 0, 0}, 0},      // unequal x alone, not turned
        {{2, 1, 1}, {0, 0, 90}, -99},   // turned with x 2, y 1
        {{2, 2, 2}, {30, 0, 0}, 0},
        {{1, 1, 2}, {0, 0, 0}, -99},    // y and z differ
    };
    for (const row& r : rows) {
        const int32_t at[3] = {100, 100, 0};
        const object_id inst = sym3_insert_instance(inner, at, r.scales, r.angles);
        ASSERT_GT(inst, 0);
        EXPECT_EQ(sym3_can_expand(inst), r.result) << r.scales[0] << " " << r.angles[2];
    }
    // A group nesting an instance of unequal scales: refused when either is turned.
    const double uneven[3] = {2, 1, 1}, none[3] = {0, 0, 0}, turned[3] = {0, 0, 45}, ones[3] = {1, 1, 1};
    const int32_t at[3] = {0, 0, 0};
    const object_id nested = sym3_insert_instance(inner, at, uneven, none);
    const object_id outer = grp3_make({nested}, base);
    ASSERT_GT(outer, 0);
    EXPECT_EQ(sym3_can_expand(sym3_insert_instance(outer, at, ones, none)), 0);
    EXPECT_EQ(sym3_can_expand(sym3_insert_instance(outer, at, ones, turned)), -99);
    EXPECT_EQ(sym3_can_expand(12345678), -99);

    // A 3D instance exploded: the line placed through it (scale 2, moved to 100, 100).
    const object_id inst = sym3_insert_instance(inner, std::array<int32_t, 3>{100, 100, 5}.data(),
                                                std::array<double, 3>{2, 2, 2}.data(), none);
    const size_t lines = objects_of(KIND_LINESET_3D, PAGE_LAYER_3D).size();
    ASSERT_EQ(KroEditExpand(inst, 0), KRO_OK);
    const std::vector<object_id> now = objects_of(KIND_LINESET_3D, PAGE_LAYER_3D);
    ASSERT_EQ(now.size(), lines + 1);
    const object_header* l = record_of(now.back());
    EXPECT_EQ(l->pos_x, 100);
    EXPECT_EQ(l->pos_z, 5);
    EXPECT_EQ(l->x2, 120);
}

TEST_F(SymbolExpand, RefusedArguments) {
    const object_id plain = add_line(1, 0, 0, 5, 5);
    EXPECT_EQ(KroEditExpand(plain, 0), KRO_ERROR);
    const object_id g = grp_make({add_line(1, 0, 0, 10, 0)}, 0, 0);
    const object_id inst = place(g, 10, 10);
    EXPECT_EQ(KroEditExpand(inst, 2), KRO_ERROR);
    EXPECT_TRUE(live(inst));
    select({inst});
    EXPECT_EQ(KroObjExpand(nullptr, KRO_2D_GROUP, 3), KRO_ERROR);
    EXPECT_TRUE(live(inst));
    // A kind the argument does not choose is left alone.
    select({inst});
    EXPECT_EQ(KroObjExpand(nullptr, KRO_2D_SYMBOL, 0), KRO_ERROR);
    EXPECT_TRUE(live(inst));
}

}  // namespace
