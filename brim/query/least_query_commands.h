// The find and query commands, in their least forms until they are built.
#pragma once
#include <cstdint>

int32_t cmd_find();
int32_t query_object_cmd(void* list, char* text, int16_t flag);
int32_t query_measure_cmd(int16_t id);
int32_t query_size_cmd(void* list, char* text, int16_t flag);
int32_t query3_object_cmd(int16_t id);
