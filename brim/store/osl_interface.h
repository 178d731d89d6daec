// The developer interface's selection lists: iteration over a list and the selected
// vertices of its current entry, items by position, membership, adding, removing,
// emptying, the highlight-after-redraw flag, and private lists. A NULL list is the
// current drawing's own selection.
#pragma once
#include <cstdint>

#include "store/osl.h"
#include "kro_records.h"

extern "C" {
void KroOslScanInit(osl* list);
int16_t KroOslScan(osl* list, int32_t* id, int16_t* vcount);
void KroVslScanInit(osl* list);
int16_t KroVslScan(osl* list);
int16_t KroOslItem(osl* list, int32_t n, KRO_OSL_OBJECT* item);
int16_t KroOslExists(osl* list, int32_t id);
int16_t KroOslAdd(osl* list, const KRO_OSL_OBJECT* item, int16_t check);
int16_t KroOslRm(osl* list, KRO_OSL_OBJECT* item);
int32_t KroOslCount(osl* list);
int16_t KroOslRedraw(osl* list, int16_t flag);
// Native callers register a typed notification routine (or none).
osl* KroCreateLocalOsl(int32_t colour, osl_callback callback, int32_t flags);
int32_t KroFreeLocalOsl(osl* list);
}

// The macro form of KroCreateLocalOsl: a macro passes its callback as a number, and no
// number a macro can hold names a routine, so only 0 (no callback) is taken; any other
// value gives NULL.
osl* macro_create_local_osl(int32_t colour, int32_t callback_word, int32_t flags);
