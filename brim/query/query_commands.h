// The find and query commands.
#pragma once
#include <cstdint>

int32_t cmd_find();
// With 0, over the drawing's selection; with an id, the text of that object into the
// buffer of the given length (1 when made, 0 when not).
int32_t query_object_cmd(int32_t id, char* text, int16_t length);
int32_t query_measure_cmd(int16_t id);
int32_t query_size_cmd(int32_t id, char* text, int16_t length);
int32_t query3_object_cmd(int16_t id);
