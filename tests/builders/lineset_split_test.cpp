// Splitting a line set into the part before a first point and the part after a second.
#include "builders_fixture.h"
#include "edit/lineset_split.h"
#include "store/vertex_layout.h"

namespace {

using Points = std::vector<std::array<int32_t, 2>>;

// The vertices of a line set, start point first.
Points vertices_of(object_id id) {
    Points out;
    const object_header* r = record_of(id);
    int32_t x, y;
    int16_t pen;
    // Vertices are numbered from 1, and the first number the call refuses ends the list, so no
    // count is needed. A null record gives an empty list.
    for (int n = 1; r != nullptr && lineset_get_vertex(r, n, &x, &y, &pen) == 0; ++n) out.push_back({x, y});
    return out;
}

// Vertex k of the zigzag (k from 1): (10 k, 0 or 10).
std::array<int32_t, 2> zig(int k) { return {10 * k, (k % 2) * 10}; }

}  // namespace

class LinesetSplit : public BuilderTest {
protected:
    object_id zigzag() {
        Points p;
        for (int k = 1; k <= 10; ++k) p.push_back(zig(k));
        const object_id id = add_lineset(2, p);
        object_header* r = record_of(id);
        // Set to values a split has to carry over, since both parts are later checked for exactly
        // these three.
        r->color = 9;
        r->style = 4;
        r->weight = 3;
        return id;
    }
};

TEST_F(LinesetSplit, KeepsTheRightVerticesOnEitherSide) {
    const std::array<int32_t, 2> p45 = {45, 5}, p47 = {47, 3}, p65 = {65, 5};
    struct Case {
        const char* what;
        // vertex_n ends the segment holding the first point: with 5, the first part is vertices 1
        // to 4 plus that point. second_vertex does the same for the second point, and 0 puts it on
        // the same segment as the first.
        int vertex_n, second_vertex;
        std::array<int32_t, 2> first, second;
        // With 0 the second part leaves out vertex vertex_n: after p47 it goes on at zig(6)
        // instead of zig(5).
        int16_t keep;
        Points before, after;
    } cases[] = {
        {"points on segments 4-5 and 6-7", 5, 7, p45, p65, 1,
         {zig(1), zig(2), zig(3), zig(4), p45}, {p65, zig(7), zig(8), zig(9), zig(10)}},
        {"both on segment 4-5", 5, 0, p45, p47, 1,
         {zig(1), zig(2), zig(3), zig(4), p45}, {p47, zig(5), zig(6), zig(7), zig(8), zig(9), zig(10)}},
        {"without keeping vertex n", 5, 0, p45, p47, 0,
         {zig(1), zig(2), zig(3), zig(4), p45}, {p47, zig(6), zig(7), zig(8), zig(9), zig(10)}},
        {"the second point on vertex m is not doubled", 5, 7, p45, zig(7), 1,
         {zig(1), zig(2), zig(3), zig(4), p45}, {zig(7), zig(8), zig(9), zig(10)}},
        {"a first part without a segment is dropped", 2, 0, zig(1), {15, 5}, 1,
         {}, {{15, 5}, zig(2), zig(3), zig(4), zig(5), zig(6), zig(7), zig(8), zig(9), zig(10)}},
        {"a second part without a segment is dropped", 10, 10, {95, 5}, zig(10), 1,
         {zig(1), zig(2), zig(3), zig(4), zig(5), zig(6), zig(7), zig(8), zig(9), {95, 5}}, {}},
    };
    for (const Case& c : cases) {
        // A split deletes its line set, so each case needs a new one.
        const object_id id = zigzag();
        ASSERT_EQ(lineset_split(id, 5, c.vertex_n, c.first.data(), c.second.data(), c.keep, 1, c.second_vertex), 0)
            << c.what;
        object_header* gone = nullptr;
        EXPECT_EQ(obj_get(id, &gone), kStoreOff) << c.what;  // deleted, so that undo restores it
        const std::vector<object_id> parts = objects_of_kind(KIND_LINESET);
        Points got_before, got_after;
        for (object_id part : parts) {
            // Only a first part can start at zig(1). Where that part is dropped, the remaining one
            // starts at (15, 5) and so counts as the second.
            const Points v = vertices_of(part);
            (v.front() == zig(1) ? got_before : got_after) = v;
            const object_header* r = record_of(part);
            // The 5 is the second argument of the call, while the three values below come from the
            // original line set.
            EXPECT_EQ(r->layer, 5) << c.what;
            EXPECT_EQ(r->color, 9) << c.what;
            EXPECT_EQ(r->style, 4) << c.what;
            EXPECT_EQ(r->weight, 3) << c.what;
        }
        EXPECT_EQ(got_before, c.before) << c.what;
        EXPECT_EQ(got_after, c.after) << c.what;
        // Catches a dropped part that was stored all the same, for instance with a single vertex.
        EXPECT_EQ(parts.size(), (c.before.empty() ? 0u : 1u) + (c.after.empty() ? 0u : 1u)) << c.what;
        // The next case collects every line set still present, so the parts of this one have to go
        // first.
        for (object_id part : parts) obj_set_flag(part, OBJ_DELETED, 1);
    }
    EXPECT_EQ(cur_settings->current_color, 6);  // the current colour is back
}

TEST_F(LinesetSplit, RefusesWhatItCannotSplitAndChangesNothing) {
    const object_id id = zigzag();
    const std::array<int32_t, 2> p = {45, 5}, q = {65, 5};
    struct Case {
        object_id id;
        // In turn: no segment ends at vertex 1, vertex 11 is past the last of ten, 4 lies before
        // vertex 5, 11 is again past the end, and the last id is not the line set's.
        int vertex_n, second_vertex;
    } cases[] = {{id, 1, 0}, {id, 11, 0}, {id, 5, 4}, {id, 5, 11}, {id + 1, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lineset_split(c.id, 2, c.vertex_n, p.data(), q.data(), 1, 1, c.second_vertex), -99)
            << c.vertex_n << " " << c.second_vertex;
    // A refusal has to come before a part is stored or the original deleted: the same single id
    // must remain.
    EXPECT_EQ(objects_of_kind(KIND_LINESET), std::vector<object_id>{id});
    EXPECT_EQ(vertices_of(id).size(), 10u);
    const object_id node = add_node(2, 0, 0);
    EXPECT_EQ(lineset_split(node, 2, 2, p.data(), q.data(), 1, 1), -99);
}

TEST_F(LinesetSplit, ObjectsLinkedToEachOtherDoNotRecurse) {
    // A damaged file: the line set and a node each name the other as linked object.
    const object_id id = zigzag();
    const object_id node = add_node(2, 5, 5);
    // Deleting the line set takes its linked object along, and that one's link leads straight
    // back, so following the links without a stop would never end.
    record_of(id)->attr_segid = node;
    record_of(node)->attr_segid = id;
    const std::array<int32_t, 2> p = {45, 5}, q = {65, 5};
    ASSERT_EQ(lineset_split(id, 2, 5, p.data(), q.data(), 1, 1, 7), 0);
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), 2u);
    object_header* r = nullptr;
    EXPECT_EQ(obj_get(node, &r), kStoreOff);  // the linked object went with the line set
}
