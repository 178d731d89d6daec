// The database keys of objects: the key kept as the last key-length bytes of an object's
// record, attaching it (the object is rebuilt under a new id) and removing it, making
// keys by the drawing's key mode, and the key and automatic fields of the current data
// record.
#include "attributes/object_keys.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "attributes/attrdb.h"
#include "attributes/key_dialog.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "pellor/pellor.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/undo.h"
#include "symbols/symbol_interface.h"

namespace {

int key_length() {
    const int k = cur_settings != nullptr ? cur_settings->db_key_length : 0;
    return k > 0 && k <= 255 ? k : 0;
}

// Rebuilds `record` as a new object on `layer` with `data` bytes of its data, then
// `key` (key-length bytes, zero-padded) when one is given. The new id or -990.
int32_t rebuild(const object_header* record, int data, const char* key, int layer, bool in_3d) {
    const std::vector<uint8_t> old(reinterpret_cast<const uint8_t*>(record),
                                   reinterpret_cast<const uint8_t*>(record) + record->bytecn);
    object_header head;
    std::memcpy(&head, old.data(), sizeof head);
    const int k = key_length();
    if (data < 0 || (key != nullptr && k == 0)) return kStoreOff;
    app->current_point[0] = head.pos_x;
    app->current_point[1] = head.pos_y;
    app->current_point[2] = in_3d ? head.pos_z : 0;
    const int32_t t = obj_begin(head.type, layer, head.page_kind);
    if (t == kStoreOff) return kStoreOff;
    if (data > 0 && obj_add_data(t, old.data() + kObjHeaderBytes, data) == kStoreOff) {
        obj_end(t, 0, 0, 0);
        return kStoreOff;
    }
    if (key != nullptr) {
        // A shorter key is padded with zeros: nothing of a buffer behind it reaches the file.
        std::vector<char> bytes(static_cast<size_t>(k), '\0');
        std::memcpy(bytes.data(), key, strnlen(key, static_cast<size_t>(k)));
        if (obj_add_data(t, bytes.data(), k) == kStoreOff) {
            obj_end(t, 0, 0, 0);
            return kStoreOff;
        }
    }
    object_header* built = nullptr;
    if (obj_locate(t, &built) != 0) {
        obj_end(t, 0, 0, 0);
        return kStoreOff;
    }
    // The padding of the commit goes in front of the key only while the flag is set.
    built->app_flags = static_cast<int16_t>(key != nullptr ? built->app_flags | APP_DB_KEY
                                                           : built->app_flags & ~APP_DB_KEY);
    const object_id made = obj_end(t, 1, 1, head.segid);
    if (made == 0 || made == kStoreOff) return kStoreOff;
    object_header* h = nullptr;
    if (obj_locate(made, &h) != 0) return kStoreOff;
    obj_copy_props(h, &head);
    h->app_flags = static_cast<int16_t>(key != nullptr ? h->app_flags | APP_DB_KEY : h->app_flags & ~APP_DB_KEY);
    obj_mark_modified(h);
    return made;
}

int32_t remove_key(const object_header* record, bool in_3d) {
    if (!(record->app_flags & APP_DB_KEY)) return record->segid;
    const int data = record->bytecn - kObjHeaderBytes - key_length();
    return rebuild(record, data, nullptr, record->layer, in_3d);
}

std::string field_text(const KRO_DB_FLD& f) { return std::string(f.data, strnlen(f.data, sizeof f.data)); }

// The automatic key of `counter`: the drawing name padded to 8 and the number, at most
// `length` characters. A drawing name that leaves no room for the number would make
// every key the same: the name gives way to the number.
std::string automatic_key(const std::string& name, int32_t counter, int length) {
    char text[64];
    std::snprintf(text, sizeof text, "%-8s%ld", name.c_str(), static_cast<long>(counter));
    std::string key = text;
    const std::string number = std::to_string(counter);
    if (static_cast<int>(key.size()) > length && static_cast<int>(number.size()) <= length)
        key = key.substr(0, static_cast<size_t>(length) - number.size()) + number;
    if (static_cast<int>(key.size()) > length) key.resize(static_cast<size_t>(length));
    return key;
}

bool key_taken(int32_t handle, const std::string& key) {
    char name[64] = {};
    int32_t owner = 0;
    return handle != 0 && KroDbGetRelation(handle, key.c_str(), name, &owner) == KRO_OK;
}

}  // namespace

int32_t attr_key_attach_2d(const object_header* record, const char* key, int layer) {
    return rebuild(record, record->bytecn - kObjHeaderBytes, key, layer, false);
}

int32_t attr_key_attach_3d(const object_header* record, const char* key, int layer) {
    return rebuild(record, record->bytecn - kObjHeaderBytes, key, layer, true);
}

int32_t attr_key_remove_2d(const object_header* record) { return remove_key(record, false); }
int32_t attr_key_remove_3d(const object_header* record) { return remove_key(record, true); }

int32_t attr_key_remove_unlogged(int32_t id) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0) return id;
    if (!(h->app_flags & APP_DB_KEY)) return id;
    undo_off();
    const int32_t made = h->type > 99 ? attr_key_remove_3d(h) : attr_key_remove_2d(h);
    if (made != kStoreOff && made != id) osl_replace_and_delete(id, made, 0, 0);
    undo_on();
    return made == kStoreOff ? id : made;
}

int attr_key_rewrite(const char* key, int32_t id) {
    object_header* h = nullptr;
    const int k = key_length();
    if (key == nullptr || obj_get(id, &h) != 0 || !(h->app_flags & APP_DB_KEY) || k == 0 ||
        h->bytecn - kObjHeaderBytes < k)
        return -99;
    char* bytes = reinterpret_cast<char*>(h) + h->bytecn - k;
    std::memset(bytes, 0, static_cast<size_t>(k));
    std::memcpy(bytes, key, strnlen(key, static_cast<size_t>(k)));
    obj_mark_modified(h);
    return 0;
}

extern "C" {

int16_t KroDbGetKey(int32_t id, char* key) {
    object_header* h = nullptr;
    if (key == nullptr || obj_get(id, &h) != 0 || !(h->app_flags & APP_DB_KEY)) return static_cast<int16_t>(KRO_ERROR);
    // Callers keep keys in 256 characters.
    if (cur_settings == nullptr || cur_settings->db_key_length > 255) return static_cast<int16_t>(KRO_ERROR);
    obj_db_key_copy(h, key);
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroDbDelete(int32_t database, int32_t id, const char* key) {
    int16_t rc = KroDbDeleteRecord(database, key);
    if (rc != KRO_OK) return rc;
    rc = KroDbDeleteRelation(database, key);
    if (rc != KRO_OK) return rc;
    object_header* h = nullptr;
    const int k = key_length();
    if (obj_locate(id, &h) == 0 && (h->app_flags & APP_DB_KEY) && h->bytecn - kObjHeaderBytes >= k) {
        // The key goes in place and the object keeps its id. The record keeps its length,
        // the key bytes cleared, so that the records of the page stay where they are
        // (and aligned as the page requires).
        std::memset(reinterpret_cast<char*>(h) + h->bytecn - k, 0, static_cast<size_t>(k));
        h->app_flags = static_cast<int16_t>(h->app_flags & ~APP_DB_KEY);
        obj_mark_modified(h);
    }
    return static_cast<int16_t>(KRO_OK);
}

int16_t KroDbAttachKeytoObject(int32_t id, const char* key, int32_t* new_id) {
    object_header* h = nullptr;
    if (key == nullptr || obj_get(id, &h) != 0) return static_cast<int16_t>(KRO_ERROR);
    // Keyed objects hold the drawing's key length of key bytes: with none set (no
    // attribute database attached, KroDbSetKeyLength not called) there is nowhere to
    // put the key, and the caller is told why.
    if (key_length() == 0) return static_cast<int16_t>(KRO_KEY_LENGTH_MISSMATCH);
    const int32_t made = h->type > 99 ? attr_key_attach_3d(h, key, h->layer) : attr_key_attach_2d(h, key, h->layer);
    if (made == kStoreOff) {
        if (new_id != nullptr) *new_id = kStoreOff;
        return static_cast<int16_t>(KRO_ERROR);
    }
    undo_begin_group();
    undo_log_create(made);
    osl_replace_and_delete(id, made, 0, 0);
    undo_end_group();
    if (new_id != nullptr) *new_id = made;
    return static_cast<int16_t>(KRO_OK);
}

}  // extern "C"

void str_trim_right(char* text) {
    if (text == nullptr) return;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = '\0';
}

std::string attr_next_key(const std::string& last) {
    std::string key = last;
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t start = key.size();
    while (start > 0 && key[start - 1] >= '0' && key[start - 1] <= '9') --start;
    if (start == key.size()) return key + "1";
    // The run is counted digit by digit, so a run of any length goes up by one.
    std::string run = key.substr(start);
    size_t i = run.size();
    while (i > 0 && run[i - 1] == '9') run[--i] = '0';
    if (i == 0)
        run.insert(run.begin(), '1');
    else
        ++run[i - 1];
    return key.substr(0, start) + run;
}

int attr_make_key(int32_t handle, int needed, int16_t count, char* buffer) {
    krd* d = cur_krd;
    if (d == nullptr || cur_settings == nullptr || buffer == nullptr) return -99;
    // A record without a key field leaves the buffer as it is: empty, no key found. A key
    // the record holds may be the one made a moment ago for it: its flag stays, so that a
    // failure after it still takes it back.
    buffer[0] = '\0';
    if (attr_key_field(handle, count, 1, buffer, needed) == 0 && buffer[0] != '\0') return 0;
    attr_work().key_made = 0;
    const int k = key_length();
    std::memset(buffer, ' ', static_cast<size_t>(k));
    buffer[k] = '\0';
    std::string key;
    switch (cur_settings->db_key_assignment) {
        case 0: {
            const std::string name = attrdb_drawing_name();
            if (name.empty()) return -99;
            // A key some relation has already is passed over: a drawing whose counter was
            // lost (or that shares its relation database) would otherwise offer a key the
            // store then refuses, after the user typed the record.
            int32_t counter = attrdb_key_counter();
            while ((key = automatic_key(name, counter, k)), counter < INT32_MAX && key_taken(handle, key)) ++counter;
            attrdb_set_key_counter(counter + 1);
            attr_work().key_made = 1;
            break;
        }
        case 1: {
            if (!needed) return 0;
            d->pending_key[0] = '\0';
            if (key_dialog_run() != 1) return -99;
            key = d->pending_key;
            // The typed text is this key's only: a line set finished later must not take it.
            d->pending_key[0] = '\0';
            std::string trimmed = key;
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            if (trimmed.empty()) return -99;
            break;
        }
        default: {
            if (cur_settings->last_db_key[0] == '\0') {
                d->pending_key[0] = '\0';
                if (key_dialog_run() != 1) return -99;
                key = d->pending_key;
                d->pending_key[0] = '\0';
            } else {
                str_copy_n(attr_work().saved_last_key, cur_settings->last_db_key, sizeof attr_work().saved_last_key);
                key = attr_next_key(cur_settings->last_db_key);
            }
            attr_work().key_made = 1;
            break;
        }
    }
    if (static_cast<int>(key.size()) > k) key.resize(static_cast<size_t>(k));
    str_copy_n(buffer, key.c_str(), k + 1);
    str_copy_n(cur_settings->last_db_key, key.c_str(), sizeof cur_settings->last_db_key);
    return 0;
}

void attr_key_rollback() {
    krd* d = cur_krd;
    if (d == nullptr || cur_settings == nullptr || attr_work().key_made != 1) return;
    if (cur_settings->db_key_assignment == 2)
        str_copy_n(cur_settings->last_db_key, attr_work().saved_last_key, sizeof cur_settings->last_db_key);
    else if (cur_settings->db_key_assignment == 0)
        attrdb_set_key_counter(attrdb_key_counter() - 1);
    attr_work().key_made = 0;
}

int attr_key_field(int32_t handle, int16_t count, int mode, char* key, int report) {
    int result = 0;
    for (int16_t n = 1; n <= count; ++n) {
        KRO_DB_FLD f{};
        if (KroDbGetField(handle, 0, n, &f) != KRO_OK) continue;
        const std::string value = field_text(f);
        if (f.flag == KRO_DB_KEY) {
            if (mode == 1) {
                if (value.empty()) return -99;
                str_copy_n(key, value.c_str(), 256);
                return 0;
            }
            if (value.empty()) KroDbPutField(handle, n, key);
        } else if (f.flag == KRO_DB_REQ && value.empty()) {
            result = -99;
            if (report) {
                char text[160];
                std::snprintf(text, sizeof text, "%s%hd", get_string(7077), n);
                error_box(text);
            }
        }
    }
    return result;
}

void attr_key_field_clear(int32_t handle, int16_t count) {
    for (int16_t n = 1; n <= count; ++n) {
        KRO_DB_FLD f{};
        if (KroDbGetField(handle, 0, n, &f) == KRO_OK && f.flag == KRO_DB_KEY) {
            KroDbPutField(handle, n, "");
            return;
        }
    }
}

void attr_fill_auto_fields(int32_t handle, const object_header* object, int16_t count, int16_t made) {
    if (object == nullptr) return;
    const int kind = object->type;
    const int32_t id = object->segid;
    const int32_t x = object->pos_x, y = object->pos_y, z = object->pos_z;
    for (int16_t n = 1; n <= count; ++n) {
        KRO_DB_FLD f{};
        if (KroDbGetField(handle, 0, n, &f) != KRO_OK) continue;
        const std::string value = field_text(f);
        char text[64] = {};
        switch (f.flag) {
            case KRO_DB_XPOS:
            case KRO_DB_YPOS:
            case KRO_DB_ZPOS:
                std::snprintf(text, sizeof text, "%ld",
                              static_cast<long>(f.flag == KRO_DB_XPOS ? x : f.flag == KRO_DB_YPOS ? y : z));
                if (value != text) KroDbPutField(handle, n, text);
                break;
            case KRO_DB_MACRO: KroDbPutField(handle, n, value.c_str()); break;
            case KRO_DB_SYM:
                if (kind == KIND_SYMBOL || kind == KIND_GROUP || kind == KIND_SYMBOL_3D || kind == KIND_GROUP_3D) {
                    char name[64] = {};
                    if (KroMasterName(id, name) != KRO_OK || name[0] == '\0') std::snprintf(name, sizeof name, "GROUP");
                    KroDbPutField(handle, n, name);
                } else {
                    KroDbPutField(handle, n, "PRIMITIVE");
                }
                break;
            default: {
                // A new record of a symbol whose file lists named values takes the value of
                // each field so named.
                const attr_def_cache& defs = cur_krd != nullptr ? cur_krd->attr_defs : attr_def_cache{};
                if (made != KRO_DB_NEW || defs.state <= 0) break;
                const std::string name(f.name, strnlen(f.name, sizeof f.name));
                for (int i = 0; i < defs.count && i < kAttrDefEntries; ++i) {
                    if (name != std::string(defs.names[i], strnlen(defs.names[i], sizeof defs.names[i]))) continue;
                    const std::string v(defs.values[i], strnlen(defs.values[i], sizeof defs.values[i]));
                    KroDbPutField(handle, n, v.c_str());
                    break;
                }
                break;
            }
        }
    }
}
