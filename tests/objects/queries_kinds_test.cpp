// The interface's description of every object kind: texts, instances and their masters,
// TrueType texts (a long one in a block), 3D kinds, associative objects and ellipses in
// the order of their registered buffer; the vertex and member readers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "../aux/aux_fixture.h"
#include "api/api_builders.h"
#include "api/api_edit.h"
#include "store/object_queries.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "core/app_record.h"
#include "kro_constants.h"
#include "win/kernel.h"

namespace {

// Stores objects of many kinds as raw record bytes and checks what the interface reports for each,
// field by field. The body builders lay out a record at fixed offsets, a store call turns the
// bytes into an object id, and that id is what KroObjType, KroObjInfo and the vertex and member
// readers are asked about. Masters and frames have to be stored before their instances, because an
// instance's bytes carry the id of what it shows. The tests share the application record, the
// object being built and the text block kept for macros, so the fixture resets the build on both
// sides of a test and gives that block back afterwards.
class QueryKinds : public AuxTest {
protected:
    void SetUp() override {
        AuxTest::SetUp();
        obj_build_reset();
    }
    void TearDown() override {
        obj_build_reset();
        // Runs even when an ASSERT has ended the test early, so a block still kept by
        // macro_obj_info does not stay on into the next test.
        macro_obj_info_release();
        AuxTest::TearDown();
    }
};

// Builds a stroke text as an 18-byte head followed by the string. The angle is stored in tenths of
// a degree (3300 reads back as 330.0) and the width in percent (250 reads back as 2.5). The fixed
// 7 at offset 4 is the value expected later in char_sp.
bytes text_body(int32_t size, int16_t angle, int16_t width, int16_t hjus, int16_t vjus, int16_t slant,
                const char* text) {
    bytes d(18, 0);
    put32(d, 0, size);
    put16(d, 4, 7);
    put16(d, 6, angle);
    put16(d, 8, width);
    put16(d, 10, hjus);
    put16(d, 12, vjus);
    put16(d, 14, 0);
    put16(d, 16, slant);
    // The closing zero is stored too, and the reported length counts it: the 8 letters of
    // "Korvelin" read back as length 9.
    add_bytes(d, text, std::strlen(text) + 1);
    return d;
}

// A stored object that is not drawn (the fixture's program folder holds no fonts).
object_id add_undrawn(int kind, int32_t x, int32_t y, const bytes& body) {
    // obj_begin takes no position, so the point has to be in the application record before the
    // build starts; the test later finds x = 10 in the object's position.
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(kind, 3, 0);
    // The two tests must stay in this order: t may be used only once it is known not to be
    // kStoreOff. A count other than the body's size means the data did not all go in, and the
    // object is then not ended.
    if (t == kStoreOff || obj_add_data(t, body.data(), static_cast<int>(body.size())) != static_cast<int>(body.size()))
        return kStoreOff;
    return obj_end(t, 1, 0, 0);
}

// Six doubles fill bytes 0 to 47 and the master id follows at 48; the last 12 bytes stay zero. The
// third double is fixed at 1.5 and comes back as scale_z. A flat instance reports the first angle
// as its rotation, while a 3D one reports the third as rotation_z.
bytes instance_body(int32_t master, double sx, double sy, double a1, double a2 = 0, double a3 = 0) {
    bytes d(64, 0);
    const double v[6] = {sx, sy, 1.5, a1, a2, a3};
    std::memcpy(d.data(), v, sizeof v);
    put32(d, 48, master);
    return d;
}

// A master: the name's size, the member count, the name, the member ids.
bytes master_body(const char* name, const std::vector<int32_t>& members) {
    // The size counts the closing zero, so an empty name still takes one byte. No padding follows
    // the name: "DOOR" has size 5, occupies bytes 8 to 12, and the first member id starts at the
    // odd offset 13.
    const int16_t size = static_cast<int16_t>(std::strlen(name) + 1);
    bytes d(8, 0);
    put16(d, 4, size);
    put16(d, 6, static_cast<int16_t>(members.size()));
    add_bytes(d, name, static_cast<size_t>(size));
    for (const int32_t m : members) add32(d, m);
    return d;
}

// Stored codes differ from reported ones, and the rows cover each mapping used here. Horizontal 3,
// 4, 5 become 2, 0, 1; vertical 1, 2, 3 become 4, 3, 2, which is 5 minus the stored value; the
// slant is reported relative to 45, so 30 becomes -15 and 60 becomes 15.
TEST_F(QueryKinds, TextsReadInInterfaceUnits) {
    struct Case {
        int16_t angle, width, hjus, vjus, slant;
        double rotation, factor;
        int16_t want_h, want_v, want_slant;
    } cases[] = {
        {3300, 100, 3, 1, 30, 330.0, 1.0, 2, 4, -15},
        {0, 250, 4, 2, 45, 0.0, 2.5, 0, 3, 0},
        {900, 50, 5, 3, 60, 90.0, 0.5, 1, 2, 15},
    };
    for (const Case& c : cases) {
        const bytes body = text_body(120, c.angle, c.width, c.hjus, c.vjus, c.slant, "Korvelin");
        const object_id id = add_undrawn(KIND_TEXT, 10, 20, body);
        ASSERT_GT(id, 0);
        int16_t kind = 0, layer = 0;
        ASSERT_EQ(KroObjType(id, &kind, &layer), KRO_OK);
        EXPECT_EQ(kind, KRO_TEXT);
        KRO_TEXT_BUFFER b{};
        ASSERT_EQ(KroObjInfo(id, &b), KRO_OK);
        EXPECT_EQ(b.seg_id, id);
        EXPECT_EQ(b.height, 120);
        EXPECT_EQ(b.char_sp, 7);
        EXPECT_DOUBLE_EQ(b.rotation, c.rotation);
        EXPECT_DOUBLE_EQ(b.width_factor, c.factor);
        EXPECT_EQ(b.hjus, c.want_h);
        EXPECT_EQ(b.vjus, c.want_v);
        EXPECT_EQ(b.slant, c.want_slant);
        EXPECT_EQ(b.font, 0);
        EXPECT_STREQ(b.string, "Korvelin");
        EXPECT_EQ(b.length, 9);
        EXPECT_EQ(b.position.x, 10);
    }
}

// Builds from the bottom up: a line and a node, then two masters that list them, then instances
// that name the masters. The symbol's name is not in the instance's own bytes; the query has to
// follow the master id to find it.
TEST_F(QueryKinds, InstancesAndTheirMasters) {
    const object_id a = add_line(0, 0, 0, 10, 10);
    const object_id b = add_node(0, 5, 5);
    const bytes named = master_body("DOOR", {a, b});
    const object_id master = add_object(KIND_MASTER, 0, 2000, 0, 0, named.data(), static_cast<int>(named.size()));
    const bytes group = master_body("", {a});
    const object_id group_master = add_object(KIND_MASTER, 0, 1000, 0, 0, group.data(), static_cast<int>(group.size()));

    const bytes sym = instance_body(master, 2.0, 3.0, 45.0);
    const object_id symbol = add_object(KIND_SYMBOL, 4, 0, 100, 200, sym.data(), static_cast<int>(sym.size()));
    const bytes grp = instance_body(group_master, 1.0, 1.0, 10.0);
    const object_id grouped = add_object(KIND_GROUP, 4, 0, 0, 0, grp.data(), static_cast<int>(grp.size()));
    const bytes sym3 = instance_body(master, 1.0, 2.0, 10.0, 20.0, 30.0);
    // The trailing 3 is the z coordinate, checked below as position.z; the flat instances leave
    // that argument out.
    const object_id symbol3 =
        add_object(KIND_SYMBOL_3D, 4, 0, 1, 2, sym3.data(), static_cast<int>(sym3.size()), 3);

    KRO_SYM_GRP_BUFFER s{};
    ASSERT_EQ(KroObjInfo(symbol, &s), KRO_OK);
    EXPECT_DOUBLE_EQ(s.scale_x, 2.0);
    EXPECT_DOUBLE_EQ(s.scale_y, 3.0);
    EXPECT_DOUBLE_EQ(s.rotation, 45.0);
    EXPECT_EQ(s.master_sgid, master);
    EXPECT_STREQ(s.symbol_name, "DOOR");
    // Here the closing zero is not counted: the master stores size 5 for "DOOR" and the query
    // reports 4, unlike the length of a text object.
    EXPECT_EQ(s.name_length, 4);
    KRO_SYM_GRP_BUFFER g{};
    // Filling the buffer with 0x55 first proves that the query itself writes the zero length and
    // the empty name; a zeroed buffer would pass even if it left both alone.
    std::memset(&g, 0x55, sizeof g);
    ASSERT_EQ(KroObjInfo(grouped, &g), KRO_OK);
    EXPECT_EQ(g.master_sgid, group_master);
    EXPECT_EQ(g.name_length, 0);
    EXPECT_EQ(g.symbol_name[0], '\0');
    KRO_3DSYM_GRP_BUFFER s3{};
    ASSERT_EQ(KroObjInfo(symbol3, &s3), KRO_OK);
    EXPECT_DOUBLE_EQ(s3.scale_z, 1.5);
    EXPECT_DOUBLE_EQ(s3.rotation_z, 30.0);
    EXPECT_EQ(s3.position.z, 3);
    EXPECT_STREQ(s3.symbol_name, "DOOR");

    KRO_MASTER_DEFN_BUFFER m{};
    ASSERT_EQ(KroObjInfo(master, &m), KRO_OK);
    EXPECT_EQ(m.member_count, 2);
    EXPECT_STREQ(m.name, "DOOR");
    EXPECT_EQ(m.name_length, 4);
    int32_t ids[2];
    // Copying the bytes avoids reading the ids in place through an int32_t pointer, which would
    // require them to be aligned.
    std::memcpy(ids, m.members, sizeof ids);
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);
    int32_t member = -1;
    // Members are numbered from 0, so with the two members a and b, number 1 is b and number 2 is
    // already out of range.
    EXPECT_EQ(KroObjInfoMaster(master, 1, &member), KRO_OK);
    EXPECT_EQ(member, b);
    // Puts the marker back, so that the last check can show that none of the three refused calls
    // wrote a member.
    member = -1;
    EXPECT_EQ(KroObjInfoMaster(master, 2, &member), KRO_ERROR);  // n = member count
    EXPECT_EQ(KroObjInfoMaster(master, -1, &member), KRO_ERROR);
    EXPECT_EQ(KroObjInfoMaster(symbol, 0, &member), KRO_ERROR);  // not a master
    EXPECT_EQ(member, -1);
}

// A TrueType frame: subtype 5, 0, width, height, two kept words, justifications, the
// length and the text.
bytes frame_of(const std::string& text, int16_t hjus, int16_t vjus) {
    // Width, height and the two kept words stay zero. Unlike the stroke text, no closing zero is
    // added: the length at offset 24 alone says where the text ends.
    bytes d(28, 0);
    put16(d, 0, 5);
    put16(d, 20, hjus);
    put16(d, 22, vjus);
    put32(d, 24, static_cast<int32_t>(text.size()));
    add_bytes(d, text.data(), text.size());
    return d;
}

// A TrueType text comes back in one of two ways: a short one in the string field with strhdl 0, a
// long one with string empty and strhdl naming a global memory block. The test covers both, then
// who has to free the block in the native and in the macro form.
TEST_F(QueryKinds, TrueTypeTextsShortAndLong) {
    ASSERT_NE(install(), nullptr);
    const bytes small = frame_of("{\\rtf1 Hello}", 1, 2);
    const object_id short_frame = aux_create_object("CADAUX", small.data(), static_cast<int32_t>(small.size()), 0, 10);
    const object_id short_text = add_aux_instance(KIND_AUX, 50, 60, 0, aux_instance(short_frame, 2.0, 2.0));
    const std::string long_text(5000, 'x');
    const bytes big = frame_of(long_text, 0, 0);
    const object_id long_frame = aux_create_object("CADAUX", big.data(), static_cast<int32_t>(big.size()), 0, 10);
    const object_id long_one = add_aux_instance(KIND_AUX, 0, 0, 0, aux_instance(long_frame));

    int16_t kind = 0, layer = 0;
    ASSERT_EQ(KroObjType(short_text, &kind, &layer), KRO_OK);
    EXPECT_EQ(kind, KRO_TRUETYPE);
    auto b = std::make_unique<KRO_TRUETYPE_BUFFER>();
    ASSERT_EQ(KroObjInfo(short_text, b.get()), KRO_OK);
    EXPECT_STREQ(b->string, "{\\rtf1 Hello}");
    EXPECT_EQ(b->strhdl, 0);
    EXPECT_EQ(b->hjus, 1);
    EXPECT_EQ(b->vjus, 2);
    EXPECT_DOUBLE_EQ(b->scale_x, 2.0);
    EXPECT_EQ(b->position.x, 50);

    // A native caller owns the block of a long text and frees it.
    *b = {};
    ASSERT_EQ(KroObjInfo(long_one, b.get()), KRO_OK);
    EXPECT_EQ(b->string[0], '\0');
    ASSERT_NE(b->strhdl, 0);
    const HGLOBAL block(static_cast<uint32_t>(b->strhdl));
    // The block is one byte larger than the text, 5001 for 5000 characters, which leaves room for
    // the closing zero that the std::string made from it below relies on.
    ASSERT_EQ(GlobalSize(block), long_text.size() + 1);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(block))), long_text);
    GlobalUnlock(block);
    // GlobalFree returns null on success, so this also shows that the caller really owned the
    // block. The lock has to be released before it.
    EXPECT_EQ(GlobalFree(block), HGLOBAL(nullptr));

    // A macro cannot free one: the interface keeps the block of the last long text and
    // frees it when it makes the next, so repeated calls hold one block at most.
    ASSERT_EQ(macro_obj_info(long_one, b.get()), KRO_OK);
    const HGLOBAL first(static_cast<uint32_t>(b->strhdl));
    ASSERT_NE(GlobalSize(first), 0u);
    ASSERT_EQ(macro_obj_info(long_one, b.get()), KRO_OK);
    const HGLOBAL second(static_cast<uint32_t>(b->strhdl));
    // The old handle is only asked for its size, never locked: a size of 0 is how the test sees
    // that its block is gone.
    EXPECT_EQ(GlobalSize(first), 0u);  // freed
    EXPECT_EQ(GlobalSize(second), long_text.size() + 1);
    macro_obj_info_release();
    EXPECT_EQ(GlobalSize(second), 0u);

    // Macros call the query by its ordinal, which names that macro form.
    Dl_info where{};
    // dladdr reports the path of the library that holds KroObjInfo, so the test loads that same
    // library without having its file name written here. It returns 0 on failure, unlike most
    // calls in this test.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&KroObjInfo), &where), 0);
    HMODULE brim = LoadLibrary(where.dli_fname);
    ASSERT_NE(brim, HMODULE(nullptr));
    // Ordinal and name must lead to different functions: 281 gives the form that keeps the block
    // for the caller, the name gives the form that hands it over. Swapping them would leak blocks
    // in macros or free them twice in native callers.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(brim, MAKEINTRESOURCE(281))), reinterpret_cast<void*>(&macro_obj_info));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(brim, "KroObjInfo")), reinterpret_cast<void*>(&KroObjInfo));
    FreeLibrary(brim);
}

// Two ellipses share their axes and differ only in start and end. The query is expected to turn
// the stored points into angles around the centre, counted from the first axis: (100, 150) lies at
// 90 degrees and (200, 100) at 0.
TEST_F(QueryKinds, EllipsesFollowTheRegisteredBuffer) {
    // Centre (100, 100), first axis to (200, 100), second to (100, 150); drawn from the
    // top of the second axis to the end of the first.
    ellipse_data e{{200, 100, 0}, {100, 150, 0}, {100, 150, 0}, {200, 100, 0}};
    uint8_t body[sizeof(ellipse_data)];
    ellipse_data_write(e, body);
    const object_id part = add_object(KIND_ELLIPSE, 6, 0, 100, 100, body, sizeof body);
    // Equal start and end points mean the full ellipse. The query reports that as 0 to 360, so it
    // cannot be mistaken for an arc of no length.
    e.start[0] = e.end[0] = 200;
    e.start[1] = e.end[1] = 100;
    ellipse_data_write(e, body);
    const object_id whole = add_object(KIND_ELLIPSE, 6, 0, 100, 100, body, sizeof body);

    int16_t kind = 0, layer = 0;
    ASSERT_EQ(KroObjType(part, &kind, &layer), KRO_OK);
    EXPECT_EQ(kind, 19);
    KRO_ELLIPSE_BUFFER b{};
    ASSERT_EQ(KroObjInfo(part, &b), KRO_OK);
    EXPECT_EQ(b.seg_id, part);
    EXPECT_EQ(b.point_1.x, 100);
    EXPECT_EQ(b.point_1.y, 100);
    EXPECT_EQ(b.point_2.x, 200);
    EXPECT_EQ(b.point_2.y, 100);
    EXPECT_EQ(b.point_3.x, 100);
    EXPECT_EQ(b.point_3.y, 150);
    EXPECT_EQ(b.build_via, KRO_ELLIPSE_CTRMAJ);
    EXPECT_EQ(b.layer, 6);
    EXPECT_NEAR(b.start_angle, 90.0, 1e-9);
    EXPECT_NEAR(b.end_angle, 0.0, 1e-9);
    ASSERT_EQ(KroObjInfo(whole, &b), KRO_OK);
    EXPECT_DOUBLE_EQ(b.start_angle, 0.0);
    EXPECT_DOUBLE_EQ(b.end_angle, 360.0);
}

TEST_F(QueryKinds, ThreeDimensionalKindsAndAssociativeObjects) {
    // Three points give an element count of 2, because the first vertex is the start and only the
    // further ones are counted.
    const object_id line3 = add_lineset(2, {{0, 0}, {10, 0}, {10, 10}}, KIND_LINESET_3D);
    const object_id node3 = add_object(KIND_NODE_3D, 2, 0, 4, 5, nullptr, 0, 6);
    // An associative body: size, aux record id, list handle, type.
    bytes assoc(16, 0);
    // The list handle at offset 8 stays zero. The aux record id at offset 4 is what the query
    // returns in master_sgid.
    put32(assoc, 0, 240);
    put32(assoc, 4, 123000009);
    put16(assoc, 12, 3);
    const object_id dim = add_object(KIND_ASSOC, 2, 0, 0, 0, assoc.data(), static_cast<int>(assoc.size()));

    KRO_3DLINESET_BUFFER l{};
    ASSERT_EQ(KroObjInfo(line3, &l), KRO_OK);
    EXPECT_EQ(l.number_of_elements, 2);
    EXPECT_EQ(l.extents.ext_x2, 10);
    EXPECT_EQ(l.extents.ext_y2, 10);
    KRO_3DNODE_BUFFER n{};
    ASSERT_EQ(KroObjInfo(node3, &n), KRO_OK);
    EXPECT_EQ(n.position.z, 6);
    KRO_ASSOCDIMENSION_BUFFER a{};
    ASSERT_EQ(KroObjInfo(dim, &a), KRO_OK);
    EXPECT_EQ(a.datasize, 240);
    EXPECT_EQ(a.master_sgid, 123000009);
    EXPECT_EQ(a.type, 3);
}

// Vertices are numbered from 0 up to and including the further-vertex count, so a line set of
// three points accepts 0, 1 and 2. The flag tells the start (1) from a drawn vertex (2). Each
// reader also has to refuse the kinds it does not serve.
TEST_F(QueryKinds, VertexReaders) {
    const object_id line = add_lineset(1, {{0, 0}, {10, 0}, {10, 10}});
    const object_id line3 = add_lineset(1, {{0, 0}, {5, 5}}, KIND_LINESET_3D);
    const object_id node = add_node(1, 1, 1);
    KRO_DD_POINT p{-1, -1};
    int16_t flag = 0;
    EXPECT_EQ(KroGetLinexy(line, 2, &p, &flag), KRO_OK);  // n = further-vertex count: the last
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(KroGetLinexy(line, 0, &p, &flag), KRO_OK);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(flag, 1);
    p = {-1, -1};
    EXPECT_EQ(KroGetLinexy(line, 3, &p, &flag), KRO_ERROR);  // one past
    EXPECT_EQ(p.x, -1);                                      // untouched
    EXPECT_EQ(KroGetLinexy(line, -1, &p, &flag), KRO_ERROR);
    EXPECT_EQ(KroGetLinexy(line3, 0, &p, &flag), KRO_ERROR);  // 3D: not for this reader
    EXPECT_EQ(KroGetLinexy(node, 0, &p, &flag), KRO_ERROR);
    const object_id gone = add_lineset(1, {{0, 0}, {10, 0}});
    ASSERT_EQ(KroEditDelete(gone), KRO_OK);
    EXPECT_EQ(KroGetLinexy(gone, 0, &p, &flag), KRO_ERROR);  // deleted
    // The null point is harmless only because a deleted object is refused before anything is
    // written.
    EXPECT_EQ(KroGet3DLinexyz(gone, 0, nullptr, &flag), KRO_ERROR);
    EXPECT_EQ(KroGetLinexy(77 * 1000000 + 5, 0, &p, &flag), KRO_ERROR);  // no such object
    EXPECT_EQ(KroObjInfoxy(&p, &flag, 0, nullptr), KRO_ERROR);
    const int32_t id = line;
    // This form takes the vertex number before the id, and the id by pointer; a null pointer was
    // refused just above. Vertex 1 of the line is (10, 0).
    EXPECT_EQ(KroObjInfoxy(&p, &flag, 1, &id), KRO_OK);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 0);

    KRO_DDD_POINT q{};
    EXPECT_EQ(KroGet3DLinexyz(line3, 1, &q, &flag), KRO_OK);
    EXPECT_EQ(q.x, 5);
    EXPECT_EQ(KroGet3DLinexyz(line, 2, &q, &flag), KRO_OK);  // 2D line sets too
    EXPECT_EQ(q.y, 10);
    const int32_t id3 = line3;
    EXPECT_EQ(KroObjInfoxyz(&q, &flag, 2, &id3), KRO_ERROR);
    EXPECT_EQ(KroGetFacexyz(line3, 0, &q, &flag), KRO_ERROR);

    // A face of three vertices through the builders.
    app->mode_3d = 1;
    const KRO_DDD_POINT f1{0, 0, 0}, f2{100, 0, 0}, f3{100, 100, 5};
    ASSERT_EQ(KroObjStart3Dface(&f1, &f2, KRO_DRAWTO, 1, 0, 0, 3), KRO_OK);
    ASSERT_EQ(KroObjAddto3Dface(&f3, KRO_DRAWTO), KRO_OK);
    // Ending the face yields its id, which the queries need; until then the three vertices belong
    // to the object being built.
    const int32_t face = KroObjEnd3Dface(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE),
                                         static_cast<int16_t>(KRO_OBJECT_COLOR));
    ASSERT_GT(face, 0);
    KRO_3DFACE_BUFFER fb{};
    ASSERT_EQ(KroObjInfo(face, &fb), KRO_OK);
    EXPECT_EQ(fb.vertex_count, 3);
    EXPECT_EQ(KroGetFacexyz(face, 2, &q, &flag), KRO_OK);
    EXPECT_EQ(q.x, 100);
    EXPECT_EQ(q.z, 5);
    EXPECT_EQ(KroGetFacexyz(face, 3, &q, &flag), KRO_ERROR);
    const int32_t fid = face;
    EXPECT_EQ(KroObjInfoFacexyz(&q, &flag, 0, &fid), KRO_OK);
    EXPECT_EQ(q.x, 0);
    app->mode_3d = 0;
}

// KRO_NULLID asks about the line set still being built, so the query has to come between
// KroObjStartline and KroObjEndline. The extents cover every vertex, with top as the larger y:
// from (0, 0), (40, 30) and (-20, 90) come left -20, right 40, bottom 0 and top 90.
TEST_F(QueryKinds, TheLineSetUnderConstructionIsMeasuredFirst) {
    const KRO_DD_POINT a{0, 0}, b{40, 30}, c{-20, 90};
    ASSERT_EQ(KroObjStartline(&a, 6, 0, 0, 2), KRO_OK);
    ASSERT_EQ(KroObjAddtoline(&b, KRO_DRAWTO), KRO_OK);
    ASSERT_EQ(KroObjAddtoline(&c, KRO_DRAWTO), KRO_OK);
    KRO_LINESET_BUFFER l{};
    ASSERT_EQ(KroObjInfo(KRO_NULLID, &l), KRO_OK);
    EXPECT_EQ(l.number_of_elements, 2);
    EXPECT_EQ(l.extents.left, -20);
    EXPECT_EQ(l.extents.right, 40);
    EXPECT_EQ(l.extents.top, 90);
    EXPECT_EQ(l.extents.bottom, 0);
    KroObjEndline(static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_FALSE),
                  static_cast<int16_t>(KRO_OBJECT_COLOR));
}

}  // namespace
