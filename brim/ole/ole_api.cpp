// The developer interface's calls for embedded objects.
#include "ole/ole_api.h"

#include <strings.h>

#include "core/app_record.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "core/wait_cursor.h"
#include "display/drawers.h"
#include "geometry/data_records.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/cadaux.h"
#include "ole/ole_container.h"
#include "ole/ole_object_io.h"
#include "ole/raster_image_place.h"
#include "store/aux_records.h"
#include "store/object_header.h"
#include "store/store.h"

// Lets a caller act on the embedded object behind an aux instance by id: run a verb on it or turn
// it into a static picture; image creation is simply passed on. Both editing calls start with this
// lookup, which accepts only a positive id of a KIND_AUX object and then checks the name and
// subtype of its data. The result has three outcomes that callers must keep apart: the aux id with
// the record filled, 0 for another kind of aux object, and -1 when nothing could be read.
int32_t ole_instance_record(int32_t instance_id, ole_aux_record* record) {
    object_header* h = nullptr;
    if (instance_id <= 0 || obj_get(instance_id, &h) != 0 || h == nullptr || h->type != KIND_AUX) return -1;
    const aux_instance_found found = aux_instance_find(h);
    if (found.record == nullptr) return -1;
    const int32_t aux_id = found.record->segid;
    char name[9] = {};
    uint8_t data[kOleRecordBytes];
    // Shorter data is some other kind of aux object, never an OLE one.
    if (KroGetAuxData(aux_id, name, data, kOleRecordBytes) != kOleRecordBytes) return name[0] != '\0' ? 0 : -1;
    if (strcasecmp(name, "CADAUX") != 0 || get_le16(data) != kCadauxOle) return 0;
    if (record != nullptr) *record = ole_record_read(data);
    return aux_id;
}

// The refusals all return before the wait cursor is set, so cursor_wait_begin and cursor_wait_end
// stay paired.
extern "C" int16_t KroEditActivate(int32_t id, int16_t verb) {
    ole_aux_record r{};
    const int32_t aux_id = ole_instance_record(id, &r);
    if (aux_id < 0) return static_cast<int16_t>(KRO_ERROR);
    if (aux_id == 0) return static_cast<int16_t>(KRO_OK);
    ole_entry* entry = ole_entry_of(r.object);
    const int kind = ole_entry_kind(entry);
    if (kind == 0 || kind == 1) return static_cast<int16_t>(KRO_ERROR);
    cursor_wait_begin();
    const bool ran = ole_entry_activate(entry, verb);
    // The instance is looked up by id after the verb has run, and redrawn even when the verb
    // failed, before the message appears.
    object_header* h = nullptr;
    if (obj_get(id, &h) == 0 && h != nullptr) draw_obj_2d(h, -1);
    if (!ran) KroPutErrorMsg(get_string(1156));
    cursor_wait_end();
    // A server that did not start is a failure the caller must see.
    return static_cast<int16_t>(ran ? KRO_OK : KRO_ERROR);
}

// Unlike KroEditActivate, another kind of aux object (0) is an error here, since nothing was
// converted. Kind 0 is tested first, so ole_entry_make_static is not called for it.
extern "C" int16_t KroEditConvert(int32_t id) {
    ole_aux_record r{};
    const int32_t aux_id = ole_instance_record(id, &r);
    if (aux_id <= 0) return static_cast<int16_t>(KRO_ERROR);
    ole_entry* entry = ole_entry_of(r.object);
    if (ole_entry_kind(entry) == 0 || !ole_entry_make_static(entry)) return static_cast<int16_t>(KRO_ERROR);
    app->selection_changed = 1;
    sel_menu_refresh();
    return static_cast<int16_t>(KRO_OK);
}

extern "C" int32_t KroScanImageCreate(const raster_placement* image, int16_t kind) {
    return aux_create_image(image, kind);
}
