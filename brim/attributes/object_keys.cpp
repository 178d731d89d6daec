// The database keys of objects: the key an object carries, and the records deleted with
// a keyed object.
#include "attributes/object_keys.h"

#include "core/drawing_records.h"
#include "kro_constants.h"
#include "store/store.h"

extern "C" {

// least form: the export by ordinal comes with the interface.
int16_t KroDbGetKey(int32_t id, char* key) {
    object_header* h = nullptr;
    if (key == nullptr || obj_get(id, &h) != 0 || !(h->app_flags & APP_DB_KEY)) return static_cast<int16_t>(KRO_ERROR);
    // Callers keep keys in 256 characters.
    if (cur_settings == nullptr || cur_settings->db_key_length > 255) return static_cast<int16_t>(KRO_ERROR);
    obj_db_key_copy(h, key);
    return static_cast<int16_t>(KRO_OK);
}

// least form: the attribute database comes with its part; no record can be deleted.
int16_t KroDbDelete(int32_t, int32_t, const char*) { return static_cast<int16_t>(KRO_ERROR); }

}  // extern "C"
