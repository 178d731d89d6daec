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
