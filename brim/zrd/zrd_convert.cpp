// Old records, pages and layer tables in their current forms.
#include "zrd/zrd_convert.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "lumerk.h"
#include "store/record_read.h"

namespace {

using bytes_out = std::vector<uint8_t>;

void put_i16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }
void put_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// Fields of the old record header.
constexpr int kOldId = 0, kOldExtents = 4, kOldRefX = 20, kOldRefY = 24, kOldLinked = 28, kOldLength = 32,
              kOldColour = 34, kOldKey = 36, kOldWord38 = 38, kOldWord40 = 40, kOldHeaderLength = 42,
              kOldOption = 44, kOldKind = 46, kOldWeight = 48, kOldStyle = 50, kOldFlags = 52, kOldWord54 = 54,
              kOldRefZ = 56, kOldZ = 60;

// The old line-set vertex stream: a count, then per vertex a code word (bits 14-15 the
// encoding: absolute int32 pair, int32, int16 or int8 deltas; bits 12-13 which
// coordinates the deltas give: 1 x, 2 y, 3 both; bits 4-11 the pen) and its coordinates.
struct old_vertex {
    int32_t x, y;
    uint8_t pen;
};

bool decode_vertices(const uint8_t* p, int length, std::vector<old_vertex>* out, int* consumed) {
    if (length < 2) return false;
    const int16_t count = read_i16(p);
    if (count < 0) return false;
    int at = 2;
    int32_t x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        if (length - at < 2) return false;
        const auto code = static_cast<uint16_t>(read_i16(p + at));
        at += 2;
        const int encoding = code >> 14, which = (code >> 12) & 3;
        const uint8_t pen = static_cast<uint8_t>((code >> 4) & 0xFF);
        if (encoding == 0) {
            if (length - at < 8) return false;
            x = read_i32(p + at);
            y = read_i32(p + at + 4);
            at += 8;
        } else {
            const int width = encoding == 1 ? 4 : encoding == 2 ? 2 : 1;
            auto delta = [&](int32_t* v) {
                if (length - at < width) return false;
                const int32_t d = width == 4 ? read_i32(p + at) : width == 2 ? read_i16(p + at)
                                                                             : static_cast<int8_t>(p[at]);
                *v = static_cast<int32_t>(static_cast<int64_t>(*v) + d);
                at += width;
                return true;
            };
            if ((which & 1) && !delta(&x)) return false;
            if ((which & 2) && !delta(&y)) return false;
        }
        out->push_back({x, y, pen});
    }
    *consumed = at;
    return true;
}

// A line set: the count of vertices after the first (the reference point), the pen
// bytes (rounded up to 4, none when no vertex moves) and 12-byte offsets.
bool convert_lineset(const object_header* h, const uint8_t* data, int length, std::vector<uint8_t>* out) {
    std::vector<old_vertex> v;
    int consumed = 0;
    if (!decode_vertices(data, length, &v, &consumed) || v.empty()) return false;
    const int further = static_cast<int>(v.size()) - 1;
    bool moves = false;
    for (int i = 1; i <= further; ++i) moves = moves || v[i].pen == 1;
    const int flags = moves ? (further + 3) / 4 * 4 : 0;
    out->assign(4 + static_cast<size_t>(flags) + 12u * static_cast<size_t>(further), 0);
    put_i16(out->data(), static_cast<int16_t>(further));
    put_i16(out->data() + 2, static_cast<int16_t>(flags));
    for (int i = 1; i <= further; ++i) {
        if (moves) (*out)[4 + static_cast<size_t>(i) - 1] = v[i].pen;
        uint8_t* e = out->data() + 4 + flags + 12 * (i - 1);
        put_i32(e, static_cast<int32_t>(static_cast<int64_t>(v[i].x) - h->pos_x));
        put_i32(e + 4, static_cast<int32_t>(static_cast<int64_t>(v[i].y) - h->pos_y));
    }
    out->insert(out->end(), data + consumed, data + length);  // what followed the vertices
    return true;
}

// An instance: the old 40-byte body (x and y scale, one rotation, the master or aux id
// and the words beside it) in the 64-byte form (three scales, three rotations, the id).
bool convert_instance(const uint8_t* data, int length, std::vector<uint8_t>* out) {
    if (length < 40) return false;
    out->assign(64, 0);
    std::memcpy(out->data(), data, 16);
    const double one = 1.0;
    std::memcpy(out->data() + 16, &one, 8);
    std::memcpy(out->data() + 24, data + 16, 8);
    std::memcpy(out->data() + 48, data + 24, 16);
    out->insert(out->end(), data + 40, data + length);
    return true;
}

// A 3D line set's or face's old vertices, 16 bytes each {x, y, z absolute, pen byte},
// as pen bytes (rounded up to 4, none when no vertex moves) and 12-byte offsets from the
// reference point; `head` is the new data's head, its flag size word at `flag_word`.
bool convert_vertices_3d(const object_header* h, const uint8_t* vertices, int count, int available, bytes_out* out,
                         int flag_word) {
    if (count < 0 || static_cast<int64_t>(count) * 16 > available) return false;
    bool moves = false;
    for (int i = 0; i < count; ++i) moves = moves || vertices[16 * i + 12] == 1;
    const int flags = moves ? (count + 3) / 4 * 4 : 0;
    const size_t head = out->size();
    put_i16(out->data() + flag_word, static_cast<int16_t>(flags));
    out->resize(head + static_cast<size_t>(flags) + 12u * static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const uint8_t* v = vertices + 16 * i;
        if (moves) (*out)[head + static_cast<size_t>(i)] = v[12];
        uint8_t* e = out->data() + head + flags + 12 * i;
        put_i32(e, static_cast<int32_t>(static_cast<int64_t>(read_i32(v)) - h->pos_x));
        put_i32(e + 4, static_cast<int32_t>(static_cast<int64_t>(read_i32(v + 4)) - h->pos_y));
        put_i32(e + 8, static_cast<int32_t>(static_cast<int64_t>(read_i32(v + 8)) - h->pos_z));
    }
    return true;
}

// A 3D line set: the count of vertices after the reference point and a spare word, then
// the vertices.
bool convert_lineset_3d(const object_header* h, const uint8_t* data, int length, bytes_out* out) {
    if (length < 4) return false;
    const int count = read_i16(data);
    out->assign(4, 0);
    put_i16(out->data(), static_cast<int16_t>(count));
    if (!convert_vertices_3d(h, data + 4, count, length - 4, out, 2)) return false;
    const int used = 4 + 16 * count;
    out->insert(out->end(), data + used, data + length);
    return true;
}

// A 3D face: four head words (the vertex count with the first, two words kept, a spare
// that becomes the flag size), then the vertices after the first.
bool convert_face_3d(const object_header* h, const uint8_t* data, int length, bytes_out* out) {
    if (length < 8) return false;
    const int count = read_i16(data) - 1;
    if (count < 0) return false;
    out->assign(data, data + 8);
    if (!convert_vertices_3d(h, data + 8, count, length - 8, out, 6)) return false;
    const int used = 8 + 16 * count;
    out->insert(out->end(), data + used, data + length);
    return true;
}

// The characters 128-255 of the OEM code page old files wrote their texts in, as the
// Windows code page has them: the same letter, a box-drawing character as the nearest
// of '-', '=', '|' and '+', '?' where there is nothing near.
constexpr uint8_t kOemToWindows[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x3F, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x3F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x3D, 0x2B, 0x2B,
    0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xDF, 0x3F, 0x3F, 0x3F, 0x3F, 0xB5, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xB1, 0x3F, 0x3F, 0x3F, 0x3F, 0xF7, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F, 0x3F, 0xB2, 0x3F, 0xA0,
};

constexpr int kOldTextAt = 18;  // a stroke-font text record's characters, after its values

// A text record's characters, converted in place up to their zero or the record's end.
void text_oem_to_windows(uint8_t* record, int length) {
    const int header = read_i16(record + kOldHeaderLength);
    if (header != kOldHeaderShort && header != kOldHeaderLong) return;
    for (int at = header + kOldTextAt; at < length && record[at] != 0; ++at)
        if (record[at] >= 128) record[at] = kOemToWindows[record[at] - 128];
}

void repair_pens(uint8_t* record, int colour_limit, int style_limit) {
    auto fix = [&](int at, int low, int high, int16_t value) {
        const int16_t v = read_i16(record + at);
        if (v < low || v > high) put_i16(record + at, value);
    };
    fix(kOldWeight, 0, 127, 0);
    fix(kOldStyle, 0, style_limit, 0);
    fix(kOldColour, 0, colour_limit, 1);
}

}  // namespace

int oldrec_convert_header(const uint8_t* old, object_header* out, int layer, int page_kind) {
    const int16_t header_length = read_i16(old + kOldHeaderLength);
    if (header_length != kOldHeaderShort && header_length != kOldHeaderLong) return -99;
    std::memset(out, 0, sizeof *out);
    out->segid = read_i32(old + kOldId);
    out->x1 = read_i32(old + kOldExtents);
    out->y1 = read_i32(old + kOldExtents + 4);
    out->x2 = read_i32(old + kOldExtents + 8);
    out->y2 = read_i32(old + kOldExtents + 12);
    if (header_length == kOldHeaderLong) {
        out->z1 = out->z2 = read_i32(old + kOldZ);
        out->pos_z = read_i32(old + kOldRefZ);
    }
    out->pos_x = read_i32(old + kOldRefX);
    out->pos_y = read_i32(old + kOldRefY);
    out->attr_segid = read_i32(old + kOldLinked);
    out->type = read_i16(old + kOldKind);
    out->bytecn = static_cast<int16_t>(read_i16(old + kOldLength) - header_length + kObjHeaderBytes);
    out->flags = read_i16(old + kOldFlags);
    int16_t app_flags = read_i16(old + kOldWord40);
    if (read_i16(old + kOldKey) != 0) app_flags = static_cast<int16_t>(app_flags | APP_DB_KEY);
    if (read_i16(old + kOldOption) != 0) app_flags = static_cast<int16_t>(app_flags | APP_CONVERTED);
    out->app_flags = app_flags;
    out->color = read_i16(old + kOldColour);
    out->style = read_i16(old + kOldStyle);
    out->weight = read_i16(old + kOldWeight);
    out->layer = static_cast<int16_t>(layer);
    out->page_kind = static_cast<int16_t>(page_kind);
    out->spare1 = read_i16(old + kOldWord38);
    out->spare2 = read_i16(old + kOldWord54);
    return 0;
}

int oldrec_convert_data(const object_header* header, const uint8_t* old_data, int old_length, uint8_t* out, int room,
                        int* new_length) {
    *new_length = 0;
    if (old_length < 0) return -99;
    std::vector<uint8_t> data;
    switch (header->type) {
        case KIND_LINESET:
            if (!convert_lineset(header, old_data, old_length, &data)) return -99;
            break;
        case KIND_SYMBOL:
        case KIND_GROUP:
        case KIND_AUX:
            if (!convert_instance(old_data, old_length, &data)) return -99;
            break;
        case KIND_LINESET_3D:
            if (!convert_lineset_3d(header, old_data, old_length, &data)) return -99;
            break;
        case KIND_FACE_3D:
            if (!convert_face_3d(header, old_data, old_length, &data)) return -99;
            break;
        default:
            data.assign(old_data, old_data + old_length);
            break;
    }
    if (static_cast<int>(data.size()) > room) return -99;
    if (!data.empty()) std::memcpy(out, data.data(), data.size());
    *new_length = static_cast<int>(data.size());
    return 0;
}

int obj_convert_old_record(const uint8_t* old, int old_length, int layer, int page_kind, uint8_t* out, int room,
                           int* new_length) {
    *new_length = 0;
    if (old_length < kOldHeaderShort || room < kObjHeaderBytes) return -99;
    const int header_length = read_i16(old + kOldHeaderLength);
    const int length = read_i16(old + kOldLength);
    if ((header_length != kOldHeaderShort && header_length != kOldHeaderLong) || old_length < header_length ||
        length < header_length || length > old_length)
        return -99;
    object_header h;
    if (oldrec_convert_header(old, &h, layer, page_kind) != 0) return -99;
    int data = 0;
    if (oldrec_convert_data(&h, old + header_length, length - header_length, out + kObjHeaderBytes,
                            room - kObjHeaderBytes, &data) != 0)
        return -99;
    const int padded = (kObjHeaderBytes + data + 7) / 8 * 8;
    if (padded > room || padded > 0x7FFF) return -99;
    std::memset(out + kObjHeaderBytes + data, 0, static_cast<size_t>(padded - kObjHeaderBytes - data));
    h.bytecn = static_cast<int16_t>(padded);
    std::memcpy(out, &h, sizeof h);
    *new_length = padded;
    return 0;
}

int oldpage_check_v500(int version, uint8_t* page, int used) {
    (void)version;
    if (used < 1 || used > kOldPageBytes) return kOldPageBytes;
    for (int at = 0; used - at >= kOldHeaderShort;) {
        uint8_t* r = page + at;
        if (read_i32(r + kOldId) == 0) break;
        const int length = read_i16(r + kOldLength);
        if (length < 1 || length > kOldPageBytes) break;
        repair_pens(r, 15, 7);
        if (read_i16(r + kOldKind) == KIND_TEXT) text_oem_to_windows(r, length < used - at ? length : used - at);
        at += length;
    }
    return kOldPageBytes - used;
}

int oldpage_check_v600(uint8_t* page, int used) {
    if (used < 1 || used > kOldPageBytes) return kOldPageBytes;
    for (int at = 0; used - at >= kOldHeaderShort;) {
        uint8_t* r = page + at;
        if (read_i32(r + kOldId) == 0) break;
        const int length = read_i16(r + kOldLength);
        if (length < 1 || length > kOldPageBytes) return kOldPageBytes;
        repair_pens(r, 255, 15);
        at += length;
    }
    return kOldPageBytes - used;
}

int oldpage_convert_records(const uint8_t* page, int used, int layer, int page_kind, uint8_t* out, int room,
                            int* out_used, int* count) {
    *out_used = 0;
    *count = 0;
    if (used < 0 || used > kOldPageBytes) return -99;
    for (int at = 0; used - at >= kOldHeaderShort;) {
        const uint8_t* r = page + at;
        if (read_i32(r + kOldId) == 0) break;
        const int length = read_i16(r + kOldLength);
        if (length < kOldHeaderShort || length > used - at) return -99;
        int made = 0;
        if (obj_convert_old_record(r, used - at, layer, page_kind, out + *out_used, room - *out_used, &made) != 0)
            return -99;
        *out_used += made;
        ++*count;
        at += length;
    }
    return 0;
}

void zrd_convert_layers(const uint8_t* old, krd* drawing) {
    const int slots = drawing->layer_count < kOldLayerCount ? drawing->layer_count : kOldLayerCount;
    const int name_room = drawing->layer_names.stride;
    for (int i = 0; i < slots; ++i) {
        const uint8_t* e = old + kOldLayerEntryBytes * i;
        layer_entry& l = drawing->layers[i];
        l = layer_entry{};
        l.base = read_i32(e + 28);
        l.top = read_i32(e + 32);
        l.color = read_i16(e + 20);
        l.style = -1;
        l.weight = -1;
        l.selectable = read_i16(e + 22);
        l.visible = read_i16(e + 24);
        // The name lies before the entry's words, cut to the drawing's name size.
        char* name = drawing->layer_names[i];
        std::memset(name, 0, static_cast<size_t>(name_room));
        const int take = name_room - 1 < 20 ? name_room - 1 : 20;
        for (int k = 0; k < take && e[k] != 0; ++k) name[k] = static_cast<char>(e[k]);
    }
}

// ---- Packed pages of files older than version 500 ----------------------------------------

namespace {

// The packed header: id, extents, reference point, linked id, length (with this header)
// and colour as in the later form; then the kind word (kind in bits 0-8, the form mark
// above: none, or 0x2A, for the short form), weight and style in one word, the flags; the
// long form adds the reference z and the z extent.
constexpr int kPackedShort = 42, kPackedLong = 62;
constexpr int kPackedKind = 36, kPackedPen = 38, kPackedFlags = 40, kPackedRefZ = 42, kPackedZ = 46;

bool packed_is_short(int16_t word) {
    const auto w = static_cast<uint16_t>(word);
    return w < 512 || (w & 0xFE00) == 0x5400;
}

// The packed instance body: x and y scale and the rotation as integers in thousandths,
// then the master or aux id and three words; the version-500 body keeps doubles.
constexpr int kPackedInstance = 28, kInstance500 = 40;

// The vertices a line set's stream really holds: its count, cut to the code words and
// coordinates that fit `length`.
int vertices_present(const uint8_t* p, int length) {
    if (length < 2) return 0;
    const int count = read_i16(p);
    int at = 2, present = 0;
    while (present < count && length - at >= 2) {
        const auto code = static_cast<uint16_t>(read_i16(p + at));
        const int encoding = code >> 14, which = (code >> 12) & 3;
        const int width = encoding == 0 ? 0 : encoding == 1 ? 4 : encoding == 2 ? 2 : 1;
        const int need = encoding == 0 ? 8 : width * (((which & 1) ? 1 : 0) + ((which & 2) ? 1 : 0));
        if (length - at - 2 < need) break;
        at += 2 + need;
        ++present;
    }
    return present;
}

void report_vertex_count(int32_t id) {
    status_msg(get_string(1550));
    if (app != nullptr && app->error_log != nullptr) {
        char line[kMessageBufferSize + 32];
        std::snprintf(line, sizeof line, "%s: %ld\r\n", get_string(1554), static_cast<long>(id));
        std::fputs(line, static_cast<FILE*>(app->error_log));
    }
}

}  // namespace

int oldrec_unpack_header(const uint8_t* packed, uint8_t* out) {
    const bool small = packed_is_short(read_i16(packed + kPackedKind));
    const int length = small ? kOldHeaderShort : kOldHeaderLong;
    const int packed_length = small ? kPackedShort : kPackedLong;
    std::memset(out, 0, static_cast<size_t>(length));
    std::memcpy(out, packed, 32);  // id, extents, reference point, linked id
    put_i16(out + kOldLength, static_cast<int16_t>(read_i16(packed + 32) - packed_length + length));
    put_i16(out + kOldColour, read_i16(packed + 34));
    put_i16(out + kOldHeaderLength, static_cast<int16_t>(length));
    put_i16(out + kOldKind, static_cast<int16_t>(read_i16(packed + kPackedKind) & 0x1FF));
    const auto pen = static_cast<uint16_t>(read_i16(packed + kPackedPen));
    put_i16(out + kOldWeight, static_cast<int16_t>(pen & 0xFF));
    put_i16(out + kOldStyle, static_cast<int16_t>(pen >> 8));
    put_i16(out + kOldFlags, read_i16(packed + kPackedFlags));
    if (!small) {
        put_i32(out + kOldRefZ, read_i32(packed + kPackedRefZ));
        put_i32(out + kOldZ, read_i32(packed + kPackedZ));
    }
    return length;
}

int oldpage_convert_v400(const uint8_t* page, int used, uint8_t* out, int* out_used) {
    *out_used = 0;
    if (used < 1 || used > kOldPageBytes) return -99;
    int at = 0, made = 0;
    while (used - at >= kPackedShort) {
        const uint8_t* r = page + at;
        if (read_i32(r + kOldId) == 0) break;
        const bool small = packed_is_short(read_i16(r + kPackedKind));
        const int packed_header = small ? kPackedShort : kPackedLong;
        const int length = read_i16(r + 32);
        if (used - at < packed_header || length < packed_header || length > used - at) return -99;
        uint8_t header[kOldHeaderLong];
        const int header_length = oldrec_unpack_header(r, header);
        const uint8_t* data = r + packed_header;
        const int data_length = length - packed_header;
        std::vector<uint8_t> body(data, data + data_length);
        switch (read_i16(header + kOldKind)) {
            case KIND_LINESET: {
                const int present = vertices_present(data, data_length);
                if (data_length >= 2 && present != read_i16(data)) {
                    put_i16(body.data(), static_cast<int16_t>(present));
                    report_vertex_count(read_i32(r + kOldId));
                }
                break;
            }
            case KIND_SYMBOL:
            case KIND_GROUP:
            case KIND_AUX: {
                if (data_length < kPackedInstance) return -99;
                body.assign(kInstance500, 0);
                for (int k = 0; k < 3; ++k) {
                    const double v = read_i32(data + 4 * k) / 1000.0;
                    std::memcpy(body.data() + 8 * k, &v, 8);
                }
                std::memcpy(body.data() + 24, data + 12, 16);
                body.insert(body.end(), data + kPackedInstance, data + data_length);
                break;
            }
            default:
                break;
        }
        const int new_length = header_length + static_cast<int>(body.size());
        if (made + new_length > kOldPageBytes) return -99;
        put_i16(header + kOldLength, static_cast<int16_t>(new_length));
        std::memcpy(out + made, header, static_cast<size_t>(header_length));
        if (!body.empty()) std::memcpy(out + made + header_length, body.data(), body.size());
        made += new_length;
        at += length;
    }
    *out_used = made;
    return 0;
}
