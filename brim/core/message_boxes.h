// The message and question boxes every subsystem uses. All carry the product name
// (message 1149) as caption unless they say otherwise.
#pragma once
#include <cstdint>

#include "core/notice.h"

// An OK box with the error icon, task-modal, after a beep; no owner. At most 256
// characters of the text; while the current drawing is full, a line "Drawing is full"
// follows. Returns the box's result.
int error_box(const char* text);
// A Yes/No box over the main frame, No the default unless yes_default is non-zero.
// True for Yes. The answer is no button number: compared with IDYES it always came out
// false, and a Yes took the No branch; every file that can call this refuses to build
// such a comparison.
bool yes_no_box(const char* text, int16_t yes_default);
#if defined(__clang__)
#pragma clang diagnostic error "-Wtautological-constant-out-of-range-compare"
#elif defined(__GNUC__)
#pragma GCC diagnostic error "-Wbool-compare"
#endif
// A Yes/No/Cancel box over the main frame with the question icon; type IDYES (6) makes
// Yes the default, any other No. Returns the button.
int yes_no_cancel_box(const char* text, int16_t type);
// An OK box with the warning icon and the system's default caption; the text is
// formatted to at most 127 characters. Returns 0.
int msg_box_printf(const char* format, ...);
// After a command that filled the drawing: "Drawing is full", then the advice to break
// the drawing into pieces; the flag is cleared.
void dwg_full_warn();
// An error box owned by the main window with a caption of the caller's.
int32_t ctx_main_window_error_box(const char* text, const char* caption);

// The interface's messages: a box with a caption, a text in the message pane, an error box.
extern "C" void KroPutInfoMsg(const char* caption, const char* text);
extern "C" void KroPutMsg(const char* text);
extern "C" void KroPutErrorMsg(const char* text);

// A line for the error log (CADERR.<user id>), whose writer stands with the commands:
// areas below them send their lines through this notice.
extern notice<const char*> error_log_line;
