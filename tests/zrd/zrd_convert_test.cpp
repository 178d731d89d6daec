// Old records, pages and layer tables, built from the old layouts byte by byte.
#include "frame/drawing_records.h"
#include "store/record_read.h"
#include "store/vertex_layout.h"
#include "zrd/zrd_convert.h"
#include "zrd_fixture.h"

namespace {

class ZrdConvert : public DrawingTest {};

// An old record: a 56- or 72-byte header and its data.
struct old_record {
    bytes b;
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
        if (header_length == 72) {
            put32(b, 56, 300);             // reference z
            put32(b, 60, 350);             // z extent
        }
        b.insert(b.end(), data.begin(), data.end());
    }
};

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
        EXPECT_EQ(h.z1, c.z);
        EXPECT_EQ(h.z2, c.z);
        EXPECT_EQ(h.pos_x, 1000);
        EXPECT_EQ(h.pos_y, 2000);
        EXPECT_EQ(h.pos_z, c.pos_z);
        EXPECT_EQ(h.attr_segid, 77);
        EXPECT_EQ(h.link, 0);
        EXPECT_EQ(h.type, 3);
        EXPECT_EQ(h.bytecn, 4 + 72);
        EXPECT_EQ(h.flags, 0x0100);
        EXPECT_EQ(h.app_flags, c.app_flags);
        EXPECT_EQ(h.color, 5);
        EXPECT_EQ(h.style, 2);
        EXPECT_EQ(h.weight, 3);
        EXPECT_EQ(h.layer, 12);
        EXPECT_EQ(h.page_kind, 2000);
        EXPECT_EQ(h.spare1, 0x1234);
        EXPECT_EQ(h.spare2, 0x5678);
        EXPECT_EQ(h.spare3, 0);
    }
    old_record bad(60, 3, {});
    object_header h;
    EXPECT_EQ(oldrec_convert_header(bad.b.data(), &h, 1, 0), -99);
}

// Code words: bits 14-15 the encoding, 12-13 the coordinates, 4-11 the pen.
uint16_t code(int encoding, int which, int pen) {
    return static_cast<uint16_t>((encoding << 14) | (which << 12) | (pen << 4));
}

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
    old_record r(56, KIND_LINESET, stream);
    bytes out(512, 0);
    int length = 0;
    ASSERT_EQ(obj_convert_old_record(r.b.data(), static_cast<int>(r.b.size()), 3, 0, out.data(), 512, &length), 0);
    ASSERT_EQ(length % 8, 0);
    const auto* h = reinterpret_cast<const object_header*>(out.data());
    EXPECT_EQ(h->bytecn, length);
    vertex_layout v;
    ASSERT_TRUE(lineset_layout_of(h, &v));
    ASSERT_EQ(v.count, 4);
    ASSERT_NE(v.flags, nullptr);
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
    EXPECT_EQ(read_i16(obj_data(h) + 2), 0);
    ASSERT_TRUE(lineset_layout_of(h, &v));
    EXPECT_EQ(v.flags, nullptr);
    int32_t dx, dy, dz;
    vertex_offsets(v, 0, &dx, &dy, &dz);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 20);
    plain.resize(plain.size() - 1);
    old_record cut(56, KIND_LINESET, plain);
    EXPECT_EQ(obj_convert_old_record(cut.b.data(), static_cast<int>(cut.b.size()), 3, 0, out.data(), 512, &length),
              -99);
}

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
        EXPECT_EQ(length, 72 + 64 + 8);
    }
    old_record short_body(56, KIND_SYMBOL, bytes(30, 0));
    bytes out(256);
    int length = 0;
    EXPECT_EQ(obj_convert_old_record(short_body.b.data(), static_cast<int>(short_body.b.size()), 1, 0, out.data(), 256,
                                     &length),
              -99);
}

TEST_F(ZrdConvert, KindsWhoseOldLayoutIsUnknownAreRefusedOthersCopied) {
    bytes out(256);
    int length = 0;
    for (int kind : {KIND_LINESET_3D, KIND_FACE_3D}) {
        old_record r(72, kind, bytes(40, 1));
        EXPECT_EQ(obj_convert_old_record(r.b.data(), static_cast<int>(r.b.size()), 1, 0, out.data(), 256, &length), -99);
    }
    old_record circle(56, KIND_CIRCLE, {7, 0, 0, 0});
    ASSERT_EQ(obj_convert_old_record(circle.b.data(), static_cast<int>(circle.b.size()), 1, 0, out.data(), 256, &length),
              0);
    EXPECT_EQ(length, 80);
    EXPECT_EQ(read_i32(out.data() + 72), 7);
    // A record longer than what was given, or than the room for it.
    EXPECT_EQ(obj_convert_old_record(circle.b.data(), 50, 1, 0, out.data(), 256, &length), -99);
    EXPECT_EQ(obj_convert_old_record(circle.b.data(), static_cast<int>(circle.b.size()), 1, 0, out.data(), 40, &length),
              -99);
}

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
    EXPECT_EQ(oldpage_check_v500(500, v500.data(), used), kOldPageBytes - used);
    EXPECT_EQ(read_i16(v500.data() + 48), 0);
    EXPECT_EQ(read_i16(v500.data() + 50), 0);
    EXPECT_EQ(read_i16(v500.data() + 34), 1);
    bytes v600 = page;
    EXPECT_EQ(oldpage_check_v600(v600.data(), used), kOldPageBytes - used);
    EXPECT_EQ(read_i16(v600.data() + 48), 0);
    EXPECT_EQ(read_i16(v600.data() + 50), 12);
    EXPECT_EQ(read_i16(v600.data() + 34), 40);
    for (int bad_used : {0, -1, 2049}) {
        EXPECT_EQ(oldpage_check_v500(500, v500.data(), bad_used), kOldPageBytes);
        EXPECT_EQ(oldpage_check_v600(v600.data(), bad_used), kOldPageBytes);
    }
    bytes broken = page;
    put16(broken, 32, 3000);
    EXPECT_EQ(oldpage_check_v600(broken.data(), used), kOldPageBytes);

    bytes out(kPageMaxBytes);
    int out_used = 0, count = 0;
    ASSERT_EQ(oldpage_convert_records(v600.data(), used, 4, 0, out.data(), kPageMaxBytes, &out_used, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out_used, 80 + 72);
    int16_t checked_used = static_cast<int16_t>(out_used), checked = 0;
    EXPECT_EQ(page_check(out.data(), &checked_used, &checked), 0);
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(reinterpret_cast<object_header*>(out.data())->layer, 4);
}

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
    std::memcpy(old.data() + kOldLayerEntryBytes * 9, "A NAME OF NINETEEN!", 19);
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
