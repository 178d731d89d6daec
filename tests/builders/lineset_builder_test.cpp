// The 2D and 3D line-set builders: stored records byte for byte, repeats, moves, step
// back, the split at the vertex limit, discarding, and the building form on the way.
#include "builders_fixture.h"
#include "store/vertex_layout.h"
#include "store/vertex_layout.h"

namespace {

// Drives the 2D and 3D line-set builders through begin, add, step back and end, and compares the
// committed data with bytes laid out by hand. Only one object is under construction at a time: it
// lives in a temporary record named by building_id, in a form of its own, and is rewritten to the
// stored form when it is ended or reaches the vertex limit. Vertices are given in drawing
// coordinates but stored as offsets from the start point, which is kept in the header. The last
// test checks the plain data records without a drawing.
constexpr int kMax = 2188;

}  // namespace

class LinesetBuilder : public BuilderTest {};

TEST_F(LinesetBuilder, StoredRecordsByteForByte) {
    // The pen is 2 for a drawn segment and 1 for a move to the point.
    struct Vertex {
        int16_t pen;
        int32_t x, y;
    };
    struct Case {
        const char* what;
        std::vector<Vertex> vertices;  // after the start (0, 0)
        // Flags are written only when some vertex is a move, one byte per vertex, rounded up to a
        // multiple of 4: 3 vertices take 4 bytes, 5 take 8. The field after the vertex count holds
        // that rounded number, or 0 without flags.
        Bytes expected;
    } cases[] = {
        {"one segment: no flags", {{2, 10, 0}}, Bytes().i16(1).i16(0).point(10, 0, 0).padded()},
        {"a repeated point is stored once",
         {{2, 10, 0}, {2, 10, 0}, {2, -5, 7}},
         Bytes().i16(2).i16(0).point(10, 0, 0).point(-5, 7, 0).padded()},
        {"a move in the middle: three flags and a zero pad",
         {{2, 10, 0}, {1, 20, 0}, {2, 30, 5}},
         Bytes().i16(3).i16(4).u8(2).u8(1).u8(2).u8(0).point(10, 0, 0).point(20, 0, 0).point(30, 5, 0).padded()},
        {"five vertices with a move: eight flag bytes",
         {{1, 1, 1}, {2, 2, 2}, {2, 3, 3}, {2, 4, 4}, {2, 5, 5}},
         Bytes().i16(5).i16(8).u8(1).u8(2).u8(2).u8(2).u8(2).u8(0).u8(0).u8(0)
             .point(1, 1, 0).point(2, 2, 0).point(3, 3, 0).point(4, 4, 0).point(5, 5, 0).padded()},
    };
    for (const Case& c : cases) {
        // Layer 7 is given although the fixture's settings have layer 3 active, so the record must
        // follow the argument. The colour has no argument and comes from the settings.
        ASSERT_EQ(lineset_begin(0, 0, 7, 3, 12, "part"), 0);
        // Temporary ids are negative. A repeated point must also answer a negative value, although
        // it adds no vertex.
        for (const Vertex& v : c.vertices) ASSERT_LT(lineset_add_vertex(v.pen, v.x, v.y), 0) << c.what;
        const object_id id = lineset_end(1, 0);
        ASSERT_TRUE(objid_is_stored(id)) << c.what;
        // Padding depends on the case: three vertices with flags make 4 + 4 + 36 = 44 bytes,
        // padded to 48, while five make 4 + 8 + 60 = 72 and need none.
        EXPECT_EQ(data_of(id), c.expected.get()) << c.what;
        const object_header* r = record_of(id);
        EXPECT_EQ(r->type, KIND_LINESET);
        EXPECT_EQ(r->page_kind, PAGE_LAYER);
        EXPECT_EQ(r->layer, 7);
        EXPECT_EQ(r->style, 3);
        EXPECT_EQ(r->weight, 12);
        EXPECT_EQ(r->color, 6);
        EXPECT_EQ(r->pos_x, 0);
        EXPECT_EQ(r->pos_y, 0);
        EXPECT_EQ(cur_krd->building_id, kNoObject);
    }
    // The settings' own pen is left as it was.
    EXPECT_EQ(cur_settings->current_style, 0);
    EXPECT_EQ(cur_settings->current_weight, 0);
}

TEST_F(LinesetBuilder, TheRecordStaysInTheBuildingFormWhileItIsBuilt) {
    ASSERT_EQ(lineset_begin(100, 200, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(app->current_point[0], 100);
    EXPECT_EQ(app->current_point[1], 200);
    const object_id temp = lineset_add_vertex(2, 110, 200);
    ASSERT_TRUE(objid_is_temp(temp));
    EXPECT_EQ(temp, cur_krd->building_id);
    lineset_add_vertex(1, 120, 210);
    lineset_add_vertex(2, 130, 190);
    // While building, each vertex is a 14-byte entry with its own pen in front of the offsets, and
    // the field that later counts flag bytes holds a negative value. The point (120, 210) from the
    // start (100, 200) gives (20, 10, 0).
    EXPECT_EQ(data_of(temp), Bytes()
                                 .i16(3).i16(-2)
                                 .i16(2).point(10, 0, 0)
                                 .i16(1).point(20, 10, 0)
                                 .i16(2).point(30, -10, 0)
                                 .get());
    // Readers see the vertices and their pens as they are.
    const object_header* r = record_of(temp);
    int32_t x, y;
    int16_t pen;
    // Vertex numbers here count the start point as 1, so 3 is the second vertex added, and the
    // offsets are turned back into drawing coordinates.
    ASSERT_EQ(lineset_get_vertex(r, 3, &x, &y, &pen), 0);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 210);
    EXPECT_EQ(pen, 1);
    // The extents must be worked out from the building form too: the lowest y is 200 - 10 = 190
    // and the highest x is 100 + 30 = 130.
    ASSERT_EQ(obj_lineset_extents(temp), 0);
    EXPECT_EQ(record_of(temp)->y1, 190);
    EXPECT_EQ(record_of(temp)->x2, 130);
    lineset_end(0, 0);
}

TEST_F(LinesetBuilder, StepBackReturnsTheVertexThatIsNowLast) {
    ASSERT_EQ(lineset_begin(0, 0, 1, 0, 0, nullptr), 0);
    lineset_add_vertex(2, 10, 0);
    lineset_add_vertex(2, 20, 5);
    int32_t x = -1, y = -1;
    // The answer tells what is left: 0 while an added vertex remains, -98 when only the start
    // point does, and -97 when there is nothing more to take back.
    EXPECT_EQ(lineset_pop_vertex(&x, &y), 0);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(lineset_pop_vertex(&x, &y), -98);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(lineset_pop_vertex(&x, &y), -97);
    // The start point is the last vertex again: adding it changes nothing.
    lineset_add_vertex(2, 0, 0);
    lineset_add_vertex(2, 7, 7);
    const object_id id = lineset_end(1, 0);
    // Only (7, 7) is stored, since the popped vertices left no trace and the repeated start point
    // was skipped.
    EXPECT_EQ(data_of(id), Bytes().i16(1).i16(0).point(7, 7, 0).padded().get());
    EXPECT_EQ(lineset_pop_vertex(&x, &y), -99);  // nothing under construction
}

TEST_F(LinesetBuilder, EndingWithoutASegmentCommitsNothing) {
    ASSERT_EQ(lineset_begin(5, 5, 1, 0, 0, nullptr), 0);
    lineset_add_vertex(2, 5, 5);  // the start point again
    // The repeated start point added no vertex, so there is no segment to store even though finish
    // is 1.
    EXPECT_EQ(lineset_end(1, 0), kBuildNone);
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    // Discarded on purpose: 0, and nothing is stored either.
    ASSERT_EQ(lineset_begin(5, 5, 1, 0, 0, nullptr), 0);
    lineset_add_vertex(2, 50, 5);
    EXPECT_EQ(lineset_end(0, 0), 0);
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    object_header* open = nullptr;
    // No slot may stay open after a discard or an empty end.
    EXPECT_EQ(obj_slot_first_open(&open), kStoreOff);
    // Nothing under construction.
    EXPECT_EQ(lineset_add_vertex(2, 1, 1), kBuildNone);
    EXPECT_EQ(lineset_end(1, 0), kBuildNone);
}

TEST_F(LinesetBuilder, AFullLineSetIsCommittedAndContinued) {
    EXPECT_EQ(lineset_max_vertices(), kMax);
    EXPECT_EQ(lineset3d_max_vertices(), kMax);
    // The first pass ends right at the split; the second adds one more vertex, so that the
    // continuation has something to commit.
    for (int more : {0, 1}) {
        ASSERT_EQ(lineset_begin(0, 0, 2, 1, 4, "wall"), 0);
        object_id result = 0;
        for (int i = 1; i <= kMax; ++i) {
            // Consecutive points differ in x, so none is dropped as a repeat and the count reaches
            // the limit exactly. The last point is (2188, 0).
            result = lineset_add_vertex(2, i, i % 2);
            if (i < kMax) {
                ASSERT_TRUE(objid_is_temp(result)) << i;
            }
        }
        // The 2188th vertex committed the line set; a new one goes on from that vertex.
        ASSERT_TRUE(objid_is_stored(result));
        const object_header* full = record_of(result);
        EXPECT_EQ(lineset_data_read(obj_data(full)).n, kMax);
        // With no moves there are no flag bytes: 4 + 12 * 2188 = 26260 bytes of data, padded to
        // 26264, plus the 72-byte header.
        EXPECT_LE(full->bytecn, obj_max_record_bytes());
        EXPECT_EQ(cur_krd->building_name[0], '\0');  // the continuation has no name
        const object_id part = result;
        const object_id next = more ? lineset_add_vertex(2, 5000, 5000) : 0;
        if (more) {
            ASSERT_TRUE(objid_is_temp(next));
            const object_header* r = record_of(next);
            // The continuation starts at the vertex that filled the first part, and it inherits
            // the layer, style and weight given to the begin call.
            EXPECT_EQ(r->pos_x, kMax);
            EXPECT_EQ(r->pos_y, 0);
            EXPECT_EQ(r->style, 1);
            EXPECT_EQ(r->weight, 4);
            EXPECT_EQ(r->layer, 2);
        }
        const object_id ended = lineset_end(1, 0);
        if (more) {
            ASSERT_TRUE(objid_is_stored(ended));
            EXPECT_NE(ended, part);
            // The offset is taken from the new start point: 5000 - 2188 = 2812 in x.
            EXPECT_EQ(data_of(ended), Bytes().i16(1).i16(0).point(5000 - kMax, 5000, 0).padded().get());
        } else {
            EXPECT_EQ(ended, part);  // nothing after the split: the committed part's id
        }
    }
    // The first pass leaves one line set and the second leaves two.
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), 3u);
}

TEST_F(LinesetBuilder, ThreeDLineSetsKeepTheirDepthAndTheirName) {
    const int32_t start[3] = {1, 2, 3};
    ASSERT_EQ(lineset3d_begin(start, 4, 2, 8, "duct"), 0);
    EXPECT_EQ(app->current_point[2], 3);
    const int32_t a[3] = {11, 2, 3}, b[3] = {11, 2, 3}, c[3] = {11, 12, -7}, d[3] = {1, 12, 13};
    lineset3d_add_vertex(2, a);
    lineset3d_add_vertex(2, b);  // the same point: not added
    const object_id temp = lineset3d_add_vertex(1, c);
    lineset3d_add_vertex(2, d);
    // A move keeps the record in the building form, so that readers of the object under
    // construction take its entries as such.
    vertex_layout v;
    ASSERT_TRUE(lineset_layout_of(record_of(temp), &v));
    // An entry is a 2-byte pen and three 4-byte offsets.
    EXPECT_EQ(v.stride, 14);
    ASSERT_EQ(v.count, 3);
    int32_t dx, dy, dz;
    // Layout indexes start at 0 with the first added vertex, unlike the numbers lineset_get_vertex
    // takes. Index 2 is d, whose depth offset is 13 - 3 = 10.
    vertex_offsets(v, 2, &dx, &dy, &dz);
    EXPECT_EQ(dz, 10);
    EXPECT_EQ(vertex_pen(v, 1), 1);

    int32_t back[3];
    // Taking back d returns c, now the last vertex, in drawing coordinates; adding d again must
    // give the same record as if it had never been removed.
    EXPECT_EQ(lineset3d_pop_vertex(back), 0);
    EXPECT_EQ(back[2], -7);
    lineset3d_add_vertex(2, d);
    const object_id id = lineset3d_end(1, 0);
    ASSERT_TRUE(objid_is_stored(id));
    EXPECT_EQ(data_of(id), Bytes().i16(3).i16(4).u8(2).u8(1).u8(2).u8(0)
                               .point(10, 0, 0).point(10, 10, -10).point(0, 10, 10).padded().get());
    const object_header* r = record_of(id);
    EXPECT_EQ(r->page_kind, PAGE_LAYER_3D);
    EXPECT_EQ(r->pos_z, 3);
    // The depth range is in drawing coordinates, from c at -7 to d at 13, not the stored offsets
    // -10 and 10.
    EXPECT_EQ(r->z1, -7);
    EXPECT_EQ(r->z2, 13);

    // The 3D builder goes on after a split under the same name; ending after the split
    // without a vertex gives nothing back.
    ASSERT_EQ(lineset3d_begin(start, 4, 2, 8, "duct"), 0);
    object_id result = 0;
    for (int i = 1; i <= kMax; ++i) {
        const int32_t p[3] = {i, 0, i % 2};
        result = lineset3d_add_vertex(2, p);
    }
    ASSERT_TRUE(objid_is_stored(result));
    // Here the 2D builder differs: it clears the name at a split, and an end straight after the
    // split answers the committed part's id.
    EXPECT_STREQ(cur_krd->building_name, "duct");
    EXPECT_EQ(lineset3d_end(1, 0), kBuildNone);
    // Discarded with finish 0.
    ASSERT_EQ(lineset3d_begin(start, 4, 2, 8, nullptr), 0);
    lineset3d_add_vertex(2, a);
    EXPECT_EQ(lineset3d_end(0, 0), kBuildNone);
    // These are the first duct and the full part; the empty continuation and the discarded line
    // set add nothing.
    EXPECT_EQ(objects_of_kind(KIND_LINESET_3D).size(), 2u);
}

TEST_F(LinesetBuilder, ABeginAbandonsTheObjectStillUnderConstruction) {
    ASSERT_EQ(lineset_begin(0, 0, 1, 0, 0, nullptr), 0);
    lineset_add_vertex(2, 10, 10);
    const int32_t p[3] = {0, 0, 0}, q[3] = {5, 5, 5};
    ASSERT_EQ(lineset3d_begin(p, 1, 0, 0, nullptr), 0);
    // The 2D builder no longer holds anything, and its slot is free again.
    EXPECT_EQ(lineset_add_vertex(2, 20, 20), kBuildNone);
    lineset3d_add_vertex(2, q);
    // A face begun on the same layer takes the same slot id: the 3D line set is gone.
    cur_settings->active_layer = 1;
    const int32_t r[3] = {9, 0, 0};
    ASSERT_EQ(face3d_begin(p, r, 2), 0);
    EXPECT_EQ(lineset3d_add_vertex(2, r), kBuildNone);
    EXPECT_EQ(lineset3d_end(1, 0), kBuildNone);
    EXPECT_EQ(face3d_end(0), kBuildNone);
    object_header* open = nullptr;
    // Neither the abandoned objects nor the discarded face may leave a slot open.
    EXPECT_EQ(obj_slot_first_open(&open), kStoreOff);
    EXPECT_TRUE(objects_of_kind(KIND_LINESET).empty());
    EXPECT_TRUE(objects_of_kind(KIND_LINESET_3D).empty());
}

TEST(DataRecords, CirclesArcsAndEllipsesByteForByte) {
    uint8_t circle[4];
    circle_data_write({-2}, circle);
    EXPECT_EQ(std::vector<uint8_t>(circle, circle + 4), Bytes().i32(-2).get());
    EXPECT_EQ(circle_data_read(circle).radius, -2);

    // Five different values, some negative, make a swapped field or a lost sign show up in the
    // bytes.
    const arc_data arc{500, 100, -200, -300, 400};
    uint8_t a[20];
    arc_data_write(arc, a);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 20), Bytes().i32(500).i32(100).i32(-200).i32(-300).i32(400).get());
    const arc_data arc_back = arc_data_read(a);
    EXPECT_EQ(arc_back.end_x, -300);
    EXPECT_EQ(arc_back.end_y, 400);

    // The last point's values do not fit in 16 bits, so a field cut to that width would fail the
    // comparison.
    const ellipse_data e{{1, 2, 3}, {-4, 5, -6}, {7, 8, 9}, {70000, -80000, 90000}};
    uint8_t b[48];
    ellipse_data_write(e, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 48),
              Bytes().point(1, 2, 3).point(-4, 5, -6).point(7, 8, 9).point(70000, -80000, 90000).get());
    const ellipse_data back = ellipse_data_read(b);
    EXPECT_EQ(back.axis2[2], -6);
    EXPECT_EQ(back.end[1], -80000);

    uint8_t f[8];
    face3d_data_write({4, 2, 2, 4}, f);
    EXPECT_EQ(std::vector<uint8_t>(f, f + 8), Bytes().i16(4).i16(2).i16(2).i16(4).get());
    uint8_t v[14];
    // 65536 has only zeros in its low 16 bits, so a shortened write would store 0. The values must
    // also follow the 2-byte pen directly, without alignment padding.
    building_vertex_write({1, -1, 65536, 7}, v);
    EXPECT_EQ(std::vector<uint8_t>(v, v + 14), Bytes().i16(1).i32(-1).i32(65536).i32(7).get());
}
