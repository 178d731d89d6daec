// An add-on library run with -X: draws three upright lines and dimensions them as one
// associative continuous chain above them (KroObjDimension in associative mode), then
// says how many objects the call made. The interface's functions are found in the
// program that loads the library.
#include <cstdint>
#include <cstdio>

#include "kro_constants.h"
#include "kro_records.h"

struct osl;
typedef int32_t (*osl_callback)(int32_t event, osl* list, int32_t id1, int32_t id2);

extern "C" {
int16_t KroObjStartline(const KRO_DD_POINT* first, int16_t layer, int16_t style, int16_t weight, int16_t colour);
int32_t KroObjAddtoline(const KRO_DD_POINT* point, int16_t mode);
int32_t KroObjEndline(int16_t display, int16_t log, int16_t colour);
osl* KroCreateLocalOsl(int32_t colour, osl_callback callback, int32_t flags);
int32_t KroFreeLocalOsl(osl* list);
int16_t KroOslAdd(osl* list, const KRO_OSL_OBJECT* item, int16_t check);
int32_t KroOslCount(osl* list);
int16_t KroSetAssocMode(int16_t mode);
int16_t KroObjDimension(osl* list, int16_t type, void* record, osl* created);
void KroPutInfoMsg(const char* caption, const char* text);
}

extern "C" int AssocChain() {
    osl* picked = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    osl* made = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    if (picked == nullptr || made == nullptr) return 0;
    for (int32_t i = 0; i < 3; ++i) {
        KRO_DD_POINT p{100 + 200 * i + 50 * i * i, 100};
        KroObjStartline(&p, 2, 0, 0, 4);
        p.y = 300;
        KroObjAddtoline(&p, static_cast<int16_t>(KRO_DRAWTO));
        const KRO_OSL_OBJECT item{KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE),
                                                static_cast<int16_t>(KRO_OBJECT_COLOR)),
                                  0, 0};
        KroOslAdd(picked, &item, static_cast<int16_t>(KRO_FALSE));
    }
    KroSetAssocMode(1);
    KRO_LINEAR_DIMENSION chain{};
    chain.dim_pts = {100, 400};
    const int16_t result = KroObjDimension(picked, static_cast<int16_t>(KRO_CONTINUOUS), &chain, made);
    KroSetAssocMode(0);
    char text[64];
    std::snprintf(text, sizeof text, "result %d made %d", result, KroOslCount(made));
    KroPutInfoMsg("dims", text);
    KroFreeLocalOsl(picked);
    KroFreeLocalOsl(made);
    return 1;
}
