// Macro host services of start-up and the macro windows, in their least forms. Each is
// weak, so that the macro host's own definition takes its place once linked in.
#include "macro/least_frame_macro.h"

#include "frame/not_available.h"

// least form: the macro editor library is not built; a macro window has no editor.
[[gnu::weak]] HWND create_edit_window(HWND, int, const RECT*) { return HWND(); }

// least form: macro windows keep no data yet.
[[gnu::weak]] void macro_window_destroyed(HWND) {}

// least form: macro windows keep no data yet.
[[gnu::weak]] void macro_window_modified(HWND) {}

// least form: macro editor windows are not built yet.
[[gnu::weak]] int32_t macro_editor_open(const char*, int16_t) { return not_available_yet(0); }
