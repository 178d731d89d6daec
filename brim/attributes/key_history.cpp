// Undo and redo of the database side of keying an object. The undo log holds the object
// side (the keyed object made, the keyless one it replaced); what the command made in the
// database is noted here by object id, taken out when the keyed object's creation is
// undone and put back when it is redone. Both notes go when a pack empties the logs.
#include "attributes/key_history.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "attributes/attrdb.h"
#include "attributes/object_keys.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "pellor/pellor.h"
#include "store/undo.h"

namespace {

// Keys as the library keeps them: without their trailing blanks.
std::string trimmed(const char* key) {
    std::string k = key != nullptr ? key : "";
    while (!k.empty() && k.back() == ' ') k.pop_back();
    return k;
}

// The key object `id` carries, trimmed; "" without one.
std::string key_of(int32_t id) {
    char key[256] = {};
    return KroDbGetKey(id, key) == KRO_OK ? trimmed(key) : "";
}

void drawing_changed() {
    if (cur_krd != nullptr) cur_krd->attributes_changed = 1;
}

// Reads the fields of the current record.
std::vector<std::string> record_values(int32_t handle, int16_t count) {
    std::vector<std::string> values;
    for (int16_t n = 1; n <= count; ++n) {
        KRO_DB_FLD f{};
        values.emplace_back(KroDbGetField(handle, 0, n, &f) == KRO_OK ? std::string(f.data, strnlen(f.data, sizeof f.data))
                                                                        : std::string());
    }
    return values;
}

// Takes out what was made for `key` of object `id`; false (with the reason shown) when the
// database refused.
bool take_out(int32_t handle, int32_t id, const keyed_made& note, keyed_taken* taken) {
    char name[41] = {};
    int32_t owner = 0;
    const int16_t found = KroDbGetRelation(handle, note.key.c_str(), name, &owner);
    // A relation that names another object (or none) is not this keying's to take.
    if (found != KRO_OK || owner != id) return true;
    taken->key = note.key;
    taken->database = name;
    taken->made = note.made;
    int16_t rc = KRO_OK;
    if (note.made & kKeyedRecordMade) {
        int16_t count = 0;
        rc = KroDbGetDataRecord(handle, note.key.c_str(), name, &count);
        if (rc == KRO_OK) taken->values = record_values(handle, count);
        if (rc == KRO_OK) rc = KroDbDeleteRecord(handle, note.key.c_str());
    }
    if (rc == KRO_OK && (note.made & kKeyedRelationMade)) rc = KroDbDeleteRelation(handle, note.key.c_str());
    // Assign gave an object to a relation that had none: it has none again.
    if (rc == KRO_OK && (note.made & kKeyedRelationLinked))
        rc = KroDbPutRelation(handle, note.key.c_str(), name, 0, KRO_DB_OLD);
    if (rc != KRO_OK) {
        attrdb_show_result(rc);
        return false;
    }
    return true;
}

bool put_back(int32_t handle, int32_t id, const keyed_taken& t) {
    const char* key = t.key.c_str();
    const char* name = t.database.c_str();
    int16_t rc = KRO_OK;
    if (t.made & kKeyedRecordMade) {
        int16_t count = 0;
        rc = KroDbInit(handle, name, &count);
        for (int16_t n = 1; rc == KRO_OK && n <= count && static_cast<size_t>(n) <= t.values.size(); ++n)
            rc = KroDbPutField(handle, n, t.values[static_cast<size_t>(n - 1)].c_str());
        if (rc == KRO_OK)
            rc = (t.made & kKeyedRelationMade) ? KroDbPut(handle, key, name, id, KRO_DB_NEW)
                                               : KroDbPutDataRecord(handle, KRO_DB_NEW);
    } else if (t.made & kKeyedRelationMade) {
        rc = KroDbPutRelation(handle, key, name, id, KRO_DB_NEW);
    }
    if (rc == KRO_OK && (t.made & kKeyedRelationLinked)) rc = KroDbPutRelation(handle, key, name, id, KRO_DB_OLD);
    if (rc != KRO_OK) {
        attrdb_show_result(rc);
        return false;
    }
    return true;
}

void forget_history() {
    if (cur_krd == nullptr) return;
    attr_work().keyed.clear();
    attr_work().taken.clear();
}

const notice_fill<> history_fill{undo_history_dropped, forget_history};

// The notes of object `id` as they are now come back if the database's transaction ends
// without its commit: they then tell what the database holds.
void keep_for_rollback(int32_t id) {
    const krd* drawing = cur_krd;
    attr_working& w = attr_work();
    const auto made = w.keyed.find(id);
    const auto taken = w.taken.find(id);
    std::optional<keyed_made> had_made;
    std::optional<keyed_taken> had_taken;
    if (made != w.keyed.end()) had_made = made->second;
    if (taken != w.taken.end()) had_taken = taken->second;
    attrdb_on_rollback([drawing, id, had_made, had_taken] {
        attr_working* back = attr_work_of(drawing);
        if (back == nullptr) return;
        back->keyed.erase(id);
        back->taken.erase(id);
        if (had_made) back->keyed[id] = *had_made;
        if (had_taken) back->taken[id] = *had_taken;
    });
}

}  // namespace

void attr_note_keyed(int32_t id, const char* key, uint8_t made) {
    if (cur_krd == nullptr || made == 0) return;
    keep_for_rollback(id);
    attr_work().keyed[id] = keyed_made{trimmed(key), made};
    attr_work().taken.erase(id);
}

bool attr_undo_keyed(int32_t id) {
    if (cur_krd == nullptr) return false;
    auto& notes = attr_work().keyed;
    const auto it = notes.find(id);
    if (it == notes.end()) return false;
    const keyed_made note = it->second;
    // An id given again since carries another key: the note is not about it.
    if (key_of(id) != note.key) {
        notes.erase(it);
        return false;
    }
    const int32_t handle = attrdb_open();
    if (handle != 0) keep_for_rollback(id);
    notes.erase(it);
    if (handle == 0) return true;
    keyed_taken taken;
    if (take_out(handle, id, note, &taken) && taken.made != 0) {
        attr_work().taken[id] = std::move(taken);
        drawing_changed();
    }
    attrdb_close(handle);
    return true;
}

void attr_redo_keyed(int32_t id) {
    if (cur_krd == nullptr) return;
    auto& taken = attr_work().taken;
    const auto it = taken.find(id);
    if (it == taken.end()) return;
    if (key_of(id) != it->second.key) {
        taken.erase(it);
        return;
    }
    const int32_t handle = attrdb_open();
    if (handle != 0) keep_for_rollback(id);
    const keyed_taken t = std::move(it->second);
    taken.erase(it);
    if (handle == 0) return;
    if (put_back(handle, id, t)) {
        attr_work().keyed[id] = keyed_made{t.key, t.made};
        drawing_changed();
    }
    attrdb_close(handle);
}
