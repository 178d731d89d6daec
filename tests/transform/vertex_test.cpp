// The vertex edits of line sets: where the new or remaining vertices lie, the refusals,
// and a move that Undo takes back.
#include <array>

#include "../undo/undo_fixture.h"
#include "api/api_vertex.h"
#include "edit/undo_replay.h"
#include "edit/edit_vertex_commands.h"
#include "store/vertex_layout.h"

namespace {

using VertexEdit = UndoTest;
using pts = std::vector<std::array<int32_t, 2>>;

// Lists the vertices so that element i is vertex i of the edit calls: vertex 0 is the position in
// the header, and the layout counts only those after it.
pts points_of(object_id id) {
    const object_header* h = record_of(id);
    pts p{{h->pos_x, h->pos_y}};
    vertex_layout v{};
    if (lineset_layout_of(h, &v))
        for (int i = 0; i < v.count; ++i) {
            int32_t dx, dy, dz;
            vertex_offsets(v, i, &dx, &dy, &dz);
            p.push_back({h->pos_x + dx, h->pos_y + dy});
        }
    return p;
}

// Narrowed to 16 bits once here, so that the calls and comparisons below need no casts of their
// own.
constexpr int16_t kOwn = static_cast<int16_t>(KRO_OBJECT_COLOR);
constexpr int16_t kAbs = static_cast<int16_t>(KRO_ABS_UNITS);
constexpr int16_t kRel = static_cast<int16_t>(KRO_REL_UNITS);
constexpr int16_t kDraw = static_cast<int16_t>(KRO_DRAWTO);

}  // namespace

TEST_F(VertexEdit, InsertionsDeletionsAndMovesPutTheVerticesWhereTheySay) {
    const pts start = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    struct Case {
        const char* name;
        std::function<int16_t(object_id, int32_t*)> edit;
        pts expect;
    };
    // One point serves as a displacement and the other as a position, depending on the units flag
    // passed with it.
    const KRO_DD_POINT five{5, 0}, far{500, 500};
    const Case cases[] = {
        {"add before the first, relative", [&](object_id id, int32_t* made) {
             // The index -1 puts the new vertex in front. It has no vertex before it to measure
             // from, so the displacement counts from the old first vertex: (0, 0) + (5, 0).
             return KroVertexAdd(id, -1, &five, kDraw, kRel, kOwn, made); },
         {{5, 0}, {0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"add after the last", [&](object_id id, int32_t* made) {
             return KroVertexAdd(id, 3, &far, kDraw, kAbs, kOwn, made); },
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {500, 500}}},
        {"add after vertex 2, relative", [&](object_id id, int32_t* made) {
             // A relative addition counts from the vertex it follows: (100, 100) + (5, 0) = (105,
             // 100).
             return KroVertexAdd(id, 2, &five, kDraw, kRel, kOwn, made); },
         {{0, 0}, {100, 0}, {100, 100}, {105, 100}, {0, 100}}},
        {"delete vertex 0", [](object_id id, int32_t* made) { return KroVertexDelete(id, 0, kOwn, made); },
         {{100, 0}, {100, 100}, {0, 100}}},
        {"delete vertex 2", [](object_id id, int32_t* made) { return KroVertexDelete(id, 2, kOwn, made); },
         {{0, 0}, {100, 0}, {0, 100}}},
        {"move vertex 0 by (10, 0)", [](object_id id, int32_t* made) {
             // Vertex 0 is also the origin of the stored offsets, so the other offsets must be
             // rewritten for those vertices to stay where they are.
             return KroVertexMove(id, 0, 10, 0, kDraw, kRel, kOwn, made); },
         {{10, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"move vertex 3 to (7, 7)", [](object_id id, int32_t* made) {
             return KroVertexMove(id, 3, 7, 7, kDraw, kAbs, kOwn, made); },
         {{0, 0}, {100, 0}, {100, 100}, {7, 7}}},
    };
    for (const Case& c : cases) {
        const object_id id = add_lineset(1, start);
        int32_t made = 0;
        ASSERT_EQ(c.edit(id, &made), static_cast<int16_t>(KRO_OK)) << c.name;
        // An edit makes a new object and hands its id back through made, which stays 0 if nothing
        // was made.
        ASSERT_NE(made, 0) << c.name;
        EXPECT_EQ(points_of(made), c.expect) << c.name;
        // The line set that was edited stays in the drawing as a deleted record, which is what
        // lets Undo bring it back.
        EXPECT_TRUE(record_of(id)->flags & OBJ_DELETED) << c.name;
    }
    const object_id id = add_lineset(1, start);
    int32_t made = 0;
    const int16_t error = static_cast<int16_t>(KRO_ERROR);
    // With four vertices the valid indices are 0 to 3, so 4 is refused for a move and for an
    // addition.
    EXPECT_EQ(KroVertexMove(id, 4, 0, 0, kDraw, kAbs, kOwn, &made), error);
    // Only an addition gives -1 a meaning; for a deletion it is out of range.
    EXPECT_EQ(KroVertexDelete(id, -1, kOwn, &made), error);
    EXPECT_EQ(KroVertexAdd(id, 4, &five, kDraw, kAbs, kOwn, &made), error);
    // The vertex is valid here, and 300 in the colour argument is the one reason to refuse.
    EXPECT_EQ(KroVertexMove(id, 1, 0, 0, kDraw, kAbs, 300, &made), error);
    // A node has no vertices, so even index 0 is refused.
    EXPECT_EQ(KroVertexMove(add_node(1, 0, 0), 0, 0, 0, kDraw, kAbs, kOwn, &made), error);
    // All five refusals share this variable, so one that wrote an id would show here.
    EXPECT_EQ(made, 0);
}

TEST_F(VertexEdit, AMovedVertexIsUndoneAndRedoneAndMarksTheDrawingModified) {
    const object_id id = create_line(1, 0, 0, 100, 0);
    const auto before = bytes_of(id);
    // Cleared after the line is created, so that the check below answers for the move alone.
    cur_krd->modified = 0;
    int32_t made = 0;
    ASSERT_EQ(KroVertexMove(id, 1, 50, 50, kDraw, kAbs, kOwn, &made), static_cast<int16_t>(KRO_OK));
    EXPECT_EQ(points_of(made), (pts{{0, 0}, {50, 50}}));
    EXPECT_NE(cur_krd->modified, 0);
    undo_apply();
    // Undo exchanges the deleted flags of the two records: the old one lives again and the new one
    // is kept as deleted, ready for Redo to exchange them back.
    EXPECT_FALSE(record_of(id)->flags & OBJ_DELETED);
    EXPECT_EQ(bytes_of(id), before);
    EXPECT_TRUE(record_of(made)->flags & OBJ_DELETED);
    redo_apply();
    EXPECT_TRUE(record_of(id)->flags & OBJ_DELETED);
    EXPECT_FALSE(record_of(made)->flags & OBJ_DELETED);
}

TEST_F(VertexEdit, ASegmentMovesBothEndsAndStretchesItsNeighboursOrNothingMoves) {
    const object_id id = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    int32_t made = 0;
    // Vertices 1 and 2 are the ends of the middle segment, moved by the same (20, 5). Vertices 0
    // and 3 stay, so the segments on either side change length and direction.
    ASSERT_EQ(lineset_move_vertices(id, {1, 2}, 20, 5, kOwn, &made), static_cast<int16_t>(KRO_OK));
    EXPECT_EQ(points_of(made), (pts{{0, 0}, {120, 5}, {120, 105}, {0, 100}}));
    // A vertex named twice moves once; one that would leave the world keeps all in place.
    int32_t again = 0;
    ASSERT_EQ(lineset_move_vertices(made, {0, 0}, 1, 1, kOwn, &again), static_cast<int16_t>(KRO_OK));
    // Applying the move once per mention would give (2, 2).
    EXPECT_EQ(points_of(again).front(), (std::array<int32_t, 2>{1, 1}));
    const auto before = points_of(again);
    int32_t refused = 0;
    // Vertex 0 is at x = 1, and 1 + INT32_MAX does not fit in 32 bits, so the range check must not
    // rest on a sum that wraps.
    EXPECT_EQ(lineset_move_vertices(again, {0, 3}, INT32_MAX, 0, kOwn, &refused), static_cast<int16_t>(KRO_ERROR));
    // One index out of range refuses the whole list.
    EXPECT_EQ(lineset_move_vertices(again, {4}, 1, 1, kOwn, &refused), static_cast<int16_t>(KRO_ERROR));
    EXPECT_EQ(points_of(again), before);
    EXPECT_FALSE(record_of(again)->flags & OBJ_DELETED);
    EXPECT_EQ(refused, 0);
    // The picks of the vertex commands: the nearest vertex.
    const std::vector<trim_vertex> v{{{0, 0}, 2}, {{100, 0}, 2}, {{100, 100}, 2}};
    // The squared distances from (90, 20) are 8500, 500 and 6500, so vertex 1 is nearest.
    EXPECT_EQ(lineset_nearest_vertex(v, {90, 20}), 1);
    EXPECT_EQ(lineset_nearest_vertex(v, {-5, 3}), 0);
    // With no vertices there is nothing to pick, and callers must expect -1 before using the
    // result as an index.
    EXPECT_EQ(lineset_nearest_vertex({}, {0, 0}), -1);
}
