// The extents the store keeps per page for the redraw's walk: pages wholly outside the
// window are passed over, and no edit, undo, delete, new object or load leaves them stale.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "zrd/drawing_files.h"
#include "edit/undo_replay.h"
#include "core/window_ids.h"
#include "undo_fixture.h"
#include "zrd/zrd.h"

using PageExtents = UndoTest;

namespace {

constexpr int32_t kLeft = 1000, kBottom = 1000, kRight = 2000, kTop = 2000;

walk_view window_view() {
    walk_view v;
    v.left = kLeft, v.bottom = kBottom, v.right = kRight, v.top = kTop;
    for (int kind : {KIND_LINESET, KIND_CIRCLE, KIND_ARC}) v.bounded[kind >> 6] |= uint64_t{1} << (kind & 63);
    return v;
}

bool outside(const object_header* r) {
    return r->x1 > kRight || r->x2 < kLeft || r->y1 > kTop || r->y2 < kBottom;
}

struct walked {
    std::set<object_id> shown;  // records the redraw would draw: not outside by their header
    int visited = 0;
};

// The read-only walk with the window (pages passed over), or without it (every page).
walked walk(bool with_window) {
    const walk_view v = window_view();
    walked w;
    app->walk_restart = 1;
    const object_header* r = nullptr;
    while (obj_walk_view_next(&r, with_window ? &v : nullptr) == 0) {
        ++w.visited;
        if (r->type == KIND_NODE || !outside(r)) w.shown.insert(r->segid);
    }
    return w;
}

}  // namespace

TEST_F(PageExtents, PagesWhollyOutsideTheWindowAreNotVisited) {
    for (int i = 0; i < 20; ++i) add_line(1, 0, i, 100, i);          // outside
    for (int i = 0; i < 20; ++i) add_line(2, 5000, i, 5100, i);      // outside
    add_line(3, 3000, 0, 3100, 0);                                  // outside, on the page of
    const object_id in = add_line(3, 1500, 1500, 1600, 1600);       // one inside
    add_line(3, 0, 3000, 0, 3100);                                  // and outside again
    const object_id far_node = add_node(4, 9000, 9000);             // outside, of a kind not bounded
    const walked all = walk(false);
    const walked windowed = walk(true);
    EXPECT_EQ(all.visited, 44);
    // The pages of layers 1 and 2 are passed over, and the records of layer 3's page
    // outside the window.
    EXPECT_EQ(windowed.visited, 2);
    EXPECT_EQ(windowed.shown, (std::set<object_id>{in, far_node}));
    EXPECT_EQ(windowed.shown, all.shown);
}

// Each case: what comes before the page extents are made, then the change after which
// the windowed walk must show what a walk of every page shows.
TEST_F(PageExtents, EveryChangeToAPageIsSeenByTheNextWalk) {
    struct change {
        const char* name;
        std::function<void(object_id outside_line, object_id inside_line, object_id circle)> before, after;
        int shown_after;
    };
    const std::string file = work_ + "/PAGES.ZRD";
    const auto mode = static_cast<int16_t>(KRO_OBJECT_COLOR);
    const std::vector<change> changes = {
        {"move into the window", {}, [mode](object_id a, object_id, object_id) { KroEditMove(a, 1500, 1500, mode); }, 2},
        {"move out of the window", {}, [mode](object_id, object_id c, object_id) { KroEditMove(c, 5000, 0, mode); }, 0},
        {"undo of a move out",
         [mode](object_id, object_id c, object_id) { KroEditMove(c, 5000, 0, mode); },
         [](object_id, object_id, object_id) { undo_apply(); }, 1},
        {"undo of a delete",
         [](object_id, object_id c, object_id) { obj_set_flag(c, OBJ_DELETED, 1); },
         [](object_id, object_id, object_id) { undo_apply(); }, 1},
        {"delete", {}, [](object_id, object_id c, object_id) { obj_set_flag(c, OBJ_DELETED, 1); }, 0},
        {"remove", {}, [](object_id, object_id c, object_id) { obj_remove(c); }, 0},
        {"circle radius grown into the window", {},
         [mode](object_id, object_id, object_id k) { KroEditCircle(k, 4500, mode); }, 2},
        {"new object on an outside page", {},
         [](object_id, object_id, object_id) { add_line(1, 1200, 1200, 1300, 1300); }, 2},
        {"header written through a lookup", {},
         [](object_id a, object_id, object_id) {
             object_header* h = nullptr;
             ASSERT_EQ(obj_get(a, &h), 0);
             h->x1 = h->y1 = 1100, h->x2 = h->y2 = 1200;
         }, 2},
        {"header written through the page walk", {},
         [](object_id a, object_id, object_id) {
             app->walk_restart = 1;
             object_header* h = nullptr;
             while (obj_walk_next(&h, 0) == 0)
                 if (h->segid == a) h->x1 = h->y1 = 1100, h->x2 = h->y2 = 1200;
         }, 2},
        {"load of a drawing",
         [mode, file](object_id a, object_id, object_id) {
             KroEditMove(a, 1500, 1500, mode);
             ASSERT_EQ(zrd_write(file.c_str(), "PAGES"), 0);
             KroEditMove(a, -1500, -1500, mode);
         },
         [file](object_id, object_id, object_id) { ASSERT_EQ(drawing_load(file.c_str(), 0), 0); }, 2},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.name);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        for (int i = 0; i < 10; ++i) add_line(2, 8000, i, 8100, i);  // a page that stays outside
        const object_id a = create_line(1, 0, 0, 100, 100);
        const object_id inside = create_line(3, 1500, 1500, 1600, 1600);
        const object_id circle = add_circle(4, 5000, 5000, 10);
        if (c.before) c.before(a, inside, circle);
        ASSERT_LT(walk(true).visited, walk(false).visited);  // the extents are made and used
        c.after(a, inside, circle);
        const walked windowed = walk(true);
        EXPECT_EQ(windowed.shown, walk(false).shown);
        EXPECT_EQ(static_cast<int>(windowed.shown.size()), c.shown_after);
    }
}

// The walk tests a page's records first by coarse cells of the page's extents, then
// exactly: each case puts records on one page about the window's edges, with extents that
// make the cells fine or coarse, and the windowed walk must hand out exactly the records
// whose header meets the window (a node, of a kind not bounded, always).
TEST_F(PageExtents, RecordsAboutTheWindowsEdgesAreHandedOutExactly) {
    struct line {
        int32_t x1, y1, x2, y2;
    };
    struct edge_case {
        const char* name;
        std::vector<line> lines;
        bool node = false;                 // a node outside the window on the same page
        std::function<void()> after = {};  // a change to the records before the walks
    };
    const std::vector<line> about_edges = {
        {2000, 1500, 2100, 1500}, {2001, 1500, 2100, 1500}, {900, 1500, 1000, 1500}, {900, 1500, 999, 1500},
        {1500, 2000, 1500, 2100}, {1500, 2001, 1500, 2100}, {1500, 900, 1500, 1000}, {1500, 900, 1500, 999},
        {999, 999, 2001, 2001},   {2001, 2001, 2001, 2001}, {999, 999, 999, 999},    {1000, 1000, 1000, 1000},
    };
    auto with = [&about_edges](std::vector<line> more) {
        more.insert(more.end(), about_edges.begin(), about_edges.end());
        return more;
    };
    const int32_t far = 2'100'000'000;
    const std::vector<edge_case> cases = {
        {"fine cells", with({{990, 990, 991, 991}, {2010, 2010, 2011, 2011}})},
        {"cells wider than the window", with({{-far, -far, -far + 5, -far + 5}, {far, far, far - 5, far - 5}})},
        {"extents far apart on one side only", with({{1200, -far, 1300, -far + 5}})},
        {"a node on the page", with({}), true},
        {"a box the wrong way round below the extents",
         {{1500, 1500, 1600, 1600}, {1700, 1700, 1800, 1800}, {5000, 5000, 5100, 5100}},
         false,
         [] {
             app->walk_restart = 1;
             object_header* h = nullptr;
             while (obj_walk_next(&h, 0) == 0) {
                 if (h->x1 == 1700) h->x1 = 1650, h->x2 = 1200;  // x2 under every record's x1
             }
         }},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.name);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        for (const line& l : c.lines) ASSERT_GT(add_line(1, l.x1, l.y1, l.x2, l.y2), 0);
        if (c.node) {
            ASSERT_GT(add_node(1, 9000, 9000), 0);
        }
        if (c.after) c.after();
        for (const display_order_value order : {DISPLAY_ORDER_PAGES, DISPLAY_ORDER_FORWARD}) {
            SCOPED_TRACE(order == DISPLAY_ORDER_PAGES ? "page order" : "layer order");
            app->display_order = order;
            const walked all = walk(false);
            const walked windowed = walk(true);
            EXPECT_EQ(windowed.shown, all.shown);
            EXPECT_EQ(windowed.visited, static_cast<int>(windowed.shown.size()));  // nothing outside handed out
            EXPECT_LT(windowed.visited, all.visited);
        }
        app->display_order = DISPLAY_ORDER_PAGES;
    }
}
