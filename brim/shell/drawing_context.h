// The drawings as the shell opens and closes their windows: creating a drawing's
// context with its first window, the lists of drawings and views, the windows and
// their titles, and the switch of the current context on activation.
#pragma once
#include <cstdint>

#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "core/drawing_windows.h"
#include "win32.h"

// The shell's own forms of the window notices (core/drawing_windows.h forwards to them)
// are the ones named shell_ below.

// ---- Creation ------------------------------------------------------------------------------
int dwg_create(HWND window);
int app_alloc_buffers();

// ---- Lists ------------------------------------------------------------------------------
int dwg_list_add(krd* drawing, settings_record* settings, krv* view);
int view_list_add(krv* view);
int kr_delkrv(krv* view, int keep_numbers);
int shell_dwg_remove(krdlist* entry);
int shell_open_new_view(const char* path);

// ---- Windows ----------------------------------------------------------------------------
int shell_open_window(const char* path);
int shell_closewindow(krv* view, int all);
void view_set_title(krd* drawing, krv* view);
// The title view_set_title gives a view's window.
void view_title_format(const krd* drawing, const krv* view, char* title, int size);
// A path as shown to the user, spelled as given: without its folder when that is the
// drawing folder.
void path_display_name(const char* path, char* target, int with_extension);
void shell_updwintext(krd* drawing);
void view_copy_settings(const krv* source, krv* view);
void view_release(krv* view);
void other_windows_disable();
void other_windows_enable();

// ---- Context switch -----------------------------------------------------------------------
void contextswitch_post(krv* view, int32_t value);
int shell_contextswitch();
