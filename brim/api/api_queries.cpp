// The developer interface's object queries.
#include "api/api_queries.h"

#include <cstring>

#include "frame/drawing_records.h"
#include "kro_constants.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

// The record of an id; -1000 is the line set under construction, its extents brought up
// to date first.
object_header* record_of(int32_t id) {
    object_header* h = nullptr;
    if (id == kNoObject) {
        if (cur_krd == nullptr || cur_krd->building_id == kNoObject) return nullptr;
        const int32_t temp = cur_krd->building_id;
        obj_lineset_extents(temp);
        return obj_locate(temp, &h) == 0 ? h : nullptr;
    }
    return obj_get(id, &h) == 0 ? h : nullptr;
}

// The interface kind of an object kind; -1 for the kinds that have none.
int16_t interface_kind(int kind) {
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
        case KIND_AUX_DATA: return 0;
        case KIND_ASSOC: return KRO_ASSOCDIMENSION;
        case KIND_ELLIPSE: return 19;
        default: return -1;
    }
}

KRO_WORLD_RECT extents_2d(const object_header* h) {
    KRO_WORLD_RECT r{};
    r.left = h->x1 < h->x2 ? h->x1 : h->x2;
    r.right = h->x1 < h->x2 ? h->x2 : h->x1;
    r.bottom = h->y1 < h->y2 ? h->y1 : h->y2;
    r.top = h->y1 < h->y2 ? h->y2 : h->y1;
    return r;
}

template <typename Buffer>
void fill_common(Buffer& b, const object_header* h) {
    b.seg_id = h->segid;
    b.extents = extents_2d(h);
    b.position = KRO_DD_POINT{h->pos_x, h->pos_y};
    b.layer = h->layer;
    b.color = h->color;
}

}  // namespace

extern "C" {

// least form: an aux instance is always KRO_AUXOBJ; TrueType texts are told apart by
// their aux subtype, which comes with the aux object types.
int16_t KroObjType(int32_t id, int16_t* kind, int16_t* layer) {
    const object_header* h = record_of(id);
    if (h == nullptr) return kError;
    const int16_t k = interface_kind(h->type);
    if (kind != nullptr && k >= 0) *kind = k;
    if (layer != nullptr) *layer = h->layer;
    return kOk;
}

int16_t KroObjGetLayer(int32_t id) {
    const object_header* h = record_of(id);
    return h != nullptr ? h->layer : kError;
}

// least form: line sets, circles, arcs and nodes are described; the buffers of the
// other kinds come with their parts, and their buffer is left as it is.
int16_t KroObjInfo(int32_t id, void* buffer) {
    const object_header* h = record_of(id);
    if (h == nullptr || buffer == nullptr) return kError;
    const uint8_t* data = obj_data(h);
    const int body = h->bytecn - kObjHeaderBytes;
    switch (h->type) {
        case KIND_LINESET: {
            KRO_LINESET_BUFFER b{};
            fill_common(b, h);
            b.style = h->style;
            b.weight = h->weight;
            vertex_layout v;
            if (lineset_layout_of(h, &v)) {
                b.number_of_elements = static_cast<int16_t>(v.count);
                b.move_flag = static_cast<int16_t>(v.flags != nullptr ? KRO_TRUE : KRO_FALSE);
            }
            std::memcpy(buffer, &b, sizeof b);
            return kOk;
        }
        case KIND_CIRCLE: {
            KRO_CIRCLE_BUFFER b{};
            fill_common(b, h);
            b.style = h->style;
            b.weight = h->weight;
            b.radius = body >= 4 ? read_i32(data) : 0;
            std::memcpy(buffer, &b, sizeof b);
            return kOk;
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
            std::memcpy(buffer, &b, sizeof b);
            return kOk;
        }
        case KIND_NODE: {
            KRO_NODE_BUFFER b{};
            fill_common(b, h);
            std::memcpy(buffer, &b, sizeof b);
            return kOk;
        }
        default: return kOk;
    }
}

int16_t KroObjHeader(int32_t id, object_header* header) {
    object_header* h = nullptr;
    if (header == nullptr || obj_lookup(id, &h) != 0) return kError;
    std::memcpy(header, h, sizeof *header);
    return kOk;
}

}  // extern "C"
