// The frame window, the drawing and macro windows, and the services around them: the
// frame's own commands, the views' scroll bars, the drawing cursor, the wait cursor.
#pragma once
#include <cstdint>

#include "core/window_ids.h"
#include "kr_frame.h"
#include "win32.h"

struct krv;

// The frame's WM_COMMAND: selection-bar tools, coordinate and snap modes, window and
// toggle commands, help mode, toolbar macros; ids 0-4099 become the pending command.
void frame_command(HWND frame, WPARAM wparam, LPARAM lparam);
// Sends a view's window WM_PAINT that draws the whole view, whatever part of it waits
// to be painted (a paint from the queue draws only that part).
void view_paint_whole(HWND window);
// Makes command `id` the pending command of the input loop.
void command_make_pending(int16_t id);

// File New: an empty drawing window that gets the focus: 0, or -99 when none was made.
int32_t shell_new_window();
// Command 1817: closes the view whose close was asked for while it was not current.
int32_t close_requested_view(int16_t id);


// The MDI child is destroyed through its client.
void shell_mdi_destroy_window(HWND window);

// The frame's size state that the drawing windows' WM_SIZE reads: the frame is being
// minimised; the current view is to skip its next size handling (read once).
bool frame_minimising();
bool frame_skip_next_size();
void frame_clear_skip_next_size();

