// Selection of the developer interface that waits on parts not built yet.
#include "api/api_select.h"
#include "frame/not_available.h"
#include "kro_constants.h"

// least form: the polygon drawn by the user comes with the selection loop's fence input;
// nothing is selected.
[[gnu::weak]] int16_t select_polygon_from_user(osl*, int16_t, int32_t*, int32_t*, int16_t*) {
    return static_cast<int16_t>(not_available_yet(KRO_ERROR));
}
