// The object area of an old symbol file, list by list and record by record, in the
// current layout. Every count and length comes from an outside file: each is checked
// against what is left of the file (or of the record's body) before anything is read
// by it.
#include <cstdio>
#include <cstring>

#include "symbol_convert.h"

namespace {

size_t remaining(const symbol_conversion* c) { return c->size - c->read_pos; }

bool cut_short(symbol_conversion* c, const char* what) {
    char text[120];
    std::snprintf(text, sizeof text, "%s at byte %zu lies beyond the end of the file", what, c->read_pos);
    c->detail = text;
    return false;
}

// Copies n bytes from the read position to the output.
bool copy_bytes(symbol_conversion* c, size_t n, const char* what) {
    if (remaining(c) < n) return cut_short(c, what);
    append_bytes(c->out, c->image + c->read_pos, n);
    c->read_pos += n;
    return true;
}

bool copy_word(symbol_conversion* c, int16_t* value, const char* what) {
    if (remaining(c) < 2) return cut_short(c, what);
    *value = get_i16(c->image + c->read_pos);
    return copy_bytes(c, 2, what);
}

bool is_instance_with_list(int kind) {
    return kind == KIND_GROUP || kind == KIND_AUX || kind == KIND_GROUP_3D || kind == KIND_AUX_3D;
}

// The vertex part shared by line sets and faces: pen flags (rounded up to 4, left out
// when no vertex moves) behind the size word at `size_word` of `out`, then the offsets.
struct vertex {
    int32_t x, y, z;
    uint8_t pen;
};

void append_vertices(const std::vector<vertex>& v, const current_header& h, size_t size_word,
                     std::vector<uint8_t>* out) {
    bool moves = false;
    for (const vertex& p : v) moves = moves || p.pen == 1;
    const size_t flags = moves ? (v.size() + 3) / 4 * 4 : 0;
    put_i16(out->data() + size_word, static_cast<int16_t>(flags));
    const size_t at = out->size();
    out->resize(at + flags, 0);
    if (moves)
        for (size_t i = 0; i < v.size(); ++i) (*out)[at + i] = v[i].pen;
    for (const vertex& p : v) {
        append_i32(out, wrap32(static_cast<int64_t>(p.x) - h.ref_x));
        append_i32(out, wrap32(static_cast<int64_t>(p.y) - h.ref_y));
        append_i32(out, wrap32(static_cast<int64_t>(p.z) - h.ref_z));
    }
}

// A 2D line set's coded points: {code word, 0 to 8 bytes}. Bits 4-11 the pen, 12-13
// which coordinates (1 x, 2 y, 3 both), 14-15 the form: absolute x and y, or int32,
// int16 or int8 deltas of the chosen coordinates. A delta form choosing none takes no
// bytes. The running point starts at the reference point.
bool convert_lineset(const current_header& h, const uint8_t* body, int length, std::vector<uint8_t>* out) {
    if (length < 4) return false;
    const int16_t count = get_i16(body);
    out->clear();
    append_i16(out, count);
    append_i16(out, 0);
    int at = 4;
    if (count > 0) {
        std::vector<vertex> points;
        points.reserve(static_cast<size_t>(count));
        int32_t x = h.ref_x, y = h.ref_y;
        for (int i = 0; i < count; ++i) {
            if (length - at < 2) return false;
            const uint16_t code = get_u16(body + at);
            at += 2;
            const auto pen = static_cast<uint8_t>((code >> 4) & 0xFF);
            const int which = (code >> 12) & 3, form = code >> 14;
            if (form == 0) {
                if (length - at < 8) return false;
                x = get_i32(body + at);
                y = get_i32(body + at + 4);
                at += 8;
            } else {
                const int width = form == 1 ? 4 : form == 2 ? 2 : 1;
                for (int axis = 0; axis < 2; ++axis) {
                    if (!(which & (1 << axis))) continue;
                    if (length - at < width) return false;
                    const int32_t d = width == 4   ? get_i32(body + at)
                                      : width == 2 ? get_i16(body + at)
                                                   : static_cast<int8_t>(body[at]);
                    int32_t& v = axis == 0 ? x : y;
                    v = wrap32(static_cast<int64_t>(v) + d);
                    at += width;
                }
            }
            points.push_back({x, y, h.ref_z, pen});
        }
        append_vertices(points, h, 2, out);
    }
    append_bytes(out, body + at, static_cast<size_t>(length - at));
    return true;
}

// 16-byte absolute vertices {x, y, z, pen byte, 3 bytes unused} of 3D line sets and faces.
bool read_vertices_3d(const uint8_t* p, int count, int available, std::vector<vertex>* v) {
    if (count > 0 && static_cast<int64_t>(count) * 16 > available) return false;
    for (int i = 0; i < count; ++i, p += 16) v->push_back({get_i32(p), get_i32(p + 4), get_i32(p + 8), p[12]});
    return true;
}

bool convert_lineset_3d(const current_header& h, const uint8_t* body, int length, std::vector<uint8_t>* out) {
    if (length < 4) return false;
    const int16_t count = get_i16(body);
    out->clear();
    append_i16(out, count);
    append_i16(out, 0);
    int at = 4;
    if (count > 0) {
        std::vector<vertex> v;
        if (!read_vertices_3d(body + at, count, length - at, &v)) return false;
        append_vertices(v, h, 2, out);
        at += 16 * count;
    }
    append_bytes(out, body + at, static_cast<size_t>(length - at));
    return true;
}

// A face: its vertex count, face type, a kept word and an unused one, then one vertex
// fewer than its count (the first is the reference point).
bool convert_face_3d(const current_header& h, const uint8_t* body, int length, std::vector<uint8_t>* out) {
    if (length < 8) return false;
    const int16_t count = get_i16(body);
    out->assign(body, body + 6);
    append_i16(out, 0);
    int at = 8;
    if (count >= 2) {
        std::vector<vertex> v;
        if (!read_vertices_3d(body + at, count - 1, length - at, &v)) return false;
        append_vertices(v, h, 6, out);
        at += 16 * (count - 1);
    }
    append_bytes(out, body + at, static_cast<size_t>(length - at));
    return true;
}

// An instance's 40 bytes {x scale, y scale, rotation, master id, two words, a word
// pair, a link} in the 64-byte form with a z scale of 1 and two further rotations.
bool convert_instance(const uint8_t* body, int length, std::vector<uint8_t>* out) {
    if (length < kOldInstanceBytes) return false;
    out->assign(kInstanceBytes, 0);
    uint8_t* p = out->data();
    std::memcpy(p, body, 16);
    const double one = 1.0;
    static_assert(sizeof one == 8);
    uint64_t bits;
    std::memcpy(&bits, &one, 8);
    for (int i = 0; i < 8; ++i) p[16 + i] = static_cast<uint8_t>(bits >> (8 * i));
    std::memcpy(p + 24, body + 16, 8);
    std::memcpy(p + 48, body + 24, 4);
    std::memcpy(p + 52, body + 28, 4);
    std::memcpy(p + 56, body + 32, 2);
    std::memcpy(p + 60, body + 36, 4);
    append_bytes(out, body + kOldInstanceBytes, static_cast<size_t>(length - kOldInstanceBytes));
    return true;
}

}  // namespace

void header_bytes(const current_header& h, uint8_t out[kRecordHeadBytes]) {
    const int32_t words[12] = {h.id,    h.min_x, h.min_y, h.max_x, h.max_y, h.min_z,
                               h.max_z, h.ref_x, h.ref_y, h.ref_z, h.linked, h.word44};
    for (int i = 0; i < 12; ++i) put_i32(out + 4 * i, words[i]);
    const int16_t halves[12] = {h.kind,   h.length, h.flags1,    h.flags2, h.colour, h.style,
                                h.weight, h.layer,  h.page_kind, h.word66, h.word68, h.word70};
    for (int i = 0; i < 12; ++i) put_i16(out + 48 + 2 * i, halves[i]);
}

bool convert_object_body(const current_header& h, const uint8_t* body, int length, std::vector<uint8_t>* out) {
    switch (h.kind) {
        case KIND_LINESET: return convert_lineset(h, body, length, out);
        case KIND_LINESET_3D: return convert_lineset_3d(h, body, length, out);
        case KIND_FACE_3D: return convert_face_3d(h, body, length, out);
        case KIND_SYMBOL:
        case KIND_GROUP:
        case KIND_AUX: return convert_instance(body, length, out);
        default: out->assign(body, body + length); return true;
    }
}

bool convert_object_header(symbol_conversion* c, const uint8_t* old, const uint8_t* body, int body_length,
                           int16_t layer) {
    current_header h{};
    h.id = get_i32(old + OLD_ID);
    h.min_x = get_i32(old + OLD_EXTENTS);
    h.min_y = get_i32(old + OLD_EXTENTS + 4);
    h.max_x = get_i32(old + OLD_EXTENTS + 8);
    h.max_y = get_i32(old + OLD_EXTENTS + 12);
    h.ref_x = get_i32(old + OLD_REF_X);
    h.ref_y = get_i32(old + OLD_REF_Y);
    // Only a 3D file's heads are long enough to hold the z values.
    if (c->three_d && get_i16(old + OLD_HEAD_SIZE) == kOldRecordHead3D) {
        h.ref_z = get_i32(old + OLD_REF_Z);
        h.min_z = h.max_z = get_i32(old + OLD_Z);
    }
    h.linked = get_i32(old + OLD_LINKED);
    h.kind = get_i16(old + OLD_KIND);
    h.flags1 = get_i16(old + OLD_FLAGS1);
    h.flags2 = get_i16(old + OLD_FLAGS2);
    if (get_i16(old + OLD_KEY) != 0) h.flags2 = static_cast<int16_t>(h.flags2 | kFlags2Key);
    if (get_i16(old + OLD_MARK) != 0) h.flags2 = static_cast<int16_t>(h.flags2 | kFlags2Mark);
    h.colour = get_i16(old + OLD_COLOUR);
    h.style = get_i16(old + OLD_STYLE);
    h.weight = get_i16(old + OLD_WEIGHT);
    h.layer = layer;
    h.word66 = get_i16(old + OLD_WORD38);
    h.word68 = get_i16(old + OLD_WORD54);

    std::vector<uint8_t> converted;
    if (body_length > 0 && !convert_object_body(h, body, body_length, &converted)) {
        char text[120];
        std::snprintf(text, sizeof text, "the data of an object of kind %d is shorter than it says", h.kind);
        c->detail = text;
        return false;
    }
    if (converted.size() > static_cast<size_t>(kMaxRecordBytes - kRecordHeadBytes)) {
        char text[120];
        std::snprintf(text, sizeof text, "an object of kind %d would grow past the largest record (%d bytes)", h.kind,
                      kMaxRecordBytes);
        c->detail = text;
        return false;
    }
    h.length = static_cast<int16_t>(kRecordHeadBytes + converted.size());
    uint8_t head[kRecordHeadBytes];
    header_bytes(h, head);
    append_bytes(c->out, head, sizeof head);
    append_bytes(c->out, converted.data(), converted.size());
    return true;
}

bool convert_symbol_records(symbol_conversion* c, bool top_level, int depth) {
    if (depth > kMaxNesting) {
        char text[80];
        std::snprintf(text, sizeof text, "groups are nested deeper than %d levels", kMaxNesting);
        c->detail = text;
        return false;
    }
    int16_t word;
    if (top_level && !copy_word(c, &word, "the count of nested groups")) return false;
    int16_t count;
    if (!copy_word(c, &count, "a list's count")) return false;
    if (count == 0) return copy_word(c, &word, "a repeated group's mark");
    if (count == -1) {
        // An aux block: its 36-byte head holds the data length at byte 12.
        if (remaining(c) < kAuxHeadBytes) return cut_short(c, "an aux block");
        const size_t length = kAuxHeadBytes + static_cast<size_t>(get_u16(c->image + c->read_pos + 12));
        return copy_bytes(c, length, "an aux block");
    }
    if (!copy_bytes(c, kMasterHeadBytes, "a list's head")) return false;
    const int head_size = c->three_d ? kOldRecordHead3D : kOldRecordHead2D;
    for (int i = 0; i < count; ++i) {
        if (remaining(c) < static_cast<size_t>(head_size)) return cut_short(c, "an object record");
        const uint8_t* old = c->image + c->read_pos;
        const int body_length = get_i16(old + OLD_LENGTH) - head_size;
        const size_t record = static_cast<size_t>(head_size) + (body_length > 0 ? static_cast<size_t>(body_length) : 0);
        if (remaining(c) < record + 2) return cut_short(c, "an object record");
        const int16_t layer = get_i16(old + record);
        const size_t at = c->read_pos;
        c->read_pos += record + 2;
        if (!convert_object_header(c, old, old + head_size, body_length, layer)) {
            char text[60];
            std::snprintf(text, sizeof text, " (the record at byte %zu)", at);
            c->detail += text;
            return false;
        }
        // The members of a 3D nested group carry a copy of their layer word in the
        // current layout as well, where the 3D reader and writer expect it.
        if (c->three_d && !top_level) append_i16(c->out, layer);
        if (is_instance_with_list(get_i16(old + OLD_KIND)) && !convert_symbol_records(c, false, depth + 1))
            return false;
    }
    return true;
}
