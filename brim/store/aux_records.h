// Aux data objects (kind 13) and their records: the 36-byte head that names the aux type,
// the data inline in the record or in the drawing's aux file, the notification of the
// types, aux blocks of symbol files and clipboard blocks, and the developer interface's
// KroObjCreateAux, KroGetAuxData and KroEditAuxData.
//
// The head's two pointer words (type and data) cannot hold a pointer here: what a record
// is bound to is kept beside the store, per drawing and object id, and the two words
// stay 0 in every record this library writes. Readers ignore them, as every reader of
// the format does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "store/aux_types.h"
#include "store/object_header.h"
#include "store/objid.h"

struct krd;

inline constexpr int kAuxHeadBytes = 36;
inline constexpr int kAuxInlineLimit = 2048;  // header + head + data inline at most
inline constexpr int kAuxCopyTableSize = 500;

// Flags of the head (KRO_AUX_...).
inline constexpr int32_t AUX_NOPACK = 1;
inline constexpr int32_t AUX_NOCOLORS = 2;
inline constexpr int32_t AUX_DYNAMIC = 4;
inline constexpr int32_t AUX_DWGPAGE = 8;
inline constexpr int32_t AUX_TMPPAGE = 16;
inline constexpr int32_t AUX_NOROTATION = 32;
inline constexpr int32_t AUX_NODWGPAGE = 64;

// Events.
inline constexpr int16_t AUX_EVENT_LOAD = 1;
inline constexpr int16_t AUX_EVENT_SAVE = 2;
inline constexpr int16_t AUX_EVENT_CLEAR = 4;
inline constexpr int16_t AUX_EVENT_NEW = 16;
inline constexpr int16_t AUX_EVENT_CLOSE_QUERY = 32;
inline constexpr int16_t AUX_EVENT_DELETED = 64;
inline constexpr int16_t AUX_EVENT_MODE_COPY = 1024;
inline constexpr int32_t AUX_ANSWER_DROP = -953;  // on load or save: the object is dropped
// On save: the type cannot write this object's extra data anew; what it had stays.
inline constexpr int32_t AUX_ANSWER_KEEP = -954;

// The head, as it lies behind the object header (and in files and blocks).
struct aux_record {
    int16_t copy_index;  // 0 none; set when copied for the other mode
    int16_t zero;
    uint32_t type_word;  // the type pointer of the file form: always 0 here
    uint32_t data_word;  // the data pointer of the file form: always 0 here
    int32_t length;      // data bytes
    int32_t position;    // in the aux file; -1 none
    int32_t flags;
    char name[12];       // at most 8 characters, zero-terminated
};
static_assert(sizeof(aux_record) == kAuxHeadBytes);
static_assert(offsetof(aux_record, length) == 12);
static_assert(offsetof(aux_record, position) == 16);
static_assert(offsetof(aux_record, flags) == 20);
static_assert(offsetof(aux_record, name) == 24);

// Placement of an aux instance (kinds 12 and 112): the data layout of instances.
inline constexpr int kInstanceScaleX = 0;
inline constexpr int kInstanceScaleY = 8;
inline constexpr int kInstanceScaleZ = 16;
inline constexpr int kInstanceRotation = 24;  // three doubles, degrees
inline constexpr int kInstanceMasterId = 48;
inline constexpr int kInstanceDataBytes = 64;

// The head of an aux data record, or null when the record is not one whose head (and
// inline data) lies inside its length.
aux_record* aux_head(object_header* record);
const aux_record* aux_head(const object_header* record);

// ---- The app's words for aux objects -------------------------------------------------
// The event the next aux_create_object sends the new object's type (16 after every call;
// 0 sends none).
extern int16_t aux_create_event;
// Copies of aux data objects made for the other mode, by copy index (shared with the
// symbol code, which resets the counter before its passes).
extern int16_t aux_copy_count;
extern int32_t aux_copy_table[kAuxCopyTableSize];

// ---- Records and the aux file ---------------------------------------------------------
// The type a record is bound to (bound by name on first need), or null.
aux_type* aux_record_type(object_header* record);
// Points *data at the record's bytes: inline, already loaded, or read now from the aux
// file. 0 or -99.
int aux_load_data(object_header* record, uint8_t** data);
// Frees the loaded block of a record whose data is not inline.
void aux_free_data(object_header* record);
// Gives a record (not inline) its own copy of `data` (the head's length) and appends it
// to the aux file. 0 or -99 (the copy is freed again).
int aux_store_new(object_header* record, const void* data);
// Writes the loaded data to the aux file: appended when the position is -1, else in
// place. The file is made on first use. 0 or -99.
int aux_store_block(object_header* record);
// Between these two calls (they nest) the current drawing's rewrites in place wait in
// memory, where every reader finds them, and go to the aux file together at the end:
// for a pass that rewrites many records. Anything else that reaches the file writes them
// first. The release answers 0, or -99 when a write failed (those keep waiting).
void aux_hold_writes();
int aux_release_writes();
// 1: creates (empties) the aux file; 0: closes and deletes it. The handle, or -1.
int32_t aux_temp_file(int open);
// The aux file of the current drawing, or -1 while it has none.
int32_t aux_file_handle();
// Copies the aux file into a drawing file at `position` (save 1, the size comes back),
// or `*size` bytes of the drawing file at `position` into a new aux file (save 0). 0 or
// -99.
int aux_section_copy(int save, int32_t file, int32_t position, int32_t* size);
// Sends an event to every aux data object of the current drawing: KRO_OK, KRO_ABORT when
// a type refuses the close query, KRO_ERROR when a type refuses the save.
int32_t aux_broadcast(int event);
// Calls the notify entry of one aux data object's type with an event (no stream).
int32_t aux_notify_object(object_header* record, int event);
// Forgets what the aux objects of a drawing are bound to and closes and deletes its aux
// file; for a drawing freed without its store released.
void aux_state_free(krd* drawing);

// ---- Streams and blocks -----------------------------------------------------------------
// Transfers count bytes from or to a stream: the count, or 0 on a short transfer. Type
// libraries call these for their extra data.
extern "C" int32_t aux_stream_read(aux_stream* stream, void* buffer, int32_t count);
extern "C" int32_t aux_stream_write(aux_stream* stream, const void* buffer, int32_t count);
// A dynamic type's extra data too large to pass through the aux file on its way into the
// drawing: its length as it stands (-1 when it cannot be had) and a writer of exactly
// that many bytes into a stream.
struct aux_extra_later {
    std::function<int64_t()> size;
    std::function<bool(aux_stream*)> write;
};
// Writes extra data of that kind. Into the current drawing's aux file only its place is
// kept (no bytes): the drawing's save asks the writer when it copies the aux section into
// the file it writes, so the bytes go into the drawing once; whoever else reaches the aux
// file gets them written there first. Any other stream is written at once. The count, or 0
// when the data cannot be had or written.
int32_t aux_stream_write_later(aux_stream* stream, const aux_extra_later& later);
// Writes the head and the data of an aux data object to a file, then, for a dynamic
// type, lets it write its extra data there (KRO_SAVE). 0 or -99.
int aux_write_block(int32_t file, object_id id, object_header* record);
// Reads one block and makes an aux data object of it: the new id, 0 when the object
// could not be made, -990 when the head could not be read or the data was short.
object_id aux_read_block(aux_stream* stream, int page_kind);

// ---- Making, reading and editing ----------------------------------------------------------
// Makes an aux data object (type 10 2D, 11 3D). The new id, or KRO_ERROR.
object_id aux_create_object(const char* name, const void* data, int32_t count, int32_t flags, int16_t type);
extern "C" int32_t KroObjCreateAux(const struct KRO_AUX_DEFN* definition);
extern "C" int32_t KroGetAuxData(int32_t id, char* name, void* data, int32_t length);
extern "C" int32_t KroEditAuxData(int32_t id, const void* data, int32_t length);

// ---- Instances ------------------------------------------------------------------------------
// The world extents of an aux instance: its insertion point, grown by what its type
// reports. Always 0.
int aux_extents(const object_header* instance, const uint8_t* data, int32_t min[3], int32_t max[3]);
// Replaces a box by the bounding box of its corners turned about the origin (dims 2: one
// angle, 4 corners; dims 3: three angles, 8 corners).
void aux_box_rotate_extents(int dims, const double* angles, int32_t min[3], int32_t max[3]);
// The aux data object an instance uses (or the record after it in a reference stream),
// with the instance's scales and rotations; record and type null when there is none.
struct aux_instance_found {
    double scale[3] = {1, 1, 1};
    double angle[3] = {0, 0, 0};
    object_header* record = nullptr;
    aux_type* type = nullptr;
    uint8_t* data = nullptr;
};
aux_instance_found aux_instance_find(const object_header* instance);
// The id of the aux data object to use in the current mode, copied for this mode on
// first use; -990 on failure.
object_id aux_for_current_mode(const object_header* instance);
// For a kind-12 instance of a "CADAUX" object: its subtype word. 0 for other kinds and
// reference instances (id 0), -990 when the aux data object is missing, another non-zero
// value for other types.
int aux_instance_subtype(const object_header* record, const uint8_t** instance_data, object_header** aux_data);
