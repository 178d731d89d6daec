// The message boxes of the frame that the drawing records and the store use.
#pragma once

// The error box: task-modal, error icon, product caption; "Drawing is full" is added
// while the current drawing's full flag is set. Returns the button pressed.
int error_box(const char* text);
