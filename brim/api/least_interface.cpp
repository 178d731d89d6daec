// Developer-interface services that the undo and redo replays call, in their least
// forms until the interface is built.
#include "api/least_edit.h"
#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "frame/message_boxes.h"
#include "kro_constants.h"
#include "store/store.h"

namespace {

// The interface kind of an object kind.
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
        case KIND_AUX_DATA: return KRO_AUXMASTER;
        case KIND_ASSOC: return KRO_ASSOCDIMENSION;
        default: return KRO_UNKNOWN;
    }
}

}  // namespace

extern "C" {

// least form: TrueType texts (aux instances of their own subtype) and ellipses are not
// told apart yet; the macro binding comes with the interface.
int16_t KroObjType(int32_t id, int16_t* kind, int16_t* layer) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return static_cast<int16_t>(KRO_ERROR);
    if (kind != nullptr) *kind = interface_kind(h->type);
    if (layer != nullptr) *layer = h->layer;
    return static_cast<int16_t>(KRO_OK);
}

// least form: associative objects come with kr_assoc; none can be dirty yet.
int16_t KroUpdateModifiedAssocObjects() { return static_cast<int16_t>(KRO_OK); }

// least form: the export by ordinal comes with the interface.
int16_t KroDbGetKey(int32_t id, char* key) {
    object_header* h = nullptr;
    if (key == nullptr || obj_get(id, &h) != 0 || !(h->app_flags & APP_DB_KEY)) return static_cast<int16_t>(KRO_ERROR);
    // Callers keep keys in 256 characters.
    if (cur_settings == nullptr || cur_settings->db_key_length > 255) return static_cast<int16_t>(KRO_ERROR);
    obj_db_key_copy(h, key);
    return static_cast<int16_t>(KRO_OK);
}

// least form: the attribute database comes with its part; no record can be deleted.
int16_t KroDbDelete(int32_t, int32_t, const char*) { return static_cast<int16_t>(KRO_ERROR); }

}  // extern "C"
