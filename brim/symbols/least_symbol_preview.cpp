#include "symbols/least_symbol_preview.h"

#include "frame/not_available.h"

// least form: the 3D symbol preview is not drawn yet; the control keeps its background.
int32_t preview_symbol_3d(HWND, int, const char*) { return not_available_yet(-99); }
