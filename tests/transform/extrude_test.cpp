// The 2D extrusion: faces per drawn segment and per chord, flat 3D line sets when base
// and top meet, and no face of no width.
#include "../undo/undo_fixture.h"
#include "edit/undo_replay.h"
#include "edit/edit_extrude.h"
#include "store/osl.h"
#include "store/vertex_layout.h"

namespace {

using Extrude = UndoTest;

// The faces made since a sequence number, as lists of their four corners' x, y, z.
std::vector<std::array<int32_t, 12>> faces_since(int32_t seq) {
    // Walks the whole store and keeps the 3D faces whose sequence number is seq or higher. Taking
    // seq just before an extrusion picks out the faces it made, in the order the walk meets them.
    std::vector<std::array<int32_t, 12>> out;
    object_header* r = nullptr;
    // Makes the next walk begin afresh instead of going on from where an earlier one stopped.
    app->walk_restart = 1;
    while (obj_walk_next(&r, 0) == 0) {
        if (r->type != KIND_FACE_3D || objid_seq(r->segid) < seq) continue;
        // The first corner is the record's own position. The other three are stored after an
        // 8-byte head as offsets from it, 12 bytes each, and are made absolute below: corner 2
        // lands in f[3..5], corner 4 in f[9..11].
        std::array<int32_t, 12> f{r->pos_x, r->pos_y, r->pos_z};
        const uint8_t* v = obj_data(r) + 8;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) f[3 + 3 * i + k] = f[k] + read_i32(v + 12 * i + 4 * k);
        out.push_back(f);
    }
    return out;
}

// The same walk and limit as faces_since, but for any kind and without reading the body.
int count_kind_since(int kind, int32_t seq) {
    int n = 0;
    object_header* r = nullptr;
    app->walk_restart = 1;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == kind && objid_seq(r->segid) >= seq) ++n;
    return n;
}

}  // namespace

TEST_F(Extrude, FacesFollowDrawnSegmentsAndChords) {
    cur_settings->face_type = 0;
    struct Case {
        const char* name;
        // A function and not an id, so that each object is made in its own turn, just before its
        // extrusion.
        std::function<object_id()> make;
        int16_t chord;
        size_t faces;
    };
    // The chord is an angle in degrees: a full circle at 15 gives 360 / 15 = 24 faces. With chord
    // 0 the quarter arc is expected in steps of one degree, 90 faces. Straight segments ignore it,
    // so the square gives one face per side.
    const Case cases[] = {
        {"closed square", [] { return add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}); }, 15, 4},
        {"full circle at 15", [] { return add_circle(1, 0, 0, 1000); }, 15, 24},
        {"arc 10 to 100 at 30", [] {
             // Radius 1000, then start and end offsets: (985,174) lies at 10 degrees and
             // (-174,985) at 100.
             const int32_t d[5] = {1000, 985, 174, -174, 985};
             return add_object(KIND_ARC, 1, 0, 0, 0, d, sizeof d);
         }, 30, 3},
        {"quarter arc with chord 0", [] {
             const int32_t d[5] = {1000, 1000, 0, 0, 1000};
             return add_object(KIND_ARC, 1, 0, 0, 0, d, sizeof d);
         }, 0, 90},
    };
    for (const Case& c : cases) {
        cur_settings->extrusion_value = c.chord;
        const object_id id = c.make();
        const int32_t seq = cur_settings->id_counter;
        ASSERT_EQ(extrude_object(id, 0, 3000), 0) << c.name;
        const auto faces = faces_since(seq);
        EXPECT_EQ(faces.size(), c.faces) << c.name;
        for (const auto& f : faces) {
            // The first corner lies on the base and the third on the top, so these two z values
            // show the full height.
            EXPECT_EQ(f[2], 0) << c.name;
            EXPECT_EQ(f[8], 3000) << c.name;
            // Never a face of no width.
            EXPECT_TRUE(f[0] != f[3] || f[1] != f[4]) << c.name;
        }
    }
    // The last row set the chord to 0. The extrusion has written the 1 it used instead back into
    // the settings.
    EXPECT_EQ(cur_settings->extrusion_value, 1);
    // The arc from 10 to 100 degrees: corners at 30 and 60 degrees.
    cur_settings->extrusion_value = 30;
    const int32_t d[5] = {1000, 985, 174, -174, 985};
    const object_id arc = add_object(KIND_ARC, 1, 0, 0, 0, d, sizeof d);
    const int32_t seq = cur_settings->id_counter;
    ASSERT_EQ(extrude_object(arc, 0, 10), 0);
    const auto faces = faces_since(seq);
    ASSERT_EQ(faces.size(), 3u);
    // The second corner of a face is where its chord ends: 1000 cos 30 = 866, then 1000 cos 60 =
    // 500. The cuts fall on multiples of the chord angle; steps counted from the start at 10
    // degrees would end at 40 and 70, giving 766 and 342.
    EXPECT_EQ(faces[0][3], 866);
    EXPECT_EQ(faces[1][3], 500);
}

TEST_F(Extrude, EqualElevationsMakeAFlatLineSetAndAPenUpMakesNoFace) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}});
    int32_t seq = cur_settings->id_counter;
    ASSERT_EQ(extrude_object(square, 500, 500), 0);
    // Both segments go into one flat line set, and the source object stays in place beside it.
    EXPECT_EQ(count_kind_since(KIND_LINESET_3D, seq), 1);
    EXPECT_EQ(count_kind_since(KIND_FACE_3D, seq), 0);
    EXPECT_FALSE(record_of(square)->flags & OBJ_DELETED);

    // Pen flags: the second segment moves without drawing.
    std::vector<uint8_t> body(4 + 2 + 24);
    const int16_t n = 2, f = 2;
    std::memcpy(body.data(), &n, 2);
    std::memcpy(body.data() + 2, &f, 2);
    // One flag byte per segment follows the 4-byte head, 2 for a drawn one and 1 for a move, so
    // the coordinates begin at byte 6.
    body[4] = 2;
    body[5] = 1;
    const int32_t v[6] = {100, 0, 0, 100, 100, 0};
    std::memcpy(body.data() + 6, v, sizeof v);
    const object_id pen_up = add_object(KIND_LINESET, 1, 0, 0, 0, body.data(), static_cast<int>(body.size()));
    seq = cur_settings->id_counter;
    ASSERT_EQ(extrude_object(pen_up, 0, 10), 0);
    EXPECT_EQ(count_kind_since(KIND_FACE_3D, seq), 1);
}

TEST_F(Extrude, ASweptFaceGetsSidesAndATopAndASweptLineSetGoes) {
    // A triangle face (0,0,0) (100,0,0) (0,100,0) and a 3D line set of two segments.
    std::vector<uint8_t> face(8 + 24);
    const int16_t head[4] = {3, 0, 2, 0};
    const int32_t corners[6] = {100, 0, 0, 0, 100, 0};
    std::memcpy(face.data(), head, sizeof head);
    std::memcpy(face.data() + 8, corners, sizeof corners);
    // The node is made just to learn the current sequence number. The triangle must get the next
    // one, which the last check confirms.
    const int32_t seq = objid_seq(add_node(1, 0, 0)) + 1;
    const object_id tri = add_object(KIND_FACE_3D, 1, 10000, 0, 0, face.data(), static_cast<int>(face.size()));
    const auto line_bytes = lineset_bytes({{50, 0, 0}, {50, 50, 0}});
    const object_id line = add_object(KIND_LINESET_3D, 1, 10000, 500, 500, line_bytes.data(),
                                      static_cast<int>(line_bytes.size()));
    // One past the line set, the last source made, so neither source is counted among the new
    // faces.
    const int32_t after = objid_seq(line) + 1;
    osl* list = cur_krd->selection;
    osl_clear(list);
    for (object_id id : {tri, line}) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add(list, &item, 1);
    }
    const int32_t v[3] = {0, 0, 100};
    ASSERT_EQ(extrude_3d_selection(v), 0);
    const auto made = faces_since(after);
    ASSERT_EQ(made.size(), 6u);  // three sides and a top, two sides of the line set
    // The first side runs P1, P2, P2 + v, P1 + v.
    EXPECT_EQ(made[0], (std::array<int32_t, 12>{0, 0, 0, 100, 0, 0, 100, 0, 100, 0, 0, 100}));
    // The triangle stays as the bottom of the solid, while the line set is replaced by its two
    // sides and marked deleted.
    EXPECT_FALSE(record_of(tri)->flags & OBJ_DELETED);
    EXPECT_TRUE(record_of(line)->flags & OBJ_DELETED);
    int tops = 0;
    // A face counts as the top when its first three corners all lie at z 100. A side does not, as
    // it begins with two corners at z 0.
    for (const auto& f : made) tops += f[2] == 100 && f[5] == 100 && f[8] == 100;
    EXPECT_EQ(tops, 1);
    // One undo takes it all back.
    undo_apply();
    EXPECT_EQ(count_kind_since(KIND_FACE_3D, after), 0);
    EXPECT_FALSE(record_of(line)->flags & OBJ_DELETED);
    EXPECT_EQ(seq, objid_seq(tri));
}
