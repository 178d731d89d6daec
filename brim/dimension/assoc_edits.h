// The text and measure edits of associative objects, and the update pass that
// regenerates the associative objects edits changed.
#pragma once
#include <cstdint>

extern "C" int32_t KroModifyMeasure();
extern "C" int32_t KroModifyTextOfAssocObjects();
extern "C" int16_t KroUpdateModifiedAssocObjects();
// Regenerates every associative object of the current drawing (after a change of scale).
extern "C" int16_t KroUpdateAllAssocObjects();
// While suppressed, the update passes do nothing: a caller makes several changes and runs
// one pass after them.
extern "C" void KroSuppressAssocUpdates();
extern "C" void KroEnableAssocUpdates();

struct osl;
// The primitives of an associative object one at a time in the interface buffer of their
// kind (with the object's layer, colour, style and weight): KRO_OK, KRO_ERROR at the end.
extern "C" int16_t KroAssocScanInit();
extern "C" int16_t KroAssocScan(int32_t id, int16_t* kind, void* buffer);
// The object's primitives made into ordinary objects (on `layer`, or each on its own when
// 0); with KRO_YES the associative object is deleted afterwards. KRO_OK or KRO_ERROR.
extern "C" int16_t KroGetRegularObjectsFromAssoc(int32_t id, int16_t remove, int16_t layer);
// Adds the list's objects (with their vertices) to the references of an associative
// object, or removes them. KRO_OK, KRO_ERROR.
extern "C" int16_t KroAddObjects(int32_t id, osl* list);
extern "C" int16_t KroRemoveObjects(int32_t id, osl* list);

// An associative text's state as its text edits change it (see KraTextState), read or
// put back: the object is erased, rewritten, refitted and drawn again. True when done.
bool assoc_text_state_read(int32_t id, void* state);
bool assoc_text_state_put(int32_t id, const void* state);
