// The line-set segments of a selection list: collected, found by their ends, and grouped
// into walls and openings.
#pragma once
#include <cstdint>

#include "geometry/segment_engine.h"
#include "store/osl.h"

// The drawn segments of the line sets selected in the list (at most SEG_MAX).
int16_t seg_collect_selected(osl* list, seg_rec segs[SEG_MAX]);
// seg_group_parallel_segments, showing the list's segments when an opening cannot be placed.
int16_t seg_group_parallel(osl* list, seg_rec segs[SEG_MAX], int16_t count, int32_t px, int32_t py,
                           seg_rec out1[SEG_MAX], seg_rec out2[SEG_MAX], int16_t mode);
// The selected line set holding the segment x1,y1-x2,y2: its vertex and id, or -99.
int16_t seg_find_selected(osl* list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* id);
// The same, with the line set's layer, line style, weight and colour.
int16_t seg_find_selected_props(osl* list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* id,
                                int16_t* layer, int16_t* style, int16_t* weight, int16_t* colour);
