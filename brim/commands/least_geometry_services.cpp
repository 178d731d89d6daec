// Geometry and editing services used by the store, in their least forms.
#include "commands/least_geometry_services.h"

#include "frame/drawing_records.h"
#include "store/store.h"
#include "symbols/symbol_files.h"

// least form: recomputes the extents the store can work out by kind (no line styles or
// fills yet); a symbol or group instance takes its members' boxes placed as it is.
int obj_recalc_extents(object_id id) {
    object_header* r = nullptr;
    if (obj_lookup(id, &r) != 0) return kStoreOff;
    if ((r->type == KIND_SYMBOL || r->type == KIND_GROUP) && sym_instance_extents(r) == 0) return 0;
    if (obj_lookup(id, &r) != 0) return kStoreOff;
    int32_t x1, y1, x2, y2;
    extents_start(&x1, &y1, &x2, &y2);
    obj_extents_2d(r, &x1, &y1, &x2, &y2);
    if (x1 <= x2 && y1 <= y2) {
        r->x1 = x1;
        r->y1 = y1;
        r->x2 = x2;
        r->y2 = y2;
    }
    return 0;
}
