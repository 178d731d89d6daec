// The object store of the current drawing: pages, open-object slots, the build and
// commit protocol, lookups, walks, changes and extents.
//
// Every function works on the drawing of the current context (cur_krd, cur_settings).
// Records are handed out as pointers into page buffers; such a pointer stays valid
// until the next operation that adds, removes or moves records, and is never freed.
//
// Results: 0 success, -990 (KRO_OFF) no such object or no free slot, -99 failure,
// unless a function says otherwise.
#pragma once
#include <cstdint>
#include <vector>

#include "core/notice.h"

#include "store/object_header.h"
#include "store/objid.h"

struct krd;

inline constexpr int kPageTableEntries = 4293;  // 4292 pages and a free end marker
inline constexpr int kPageMaxBytes = 30720;
inline constexpr int kOpenSlots = 4;
inline constexpr int kBuildBuffers = 2;
inline constexpr int kMaxGroupMembers = 7158;
inline constexpr int kStoreOff = -990;

struct page_entry {
    int16_t layer;      // -1 never used; 0 with kind 0: emptied, reusable for anything
    int16_t kind;       // page_kind
    int16_t used;       // bytes of records
    int16_t capacity;   // buffer size
    int16_t count;      // records in the page
    uint8_t* buffer;    // owned by the entry; null until first used
};

struct open_slot {
    int32_t temp_id;     // 0 for a free slot
    int32_t capacity;    // build buffer size; the slot is open while this is not 0
    uint8_t* record;     // the record being built
    uint8_t* write_pos;  // just behind the last byte written
};

// ---- Store lifetime ---------------------------------------------------------------
int store_new();
int page_table_init();
// A drawing's page table was made anew, or its pages released: whatever kept pages of
// the file they were read from (the reader's mapped blocks, its old sections) lets them go.
extern notice<krd*> store_pages_made;
extern notice<krd*> store_pages_released;
// The store draws nothing itself: where it must show an object at once it asks the
// display, which answers as draw_obj_2d does (filled by the display area).
extern question<int, const object_header*, int> store_show_object;
// An object that carries a database key has a new id: the attribute database moves the
// key's relation to it (KRO_OK; KRO_ERROR also while no attribute database exists).
extern question<int16_t, const char*, int32_t, int32_t> store_key_relation_moved;
// An aux instance is about to turn: true when its type turned its picture itself (a
// scanned raster image), so that the instance keeps its placement.
extern question<bool, const object_header*, double> store_instance_turned_by_type;
// An aux data object is turned by an angle: true when its type turned it (a scanned
// raster image turns its picture in its data).
extern question<bool, int32_t, double> store_aux_data_turned;
// A drawing served to a container changed: the embedding area marks its document dirty.
extern notice<void*> store_embedded_document_changed;
void obj_slots_reset();
void drawing_store_release(int keep_files);
void page_table_free();
void assoc_clear_all();
// Whoever changes page entries other than through the store (the drawing file reader)
// calls this afterwards, so that page choice sees the new state.
void page_table_changed();

// ---- Building and committing ------------------------------------------------------
int32_t obj_begin(int kind, int layer, int page_kind);
int obj_begin_checked(int kind, int layer, int page_kind, int32_t* id);
int obj_add_data(int32_t temp_id, const void* bytes, int count);
int obj_append_data(int32_t temp_id, const void* bytes, int count);
int obj_slot_trim(int32_t temp_id, int delta, int mode);
object_id obj_end(int32_t temp_id, int commit, int reuse, object_id old_id);
int obj_end_and_draw(int32_t temp_id, object_id* new_id, int finish, object_id reuse_id);
// 0 found, -1 a free slot returned (op 3), -990 none.
int obj_slot_find(int32_t id, int op, open_slot** slot);
int obj_slot_first_open(object_header** record);
int obj_commit(int length, int page_kind, int layer, const uint8_t* record, uint8_t** destination, int seq);
int page_choose(int length, int page_kind, int layer, uint8_t** destination, int* page, int seq);
int page_reserve(int page, int size);
page_entry* page_get(int index, uint8_t** first, uint8_t** end);
int obj_max_record_bytes();
int group_max_members();

// ---- Lookup -------------------------------------------------------------------------
int obj_locate(object_id id, object_header** record);
int obj_lookup(object_id id, object_header** record);
int obj_get(object_id id, object_header** record);
int obj_find_in_page(int seq, int page);
int obj_page_layer(object_id id);

// ---- Walks --------------------------------------------------------------------------
int obj_walk_next(object_header** record, int with_deleted);
int obj_walk_next_by_layer(object_header** record, int with_deleted);
int obj_walk_next_master(object_header** record, int with_deleted);
// The redraw's walk: obj_walk_next's order, layer filters and restart (walk_restart), the
// records handed out for reading only. With a view, the pages whose records all lie
// wholly outside its window by their header extents, and are all of kinds whose header
// extents hold everything they draw, are passed over without visiting their records.
struct walk_view {
    int32_t left = 0, bottom = 0, right = 0, top = 0;  // world window
    uint64_t bounded[4] = {0, 0, 0, 0};                // bit k: kind k is bounded by its extents
};
int obj_walk_view_next(const object_header** record, const walk_view* view);
// The view's walk left as a walk to its end leaves it, without visiting a record: for a
// redraw that still holds what the walk would hand out (store_changes unchanged).
void obj_walk_view_skip();
// The view's walk without a window, taken whole: the extents of every record it would hand
// out (both corners of each header box as points, added to the box given), read from the
// pages' kept extents. The walk is left at its end.
void obj_walk_view_extents(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// A count that grows with every change that may reach a drawing's records or their
// places: every page whose extents are dropped (each change to a page, each record
// pointer handed out for writing), every rebuilt or freed page index, every move of
// records. While it stands still, record pointers and what they hold are as they were.
uint64_t store_changes();
void walk_filter_all(int on);
void walk_filter_displayed(int on);
void walk_filter_selectable(int on);
int layer_walk_test(int selectable, int displayed, int all, int layer);

// ---- Changes --------------------------------------------------------------------------
int obj_set_flag(object_id id, int bit, int op);
void obj_mark_modified(object_header* record);
int obj_remove(object_id id);
int obj_pack(int mask, int purge);
// The store as it stands before records are made only for a moment (a symbol placed to
// draw its picture): the id counter and the page table, so that obj_remove_made_since can
// take those records away again and give back the pages they took.
struct store_mark {
    int32_t first_seq = 0;
    int32_t highest_page = 0;
    std::vector<page_entry> pages;
};
void store_mark_now(store_mark* mark);
// Removes every record made since the mark (the symbol, its master and what its load
// brought along), leaving the other records, the undo and redo logs and the modified flag
// alone. The id counter goes back to the mark, and a page that only those records used
// is given back as it was: one never used before is unused again and its buffer freed,
// an emptied one is emptied again (else each such moment would keep a page entry, and a
// page of the largest size, which page choice never takes again for its class).
void obj_remove_made_since(const store_mark& mark);
object_id obj_duplicate(object_id id, int layer, int keep);
void obj_copy_props(object_header* to, const object_header* from);
void obj_copy_header(object_header* to, const object_header* from);

// ---- Extents --------------------------------------------------------------------------
void extents_start(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
void extents_add_point(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t x, int32_t y);
int obj_lineset_extents(int32_t temp_id);
void lineset_extents(const object_header* record, int transformed, int32_t* x1, int32_t* y1, int32_t* x2,
                     int32_t* y2);
void obj_extents_2d(const object_header* record, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
void obj_extents_3d(object_header* record);
int drawing_recalc_extents();
int obj_recalc_all_extents();

// Copies the database key kept at the end of an object record (the last L bytes, L the
// key length of the current settings) into target as a text of at most L characters.
// For records whose second flag word carries the key flag (0x20).
void obj_db_key_copy(const object_header* object, char* target);

// ---- Builders' services ---------------------------------------------------------------------
// Attaches the drawing's pending database key to the line set under construction `id`:
// 0, -99 when its slot is not found or the key cannot be appended.
int obj_attach_pending_key(int32_t temp_id);
