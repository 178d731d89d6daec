// The 2D view mapping: world points of the current view to screen pixels and back,
// distances, the view's window from a scale and centre or from a rectangle, resizing,
// the pick aperture and pick box with the pick tests, and the clipping of world segments.
//
// Every function works on the current view (cur_krv) and drawing (cur_krd); to work on
// another view make it current first. World coordinates are int32 drawing units; screen
// coordinates are pixels of the view's client area, y growing downwards.
//
// On screen the scale is the view's integer scale and all arithmetic is integer; while
// the drawing's output-mode flag is set (printing, plotting, clipboard pictures) the
// real scale and the device offset are used. Conversions to integers truncate toward
// zero; none rounds.
#pragma once
#include <cstdint>

inline constexpr int16_t kViewFail = -99;

// ---- World and screen ----------------------------------------------------------------
// No range check: results beyond int32 saturate.
void world_to_screen(int32_t x, int32_t y, int32_t* sx, int32_t* sy);
// 0 with both results inside -32767..32767, else -99 and the outputs untouched.
int16_t world_to_screen_clamped(int32_t x, int32_t y, int16_t* sx, int16_t* sy);
void screen_to_world(int16_t sx, int16_t sy, int32_t* x, int32_t* y);
void world_to_pixels_dist(int32_t d, int32_t* px);
void pixels_to_world_dist(int16_t px, int32_t* d);

// ---- The view's window -----------------------------------------------------------------
// Sets scale, centre and world window (the scale held to the view's bounds, the window
// held inside the world limits), keeps the requested scale as the real scale, and
// re-derives the pick aperture.
void view_set_scale_centre(double scale, int32_t cx, int32_t cy);
void view_set_scale_centre_int(int32_t scale, int32_t cx, int32_t cy);
// The centre and scale that show a rectangle (corners in any order) whole.
void view_fit_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* cx, int32_t* cy, double* scale);
void view_set_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Adapts the current view to a new client size (WM_SIZE).
void view_resize(int16_t width, int16_t height);
// The screen pixel density from the current view's window device context.
void update_device_density();

// ---- Pick aperture, pick box and pick tests ----------------------------------------------
// 0, or -99 when the world aperture would be negative (nothing changes).
int16_t set_pick_aperture_pixels(int16_t px);
void set_pick_aperture(int32_t d);
void set_pick_box(int32_t x, int32_t y);
int16_t box_overlaps_pick_box(int32_t left, int32_t bottom, int32_t right, int32_t top);
int16_t segment_in_pick_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int16_t points_within_aperture(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int16_t point_near_circle(int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t r);
int point_on_arc_pick(int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                      int32_t radius);
int16_t box_in_view_window(int32_t left, int32_t bottom, int32_t right, int32_t top);

// The size class of a rectangle on the screen: 0 when it reaches outside the world
// limits or spans 16000 pixels or more (|dx| + |dy|); otherwise the screen corners of
// (x1, y1) and (x2, y2) are written to s1 and s2, and the class is 2 when |dx| + |dy|
// exceeds the minimum curve size plus 3 pixels, else 1.
int16_t box_screen_size_class(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t s1[2], int16_t s2[2]);

// ---- Clipping (Cohen-Sutherland) ------------------------------------------------------------
// Outcode bits: 1 left of the box, 2 right (tested only when not left), 4 below, 8 above
// (tested only when not below); the border is inside.
int16_t clip_outcode(int32_t x, int32_t y, int32_t left, int32_t bottom, int32_t right, int32_t top);
// 1 when part of the segment lies in the world window; the clipped ends are kept for
// clip_last_segment. 0 when nothing does.
int16_t clip_segment_to_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The ends of the last clip, and its last crossing.
void clip_last_segment(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
void clip_last_crossing(int32_t* x, int32_t* y);
int16_t clip_segment_to_view_inplace(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Clips and turns both ends into screen coordinates, written back.
int16_t clip_line_to_screen(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// clip_segment_to_view with the box standing in for the world window.
int16_t segment_visible_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t left, int32_t bottom,
                               int32_t right, int32_t top);
// Clips a segment in place against any box: 0 when it lies wholly outside.
int16_t clip_segment_box(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t left, int32_t bottom,
                         int32_t right, int32_t top);
