// The text attributes of symbol instances: the definitions a master carries (a CADAUX
// record list, the master's last member), the value node of each instance that has
// values, kept per drawing in list order, the "AVLIST" block they are saved in with the
// drawing, and the attribute texts drawn beside the instance.
//
// A node is kept as the bytes it has in the block (its two list words 0), so that a
// drawing read and written again keeps every value entry as it was. Everything read from
// a drawing is checked against the block before it is used: a node's size must hold its
// head and lie within what is left of the block, and its entries within the node, so a
// damaged block is refused whole and nothing is read past its end.
#include "symbols/symbol_attributes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_edit.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "display/drawers.h"
#include "display/transient_draw.h"
#include "geometry/xform_stack.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "core/api_address.h"
#include "store/app_data.h"
#include "win32.h"
#include "store/aux_records.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_internal.h"
#include "zrd/drawing_files.h"

namespace {

// A node is laid out as two list words at 0 and 4, the instance id at 8, the entry count at 12,
// the node size at 14 and the entries from 16 on. An entry is 12 bytes (two offsets, the area
// length, a spare word) and then its text area. New nodes go to the front, and a lookup takes the
// first match.
struct node_list {
    std::vector<std::vector<uint8_t>> nodes;  // head first
};

// The list hangs untyped on the current drawing, which holds it until symattr_free_all. Callers
// that only look pass false and must take null as "no values"; true makes the list on first use
// and gives null only without a current drawing.
node_list* list_of_drawing(bool make) {
    if (cur_krd == nullptr) return nullptr;
    auto* l = static_cast<node_list*>(cur_krd->symattr_list);
    if (l == nullptr && make) {
        l = new node_list;
        cur_krd->symattr_list = l;
    }
    return l;
}

// Needs a node of at least its 16-byte head, which symattr_parse_block checks and
// symattr_make_node builds.
int32_t node_instance(const std::vector<uint8_t>& n) { return read_i32(n.data() + 8); }

// The nodes of instances in the drawing: a deleted instance keeps its node for undo only.
bool node_live(const std::vector<uint8_t>& n) {
    object_header* h = nullptr;
    return obj_get(node_instance(n), &h) == 0;
}

// A linear search; a miss gives end(), which callers test before use. The iterator is void after
// an insert or erase in the list, so copy out of it or finish with it first.
std::vector<std::vector<uint8_t>>::iterator find_node(node_list* l, object_id id) {
    for (auto it = l->nodes.begin(); it != l->nodes.end(); ++it)
        if (node_instance(*it) == id) return it;
    return l->nodes.end();
}

bool is_attr_instance(const object_header* h) { return h->type == KIND_SYMBOL || h->type == KIND_GROUP; }

// Copied bytewise because the fields lie in plain byte buffers, where a cast pointer would break
// the aliasing rules.
void put_i16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }
void put_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// The definition records of a record-list aux data object: its 28-byte head, the records
// in the memory block its head names (as the record list's type keeps them), all checked.
bool defs_of_record(object_header* list, std::vector<KRO_ATTRIBUTE_DISPLAY>* defs) {
    // Emptied first, so that a refused list leaves no records of an earlier call behind.
    defs->clear();
    const aux_record* head = aux_head(list);
    if (head == nullptr) return false;
    uint8_t* data = nullptr;
    if (aux_load_data(list, &data) != 0 || data == nullptr) return false;
    // The length is tested before the subtype is read; from here on the head's fields at 20 and 24
    // lie within the data.
    if (head->length < kSymAttrHeadBytes || read_i16(data) != kSymAttrSubtype) return false;
    const int count = read_i16(data + 24);
    // The upper limit also keeps the byte count below small: 700 records of 160 bytes are 112000.
    if (count < 0 || static_cast<size_t>(count) > kSymAttrMaxDefs) return false;
    if (count == 0) return true;
    const uint32_t bytes = static_cast<uint32_t>(count) * kSymAttrRecordBytes;
    // The head's word at 20 names the records. The full byte count goes along with it, and a null
    // answer refuses the list.
    const void* records = api_address_resolve(read_i32(data + 20), bytes);
    if (records == nullptr) return false;
    defs->resize(static_cast<size_t>(count));
    // A raw copy: it holds only while KRO_ATTRIBUTE_DISPLAY is exactly kSymAttrRecordBytes long.
    std::memcpy(defs->data(), records, bytes);
    return true;
}

}  // namespace

object_id symattr_make_record_list(const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs) {
    // The head starts as zeros and gets the subtype at 0, the unit as an 8-byte double at 12, the
    // records' block at 20 and the count at 24. With no definitions the word at 20 stays 0, and
    // defs_of_record returns before it looks at it.
    uint8_t head[kSymAttrHeadBytes] = {};
    put_i16(head, kSymAttrSubtype);
    const double unit = cur_settings != nullptr ? static_cast<double>(cur_settings->points_per_unit) : 0.0;
    std::memcpy(head + 12, &unit, 8);
    // The count is stored in 16 bits and is not limited here; defs_of_record refuses a list of
    // more than kSymAttrMaxDefs.
    put_i16(head + 24, static_cast<int16_t>(defs.size()));
    HGLOBAL block{};
    if (!defs.empty()) {
        const size_t bytes = defs.size() * kSymAttrRecordBytes;
        block = GlobalAlloc(GMEM_FIXED, bytes);
        if (!block) return kNoMasterId;
        std::memcpy(GlobalLock(block), defs.data(), bytes);
        GlobalUnlock(block);
        // From here the head refers to the block, so it must outlive this function: it is freed
        // only when the object could not be made.
        put_i32(head + 20, static_cast<int32_t>(block.v));
    }
    aux_create_event = 0;
    // Dynamic: the type writes the records after the head when the drawing is saved.
    const object_id list = aux_create_object("CADAUX", head, kSymAttrHeadBytes, AUX_DYNAMIC, 10);
    if (list == KRO_ERROR) {
        if (block) GlobalFree(block);
        return kNoMasterId;
    }
    return list;
}

namespace {
}  // namespace

// The block starts with the node count and the total size, which includes these 8 bytes. One node
// with two 32-byte areas takes 16 + 2 * 44 = 104 bytes, so its block says 1 and 112. The nodes are
// gathered in a local list and handed over only after the last check, so a failure halfway leaves
// the caller's list empty.
int symattr_parse_block(const uint8_t* block, size_t size, std::vector<std::vector<uint8_t>>* nodes) {
    nodes->clear();
    if (block == nullptr || size < 8) return -99;
    const int32_t count = read_i32(block);
    const int32_t total = read_i32(block + 4);
    if (count < 0 || total < 8 || static_cast<size_t>(total) > size) return -99;
    size_t pos = 8;
    std::vector<std::vector<uint8_t>> out;
    for (int32_t i = 0; i < count; ++i) {
        // Cannot wrap below zero: pos starts at 8 with total at least 8, and each step adds a node
        // size already checked against what was left.
        const size_t left = static_cast<size_t>(total) - pos;
        if (left < kSymAttrNodeHead) return -99;
        const uint8_t* n = block + pos;
        const int values = read_i16(n + 12);
        const int node_size = read_i16(n + 14);
        // The test against the head size comes first, so a negative size is refused before the
        // cast to size_t could turn it into a huge one.
        if (node_size < kSymAttrNodeHead || static_cast<size_t>(node_size) > left || values < 0) return -99;
        // Every entry (12 bytes and its text area) lies within the node.
        int at = kSymAttrNodeHead;
        for (int v = 0; v < values; ++v) {
            // `at` stays within node_size, so the difference is not negative. In the 104-byte node
            // it goes 16, 60, 104. An area of 0 is accepted, and so are bytes left over behind the
            // last entry, which are copied with the node.
            if (node_size - at < 12) return -99;
            const int area = read_i16(n + at + 8);
            if (area < 0 || area > node_size - at - 12) return -99;
            at += 12 + area;
        }
        std::vector<uint8_t> copy(n, n + node_size);
        put_i32(copy.data(), 0);
        put_i32(copy.data() + 4, 0);
        out.push_back(std::move(copy));
        pos += static_cast<size_t>(node_size);
    }
    *nodes = std::move(out);
    return 0;
}

// The reverse of symattr_parse_block. The first 8 bytes are held free and filled in last, when the
// total is known; it counts them too, as the parser expects.
std::vector<uint8_t> symattr_pack_block(const std::vector<std::vector<uint8_t>>& nodes) {
    std::vector<uint8_t> b(8);
    for (const auto& n : nodes) b.insert(b.end(), n.begin(), n.end());
    put_i32(b.data(), static_cast<int32_t>(nodes.size()));
    put_i32(b.data() + 4, static_cast<int32_t>(b.size()));
    return b;
}

void symattr_free_all() {
    if (cur_krd == nullptr) return;
    // The cast back matters: the drawing holds a void pointer, and the vectors are released only
    // through the real type. The pointer is then cleared so that the next list_of_drawing(true)
    // starts a new list.
    delete static_cast<node_list*>(cur_krd->symattr_list);
    cur_krd->symattr_list = nullptr;
}

void symattr_unlink(object_id id) {
    node_list* l = list_of_drawing(false);
    object_header* h = nullptr;
    // An instance without the attribute flag is left alone, so a second call for the same id does
    // nothing.
    if (obj_locate(id, &h) != 0 || !is_attr_instance(h) || (h->app_flags & APP_ATTRIBUTES) == 0) return;
    h->app_flags = static_cast<int16_t>(h->app_flags & ~APP_ATTRIBUTES);
    h->attr_segid = 0;
    obj_mark_modified(h);
    // The header is put right before this test, so the flag goes even when the drawing has no
    // list.
    if (l == nullptr) return;
    const auto it = find_node(l, id);
    if (it != l->nodes.end()) l->nodes.erase(it);
}

// Only the id in the node changes; its place in the list, its values and the instance's header
// stay as they are.
int symattr_renumber(object_id old_id, object_id new_id) {
    node_list* l = list_of_drawing(false);
    if (l == nullptr) return -99;
    const auto it = find_node(l, old_id);
    if (it == l->nodes.end()) return -99;
    put_i32(it->data() + 8, new_id);
    return 0;
}

void symattr_duplicate(object_id source, object_id copy) {
    node_list* l = list_of_drawing(false);
    if (l == nullptr) return;
    const auto it = find_node(l, source);
    if (it == l->nodes.end()) return;
    // The node is copied out before the insert, which would make `it` invalid. Only the id in the
    // copy is changed; the copy's header, with its attribute flag, is not touched here.
    std::vector<uint8_t> n = *it;
    put_i32(n.data() + 8, copy);
    l->nodes.insert(l->nodes.begin(), std::move(n));
}

// Counts live nodes only, whereas symattr_node_instances also lists those of deleted instances, so
// the two can differ.
int symattr_node_count() {
    node_list* l = list_of_drawing(false);
    if (l == nullptr) return 0;
    int n = 0;
    for (const auto& node : l->nodes)
        if (node_live(node)) ++n;
    return n;
}

std::vector<object_id> symattr_node_instances() {
    std::vector<object_id> out;
    if (node_list* l = list_of_drawing(false))
        for (const auto& n : l->nodes) out.push_back(node_instance(n));
    return out;
}

// Either output may be null when the caller does not need it. On 0 neither has been written.
int symattr_value(const object_header* instance, int index, int32_t offsets[2], std::string* text) {
    node_list* l = list_of_drawing(false);
    if (l == nullptr || instance == nullptr) return 0;
    const auto it = find_node(l, instance->segid);
    if (it == l->nodes.end()) return 0;
    const std::vector<uint8_t>& n = *it;
    const int count = read_i16(n.data() + 12);
    if (index < 0 || index >= count) return 0;
    size_t at = kSymAttrNodeHead;
    // Steps by the area length each entry states, not by kSymAttrEntryBytes, because nodes read
    // from a drawing may have other lengths. With 32-byte areas entry 2 starts at 16 + 2 * 44 =
    // 104.
    for (int v = 0; v < index; ++v) at += 12 + static_cast<size_t>(read_i16(n.data() + at + 8));
    const int area = read_i16(n.data() + at + 8);
    if (offsets != nullptr) {
        offsets[0] = read_i32(n.data() + at);
        offsets[1] = read_i32(n.data() + at + 4);
    }
    if (text != nullptr) {
        const char* t = reinterpret_cast<const char*>(n.data() + at + 12);
        *text = std::string(t, strnlen(t, static_cast<size_t>(area)));
    }
    return 1;
}

// All checks come before the first write. The entry keeps its area length, so the node never
// changes size and the entries behind it stay in place.
int symattr_set_entry(object_id instance, int index, const int32_t offsets[2], const char* text) {
    node_list* l = list_of_drawing(false);
    if (l == nullptr || text == nullptr) return -99;
    const auto it = find_node(l, instance);
    if (it == l->nodes.end()) return -99;
    std::vector<uint8_t>& n = *it;
    const int count = read_i16(n.data() + 12);
    if (index < 0 || index >= count) return -99;
    size_t at = kSymAttrNodeHead;
    for (int v = 0; v < index; ++v) at += 12 + static_cast<size_t>(read_i16(n.data() + at + 8));
    const int area = read_i16(n.data() + at + 8);
    // The text must leave room for its ending zero: an area of 32 takes at most 31 characters, and
    // one of 0 takes none, not even an empty text.
    if (area <= 0 || std::strlen(text) >= static_cast<size_t>(area)) return -99;
    // Clears the whole area so that no tail of a longer old text is saved with the drawing. For
    // the same reason `text` must not point into this node.
    std::memset(n.data() + at + 12, 0, static_cast<size_t>(area));
    std::memcpy(n.data() + at + 12, text, std::strlen(text));
    if (offsets != nullptr) {
        put_i32(n.data() + at, offsets[0]);
        put_i32(n.data() + at + 4, offsets[1]);
    }
    object_header* h = nullptr;
    if (obj_locate(instance, &h) == 0) obj_mark_modified(h);
    return 0;
}

// The node is taken as it is: its sizes must be consistent and its instance word must already be
// `instance`, or later lookups by that id miss it. symattr_make_node gives such a node. Nothing is
// stored when the instance cannot be located.
void symattr_replace_node(object_id instance, std::vector<uint8_t> node) {
    node_list* l = list_of_drawing(true);
    object_header* h = nullptr;
    if (l == nullptr || obj_locate(instance, &h) != 0) return;
    h->app_flags = static_cast<int16_t>(h->app_flags | APP_ATTRIBUTES);
    obj_mark_modified(h);
    const auto it = find_node(l, instance);
    if (it != l->nodes.end())
        *it = std::move(node);
    else
        l->nodes.insert(l->nodes.begin(), std::move(node));
}

int symattr_master_defs(object_id master, object_id* aux_id, std::vector<KRO_ATTRIBUTE_DISPLAY>* defs) {
    object_header* m = nullptr;
    if (obj_get(master, &m) != 0 || m->type != KIND_MASTER) return -99;
    // The flag decides between "has none" (-96) and "damaged" (-99): once it is set, a missing or
    // unreadable list is an error.
    if ((m->app_flags & APP_ATTRIBUTES) == 0) return -96;
    const int32_t* ids = nullptr;
    const int n = obj_member_list(m, &ids);
    if (n <= 0) return -99;
    object_header* last = nullptr;
    // The record list is looked for in the last place only, so whatever adds members to such a
    // master must keep it there.
    if (obj_get(ids[n - 1], &last) != 0) return -99;
    object_header* list = nullptr;
    if (aux_instance_subtype(last, nullptr, &list) != kSymAttrSubtype || list == nullptr) return -99;
    // Set before the records are read, so the id can be filled in although the call then returns
    // -99; `defs` is written on success only.
    if (aux_id != nullptr) *aux_id = list->segid;
    std::vector<KRO_ATTRIBUTE_DISPLAY> got;
    if (!defs_of_record(list, &got)) return -99;
    if (defs != nullptr) *defs = std::move(got);
    return 0;
}

// The size must fit the 16-bit field, and the caller sees to that: 700 definitions give 16 + 700 *
// 44 = 30816, below 32767. symattr_attach refuses more.
std::vector<uint8_t> symattr_make_node(object_id instance, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs) {
    std::vector<uint8_t> n(kSymAttrNodeHead + kSymAttrEntryBytes * defs.size(), 0);
    put_i32(n.data() + 8, instance);
    put_i16(n.data() + 12, static_cast<int16_t>(defs.size()));
    put_i16(n.data() + 14, static_cast<int16_t>(n.size()));
    for (size_t i = 0; i < defs.size(); ++i) {
        uint8_t* e = n.data() + kSymAttrNodeHead + kSymAttrEntryBytes * i;
        put_i16(e + 8, kSymAttrTextArea);
        const KRO_ATTRIBUTE_DISPLAY d = defs[i];
        const size_t len = strnlen(d.szDefaultValue, sizeof d.szDefaultValue);
        // At most 31 characters are taken; the last byte of the area stays 0 from the vector's
        // fill and ends the text.
        std::memcpy(e + 12, d.szDefaultValue, len < kSymAttrTextArea - 1 ? len : kSymAttrTextArea - 1);
    }
    return n;
}

question<int, object_id, const KRO_ATTRIBUTE_DISPLAY*, int32_t*, char*> symattr_prompt{};

int symattr_attach(object_id instance, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs) {
    // No definitions is a success that makes no node and sets no flag; too many is an error.
    if (defs.empty() || defs.size() > kSymAttrMaxDefs) return defs.empty() ? 0 : -99;
    node_list* l = list_of_drawing(true);
    if (l == nullptr) return -99;
    std::vector<uint8_t> n = symattr_make_node(instance, defs);
    for (size_t i = 0; i < defs.size(); ++i) {
        if ((defs[i].sFlags & kSymAttrAsk) == 0) continue;
        uint8_t* e = n.data() + kSymAttrNodeHead + kSymAttrEntryBytes * i;
        char text[kSymAttrTextArea] = {};
        // One byte less than the area, so the text handed to the dialog ends in a zero.
        std::memcpy(text, e + 12, kSymAttrTextArea - 1);
        int32_t offsets[2] = {0, 0};
        // Cancel keeps the default.
        if (symattr_prompt.ask(-1, instance, &defs[i], offsets, text) == 0) {
            // The end is forced again because the dialog wrote to the buffer. The area is then
            // cleared before the copy, or the tail of a longer default would remain behind a
            // shorter answer.
            text[kSymAttrTextArea - 1] = '\0';
            std::memset(e + 12, 0, kSymAttrTextArea);
            std::memcpy(e + 12, text, std::strlen(text));
            put_i32(e, offsets[0]);
            put_i32(e + 4, offsets[1]);
        }
    }
    object_header* h = nullptr;
    // Header and list are changed only from here on, after the questions, so an instance that
    // cannot be located keeps its old node.
    if (obj_locate(instance, &h) != 0) return -99;
    h->app_flags = static_cast<int16_t>(h->app_flags | APP_ATTRIBUTES);
    obj_mark_modified(h);
    const auto old = find_node(l, instance);
    // Removing the old node keeps one node per instance. It has to come before the insert, which
    // would make `old` invalid.
    if (old != l->nodes.end()) l->nodes.erase(old);
    l->nodes.insert(l->nodes.begin(), std::move(n));
    return 0;
}

void symattr_load() {
    int32_t length = 8;
    uint8_t probe[8];
    // Asks with a buffer of 8 bytes just to learn the length: KRO_WARNING is the answer for a
    // block that is longer, and `length` then sizes the buffer for the second call. Any other
    // answer ends the load with no values.
    if (KroGetAppData(kSymAttrBlockName, probe, &length) != KRO_WARNING || length < 8) return;
    std::vector<uint8_t> block(static_cast<size_t>(length));
    int32_t got = length;
    if (KroGetAppData(kSymAttrBlockName, block.data(), &got) != KRO_OK) return;
    // The block lives on in the list: taking it out is no change to the drawing.
    const int16_t modified = cur_krd != nullptr ? cur_krd->modified : 0;
    KroSetAppData(kSymAttrBlockName, nullptr, 0);
    if (cur_krd != nullptr) cur_krd->modified = modified;
    std::vector<std::vector<uint8_t>> nodes;
    if (symattr_parse_block(block.data(), block.size(), &nodes) != 0) return;
    node_list* l = list_of_drawing(true);
    if (l == nullptr) return;
    for (auto& n : nodes) {
        object_header* h = nullptr;
        // Nodes whose instance is gone or is neither symbol nor group are dropped one by one; the
        // rest of the block is still used.
        if (obj_get(node_instance(n), &h) != 0 || !is_attr_instance(h)) continue;
        // Appended, not put in front as new nodes are, so the list gets the order of the block.
        l->nodes.push_back(std::move(n));
    }
}

// Nodes of deleted instances are left out of the block but stay in the list, so an undo after
// saving still finds them. The order is kept for the next load.
void symattr_save() {
    node_list* l = list_of_drawing(false);
    std::vector<std::vector<uint8_t>> live;
    if (l != nullptr)
        for (const auto& n : l->nodes)
            if (node_live(n)) live.push_back(n);
    if (live.empty()) {
        // No values: no block, and none left over from an earlier save.
        int32_t length = 0;
        // Asks first whether there is a block, and removes it only then.
        if (KroGetAppData(kSymAttrBlockName, nullptr, &length) != KRO_ERROR) KroSetAppData(kSymAttrBlockName, nullptr, 0);
        return;
    }
    const std::vector<uint8_t> b = symattr_pack_block(live);
    KroSetAppData(kSymAttrBlockName, b.data(), static_cast<uint32_t>(b.size()));
}

// Works in the transform on top of the stack, which the caller must have set up for this instance.
// Values are matched to definitions by index alone.
void symattr_draw(const object_header* instance, const object_header* record_list, int colour, int resolved) {
    if (instance == nullptr || record_list == nullptr || cur_settings == nullptr) return;
    if ((instance->app_flags & APP_ATTRIBUTES) == 0) return;
    if (cur_settings->attribute_display == 0 && cur_settings->attribute_only == 0) return;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    if (!defs_of_record(const_cast<object_header*>(record_list), &defs)) return;
    const xform2d_entry* top = xf2_stack_top();
    // Without a stack entry, or with one of kind 0, texts keep their own size and angle.
    const double scale = top != nullptr && top->kind != 0 ? top->scale_x : 1.0;
    const double turn = top != nullptr && top->kind != 0 ? top->rotation : 0.0;
    for (size_t i = 0; i < defs.size(); ++i) {
        const KRO_ATTRIBUTE_DISPLAY d = defs[i];
        // Definitions without the shown flag appear only while the setting for hidden attributes
        // is on.
        if ((d.sFlags & kSymAttrShown) == 0 && cur_settings->attribute_hidden == 0) continue;
        // A colour of -1 means the definition's own. If the result is still negative the resolved
        // colour is used, and 1 when that is negative too: colour -1, sColor -1 and resolved 5
        // draw in 5.
        int c = colour == -1 ? d.sColor : colour;
        if (c < 0) c = resolved >= 0 ? resolved : 1;
        int32_t offsets[2];
        std::string text;
        // Ends the loop, since a node without entry i has none after it either.
        if (symattr_value(instance, static_cast<int>(i), offsets, &text) == 0) break;
        if (text.empty()) continue;
        int32_t x = 0, y = 0;
        // The offsets are added before the transform, so they count in the master's own
        // coordinates and turn and scale with the symbol.
        xf2_transform_point(d.wrPosition.x + offsets[0], d.wrPosition.y + offsets[1], &x, &y);
        const KRO_DD_POINT at{x, y};
        const double angle = d.fRotation + turn;
        if (d.szFaceType[0] != '\0') {
            KRO_TRUETYPE_INFO info{};
            std::memcpy(info.fontname, d.szFaceType, sizeof info.fontname);
            info.fontsize = static_cast<int16_t>(d.wrSize);
            info.fontstyle = d.sStyle;
            info.hjus = d.ssJustification;
            info.vjus = 3;
            info.rotation = angle;
            KroDrawTrueType(&at, text.c_str(), &info, static_cast<int16_t>(c));
        } else {
            KRO_TEXT_INFO info{};
            // The height follows the symbol's scale, the fraction cut off: size 25 at scale 1.5
            // gives 37.
            info.height = static_cast<int32_t>(d.wrSize * scale);
            info.rotation = angle;
            info.width_factor = 1.0;
            info.hjus = d.ssJustification;
            info.vjus = 3;
            info.font = d.sFont;
            KroDrawText(&at, text.c_str(), &info, static_cast<int16_t>(c));
        }
    }
}

int sym_load_record_list(object_id* master_io, const symlib_file& file) {
    // A file without such a block is no error: 0, and the master stays as it was.
    if (file.block_kind != 2 || file.block_start <= 0 || file.header_length <= file.block_start) return 0;
    const size_t start = static_cast<size_t>(file.block_start);
    const size_t bytes = static_cast<size_t>(file.header_length - file.block_start);
    // Both limits must hold before the head is read: the block lies within the file's bytes and is
    // at least one head long.
    if (start + bytes > file.bytes.size() || bytes < static_cast<size_t>(kSymAttrHeadBytes)) return -99;
    const uint8_t* b = file.bytes.data() + start;
    const int count = read_i16(b + 24);
    // Dividing the space left avoids a product that could overflow: a block of 348 bytes has room
    // for (348 - 28) / 160 = 2 records. In the file the records follow the head directly, so the
    // word at 20 is not used.
    if (read_i16(b) != kSymAttrSubtype || count < 0 ||
        static_cast<size_t>(count) > (bytes - kSymAttrHeadBytes) / kSymAttrRecordBytes)
        return -99;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs(static_cast<size_t>(count));
    if (count > 0) std::memcpy(defs.data(), b + kSymAttrHeadBytes, static_cast<size_t>(count) * kSymAttrRecordBytes);
    // The list of instances to point at a grown master is empty here.
    std::vector<object_id> none;
    return symattr_add_record_list(master_io, defs, &none);
}

// Three steps: the record list, an instance of it, and that instance as the master's last member.
// A failure removes what was made so far, newest first, and *master_io is written only after the
// last step succeeded.
int symattr_add_record_list(object_id* master_io, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs,
                            std::vector<object_id>* instances) {
    const object_id list = symattr_make_record_list(defs);
    if (list == kNoMasterId) return -99;
    const object_id inst = sym_insert_instance(list, 0, 0, 1.0, 1.0, 0.0, PAGE_SYMBOLS);
    if (inst == kNoMasterId) {
        obj_remove(list);
        return -99;
    }
    // Starts as the old id, so it is still right when the master did not need a new one.
    object_id grown = *master_io;
    if (obj_add_member(instances, *master_io, inst, &grown) != 1) {
        obj_remove(inst);
        obj_remove(list);
        return -99;
    }
    *master_io = grown;
    object_header* m = nullptr;
    if (obj_get(grown, &m) == 0) {
        // The flag goes on the master under its final id; without it symattr_master_defs would
        // answer -96 despite the new member.
        m->app_flags = static_cast<int16_t>(m->app_flags | APP_ATTRIBUTES);
        obj_mark_modified(m);
    }
    return 0;
}

namespace {
// The store's notices about attribute blocks.
const notice_fill<object_id> removed_fill{attributes_instance_removed, symattr_unlink};
const notice_fill<object_id, object_id> copied_fill{attributes_instance_copied, symattr_duplicate};
const question_fill<int, object_id, object_id> renumbered_fill{attributes_instance_renumbered, symattr_renumber};
const notice_fill<> dropped_fill{attributes_all_dropped, symattr_free_all};
const notice_fill<> file_read_fill{drawing_file_read, symattr_load};
// Belongs with the load above: symattr_load takes the block out of the drawing, so the values
// reach the next file only because this puts them back before writing.
const notice_fill<> file_writing_fill{drawing_file_writing, symattr_save};
const notice_fill<const object_header*, const object_header*, int, int> attributes_draw_fill{instance_attributes_draw,
                                                                                           symattr_draw};
}  // namespace
