// The macro recorder and the macro editor windows as the drawing file commands use them,
// in their least forms.
#include "macro/least_recording.h"

#include "macro/least_macro_commands.h"

// least form: the recorder comes with the macro host; no macro is being recorded, so no
// line is written.
void macro_write_line(const char*) {}

// least form: the recorder comes with the macro host; its flag is kept and cleared.
void macro_record_pause(int16_t* saved) {
    *saved = macro_rec.recording;
    macro_rec.recording = 0;
}

// least form: the recorder comes with the macro host; its flag is given back.
void macro_record_resume(int16_t saved) { macro_rec.recording = saved; }

// least form: macro editor windows come with the macro host; none holds a changed text.
bool macro_window_text_modified(HWND) { return false; }

// least form: macro editor windows come with the macro host; nothing can be saved.
int32_t macro_editor_save() { return 0; }
