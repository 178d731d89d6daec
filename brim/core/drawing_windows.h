// The drawing windows as the areas below the shell see them: a drawing opened in a new
// window (or a new view of an open one), windows closed, titles renewed, the pending
// switch of the current context carried out. The windows are the shell's
// (shell/drawing_context.h), which fills the table when the library loads; until then
// every call answers 0.
#pragma once
#include <cstdint>

#include "win32.h"

struct krd;
struct krv;
struct krdlist;

struct window_notices {
    int (*open_window)(const char* path);
    int (*open_new_view)(const char* path);
    int (*close_window)(krv* view, int all);
    int (*remove_drawing)(krdlist* entry);
    void (*renew_titles)(krd* drawing);
    int (*context_switch)();
    HWND (*create_window)(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int16_t new_drawing,
                          const char* path);
    void (*destroy_mdi_window)(HWND window);
    int32_t (*new_window)();
    void (*open_command_line_files)(char* line);
};
void window_notices_set(const window_notices& table);

// A new window on the drawing the pending path names: 1, or 0.
int dwg_open_window(const char* path);
// Another view of an open drawing of this name: 1, or 0 when none is open.
int dwg_open_new_view(const char* path);
// Closes a view's window (all: every window of its drawing): 1, or 0.
int kr_closewindow(krv* view, int all);
// Takes a drawing off the list of open drawings and frees it: 1, or 0.
int dwg_remove(krdlist* entry);
// The titles of a drawing's windows follow its name and state.
void kr_updwintext(krd* drawing);
// Makes the view of the pending switch current: 1, or 0.
int kr_contextswitch();
// A new drawing or macro window, as kr_create_window makes it, or a null handle.
HWND drawing_window_create(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int16_t new_drawing,
                           const char* path);
// Destroys an MDI child window.
void mdi_destroy_window(HWND window);
// A new window on the current drawing: 0, or -99.
int32_t dwg_new_window();
// Opens the drawings a command line names (another program's command line handed over).
void cmdline_open_files(char* line);
