// The interface functions of symbol text attributes: the display switches, the masters
// that carry definitions and the instances of a master, the definitions of a master and
// the values of an instance.
#include "symbols/attribute_display_api.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_accessors.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/symbol_attr_commands.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"

namespace {

// Backs the macro-callable functions for symbol text attributes, working on the current drawing
// through cur_krd and cur_settings, and each of those that touches the drawing first refuses with
// kAbort when either is missing. Master functions resolve a name or id to a master and read its
// definitions into a vector; value functions start from an instance and reach the definitions
// through its master. Entries are then picked by name or index, and that index also selects the
// value in an instance's node. Changing a definition runs in a fixed order: check the record,
// write the symbol file, swap the master's record list, rebuild the instances' nodes.
constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kAbort = static_cast<int16_t>(KRO_ABORT);
constexpr int16_t kNoName = -934, kNotMaster = -935, kNoMemory = -936, kAddFailed = -937, kBadFlags = -924,
                  kBadValue = -925;

bool no_drawing() { return cur_krd == nullptr || cur_settings == nullptr; }

// The master named, or by id when the name is empty: 0 with its id, or the code.
int16_t find_master(const char* name, int32_t id, object_id* out) {
    object_header* m = nullptr;
    // A non-empty name wins and the id is then ignored, even when the name is not found.
    if (name != nullptr && name[0] != '\0') {
        if (sym_find_master(PAGE_SYMBOLS, 0, name, &m) != 0 || m == nullptr) return kNoName;
        *out = m->segid;
        return 0;
    }
    if (id == 0 || obj_get(id, &m) != 0 || m->type != KIND_MASTER) return kNotMaster;
    *out = id;
    return 0;
}

// The index of the definition named (exact comparison), or by index with an empty name;
// -1 when there is none.
int entry_index(const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs, const char* entry, int16_t index) {
    // A given name hides the index completely, so callers that want a lookup by name alone pass -1
    // as the index. With three definitions and an empty name, indexes 0 to 2 are returned as they
    // are, while 3 or -1 gives -1.
    if (entry != nullptr && entry[0] != '\0') {
        for (size_t i = 0; i < defs.size(); ++i) {
            const KRO_ATTRIBUTE_DISPLAY d = defs[i];
            // The comparison is bounded by the field size because a name that fills szName has no
            // terminating zero.
            if (std::strncmp(d.szName, entry, sizeof d.szName) == 0) return static_cast<int>(i);
        }
        return -1;
    }
    return index >= 0 && static_cast<size_t>(index) < defs.size() ? index : -1;
}

// The header in h may be used only when this returns true; the lookup has to succeed before type
// and app_flags are read.
bool attr_instance(int32_t id, object_header** h) {
    return obj_get(id, h) == 0 && (*h)->type == KIND_SYMBOL && ((*h)->app_flags & APP_ATTRIBUTES) != 0;
}

bool record_valid(const KRO_ATTRIBUTE_DISPLAY& d) {
    if (d.sCbsize != kSymAttrRecordBytes || d.sFlags < 0 || d.sFlags > 15 || d.wrSize <= 0) return false;
    // The rotation test is written as a negated range so that a NaN, which fails both comparisons,
    // is refused too.
    if (!(d.fRotation >= -360.0f && d.fRotation <= 360.0f) || d.sColor < 0 || d.sColor > 255) return false;
    if (d.sFont < -1 || d.sFont > 4 || d.ssJustification < 0 || d.ssJustification > 2) return false;
    if (d.sFieldType < 0 || d.sFieldType > 2) return false;
    // Font -1 selects a face by name, so it needs a non-empty szFaceType; fonts 0 to 4 do without
    // one.
    if (d.sFont == -1 && d.szFaceType[0] == '\0') return false;
    // One byte longer than the field and zeroed, so a default that fills szDefaultValue still ends
    // in a zero when it is checked against its own field type.
    char value[sizeof d.szDefaultValue + 1] = {};
    std::memcpy(value, d.szDefaultValue, sizeof d.szDefaultValue);
    return symattr_value_fits(d.sFieldType, value);
}

}  // namespace

// Returns ids rather than headers, so a caller can look each instance up afresh while it changes
// objects in the loop.
std::vector<object_id> sym_instances_of(object_id master) {
    std::vector<object_id> out;
    if (cur_krd == nullptr || cur_krd->pages == nullptr || cur_settings == nullptr) return out;
    // Page order, every layer, deleted objects passed over.
    for (int p = 0; p <= cur_settings->highest_page && p < kMaxPages; ++p) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        const page_entry* pe = page_get(p, &first, &end);
        if (pe == nullptr || pe->kind != PAGE_LAYER || first == nullptr) continue;
        for (uint8_t* q = first; q + kObjHeaderBytes <= end;) {
            const auto* h = reinterpret_cast<const object_header*>(q);
            // A length below the header size ends the page's walk: a zero length would otherwise
            // loop on the same object for ever.
            if (h->bytecn < kObjHeaderBytes) break;
            q += h->bytecn;
            if (!(h->flags & OBJ_DELETED) && h->type == KIND_SYMBOL && instance_master(h) == master)
                out.push_back(h->segid);
        }
    }
    return out;
}

// Up to the relinking of the record list a failure returns -99 with the old list still in place.
// After that the result is 0, and an instance that cannot be looked up is passed over.
int symattr_defs_apply(object_id master, const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs) {
    object_id aux = 0;
    std::vector<KRO_ATTRIBUTE_DISPLAY> old;
    if (symattr_master_defs(master, &aux, &old) != 0) return -99;
    // The new record list takes the old one's place under the master's last member.
    object_header* m = nullptr;
    const int32_t* ids = nullptr;
    if (obj_get(master, &m) != 0) return -99;
    const int n = obj_member_list(m, &ids);
    if (n <= 0) return -99;
    // The id is copied out before the new list is made; neither ids nor m is used after that, and
    // the member is looked up afresh.
    const object_id list_instance = ids[n - 1];
    const object_id made = symattr_make_record_list(defs);
    object_header* li = nullptr;
    // The 52 is the offset 48 of the record list's id plus the four bytes written there, so a
    // shorter object is refused before the copy.
    if (made == kNoMasterId || obj_get(list_instance, &li) != 0 || li->bytecn < kObjHeaderBytes + 52) {
        // The new list is not linked to anything yet, so it is removed here rather than left
        // behind in the drawing.
        if (made != kNoMasterId) obj_remove(made);
        return -99;
    }
    std::memcpy(obj_data(li) + 48, &made, 4);
    obj_mark_modified(li);
    // The old list's records go with it.
    object_header* gone = nullptr;
    // The notice needs the old list's header, so it has to go out before the object is removed.
    if (obj_get(aux, &gone) == 0) aux_notify_object(gone, AUX_EVENT_CLEAR);
    obj_remove(aux);
    // Every instance's values follow the definitions by name; a definition that is new
    // (or renamed) starts from its default.
    for (object_id inst : sym_instances_of(master)) {
        object_header* h = nullptr;
        if (obj_get(inst, &h) != 0) continue;
        std::vector<uint8_t> n = symattr_make_node(inst, defs);
        for (size_t i = 0; i < defs.size(); ++i) {
            const KRO_ATTRIBUTE_DISPLAY d = defs[i];
            // The name is copied into a terminated string because it may fill its field. With -1
            // as the index, an unnamed definition matches nothing and keeps its default.
            const int was = entry_index(old, std::string(d.szName, strnlen(d.szName, sizeof d.szName)).c_str(), -1);
            int32_t offsets[2];
            std::string text;
            // The value is read from the instance's old node, which must stay in place until the
            // new one is complete; replacing it comes after the loop.
            if (was < 0 || symattr_value(h, was, offsets, &text) == 0) continue;
            // Entries of fixed size follow the node's head, so the definition at index 2 starts
            // two entry sizes after it. Within an entry the two offsets take bytes 0 to 7 and the
            // text starts at byte 12; bytes 8 to 11 stay as symattr_make_node set them.
            uint8_t* e = n.data() + kSymAttrNodeHead + kSymAttrEntryBytes * i;
            std::memcpy(e, offsets, 8);
            // Clearing the whole area removes the default text, and copying at most one byte less
            // than the area keeps a terminating zero.
            std::memset(e + 12, 0, kSymAttrTextArea);
            std::memcpy(e + 12, text.data(), std::min<size_t>(text.size(), kSymAttrTextArea - 1));
        }
        symattr_replace_node(inst, std::move(n));
    }
    return 0;
}

extern "C" {

int16_t KroGetAttributeDisplayStatus(int16_t* display, int16_t* only, int16_t* hidden) {
    if (no_drawing()) return kAbort;
    // Each output pointer may be null, and that switch is then simply not reported.
    if (display) *display = static_cast<int16_t>(cur_settings->attribute_display ? KRO_ON : KRO_OFF);
    if (only) *only = static_cast<int16_t>(cur_settings->attribute_only ? KRO_ON : KRO_OFF);
    if (hidden) *hidden = static_cast<int16_t>(cur_settings->attribute_hidden ? KRO_ON : KRO_OFF);
    return kOk;
}

int16_t KroSetAttributeDisplay(int16_t on) {
    if (no_drawing()) return kAbort;
    // Any value other than KRO_ON switches the display off.
    cur_settings->attribute_display = on == KRO_ON ? 1 : 0;
    cur_krd->modified = 1;
    return kOk;
}

int16_t KroSetAttributeOnlyDisplay(int16_t on) {
    if (no_drawing()) return kAbort;
    cur_settings->attribute_only = on == KRO_ON ? 1 : 0;
    return kOk;
}

int16_t KroSetAttributeDisplayHidden(int16_t on) {
    if (no_drawing()) return kAbort;
    cur_settings->attribute_hidden = on == KRO_ON ? 1 : 0;
    return kOk;
}

int16_t KroGetAttributeDisplayMasters(osl* list) {
    if (no_drawing()) return kAbort;
    // A null list means the drawing's current selection; with neither, the call ends in
    // kAddFailed.
    osl* l = list != nullptr ? list : cur_krd->selection;
    if (l == nullptr) return kAddFailed;
    // The ids are collected first, so no raw page pointer is held while osl_add runs.
    std::vector<object_id> masters;
    for (int p = 0; p <= cur_settings->highest_page && p < kMaxPages; ++p) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        const page_entry* pe = page_get(p, &first, &end);
        if (pe == nullptr || pe->kind != PAGE_SYMBOLS || first == nullptr) continue;
        for (uint8_t* q = first; q + kObjHeaderBytes <= end;) {
            const auto* r = reinterpret_cast<const object_header*>(q);
            if (r->bytecn < kObjHeaderBytes) break;
            q += r->bytecn;
            if (!(r->flags & OBJ_DELETED) && r->type == KIND_MASTER && (r->app_flags & APP_ATTRIBUTES))
                masters.push_back(r->segid);
        }
    }
    for (object_id id : masters) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        // A failed add stops here, and masters added before it are not taken out again.
        if (osl_add(l, &item, 0) != 0) return kAddFailed;
    }
    return kOk;
}

int16_t KroGetAllInstances(const char* name, int32_t id, osl* list) {
    if (no_drawing()) return kAbort;
    object_id master = 0;
    if (const int16_t rc = find_master(name, id, &master)) return rc;
    osl* l = list != nullptr ? list : cur_krd->selection;
    if (l == nullptr) return kAddFailed;
    for (object_id inst : sym_instances_of(master)) {
        const KRO_OSL_OBJECT item{inst, 0, 0};
        if (osl_add(l, &item, 0) != 0) return kAddFailed;
    }
    return kOk;
}

int16_t KroGetAttributeDisplayCount(const char* name, int32_t id, int16_t* count) {
    if (no_drawing()) return kAbort;
    object_id master = 0;
    if (const int16_t rc = find_master(name, id, &master)) return rc;
    // Zeroed before the definitions are read, so a master whose definitions cannot be read reports
    // 0 along with kError. When the master itself is not found, count is left untouched.
    if (count) *count = 0;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    if (symattr_master_defs(master, nullptr, &defs) != 0) return kError;
    if (count) *count = static_cast<int16_t>(defs.size());
    return kOk;
}

int16_t KroGetAttributeDisplayEntry(const char* name, int32_t id, const char* entry, int16_t index,
                                    KRO_ATTRIBUTE_DISPLAY* out) {
    if (no_drawing()) return kAbort;
    object_id master = 0;
    if (const int16_t rc = find_master(name, id, &master)) return rc;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    if (symattr_master_defs(master, nullptr, &defs) != 0 || out == nullptr) return kError;
    const int at = entry_index(defs, entry, index);
    if (at < 0) return kError;
    *out = defs[static_cast<size_t>(at)];
    return kOk;
}

int16_t KroSetAttributeDisplayEntry(const char* name, int32_t id, const char* entry, int16_t index,
                                    const KRO_ATTRIBUTE_DISPLAY* record) {
    if (no_drawing()) return kAbort;
    object_id master = 0;
    if (const int16_t rc = find_master(name, id, &master)) return rc;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    if (symattr_master_defs(master, nullptr, &defs) != 0 || record == nullptr) return kError;
    if (defs.size() + 1 > kSymAttrMaxDefs) return kNoMemory;
    const KRO_ATTRIBUTE_DISPLAY d = *record;
    // No match means the record is appended: with three definitions, an empty name and index 3
    // give -1 and the record becomes the fourth.
    const int at = entry_index(defs, entry, index);
    const std::string new_name(d.szName, strnlen(d.szName, sizeof d.szName));
    // A new or renamed definition must not take a name already in use, because instance values are
    // carried over by name. Saving "A" as "A" passes, while renaming "A" to an existing "B"
    // returns kBadValue.
    const bool renamed = at < 0 || std::strncmp(defs[static_cast<size_t>(at)].szName, d.szName, sizeof d.szName) != 0;
    if (renamed && entry_index(defs, new_name.c_str(), -1) >= 0) return kBadValue;
    if (!record_valid(d)) return kBadValue;
    if (at < 0)
        defs.push_back(d);
    else
        defs[static_cast<size_t>(at)] = d;
    object_header* m = nullptr;
    master_view v;
    if (obj_get(master, &m) != 0 || !master_of(m, &v) || v.name[0] == '\0') return kError;
    const std::string file = v.name;
    // The file is written before the drawing is touched, so a failed write leaves the master and
    // its instances as they were.
    if (symattr_defs_write_file(sym_active_folder(), file.c_str(), defs) != 0) return kError;
    cur_krd->modified = 1;
    return symattr_defs_apply(master, defs) == 0 ? kOk : kError;
}

int16_t KroGetAttributeValue(int32_t id, const char* entry, int16_t index, char* text, KRO_DD_POINT* offset) {
    if (no_drawing()) return kAbort;
    object_header* h = nullptr;
    if (!attr_instance(id, &h)) return kNotMaster;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    if (symattr_master_defs(instance_master(h), nullptr, &defs) != 0) return kError;
    const int at = entry_index(defs, entry, index);
    int32_t offsets[2];
    std::string value;
    if (at < 0 || obj_get(id, &h) != 0 || symattr_value(h, at, offsets, &value) == 0) return kError;
    // No buffer size is passed, so the caller must provide room for the whole value and its
    // terminating zero.
    if (text) std::memcpy(text, value.c_str(), value.size() + 1);
    if (offset) *offset = KRO_DD_POINT{offsets[0], offsets[1]};
    return kOk;
}

int16_t macro_KroGetAttributeValue(int32_t id, const char* entry, int16_t index, uint32_t text,
                                   KRO_DD_POINT* offset) {
    char value[4096] = {};  // far more than a value's text area holds
    const int16_t r = KroGetAttributeValue(id, entry, index, value, offset);
    // The macro's string variable is set only after a successful read; on an error it keeps its
    // old text.
    if (r != kOk) return r;
    return macro_string_set(text, value);
}

int16_t KroSetAttributeValue(int32_t id, const char* entry, int16_t index, int16_t flags, const char* text,
                             const KRO_DD_POINT* offset) {
    if (no_drawing()) return kAbort;
    if (flags < 1 || flags > 3) return kBadFlags;
    object_header* h = nullptr;
    if (!attr_instance(id, &h)) return kNotMaster;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    if (symattr_master_defs(instance_master(h), nullptr, &defs) != 0) return kError;
    const int at = entry_index(defs, entry, index);
    int32_t offsets[2];
    std::string value;
    // The current text and offsets are read first, since the entry is written back whole: with
    // flags 2 the old text goes back unchanged beside the new offset.
    if (at < 0 || obj_get(id, &h) != 0 || symattr_value(h, at, offsets, &value) == 0) return kError;
    // Everything is checked before anything changes: a refused text leaves the offset too.
    if (flags & 1) {
        // The text must be shorter than its area to leave room for the terminating zero; one of
        // exactly kSymAttrTextArea characters is refused.
        if (text == nullptr || std::strlen(text) >= static_cast<size_t>(kSymAttrTextArea)) return kError;
        if (!symattr_value_fits(defs[static_cast<size_t>(at)].sFieldType, text)) return kBadValue;
        value = text;
    }
    if (flags & 2) {
        if (offset == nullptr) return kError;
        offsets[0] = offset->x;
        offsets[1] = offset->y;
    }
    return symattr_set_entry(id, at, offsets, value.c_str()) == 0 ? kOk : kError;
}

}  // extern "C"
