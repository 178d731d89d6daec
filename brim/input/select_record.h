// The macro lines a selection records: the developer-interface call that repeats it.
#pragma once
#include <cstdint>

#include "kro_records.h"
#include "store/osl.h"

// The selection kind words of the recorded calls.
inline constexpr const char* kSelKindObject = "KRO_OBJECT_SELECTION";
inline constexpr const char* kSelKindVertex = "KRO_VERTEX_SELECTION";
inline constexpr const char* kSelKindVisible = "KRO_VERTEX_VISIBLE";

// A person's emptying of the drawing's selection (a selection that replaces the last
// one, Esc): "KroOslClear(kr_osl)", so that a replay's selections replace as the
// person's did instead of adding up. Nothing for another list or an empty one.
void sel_record_clear(const osl* list);
// A point selection: the point, prompt, class mask and the KroSelectbyPoint line.
void sel_record_point(const KRO_DD_POINT& point, const char* prompt, int16_t class_mask, const char* kind, bool add);
// A window selection: both corners, both prompts, the class mask and the KroSelectbyWindow line.
void sel_record_window(const KRO_DD_POINT& c1, const KRO_DD_POINT& c2, const char* prompt1, const char* prompt2,
                       int16_t class_mask, const char* kind, bool add);
// A polygon selection: the corners, prompt, class mask and the KroSelectbyPolygon line.
void sel_record_polygon(const int32_t* xs, const int32_t* ys, int16_t count, const char* prompt, int16_t class_mask,
                        const char* kind, bool add);
