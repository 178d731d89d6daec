// The developer interface's vertex edits of 2D line sets: insert, delete and move one
// vertex. Each rebuilds the line set as a new object in one undo group (the old one is
// flagged deleted and every selection list follows the new id), draws it in the display
// colour and writes the new id. Vertex indexes count from 0 (the reference point).
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
int16_t KroVertexAdd(int32_t id, int16_t after, const KRO_DD_POINT* point, int16_t pen, int16_t units, int16_t colour,
                     int32_t* new_id);
int16_t KroVertexDelete(int32_t id, int16_t vertex, int16_t colour, int32_t* new_id);
int16_t KroVertexMove(int32_t id, int16_t vertex, int32_t x, int32_t y, int16_t pen, int16_t units, int16_t colour,
                      int32_t* new_id);
}
