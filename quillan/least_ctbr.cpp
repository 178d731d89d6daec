// Quillan's exports that the core library calls, in their least forms: no menu file is
// parsed and no band exists until the toolbar library is built.
#include "least_ctbr.h"

// least form: menus come with the toolbar library; no menu file was parsed.
extern "C" int32_t CTbrUpdateMenuBarEnabled(const int16_t*, const int16_t*) { return 0; }

// least form: menus come with the toolbar library; no menu file was parsed.
extern "C" int32_t CTbrUpdateMenuBarChecked(const int16_t*, const int16_t*) { return 0; }

// least form: the status bar comes with the toolbar library.
extern "C" int32_t CTbrUpdateStatusBar(int32_t, const char*) { return 0; }
