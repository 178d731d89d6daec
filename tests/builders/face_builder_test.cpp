// The 3D face builder: the plane test of the third vertex, the stored record byte for
// byte, step back, the split at the vertex limit and the building form on the way.
#include "builders_fixture.h"
#include "store/vertex_layout.h"

class FaceBuilder : public BuilderTest {
protected:
    const int32_t origin[3] = {0, 0, 0};
    const int32_t x10[3] = {10, 0, 0};
};

TEST_F(FaceBuilder, TheThirdVertexMustLeaveTheLineOfTheFirstTwo) {
    ASSERT_EQ(face3d_begin(origin, x10, 2), 0);
    const int32_t refused[][3] = {{20, 0, 0}, {-10, 0, 0}, {5, 0, 0}, {0, 0, 0}, {10, 0, 0}};
    for (const auto& p : refused) {
        app->kr_errno = 0;
        EXPECT_EQ(face3d_add_vertex(2, p), kBuildRefused) << p[0];
        EXPECT_EQ(app->kr_errno, kErrCollinear);
    }
    // Nothing was added: the face still has two vertices and takes another point.
    const int32_t good[3] = {10, 10, 0};
    const object_id temp = face3d_add_vertex(2, good);
    EXPECT_TRUE(objid_is_temp(temp));
    EXPECT_EQ(face3d_data_read(data_of(temp).data()).n, 3);
    // Later vertices are not tested (a fourth on the line of two others is a face's).
    const int32_t fourth[3] = {0, 10, 0};
    EXPECT_EQ(face3d_add_vertex(2, fourth), temp);
    face3d_end(0);
}

TEST_F(FaceBuilder, StoredRecordsByteForByte) {
    cur_settings->face_type = 1;
    struct Case {
        const char* what;
        int16_t second_pen;
        std::vector<std::pair<int16_t, std::array<int32_t, 3>>> more;
        Bytes expected;
    } cases[] = {
        {"four vertices, no move", 2, {{2, {10, 10, 0}}, {2, {0, 10, 5}}},
         Bytes().i16(4).i16(1).i16(2).i16(0).point(10, 0, 0).point(10, 10, 0).point(0, 10, 5).padded()},
        {"a move: the flags of the three stored vertices", 2, {{1, {10, 10, 0}}, {2, {0, 10, 5}}},
         Bytes().i16(4).i16(1).i16(2).i16(4).u8(2).u8(1).u8(2).u8(0)
             .point(10, 0, 0).point(10, 10, 0).point(0, 10, 5).padded()},
        {"a repeat is kept: faces have no repeat test", 1, {{2, {10, 10, 0}}, {2, {10, 10, 0}}},
         Bytes().i16(4).i16(1).i16(2).i16(4).u8(1).u8(2).u8(2).u8(0)
             .point(10, 0, 0).point(10, 10, 0).point(10, 10, 0).padded()},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(face3d_begin(origin, x10, c.second_pen), 0) << c.what;
        for (const auto& [pen, p] : c.more) ASSERT_TRUE(objid_is_temp(face3d_add_vertex(pen, p.data()))) << c.what;
        const object_id id = face3d_end(1);
        ASSERT_TRUE(objid_is_stored(id)) << c.what;
        EXPECT_EQ(data_of(id), c.expected.get()) << c.what;
        const object_header* r = record_of(id);
        EXPECT_EQ(r->type, KIND_FACE_3D);
        EXPECT_EQ(r->layer, 3);  // the settings' current layer
        EXPECT_EQ(r->page_kind, PAGE_LAYER_3D);
        EXPECT_EQ(r->x2, 10);
        EXPECT_EQ(r->y2, 10);
        EXPECT_EQ(cur_krd->building_id, kNoObject);
    }
}

TEST_F(FaceBuilder, ReadersTakeAFaceUnderConstructionAsItIs) {
    const int32_t a[3] = {100, 0, 50}, b[3] = {100, 100, -50}, first[3] = {0, 0, 7};
    ASSERT_EQ(face3d_begin(first, a, 2), 0);
    const object_id temp = face3d_add_vertex(1, b);
    EXPECT_EQ(data_of(temp), Bytes().i16(3).i16(0).i16(1).i16(1)
                                 .i16(2).point(100, 0, 43).i16(1).point(100, 100, -57).get());
    vertex_layout v;
    ASSERT_TRUE(face3d_layout_of(record_of(temp), &v));
    ASSERT_EQ(v.count, 2);
    EXPECT_EQ(vertex_pen(v, 1), 1);
    int32_t dx, dy, dz;
    vertex_offsets(v, 1, &dx, &dy, &dz);
    EXPECT_EQ(dy, 100);
    EXPECT_EQ(dz, -57);
    object_header* r = record_of(temp);
    obj_extents_3d(r);
    EXPECT_EQ(r->z1, -50);
    EXPECT_EQ(r->z2, 50);
    EXPECT_EQ(r->y2, 100);
    face3d_end(0);
}

TEST_F(FaceBuilder, StepBackAndEmptyFaces) {
    ASSERT_EQ(face3d_begin(origin, x10, 2), 0);
    const int32_t c[3] = {10, 10, 0};
    face3d_add_vertex(2, c);
    int32_t p[3] = {-1, -1, -1};
    EXPECT_EQ(face3d_pop_vertex(p), 0);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(face3d_pop_vertex(p), -98);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(face3d_pop_vertex(p), -99);
    // A face of its first vertex alone is not empty: it is committed, that vertex its
    // reference point.
    const object_id single = face3d_end(1);
    ASSERT_TRUE(objid_is_stored(single));
    EXPECT_EQ(objects_of_kind(KIND_FACE_3D), std::vector<object_id>{single});
    EXPECT_EQ(face3d_data_read(data_of(single).data()).n, 1);
    EXPECT_EQ(face3d_add_vertex(2, c), kBuildNone);  // nothing under construction
    ASSERT_EQ(obj_remove(single), 0);

    // Stepped back to two vertices, the plane test applies to the next one again.
    ASSERT_EQ(face3d_begin(origin, x10, 2), 0);
    face3d_add_vertex(2, c);
    face3d_pop_vertex(p);
    const int32_t on_line[3] = {30, 0, 0};
    EXPECT_EQ(face3d_add_vertex(2, on_line), kBuildRefused);
    EXPECT_EQ(face3d_end(0), kBuildNone);
    EXPECT_TRUE(objects_of_kind(KIND_FACE_3D).empty());
}

TEST_F(FaceBuilder, AFullFaceIsCommittedAndANewOneGoesOnFromTheFirstVertex) {
    const int max = face3d_max_vertices();
    EXPECT_EQ(max, 2188);
    const int32_t first[3] = {0, 0, 100};
    ASSERT_EQ(face3d_begin(first, x10, 2), 0);
    object_id result = 0;
    int32_t last[3] = {};
    for (int n = 3; n <= max; ++n) {
        const int32_t p[3] = {n, n % 7, 100};
        result = face3d_add_vertex(2, p);
        std::memcpy(last, p, sizeof last);
        if (n < max) {
            ASSERT_TRUE(objid_is_temp(result)) << n;
        }
    }
    ASSERT_TRUE(objid_is_stored(result));
    const object_header* full = record_of(result);
    EXPECT_EQ(face3d_data_read(obj_data(full)).n, max);
    EXPECT_LE(full->bytecn, obj_max_record_bytes());
    // The new face: the same first vertex, the last one as its second.
    const object_id temp = cur_krd->building_id;
    ASSERT_TRUE(objid_is_temp(temp));
    const object_header* r = record_of(temp);
    EXPECT_EQ(r->pos_x, 0);
    EXPECT_EQ(r->pos_z, 100);
    EXPECT_EQ(data_of(temp), Bytes().i16(2).i16(0).i16(1).i16(-1).i16(2).point(last[0], last[1], 0).get());
    const int32_t closing[3] = {0, 50, 100};
    face3d_add_vertex(2, closing);
    EXPECT_TRUE(objid_is_stored(face3d_end(1)));
    EXPECT_EQ(objects_of_kind(KIND_FACE_3D).size(), 2u);
}
