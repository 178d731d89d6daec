// The attribute records of keyed objects that the construction edits delete.
#include "attributes/key_deletes.h"

#include "attributes/attrdb.h"
#include "attributes/object_keys.h"
#include "kro_constants.h"
#include "store/store.h"

namespace {
int32_t requests = 0;
}

int16_t attr_delete_for_object(int32_t id) {
    ++requests;
    object_header* h = nullptr;
    // Objects without a key are the common case: they need no database (and no message
    // that none is attached).
    if (obj_get(id, &h) != 0 || !(h->app_flags & APP_DB_KEY)) return 0;
    const int32_t database = attrdb_open();
    if (database == 0) return -99;
    int16_t result = -99;
    char key[256] = {};
    int32_t owner = 0;
    if (KroDbGetKey(id, key) == KRO_OK && pellor_db_get(database, key, &owner) == KRO_OK && owner == id &&
        KroDbDelete(database, id, key) == KRO_OK)
        result = 0;
    attrdb_close(database);
    return result;
}

int32_t attr_delete_requests() { return requests; }
