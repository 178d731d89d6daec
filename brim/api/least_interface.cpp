// Developer-interface services that the undo and redo replays call, in their least
// forms until the interface is built.
#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/least_edit.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "store/store.h"

extern "C" {

// least form: regenerating changed associative objects comes with the update pass;
// kr_assoc keeps its dirty list until then.
int16_t KroUpdateModifiedAssocObjects() { return static_cast<int16_t>(KRO_OK); }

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
