// The 3D pick scan: the 3D objects under a pick point, inside a window or inside a
// volume, found by decomposing each object into its pickable parts (segments of line
// sets and faces, node points, instance insertion points and extents) and testing each
// part against a pick box.
//
// A scan is resumable: pick3d_scan_init fills the caller's context and restarts the
// object walk, and each pick3d_scan_next call appends up to `capacity` hits; 0 ends the
// scan. Modes: 0 screen pick (parts projected into the current view and tested in 2D),
// 1 work-plane pick (the box lies in the view's work plane), 2 cube pick (a box in all
// three axes). Only one scan runs at a time; no other object walk may run between the
// calls of one scan.
#pragma once
#include <cstdint>

#include "store/object_header.h"

inline constexpr int16_t kPickScreen = 0;
inline constexpr int16_t kPickWorkPlane = 1;
inline constexpr int16_t kPickCube = 2;

struct pick3d_hit {
    int32_t id;
    int16_t part;          // 0 a whole-object hit, else the segment's number (1 the first)
    int32_t first[3];      // the segment's start or the tested point
    int32_t second[3];     // the segment's end (point picks without whole-volume tests)
    int32_t screen1[2];    // their projections into the view (screen picks)
    int32_t screen2[2];
};

struct pick3d_scan {
    const object_header* object = nullptr;  // valid until the next store operation
    int32_t object_id = 0;
    int16_t part = 0;
    int32_t point[3] = {0, 0, 0};
    int32_t box_min[3] = {0, 0, 0};
    int32_t box_max[3] = {0, 0, 0};
    int16_t point_pick = 0;
    int16_t mode = 0;
    int16_t whole_volume = 0;
    int16_t new_object = 1;
    // Our working state: a window test of the current object failed under Ex Window; the
    // object being built has been taken as the walk's last object; the linear part of a
    // parallel view's projection for a quick extents test of screen point picks.
    int16_t failed = 0;
    int16_t building_taken = 0;
    int16_t linear = 0;
    double lin[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    double lin_origin[3] = {0, 0, 0};
};

// Starts a scan. With point_pick the box is the pick aperture around `first` (z only for
// modes 1 and 2), and the 3D snap modes VTX and NODE turn the whole-volume test on;
// otherwise the box lies between the two corners.
void pick3d_scan_init(int16_t point_pick, int16_t mode, const int32_t first[3], const int32_t second[3],
                      int16_t whole_volume, pick3d_scan* scan);
// Appends up to capacity hits; the number written, 0 at the end of the scan. *object
// gets the record of the object last tested.
int pick3d_scan_next(pick3d_scan* scan, const object_header** object, pick3d_hit* hits, int capacity);
// Tests parts of the scan's current object (its new-object flag set to start it).
void pick3d_scan_step(pick3d_scan* scan, pick3d_hit* hits, int* count, int capacity);
// 1 when the part lies in the box; fills the entry as the scan reports it.
int pick3d_test_segment(pick3d_scan* scan, const int32_t first[3], const int32_t second[3], pick3d_hit* hit);
// 1 when the segment from first to second meets the box through the work plane (mode 1)
// or one of the box's six faces (mode 2).
int pick3d_plane_test(const pick3d_scan* scan, const int32_t first[3], const int32_t second[3]);
// Type 0: the 3D extents lie wholly inside the box; 1: they are disjoint from it (an
// instance whose insertion point lies inside never is); 2 and 3 the same with the
// extents projected into the view.
int pick3d_extents_test(int16_t type, const object_header* record, const int32_t box_min[3],
                        const int32_t box_max[3]);
// The pick box around a point (the pick aperture converted to drawing units).
void pick3d_box_from_point(pick3d_scan* scan);
// The rounded point where the line through a and b meets the plane through `on` with the
// normal: 1, or 0 when the line runs parallel to it.
int line_plane_intersect(const int32_t a[3], const int32_t b[3], const double normal[3], const int32_t on[3],
                         int32_t out[3]);
// The 2D extents of a 3D object projected into the current view: 1, or 0 when no vertex
// could be projected.
int obj3d_view_extents(const object_header* record, int32_t min[2], int32_t max[2]);
// The work plane of the current view as the scan uses it: the in-plane axes and the
// normal axis (0 x, 1 y, 2 z), a point on it and its unit normal.
void work_plane_get(int16_t axes[3], int32_t point[3], double normal[3]);
