// Embedded and linked objects in a drawing: the 16-byte record of a CADAUX aux object of
// subtype 7 (or 4 for the old form), the process-wide table its object field indexes, and
// what the aux store asks of such objects (read, write, draw, release).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/aux_types.h"

struct krd;

inline constexpr int kOleRecordBytes = 16;

// The record as it lies in the aux data object (little-endian). The object field is a
// handle into the table below, never a pointer; in a file it means nothing and is
// replaced when the drawing is read.
struct ole_aux_record {
    int16_t subtype;   // 7, or 4 for an object of an older drawing
    int16_t reserved;  // 0
    int32_t width;     // drawing units when it was placed
    int32_t height;
    int32_t object;    // handle of the table entry, 0 none
};
ole_aux_record ole_record_read(const uint8_t* bytes);
void ole_record_write(const ole_aux_record& record, uint8_t* bytes);

// Why an entry holds no live object.
enum ole_state : int16_t {
    kOleLive = 0,       // bound: the object answers
    kOleNoServer = 1,   // the bytes are a sound compound file whose class nobody serves here
    kOleDamaged = 2,    // the bytes are no compound file or cannot be read
    kOleEmpty = 3,      // nothing was stored for it
};

// One object of an open drawing. The bytes are what was last read or written for it, so
// that an object that cannot be bound, or whose save fails, is written back as it was.
struct ole_entry {
    krd* drawing = nullptr;
    std::vector<uint8_t> bytes;
    void* object = nullptr;  // the runtime's live object, when bound
    void* storage = nullptr;  // the storage that object keeps (a reference held), when known
    ole_state state = kOleEmpty;
    bool old_form = false;  // an object of an older drawing (subtype 4), kept unread
    bool cut_short = false;  // its stored count claimed more than the file held
    // The bytes hold the live object as it stands (just loaded or saved, nothing run or
    // changed since): a drawing's save writes them again without saving the object anew.
    bool bytes_current = false;
    // A large object's bytes are not kept apart: they are the compound file of `storage` as
    // it stands, written from there straight into the drawing at each save (bytes stays
    // empty). Set by a save, or by a load whose storage writes back the very bytes read.
    bool bytes_in_storage = false;
    // A save into that storage failed part way: what it holds may be half written and is
    // not written into a drawing (the drawing's save fails, its file stays as it was)
    // until a save of the object succeeds.
    bool storage_unsound = false;
    // The picture shown for the object: Windows metafile bits, its mapping mode and extents
    // (empty when there is none).
    std::vector<uint8_t> picture;
    int32_t picture_mode = 0, picture_x = 0, picture_y = 0;
};

// The table. A handle stays unique for the process (a freed slot's handle is never
// reused), so a stale handle finds nothing.
int32_t ole_entry_new(krd* drawing);
ole_entry* ole_entry_of(int32_t handle);
void ole_entry_free(int32_t handle);
// Frees every entry of a drawing (its objects released).
void ole_entries_free(krd* drawing);
int32_t ole_entry_count();
// Calls f with every entry of the process and its handle.
void ole_entries_each(const std::function<void(int32_t, ole_entry*)>& f);

// The object's picture changed size from old_w x old_h (0 when it had none): its box in
// the drawing grows or shrinks in the same ratio, so the new picture is not squeezed into
// the old box.
void ole_entry_fit_box(ole_entry* entry, int32_t old_w, int32_t old_h);

// What an embedded or linked object (CADAUX subtype 7) writes after its record, for a
// copy of it: an int32 count and its compound-file bytes (a live object saved first).
// False for any other aux object, or one whose data is damaged.
bool ole_aux_block_bytes(int32_t aux_id, std::vector<uint8_t>* out);

// The aux events of subtypes 4 and 7 (1 read after a load, 2 write, 4 release, 32 close
// question, others nothing): KRO_OK, KRO_ERROR when the write could not be completed.
int32_t ole_aux_event(int16_t event, int32_t id, uint8_t* data, aux_stream* stream);
// Draws an instance's object: its picture when it has one, else a frame with the reason
// it cannot be shown.
int32_t ole_object_draw_record(const uint8_t* data, int16_t colour);
// The reason an object is shown as a frame, or "" when it is shown.
std::string ole_entry_reason(const ole_entry& entry);

// Whether the drawing bound objects at its last load (links are checked then).
bool ole_objects_loaded(krd* drawing);
void ole_objects_loaded_clear(krd* drawing);

// The next OLE aux object of the current drawing: mode true restarts, false continues.
// Its id and record, or KRO_ERROR at the end (the record's object then 0).
int32_t ole_next_object(bool restart, ole_aux_record* record);
