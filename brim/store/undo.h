// The undo and redo logs of a drawing.
//
// Every open drawing (numbered above 0) keeps two logs of the same form: a fixed
// in-memory buffer of 16-byte records and their data words, backed by a private file to
// which full buffers are appended as blocks. Editing code calls the undo loggers before
// it changes an object or a setting, inside undo_begin_group / undo_end_group; Undo
// reads the newest group back, reverses it record by record and hands each record to
// the redo loggers first; Redo re-applies the newest redo group through the ordinary
// editing calls, which log for undo again.
//
// Both logs are stacks: records and their data words are released in the reverse order
// of their creation, in the buffer and in the file. Packing the store empties both.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/notice.h"
#include "store/objid.h"

struct krd;

// ---- Records and buffers --------------------------------------------------------------

// The first word of a record: the type in the low byte and the group marks.
inline constexpr int kUndoTypeMask = 0xFF;
inline constexpr int kUndoInGroup = 0x1000;   // logged inside a group
inline constexpr int kUndoGroupEnd = 0x2000;  // the last record of a group

enum undo_type : int16_t {
    UNDO_CREATE = 1,    // object created
    UNDO_CHANGE = 2,    // object changed (sub-kinds 1-14, 19, 22)
    UNDO_REPLACE = 3,   // object id replaced by another in the selection lists
    UNDO_DELETE = 4,    // deleted flag set
    UNDO_SETTINGS = 5,  // drawing settings changed (sub-kinds 15-18)
    UNDO_DIMSET = 6,    // dimension properties of an associative object (sub-kinds 20, 21, 23)
};

enum undo_sub_kind : int16_t {
    UNDO_COLOR = 1,
    UNDO_STYLE = 2,
    UNDO_WEIGHT = 3,
    UNDO_FACETYPE = 4,
    UNDO_DUPLICATE = 5,
    UNDO_ARC_RADIUS = 6,
    UNDO_CIRCLE_RADIUS = 7,
    UNDO_MOVE_2D = 8,
    UNDO_MOVE_3D = 9,
    UNDO_INSTANCE_2D = 10,
    UNDO_INSTANCE_3D = 11,
    UNDO_RESHAPE = 12,
    UNDO_ROTATE_2D = 13,
    UNDO_ROTATE_3D = 14,
    UNDO_BUBBLE_GRID = 15,
    UNDO_AREA_TEXTURE = 16,
    UNDO_CONSTRUCTION = 17,
    UNDO_MASTER = 18,
    UNDO_KIND_WORD = 19,
    UNDO_DIM_SETUP = 20,
    UNDO_DIM_TEXT = 21,
    UNDO_AREA_FILL = 22,
    UNDO_ASSOC_TEXT = 23,
};

// The words of an associative text's state (UNDO_DIMSET, UNDO_ASSOC_TEXT): the block the
// associative library reads and writes, its first int16 the text's index.
inline constexpr int kUndoAssocTextWords = 80;

// One record, written to the log file unchanged.
struct undo_record {
    int16_t op;        // type and marks
    int16_t sub_kind;  // types 2, 5 and 6, else 0
    int32_t id;        // the object; 0 for type 5
    int32_t value;     // type 3: the new id, else 0
    int32_t data_ref;  // byte offset of the data words from the start of the buffer; 0: none
};
static_assert(sizeof(undo_record) == 16);
static_assert(offsetof(undo_record, sub_kind) == 2);
static_assert(offsetof(undo_record, id) == 4);
static_assert(offsetof(undo_record, value) == 8);
static_assert(offsetof(undo_record, data_ref) == 12);

inline constexpr int kUndoRecordWords = 4;     // a record's share of the record fill
inline constexpr int kUndoAreaWords = 1024;    // words of each area
inline constexpr int kUndoMaxRecords = kUndoAreaWords / kUndoRecordWords;

// The buffer of one log (8200 bytes). The data reference of a record is an offset from
// the start of this buffer, never an address: a block read back lands at the same
// places, so the offsets in the file stay true.
struct undo_log {
    int16_t record_fill;  // in 4-byte words, 4 a record; at most 1024
    int16_t data_fill;    // in 4-byte words; at most 1024
    int32_t file;         // the log file (file layer handle), -1 none
    undo_record records[kUndoMaxRecords];
    int32_t data[kUndoAreaWords];
};
static_assert(sizeof(undo_log) == 8200);
static_assert(offsetof(undo_log, records) == 8);
static_assert(offsetof(undo_log, data) == 4104);

inline constexpr int32_t kUndoDataOffset = offsetof(undo_log, data);

// The data words a record reserved (the same count is released when it is consumed),
// from its type and sub-kind and, for sub-kinds 12 and 15, its own data words.
int undo_record_words(const undo_log* log, const undo_record* record);
// The first data word of a record in its buffer; null when it has none or the
// reference lies outside the data area.
int32_t* undo_record_data(undo_log* log, const undo_record* record);

// ---- Switches and groups (program-wide) ---------------------------------------------

// Suspends undo logging; calls nest, and only the outermost undo_on gives the switch
// back its value.
void undo_off();
// Ends one suspension; the outermost gives the switch back. Returns the value saved by
// the outermost undo_off (-1 when nothing was suspended).
int undo_on();
void undo_begin_group();
void undo_end_group();
// The group state, for the commands and tests that look at it.
int undo_group_depth();
int undo_group_is_open();

// ---- Undo loggers (do nothing while logging is off or the drawing has no log) ---------
void undo_log_create(object_id id);
void undo_log_delete(object_id id);
void undo_log_replace(object_id old_id, object_id new_id);
void undo_log_value(object_id id, int sub_kind, int32_t old_value, int32_t new_value);
void undo_log_change(object_id id, int sub_kind, const int32_t* first, const int32_t* second);
void undo_log_settings(int sub_kind, const int32_t* record, const void* unused);
void undo_log_dimset(object_id id, int sub_kind, const void* setup, const char* text);

// ---- Buffer primitives ----------------------------------------------------------------
undo_record* undo_reserve(int type, int sub_kind, const int32_t* first, const int32_t* second);
// Releases the data words of the record being consumed, which must be the newest ones.
void ufree_modbuf(undo_record* record, int words);
// Writes the buffer as a block at the file's position: 1, or 0 after the failure box.
int undo_flush(undo_log* log);
// Reads the newest block of either log back into its buffer: 1, 0 when the file is
// empty, -1 after the failure box (the caller rewinds).
int undo_read_group(undo_log* log);
void undo_rewind();

// ---- Per drawing ----------------------------------------------------------------------
// Opens the undo and redo logs of the current drawing: 1 when the undo log is open.
int undo_open_log();
void undo_close_log(krd* drawing);
void undo_update_menu();

// ---- The redo log ---------------------------------------------------------------------
int redo_open_log();
void redo_close_log(krd* drawing);
void redo_update_menu(int flag);
void redo_log_create(const undo_record* record);
void redo_log_delete(const undo_record* record);
void redo_log_replace(const undo_record* record);
void redo_log_settings(const undo_record* record);
void redo_log_value(const undo_record* record);
void redo_log_change(const undo_record* record);
void redo_log_dimset(const undo_record* record);
undo_record* redo_reserve(int type, int sub_kind, const int32_t* first, const int32_t* second);
void redo_free_data(undo_record* record, int words);
int redo_flush(undo_log* log);
void redo_rewind();
// Both logs of the current drawing were emptied by a pack: nothing before it can be undone
// or redone, and what the areas above kept for that may go.
extern notice<> undo_history_dropped;
// True while Redo re-applies: what it logs for undo is not a new edit.
bool redo_is_replaying();
// Empties the redo log of the current drawing when it holds anything: a new edit has
// made what it holds stale.
void redo_discard();

// True when the object is in the drawing's current selection list.
bool osl_has_object(object_id id);
