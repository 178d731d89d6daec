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
// Opens a new window holding the members of the 2D or 3D symbol master that `id` is, or
// that the instance `id` uses, placed as in the master, to be edited there like any
// drawing. A master already being edited brings its window to the front. KRO_OK, or
// KRO_ERROR (not a named symbol master or instance, or the window could not be filled).
int16_t KroEditSymbol(int32_t id);
// Ends the edit begun by KroEditSymbol with the same `id` (or the master's id): the
// window's objects are written as the symbol file folder\name (no folder: the active
// symbol folder of the drawing of origin; no name: the master's own), the window closes
// without asking, and the drawing of origin loads that symbol; under the master's own
// name its instances, nested ones too, take the edited symbol. KRO_OK, or KRO_ERROR (no
// such edit, a bad name, an empty window, a file that could not be written or loaded).
int16_t KroCloseEditedSymbol(int32_t id, const char* folder, const char* name);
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
