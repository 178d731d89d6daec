// The text attributes of symbol instances: definitions with the master, values per
// instance in a per-drawing list saved with the drawing as the block "AVLIST".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/notice.h"
#include "kro_records.h"
#include "store/object_header.h"
#include "store/objid.h"

// The CADAUX record list of a master (its last member) and the value nodes.
inline constexpr int16_t kSymAttrSubtype = 8;
inline constexpr int kSymAttrHeadBytes = 28;    // subtype, zeros, unit, records, count
inline constexpr int kSymAttrRecordBytes = 160;  // one KRO_ATTRIBUTE_DISPLAY
inline constexpr int kSymAttrNodeHead = 16;      // prev, next, instance, count, size
inline constexpr int kSymAttrEntryBytes = 44;    // dx, dy, area length, 0, 32 text bytes
inline constexpr int kSymAttrTextArea = 32;
inline constexpr size_t kSymAttrMaxDefs = 700;   // a node's size stays within 16 bits
inline constexpr const char* kSymAttrBlockName = "AVLIST";
// Definition flags (sFlags).
inline constexpr int16_t kSymAttrShown = 0x1;
inline constexpr int16_t kSymAttrAsk = 0x2;
inline constexpr int16_t kSymAttrEditable = 0x4;
inline constexpr int16_t kSymAttrConfirm = 0x8;

void symattr_free_all();
void symattr_unlink(object_id id);
// Gives the node of `old_id` the new id: 0, or -99 when no node has it.
int symattr_renumber(object_id old_id, object_id new_id);
// Gives the copy of an instance its own copy of the source's attribute node.
void symattr_duplicate(object_id source, object_id copy);
// The symbol attributes of a drawing: read from (load) and kept in (save) their
// application-data block.
void symattr_load();
void symattr_save();

// An "AVLIST" block: its nodes (list words cleared), or -99 with none when any count or
// size in it does not fit the block (a node's size from its head to what is left, its
// entries within the node). Nothing past `size` is read.
int symattr_parse_block(const uint8_t* block, size_t size, std::vector<std::vector<uint8_t>>* nodes);
std::vector<uint8_t> symattr_pack_block(const std::vector<std::vector<uint8_t>>& nodes);
// The list of the current drawing, head first.
int symattr_node_count();
std::vector<object_id> symattr_node_instances();

// The definitions of a master: 0 with the record list's aux data id and the records;
// -96 when the master has none; -99 when its record list is missing or damaged.
int symattr_master_defs(object_id master, object_id* aux_id, std::vector<KRO_ATTRIBUTE_DISPLAY>* defs);
// A new record list (CADAUX subtype 8) of the definitions: the 28-byte head as its data,
// the records in a memory block the head names. Its id, or -990.
object_id symattr_make_record_list(const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs);
// Makes a record list of the definitions the last member of a master that has none and
// gives the master its attribute flag; a master that grows gets a new id (*master) and
// `instances`, its instances, point at it. 0, or -99 with the master as it was.
int symattr_add_record_list(object_id* master, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs,
                            std::vector<object_id>* instances);
// A new node of an instance: the defaults of the definitions, offsets 0.
std::vector<uint8_t> symattr_make_node(object_id instance, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs);
// Puts a new node of an instance in the place of its old one (first in the list when it
// had none) and gives the instance its attribute flag.
void symattr_replace_node(object_id instance, std::vector<uint8_t> node);
// Gives a newly placed instance its values: defaults, and for definitions asked at
// placement the value dialog (Cancel keeps the default); the node goes first in the list
// and the instance gets its attribute flag. 0, or -99.
int symattr_attach(object_id instance, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs);
// The value dialog as symattr_attach asks it (instance, definition, offsets and text in
// and out): 0 on OK.
extern question<int, object_id, const KRO_ATTRIBUTE_DISPLAY*, int32_t*, char*> symattr_prompt;
// Entry `index` of an instance's node: 1 with its offsets and text, 0 when there is none.
int symattr_value(const object_header* instance, int index, int32_t offsets[2], std::string* text);
// Replaces the text (and, when given, the offsets) of entry `index`: 0, or -99 (no such
// entry, or a text that does not fit its area; nothing changed then).
int symattr_set_entry(object_id instance, int index, const int32_t offsets[2], const char* text);

// Draws the attribute texts of a top-level symbol instance from its attribute record
// list (a CADAUX record list), in the colour argument and the resolved colour.
void symattr_draw(const object_header* instance, const object_header* record_list, int colour, int resolved);
