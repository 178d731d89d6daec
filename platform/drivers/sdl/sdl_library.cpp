// Loading the SDL2 library for the window driver (sdl_library.h).
#include "drivers/sdl/sdl_library.h"

#include <dlfcn.h>

namespace kr {

// Holds SDL2's functions as pointers found at run time, so that callers reach SDL through sdl_lib
// without being linked to it. sdl_library_load opens the library, has take look up each function
// by name, and keeps the result only when none is missing. Before a successful load the pointers
// are not usable, so the load must come before the first call through sdl_lib.
SdlLibrary sdl_lib{};

namespace {

// F is deduced from the field, so the cast gives the type SDL's header declares. Only the first
// name not found is kept for the message.
template <typename F>
bool take(void* library, const char* name, F& f, std::string* missing) {
    f = reinterpret_cast<F>(dlsym(library, name));
    if (f == nullptr && missing->empty()) *missing = name;
    return f != nullptr;
}

}  // namespace

bool sdl_library_load(std::string* error) {
    static bool loaded = false;
    // A failure is remembered: later calls give the same reason without trying again.
    static std::string failure;
    if (loaded) return true;
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    // The run-time name of SDL2's library, as its package installs it.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        failure = std::string("cannot load SDL2: ") + (why ? why : "libSDL2-2.0.so.0 not found");
        *error = failure;
        return false;
    }
    SdlLibrary& l = sdl_lib;
    std::string missing;
    take(library, "SDL_Init", l.Init, &missing);
    take(library, "SDL_Quit", l.Quit, &missing);
    take(library, "SDL_GetError", l.GetError, &missing);
    take(library, "SDL_SetHint", l.SetHint, &missing);
    take(library, "SDL_free", l.free, &missing);
    take(library, "SDL_CreateWindow", l.CreateWindow, &missing);
    take(library, "SDL_DestroyWindow", l.DestroyWindow, &missing);
    take(library, "SDL_GetWindowSurface", l.GetWindowSurface, &missing);
    take(library, "SDL_UpdateWindowSurfaceRects", l.UpdateWindowSurfaceRects, &missing);
    take(library, "SDL_LockSurface", l.LockSurface, &missing);
    take(library, "SDL_UnlockSurface", l.UnlockSurface, &missing);
    take(library, "SDL_ConvertPixels", l.ConvertPixels, &missing);
    take(library, "SDL_CreateRGBSurfaceWithFormatFrom", l.CreateRGBSurfaceWithFormatFrom, &missing);
    take(library, "SDL_FreeSurface", l.FreeSurface, &missing);
    take(library, "SDL_ShowCursor", l.ShowCursor, &missing);
    take(library, "SDL_SetCursor", l.SetCursor, &missing);
    take(library, "SDL_CreateSystemCursor", l.CreateSystemCursor, &missing);
    take(library, "SDL_CreateColorCursor", l.CreateColorCursor, &missing);
    take(library, "SDL_FreeCursor", l.FreeCursor, &missing);
    take(library, "SDL_StartTextInput", l.StartTextInput, &missing);
    take(library, "SDL_PollEvent", l.PollEvent, &missing);
    take(library, "SDL_WaitEventTimeout", l.WaitEventTimeout, &missing);
    take(library, "SDL_HasClipboardText", l.HasClipboardText, &missing);
    take(library, "SDL_GetClipboardText", l.GetClipboardText, &missing);
    take(library, "SDL_SetClipboardText", l.SetClipboardText, &missing);
    if (!missing.empty()) {
        failure = "cannot load SDL2: it has no " + missing;
        *error = failure;
        // Pointers already found lead into the library being closed, so the whole table is reset
        // to null with it.
        dlclose(library);
        l = SdlLibrary{};
        return false;
    }
    // The handle is deliberately not closed on success, since the pointers in sdl_lib need the
    // library to stay loaded.
    loaded = true;
    return true;
}

}  // namespace kr
