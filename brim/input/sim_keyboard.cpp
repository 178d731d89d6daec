// The simulated keyboard.
#include "input/sim_keyboard.h"

// least form: the simulated keyboard is not built; it never runs.
void simkbd_stop() {}
