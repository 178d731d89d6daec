// The macro recorder and the macro editor windows as the drawing file commands use them,
// in their least forms.
#include "macro/least_recording.h"

#include "macro/least_macro_commands.h"

// least form: macro editor windows come with the macro host; none holds a changed text.
bool macro_window_text_modified(HWND) { return false; }

// least form: macro editor windows come with the macro host; nothing can be saved.
int32_t macro_editor_save() { return 0; }
