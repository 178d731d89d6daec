// The cursor steps a view starts with, taken from the drawing's settings.
#pragma once

// The current view's x and y cursor steps (the arrow keys' step) from the settings.
void cursor_steps_from_settings();
