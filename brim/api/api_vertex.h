// The developer interface's vertex edits of 2D and 3D line sets (and the move of a 3D
// face's vertex): insert, delete and move one vertex. Each rebuilds the line set as a new object in one undo group (the old one is
// flagged deleted and every selection list follows the new id), draws it in the display
// colour and writes the new id. Vertex indexes count from 0 (the reference point).
#pragma once
#include <cstdint>
#include <vector>

#include "kro_records.h"

extern "C" {
int16_t KroVertexAdd(int32_t id, int16_t after, const KRO_DD_POINT* point, int16_t pen, int16_t units, int16_t colour,
                     int32_t* new_id);
int16_t KroVertexDelete(int32_t id, int16_t vertex, int16_t colour, int32_t* new_id);
int16_t KroVertexMove(int32_t id, int16_t vertex, int32_t x, int32_t y, int16_t pen, int16_t units, int16_t colour,
                      int32_t* new_id);
// The same for 3D line sets; a 3D line set of two vertices loses itself whole to a
// deletion (the new id is not written).
int16_t Kro3DVertexAdd(int32_t id, int16_t after, const KRO_DDD_POINT* point, int16_t pen, int16_t units,
                       int16_t colour, int32_t* new_id);
int16_t Kro3DVertexDelete(int32_t id, int16_t vertex, int16_t colour, int32_t* new_id);
int16_t Kro3DVertexMove(int32_t id, int16_t vertex, const KRO_DDD_POINT* point, int16_t pen, int16_t units,
                        int16_t colour, int32_t* new_id);
int16_t Kro3DFaceVertexMove(int32_t id, int16_t vertex, const KRO_DDD_POINT* point, int16_t pen, int16_t units,
                            int16_t colour, int32_t* new_id);
}

// Moves several vertices of one line set by (dx, dy) in a single rebuild: all of them or,
// when one would leave the world, none. KRO_OK with the new id, or KRO_ERROR.
int16_t lineset_move_vertices(int32_t id, const std::vector<int16_t>& which, int32_t dx, int32_t dy, int16_t colour,
                              int32_t* new_id);
