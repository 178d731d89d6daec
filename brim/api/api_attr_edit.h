// The developer interface's attribute edits: layer, line style, weight, colour, kind
// word, area fill and face type, of one object or of every object of a selection list,
// and the area-fill and kind-word queries.
#pragma once
#include <cstdint>

#include "kro_records.h"

struct osl;

extern "C" {
int16_t KroEditLayer(int32_t id, int16_t layer, int16_t colour);
int16_t KroEditStyle(int32_t id, int16_t style);
int16_t KroEditWeight(int32_t id, int16_t weight);
int16_t KroEditColor(int32_t id, int16_t colour);
int16_t KroEditKind(int32_t id, int16_t kind);
int16_t KroEditAreaFill(int32_t id, int16_t fill);
int16_t KroEditFacetype(int32_t id, int16_t face_type, int16_t colour);
// Replaces a stroke-font text's string: the new object's id, or KRO_ERROR.
int32_t KroEditText(int32_t id, const char* text, int16_t colour);
// Changes the flagged properties of a stroke-font text (KRO_TEXT_HEIGHT ... bits): the
// new object's id, KRO_WARNING when no flagged property differs, or KRO_ERROR.
int32_t KroEditTextProperties(int32_t id, int16_t flags, const KRO_TEXT_INFO* info, int16_t colour);
int16_t KroQueryAreaFill(int32_t id, int16_t* answer);
int16_t KroQueryKind(int32_t id, int16_t* kind);
int16_t KroObjLayer(osl* list, int16_t layer, int16_t colour);
int16_t KroObjWeight(osl* list, int16_t weight, int16_t colour);
int16_t KroObjStyle(osl* list, int16_t style, int16_t colour);
int16_t KroObjColor(osl* list, int16_t colour);
int16_t KroObjKind(osl* list, int16_t kind);
int16_t KroObjAreaFill(osl* list, int16_t fill);
int16_t KroObjFacetype(osl* list, int16_t face_type, int16_t colour);
// The same over the stroke-font texts of a list, in one undo group: KRO_OK when any was
// rebuilt, KRO_WARNING when none differed.
int16_t KroObjText(osl* list, int16_t flags, const KRO_TEXT_INFO* info, int16_t colour);
}
