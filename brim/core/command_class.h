// The classes of command ids, which decide how a command that arrives while another waits
// is taken, and the automatic save that the idle loops start.
#pragma once
#include <cstdint>

// How a command id behaves while a command waits for input: 0 and 100 refused, 50 and
// 1000 end the waiting input, 200 nested.
int16_t command_class(int16_t id);
// The automatic save, checked on every turn of the idle selection loop: true when it is
// due now, and then the command 1801 has been made the pending command (last event kind
// 4) with the automatic-save state 1 and the time of the last automatic save renewed.
bool autosave_due();
