// The circle, arc, ellipse and polygon commands.
#pragma once
#include <cstdint>

int32_t cmd_draw_circle(int16_t id);
int32_t cmd_draw_arc(int16_t id);
int32_t cmd_draw_ellipse(int16_t id);
int32_t cmd_draw_polygon(int16_t id);
// The two-point (mode 2, a diameter) and three-point (mode 3) construction of circles
// (kind 303) and arcs (kind 304): 0 with the centre, the two ends (counter-clockwise
// through the third point) and the radius, or -99 when the user leaves.
int16_t circle_pick_points(int32_t* cx, int32_t* cy, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                           int32_t* radius, int16_t mode, int16_t kind);
// The sides of an ellipse command's figure: the setting, limited to twice the shorter of
// the first semi-axis and P3's distance from the line P1 P2; -99 when that is below 3, too
// flat for six sides.
int16_t ellipse_segment_count(int16_t setting, int16_t construction, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t x3, int32_t y3);
// The circle inscribed in three picked line segments (command 1008).
int32_t circle_inscribed_command();
