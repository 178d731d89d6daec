// Aux types: the registry of the types that serve aux data objects. "CADAUX" is built
// into the core library; every other type is a library named after it in the program
// folder, loaded on first use, exporting AuxNotify, AuxDraw and AuxExtent (any of them
// may be missing).
#pragma once
#include <cstdint>

#include "win32.h"

inline constexpr int kAuxTypeNameMax = 8;

// The record through which aux blocks and the extra data of dynamic types move: a file
// (a file-layer handle; 0 means a memory stream) or a memory cursor that each transfer
// advances, up to `end` when that is set. It lives in memory only and keeps native
// pointers.
struct aux_stream {
    int32_t zero;
    int32_t file;
    uint8_t* cursor;
    uint8_t* end;  // the first byte past the memory the stream may use; null: unbounded
};

// The entries of a type. Their results are read as 16-bit values.
typedef int32_t (*aux_notify_fn)(int16_t event, int32_t id, void* data, aux_stream* stream);
typedef int32_t (*aux_draw_fn)(int32_t instance_id, void* data, int16_t colour);
typedef int32_t (*aux_extent_fn)(int32_t instance_id, void* data, int32_t* minimum, int32_t* maximum);

struct aux_type {
    aux_type* next;
    aux_notify_fn notify;
    aux_draw_fn draw;
    aux_extent_fn extent;
    HMODULE library;  // null for "CADAUX"
    char name[kAuxTypeNameMax + 1];
};

// The registered type of that name (at most 8 characters are looked at; case does not
// matter), registering it on first use. Null when the name is not a plain name of
// letters, digits and '_' or its library cannot be loaded; nothing is registered then,
// so the next lookup tries again.
aux_type* aux_type_find(const char* name);
// At program end: frees every type and unloads the libraries.
void aux_types_free();
// True for the built-in type.
bool aux_type_is_cadaux(const aux_type* type);
// The name cut to 8 characters (up to its zero) into out (9 bytes).
void aux_type_name_cut(const char* name, char out[kAuxTypeNameMax + 1]);

struct object_header;

// The built-in type "CADAUX" (images, bitmaps, metafile pictures, frames, embedded
// objects) belongs to the embedding area, which fills these hooks when the library
// loads, so that the store binds it and reaches its images and links without knowing
// that area. A hook left empty does nothing.
struct cadaux_hooks {
    aux_notify_fn notify;
    aux_draw_fn draw;
    aux_extent_fn extent;
    // The instance and aux data record of the draw (flag 1) or extent (flag 0) that follows.
    void (*set_call_context)(int16_t flag, const object_header* instance, const object_header* aux_data);
    // A linked image's or a scanned raster image's file loaded into its data.
    int32_t (*image_load)(uint8_t* data, int16_t ask);
    int32_t (*raster_load)(uint8_t* data, int16_t ask);
    // The links of the drawing's embedded objects: whether it has any, brought up to date
    // when it opens, forgotten when it closes.
    bool (*has_links)();
    void (*update_links)();
    void (*forget_links)();
    // A CADAUX data block in a reference drawing's stream: an image's words cleared when
    // the stream is written (action 0), the image loaded when a part is cached for
    // drawing (1), released when the cache is dropped (2). Other subtypes are left alone.
    void (*reference_image)(uint8_t* data, int32_t length, int action);
};
extern cadaux_hooks cadaux_builtin;
