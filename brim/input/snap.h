// Object snap: a pick is moved to a feature of the nearest object in the drawing's snap
// mode (vertices, intersections, midpoints, centres, points on lines and curves,
// tangent and perpendicular points ...).
#pragma once
#include <cstdint>

struct object_header;

// 2D snap modes.
enum snap_mode2d : int16_t {
    kSnapOff = 0, kSnapGrid = 1, kSnapVertex = 2, kSnapIntersection = 3, kSnapMidpoint = 4, kSnapCentre = 5,
    kSnapPie = 6, kSnapNode = 7, kSnapLine = 8, kSnapArc = 9, kSnapCircle = 10, kSnapObject = 11, kSnapText = 12,
    kSnapEndpoint = 13, kSnapTangent = 14, kSnapPerpendicular = 15, kSnapAuto = 16,
};

// 0 snapped (out = the feature), -99 nothing found (out = the pick), -98 Esc during the
// intersection search.
int16_t obj_snap2d(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y);
// The object whose feature the last snap took (-1000 none).
int32_t snap_last_object();
// The next snap call uses this mode instead of the settings' one (-1 none).
void snap_oneshot_set(int16_t mode);
// 0 suspends the snap (the mode is kept), 1 resumes it.
void snap_suspend(int16_t flag);
// The snap-mode history, most recent first.
void snap_history_push(int16_t mode);
void snap_history_clear();
int16_t snap_history_entry(int index);

// One object tested against a pick in a mode, for the snap's walk and its tests:
// candidates nearer than the best so far replace it.
struct snap_best {
    bool found = false;
    int64_t dist2 = 0;
    int32_t x = 0, y = 0;
    int32_t object = -1000;
};
void snap_test_object(const object_header* record, int16_t mode, int32_t px, int32_t py, snap_best* best);

// The automatic snap: the feature under the cursor chooses the snap mode of the next pick
// (16 when there is none). Returns the tip's text ("" none); runs on every fourth cursor
// movement while the automatic snap is on.
const char* snap_tip_update(int32_t x, int32_t y);
// The tip the cursor shows while the automatic snap is on, and its drawing beside the
// cursor at (x, y) in XOR: the tip shown last is erased first; show 0 only erases.
// A repaint forgets a tip without drawing.
void snap_tip_set(const char* text);
const char* snap_tip_current();
void snap_tip_draw(int32_t x, int32_t y, const char* text, int16_t show);
void snap_tip_forget();
bool snap_tip_visible();
// Both coordinate differences within the trap distance (the pick aperture).
bool within_trap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

extern "C" int16_t KroObjSnap(const int32_t* pick, int32_t* result);
