// The developer interface's object queries.
#include "store/object_queries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/api_address.h"
#include "core/drawing_records.h"
#include "geometry/data_records.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/vertex_layout.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "win/kernel.h"

namespace {

// The object id at the head of the record a caller passes (a macro's KRO_OSL_OBJECT or
// long): read by value, and only when the macro's variable holds all of it.
bool object_id_of(const int32_t* id, int32_t* out) {
    if (id == nullptr || !api_array_fits(id, 1, sizeof *id)) return false;
    // Copying the bytes keeps the read independent of how the caller's pointer is aligned.
    std::memcpy(out, id, sizeof *out);
    return true;
}

// The result codes, narrowed once to the int16_t that the interface functions return.
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// The record of an id; -1000 is the line set under construction, its extents brought up
// to date first.
object_header* record_of(int32_t id) {
    object_header* h = nullptr;
    if (id == kNoObject) {
        // kNoObject does two jobs: as the caller's id it asks for the line set under construction,
        // and in building_id it says that there is none. That case must give nullptr, since there
        // is no temporary id to look up.
        if (cur_krd == nullptr || cur_krd->building_id == kNoObject) return nullptr;
        const int32_t temp = cur_krd->building_id;
        obj_lineset_extents(temp);
        return obj_locate(temp, &h) == 0 ? h : nullptr;
    }
    return obj_get(id, &h) == 0 ? h : nullptr;
}

// The interface kind of an object kind; -1 for the kinds that have none.
int16_t interface_kind(int kind) {
    // Goes by the record's type alone, so a KIND_AUX that carries a TrueType text is still
    // KRO_AUXOBJ here; KroObjType looks at the subtype afterwards.
    switch (kind) {
        case KIND_MASTER: return KRO_MASTER;
        case KIND_LINESET: return KRO_LINESET;
        case KIND_CIRCLE: return KRO_CIRCLE;
        case KIND_ARC: return KRO_ARC;
        case KIND_TEXT: return KRO_TEXT;
        case KIND_SYMBOL: return KRO_SYMBOL;
        case KIND_GROUP: return KRO_GROUP;
        case KIND_NODE: return KRO_NODE;
        case KIND_LINESET_3D: return KRO_3DLINESET;
        case KIND_FACE_3D: return KRO_3DFACE;
        case KIND_SYMBOL_3D: return KRO_3DSYMBOL;
        case KIND_GROUP_3D: return KRO_3DGROUP;
        case KIND_NODE_3D: return KRO_3DNODE;
        case KIND_AUX: return KRO_AUXOBJ;
        case KIND_AUX_3D: return KRO_3DAUXOBJ;
        // Zero is a real answer, which KroObjType passes on; only negative results count as no
        // kind.
        case KIND_AUX_DATA: return 0;
        case KIND_ASSOC: return KRO_ASSOCDIMENSION;
        case KIND_ELLIPSE: return 19;
        default: return -1;
    }
}

// Orders each pair of coordinates, so left <= right and bottom <= top whichever way round the
// header holds them: x1 = 500 and x2 = 100 give left 100 and right 500.
KRO_WORLD_RECT extents_2d(const object_header* h) {
    KRO_WORLD_RECT r{};
    r.left = h->x1 < h->x2 ? h->x1 : h->x2;
    r.right = h->x1 < h->x2 ? h->x2 : h->x1;
    r.bottom = h->y1 < h->y2 ? h->y1 : h->y2;
    r.top = h->y1 < h->y2 ? h->y2 : h->y1;
    return r;
}

// A template because the buffer records share these field names but are separate types. It sets
// only these fields, so callers start from a zeroed buffer and add style and weight themselves
// where the record has them.
template <typename Buffer>
void fill_common(Buffer& b, const object_header* h) {
    b.seg_id = h->segid;
    b.extents = extents_2d(h);
    b.position = KRO_DD_POINT{h->pos_x, h->pos_y};
    b.layer = h->layer;
    b.color = h->color;
}

// The 3D counterpart of fill_common: the extents have other field names and a z pair, ordered in
// the same way, and the position keeps its z.
template <typename Buffer>
void fill_common_3d(Buffer& b, const object_header* h) {
    b.seg_id = h->segid;
    b.extents.ext_x1 = h->x1 < h->x2 ? h->x1 : h->x2;
    b.extents.ext_x2 = h->x1 < h->x2 ? h->x2 : h->x1;
    b.extents.ext_y1 = h->y1 < h->y2 ? h->y1 : h->y2;
    b.extents.ext_y2 = h->y1 < h->y2 ? h->y2 : h->y1;
    b.extents.ext_z1 = h->z1 < h->z2 ? h->z1 : h->z2;
    b.extents.ext_z2 = h->z1 < h->z2 ? h->z2 : h->z1;
    b.position = KRO_DDD_POINT{h->pos_x, h->pos_y, h->pos_z};
    b.layer = h->layer;
    b.color = h->color;
}

// The last step of the info functions. Each builds its record in a local buffer and hands it over
// whole, so a call that fails leaves the caller's memory as it was.
template <typename Buffer>
int16_t give(void* out, const Buffer& b) {
    // The buffer's kind is the object's: a macro's variable of another (smaller) kind
    // gets nothing rather than bytes past its end.
    if (!api_array_fits(out, 1, sizeof b)) return kError;
    std::memcpy(out, &b, sizeof b);
    return kOk;
}

// Signed on purpose: a bytecn below 72 gives a negative size, which the minimum-length tests of
// the callers then reject. A bytecn of 90 gives 18, just enough for the fixed part of a
// stroke-font text.
int body_bytes(const object_header* h) { return h->bytecn - kObjHeaderBytes; }

// ---- Masters and instances -------------------------------------------------------------
// A master's data: a word at offset 4 giving the size of its name, the member count at
// offset 6, the name from offset 8, then the member ids.

// The master's name (at most 12 characters) into a zero-filled 13-byte field: its length.
int16_t master_name(const object_header* master, char out[13]) {
    // Cleared before any test, because fill_master_name copies the field even when no name is
    // found; each early return thus leaves an empty, terminated string.
    std::memset(out, 0, 13);
    if (master == nullptr || master->type != KIND_MASTER || body_bytes(master) < 8) return 0;
    const uint8_t* d = obj_data(master);
    int size = read_i16(d + 4);
    // The stored name size is limited to what the record holds, so a wrong size word cannot lead
    // the read past the record's end.
    if (size > body_bytes(master) - 8) size = body_bytes(master) - 8;
    if (size <= 0) return 0;
    // Stops at the first zero byte, the stored size or 12 characters, whichever comes first. A
    // size of 20 with no zero byte gives 12 characters, and the 13th byte of the field stays the
    // terminator.
    const size_t n = strnlen(reinterpret_cast<const char*>(d + 8), static_cast<size_t>(size < 12 ? size : 12));
    std::memcpy(out, d + 8, n);
    return static_cast<int16_t>(n);
}

// Where an instance is placed: three scales, three angles (degrees) and its master.
struct placement {
    // These defaults, unit scale, no rotation and master 0 (which names no object), are what
    // placement_of leaves when the body is too short.
    double scale[3] = {1.0, 1.0, 1.0};
    double angle[3] = {0.0, 0.0, 0.0};
    int32_t master = 0;
};

// Record data need not lie on an 8-byte boundary, so the value is copied out instead of being read
// through a double pointer.
double read_double(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void placement_of(const object_header* h, placement* out) {
    // 52 bytes are six doubles (48) and the 4-byte master id. The scales lie at offsets 0, 8 and
    // 16, the angles at 24, 32 and 40, the master at 48.
    if (body_bytes(h) < 52) return;
    const uint8_t* d = obj_data(h);
    for (int i = 0; i < 3; ++i) {
        out->scale[i] = read_double(d + 8 * i);
        out->angle[i] = read_double(d + 24 + 8 * i);
    }
    out->master = read_i32(d + 48);
}

// With `named` false, or when the master is not found or is of another kind, master_name still
// fills `name` with zeros, so the buffer gets an empty name of length 0. The copy takes the size
// of the buffer's field, which must not exceed the 13 bytes of `name`.
template <typename Buffer>
void fill_master_name(Buffer& b, int32_t master_id, bool named) {
    char name[13];
    object_header* m = nullptr;
    const bool found = named && obj_lookup(master_id, &m) == 0;
    b.name_length = master_name(found ? m : nullptr, name);
    std::memcpy(b.symbol_name, name, sizeof b.symbol_name);
}

// Serves symbols, groups and aux objects alike. Of the stored placement only the x and y scales
// and the first angle are passed on, and only a symbol gets its master's name.
int16_t info_instance_2d(const object_header* h, void* out) {
    KRO_SYM_GRP_BUFFER b{};
    fill_common(b, h);
    placement p;
    placement_of(h, &p);
    b.scale_x = p.scale[0];
    b.scale_y = p.scale[1];
    b.rotation = p.angle[0];
    b.master_sgid = p.master;
    fill_master_name(b, p.master, h->type == KIND_SYMBOL);
    return give(out, b);
}

// As info_instance_2d, but with all three scales and angles; groups and aux objects again keep an
// empty name.
int16_t info_instance_3d(const object_header* h, void* out) {
    KRO_3DSYM_GRP_BUFFER b{};
    fill_common_3d(b, h);
    placement p;
    placement_of(h, &p);
    b.scale_x = p.scale[0];
    b.scale_y = p.scale[1];
    b.scale_z = p.scale[2];
    b.rotation_x = p.angle[0];
    b.rotation_y = p.angle[1];
    b.rotation_z = p.angle[2];
    b.master_sgid = p.master;
    fill_master_name(b, p.master, h->type == KIND_SYMBOL_3D);
    return give(out, b);
}

int16_t info_master(const object_header* h, void* out) {
    KRO_MASTER_DEFN_BUFFER b{};
    b.seg_id = h->segid;
    b.layer = h->layer;
    b.color = h->color;
    b.name_length = master_name(h, b.name);
    const int32_t* ids = nullptr;
    const int count = obj_member_list(h, &ids);
    b.member_count = static_cast<int16_t>(count);
    // member_count above is the full count, while only as many ids as fit go into the members
    // array. A caller must therefore not read member_count entries from it blindly;
    // KroObjInfoMaster gives the members beyond the array one by one.
    const size_t bytes = std::min(sizeof b.members, static_cast<size_t>(count) * 4);
    if (ids != nullptr) std::memcpy(b.members, ids, bytes);
    return give(out, b);
}

// ---- Texts ----------------------------------------------------------------------------------
// A stroke-font text: size (int32), spacing, angle (tenths of a degree), width factor
// (hundredths), horizontal and vertical justification, font slot and slant, then the text.

int16_t info_text(const object_header* h, void* out) {
    KRO_TEXT_BUFFER b{};
    fill_common(b, h);
    b.style = h->style;
    b.weight = h->weight;
    // 18 bytes are the int32 size and seven 16-bit words. A shorter body leaves the text fields
    // zero, with length 0, and the call still succeeds.
    if (body_bytes(h) >= 18) {
        const uint8_t* d = obj_data(h);
        b.height = read_i32(d);
        b.char_sp = read_i16(d + 4);
        // A stored 450 gives 45.0 degrees, and in the next line a stored 125 gives a width factor
        // of 1.25.
        b.rotation = read_i16(d + 6) * 0.1;
        b.width_factor = read_i16(d + 8) * 0.01;
        const int16_t hjus = read_i16(d + 10), vjus = read_i16(d + 12);
        // The interface numbers the justifications differently. Horizontally 3, 4 and 5 become 2,
        // 0 and 1; vertically 1, 2 and 3 become 4, 3 and 2; other values pass unchanged. Stored 0
        // and 4 both come out as horizontal 0, so the stored value cannot be worked back from the
        // buffer.
        b.hjus = static_cast<int16_t>(hjus == 3 ? 2 : hjus == 4 ? 0 : hjus == 5 ? 1 : hjus);
        b.vjus = static_cast<int16_t>(vjus == 1 ? 4 : vjus == 2 ? 3 : vjus == 3 ? 2 : vjus);
        b.font = read_i16(d + 14);
        // The slant is stored with 45 added: 45 is upright (0), 60 gives 15 and 30 gives -15.
        b.slant = static_cast<int16_t>(read_i16(d + 16) - 45);
        const size_t room = static_cast<size_t>(body_bytes(h) - 18);
        // Bounded by the rest of the record and by the buffer less one byte, so the zeroed buffer
        // always keeps a terminator; longer texts are cut.
        const size_t n = strnlen(reinterpret_cast<const char*>(d + 18), std::min(room, sizeof b.string - 1));
        std::memcpy(b.string, d + 18, n);
        // The length counts the terminating zero: "ABC" gives 4, and an empty text gives 1.
        b.length = static_cast<int16_t>(n + 1);
    }
    return give(out, b);
}

// The text frame of a TrueType text (CADAUX subtype 5): subtype, 0, width, height, two
// kept words, horizontal and vertical justification, the length of the text and the text.
constexpr int kFrameHead = 28;
// object_info_of and KroObjType both test for this subtype and must agree, because the caller
// picks the buffer record from the kind that KroObjType reports.
constexpr int kTrueTypeSubtype = 5;

// Who owns the block of a text too long for the buffer.
enum class long_text_owner { caller, interface };

// The block of the last long text handed to a macro; freed when the next one is made.
HGLOBAL macro_long_text = nullptr;

// The placement comes from the instance record, the text from its aux data object. When that
// object is absent, does not load or is shorter than the frame head, the caller still gets the
// placement, with an empty text.
int16_t info_truetype(const object_header* h, object_header* aux, void* out, long_text_owner owner) {
    KRO_TRUETYPE_BUFFER b{};
    fill_common(b, h);
    placement p;
    placement_of(h, &p);
    b.scale_x = p.scale[0];
    b.scale_y = p.scale[1];
    b.rotation = p.angle[0];
    uint8_t* frame = nullptr;
    // The order matters: the length is looked at only after the data has loaded, and it must cover
    // the 28 head bytes before the words at offsets 20 to 27 are read.
    if (aux != nullptr && aux_load_data(aux, &frame) == 0 && aux_head(aux)->length >= kFrameHead) {
        const int32_t have = aux_head(aux)->length - kFrameHead;
        b.hjus = read_i16(frame + 20);
        b.vjus = read_i16(frame + 22);
        int32_t length = read_i32(frame + 24);
        // A stored length that is negative or larger than the data falls back to the bytes
        // present: 128 bytes of data leave 100 for the text, so a stored 500 becomes 100. The
        // strnlen below then shortens it to the first zero byte.
        if (length < 0 || length > have) length = have;
        const char* text = reinterpret_cast<const char*>(frame + kFrameHead);
        length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(length)));
        if (length <= static_cast<int32_t>(sizeof b.string)) {
            std::memcpy(b.string, text, static_cast<size_t>(length));
        } else {
            // One byte more than the text, in zeroed memory, gives the terminator.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(length) + 1);
            if (block == nullptr) return kError;
            if (void* to = GlobalLock(block); to != nullptr) {
                std::memcpy(to, text, static_cast<size_t>(length));
                GlobalUnlock(block);
            }
            if (owner == long_text_owner::interface) {
                // The previous block is freed only once the new one exists, so a failed allocation
                // leaves the last text handed out readable.
                if (macro_long_text != nullptr) GlobalFree(macro_long_text);
                macro_long_text = block;
            }
            // A strhdl other than 0 tells the reader that the text is in the block; b.string is
            // then empty. For a text that fits, strhdl stays 0.
            b.strhdl = static_cast<int32_t>(block.v);
        }
    }
    return give(out, b);
}

// ---- Ellipses -----------------------------------------------------------------------------------

// The parameter angle (degrees, 0 to 360) of a point of the ellipse, measured from the
// first axis.
double ellipse_angle(const ellipse_data& e, int32_t cx, int32_t cy, const int32_t point[3]) {
    // The differences are taken in double because two 32-bit coordinates far apart, such as
    // 2000000000 and -2000000000, would overflow an int32_t.
    const double ax = e.axis1[0] - static_cast<double>(cx), ay = e.axis1[1] - static_cast<double>(cy);
    const double bx = e.axis2[0] - static_cast<double>(cx), by = e.axis2[1] - static_cast<double>(cy);
    const double a = std::hypot(ax, ay), b = std::hypot(bx, by);
    // An axis of no length has no direction, and the divisions below would be by zero.
    if (a == 0.0 || b == 0.0) return 0.0;
    const double px = point[0] - static_cast<double>(cx), py = point[1] - static_cast<double>(cy);
    // u and v are the point's distances along the two axes; dividing them by the axis lengths
    // turns the ellipse into a unit circle, where atan2 gives the parameter. With axis ends (200,
    // 0) and (0, 100) about the origin, the point (141, 71) gives about 45 degrees, although its
    // direction from the centre is about 27.
    const double u = (px * ax + py * ay) / a, v = (px * bx + py * by) / b;
    double deg = std::atan2(v / b, u / a) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180, so -90 becomes 270.
    if (deg < 0.0) deg += 360.0;
    return deg;
}

// In the order of the registered record: the centre, the end of the first axis and the
// end of the second axis (built by centre and axis ends), and the drawn part by its
// angles (0 to 360 for a whole ellipse).
int16_t info_ellipse(const object_header* h, void* out) {
    KRO_ELLIPSE_BUFFER b{};
    b.seg_id = h->segid;
    b.extents = extents_2d(h);
    b.layer = h->layer;
    b.style = h->style;
    b.weight = h->weight;
    b.color = h->color;
    b.build_via = KRO_ELLIPSE_CTRMAJ;
    b.point_1 = KRO_DD_POINT{h->pos_x, h->pos_y};
    b.start_angle = 0.0;
    b.end_angle = 360.0;
    // A record too short for the ellipse data still reports its centre and the full 0 to 360, with
    // the two axis points left at zero.
    if (body_bytes(h) >= static_cast<int>(sizeof(ellipse_data))) {
        const ellipse_data e = ellipse_data_read(obj_data(h));
        b.point_2 = KRO_DD_POINT{e.axis1[0], e.axis1[1]};
        b.point_3 = KRO_DD_POINT{e.axis2[0], e.axis2[1]};
        // Equal start and end points mean a whole ellipse. Computing the angles then would give
        // the same value twice, an empty part, so the preset 0 and 360 stay.
        if (std::memcmp(e.start, e.end, sizeof e.start) != 0) {
            b.start_angle = ellipse_angle(e, h->pos_x, h->pos_y, e.start);
            b.end_angle = ellipse_angle(e, h->pos_x, h->pos_y, e.end);
        }
    }
    return give(out, b);
}

// ---- Line sets and faces ----------------------------------------------------------------------

int16_t info_lineset(const object_header* h, void* out) {
    vertex_layout v;
    const bool laid = lineset_layout_of(h, &v);
    // The count leaves out the reference point: with a count of 4, vertex_of accepts n from 0 to
    // 4. A layout that cannot be read gives 0 elements and no move flag, not an error.
    const auto elements = static_cast<int16_t>(laid ? v.count : 0);
    const auto moves = static_cast<int16_t>(laid && v.flags != nullptr ? KRO_TRUE : KRO_FALSE);
    if (h->type == KIND_LINESET) {
        KRO_LINESET_BUFFER b{};
        fill_common(b, h);
        b.style = h->style;
        b.weight = h->weight;
        b.number_of_elements = elements;
        b.move_flag = moves;
        return give(out, b);
    }
    KRO_3DLINESET_BUFFER b{};
    fill_common_3d(b, h);
    b.style = h->style;
    b.weight = h->weight;
    b.number_of_elements = elements;
    b.move_flag = moves;
    return give(out, b);
}

int16_t info_face(const object_header* h, void* out) {
    KRO_3DFACE_BUFFER b{};
    fill_common_3d(b, h);
    b.style = h->style;
    b.weight = h->weight;
    vertex_layout v;
    if (face3d_layout_of(h, &v)) {
        // Unlike the element count of a line set, this one includes the reference point: 3 stored
        // offsets give 4 vertices.
        b.vertex_count = static_cast<int16_t>(v.count + 1);
        b.face_type = read_i16(obj_data(h) + 2);
        b.move_flag = static_cast<int16_t>(v.flags != nullptr ? KRO_TRUE : KRO_FALSE);
    }
    return give(out, b);
}

// The body of an associative object: its size, the id of the aux data object holding
// its record, the handle of its reference list and its associative type.
int16_t info_assoc(const object_header* h, void* out) {
    KRO_ASSOCDIMENSION_BUFFER b{};
    fill_common(b, h);
    // 14 bytes reach to the end of the type word at offset 12. The handle at offset 8 is not
    // passed on.
    if (body_bytes(h) >= 14) {
        const uint8_t* d = obj_data(h);
        b.datasize = read_i32(d);
        b.master_sgid = read_i32(d + 4);
        b.type = read_i16(d + 12);
    }
    return give(out, b);
}

// Chooses the buffer record by the object's kind, so `buffer` must be of the matching type.
// Callers may hand in the result of record_of unchecked, as a null record gives an error here.
int16_t object_info_of(const object_header* h, void* buffer, long_text_owner owner) {
    if (h == nullptr || buffer == nullptr) return kError;
    const int body = body_bytes(h);
    const uint8_t* data = obj_data(h);
    switch (h->type) {
        case KIND_LINESET:
        case KIND_LINESET_3D: return info_lineset(h, buffer);
        case KIND_FACE_3D: return info_face(h, buffer);
        case KIND_CIRCLE: {
            KRO_CIRCLE_BUFFER b{};
            fill_common(b, h);
            b.style = h->style;
            b.weight = h->weight;
            b.radius = body >= 4 ? read_i32(data) : 0;
            return give(buffer, b);
        }
        case KIND_ARC: {
            KRO_ARC_BUFFER b{};
            fill_common(b, h);
            b.style = h->style;
            b.weight = h->weight;
            if (body >= 20) {
                b.radius = read_i32(data);
                b.start_x = read_i32(data + 4);
                b.start_y = read_i32(data + 8);
                b.end_x = read_i32(data + 12);
                b.end_y = read_i32(data + 16);
            }
            return give(buffer, b);
        }
        case KIND_TEXT: return info_text(h, buffer);
        case KIND_SYMBOL:
        case KIND_GROUP: return info_instance_2d(h, buffer);
        case KIND_AUX: {
            object_header* aux = nullptr;
            // A TrueType text is an aux object in the store but has a buffer record of its own;
            // other subtypes are described as plain instances.
            if (aux_instance_subtype(h, nullptr, &aux) == kTrueTypeSubtype) return info_truetype(h, aux, buffer, owner);
            return info_instance_2d(h, buffer);
        }
        case KIND_SYMBOL_3D:
        case KIND_GROUP_3D:
        case KIND_AUX_3D: return info_instance_3d(h, buffer);
        case KIND_NODE: {
            KRO_NODE_BUFFER b{};
            fill_common(b, h);
            return give(buffer, b);
        }
        case KIND_NODE_3D: {
            KRO_3DNODE_BUFFER b{};
            fill_common_3d(b, h);
            return give(buffer, b);
        }
        case KIND_MASTER: return info_master(h, buffer);
        case KIND_ASSOC: return info_assoc(h, buffer);
        case KIND_ELLIPSE: return info_ellipse(h, buffer);
        // Kinds without a buffer record, such as aux data, succeed and leave the buffer untouched.
        default: return kOk;
    }
}

// A vertex of a line set (2D or 3D) or face: n from 0, the reference point first. Faces
// give the first vertex their move-flag marker word, line sets 1.
int16_t vertex_of(const object_header* h, int n, KRO_DDD_POINT* point, int16_t* flag) {
    vertex_layout v;
    int16_t first_flag = 1;
    if (h->type == KIND_FACE_3D) {
        if (!face3d_layout_of(h, &v)) return kError;
        first_flag = read_i16(obj_data(h) + 4);
    } else if (!lineset_layout_of(h, &v)) {
        return kError;
    }
    // n == v.count is valid because the layout counts only the vertices after the reference point.
    // With a count of 3, n = 3 reads the offset at index 2.
    if (n < 0 || n > v.count) return kError;
    KRO_DDD_POINT p{h->pos_x, h->pos_y, h->pos_z};
    int16_t f = first_flag;
    if (n > 0) {
        int32_t dx, dy, dz;
        vertex_offsets(v, n - 1, &dx, &dy, &dz);
        // Vertices are stored as offsets from the reference point. The sum is made in 64 bits
        // because overflow in a signed 32-bit addition is undefined.
        p.x = static_cast<int32_t>(static_cast<int64_t>(p.x) + dx);
        p.y = static_cast<int32_t>(static_cast<int64_t>(p.y) + dy);
        p.z = static_cast<int32_t>(static_cast<int64_t>(p.z) + dz);
        f = vertex_pen(v, n - 1);
    }
    if (point != nullptr) *point = p;
    if (flag != nullptr) *flag = f;
    return kOk;
}

// Checks the kind before any kind-specific data is read; a caller that accepts one kind passes it
// twice. As it goes through record_of, -1000 works here too.
const object_header* of_kind(int32_t id, int kind_a, int kind_b) {
    const object_header* h = record_of(id);
    return h != nullptr && (h->type == kind_a || h->type == kind_b) ? h : nullptr;
}

int16_t object_info(int32_t id, void* buffer, long_text_owner owner) {
    return object_info_of(record_of(id), buffer, owner);
}

}  // namespace

// Shares the kept block with macro_obj_info: a long text described here frees the one that a macro
// was given before.
int16_t record_info(const object_header* record, void* buffer) {
    return object_info_of(record, buffer, long_text_owner::interface);
}

// The record must not be null; unlike record_info, nothing here checks it.
int16_t record_interface_kind(const object_header* record) { return interface_kind(record->type); }

extern "C" {

int16_t KroObjType(int32_t id, int16_t* kind, int16_t* layer) {
    const object_header* h = record_of(id);
    if (h == nullptr) return kError;
    if (layer != nullptr) *layer = h->layer;
    int16_t k = interface_kind(h->type);
    if (h->type == KIND_AUX && aux_instance_subtype(h, nullptr, nullptr) == kTrueTypeSubtype) k = KRO_TRUETYPE;
    // A kind without an interface number leaves *kind as the caller set it, though the layer is
    // written and the call succeeds.
    if (kind != nullptr && k >= 0) *kind = k;
    return kOk;
}

int16_t KroObjGetLayer(int32_t id) {
    const object_header* h = record_of(id);
    return h != nullptr ? h->layer : kError;
}

// Each long text gets a block of its own, and the block kept for macros is left alone.
int16_t KroObjInfo(int32_t id, void* buffer) { return object_info(id, buffer, long_text_owner::caller); }

int16_t KroGetLinexy(int32_t id, int16_t n, KRO_DD_POINT* point, int16_t* flag) {
    const object_header* h = of_kind(id, KIND_LINESET, KIND_LINESET);
    if (h == nullptr) return kError;
    // vertex_of works in 3D, so the point goes through locals and loses its z; on failure neither
    // output is written.
    KRO_DDD_POINT p{};
    int16_t f = 0;
    if (vertex_of(h, n, &p, &f) != kOk) return kError;
    if (point != nullptr) *point = KRO_DD_POINT{p.x, p.y};
    if (flag != nullptr) *flag = f;
    return kOk;
}

int16_t KroObjInfoxy(KRO_DD_POINT* point, int16_t* flag, int16_t n, const int32_t* id) {
    int32_t at = 0;
    return object_id_of(id, &at) ? KroGetLinexy(at, n, point, flag) : kError;
}

int16_t KroGet3DLinexyz(int32_t id, int16_t n, KRO_DDD_POINT* point, int16_t* flag) {
    // Also takes a 2D line set, whose vertices then come back as 3D points.
    const object_header* h = of_kind(id, KIND_LINESET_3D, KIND_LINESET);
    return h != nullptr ? vertex_of(h, n, point, flag) : kError;
}

int16_t KroObjInfoxyz(KRO_DDD_POINT* point, int16_t* flag, int16_t n, const int32_t* id) {
    int32_t at = 0;
    return object_id_of(id, &at) ? KroGet3DLinexyz(at, n, point, flag) : kError;
}

int16_t KroGetFacexyz(int32_t id, int16_t n, KRO_DDD_POINT* point, int16_t* flag) {
    // For n = 0 the flag is the face's marker word, not a pen flag.
    const object_header* h = of_kind(id, KIND_FACE_3D, KIND_FACE_3D);
    return h != nullptr ? vertex_of(h, n, point, flag) : kError;
}

int16_t KroObjInfoFacexyz(KRO_DDD_POINT* point, int16_t* flag, int16_t n, const int32_t* id) {
    int32_t at = 0;
    return object_id_of(id, &at) ? KroGetFacexyz(at, n, point, flag) : kError;
}

int16_t KroObjInfoMaster(int32_t id, int16_t n, int32_t* member) {
    const object_header* h = of_kind(id, KIND_MASTER, KIND_MASTER);
    if (h == nullptr) return kError;
    const int32_t* ids = nullptr;
    const int count = obj_member_list(h, &ids);
    if (n < 0 || n >= count || ids == nullptr) return kError;
    // The ids follow a name of variable length and may lie unaligned, so one is copied out rather
    // than read through the pointer.
    int32_t m;
    std::memcpy(&m, ids + n, sizeof m);
    if (member != nullptr) *member = m;
    return kOk;
}

int16_t KroObjHeader(int32_t id, object_header* header) {
    object_header* h = nullptr;
    // Looks the id up directly and not through record_of, so -1000 is not exchanged for the line
    // set under construction. The caller gets a copy of the 72 header bytes as stored, with the
    // extents not put in order.
    if (header == nullptr || obj_lookup(id, &h) != 0) return kError;
    std::memcpy(header, h, sizeof *header);
    return kOk;
}

}  // extern "C"

int16_t macro_obj_info(int32_t id, void* buffer) { return object_info(id, buffer, long_text_owner::interface); }

void macro_obj_info_release() {
    if (macro_long_text != nullptr) GlobalFree(macro_long_text);
    // Cleared so that neither a second release nor the next long text frees the same block again.
    macro_long_text = nullptr;
}

