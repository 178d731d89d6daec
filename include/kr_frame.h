// The frame functions the core library exports for the host program, which calls them
// in this order: kr_init_frame, kr_write_title (optional), kr_init_applic, TitleScreen,
// kr_create_window, kr_create_toolbar, kr_show_frame, kr_destroy_title, kr_start. kr_start
// returns after the user exited, having called kr_end; kr_end runs once per start
// whichever way the program ends.
#pragma once
#include <cstdint>

#include "win32.h"

// Buffers, window classes, the frame (at its saved place) with its MDI client, and the
// clipboard formats: 1, or 0 on any failure.
extern "C" int16_t kr_init_frame(HINSTANCE instance, const char* title);
// The title window over the frame: its handle, or NULL (no frame, or creation failed).
extern "C" HWND kr_write_title();
// Destroys the title window; the result of unregistering its class.
extern "C" BOOL kr_destroy_title();
// Program folder, settings, add-on menus, the default font's presence, help paths and
// cursors: 1, or 0 when the default font is missing (after the box saying so).
extern "C" int16_t kr_init_applic(int32_t ignored);
// Fixes the user id (INI, option U, "OLE" when embedded, else the TITLE dialog) and opens
// the error log: 1 when a user id is set, 0 when the user cancelled.
extern "C" int16_t TitleScreen(const char* command_line);
extern "C" INT_PTR CALLBACK TitleScreenDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// A drawing (or, with macro_window_request, macro editor) window: -1 for x, y, width or
// height takes the default. The window handle, or NULL when the window or its drawing
// records could not be made.
extern "C" HWND kr_create_window(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int16_t new_drawing, const char* path);
// The tool bars, the menus of the mode and the digitizer: the digitizer start's result.
extern "C" int32_t kr_create_toolbar();
// Shows the frame (hidden when started as an OLE server): 1, or -99 when the command line
// cannot be examined.
extern "C" int32_t kr_show_frame(int32_t show, const char* command_line, int16_t check);
// Runs the program until Exit, then kr_end: 1.
extern "C" int32_t kr_start(const char* command_line);
// The orderly shutdown; does its work once per start. Returns 1.
extern "C" int32_t kr_end();
// The window procedures of the frame and of the drawing and macro windows.
extern "C" LRESULT CALLBACK kr_framewnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" LRESULT CALLBACK kr_childwnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
