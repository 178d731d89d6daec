// Input commands that the status bar calls, in their least forms until the input parts
// build them.
#include "input/input_commands.h"
#include "input/least_input_commands.h"

#include "core/drawing_records.h"
#include "core/not_available.h"
