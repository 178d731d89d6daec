// The DDE library: told of new drawings and of changed objects and vertices, and the
// menu commands that run its calls.
#include "shell/dde.h"
#include "core/not_available.h"

// least form: the DDE library is loaded by name with the optional libraries.
void dde_notify(int16_t, void*) {}

// least form: the DDE library (loaded by name with the optional libraries): not built yet.
int32_t dde_command(int16_t) { return not_available_yet(-99); }
