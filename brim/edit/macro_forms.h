// The forms macros call of functions whose own types differ from their registered
// prototypes: a 16-bit result where the function gives 32 bits or nothing, a 16-bit
// number where it takes 32, the address of a variable where it takes the value, a list
// where it takes an untyped address. Each calls the function itself.
#pragma once
#include <cstdint>

struct osl;

int16_t macro_KroRunMacro(const char* path);
int16_t macro_KroCompileMacro(const char* path);
int16_t macro_KroLaunchDialogBox(int16_t number);
int16_t macro_KroModifyMeasure();
int16_t macro_KroModifyTextOfAssocObjects();
int16_t macro_KroSuppressAssocUpdates();
int16_t macro_KroEnableAssocUpdates();
int16_t macro_KroSetAppData(const char* name, const void* data, uint32_t size);
int16_t macro_KroGetAppData(const char* name, void* data, int32_t* size);
int16_t macro_KroEditLineCombine(int32_t first, int16_t end1, int32_t second, int16_t end2, int32_t* made);
int16_t macro_KroEditLineExplode(int32_t id, int32_t* count, int16_t flags);
int16_t macro_KroObjInfoMaster(int32_t id, int16_t* kind, int32_t* master);
int16_t macro_KroObjFlash(int16_t on, osl* list, int32_t period, int16_t colour);
// The data goes into the macro's long variable: at most its 4 bytes are written.
int32_t macro_KroGetAuxData(int32_t id, char* type, int32_t* data, int32_t size);
