// The head of every object record, its flag words, the object kinds and page kinds.
//
// The same 72-byte layout lies in the page buffers and in the page section of a drawing
// file, so the record is read and written in place. All values are little-endian; the
// build targets little-endian machines only (checked below), so the fields are read as
// they stand.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "object records are kept in the page buffers as they lie in drawing files");

struct object_header {
    int32_t segid;        // the object's id (its temporary id while it is built)
    int32_t x1, y1;       // extents: smallest x and y
    int32_t x2, y2;       // largest x and y
    int32_t z1, z2;       // smallest and largest z (3D objects)
    int32_t pos_x, pos_y, pos_z;  // reference point
    int32_t attr_segid;   // linked object, 0 when none
    int32_t link;         // second link word
    int16_t type;         // object kind
    int16_t bytecn;       // record length, header included
    int16_t flags;        // store flags (OBJ_DELETED ...)
    int16_t app_flags;    // attachment flags (APP_ATTRIBUTES ...)
    int16_t color;        // 0-255
    int16_t style;        // 0-15
    int16_t weight;       // 0-127
    int16_t layer;        // 1-255 drawing objects, 0 definitions, 256-999 outside the layers
    int16_t page_kind;
    int16_t spare1, spare2, spare3;
};

inline constexpr int kMaxObjectLayer = 999;  // the highest layer a record can be on

static_assert(sizeof(object_header) == 72);
static_assert(offsetof(object_header, segid) == 0);
static_assert(offsetof(object_header, x1) == 4);
static_assert(offsetof(object_header, y1) == 8);
static_assert(offsetof(object_header, x2) == 12);
static_assert(offsetof(object_header, y2) == 16);
static_assert(offsetof(object_header, z1) == 20);
static_assert(offsetof(object_header, z2) == 24);
static_assert(offsetof(object_header, pos_x) == 28);
static_assert(offsetof(object_header, pos_y) == 32);
static_assert(offsetof(object_header, pos_z) == 36);
static_assert(offsetof(object_header, attr_segid) == 40);
static_assert(offsetof(object_header, link) == 44);
static_assert(offsetof(object_header, type) == 48);
static_assert(offsetof(object_header, bytecn) == 50);
static_assert(offsetof(object_header, flags) == 52);
static_assert(offsetof(object_header, app_flags) == 54);
static_assert(offsetof(object_header, color) == 56);
static_assert(offsetof(object_header, style) == 58);
static_assert(offsetof(object_header, weight) == 60);
static_assert(offsetof(object_header, layer) == 62);
static_assert(offsetof(object_header, page_kind) == 64);
static_assert(offsetof(object_header, spare1) == 66);
static_assert(offsetof(object_header, spare2) == 68);
static_assert(offsetof(object_header, spare3) == 70);

inline constexpr int kObjHeaderBytes = 72;

// The kind-specific data behind the header.
inline uint8_t* obj_data(object_header* h) { return reinterpret_cast<uint8_t*>(h) + kObjHeaderBytes; }
inline const uint8_t* obj_data(const object_header* h) {
    return reinterpret_cast<const uint8_t*>(h) + kObjHeaderBytes;
}

// Store flags (`flags`).
inline constexpr int16_t OBJ_DELETED = 0x01;
inline constexpr int16_t OBJ_NEW = 0x02;          // preset on new objects; read by the 3D display
inline constexpr int16_t OBJ_REF_NOSELECT = 0x04;  // not selectable in a reference drawing
inline constexpr int16_t OBJ_EXTENTS_DUE = 0x10;   // extents to be recomputed
inline constexpr int16_t OBJ_PURGE = 0x20;         // purge mark
inline constexpr int16_t OBJ_BROWSER = 0x80;       // begun while the symbol browser switch was on

// Attachment flags (`app_flags`).
inline constexpr int16_t APP_ATTRIBUTES = 0x10;  // a symbol attribute block is attached
inline constexpr int16_t APP_DB_KEY = 0x20;      // the record ends with a database key
inline constexpr int16_t APP_CONVERTED = 0x40;   // converted from an old file with a second option word

// Object kinds (`type`).
enum object_kind : int16_t {
    KIND_LINESET = 1,
    KIND_CIRCLE = 3,
    KIND_ARC = 4,
    KIND_TEXT = 5,
    KIND_SYMBOL = 6,
    KIND_GROUP = 7,
    KIND_NODE = 8,
    KIND_MASTER = 10,
    KIND_AUX = 12,
    KIND_AUX_DATA = 13,
    KIND_ASSOC = 14,
    KIND_ELLIPSE = 15,
    KIND_LINESET_3D = 101,
    KIND_FACE_3D = 102,
    KIND_SYMBOL_3D = 106,
    KIND_GROUP_3D = 107,
    KIND_NODE_3D = 108,
    KIND_AUX_3D = 112,
};

// Every kind above 100 is a 3D kind.
inline bool kind_is_3d(int kind) { return kind > 100; }

// Page kinds (`page_kind`): the class of a page and of every record in it.
enum page_kind_value : int16_t {
    PAGE_LAYER = 0,           // the 2D objects of one layer
    PAGE_GROUPS = 1000,       // group definitions
    PAGE_SYMBOLS = 2000,      // symbol definitions
    PAGE_SYMBOL_GROUPS = 3000,
    PAGE_AUX = 4000,
    PAGE_AUX_TYPED = 5000,    // aux data of types registered with flag 0x10
    PAGE_LAYER_3D = 10000,
    PAGE_GROUPS_3D = 11000,
    PAGE_SYMBOLS_3D = 12000,
    PAGE_SYMBOL_GROUPS_3D = 13000,
    PAGE_AUX_3D = 14000,
    PAGE_AUX_TYPED_3D = 15000,
};

inline bool page_kind_is_aux(int kind) {
    return kind == PAGE_AUX || kind == PAGE_AUX_TYPED || kind == PAGE_AUX_3D || kind == PAGE_AUX_TYPED_3D;
}
