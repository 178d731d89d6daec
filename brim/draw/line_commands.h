// The line commands: single lines, line sets, rectangles and nodes, drawn point by point
// with the rubber band and the angle snap, through the interface's builders.
#pragma once
#include <cstdint>

#include "kro_records.h"

// Single line (1000), line set (1085); tangent (1086), parallel (1087) and
// perpendicular (1088) lines.
int32_t cmd_draw_line(int16_t id);
// Parallel (1087) and perpendicular (1088) lines to a picked line-set segment.
int32_t cmd_line_parallel_perp(int16_t id);
int32_t cmd_draw_rectangle(int16_t id);
int32_t cmd_draw_node(int16_t id);
// Turns a committed line set back into the line set under construction and deletes the
// old object: KRO_OK with its last vertex, or KRO_ERROR.
int32_t lineset_reopen(int32_t id, int32_t* last_x, int32_t* last_y);

// The settings' distance of parallel and perpendicular lines from their segment; 0 when
// unset (the line goes through the picked point).
int32_t settings_line_distance();
// A point picked for a parallel or perpendicular line to the segment a-b, moved to the
// line distance d from a-b on its own side (unchanged when d is 0).
KRO_DD_POINT line_distance_point(const KRO_DD_POINT& a, const KRO_DD_POINT& b, KRO_DD_POINT p, int32_t d);
