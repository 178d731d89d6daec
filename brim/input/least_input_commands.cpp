// Input commands that the status bar calls, in their least forms until the input parts
// build them.
#include "input/least_input_commands.h"

#include "frame/drawing_records.h"
#include "frame/not_available.h"
