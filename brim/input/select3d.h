// 3D selection: by a point on an object, by a window of two picks in the view and by a
// volume of two snapped 3D picks, all through the 3D pick scan; the 3D selection loop
// and the idle state of 3D mode; the recorded macro lines of a 3D selection.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/scan3d.h"
#include "store/osl.h"
#include "input/point3d.h"

// Answers of the actions beside the keys of the point input.
inline constexpr int16_t kSel3dGivenMissed = -99;  // given point or corners selected nothing

// The engine's class bit of a 3D kind: bit (kind - 5) mod 32 (101 line sets 1, 102
// faces 2, 106 symbols 32, 107 groups 64, 108 nodes 128, 112 aux instances 2048).
int32_t sel_class_bit3d(int kind);
// 1 when the prompt's class mask excludes the object.
int sel_class_filter3d(const pick3d_prompt* prompt, const object_header* record);
// Adds (add not 0) or removes the hit's object, drawing it highlighted or in its own
// colours: 1 added, -1 removed, 0 unchanged.
int sel_toggle3d(osl* list, const pick3d_prompt* prompt, int16_t add, const pick3d_hit* hit);
// The add or remove indicator made definite (1 add, 0 remove) from the Shift and Ctrl
// modes; a replacing action (-1 with neither mode) empties the list and the count first.
void sel_mode_prepare3d(osl* list, int16_t* add_remove, int16_t* count);

// The hit of a batch that the 3D snap keeps: the nearest to the pick by the snap mode,
// and its snapped point. The index, -1 when none is kept.
int snap3d_choose(const pick3d_scan* scan, const pick3d_hit* hits, int count, int16_t snap_mode,
                  const int32_t pick_view[2], int32_t snapped[3], int64_t* distance);

// The actions. Each answers the key that ended it (32 a completed pick, 27 Esc, 1 a
// command, kept in result->command), or kSel3dGivenMissed when the given point or
// corners selected nothing (a given selection never asks the user).
int16_t select_by_point3d(osl* list, const pick3d_prompt* prompt, int16_t* add_remove, pick3d_result* result,
                          int16_t* count, int16_t given, const int32_t point[3]);
int16_t select_by_window3d(osl* list, const pick3d_prompt* prompt, int16_t add_remove, pick3d_result* result,
                           int16_t* count, int16_t given, const char* prompt1, const char* prompt2, int32_t c1[3],
                           int32_t c2[3]);
int16_t select_by_volume3d(osl* list, const pick3d_prompt* prompt, int16_t add_remove, pick3d_result* result,
                           int16_t* count, int16_t given, const char* prompt1, const char* prompt2, int32_t c1[3],
                           int32_t c2[3]);

// The 3D selection loop on the drawing's selection: 1 when a command arrived (in
// result->command), else 27 when the selection is empty afterwards, 32 when it is not.
int16_t select_objects3d(const pick3d_prompt* prompt, pick3d_result* result, int16_t* count);
// Draws the drawing's selection in its own colours and empties it.
void osl_clear3d();

// The macro lines of a 3D selection, and the text of a 3D class mask.
void sel_mask_text3d(int32_t mask, char* out, size_t size);
void sel_record_point3d(const int32_t point[3], const char* prompt, int32_t class_mask, bool vertices, bool add);
void sel_record_window3d(const int32_t c1[3], const int32_t c2[3], const char* prompt1, const char* prompt2,
                         int32_t class_mask, bool vertices, bool add);
void sel_record_volume3d(const int32_t c1[3], const int32_t c2[3], const char* prompt1, const char* prompt2,
                         int32_t class_mask, bool vertices, bool add);

// The developer interface's 3D selections.
extern "C" {
int16_t KroSelect3DbyPoint(osl* list, const char* prompt, int16_t mode, int16_t usage, int16_t include,
                           KRO_DDD_POINT* point, int16_t class_mask);
int16_t KroSelect3DbyWindow(osl* list, const char* prompt1, const char* prompt2, int16_t mode, int16_t usage,
                            int16_t include, KRO_DDD_POINT* c1, KRO_DDD_POINT* c2, int16_t class_mask);
int16_t KroSelect3DbyVolume(osl* list, const char* prompt1, const char* prompt2, int16_t mode, int16_t usage,
                            int16_t include, KRO_DDD_POINT* c1, KRO_DDD_POINT* c2, int16_t class_mask);
}
