// The dimension commands' own pieces: the choices DIMB2 offers, the points a selection
// gives, the circle picker's care for the dimension layer, and the references of picked
// points of associative dimensions (with the point input and the dialogs answered here).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "dimension/dim_assoc.h"
#include "dimension/dim_commands.h"
#include "display/draw_interface.h"
#include "input/point_input.h"
#include "kra.h"
#include "kro_constants.h"
#include "api/api_edit.h"
#include "store/object_queries.h"
#include "store/osl_interface.h"
#include "store/vertex_layout.h"

namespace {

struct pick {
    int16_t got;  // 0: a point or key with the response below; else the id of a command
    int32_t x, y;
    int16_t response;
};
std::deque<pick> g_picks;
std::deque<int32_t> g_dialogs;  // answers of the dialogs opened by number
std::vector<std::string> g_prompts;

pick at(int32_t x, int32_t y) { return pick{0, x, y, kResponsePick}; }
pick esc() { return pick{0, 0, 0, kResponseEsc}; }

}  // namespace

// The point input and the dialogs by number are answered from the queues while they
// hold something; otherwise the program's own run.
int16_t gr_getpoint(const char* prompt, int32_t* x, int32_t* y, int16_t* response) {
    if (g_picks.empty()) {
        using fn = int16_t (*)(const char*, int32_t*, int32_t*, int16_t*);
        static fn real = reinterpret_cast<fn>(dlsym(RTLD_NEXT, "_Z10gr_getpointPKcPiS1_Ps"));
        return real(prompt, x, y, response);
    }
    g_prompts.emplace_back(prompt != nullptr ? prompt : "");
    const pick p = g_picks.front();
    g_picks.pop_front();
    if (p.got != 0) return p.got;
    *x = p.x;
    *y = p.y;
    *response = p.response;
    return 0;
}

extern "C" int32_t KroLaunchDialogBox(int32_t number) {
    if (g_dialogs.empty()) {
        using fn = int32_t (*)(int32_t);
        static fn real = reinterpret_cast<fn>(dlsym(RTLD_NEXT, "KroLaunchDialogBox"));
        return real(number);
    }
    const int32_t answer = g_dialogs.front();
    g_dialogs.pop_front();
    return answer;
}

namespace {

class DimCommands : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        g_picks.clear();
        g_dialogs.clear();
        g_prompts.clear();
        cur_settings->points_per_unit = 1;
        cur_settings->assoc_mode = 0;
        cur_settings->force_assoc_nodes = 0;
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        cur_krd->dim_setup.dimens_layer = 3;
        cur_krd->dim_setup.dimens_color = 5;
        cur_krd->dim_setup.orientation = 5;
        cur_krd->dim_setup.selection_mode = 1;
        dimb2_remember(342);
    }
    void TearDown() override {
        EXPECT_TRUE(g_picks.empty()) << "picks left over";
        g_picks.clear();
        g_dialogs.clear();
        cur_settings->assoc_mode = 0;
        cur_settings->force_assoc_nodes = 0;
        UndoTest::TearDown();
    }
    static std::vector<object_id> of_kind(int kind) { return objects_of_kind(kind); }
};

// DIMB2's choices: which of 342-345 are offered, and the remembered choice falling back
// to the first one offered (and remembered so).
TEST_F(DimCommands, StatusDialogOffersTheChoicesOfTheCommand) {
    struct Case {
        int16_t command, deleted, selection_mode, assoc, remembered;
        bool enabled[4];
        int16_t choice;
    };
    const Case cases[] = {
        {1065, 0, 1, 0, 342, {true, true, true, false}, 342},
        {1065, 0, 1, 0, 345, {true, true, true, false}, 342},   // linear: 345 falls back to 342
        {1065, 0, 1, 1, 345, {false, true, true, false}, 343},  // ... to 343 in associative mode
        {1066, 0, 0, 0, 342, {false, true, true, false}, 343},  // a chain of selected objects
        {1066, 1, 1, 0, 343, {false, false, true, true}, 344},  // after a deletion in a chain by points
        {1067, 0, 2, 0, 345, {true, true, true, true}, 345},    // selection mode 2 picks points
        {1068, 0, 1, 0, 344, {true, true, true, true}, 344},
        {1071, 0, 1, 0, 343, {true, true, true, false}, 343},
        {1072, 0, 1, 0, 342, {false, true, true, false}, 343},
        {1073, 0, 1, 0, 345, {false, true, true, false}, 343},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " deleted " << c.deleted << " remembered " << c.remembered);
        cur_krd->dim_setup.selection_mode = c.selection_mode;
        cur_settings->assoc_mode = c.assoc;
        dimb2_remember(c.remembered);
        bool enabled[4];
        EXPECT_EQ(dimb2_choice(c.command, c.deleted, enabled), c.choice);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(enabled[i], c.enabled[i]) << 342 + i;
        EXPECT_EQ(dimb2_remembered(), c.choice);
    }
}

// A line set gives its selected vertices, or all of them when none is selected; 49
// points are accepted, 50 and more refused with the count reached.
TEST_F(DimCommands, SelectionPointsStopAtFortyNine) {
    osl* list = KroCreateLocalOsl(0, nullptr, 0);
    auto line_of = [](int n) {
        std::vector<std::array<int32_t, 2>> pts;
        for (int i = 0; i < n; ++i) pts.push_back({i * 10, (i % 2) * 10});
        return add_lineset(1, pts);
    };
    KRO_DD_POINT pts[50];
    int16_t count = 0;
    struct Case {
        int vertices;
        int16_t result, count;
    };
    for (const Case c : {Case{49, 0, 49}, Case{60, -99, 50}, Case{1, -99, 1}}) {
        SCOPED_TRACE(c.vertices);
        KroOslClear(list);
        KRO_OSL_OBJECT item{line_of(c.vertices), 0, 0};
        KroOslAdd(list, &item, 0);
        EXPECT_EQ(dim_collect_points(list, pts, &count), c.result);
        EXPECT_EQ(count, c.count);
    }
    // Two selected vertices of a long line set, and a circle's centre.
    KroOslClear(list);
    const object_id line = line_of(60);
    KRO_OSL_OBJECT v{line, 3, 0};
    KroOslAdd(list, &v, 0);
    v.vid = 7;
    KroOslAdd(list, &v, 0);
    KRO_OSL_OBJECT circle{add_circle(1, 500, 600, 40), 0, 0};
    KroOslAdd(list, &circle, 0);
    ASSERT_EQ(dim_collect_points(list, pts, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(+pts[0].x, 20);
    EXPECT_EQ(+pts[1].x, 60);
    EXPECT_EQ(+pts[2].x, 500);
    EXPECT_EQ(+pts[2].y, 600);
    KroFreeLocalOsl(list);
}

// The circle picker keeps existing dimensions out of reach while it picks, and gives the
// dimension layer back as it was: an unselectable layer stays unselectable.
TEST_F(DimCommands, CirclePickerGivesTheDimensionLayerBackAsItWas) {
    const object_id circle = add_circle(1, 1000, 1000, 200);
    for (int16_t before : {0, 1}) {
        SCOPED_TRACE(before);
        cur_krd->layers[3].selectable = before;
        int32_t id = 0, radius = 0;
        KRO_DD_POINT centre{}, picked{};
        g_picks = {at(1200, 1000)};
        ASSERT_EQ(dim_pick_circle(&id, &centre, &picked, &radius), 0);
        EXPECT_EQ(id, circle);
        EXPECT_EQ(radius, 200);
        EXPECT_EQ(+centre.x, 1000);
        EXPECT_EQ(cur_krd->layers[3].selectable, before);
        g_picks = {esc()};
        EXPECT_EQ(dim_pick_circle(&id, &centre, &picked, &radius), 27);
        EXPECT_EQ(cur_krd->layers[3].selectable, before);
        g_picks = {pick{1139, 0, 0, 0}};
        EXPECT_EQ(dim_pick_circle(&id, &centre, &picked, &radius), 1139);
        EXPECT_EQ(cur_krd->layers[3].selectable, before);
    }
}

// The references of picked points: a vertex picked is referred to with no node made; a
// point in empty space gets a node on the dimension layer in the dimension colour; with
// ForceAssociativeNodes every point gets a node.
TEST_F(DimCommands, APickedPointRefersToAVertexOrToANewNode) {
    const object_id wall = add_lineset(1, {{0, 0}, {4000, 0}, {4000, 3000}});
    osl* refs = KroCreateLocalOsl(-3, nullptr, 0);
    struct Case {
        int16_t force;
        int32_t x, y;
        bool node;
        int16_t vertex;
    };
    for (const Case c : {Case{0, 4000, 0, false, 2}, Case{0, 7000, 7000, true, 0}, Case{1, 4000, 0, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " force " << c.force);
        cur_settings->force_assoc_nodes = c.force;
        KroOslClear(refs);
        const size_t nodes = of_kind(KIND_NODE).size();
        KRO_DD_POINT p{c.x, c.y};
        int32_t id = 0;
        int16_t vertex = -1;
        EXPECT_EQ(dim_assoc_reference(&p, KRO_DD_POINT{2000, -1000}, refs, &id, &vertex), KRO_OK);
        EXPECT_EQ(vertex, c.vertex);
        EXPECT_EQ(of_kind(KIND_NODE).size(), nodes + (c.node ? 1 : 0));
        ASSERT_EQ(KroOslCount(refs), 1);
        KRO_OSL_OBJECT item{};
        ASSERT_EQ(KroOslItem(refs, 0, &item), KRO_OK);
        if (c.node) {
            object_header* h = nullptr;
            ASSERT_EQ(obj_get(id, &h), 0);
            EXPECT_EQ(+h->type, KIND_NODE);
            EXPECT_EQ(+h->layer, 3);
            EXPECT_EQ(+h->color, 5);
            EXPECT_EQ(+h->pos_x, c.x);
        } else {
            EXPECT_EQ(id, wall);
            EXPECT_EQ(+item.sid, wall);
        }
    }
    KroFreeLocalOsl(refs);
}

// The associative point command sets the rotation angle from a vertical orientation for
// its run and puts the old one back; Esc at the first point ends it with KRO_ABORT.
TEST_F(DimCommands, AssociativePointsKeepTheRotationAngle) {
    add_lineset(1, {{0, 0}, {0, 3000}});
    cur_krd->dim_setup.orientation = 6;
    cur_krd->dim_setup.rotation_angle = 12.5;
    cur_settings->assoc_mode = 1;
    KroSetAssocMode(1);
    g_picks = {at(0, 0), at(0, 3000), at(-800, 1500), esc()};
    EXPECT_EQ(dim_assoc_points_cmd(2, 1), KRO_OK);
    EXPECT_EQ(dim_assoc_points_cmd(2, 1), KRO_ABORT);
    EXPECT_DOUBLE_EQ(cur_krd->dim_setup.rotation_angle, 12.5);
    EXPECT_EQ(of_kind(KIND_ASSOC).size(), 1u);
    EXPECT_TRUE(of_kind(KIND_NODE).empty());
    KroSetAssocMode(0);
}

// An associative linear dimension of two picks in empty space measures them however near
// they lie (the setup's tolerance merges a chain's selected points, not two picks); one
// that cannot be made (both picks on one point) says so and leaves no node behind.
TEST_F(DimCommands, ShortAssociativeLinearDimensionsAreMade) {
    cur_krd->dim_setup.tolerance = 1024;
    cur_settings->assoc_mode = 1;
    KroSetAssocMode(1);
    struct short_case {
        const char* what;
        int32_t length;
        size_t dimensions, nodes;
        const char* said;
    } cases[] = {
        {"0.4 of the tolerance", 410, 1, 2, nullptr},
        {"2 units", 2, 1, 2, nullptr},
        {"the tolerance", 1024, 1, 2, nullptr},
        {"four times it", 4096, 1, 2, nullptr},
        {"one point", 0, 0, 0, "Zero length dimension"},
    };
    int32_t y = 0;
    for (const short_case& c : cases) {
        const size_t dimensions = of_kind(KIND_ASSOC).size(), nodes = of_kind(KIND_NODE).size();
        shown_boxes().clear();
        y += 5000;
        g_picks = {at(0, y), at(c.length, y), at(c.length / 2, y - 800), esc()};
        dim_assoc_points_cmd(2, 1);
        while (!g_picks.empty() && dim_assoc_points_cmd(2, 1) == KRO_OK) {
        }
        EXPECT_EQ(of_kind(KIND_ASSOC).size() - dimensions, c.dimensions) << c.what;
        EXPECT_EQ(of_kind(KIND_NODE).size() - nodes, c.nodes) << c.what;
        if (c.said != nullptr) {
            ASSERT_EQ(shown_boxes().size(), 1u) << c.what;
            EXPECT_EQ(shown_boxes()[0], c.said) << c.what;
        } else {
            EXPECT_TRUE(shown_boxes().empty()) << c.what;
        }
    }
    const auto tolerance = cur_krd->dim_setup.tolerance;  // a packed field: read, not bound
    EXPECT_EQ(tolerance, 1024) << "the setup keeps its tolerance";
    KroSetAssocMode(0);
}

// In a chain, Delete right after the first dimension deletes the whole associative
// dimension; after an added point it takes only that point's reference (its node).
TEST_F(DimCommands, DeletingInAnAssociativeChain) {
    add_lineset(1, {{0, 0}, {0, 3000}});
    add_lineset(1, {{2000, 0}, {2000, 3000}});
    cur_settings->assoc_mode = 1;
    KroSetAssocMode(1);
    // First chain: two points, Esc, Delete; then Esc at the first point ends the command.
    g_picks = {at(0, 0), at(2000, 0), at(1000, -800), esc(), esc()};
    g_dialogs = {2};
    EXPECT_EQ(dim_assoc_points_cmd(2, 0), KRO_ABORT);
    EXPECT_TRUE(of_kind(KIND_ASSOC).empty());
    // Second chain: a third point in empty space (a node), Esc, Delete takes the node
    // away, Esc and Cancel end it.
    g_picks = {at(0, 0), at(2000, 0), at(1000, -800), at(5000, 0), esc(), esc()};
    g_dialogs = {2, 0};
    EXPECT_EQ(dim_assoc_points_cmd(2, 0), KRO_ERROR);
    EXPECT_EQ(of_kind(KIND_ASSOC).size(), 1u);
    EXPECT_TRUE(of_kind(KIND_NODE).empty());
    KroSetAssocMode(0);
}

// Deleting the first dimension of a continuous chain undoes its whole undo group: the
// drawing holds no part of it, and the command starts over.
TEST_F(DimCommands, DeletingTheFirstDimensionOfAChainUndoesIt) {
    g_picks = {at(0, 0), at(3000, 0), at(1500, -800), esc()};
    g_dialogs = {2};
    EXPECT_EQ(dim_continuous_cmd(), kDimAgain);
    EXPECT_TRUE(of_kind(KIND_TEXT).empty());
    EXPECT_TRUE(of_kind(KIND_LINESET).empty());
    // Kept (3) it stays.
    g_picks = {at(0, 0), at(3000, 0), at(1500, -800), esc()};
    g_dialogs = {3};
    EXPECT_EQ(dim_continuous_cmd(), kDimAgain);
    EXPECT_EQ(of_kind(KIND_TEXT).size(), 1u);
}

// Undo while a leader is drawn takes its last point back; the leader is made of the
// points left.
TEST_F(DimCommands, UndoTakesTheLastLeaderPointBack) {
    cur_krd->dim_setup.internal_pos = 0;  // no text asked
    g_picks = {at(100, 100), at(2000, 100), at(3000, 2000), pick{1139, 0, 0, 0}, esc(), esc()};
    g_dialogs = {0};
    EXPECT_EQ(dim_leader_cmd(), kDimEnd);
    const std::vector<object_id> lines = of_kind(KIND_LINESET);
    ASSERT_EQ(lines.size(), 1u);
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(lines[0], &h), 0);
    int32_t x = 0, y = 0;
    int16_t pen = 0;
    ASSERT_EQ(lineset_get_vertex(h, 2, &x, &y, &pen), 0);
    EXPECT_EQ(x, 2000);
    EXPECT_NE(lineset_get_vertex(h, 3, &x, &y, &pen), 0);
}

// An aligned ordinate measures along the direction from the point to the alignment
// point, exactly, however far the origin lies from the drawing's origin (the axis once
// went through a second point 1000 units away in whole units, turned by its rounding).
TEST_F(DimCommands, AlignedOrdinatesMeasureAlongThePickedDirection) {
    cur_settings->points_per_unit = 1000;
    cur_settings->scaled_units = 2;
    cur_settings->unit_type = 7;
    cur_settings->unit_display = 0;
    cur_krd->dim_setup.orientation = 7;
    cur_krd->dim_setup.ord_dim_lines = 0;
    cur_krd->dim_setup.text_decimals = 4;
    struct ordinate_case {
        const char* name;
        KRO_DD_POINT origin, step, direction;  // the point is origin + step
    } cases[] = {
        {"45 degrees, origin left and above", {-2000003, 1500007}, {150000, 230000}, {1000, 1000}},
        {"120 degrees, origin right and below", {3000001, -2500003}, {-90000, 20000}, {-50000, 86603}},
        {"30 degrees near the origin", {0, 0}, {120000, 40000}, {86603, 50000}},
    };
    for (const ordinate_case& c : cases) {
        for (const object_id id : of_kind(KIND_TEXT)) KroEditDelete(id);
        const KRO_DD_POINT p{c.origin.x + c.step.x, c.origin.y + c.step.y};
        const KRO_DD_POINT align{p.x + c.direction.x, p.y + c.direction.y};
        g_picks = {at(c.origin.x, c.origin.y), at(p.x, p.y), at(align.x, align.y), at(p.x + 5000, p.y + 30000),
                   esc(), esc()};
        g_dialogs = {0};
        EXPECT_EQ(dim_ordinate_cmd(), kDimEnd) << c.name;
        const double length = std::hypot(double(c.direction.x), double(c.direction.y));
        const double along = (double(c.step.x) * c.direction.x + double(c.step.y) * c.direction.y) / length;
        const std::vector<object_id> texts = of_kind(KIND_TEXT);
        ASSERT_EQ(texts.size(), 1u) << c.name;
        KRO_TEXT_BUFFER b{};
        ASSERT_EQ(KroObjInfo(texts[0], &b), KRO_OK) << c.name;
        // The foot is a whole drawing unit: the text is within a unit of the exact measure.
        EXPECT_NEAR(std::atof(b.string), std::fabs(along) / 1000, 0.0011) << c.name << ": " << b.string;
    }
}

}  // namespace
