// The developer interface's operations over a whole selection list: drawing, deleting
// and undeleting every object of a list (NULL: the drawing's selection), each list in
// one undo group.
#pragma once
#include <cstdint>

#include "store/osl.h"
#include "kro_records.h"

extern "C" {
int16_t KroObjDelete(osl* list);
int16_t KroObjDeleteUndo(osl* list, const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, int16_t mode);
}
