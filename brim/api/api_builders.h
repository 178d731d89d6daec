// The developer interface's line-set, 3D line-set and 3D face builders: start, add and
// end calls over the object builders, with the caller's pen saved and restored and the
// macro lines of each call while recording is on.
#pragma once
#include <cstdint>

#include "kro_records.h"

// The builders' state: the objects under construction and the pens.
struct obj_build_state {
    int32_t line_id;  // the 2D or 3D line set under construction, -1000 when none
    int32_t face_id;  // the 3D face under construction, -1000 when none
    int16_t saved_layer, saved_style, saved_weight, saved_color;
    int16_t line_layer, line_style, line_weight, line_color;
};
extern obj_build_state obj_build;

// Forgets a line set or face left open by a drawing that has gone (tests, closing).
void obj_build_reset();

// Records the calls that build a committed line set as it now stands (start, every
// vertex, end with the draw flag and mode): for commands that build with recording
// paused, so that steps back taken meanwhile are not replayed.
void record_built_lineset(int32_t id, int16_t draw, int16_t colour);

// The draw mode's word in a recorded line ("KRO_OBJECT_COLOR", or the number); false
// when the value is no draw mode (1..255, -1..-4).
bool draw_mode_word(int16_t mode, char* out, int size);
// Whether the value is a draw mode, for a call that records nothing (the check of
// draw_mode_word without its word).
bool draw_mode_known(int16_t mode);

extern "C" {
int16_t KroObjStartline(const KRO_DD_POINT* first, int16_t layer, int16_t style, int16_t weight, int16_t colour);
int32_t KroObjAddtoline(const KRO_DD_POINT* point, int16_t pen);
int32_t KroObjEndline(int16_t keep, int16_t draw, int16_t colour);
int16_t KroObjStart3Dline(const KRO_DDD_POINT* first, int16_t layer, int16_t style, int16_t weight, int16_t colour);
int32_t KroObjAddto3Dline(const KRO_DDD_POINT* point, int16_t pen);
int32_t KroObjEnd3Dline(int16_t keep, int16_t draw, int16_t colour);
int16_t KroObjStart3Dface(const KRO_DDD_POINT* first, const KRO_DDD_POINT* second, int16_t pen, int16_t layer,
                          int16_t style, int16_t weight, int16_t colour);
int32_t KroObjAddto3Dface(const KRO_DDD_POINT* point, int16_t pen);
int32_t KroObjEnd3Dface(int16_t keep, int16_t draw, int16_t colour);
}
