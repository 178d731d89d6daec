// The interactive vertex edits of line sets: add a vertex to a segment, delete a
// vertex, move the selected vertices and move one segment. Each rebuilds the line set
// under a new id (its database key and spare header words go with it); a move of
// vertices of several line sets is one undo group.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/segment_trim.h"

// The vertex of a line set nearest to a point (index from 0, the reference point
// first), or -1 for no vertices.
int lineset_nearest_vertex(const std::vector<trim_vertex>& v, seg_point p);

// Add vertex (1143), move vertex (1144), delete vertex (1145), move segment (1188).
int32_t cmd_add_vertex(int16_t id);
int32_t cmd_move_vertex(int16_t id);
int32_t cmd_delete_vertex(int16_t id);
int32_t cmd_move_segment();
