// The main loop: the start-up of the working state, then command after command until
// the user exits.
#pragma once
#include <cstdint>

// Sets up the working state, opens what the command line names and turns the main loop
// until Exit is confirmed; returns the exit confirmation's result, or 0 when start-up
// cannot go on (the active font does not load).
int32_t app_run(const char* command_line);
// The id of the next command, from the idle selection loop.
int16_t next_command();
// How a command id behaves while a command waits for input: 0 and 100 refused, 50 and
// 1000 end the waiting input, 200 nested.
int16_t command_class(int16_t id);
// The automatic save, checked on every turn of the idle selection loop: true when it is
// due now, and then the command 1801 has been made the pending command (last event kind
// 4) with the automatic-save state 1 and the time of the last automatic save renewed.
bool autosave_due();
