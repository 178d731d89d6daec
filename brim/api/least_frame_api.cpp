// Developer-interface functions of the frame's commands, in their least forms. Each is
// weak, so that the interface's own definition takes its place once linked in.
#include "api/least_frame_api.h"

#include "frame/drawing_records.h"
#include "input/osl.h"
#include "kro_constants.h"

// least form: objects are not drawn until views draw; the list is left as it is.
[[gnu::weak]] int32_t KroObjDraw(osl*, int32_t) { return KRO_OK; }

// least form: objects are not drawn until views draw; the list is emptied.
[[gnu::weak]] int32_t KroOslClear(osl* list) {
    osl* target = list != nullptr ? list : (cur_krd != nullptr ? cur_krd->selection : nullptr);
    if (target == nullptr) return KRO_OK;
    if (target == (cur_krd ? cur_krd->selection : nullptr)) app->selection_changed = 1;
    osl_clear(target);
    return KRO_OK;
}
