// 2D selection by point and window: hit tests, the class filter, pick cycling through
// overlapping objects, inside and outside windows, and the recorded class-mask text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/osl.h"
#include "store/object_header.h"

// What a selection is for: the command that asks, the request mode and the class mask
// (bits 1 line sets, 2 circles, 4 arcs, 8 text, 16 nodes, 32 symbols, 64 groups,
// 128 TrueType aux text; -1 everything).
struct sel_request {
    int16_t command = 0;
    int16_t mode = 0;
    int32_t class_mask = -1;
};

// The switches a selection reads: add and remove mode, vertex selection.
struct sel_switches {
    int16_t add = 0;
    int16_t remove = 0;
    int16_t vertices = 0;
};
extern sel_switches sel_state;

// 1 when the request's class mask excludes the object.
int sel_class_filter(const sel_request* request, const object_header* record);
// 1 when the symbol or group instance may be selected for a mirror copy: no instance
// nested in it, at any depth, is rotated. Other
// kinds: 1.
int sel_mirror_allowed(const object_header* instance);
// The class filter and, while the mirror copy runs, the mirror restriction.
bool sel_excluded(const sel_request* request, const object_header* record);
// 1 when the object lies within the window (corners in any order, edges included).
int obj_in_window(const object_header* record, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// 1 when a pick at (x, y) hits the object; the pick point moves to the point hit (a
// vertex, the foot on a segment, a centre, the point of a circle or arc towards the pick).
// In vertex mode only line sets are hit, at a vertex near the pick, whose number is given.
int obj_hit2d(const object_header* record, int32_t* x, int32_t* y);
int obj_hit2d(const object_header* record, int32_t* x, int32_t* y, int vertex_mode, int16_t* vertex);
// Adds (or in remove mode removes) one item, drawing it when asked. The list's count;
// -99 when the object is unknown.
int osl_pick_toggle(osl* list, int draw, const KRO_OSL_OBJECT* item);
// Selects the nearest object under (x, y) that is not yet selected; repeated picks
// at one spot in replace mode cycle through the objects lying there. The list's count
// after the pick, 0 when nothing was hit (then *stop is set to 0).
int select_by_point2d(osl* list, int32_t x, int32_t y, int draw, const sel_request* request, int16_t* vertex,
                      int* stop);
// Forgets the recent picks (the cursor moved), so the next pick starts cycling afresh.
void sel_picks_reset();
// Selects the objects inside the window, or with `outside` those not wholly inside it.
// The number of objects toggled.
int select_by_window2d(osl* list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int draw,
                       const sel_request* request, int outside);
// Selects by window the vertices of one line set: those inside (for mode 4 and the
// double-line command also those whose following segment passes through the window),
// or with `outside` those not inside; a line set wholly outside goes whole in outside
// mode. The number of toggles.
int select_window_vertices(osl* list, int32_t id, const int32_t window[4], int draw, int16_t command, int16_t mode,
                           int outside);
// The arc ends a window selection found for the close command: up to two arcs with
// 1 (start in the window), 2 (end) or 3 (both).
struct sel_arc_end_table {
    int32_t id[2] = {0, 0};
    int16_t flag[2] = {0, 0};
    int16_t count = 0;
};
extern sel_arc_end_table sel_arc_ends;
// The text a macro records for a class mask: the constants of exactly the bits set.
void sel_mask_text(int32_t mask, char* out, size_t size);
