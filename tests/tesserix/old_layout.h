// Symbol library files of the old layout, built byte by byte for the translator's tests,
// and the current files they must become, written out field by field on their own (not
// through the translator's code) so that a test compares two independent spellings.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace old_layout {

using bytes = std::vector<uint8_t>;

inline void i16(bytes& b, int v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    b.push_back(static_cast<uint8_t>(u));
    b.push_back(static_cast<uint8_t>(u >> 8));
}
inline void i32(bytes& b, int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
inline void f64(bytes& b, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
inline void text(bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline void zeros(bytes& b, size_t n) { b.insert(b.end(), n, 0); }
inline void append(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void put16_at(bytes& b, size_t at, int v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    b[at] = static_cast<uint8_t>(u);
    b[at + 1] = static_cast<uint8_t>(u >> 8);
}

// The 22-byte header of an old file: tag, version and header length separated by
// blanks, filled with blanks, CR and LF, and a last byte (Ctrl-Z, or LF before a text
// block of attributes).
inline bytes header(const char* tag, const char* version, int header_length, char last = '\x1a') {
    char t[64];
    std::snprintf(t, sizeof t, "%s %s %3d", tag, version, header_length);
    std::string s = t;
    s.resize(19, ' ');
    s += "\r\n";
    s += last;
    return bytes(s.begin(), s.end());
}

// The 32-byte current header, as a converted file has it.
inline bytes current_header(bool three_d, int header_length, long smallest, int design, char last = '\x1a') {
    char t[64];
    std::snprintf(t, sizeof t, "%s 20.0 %4d %7ld %2d \r\n", three_d ? "Vers:3D" : "Vers:2D", header_length, smallest,
                  design);
    std::string s = t;
    s += last;
    return bytes(s.begin(), s.end());
}

// ---- Old records --------------------------------------------------------------------
struct old_record {
    int32_t id = 0;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    int32_t ref_x = 0, ref_y = 0;
    int32_t linked = 0;
    int16_t colour = 1, key = 0, word38 = 0, flags2 = 0, head_size = 56, mark = 0, kind = 1, weight = 0, style = 0;
    int16_t flags1 = 2, word54 = 0;
    int32_t ref_z = 0, z = 0;  // 3D heads only
    bytes body;
    int16_t layer = 1;
};

// The record as an old file holds it: the 56-byte head (72 in a 3D file), the body and
// the layer word.
inline bytes encode(const old_record& r, bool three_d) {
    bytes b;
    const int head = three_d ? 72 : 56;
    i32(b, r.id);
    i32(b, r.min_x), i32(b, r.min_y), i32(b, r.max_x), i32(b, r.max_y);
    i32(b, r.ref_x), i32(b, r.ref_y);
    i32(b, r.linked);
    i16(b, head + static_cast<int>(r.body.size()));
    i16(b, r.colour), i16(b, r.key), i16(b, r.word38), i16(b, r.flags2), i16(b, three_d ? r.head_size : 56);
    i16(b, r.mark), i16(b, r.kind), i16(b, r.weight), i16(b, r.style), i16(b, r.flags1), i16(b, r.word54);
    if (three_d) {
        i32(b, r.ref_z), i32(b, r.z);
        zeros(b, 8);
    }
    append(b, r.body);
    i16(b, r.layer);
    return b;
}

// Coded points of a 2D line set: the code word {pen in bits 4-11, coordinates chosen in
// 12-13, form in 14-15} and what the form holds.
inline void point_absolute(bytes& b, int pen, int32_t x, int32_t y) {
    i16(b, (pen << 4) | (3 << 12));
    i32(b, x), i32(b, y);
}
inline void point_delta(bytes& b, int pen, int form, int which, int32_t dx, int32_t dy) {
    i16(b, (pen << 4) | (which << 12) | (form << 14));
    for (int axis = 0; axis < 2; ++axis) {
        if (!(which & (1 << axis))) continue;
        const int32_t d = axis == 0 ? dx : dy;
        if (form == 1) i32(b, d);
        if (form == 2) i16(b, d);
        if (form == 3) b.push_back(static_cast<uint8_t>(static_cast<int8_t>(d)));
    }
}
// A line set body: the count, an unused word, the coded points.
inline bytes lineset_body(int count, const bytes& points, const bytes& after = {}) {
    bytes b;
    i16(b, count);
    i16(b, 0x5a5a);  // not carried over
    append(b, points);
    append(b, after);
    return b;
}
// A 3D vertex of 16 bytes: absolute x, y, z, the pen byte and 3 unused bytes.
inline void vertex_3d(bytes& b, int32_t x, int32_t y, int32_t z, int pen) {
    i32(b, x), i32(b, y), i32(b, z);
    b.push_back(static_cast<uint8_t>(pen));
    b.push_back(0xEE), b.push_back(0xEE), b.push_back(0xEE);
}
// The old 40-byte instance body {x scale, y scale, rotation, master id, words, link}.
inline bytes instance_body(double sx, double sy, double angle, const bytes& after = {}) {
    bytes b;
    f64(b, sx), f64(b, sy), f64(b, angle);
    i32(b, 0x11111111);                       // 24: the master id of the old drawing
    i32(b, 0x22222222);                       // 28
    i16(b, 0x3333), i16(b, 0x4444);           // 32 kept, 34 dropped
    i32(b, 0x55555555);                       // 36
    append(b, after);
    return b;
}
// A list head: the count, then {mark, flag, name area, count}.
inline void list_head(bytes& b, int count, int mark) {
    i16(b, count);
    i16(b, mark), i16(b, 0), i16(b, 0), i16(b, count);
}

// ---- Current records ------------------------------------------------------------------
struct current_record {
    int32_t id = 0;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0, min_z = 0, max_z = 0;
    int32_t ref_x = 0, ref_y = 0, ref_z = 0;
    int32_t linked = 0;
    int16_t kind = 1, flags1 = 2, flags2 = 0, colour = 1, style = 0, weight = 0, layer = 1;
    int16_t word66 = 0, word68 = 0;
    bytes body;
};

inline bytes encode(const current_record& r) {
    bytes b;
    i32(b, r.id);
    i32(b, r.min_x), i32(b, r.min_y), i32(b, r.max_x), i32(b, r.max_y), i32(b, r.min_z), i32(b, r.max_z);
    i32(b, r.ref_x), i32(b, r.ref_y), i32(b, r.ref_z);
    i32(b, r.linked);
    i32(b, 0);
    i16(b, r.kind);
    i16(b, 72 + static_cast<int>(r.body.size()));
    i16(b, r.flags1), i16(b, r.flags2), i16(b, r.colour), i16(b, r.style), i16(b, r.weight), i16(b, r.layer);
    i16(b, 0);  // page kind
    i16(b, r.word66), i16(b, r.word68), i16(b, 0);
    append(b, r.body);
    return b;
}

// A converted line set or 3D line set body: count, flag size, flags, 12-byte offsets.
struct offset {
    int32_t x, y, z;
};
inline bytes current_vertices(const std::vector<uint8_t>& pens, const std::vector<offset>& v) {
    bytes b;
    if (!pens.empty()) {
        append(b, pens);
        zeros(b, (pens.size() + 3) / 4 * 4 - pens.size());
    }
    for (const offset& o : v) i32(b, o.x), i32(b, o.y), i32(b, o.z);
    return b;
}
// `pens` empty when no vertex moves (no flag array).
inline bytes current_lineset(const std::vector<uint8_t>& pens, const std::vector<offset>& v, const bytes& after = {}) {
    bytes b;
    i16(b, static_cast<int>(v.size()));
    i16(b, pens.empty() ? 0 : static_cast<int>((pens.size() + 3) / 4 * 4));
    append(b, current_vertices(pens, v));
    append(b, after);
    return b;
}
// The 64-byte instance body an old 40-byte one becomes.
inline bytes current_instance(double sx, double sy, double angle, const bytes& after = {}) {
    bytes b;
    f64(b, sx), f64(b, sy), f64(b, 1.0), f64(b, angle);
    zeros(b, 16);
    i32(b, 0x11111111), i32(b, 0x22222222);
    i16(b, 0x3333), i16(b, 0);
    i32(b, 0x55555555);
    append(b, after);
    return b;
}

// ---- The sample library -------------------------------------------------------------
// STAIRS.SYM (version 10.0, with a text block of attributes): a frame drawn with coded
// points of every form, a group of two treads placed twice (the second time by its
// mark), a circle, the symbol STEP.SYM placed inside and an aux instance of a record
// list. STEP.SYM (version 19.99, tag "Version"): a flag whose first point is a byte
// delta. BOX.S3D (version 15.0): a 3D line set, a face and a group holding one face.

inline bytes stairs_attributes() {
    bytes b;
    text(b, "MAKER|ACME\r\nSTEPS|4\r\n");
    b.push_back(0x1a);
    return b;
}

inline old_record stairs_frame_old() {
    old_record r;
    r.id = 101, r.min_x = -100, r.min_y = -100, r.max_x = 100, r.max_y = 0, r.ref_x = -100, r.ref_y = -100;
    r.colour = 1, r.weight = 1, r.style = 0;
    bytes p;
    point_absolute(p, 1, -100, -100);     // move to the corner
    point_delta(p, 2, 2, 3, 200, 0);      // int16 deltas of x and y
    point_delta(p, 2, 3, 2, 0, 100);      // an int8 delta of y
    point_delta(p, 2, 1, 1, -200, 0);     // an int32 delta of x
    point_delta(p, 2, 3, 3, 0, -100);     // int8 deltas of both
    bytes after;
    zeros(after, 4);
    r.body = lineset_body(5, p, after);
    return r;
}
inline current_record stairs_frame_current() {
    current_record r;
    r.id = 101, r.min_x = -100, r.min_y = -100, r.max_x = 100, r.max_y = 0, r.ref_x = -100, r.ref_y = -100;
    r.colour = 1, r.weight = 1;
    bytes after;
    zeros(after, 4);
    r.body = current_lineset({1, 2, 2, 2, 2}, {{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {0, 100, 0}, {0, 0, 0}}, after);
    return r;
}

inline old_record tread_old(int32_t x) {
    old_record r;
    r.id = 200 + x, r.min_x = x, r.min_y = -100, r.max_x = x, r.max_y = 0, r.ref_x = x, r.ref_y = -100;
    r.colour = 3, r.layer = 2;
    bytes p;
    point_absolute(p, 2, x, -100);
    point_absolute(p, 2, x, 0);
    r.body = lineset_body(2, p);
    return r;
}
inline current_record tread_current(int32_t x) {
    current_record r;
    r.id = 200 + x, r.min_x = x, r.min_y = -100, r.max_x = x, r.max_y = 0, r.ref_x = x, r.ref_y = -100;
    r.colour = 3, r.layer = 2;
    r.body = current_lineset({}, {{0, 0, 0}, {0, 100, 0}});
    return r;
}

inline old_record group_old(int id, int32_t x) {
    old_record r;
    r.id = id, r.kind = 7, r.ref_x = x, r.ref_y = 0, r.min_x = x - 100, r.min_y = -100, r.max_x = x - 50, r.max_y = 0;
    r.colour = 3;
    r.body = instance_body(1.0, 1.0, 0.0);
    return r;
}
inline current_record group_current(int id, int32_t x) {
    current_record r;
    r.id = id, r.kind = 7, r.ref_x = x, r.ref_y = 0, r.min_x = x - 100, r.min_y = -100, r.max_x = x - 50, r.max_y = 0;
    r.colour = 3;
    r.body = current_instance(1.0, 1.0, 0.0);
    return r;
}

inline bytes circle_body() {
    bytes b;
    i32(b, 30);
    return b;
}
inline old_record circle_old() {
    old_record r;
    r.id = 300, r.kind = 3, r.ref_x = 0, r.ref_y = 60, r.min_x = -30, r.min_y = 30, r.max_x = 30, r.max_y = 90;
    r.colour = 4, r.layer = 3, r.key = 0, r.mark = 1;  // a further mark: flag 0x40
    r.body = circle_body();
    return r;
}
inline current_record circle_current() {
    current_record r;
    r.id = 300, r.kind = 3, r.ref_x = 0, r.ref_y = 60, r.min_x = -30, r.min_y = 30, r.max_x = 30, r.max_y = 90;
    r.colour = 4, r.layer = 3, r.flags2 = 0x40;
    r.body = circle_body();
    return r;
}

inline bytes step_name() {
    bytes b;
    text(b, "STEP.SYM");
    zeros(b, 4);
    return b;
}
inline old_record step_instance_old() {
    old_record r;
    r.id = 400, r.kind = 6, r.ref_x = -60, r.ref_y = 10, r.min_x = -60, r.min_y = 10, r.max_x = -30, r.max_y = 50;
    r.colour = 2;
    r.body = instance_body(1.0, 1.0, 0.0, step_name());
    return r;
}
inline current_record step_instance_current() {
    current_record r;
    r.id = 400, r.kind = 6, r.ref_x = -60, r.ref_y = 10, r.min_x = -60, r.min_y = 10, r.max_x = -30, r.max_y = 50;
    r.colour = 2;
    r.body = current_instance(1.0, 1.0, 0.0, step_name());
    return r;
}

// An aux block of a record list (CADAUX subtype 8) with no definitions.
inline bytes aux_block() {
    bytes data;
    i16(data, 8);
    zeros(data, 30);
    bytes b;
    i16(b, 0), i16(b, 0), i32(b, 0), i32(b, 0);
    i32(b, static_cast<int>(data.size()));  // 12: the data length
    i32(b, -1), i32(b, 0x26);
    bytes name;
    text(name, "CADAUX");
    name.resize(12, 0);
    append(b, name);
    append(b, data);
    return b;
}
inline old_record aux_instance_old() {
    old_record r;
    r.id = 500, r.kind = 12, r.layer = 1, r.colour = 1;
    r.body = instance_body(1.0, 1.0, 0.0);
    return r;
}
inline current_record aux_instance_current() {
    current_record r;
    r.id = 500, r.kind = 12, r.layer = 1, r.colour = 1;
    r.body = current_instance(1.0, 1.0, 0.0);
    return r;
}

inline bytes stairs_old() {
    const bytes attributes = stairs_attributes();
    bytes b = header("Vers:2D", "10.0", 22 + static_cast<int>(attributes.size()), '\n');
    append(b, attributes);
    i16(b, 2);  // nested masters: the tread group and the aux data
    list_head(b, 6, 0);
    append(b, encode(stairs_frame_old(), false));
    append(b, encode(group_old(210, 0), false));
    list_head(b, 2, 1);
    append(b, encode(tread_old(-100), false));
    append(b, encode(tread_old(-50), false));
    append(b, encode(group_old(211, 100), false));
    i16(b, 0), i16(b, 1);  // the same group again, by its mark
    append(b, encode(circle_old(), false));
    append(b, encode(step_instance_old(), false));
    append(b, encode(aux_instance_old(), false));
    i16(b, -1);
    append(b, aux_block());
    return b;
}
inline bytes stairs_current(long smallest, int design) {
    const bytes attributes = stairs_attributes();
    bytes b = current_header(false, 32 + static_cast<int>(attributes.size()), smallest, design, '\n');
    append(b, attributes);
    i16(b, 2);
    list_head(b, 6, 0);
    append(b, encode(stairs_frame_current()));
    append(b, encode(group_current(210, 0)));
    list_head(b, 2, 1);
    append(b, encode(tread_current(-100)));
    append(b, encode(tread_current(-50)));
    append(b, encode(group_current(211, 100)));
    i16(b, 0), i16(b, 1);
    append(b, encode(circle_current()));
    append(b, encode(step_instance_current()));
    append(b, encode(aux_instance_current()));
    i16(b, -1);
    append(b, aux_block());
    return b;
}

inline bytes step_old() {
    old_record r;
    r.id = 600, r.ref_x = 0, r.ref_y = 0, r.min_x = 0, r.min_y = 0, r.max_x = 30, r.max_y = 40, r.colour = 2;
    bytes p;
    point_delta(p, 1, 3, 3, 0, 0);      // the first point as byte deltas from the reference point
    point_delta(p, 2, 3, 2, 0, 40);
    point_delta(p, 2, 2, 3, 30, -20);
    point_delta(p, 2, 3, 3, -30, -20);
    r.body = lineset_body(4, p);
    bytes b = header("Version", "19.99", 22);
    i16(b, 0);
    list_head(b, 1, 0);
    append(b, encode(r, false));
    return b;
}
inline bytes step_current(long smallest, int design) {
    current_record r;
    r.id = 600, r.ref_x = 0, r.ref_y = 0, r.min_x = 0, r.min_y = 0, r.max_x = 30, r.max_y = 40, r.colour = 2;
    r.body = current_lineset({1, 2, 2, 2}, {{0, 0, 0}, {0, 40, 0}, {30, 20, 0}, {0, 0, 0}});
    bytes b = current_header(false, 32, smallest, design);
    i16(b, 0);
    list_head(b, 1, 0);
    append(b, encode(r));
    return b;
}

// BOX.S3D
inline old_record box_edges_old() {
    old_record r;
    r.id = 700, r.kind = 101, r.head_size = 72, r.ref_x = 0, r.ref_y = 0, r.ref_z = 10, r.z = 10;
    r.max_x = 100, r.max_y = 100, r.colour = 5;
    bytes b;
    i16(b, 3), i16(b, 0x5a5a);
    vertex_3d(b, 0, 0, 10, 1);
    vertex_3d(b, 100, 0, 10, 2);
    vertex_3d(b, 100, 100, 10, 2);
    r.body = b;
    return r;
}
inline current_record box_edges_current() {
    current_record r;
    r.id = 700, r.kind = 101, r.ref_z = 10, r.min_z = 10, r.max_z = 10, r.max_x = 100, r.max_y = 100, r.colour = 5;
    r.body = current_lineset({1, 2, 2}, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
    return r;
}
// A face of four corners at height z: the first is its reference point.
inline old_record face_old(int id, int32_t z, int16_t layer) {
    old_record r;
    r.id = id, r.kind = 102, r.head_size = 72, r.ref_x = 0, r.ref_y = 0, r.ref_z = z, r.z = z;
    r.max_x = 100, r.max_y = 100, r.colour = 6, r.layer = layer;
    bytes b;
    i16(b, 4), i16(b, 0), i16(b, 7), i16(b, 0x5a5a);
    vertex_3d(b, 100, 0, z, 2);
    vertex_3d(b, 100, 100, z, 2);
    vertex_3d(b, 0, 100, z, 2);
    r.body = b;
    return r;
}
inline current_record face_current(int id, int32_t z, int16_t layer) {
    current_record r;
    r.id = id, r.kind = 102, r.ref_z = z, r.min_z = z, r.max_z = z, r.max_x = 100, r.max_y = 100, r.colour = 6;
    r.layer = layer;
    bytes b;
    i16(b, 4), i16(b, 0), i16(b, 7), i16(b, 0);
    append(b, current_vertices({}, {{100, 0, 0}, {100, 100, 0}, {0, 100, 0}}));
    r.body = b;
    return r;
}
// A 3D group instance: its 64-byte body is already in the current form and stays.
inline bytes instance_3d_body() {
    bytes b;
    f64(b, 1.0), f64(b, 1.0), f64(b, 1.0), f64(b, 0.0), f64(b, 0.0), f64(b, 0.0);
    zeros(b, 16);
    return b;
}
inline bytes box_old() {
    bytes b = header("Vers:3D", "15.0", 22);
    i16(b, 1);
    list_head(b, 3, 0);
    append(b, encode(box_edges_old(), true));
    append(b, encode(face_old(701, 0, 1), true));
    old_record g;
    g.id = 702, g.kind = 107, g.head_size = 72, g.ref_z = 50, g.z = 50, g.max_x = 100, g.max_y = 100, g.colour = 6;
    g.body = instance_3d_body();
    append(b, encode(g, true));
    list_head(b, 1, 1);
    append(b, encode(face_old(703, 50, 2), true));
    return b;
}
inline bytes box_current(long smallest, int design) {
    bytes b = current_header(true, 32, smallest, design);
    i16(b, 1);
    list_head(b, 3, 0);
    append(b, encode(box_edges_current()));
    append(b, encode(face_current(701, 0, 1)));
    current_record g;
    g.id = 702, g.kind = 107, g.ref_z = 50, g.min_z = 50, g.max_z = 50, g.max_x = 100, g.max_y = 100, g.colour = 6;
    g.body = instance_3d_body();
    append(b, encode(g));
    list_head(b, 1, 1);
    append(b, encode(face_current(703, 50, 2)));
    i16(b, 2);  // members of 3D nested groups carry a copy of their layer word
    return b;
}

}  // namespace old_layout
