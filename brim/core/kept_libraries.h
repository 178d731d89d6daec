// Libraries loaded for user menu items that asked to stay loaded (their exit callbacks
// run at the end), kept in the application record.
#pragma once
#include <cstdint>

#include "win32.h"

// Libraries of user menu items that asked to stay loaded.
struct kept_library {
    kept_library* next;
    HMODULE handle;
    char path[260];
};
int16_t kept_dll_find_handle(HMODULE handle);
int16_t kept_dll_find(const char* path);
// Prepends a library; 0 when memory is short.
int16_t kept_dll_add(HMODULE handle, const char* path);
// Unloads and frees every kept library (at exit).
void kept_dlls_free();

// A node of the exit callbacks that macros and libraries register (KroExitCallback).
struct exit_callback_node {
    exit_callback_node* next;
    void (*callback)();
    char path[260];  // the library that registered it
};
