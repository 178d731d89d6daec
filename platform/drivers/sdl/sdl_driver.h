// The window driver: the virtual screen in a real SDL2 window, real mouse and keyboard,
// the real clock, the desktop's clipboard. The program above runs as in a headless run;
// a script, when one is given, is carried out between the real events.
#pragma once
#include <string>

#include "kr/run.h"

union SDL_Event;

namespace kr {

// Opens the window (the screen's size, resizable) and takes over the driver's waiting.
// False with the reason when no window can be opened.
bool sdl_start(const PlatformOptions& options, std::string* error);
// Closes the window (the run is over).
void sdl_stop();

// One SDL event handed to the program as a user's input (sdl_input.cpp). True when it
// gave the program something to handle.
bool sdl_deliver(const SDL_Event& event);

}  // namespace kr
