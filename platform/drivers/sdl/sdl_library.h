// The SDL2 library, loaded when the window driver starts rather than with the program: a
// headless run (scripts, tests, printing from the command line) never needs it, and it
// brings some forty libraries of sound and display servers whose loading was a good part
// of such a run's start.
#pragma once
#include <SDL.h>

#include <string>

namespace kr {

struct SdlLibrary {
    decltype(&::SDL_Init) Init;
    decltype(&::SDL_Quit) Quit;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_free) free;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_GetWindowSurface) GetWindowSurface;
    decltype(&::SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
    decltype(&::SDL_LockSurface) LockSurface;
    decltype(&::SDL_UnlockSurface) UnlockSurface;
    decltype(&::SDL_ConvertPixels) ConvertPixels;
    decltype(&::SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom;
    decltype(&::SDL_FreeSurface) FreeSurface;
    decltype(&::SDL_ShowCursor) ShowCursor;
    decltype(&::SDL_SetCursor) SetCursor;
    decltype(&::SDL_CreateSystemCursor) CreateSystemCursor;
    decltype(&::SDL_CreateColorCursor) CreateColorCursor;
    decltype(&::SDL_FreeCursor) FreeCursor;
    decltype(&::SDL_StartTextInput) StartTextInput;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout;
    decltype(&::SDL_HasClipboardText) HasClipboardText;
    decltype(&::SDL_GetClipboardText) GetClipboardText;
    decltype(&::SDL_SetClipboardText) SetClipboardText;
};

// The library's functions, after sdl_library_load succeeded.
extern SdlLibrary sdl_lib;

// Loads the library once; false with the reason when it or one of its functions is missing.
bool sdl_library_load(std::string* error);

}  // namespace kr
