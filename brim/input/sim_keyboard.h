// The simulated keyboard: key strings played into the window that has the focus.
#pragma once

// Stops the simulated keyboard.
void simkbd_stop();
