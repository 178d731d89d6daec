// The conversion of a symbol file's bytes: headers, object records, lists and the
// refusals, each compared byte for byte with the current layout written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "old_layout.h"
#include "tesserix_core.h"

namespace {

using namespace old_layout;

// Everything one conversion yields. The tests expect out to be empty whenever the result is a
// refusal, and detail to hold the reason for TX_NOT_CONVERTED.
struct converted {
    translator_result result;
    bytes out;
    std::string detail;
};

// The default units, 1024 and 1, are the ones most expected files here are written with. An empty
// input goes through as a size of 0, with a data pointer that may be null.
converted convert(const bytes& in, long smallest = 1024, int design = 1) {
    converted c;
    translator_units u;
    u.smallest_unit = static_cast<int32_t>(smallest);
    u.design_unit = static_cast<int16_t>(design);
    c.result = translator_convert_image(in.data(), in.size(), u, &c.out, &c.detail);
    return c;
}

// An old 2D (or 3D) file of one top-level list holding the given encoded records.
bytes old_file(bool three_d, int count, const bytes& records) {
    // The 22 is the length of an old header without an attribute block. It is followed by one word
    // and then by the head of the list.
    bytes b = header(three_d ? "Vers:3D" : "Vers:2D", "12.0", 22);
    i16(b, 0);
    list_head(b, count, 0);
    append(b, records);
    return b;
}
// Counterpart of old_file: the word and the list head stay the same, the header grows to 32 bytes
// and carries the units, and the records must already be given in the current layout.
bytes current_file(bool three_d, int count, const bytes& records) {
    bytes b = current_header(three_d, 32, 1024, 1);
    i16(b, 0);
    list_head(b, count, 0);
    append(b, records);
    return b;
}

// Gives the offset of the first byte that differs. If one side is the beginning of the other, that
// offset is the shorter size: sizes 100 and 98 with a difference at 98 mean that only the tail is
// missing.
std::string hex_diff(const bytes& want, const bytes& got) {
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    return "sizes " + std::to_string(want.size()) + " and " + std::to_string(got.size()) + ", first difference at " +
           std::to_string(i);
}

// Compares inside EXPECT_TRUE so that a failure prints the sizes and one offset instead of both
// whole files. Each argument appears twice and is evaluated again on failure, so it must have no
// side effects.
#define EXPECT_BYTES(want, got) EXPECT_TRUE((want) == (got)) << hex_diff(want, got)

TEST(ConvertImage, SampleLibraryMatchesTheCurrentLayout) {
    struct sample {
        const char* name;
        bytes old;
        bytes current;
    };
    const sample samples[] = {
        {"STAIRS.SYM", stairs_old(), stairs_current(1024, 1)},
        {"STEP.SYM", step_old(), step_current(1024, 1)},
        {"BOX.S3D", box_old(), box_current(1024, 1)},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.name);
        const converted c = convert(s.old);
        ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
        EXPECT_BYTES(s.current, c.out);
        // Once converted with these units, the file is left alone.
        EXPECT_EQ(convert(c.out).result, TX_ALREADY_CONVERTED);
    }
}

TEST(ConvertImage, HeaderCarriesTheUnitsAndTheHeaderLength) {
    struct header_case {
        const char* what;
        bytes old;
        long smallest;
        int design;
        std::string head;  // the first 32 bytes wanted
    };
    const bytes plain = old_file(false, 0, {});
    // The block added below is 12 bytes long, and the header length counts it: 22 + 12 = 34 in the
    // old file, 32 + 12 = 44 in the current one. The old tag "Version" comes out as "Vers:2D".
    bytes with_block = header("Version", "7.5", 22 + 12, '\n');
    text(with_block, "A|1\r\nB|22\r\n\x1a");
    i16(with_block, 0), i16(with_block, 0), i16(with_block, 9);  // an empty list's count and word
    // Each head fills fixed columns: 7 bytes of tag, a space, 4 of version, then right-aligned the
    // header length up to byte 17, the smallest unit up to byte 25 and the design unit up to byte
    // 28, then a space and three closing bytes, 32 in all.
    const header_case cases[] = {
        {"no attribute block", plain, 1024, 1, "Vers:2D 20.0   32    1024  1 \r\n\x1a"},
        {"largest smallest unit, unit", plain, 100000, 6, "Vers:2D 20.0   32  100000  6 \r\n\x1a"},
        {"3D", old_file(true, 0, {}), 1, 0, std::string("Vers:3D 20.0   32       1  0 \r\n\x1a")},
        {"an attribute block keeps the old last byte", with_block, 254, 5,
         "Vers:2D 20.0   44     254  5 \r\n\n"},
    };
    for (const header_case& h : cases) {
        SCOPED_TRACE(h.what);
        const converted c = convert(h.old, h.smallest, h.design);
        ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
        // Stops the test before the next line would read past the end of a shorter output.
        ASSERT_GE(c.out.size(), 32u);
        EXPECT_EQ(std::string(c.out.begin(), c.out.begin() + 32), h.head);
    }
    // The attribute block follows the header unchanged; an empty list ends the file.
    const converted c = convert(with_block, 254, 5);
    ASSERT_EQ(c.result, TX_CONVERTED);
    bytes want = current_header(false, 44, 254, 5, '\n');
    text(want, "A|1\r\nB|22\r\n\x1a");
    i16(want, 0), i16(want, 0), i16(want, 9);
    EXPECT_BYTES(want, c.out);
}

TEST(ConvertImage, VersionAndTagDecideWhatIsTaken) {
    struct version_case {
        const char* tag;
        const char* version;
        translator_result result;
    };
    // Old files are taken from version 5.00 up to, but not including, 20, and a tag must match
    // exactly, capitals included. A nan compares false with every number, so a range check that
    // only asks whether the version is too low or too high would let it through.
    const version_case cases[] = {
        {"Vers:2D", "19.99", TX_CONVERTED},  // 1998: an older file
        {"Vers:2D", "5.00", TX_CONVERTED},
        {"Vers:2D", "4.99", TX_BAD_VERSION},
        {"Vers:2D", "20.01", TX_BAD_VERSION},
        {"Vers:2D", "-20.0", TX_BAD_VERSION},
        {"Vers:2D", "1e300", TX_BAD_VERSION},
        {"Vers:2D", "nan", TX_BAD_VERSION},
        {"Vers:2D", "twelve", TX_BAD_VERSION},
        {"Version", "12.0", TX_CONVERTED},
        {"Vers:3D", "12.0", TX_CONVERTED},
        {"Vers:2d", "12.0", TX_NOT_PROPER},
        {"VERS:2D", "12.0", TX_NOT_PROPER},
        {"Vers:2D,", "12.0", TX_NOT_PROPER},
    };
    for (const version_case& v : cases) {
        SCOPED_TRACE(std::string(v.tag) + " " + v.version);
        // Three zero words make an empty list, so nothing after the header can cause a refusal and
        // the result depends on the tag and version alone.
        bytes b = header(v.tag, v.version, 22);
        i16(b, 0), i16(b, 0), i16(b, 0);
        EXPECT_EQ(convert(b).result, v.result);
    }
}

TEST(ConvertImage, CurrentFileChangesOnlyItsUnits) {
    const bytes current = stairs_current(1024, 1);
    EXPECT_EQ(convert(current, 1024, 1).result, TX_ALREADY_CONVERTED);
    // The first pair differs from the file only in the smallest unit, the second only in the
    // design unit, so a change in either one alone must be enough to rewrite the header.
    const long units[][2] = {{512, 1}, {1024, 5}, {1, 0}};
    for (const auto& u : units) {
        const converted c = convert(current, u[0], static_cast<int>(u[1]));
        ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
        // The sizes must agree before std::equal below, which is given an end for the first range
        // only and would otherwise run past the second.
        ASSERT_EQ(c.out.size(), current.size());
        EXPECT_EQ(c.out, stairs_current(u[0], static_cast<int>(u[1])));
        EXPECT_TRUE(std::equal(current.begin() + 32, current.end(), c.out.begin() + 32));
    }
    // A current file without attributes ends its header with Ctrl-Z.
    const converted c = convert(step_current(1024, 1), 300, 3);
    ASSERT_EQ(c.result, TX_CONVERTED);
    EXPECT_EQ(std::string(c.out.begin(), c.out.begin() + 32), "Vers:2D 20.0   32     300  3 \r\n\x1a");
}

TEST(ConvertImage, EveryHeaderFieldFindsItsPlace) {
    // The values are nearly all different, so two fields exchanged by mistake would show. The
    // negative minimum corner checks that signs survive, and colour 201 and layer 250 would turn
    // negative in a signed byte.
    old_record r;
    r.id = 0x01020304, r.min_x = -5, r.min_y = -6, r.max_x = 7, r.max_y = 8, r.ref_x = 11, r.ref_y = 12;
    r.linked = 99, r.colour = 201, r.key = 1, r.word38 = 0x3838, r.flags2 = 0x0101, r.mark = 5, r.kind = 5;
    r.weight = 17, r.style = 3, r.flags1 = 0x0082, r.word54 = 0x5454, r.layer = 250;
    r.body = {'T', 'X', 0, 0};
    // The old word38 moves to word66 and word54 to word68. The old key and mark are not set in the
    // wanted record, while flags2 gains two bits: 0x0101 with 0x20 and 0x40 becomes 0x0161.
    current_record w;
    w.id = 0x01020304, w.min_x = -5, w.min_y = -6, w.max_x = 7, w.max_y = 8, w.ref_x = 11, w.ref_y = 12;
    w.linked = 99, w.colour = 201, w.flags2 = 0x0101 | 0x20 | 0x40, w.kind = 5, w.weight = 17, w.style = 3;
    w.flags1 = 0x0082, w.word66 = 0x3838, w.word68 = 0x5454, w.layer = 250;
    w.body = r.body;
    const converted c = convert(old_file(false, 1, encode(r, false)));
    ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
    EXPECT_BYTES(current_file(false, 1, encode(w)), c.out);
}

TEST(ConvertImage, ZValuesComeOnlyFromLong3DHeads) {
    struct z_case {
        const char* what;
        bool three_d;
        int16_t head_size;
        bool z_taken;
    };
    const z_case cases[] = {
        {"3D head of 72", true, 72, true},
        {"3D head that says 56", true, 56, false},
        // A 2D head is 56 bytes long: what follows it is the body, never z values.
        {"2D head that says 72", false, 72, false},
    };
    for (const z_case& z : cases) {
        SCOPED_TRACE(z.what);
        old_record r;
        r.kind = 8, r.ref_x = 1, r.ref_y = 2, r.ref_z = 30, r.z = 40, r.head_size = z.head_size;
        bytes rec = encode(r, z.three_d);
        // Bytes 42 and 43 of a record hold its head size. The value is written over the encoded 2D
        // record, so that it claims 72 bytes although its head has only 56.
        if (!z.three_d) put16_at(rec, 42, z.head_size);
        current_record w;
        w.kind = 8, w.ref_x = 1, w.ref_y = 2;
        // The old record has a single z value, 40, which becomes both the lower and the upper z
        // limit. Where z is not taken, the wanted record keeps its defaults.
        if (z.z_taken) w.ref_z = 30, w.min_z = w.max_z = 40;
        const converted c = convert(old_file(z.three_d, 1, rec));
        ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
        EXPECT_BYTES(current_file(z.three_d, 1, encode(w)), c.out);
    }
}

// Old bodies and the current bodies they become.
struct body_case {
    const char* what;
    int16_t kind;
    bool three_d;
    // Reference point given to both the old and the wanted record. Vertices in the current bodies
    // are relative to it.
    int32_t ref[3];
    bytes old_body;
    // Wanted bytes after the record head, including whatever followed the points in the old body.
    bytes current_body;
};

std::vector<body_case> body_cases() {
    std::vector<body_case> cases;
    {
        bytes p;
        // Absolute points lose the reference point: 110 - 100 and 220 - 200 give (10, 20). All
        // three points carry the value 2, which is why no flag array is wanted.
        point_absolute(p, 2, 110, 220);
        point_absolute(p, 2, 150, 220);
        point_absolute(p, 2, 150, 260);
        cases.push_back({"line set drawn throughout: no flag array", 1, false, {100, 200, 0}, lineset_body(3, p),
                         current_lineset({}, {{10, 20, 0}, {50, 20, 0}, {50, 60, 0}})});
    }
    {
        bytes p;
        point_delta(p, 1, 3, 3, -5, 7);  // the first point: two signed bytes from the reference point
        // Each delta adds to the point before it. From (-5, 7), x + 100000 gives 99995, y - 300
        // gives -293, x - 128 gives 99867 and y + 127 gives -166. The last two steps use the
        // extremes of a signed byte.
        point_delta(p, 2, 1, 1, 100000, 0);
        point_delta(p, 2, 2, 2, 0, -300);
        point_delta(p, 1, 3, 1, -128, 0);
        point_delta(p, 2, 3, 2, 0, 127);
        // These bytes belong to no point and must come out unchanged behind the converted
        // vertices.
        bytes after = {0xA1, 0xA2, 0xA3};
        cases.push_back({"line set of every delta form, flags rounded up to 8", 1, false, {1000, 2000, 0},
                         lineset_body(5, p, after),
                         current_lineset({1, 2, 2, 1, 2},
                                         {{-5, 7, 0}, {99995, 7, 0}, {99995, -293, 0}, {99867, -293, 0},
                                          {99867, -166, 0}},
                                         after)});
    }
    {
        bytes p;
        // Such a point still counts and repeats the position before it, here (0, 0). If it were
        // skipped, or bytes were read for it, the following step to (9, 0) would be misread.
        point_delta(p, 2, 2, 0, 0, 0);  // a delta form choosing no coordinate takes no bytes
        point_delta(p, 2, 2, 1, 9, 0);
        cases.push_back({"a point of no coordinate", 1, false, {0, 0, 0}, lineset_body(2, p),
                         current_lineset({}, {{0, 0, 0}, {9, 0, 0}})});
    }
    {
        bytes after = {1, 2, 3, 4, 5, 6};
        bytes want;
        // With no points there are neither flags nor vertices, so the two count words are followed
        // directly by the remaining bytes.
        i16(want, 0), i16(want, 0);
        append(want, after);
        cases.push_back({"line set of no points keeps what follows", 1, false, {5, 5, 0}, lineset_body(0, {}, after),
                         want});
        bytes neg = want;
        // The negative count itself is kept and not turned into 0.
        put16_at(neg, 0, -3);
        cases.push_back({"a negative count likewise", 1, false, {5, 5, 0}, lineset_body(-3, {}, after), neg});
    }
    {
        bytes b;
        i16(b, 2), i16(b, 0);
        // The third coordinate of the reference point is subtracted too: (10, 20, 30) less (10,
        // 20, 5) is (0, 0, 25), and (40, 50, 60) gives (30, 30, 55).
        vertex_3d(b, 10, 20, 30, 2);
        vertex_3d(b, 40, 50, 60, 2);
        b.push_back(0xFE);
        cases.push_back({"3D line set relative to a 3D reference point", 101, true, {10, 20, 5}, b,
                         current_lineset({}, {{0, 0, 25}, {30, 30, 55}}, {0xFE})});
    }
    {
        bytes b;
        i16(b, 3), i16(b, 0);
        // One vertex with the value 1 among those with 2 is enough to require the flag array,
        // which then lists every vertex: 2, 1, 2.
        for (int i = 0; i < 3; ++i) vertex_3d(b, i, i, i, i == 1 ? 1 : 2);
        cases.push_back({"3D line set with a move", 101, true, {0, 0, 0}, b,
                         current_lineset({2, 1, 2}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}})});
    }
    {
        bytes b;
        // Three corners are stored with two vertices, one fewer than the count. The old fourth
        // word, 0x7777, must not survive: it becomes 4 here, and 0 in the next case, which has no
        // vertices.
        i16(b, 3), i16(b, 4), i16(b, -2), i16(b, 0x7777);
        vertex_3d(b, 5, 0, 0, 1);
        vertex_3d(b, 5, 5, 0, 2);
        b.push_back(0x42);
        bytes want;
        i16(want, 3), i16(want, 4), i16(want, -2), i16(want, 4);
        append(want, current_vertices({1, 2}, {{5, 0, 0}, {5, 5, 0}}));
        want.push_back(0x42);
        cases.push_back({"face of three corners with a move", 102, true, {0, 0, 0}, b, want});
    }
    {
        bytes b;
        // One corner leaves no vertex to store, so the byte 0x42 follows the four words at once
        // and must not be taken for part of a vertex.
        i16(b, 1), i16(b, 4), i16(b, 6), i16(b, 0x7777);
        b.push_back(0x42);
        bytes want;
        i16(want, 1), i16(want, 4), i16(want, 6), i16(want, 0);
        want.push_back(0x42);
        cases.push_back({"face of one corner has no vertices", 102, true, {0, 0, 0}, b, want});
    }
    // These three kinds share one body form. The text and zero bytes after the fixed part must
    // follow the widened part unchanged.
    for (int16_t kind : {6, 7, 12}) {
        bytes after;
        text(after, "DOOR.SYM");
        zeros(after, 4);
        cases.push_back({"2D instance widened to 64 bytes", kind, false, {0, 0, 0},
                         instance_body(2.0, 0.5, 45.0, after), current_instance(2.0, 0.5, 45.0, after)});
    }
    {
        bytes b = {9, 8, 7, 6, 5, 4, 3, 2};
        cases.push_back({"other kinds are copied", 4, false, {0, 0, 0}, b, b});
        cases.push_back({"3D instances are copied", 106, true, {0, 0, 0}, instance_3d_body(), instance_3d_body()});
    }
    return cases;
}

TEST(ConvertImage, BodiesOfEveryKind) {
    // Each case is wrapped into a file of one record, so a failure points to the body form named
    // in the trace.
    for (const body_case& b : body_cases()) {
        SCOPED_TRACE(b.what);
        old_record r;
        r.kind = b.kind, r.ref_x = b.ref[0], r.ref_y = b.ref[1], r.ref_z = b.ref[2], r.head_size = 72;
        r.body = b.old_body;
        current_record w;
        w.kind = b.kind, w.ref_x = b.ref[0], w.ref_y = b.ref[1];
        if (b.three_d) w.ref_z = b.ref[2];
        w.body = b.current_body;
        bytes records = encode(r, b.three_d), want = encode(w);
        // Instances of groups and aux data are followed by their list.
        const bool list = b.kind == 7 || b.kind == 12;
        // The two words are an empty list's count, 0, and the word that goes with it. Without them
        // the reader would look for the list past the end of the file.
        if (list) i16(records, 0), i16(records, 1), i16(want, 0), i16(want, 1);
        const converted c = convert(old_file(b.three_d, 1, records));
        ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
        EXPECT_BYTES(current_file(b.three_d, 1, want), c.out);
    }
}

TEST(ConvertImage, RecordWithoutBodyIsItsHeaderAlone) {
    old_record r;
    r.kind = 8;
    bytes rec = encode(r, false);
    // Bytes 32 and 33 of a record hold its length. A 2D head takes 56 bytes, so 40 would make the
    // body length negative if it were computed by plain subtraction.
    put16_at(rec, 32, 40);  // a length shorter than the head: no body
    current_record w;
    w.kind = 8;
    const converted c = convert(old_file(false, 1, rec));
    ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
    EXPECT_BYTES(current_file(false, 1, encode(w)), c.out);
}

TEST(ConvertImage, ListsOfEveryShape) {
    old_record tread = tread_old(5), group = group_old(9, 0);
    current_record tread_now = tread_current(5), group_now = group_current(9, 0);
    // Nested three deep, a mark, an aux block, a list of a negative count other than -1
    // (its head only), and bytes after the top-level list, which end with it.
    bytes old = header("Vers:2D", "12.0", 22);
    bytes want = current_header(false, 32, 1024, 1);
    // Old and wanted bytes are built side by side, the same step on each line, so the two
    // structures cannot drift apart as the list grows.
    for (bytes* b : {&old, &want}) i16(*b, 3);
    // The four top-level members are a group holding a group and a tread, a group with an empty
    // list, an aux instance with its block, and a group whose list has the count -4.
    list_head(old, 4, 0), list_head(want, 4, 0);
    append(old, encode(group, false)), append(want, encode(group_now));
    list_head(old, 2, 1), list_head(want, 2, 1);
    append(old, encode(group, false)), append(want, encode(group_now));
    list_head(old, 1, 2), list_head(want, 1, 2);
    append(old, encode(tread, false)), append(want, encode(tread_now));
    append(old, encode(tread, false)), append(want, encode(tread_now));
    append(old, encode(group, false)), append(want, encode(group_now));
    i16(old, 0), i16(old, 2), i16(want, 0), i16(want, 2);
    old_record aux = aux_instance_old();
    append(old, encode(aux, false)), append(want, encode(aux_instance_current()));
    // A count of -1 announces an aux block in place of list members. The block is copied as it is.
    i16(old, -1), append(old, aux_block()), i16(want, -1), append(want, aux_block());
    append(old, encode(group, false)), append(want, encode(group_now));
    list_head(old, -4, 3), list_head(want, -4, 3);
    // Added to the old file only, since the output ends where the top-level list ends.
    text(old, "trailing bytes");
    const converted c = convert(old);
    ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
    EXPECT_BYTES(want, c.out);
}

TEST(ConvertImage, Nested3DMembersCarryTheirLayerWord) {
    // Top-level members have no layer word in the current layout; members of nested
    // groups, at any depth, are followed by a copy of theirs.
    old_record g;
    // The layers differ, 4 for the group and 6 for the face, so a layer word copied from the wrong
    // record would show.
    g.kind = 107, g.head_size = 72, g.body = instance_3d_body(), g.layer = 4;
    old_record f = face_old(1, 0, 6);
    current_record g_now;
    g_now.kind = 107, g_now.body = instance_3d_body(), g_now.layer = 4;
    const current_record f_now = face_current(1, 0, 6);
    bytes old = header("Vers:3D", "12.0", 22), want = current_header(true, 32, 1024, 1);
    i16(old, 2), i16(want, 2);
    list_head(old, 1, 0), list_head(want, 1, 0);
    // The same group is used at the top level here and as a nested member below. Only the nested
    // one is followed by its layer word.
    append(old, encode(g, true)), append(want, encode(g_now));
    list_head(old, 2, 1), list_head(want, 2, 1);
    append(old, encode(f, true)), append(want, encode(f_now)), i16(want, 6);
    // For a nested group the layer word comes right after its record and before the head of its
    // own list.
    append(old, encode(g, true)), append(want, encode(g_now)), i16(want, 4);
    list_head(old, 1, 2), list_head(want, 1, 2);
    append(old, encode(f, true)), append(want, encode(f_now)), i16(want, 6);
    const converted c = convert(old);
    ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
    EXPECT_BYTES(want, c.out);
}

// Nested groups `depth` deep, each holding the next.
bytes nested(int depth) {
    bytes b = header("Vers:2D", "12.0", 22);
    // The word holds 16 bits, so a depth of 100000 is stored as -31072. The real nesting lies in
    // the lists written below.
    i16(b, static_cast<int16_t>(depth));
    list_head(b, 1, 0);
    const bytes group = encode(group_old(1, 0), false);
    for (int i = 0; i < depth; ++i) {
        append(b, group);
        list_head(b, 1, i + 1);
    }
    // The innermost list holds a plain record, so the file ends properly and only its depth can
    // cause a refusal.
    append(b, encode(tread_old(0), false));
    return b;
}

TEST(ConvertImage, NestingIsBounded) {
    // The 64 groups open 64 lists below the top-level one, which is the deepest nesting accepted.
    // One group more is refused.
    EXPECT_EQ(convert(nested(64)).result, TX_CONVERTED);
    const converted c = convert(nested(65));
    EXPECT_EQ(c.result, TX_NOT_CONVERTED);
    EXPECT_NE(c.detail.find("nested deeper than 64"), std::string::npos) << c.detail;
    // By the time the limit is met, many outer levels have been gone through, yet no partial
    // output may be handed back.
    EXPECT_TRUE(c.out.empty());
    // Far deeper than any stack would allow, had it been followed.
    EXPECT_EQ(convert(nested(100000)).result, TX_NOT_CONVERTED);
}

TEST(ConvertImage, EveryCutOfAnOldFileIsRefused) {
    for (const bytes& whole : {stairs_old(), step_old(), box_old()}) {
        // Starts with the empty file and stops one byte short of the whole. Every byte of the
        // samples is needed, so even the loss of the last one must be noticed.
        for (size_t n = 0; n < whole.size(); ++n) {
            const bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
            const converted c = convert(cut);
            // Only success is ruled out, because the kind of refusal changes with the cut: very
            // short pieces are not recognised as symbol files, longer ones fail in their contents.
            // ASSERT stops at the first bad cut instead of reporting each.
            ASSERT_NE(c.result, TX_CONVERTED) << "cut at " << n;
            ASSERT_TRUE(c.out.empty());
        }
    }
}

TEST(ConvertImage, DamagedContentsAreRefusedWithAReason) {
    struct damage {
        const char* what;
        bytes file;
        const char* reason;
    };
    std::vector<damage> cases;
    {
        bytes b = header("Vers:2D", "12.0", 500);
        i16(b, 0), i16(b, 0), i16(b, 0);
        cases.push_back({"header length past the end", b, "lies outside the file"});
        // One less than the 22 bytes of the header itself, so the contents would begin inside the
        // header.
        bytes s = header("Vers:2D", "12.0", 21);
        i16(s, 0), i16(s, 0), i16(s, 0);
        cases.push_back({"header length inside the header", s, "lies outside the file"});
        bytes neg = header("Vers:2D", "12.0", -5);
        i16(neg, 0), i16(neg, 0), i16(neg, 0);
        cases.push_back({"negative header length", neg, "lies outside the file"});
        bytes huge = header("Vers:2D", "12.0", 0);
        const std::string digits = "99999999999999999999";
        // The header length is a field of six columns from byte 13. Only six of the digits are
        // copied, which gives 999999, far beyond the end of this small file.
        std::copy(digits.begin(), digits.begin() + 6, huge.begin() + 13);
        i16(huge, 0), i16(huge, 0), i16(huge, 0);
        cases.push_back({"header length of many digits", huge, "lies outside the file"});
        bytes none = header("Vers:2D", "12.0", 0);
        // Six blanks in the length field mean that there is no number at all, which has a reason
        // of its own and is not read as 0.
        std::fill(none.begin() + 13, none.begin() + 19, ' ');
        i16(none, 0), i16(none, 0), i16(none, 0);
        cases.push_back({"no header length", none, "no header length"});
        // The length says 33 and the file is cut to 32 bytes, so it lies outside by a single byte.
        bytes cur = current_header(false, 33, 1, 1);
        cur.resize(32);
        cases.push_back({"current header length past the end", cur, "lies outside the file"});
    }
    {
        // An aux block whose length word reaches past the file, and one cut inside its head.
        bytes b = old_file(false, 1, encode(aux_instance_old(), false));
        i16(b, -1);
        bytes block = aux_block();
        // The length word of an aux block is at byte 12 of the block.
        put16_at(block, 12, 4000);
        append(b, block);
        cases.push_back({"aux block longer than the file", b, "an aux block"});
        bytes h = old_file(false, 1, encode(aux_instance_old(), false));
        i16(h, -1);
        // The length word takes bytes 12 and 13, so 13 bytes end in the middle of it and it must
        // not be read.
        zeros(h, 13);
        cases.push_back({"aux block head cut short", h, "an aux block"});
    }
    {
        old_record r = stairs_frame_old();
        bytes rec = encode(r, false);
        // Byte 56 is where the body of a 2D record begins, with its count as the first word. In
        // the 3D records below the head takes 72 bytes, so the count is at byte 72.
        put16_at(rec, 56, 9);  // nine points where five are held
        cases.push_back({"line set of more points than its body", old_file(false, 1, rec), "shorter than it says"});
        old_record f = face_old(1, 0, 1);
        bytes face = encode(f, true);
        put16_at(face, 72, 5);
        cases.push_back({"face of more corners than its body", old_file(true, 1, face), "shorter than it says"});
        old_record l = box_edges_old();
        bytes edges = encode(l, true);
        put16_at(edges, 72, 4);
        cases.push_back({"3D line set of more vertices than its body", old_file(true, 1, edges),
                         "shorter than it says"});
        old_record g = group_old(1, 0);
        // One byte under the smallest instance body. The list words after it are present, so the
        // shortage must be found from the record's length and not from the end of the file.
        g.body.resize(39);
        bytes group = encode(g, false);
        i16(group, 0), i16(group, 1);
        cases.push_back({"instance body under 40 bytes", old_file(false, 1, group), "shorter than it says"});
        old_record tiny;
        // Two bytes hold only the first of the two words that start a line set body.
        tiny.body = {1, 0};
        cases.push_back({"line set body without its count words", old_file(false, 1, encode(tiny, false)),
                         "shorter than it says"});
    }
    {
        bytes rec = encode(tread_old(0), false);
        // Overwrites the record length with one that reaches past the end of this short file.
        put16_at(rec, 32, 3000);
        cases.push_back({"record length past the end", old_file(false, 1, rec), "an object record"});
        bytes last = encode(tread_old(0), false);
        last.pop_back();  // the layer word cut in half
        cases.push_back({"layer word cut short", old_file(false, 1, last), "an object record"});
    }
    {
        // 5000 points of one byte delta each grow from 3 to 13 bytes: past 32767.
        bytes p;
        for (int i = 0; i < 5000; ++i) point_delta(p, 2, 3, 1, 1, 0);
        old_record r;
        // The old points take about 15000 bytes, well within the limit, so the old record is valid
        // and only its growth leads to the refusal.
        r.body = lineset_body(5000, p);
        cases.push_back({"converted record too long", old_file(false, 1, encode(r, false)), "largest record"});
    }
    {
        // The current header is 10 bytes longer, and 9990 + 10 = 10000 has five digits where the
        // header has room for four.
        bytes b = header("Vers:2D", "12.0", 9990);
        b.resize(9990, ' ');
        i16(b, 0), i16(b, 0), i16(b, 0);
        cases.push_back({"attribute block too long for the header", b, "too long for the header"});
    }
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        const converted c = convert(d.file);
        EXPECT_EQ(c.result, TX_NOT_CONVERTED);
        // The detail must name the cause, so a case cannot pass by being refused for some other
        // reason.
        EXPECT_NE(c.detail.find(d.reason), std::string::npos) << c.detail;
        EXPECT_TRUE(c.out.empty());
    }
    // The largest attribute block that fits: 9989 + 10 = 9999.
    bytes fits = header("Vers:2D", "12.0", 9989);
    fits.resize(9989, ' ');
    i16(fits, 0), i16(fits, 0), i16(fits, 0);
    const converted c = convert(fits);
    ASSERT_EQ(c.result, TX_CONVERTED) << c.detail;
    EXPECT_EQ(std::string(c.out.begin(), c.out.begin() + 18), "Vers:2D 20.0 9999 ");
}

TEST(ConvertImage, ForeignFilesAreNotSymbolFiles) {
    struct foreign {
        const char* what;
        bytes file;
        translator_result result;
    };
    // The search for the end of the word has to stop at the end of the data, as there is neither a
    // blank nor a zero byte to stop it.
    bytes long_word(20000, 'V');  // one word without end and without a terminator
    bytes long_tag = {'V'};
    // One 'V' and 300 letters make a tag of 301 bytes. A readable version follows, so the result
    // is decided by the tag and not by the version.
    long_tag.insert(long_tag.end(), 300, 'x');
    text(long_tag, " 12.0 22\r\n");
    bytes zeros_only(64, 0);
    // The first byte decides whether a file counts as a symbol file at all. With a 'V' alone it
    // does, but no version can be read, so the result is TX_BAD_VERSION.
    const foreign cases[] = {
        {"empty", {}, TX_NOT_SYMBOL_FILE},
        {"zero bytes", zeros_only, TX_NOT_SYMBOL_FILE},
        {"a drawing", {'K', 'O', 'R', 'V'}, TX_NOT_SYMBOL_FILE},
        {"lower-case v", {'v', 'e', 'r', 's'}, TX_NOT_SYMBOL_FILE},
        {"only V", {'V'}, TX_BAD_VERSION},
        {"a word of 20000 bytes", long_word, TX_BAD_VERSION},
        {"a tag of 301 bytes", long_tag, TX_NOT_PROPER},
    };
    for (const foreign& f : cases) {
        SCOPED_TRACE(f.what);
        const converted c = convert(f.file);
        EXPECT_EQ(c.result, f.result);
        EXPECT_TRUE(c.out.empty());
    }
}

TEST(ConvertImage, UnitsOutOfRangeConvertNothing) {
    // Each entry oversteps one limit by one: the smallest unit runs from 1 to 100000, the design
    // unit from 0 to 6.
    const translator_units bad[] = {{0, 1}, {100001, 1}, {1024, -1}, {1024, 7}};
    for (const translator_units& u : bad) {
        bytes out;
        const bytes in = step_old();
        // The input is a sound old file, so only the units can cause the refusal. The null detail
        // pointer shows that a caller may do without the reason.
        EXPECT_EQ(translator_convert_image(in.data(), in.size(), u, &out, nullptr), TX_NOT_CONVERTED);
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
