// Developer-interface and macro-host services used by the drawing records and the
// selection lists, in their least forms.
#include "api/least_api_services.h"

#include "display/palette.h"
#include "frame/drawing_records.h"
#include "frame/not_available.h"
#include "input/least_input_services.h"
#include "kro_constants.h"
#include "store/store.h"

// least form: macro recording comes with the macro host.
void macro_rec_set_window(HWND) {}

// least form: the argument checks and the export by ordinal come with the interface.
extern "C" int32_t KroGetLinexy(int32_t id, int16_t vertex, KRO_DD_POINT* point, int16_t* pen) {
    object_header* r = nullptr;
    if (obj_get(id, &r) != 0 || (r->type != KIND_LINESET && r->type != KIND_LINESET_3D)) return KRO_ERROR;
    int32_t x, y;
    int16_t p;
    if (lineset_get_vertex(r, vertex, &x, &y, &p) != 0) return KRO_ERROR;
    point->x = x;
    point->y = y;
    *pen = p;
    return KRO_OK;
}

