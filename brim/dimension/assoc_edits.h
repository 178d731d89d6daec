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
