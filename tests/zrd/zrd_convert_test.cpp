// Old records, pages and layer tables, built from the old layouts byte by byte.
#include "core/drawing_records.h"
#include "kr/transcript.h"
#include "store/ref_records.h"
#include "store/record_read.h"
#include "store/vertex_layout.h"
#include "zrd/zrd_convert.h"
#include "zrd_fixture.h"

namespace {

// Builds records, pages, layer tables and whole files in the old layouts byte by byte, runs them
// through the converters or the reader, and checks the current form that comes out. The first
// tests hand single records, pages and a layer table straight to the conversion functions. The
// later ones nest the builders: packed_record or old_record make records, records_of strings them
// together, and old_file wraps pages in a version's head and index for ZrdOldRead to load.
// old_file copies the current drawing's settings, so a drawing must be open before it is called,
// which is why loops that close all drawings open one again.
class ZrdConvert : public DrawingTest {};

// An old record: a 56- or 72-byte header and its data.
struct old_record {
    // The whole record, header and data, which a test may patch by offset before converting it.
    // The length word at 32 is computed once in the constructor, so a test that resizes the data
    // builds a new record instead.
    bytes b;
    // Any header length is accepted, so a test can build one the converter must refuse. Words 36
    // and 44 stay zero here and are set by the Headers test. The length at 32 covers header and
    // data together, while 42 holds the header alone: a 56-byte header with 4 data bytes gives 60
    // and 56.
    old_record(int header_length, int kind, const bytes& data) : b(static_cast<size_t>(header_length), 0) {
        put32(b, 0, 4711);                 // id
        put32(b, 4, -10);                  // extents
        put32(b, 8, -20);
        put32(b, 12, 30);
        put32(b, 16, 40);
        put32(b, 20, 1000);                // reference point
        put32(b, 24, 2000);
        put32(b, 28, 77);                  // linked object
        put16(b, 32, static_cast<int16_t>(header_length + data.size()));
        put16(b, 34, 5);                   // colour
        put16(b, 38, 0x1234);
        put16(b, 40, 0x0001);
        put16(b, 42, static_cast<int16_t>(header_length));
        put16(b, 46, static_cast<int16_t>(kind));
        put16(b, 48, 3);                   // weight
        put16(b, 50, 2);                   // style
        put16(b, 52, 0x0100);              // flags
        put16(b, 54, 0x5678);
        // Only the long header has room for heights. A 56-byte header ends at 56, so these two
        // writes would land outside the buffer.
        if (header_length == 72) {
            put32(b, 56, 300);             // reference z
            put32(b, 60, 350);             // z extent
        }
        b.insert(b.end(), data.begin(), data.end());
    }
};

// Converts the header alone with both lengths and checks where each old word ends up. A nonzero
// word 36 adds 0x20 to app_flags and a nonzero word 44 adds 0x40, whatever the value: 2 and 3 on
// top of the stored 0x0001 give 0x0061.
TEST_F(ZrdConvert, Headers) {
    struct header_case {
        int length;
        int16_t key, option;
        int16_t app_flags;
        int32_t z, pos_z;
    } cases[] = {
        {56, 0, 0, 0x0001, 0, 0},
        {56, 1, 0, 0x0021, 0, 0},
        {72, 0, 1, 0x0041, 350, 300},
        {72, 2, 3, 0x0061, 350, 300},
    };
    for (const header_case& c : cases) {
        old_record r(c.length, 3, bytes(4, 0));
        put16(r.b, 36, c.key);
        put16(r.b, 44, c.option);
        object_header h;
        ASSERT_EQ(oldrec_convert_header(r.b.data(), &h, 12, 2000), 0);
        EXPECT_EQ(h.segid, 4711);
        EXPECT_EQ(h.x1, -10);
        EXPECT_EQ(h.y2, 40);
        // Both z extents come from the single old value at 60, while pos_z comes from the one at
        // 56. A short header has neither, so all three become 0.
        EXPECT_EQ(h.z1, c.z);
        EXPECT_EQ(h.z2, c.z);
        EXPECT_EQ(h.pos_x, 1000);
        EXPECT_EQ(h.pos_y, 2000);
        EXPECT_EQ(h.pos_z, c.pos_z);
        EXPECT_EQ(h.attr_segid, 77);
        EXPECT_EQ(h.link, 0);
        EXPECT_EQ(h.type, 3);
        // The length is recomputed for the 72-byte current header whichever header came in, so 4
        // data bytes give 76. Rounding up to a multiple of 8 is not part of this step; it shows in
        // the lengths of whole converted records.
        EXPECT_EQ(h.bytecn, 4 + 72);
        EXPECT_EQ(h.flags, 0x0100);
        EXPECT_EQ(h.app_flags, c.app_flags);
        EXPECT_EQ(h.color, 5);
        EXPECT_EQ(h.style, 2);
        EXPECT_EQ(h.weight, 3);
        // Layer and page kind are not in the old header; they are the last two arguments of the
        // call.
        EXPECT_EQ(h.layer, 12);
        EXPECT_EQ(h.page_kind, 2000);
        EXPECT_EQ(h.spare1, 0x1234);
        EXPECT_EQ(h.spare2, 0x5678);
        EXPECT_EQ(h.spare3, 0);
    }
    // A header length of 60 is neither of the two known forms, so the converter returns -99 rather
    // than guess where the data starts.
    old_record bad(60, 3, {});
    object_header h;
    EXPECT_EQ(oldrec_convert_header(bad.b.data(), &h, 1, 0), -99);
}

// Code words: bits 14-15 the encoding, 12-13 the coordinates, 4-11 the pen.
uint16_t code(int encoding, int which, int pen) {
    // In the coordinate bits 1 means x, 2 means y and 3 both; an absolute vertex carries both with
    // these bits at 0. For example code(2, 1, 2) is 0x8000 + 0x1000 + 0x20 = 0x9020. Encodings 2
    // and 3 set the top bit, so callers cast to int16_t for add16.
    return static_cast<uint16_t>((encoding << 14) | (which << 12) | (pen << 4));
}

// Decodes a stream that mixes all four encodings. The count of 5 includes the reference point, so
// 4 vertices remain, each stored as an offset from that point rather than from the vertex before
// it.
TEST_F(ZrdConvert, LineSetVertexStreams) {
    bytes stream;
    add16(stream, 5);
    add16(stream, static_cast<int16_t>(code(0, 0, 1)));  // absolute: the reference point
    add32(stream, 1000);
    add32(stream, 2000);
    add16(stream, static_cast<int16_t>(code(1, 3, 2)));  // int32 deltas, both
    add32(stream, 100000);
    add32(stream, -5);
    add16(stream, static_cast<int16_t>(code(2, 1, 2)));  // int16 delta, x only
    add16(stream, -300);
    add16(stream, static_cast<int16_t>(code(3, 2, 1)));  // int8 delta, y only; a move
    stream.push_back(static_cast<uint8_t>(-7));
    add16(stream, static_cast<int16_t>(code(0, 0, 2)));  // absolute again
    add32(stream, 0);
    add32(stream, 0);
    stream.push_back(0xAB);  // bytes behind the vertices go along
    stream.push_back(0xCD);
    // The short header gives no height, so the converted vertices must all have a z offset of 0.
    old_record r(56, KIND_LINESET, stream);
    bytes out(512, 0);
    int length = 0;
    ASSERT_EQ(obj_convert_old_record(r.b.data(), static_cast<int>(r.b.size()), 3, 0, out.data(), 512, &length), 0);
    ASSERT_EQ(length % 8, 0);
    // This points into out, which is never resized, so after the later conversions into the same
    // buffer h shows the newest record.
    const auto* h = reinterpret_cast<const object_header*>(out.data());
    EXPECT_EQ(h->bytecn, length);
    vertex_layout v;
    ASSERT_TRUE(lineset_layout_of(h, &v));
    ASSERT_EQ(v.count, 4);
    ASSERT_NE(v.flags, nullptr);
    // The deltas add up along the stream before they are stored: 100000 - 300 = 99700, then -5 - 7
    // = -12. A coordinate a code word leaves out keeps its last value. The absolute (0, 0) becomes
    // (-1000, -2000) from the reference point (1000, 2000).
    const int32_t want[4][2] = {{100000, -5}, {99700, -5}, {99700, -12}, {-1000, -2000}};
    const int16_t pens[4] = {2, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        int32_t dx, dy, dz;
        vertex_offsets(v, i, &dx, &dy, &dz);
        EXPECT_EQ(dx, want[i][0]) << i;
        EXPECT_EQ(dy, want[i][1]) << i;
        EXPECT_EQ(dz, 0) << i;
        EXPECT_EQ(vertex_pen(v, i), pens[i]) << i;
    }
    const uint8_t* data = obj_data(h);
    // The flag bytes push the offsets back: 2 bytes count, 2 bytes flag size, 4 flag bytes and 4
    // times 12 bytes of offsets put the trailing bytes at 56.
    EXPECT_EQ(data[4 + 4 + 48], 0xAB);  // count, flag size, 4 flag bytes, 4 offsets
    EXPECT_EQ(data[4 + 4 + 48 + 1], 0xCD);

    // Without a move no flag bytes are kept; a stream cut short is refused.
    bytes plain;
    add16(plain, 2);
    add16(plain, static_cast<int16_t>(code(0, 0, 2)));
    add32(plain, 1000);
    add32(plain, 2000);
    add16(plain, static_cast<int16_t>(code(3, 3, 2)));
    plain.push_back(10);
    plain.push_back(20);
    old_record p(56, KIND_LINESET, plain);
    ASSERT_EQ(obj_convert_old_record(p.b.data(), static_cast<int>(p.b.size()), 3, 0, out.data(), 512, &length), 0);
    // The word behind the count is the size of the flag bytes; 0 here is what makes the layout
    // report no flags.
    EXPECT_EQ(read_i16(obj_data(h) + 2), 0);
    ASSERT_TRUE(lineset_layout_of(h, &v));
    EXPECT_EQ(v.flags, nullptr);
    int32_t dx, dy, dz;
    vertex_offsets(v, 0, &dx, &dy, &dz);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 20);
    // Drops the y delta of the last vertex. The record is rebuilt from the shorter stream, so its
    // length word matches its size and the refusal comes from decoding the vertices.
    plain.resize(plain.size() - 1);
    old_record cut(56, KIND_LINESET, plain);
    EXPECT_EQ(obj_convert_old_record(cut.b.data(), static_cast<int>(cut.b.size()), 3, 0, out.data(), 512, &length),
              -99);
}

// The old 40-byte body becomes 64 bytes: a z scale of 1.0 goes in between the y scale and the
// rotation, and two zero doubles follow the rotation. That moves the id from 24 to 48 and the last
// word from 36 to 60. All three instance kinds must convert alike.
TEST_F(ZrdConvert, InstancesWidenToTheCurrentBody) {
    bytes body(40 + 4, 0);
    const double sx = 2.5, sy = -1.5, rotation = 30.0;
    std::memcpy(body.data(), &sx, 8);
    std::memcpy(body.data() + 8, &sy, 8);
    std::memcpy(body.data() + 16, &rotation, 8);
    put32(body, 24, 123000045);  // the master's id
    put32(body, 36, 99);
    put32(body, 40, 0x01020304);  // behind the body
    for (int kind : {KIND_SYMBOL, KIND_GROUP, KIND_AUX}) {
        old_record r(56, kind, body);
        // Filled with 0xEE so that a field the converter leaves unwritten shows up, above all the
        // two doubles that must be 0.0.
        bytes out(256, 0xEE);
        int length = 0;
        ASSERT_EQ(obj_convert_old_record(r.b.data(), static_cast<int>(r.b.size()), 1, 0, out.data(), 256, &length), 0);
        const uint8_t* d = out.data() + 72;
        double v[6];
        std::memcpy(v, d, sizeof v);
        EXPECT_EQ(v[0], 2.5);
        EXPECT_EQ(v[1], -1.5);
        EXPECT_EQ(v[2], 1.0);
        EXPECT_EQ(v[3], 30.0);
        EXPECT_EQ(v[4], 0.0);
        EXPECT_EQ(v[5], 0.0);
        EXPECT_EQ(read_i32(d + 48), 123000045);
        EXPECT_EQ(read_i32(d + 60), 99);
        EXPECT_EQ(read_i32(d + 64), 0x01020304);
        // The 4 bytes behind the body take 8 because the total is rounded up to a multiple of 8:
        // 72 + 64 + 4 = 140 becomes 144.
        EXPECT_EQ(length, 72 + 64 + 8);
    }
    // 30 bytes cannot hold the fixed 40-byte body, so the record is refused instead of being read
    // past its end.
    old_record short_body(56, KIND_SYMBOL, bytes(30, 0));
    bytes out(256);
    int length = 0;
    EXPECT_EQ(obj_convert_old_record(short_body.b.data(), static_cast<int>(short_body.b.size()), 1, 0, out.data(), 256,
                                     &length),
              -99);
}

// Old 3D vertices are absolute {x, y, z, pen} in 16 bytes; they become offsets from the
// reference point, with pen bytes only when a vertex moves.
bytes vertex16(int32_t x, int32_t y, int32_t z, uint8_t pen) {
    // The pen sits at byte 12 and the last three bytes are zero filling.
    bytes v;
    add32(v, x);
    add32(v, y);
    add32(v, z);
    v.push_back(pen);
    v.resize(16, 0);
    return v;
}

// The two 3D kinds count differently: a line set's count leaves out the reference point, a face's
// count includes its first vertex. So 2 in the line set and 3 in the face both mean two stored
// vertices. The faces also have a longer head, 8 bytes against 4.
TEST_F(ZrdConvert, ThreeDLineSetsAndFacesAndOtherKinds) {
    bytes out(512);
    int length = 0;
    bytes line;
    add16(line, 2);  // vertices after the reference point
    add16(line, 0);
    for (const bytes& v : {vertex16(1100, 2000, 300, 2), vertex16(1100, 2500, 400, 1)}) add_bytes(line, v.data(), 16);
    // The long header is needed here, as it carries the reference z of 300 from which the vertex
    // heights are measured.
    old_record l(72, KIND_LINESET_3D, line);
    ASSERT_EQ(obj_convert_old_record(l.b.data(), static_cast<int>(l.b.size()), 1, 10000, out.data(), 512, &length), 0);
    const auto* h = reinterpret_cast<const object_header*>(out.data());
    vertex_layout v;
    ASSERT_TRUE(lineset_layout_of(h, &v));
    ASSERT_EQ(v.count, 2);
    ASSERT_NE(v.flags, nullptr);
    int32_t dx, dy, dz;
    vertex_offsets(v, 1, &dx, &dy, &dz);
    EXPECT_EQ(dx, 100);  // from the reference point (1000, 2000, 300)
    EXPECT_EQ(dy, 500);
    EXPECT_EQ(dz, 100);
    EXPECT_EQ(vertex_pen(v, 1), 1);

    bytes face;
    add16(face, 3);  // with the first vertex
    add16(face, 9);
    add16(face, 2);
    add16(face, 0);
    for (const bytes& f : {vertex16(1000, 2100, 300, 2), vertex16(900, 2000, 310, 2)}) add_bytes(face, f.data(), 16);
    old_record fr(72, KIND_FACE_3D, face);
    ASSERT_EQ(obj_convert_old_record(fr.b.data(), static_cast<int>(fr.b.size()), 1, 10000, out.data(), 512, &length), 0);
    ASSERT_TRUE(face3d_layout_of(h, &v));
    ASSERT_EQ(v.count, 2);
    // Both face vertices are drawn with pen 2, so no pen bytes are kept; in the line set above a
    // single pen of 1 was enough to keep them.
    EXPECT_EQ(v.flags, nullptr);
    vertex_offsets(v, 1, &dx, &dy, &dz);
    EXPECT_EQ(dx, -100);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(dz, 10);
    // The face's second word moves along unchanged and sits where a line set keeps its flag size,
    // so the two kinds need their own layout functions.
    EXPECT_EQ(read_i16(obj_data(h) + 2), 9);
    // Vertices past the record are refused.
    old_record cut(72, KIND_FACE_3D, bytes(face.begin(), face.end() - 4));
    // Only the pen and the filling of the last vertex are missing and its coordinates are
    // complete, yet the record is refused: a vertex counts only with its full 16 bytes.
    EXPECT_EQ(obj_convert_old_record(cut.b.data(), static_cast<int>(cut.b.size()), 1, 10000, out.data(), 512, &length),
              -99);

    // A kind without a layout of its own has its data copied as it stands behind the wider header:
    // 72 + 4 = 76, rounded up to 80.
    old_record circle(56, KIND_CIRCLE, {7, 0, 0, 0});
    ASSERT_EQ(obj_convert_old_record(circle.b.data(), static_cast<int>(circle.b.size()), 1, 0, out.data(), 256, &length),
              0);
    EXPECT_EQ(length, 80);
    EXPECT_EQ(read_i32(out.data() + 72), 7);
    // A record longer than what was given, or than the room for it.
    EXPECT_EQ(obj_convert_old_record(circle.b.data(), 50, 1, 0, out.data(), 256, &length), -99);
    // The room is checked against the converted length of 80, so 40 bytes are too few.
    EXPECT_EQ(obj_convert_old_record(circle.b.data(), static_cast<int>(circle.b.size()), 1, 0, out.data(), 40, &length),
              -99);
}

// A page goes through two steps: the check for its version corrects attributes in place and
// returns the free bytes, then oldpage_convert_records rewrites the records into a current page.
// The first record gets a weight, style and colour out of range so that the two checks can be told
// apart.
TEST_F(ZrdConvert, OldPages) {
    bytes page(kOldPageBytes, 0);
    old_record a(56, KIND_CIRCLE, {1, 0, 0, 0});
    put16(a.b, 48, 200);  // weight
    put16(a.b, 50, 12);   // style
    put16(a.b, 34, 40);   // colour
    old_record b(56, KIND_NODE, {});
    std::memcpy(page.data(), a.b.data(), a.b.size());
    std::memcpy(page.data() + a.b.size(), b.b.data(), b.b.size());
    const int used = static_cast<int>(a.b.size() + b.b.size());

    // Version 500 takes styles 0-7 and colours 0-15; 510 to 700 styles 0-15 and colours
    // 0-255.
    bytes v500 = page;
    // The check changes the page it is given, so each version works on its own copy. Here weight
    // 200 and style 12 fall back to 0 and colour 40 to 1; the later check below resets only the
    // weight.
    EXPECT_EQ(oldpage_check_v500(500, v500.data(), used), kOldPageBytes - used);
    EXPECT_EQ(read_i16(v500.data() + 48), 0);
    EXPECT_EQ(read_i16(v500.data() + 50), 0);
    EXPECT_EQ(read_i16(v500.data() + 34), 1);
    bytes v600 = page;
    EXPECT_EQ(oldpage_check_v600(v600.data(), used), kOldPageBytes - used);
    EXPECT_EQ(read_i16(v600.data() + 48), 0);
    EXPECT_EQ(read_i16(v600.data() + 50), 12);
    EXPECT_EQ(read_i16(v600.data() + 34), 40);
    // A used length that cannot be right makes the check report the whole page as free, meaning no
    // record on it can be kept.
    for (int bad_used : {0, -1, 2049}) {
        EXPECT_EQ(oldpage_check_v500(500, v500.data(), bad_used), kOldPageBytes);
        EXPECT_EQ(oldpage_check_v600(v600.data(), bad_used), kOldPageBytes);
    }
    bytes broken = page;
    // The first record now claims 3000 bytes, more than the page holds. The records form a chain
    // by their lengths, so the one behind it cannot be found either and the whole page is given
    // up.
    put16(broken, 32, 3000);
    EXPECT_EQ(oldpage_check_v600(broken.data(), used), kOldPageBytes);

    bytes out(kPageMaxBytes);
    int out_used = 0, count = 0;
    ASSERT_EQ(oldpage_convert_records(v600.data(), used, 4, 0, out.data(), kPageMaxBytes, &out_used, &count), 0);
    EXPECT_EQ(count, 2);
    // The 60-byte circle grows to 76 and is rounded up to 80; the bare 56-byte node becomes a bare
    // 72-byte header.
    EXPECT_EQ(out_used, 80 + 72);
    // page_check takes its used length and count through pointers, so it gets copies; checked
    // starts at 0 and must come back as the 2 records the conversion reported.
    int16_t checked_used = static_cast<int16_t>(out_used), checked = 0;
    EXPECT_EQ(page_check(out.data(), &checked_used, &checked), 0);
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(reinterpret_cast<object_header*>(out.data())->layer, 4);
}

// Each 36-byte entry holds a 20-byte name, then colour, selectable and visible as words at 20, 22
// and 24, and base and top at 28 and 32. Odd layers are visible, even ones hidden.
TEST_F(ZrdConvert, OldLayerTable) {
    bytes old(kOldLayerEntryBytes * kOldLayerCount, 0);
    for (int i = 0; i < kOldLayerCount; ++i) {
        uint8_t* e = old.data() + kOldLayerEntryBytes * i;
        std::snprintf(reinterpret_cast<char*>(e), 20, "OLD%d", i);
        put16(old, kOldLayerEntryBytes * i + 20, static_cast<int16_t>(i % 16));
        put16(old, kOldLayerEntryBytes * i + 22, 1);
        put16(old, kOldLayerEntryBytes * i + 24, static_cast<int16_t>(i % 2));
        put32(old, kOldLayerEntryBytes * i + 28, -i);
        put32(old, kOldLayerEntryBytes * i + 32, i * 10);
    }
    // Nineteen characters fill the old field up to its last byte, which is still zero and ends the
    // name.
    std::memcpy(old.data() + kOldLayerEntryBytes * 9, "A NAME OF NINETEEN!", 19);
    // Set beforehand to show that the conversion replaces the whole entry: the old table has no
    // lock, so this must come back as 0. Style and weight have no old value either and become -1.
    cur_krd->layers[5].locked = 1;
    zrd_convert_layers(old.data(), cur_krd);
    const layer_entry& e = cur_krd->layers[5];
    EXPECT_EQ(e.color, 5);
    EXPECT_EQ(e.selectable, 1);
    EXPECT_EQ(e.visible, 1);
    EXPECT_EQ(e.base, -5);
    EXPECT_EQ(e.top, 50);
    EXPECT_EQ(e.style, -1);
    EXPECT_EQ(e.weight, -1);
    EXPECT_EQ(e.locked, 0);
    EXPECT_EQ(e.reserved0, 0);
    EXPECT_STREQ(cur_krd->layer_names[5], "OLD5");
    EXPECT_STREQ(cur_krd->layer_names[9], "A NAME OF NINETE");  // cut to 16
    EXPECT_EQ(cur_krd->layers[8].visible, 0);
}

}  // namespace

// ---- Whole old files through the reader ------------------------------------------------------

namespace {

// A packed record of a file before version 500: the 42-byte header (62 with z), data
// behind.
bytes packed_record(int32_t id, int kind, const bytes& data, bool with_z = false) {
    // This form stores no header length; the mark above the kind in the word at 36 tells a reader
    // which header it has. The extents at 4 to 19 stay zero. Weight and style share the word at
    // 38, so weight 2 and style 3 are stored as 0x0302.
    const int header = with_z ? 62 : 42;
    bytes b(static_cast<size_t>(header), 0);
    put32(b, 0, id);
    put32(b, 20, 1000);  // reference point
    put32(b, 24, 2000);
    put16(b, 32, static_cast<int16_t>(header + data.size()));
    put16(b, 34, 4);                                                      // colour
    put16(b, 36, static_cast<int16_t>(kind | (with_z ? 0x0200 : 0)));     // kind and form mark
    put16(b, 38, static_cast<int16_t>(2 | (3 << 8)));                     // weight 2, style 3
    if (with_z) put32(b, 42, 77);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The page's place in the list is its page number, so an emptied page must stay in it to keep the
// ids of later pages right. The class word is a sum: 2 is an ordinary page on layer 2, 2000 a
// symbol page on layer 0. At most 2048 bytes of records fit.
struct old_page {
    int16_t class_word;  // page kind + layer
    bytes used;          // the page's records; none: an emptied page
};

// A drawing file of an old version, laid out as that version keeps it: 256 layers named
// "L<n>" (layer 3 hidden), the active layer 7 in the settings, the given counters and
// pages, and the pages' index behind them.
bytes old_file(int version, const std::vector<old_page>& pages, int32_t id_counter) {
    // Each branch fills the head as its versions lay it out and leaves two offsets: where the
    // pages start and where the position of the page index has to be written. The code behind the
    // branches is shared: it appends the pages, then fills in that position and appends the index.
    const int page_size = 2048;
    bytes settings(kOldSettingsBytes, 0);
    // Only the first 2678 bytes come from the open drawing. What follows stays zero, which leaves
    // the reference slots behind them empty until a test fills them.
    std::memcpy(settings.data(), cur_settings, 2678);
    put16(settings, 2392, 7);
    auto text_head = [&](bytes& f) {
        const std::string text = "M Q R, Inc.                 \r\nKORVELIN drawing file version";
        std::memcpy(f.data(), text.data(), text.size());
        f[319] = 0x1A;
        put32(f, 320, kZrdVersionBase + version);
    };
    // The same 36-byte entry as in the layer table test: colour at 20, selectable at 22, visible
    // at 24.
    auto layer36 = [&](bytes& f, size_t at) {
        for (int i = 0; i < 256; ++i) {
            const size_t e = at + 36 * static_cast<size_t>(i);
            std::snprintf(reinterpret_cast<char*>(f.data() + e), 20, "L%d", i);
            put16(f, e + 20, static_cast<int16_t>(i % 16));
            put16(f, e + 22, 1);
            put16(f, e + 24, i == 3 ? 0 : 1);
        }
    };
    bytes f;
    int64_t page_start = 0, index_place = 0;
    const int highest = static_cast<int>(pages.size()) - 1;
    if (version < 400) {
        // The head is packed without gaps, so these numbers depend on each other. For version 200,
        // 424 + 1128 + 256 * 12 = 4624 is the trail, the index position sits 40 further at 4664,
        // and the first page follows at 4668. Changing one length shifts all that comes behind it.
        const int entry = version == 200 ? 12 : version == 300 ? 22 : 30;
        const int length = version == 200 ? 1128 : 2838;
        page_start = version == 200 ? 4668 : version == 300 ? 8938 : 10986;
        f.assign(static_cast<size_t>(page_start), 0);
        text_head(f);
        put16(f, 324, page_size);
        put16(f, 422, static_cast<int16_t>(length));
        std::memcpy(f.data() + 424, settings.data(), static_cast<size_t>(length));
        const size_t layers = 424 + static_cast<size_t>(length);
        for (int i = 0; i < 256; ++i) {
            const size_t e = layers + static_cast<size_t>(entry) * i;
            std::snprintf(reinterpret_cast<char*>(f.data() + e), 8, "L%d", i);
            // Bit 1 means shown and bit 2 selectable, so 2 hides layer 3 and leaves it selectable.
            put16(f, e + 8, static_cast<int16_t>(i == 3 ? 2 : 3));  // shown, selectable
            // The 12-byte entry has only a single byte for the colour and no base; the longer ones
            // use a word and put the base at 14.
            if (entry == 12) {
                f[e + 10] = static_cast<uint8_t>(i % 16);
            } else {
                put16(f, e + 10, static_cast<int16_t>(i % 16));
                put32(f, e + 14, -i);  // base
            }
        }
        const size_t trail = layers + 256 * static_cast<size_t>(entry);
        put32(f, trail, highest);
        put32(f, trail + 4, id_counter);
        index_place = trail + 40;
    } else if (version < 500) {
        // From here on the settings start at 488 with no length word before them, and the highest
        // page and the id counter have moved to the front, at 328 and 332. The layers are still
        // the 22-byte entries with flag bits.
        page_start = kOldHead400;
        f.assign(static_cast<size_t>(page_start), 0);
        text_head(f);
        put16(f, 324, page_size);
        put32(f, 328, highest);
        put32(f, 332, id_counter);
        std::memcpy(f.data() + 488, settings.data(), settings.size());
        for (int i = 0; i < 256; ++i) {
            const size_t e = 5121 + 22 * static_cast<size_t>(i);
            std::snprintf(reinterpret_cast<char*>(f.data() + e), 8, "L%d", i);
            put16(f, e + 8, static_cast<int16_t>(i == 3 ? 2 : 3));
            put16(f, e + 10, static_cast<int16_t>(i % 16));
            put32(f, e + 14, -i);
        }
        index_place = 12777;
    } else if (version == 500) {
        // The places of version 400 with the 36-byte layer entries, which move the index position
        // back to 14906. No page size is written from this version on.
        page_start = kOldHead500;
        f.assign(static_cast<size_t>(page_start), 0);
        text_head(f);
        put32(f, 328, highest);
        put32(f, 332, id_counter);
        std::memcpy(f.data() + 488, settings.data(), settings.size());
        layer36(f, 5121);
        index_place = 14906;
    } else {
        // 700 puts its first page where the section table says: a little further here.
        page_start = version == 700 ? kOldHead700 + 64 : kOldHead510;
        f.assign(static_cast<size_t>(page_start), 0);
        text_head(f);
        // Writes entry k of the section table at 328: 16 bytes each, of which the offset and the
        // size are filled in.
        auto entry = [&](int k, int32_t offset, int32_t size) {
            put32(f, 328 + 16 * k, offset);
            put32(f, 332 + 16 * k, size);
        };
        entry(1, 680, kOldSettingsBytes);
        entry(2, 5313, 256 * 36);
        if (version == 700) {
            entry(3, 14529, 768);
            // The palette follows the layers directly, 5313 + 256 * 36 = 14529, with three bytes a
            // colour. Only the first of the three is set, to the colour's own number, so
            // palette[200][0] must read 200.
            for (int c = 0; c < 256; ++c) f[14529 + 3 * c] = static_cast<uint8_t>(c);
            entry(4, static_cast<int32_t>(page_start), 0);
        }
        put32(f, 520, highest);
        put32(f, 524, id_counter);
        std::memcpy(f.data() + 680, settings.data(), settings.size());
        layer36(f, 5313);
        // This is the offset field of section 5, at 408, so the index is found through the section
        // table like the other sections.
        index_place = 328 + 16 * 5;
    }
    bytes index;
    // Pages are padded to their full size, so page n starts at page_start + 2048 * n. Each index
    // entry is the class word and the free bytes; an emptied page has all 2048 free.
    for (const old_page& p : pages) {
        bytes page(page_size, 0);
        if (!p.used.empty()) std::memcpy(page.data(), p.used.data(), p.used.size());
        f.insert(f.end(), page.begin(), page.end());
        add16(index, p.class_word);
        add16(index, static_cast<int16_t>(page_size - p.used.size()));
    }
    // This has to come before the index is appended, as the file's size at this moment is the
    // position where the index will start.
    put32(f, static_cast<size_t>(index_place), static_cast<int32_t>(f.size()));
    f.insert(f.end(), index.begin(), index.end());
    return f;
}

// Loads an old file through the reader as a drawing of its own. In these tests 0 means read in
// full, -96 read with bad pages left out, and -99 refused.
class ZrdOldRead : public ZrdTest {
protected:
    // Each call writes the same file name again, and the boxes are cleared first so that the ones
    // a test finds belong to this load alone.
    int read(const bytes& file, uint32_t window) {
        write_file(at("OLD.ZRD"), file);
        shown_boxes().clear();
        return load_new(at("OLD.ZRD"), window);
    }
};

// A circle, a node and a line set in the version's own record form.
bytes records_of(int version, int page) {
    // The ids carry the page number, so the argument must match the page's place in the list given
    // to old_file, or obj_get will not find the records there. The node uses the long header so
    // that each page mixes both header forms. The line set's count of 2 includes the reference
    // point, which leaves one vertex at (30, -40).
    bytes out;
    auto add = [&](const bytes& r) { out.insert(out.end(), r.begin(), r.end()); };
    bytes stream;
    add16(stream, 2);
    add16(stream, static_cast<int16_t>(code(0, 0, 2)));
    add32(stream, 1000);
    add32(stream, 2000);
    add16(stream, static_cast<int16_t>(code(2, 3, 2)));
    add16(stream, 30);
    add16(stream, -40);
    if (version < 500) {
        add(packed_record(objid_make(1, page), KIND_CIRCLE, {9, 0, 0, 0}));
        add(packed_record(objid_make(2, page), KIND_NODE, {}, true));
        add(packed_record(objid_make(3, page), KIND_LINESET, stream));
    } else {
        old_record c(56, KIND_CIRCLE, {9, 0, 0, 0});
        put32(c.b, 0, objid_make(1, page));
        old_record n(72, KIND_NODE, {});
        put32(n.b, 0, objid_make(2, page));
        old_record l(56, KIND_LINESET, stream);
        put32(l.b, 0, objid_make(3, page));
        add(c.b);
        add(n.b);
        add(l.b);
    }
    return out;
}

TEST_F(ZrdOldRead, EveryOldVersionIsReadAndConverted) {
    // Counted up for each load, so every file and its saved copy get a window of their own.
    uint32_t window = 0x400;
    const int16_t fresh_layer = cur_settings->active_layer;  // what a new drawing has
    for (const int version : {200, 300, 301, 350, 400, 401, 500, 510, 600, 700}) {
        SCOPED_TRACE(version);
        // Page 0 on layer 2, page 1 emptied, page 2 a symbol definition page, page 3 on
        // layer 5 with a record running past the page: a bad page.
        bytes broken = records_of(version, 3);
        // This is the length word of the first record, the circle. With it wrong the whole page is
        // dropped, along with the intact node and line set behind it.
        put16(broken, 32, 3000);
        const bytes file = old_file(version, {{2, records_of(version, 0)}, {0, {}}, {2000, records_of(version, 2)},
                                              {5, broken}}, 50);
        // -96 still leaves a usable drawing, so the checks go on to read its records.
        ASSERT_EQ(read(file, window++), -96);
        ASSERT_EQ(shown_boxes().size(), 1u);
        EXPECT_EQ(shown_boxes()[0], "Error, found bad data page(s), removing it!\nLeft out: page 3 (layer 5)");
        EXPECT_EQ(cur_krd->file_version, version);
        EXPECT_EQ(cur_settings->highest_page, 3);
        EXPECT_EQ(cur_settings->id_counter, 50);
        // The settings block of version 200 ends before the active layer: the drawing's own stays.
        EXPECT_EQ(cur_settings->active_layer, version == 200 ? fresh_layer : 7);
        EXPECT_STREQ(cur_krd->layer_names[5], "L5");
        EXPECT_EQ(cur_krd->layers[3].visible, 0);
        EXPECT_EQ(cur_krd->layers[4].visible, 1);
        EXPECT_EQ(cur_krd->layers[6].color, 6);
        if (version == 700) {
            EXPECT_EQ(cur_krd->palette[200][0], 200);
        }
        object_header* r = nullptr;
        ASSERT_EQ(obj_get(objid_make(1, 0), &r), 0);
        EXPECT_EQ(r->type, KIND_CIRCLE);
        EXPECT_EQ(r->layer, 2);
        EXPECT_EQ(read_i32(obj_data(r)), 9);
        ASSERT_EQ(obj_get(objid_make(2, 0), &r), 0);
        EXPECT_EQ(r->type, KIND_NODE);
        ASSERT_EQ(obj_get(objid_make(3, 2), &r), 0);
        EXPECT_EQ(r->page_kind, PAGE_SYMBOLS);
        vertex_layout v;
        ASSERT_TRUE(lineset_layout_of(r, &v));
        ASSERT_EQ(v.count, 1);
        int32_t dx, dy, dz;
        vertex_offsets(v, 0, &dx, &dy, &dz);
        EXPECT_EQ(dx, 30);
        EXPECT_EQ(dy, -40);
        // The emptied page and the removed one both remain as pages with nothing in use. Page
        // numbers therefore do not shift, the highest page is still 3, and ids on page 2 go on
        // working.
        EXPECT_EQ(cur_krd->pages[1].used, 0);
        EXPECT_EQ(cur_krd->pages[3].used, 0);
        EXPECT_NE(obj_get(objid_make(1, 3), &r), 0);
        // The drawing saves as a current file and reads back the same (symbol pages too
        // when saving symbols is on).
        cur_settings->symbol_save = 1;
        ASSERT_EQ(zrd_write(at("NEW.ZRD").c_str(), "NEW"), 0);
        // The saved copy loads with 0 instead of -96, since the bad page's records were not
        // carried into it.
        ASSERT_EQ(load_new(at("NEW.ZRD"), window++), 0);
        ASSERT_EQ(obj_get(objid_make(1, 0), &r), 0);
        ASSERT_EQ(obj_get(objid_make(3, 2), &r), 0);
        EXPECT_STREQ(cur_krd->layer_names[5], "L5");
        // Starts the next version from a new drawing, whose settings old_file copies and whose
        // active layer version 200 is expected to keep.
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
    }
}

// Puts three records on one page to cover what only the packed form has: a wrong vertex count that
// is repaired, scales kept as whole thousandths, and the form mark beside the kind.
TEST_F(ZrdOldRead, PackedRecordsBeforeVersion500) {
    // A line set whose count runs past its vertices is cut to those present, and said so.
    bytes stream;
    // Counts 9 with the reference point although only one vertex follows it, so the result holds
    // 1. Unlike a bad page this is repaired: the load returns 0 and the message goes to the
    // transcript, not to a box.
    add16(stream, 9);
    add16(stream, static_cast<int16_t>(code(0, 0, 2)));
    add32(stream, 1000);
    add32(stream, 2000);
    add16(stream, static_cast<int16_t>(code(3, 3, 2)));
    stream.push_back(5);
    stream.push_back(6);
    bytes body;
    add32(body, 2500);   // x scale in thousandths
    add32(body, -1500);
    add32(body, 30000);  // rotation
    // The id of a master on page 1, which this file does not have. The instance is still read and
    // keeps the id.
    add32(body, objid_make(4, 1));
    add32(body, 0), add32(body, 0), add32(body, 0);
    bytes page = packed_record(objid_make(1, 0), KIND_LINESET, stream);
    const bytes instance = packed_record(objid_make(2, 0), KIND_SYMBOL, body);
    page.insert(page.end(), instance.begin(), instance.end());
    // The form mark 0x2A with a kind is the short form too; another mark the long one.
    bytes marked = packed_record(objid_make(3, 0), KIND_NODE, {});
    // The mark starts at bit 9: 0x5400 is 0x2A there, as 0x0200 in packed_record is 1. The kind in
    // the low bits must come out unharmed.
    put16(marked, 36, static_cast<int16_t>(0x5400 | KIND_NODE));
    page.insert(page.end(), marked.begin(), marked.end());
    ASSERT_EQ(read(old_file(400, {{1, page}}, 10), 0x480), 0);
    EXPECT_EQ(kr::transcript_pane_text(9901), "Error, vertex count incorrect - corrected!");
    object_header* r = nullptr;
    ASSERT_EQ(obj_get(objid_make(1, 0), &r), 0);
    EXPECT_EQ(r->weight, 2);
    EXPECT_EQ(r->style, 3);
    EXPECT_EQ(r->color, 4);
    vertex_layout v;
    ASSERT_TRUE(lineset_layout_of(r, &v));
    EXPECT_EQ(v.count, 1);
    ASSERT_EQ(obj_get(objid_make(2, 0), &r), 0);
    // Two stored scales become three, with 1.0 for z, and the thousandths are divided out: 2500
    // gives 2.5 and 30000 gives 30.0.
    double d[4];
    std::memcpy(d, obj_data(r), sizeof d);
    EXPECT_EQ(d[0], 2.5);
    EXPECT_EQ(d[1], -1.5);
    EXPECT_EQ(d[2], 1.0);
    EXPECT_EQ(d[3], 30.0);
    EXPECT_EQ(read_i32(obj_data(r) + 48), objid_make(4, 1));
    ASSERT_EQ(obj_get(objid_make(3, 0), &r), 0);
    EXPECT_EQ(r->type, KIND_NODE);
}

TEST_F(ZrdOldRead, ReferencesKeptBesideTheSettingsBecomeTheReferenceTable) {
    bytes f = old_file(700, {{1, records_of(700, 0)}}, 10);
    // References 0 and 2 (1 is unused): names, and two state bits for each layer.
    const size_t first = 680 + 2678;
    // The slots start right behind the 2678 bytes old_file copied and take 128 bytes each: a
    // 64-byte name, then 64 bytes of states, which is 256 layers at two bits.
    std::memcpy(f.data() + first, "C:\\PLANS\\SITE.ZRD", 17);
    f[first + 64] = 0x09;  // layer 0 shown (1), layer 1 selectable (2), layers 2-3 hidden
    const size_t third = first + 2 * 128;
    std::memcpy(f.data() + third, "ROOF.ZRD", 8);
    // Gives each layer the value 3, with both bits set. It must count as selectable just as the
    // value 2 does for layer 1 of the first reference.
    std::memset(f.data() + third + 64, 0xFF, 64);  // every layer selectable
    // The windows and positions of the eight references beside the drawing.
    bytes rfw(192, 0);
    // Eight windows of four numbers take the first 128 bytes and eight positions of two numbers
    // the other 64. The place is that of the old slot, so the third reference has its window at 32
    // and its position at 144.
    put32(rfw, 2 * 16, -50);
    put32(rfw, 2 * 16 + 4, 50);
    put32(rfw, 2 * 16 + 8, 60);
    put32(rfw, 2 * 16 + 12, -60);
    put32(rfw, 128 + 2 * 8, 7000);
    put32(rfw, 128 + 2 * 8 + 4, -8000);
    write_file(at("OLD.RFW"), rfw);
    ASSERT_EQ(read(f, 0x4A0), 0);
    // The empty slot is dropped and the third reference moves up to entry 1, yet it must keep the
    // window and position stored for slot 2.
    ASSERT_EQ(cur_settings->ref_count, 2);
    const ref_entry& a = cur_krd->ref_table[0];
    const ref_entry& b = cur_krd->ref_table[1];
    EXPECT_STREQ(a.file_name, "C:\\PLANS\\SITE.ZRD");
    EXPECT_STREQ(b.file_name, "ROOF.ZRD");
    ASSERT_EQ(a.number_layers, 256);
    EXPECT_EQ(a.layer_states[0], kRefLayerShown);
    EXPECT_EQ(a.layer_states[1], kRefLayerSelectable);
    EXPECT_EQ(a.layer_states[2], kRefLayerHidden);
    EXPECT_EQ(b.layer_states[255], kRefLayerSelectable);
    EXPECT_EQ(a.window_left, 0);
    EXPECT_EQ(b.window_left, -50);
    EXPECT_EQ(b.window_bottom, -60);
    EXPECT_EQ(b.position[0], 7000);
    EXPECT_EQ(b.position[1], -8000);
    EXPECT_EQ(b.scale, 1.0);
    // Saved as a current file, the references go along.
    ASSERT_EQ(zrd_write(at("NEW.ZRD").c_str(), "NEW"), 0);
    ASSERT_EQ(load_new(at("NEW.ZRD"), 0x4A1), 0);
    ASSERT_EQ(cur_settings->ref_count, 2);
    EXPECT_STREQ(cur_krd->ref_table[1].file_name, "ROOF.ZRD");
    EXPECT_EQ(cur_krd->ref_table[1].position[0], 7000);
}

TEST_F(ZrdOldRead, TextsOfVersion500AndOlderTakeTheWindowsCodePage) {
    // "Mü─╬" in the OEM code page: u-umlaut 0x81, a line 0xC4, a cross 0xCE.
    bytes text(18, 0);
    // The characters start behind an 18-byte text head. The cases differ in kind: the umlaut has a
    // Windows code, 0xFC, while the line and the cross have none and become the plain characters -
    // and +.
    for (const int c : {0x4D, 0x81, 0xC4, 0xCE}) text.push_back(static_cast<uint8_t>(c));
    text.push_back(0);
    for (const int version : {400, 500, 510}) {
        SCOPED_TRACE(version);
        bytes record;
        if (version < 500) {
            record = packed_record(objid_make(1, 0), KIND_TEXT, text);
        } else {
            old_record r(56, KIND_TEXT, text);
            put32(r.b, 0, objid_make(1, 0));
            record = r.b;
        }
        ASSERT_EQ(read(old_file(version, {{1, record}}, 10), 0x4B0), 0);
        object_header* h = nullptr;
        ASSERT_EQ(obj_get(objid_make(1, 0), &h), 0);
        // Reading up to the terminating zero also leaves out any filling the conversion put behind
        // the text.
        const std::string got(reinterpret_cast<const char*>(obj_data(h) + 18));
        // Files after version 500 were written in the Windows code page already.
        EXPECT_EQ(got, version <= 500 ? std::string("M\xFC-+") : std::string("M\x81\xC4\xCE"));
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
    }
}

// Spoils one value at a time in an otherwise good file. Each case must end in -99 and the same
// box, before any page is used.
TEST_F(ZrdOldRead, DamagedOldFilesAreRefused) {
    const bytes good = old_file(510, {{1, records_of(510, 0)}}, 10);
    // The version is stamped into the file before spoil runs, so the first case needs no further
    // change: a 510 layout that calls itself 450. The 9000-byte cut falls inside the layer table,
    // which runs from 5313 to 14529.
    struct damage_case {
        const char* what;
        int version;
        void (*spoil)(bytes&);
    } cases[] = {
        {"a version between the old ones", 450, [](bytes&) {}},
        {"a head cut short", 510, [](bytes& f) { f.resize(9000); }},
        {"a highest page out of range", 510, [](bytes& f) { put32(f, 520, 5000); }},
        {"settings outside the head", 510, [](bytes& f) { put32(f, 328 + 16, 15000); }},
        {"a page index past the end", 510, [](bytes& f) { put32(f, 328 + 80, 1 << 24); }},
        {"a page size over 2048", 400, [](bytes& f) { put16(f, 324, 4096); }},
    };
    for (const damage_case& c : cases) {
        // Only the page size case needs a file of version 400, since that head stores the size at
        // 324 and the one of 510 does not.
        bytes f = c.version == 400 ? old_file(400, {{1, records_of(400, 0)}}, 10) : good;
        put32(f, 320, kZrdVersionBase + c.version);
        c.spoil(f);
        EXPECT_EQ(read(f, 0x490), -99) << c.what;
        // Stops the test here if no box was shown, because back() on an empty list is undefined.
        ASSERT_FALSE(shown_boxes().empty()) << c.what;
        EXPECT_EQ(shown_boxes().back(), "Drawing open error") << c.what;
        // A refused load must not influence the next case, so each one starts from a newly opened
        // drawing.
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
    }
}

}  // namespace
