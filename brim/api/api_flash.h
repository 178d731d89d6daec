// Flashing a selection list on a timer: the list alternates between a flash colour and
// its objects' own colours. Nothing flashes unless asked.
#pragma once
#include <cstdint>

struct osl;

extern "C" int32_t KroObjFlash(int32_t on, void* list, int32_t period, int32_t colour);
// A list that is being freed stops flashing first.
void flash_list_freed(const osl* list);
// For tests: one step of the flash timer, and whether a flash runs.
void flash_step();
bool flash_running();

extern "C" int32_t KroObjFlash(int32_t on, void* list, int32_t period, int32_t colour);
