// Program and drawing services of the developer interface (see api_services.cpp).
#pragma once
#include <cstdint>

#include "win32.h"

struct krd;

extern "C" {
int16_t KroNewDrawing();
void KroInitFileStats();
int16_t KroLoadFile(const char* name, int16_t type, void* options);
int16_t KroSaveFile(const char* name, int16_t type, void* options);
// Closes the named open drawing (extension and case ignored; "" the current one) without
// the save question; dropped changes are noted in the error log.
int16_t KroCloseDrawing(const char* name);
int16_t KroVerifyOverwrite(const char* path);
int16_t KroCheckDwgVersion(const char* path, int16_t lowest, int16_t highest);
void KroRefFileInit();
void KroRefFileLoad();
void KroReboxDrawing();
void KroPackDrawing(int16_t flag);
void KroMakeDrawingFit();
// One timed entry a line in the error log; nothing when logging is off.
void KroWriteCADERR(const char* text);
int16_t KroSymbolNesting(int32_t id, int16_t* depth);
int16_t KroGetRGBColor(int16_t colour, uint8_t* red, uint8_t* green, uint8_t* blue);
HWND kr_viewhandle();
krd* kr_dwgptr();
int32_t tempswitch_proc(HWND window);
int32_t tempmode_switch(int16_t phase);
// The destination is a live global memory block (a host-issued buffer handle): at most
// n - 1 characters and never more than the block holds are copied; any other number is
// refused and nothing is written.
void KroCopyStringtoPointer(const char* text, int16_t n, int32_t destination);
// Copies n bytes into a live global memory block of at least n bytes: KRO_OK, or
// KRO_ERROR with nothing written.
int32_t nKroMemMove(const void* source, int32_t n, int32_t destination);
}
