// The drawing primitives: one geometric element in world coordinates, with a colour, a
// line-style slot and a weight, drawn into the current view or, with the drawing's
// draw-in-all-views switch on, into every view of the drawing. They are the only way the
// object drawers, the commands and the developer interface put geometry on the screen.
//
// Colour: 0-255; 1024 and above draws in XOR with colour - 1024; -2 draws nothing.
// Slot: 0-15; circles and arcs take -1 for a filled shape. Weight: 0-128 (more is 128).
// Lines and node marks follow the draw-in-all-views switch only in 2D mode; circles,
// arcs, ellipses and texts in both modes. The current view is the same afterwards.
#pragma once
#include <cstdint>

inline constexpr int16_t kNoDraw = -2;
inline constexpr int16_t kFilledSlot = -1;
inline constexpr int16_t kMaxWeight = 128;
inline constexpr int16_t kKindCircle = 303;
inline constexpr int16_t kKindArc = 304;

void draw_line_all_views(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t slot, int16_t weight);
// Four lines (x1, y1)-(x1, y2)-(x2, y2)-(x2, y1)-(x1, y1).
void draw_rect_all_views(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t slot, int16_t weight);

// The same with the drawing's current line-style slot, its type replaced for the call
// by `type` (0 SOLID, 1 DOT, 2 DASH, 5 or 6 a pattern).
void draw_line_temp_style(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t type, int16_t weight);
void draw_rect_temp_style(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour, int16_t type, int16_t weight);
void draw_circle_temp_style(int32_t cx, int32_t cy, int32_t r, int16_t colour, int16_t type, int16_t weight);
void draw_arc_temp_style(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t r,
                         int16_t colour, int16_t type, int16_t weight);
int16_t draw_line_3d_temp_style(const int32_t p1[3], const int32_t p2[3], int16_t colour, int16_t type, int16_t weight);

void draw_circle_all_views(int32_t cx, int32_t cy, int32_t r, int16_t colour, int16_t slot, int16_t weight);
// Counter-clockwise from the start point to the end point.
void draw_arc_all_views(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t r,
                        int16_t colour, int16_t slot, int16_t weight);
// First and second axis ends, start and end point; start equal to end draws the whole
// ellipse. Ellipses are never filled.
void draw_ellipse_all_views(int32_t cx, int32_t cy, int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t sx,
                            int32_t sy, int32_t ex, int32_t ey, int16_t colour, int16_t slot, int16_t weight);

// Circles (kind 303) and arcs (304) as clipped chords on whole multiples of the arc
// generation step, or filled as one polygon (slot -1).
void raster_arc(int16_t kind, int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                int16_t colour, int16_t slot, int16_t weight);
void raster_arc_call(int16_t kind, int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                     int16_t colour, int16_t slot, int16_t weight);
void raster_ellipse(int32_t cx, int32_t cy, int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t sx, int32_t sy,
                    int32_t ex, int32_t ey, int16_t colour, int16_t slot, int16_t weight);

// Stroke-font text (width in hundredths, slant 45 upright, font slot 0-4 (others 0),
// angle in tenths of a degree), or a placeholder line along the current text box when it
// would be smaller on the screen than the settings' PixelHeight.
void draw_stroke_text(int32_t x, int32_t y, const char* text, int32_t height, int16_t width, int16_t slant,
                      int16_t slot, int16_t colour, int16_t hjust, int16_t vjust, int16_t angle, int16_t spacing);
// The same with the characters fetched only where they are drawn or measured (`text(ctx)`,
// never null): a text too small to read, along an axis, needs only the current text box.
void draw_stroke_text_fetched(int32_t x, int32_t y, const char* (*text)(const void* ctx), const void* ctx,
                              int32_t height, int16_t width, int16_t slant, int16_t slot, int16_t colour, int16_t hjust,
                              int16_t vjust, int16_t angle, int16_t spacing);

// A node mark: with a positive flag the settings' node type and size, else a plus of
// size 1. Not drawn in output mode.
void draw_node_mark(int32_t x, int32_t y, int16_t colour, int16_t flag);

// A 3D segment projected into each view: -99 when it is not visible in the last view
// drawn. The twelve edges of a box.
int16_t draw_line_3d(const int32_t p1[3], const int32_t p2[3], int16_t colour, int16_t slot, int16_t weight);
void draw_box_3d(const int32_t c1[3], const int32_t c2[3], int16_t colour, int16_t type, int16_t weight);
