// Macro recording: while it is on, every recorded call of the developer interface
// appends ZML source lines to a ".zml" file, so that the user's actions can be replayed.
#pragma once
#include <cstdint>

#include "core/recording.h"

// 1 when recording has started, 0 when the user cancelled or a file cannot be opened.
int32_t macro_record_start();
void macro_record_end();
// At the end of the run: a recording still on is closed as far as it went, the dialog
// journal under its name.
void macro_record_at_exit();
void macro_verbose_toggle();
// Command 670: starts recording when it is off, ends it when it is on.
void macro_record_command();
// The other macro menu commands (run, keys, compile, save), which the macro host runs.
void macro_menu_other(int16_t id);

// The drawing window the recording works in: the view current when it started, then each
// window a context switch makes current while it runs. Nothing is kept while recording is
// off; macro_rec_window answers no window then.
void macro_rec_set_window(HWND window);
HWND macro_rec_window();
