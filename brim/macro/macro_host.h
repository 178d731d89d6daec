// The macro engine host: starting the engine, compiling macro sources, running
// compiled macros and answering the engine's callbacks.
#pragma once
#include "core/notice.h"
#include <cstdint>
#include <string>

#include "win32.h"

struct macro_wnd_data;

// Starts the engine once per process: creates it, gives it the macro folder of the
// settings and registers the macro language (constants, types, prototypes).
void macro_engine_start();
// The engine's handle, 0 before the first start.
uint32_t macro_engine_handle();
// Compiles `source` into its .zmx file. `window` and `show` ask for the compiler output
// window. 0 on success, non-zero on failure.
int32_t macro_compile(const char* source, HWND window, int16_t show);
// The first error the last compile reported: the source's name, line, column and the
// compiler's message ("" when it reported none).
const char* macro_compile_error();
// Message `id` for a failed compile, followed on the next line by its first error.
std::string macro_compile_failure(int32_t id);
// Runs a compiled macro in a run context of its own: 0 when it ended well or was
// stopped by the user, -1 when no run could be made (nothing ran), else the macro's
// error number.
int32_t macro_run_compiled(const char* compiled, int16_t from_window, macro_wnd_data* data);
// The compiled file of a source: the source path with its extension replaced by
// ".zmx" (or ".zmx" appended when the name has none). `out` holds 260 bytes.
void macro_compiled_name(const char* source, char* out);
// The run's result when no run could be made.
inline constexpr int32_t kMacroNotRun = -1;
// Whether the last run (macro_run_compiled) showed its failure in a box of its own:
// whoever started it then shows nothing more.
bool macro_run_reported();

// Where the lines a macro prints go (tests); by default nowhere.
using macro_print_sink = void (*)(const char* line);
void macro_set_print_sink(macro_print_sink sink);

// The output windows ("ZMLtxtout") of the compiler and the variable lists: a read-only
// editor in an MDI child, owned by a macro window.
HWND macro_output_window_create(const char* title);
HWND macro_output_editor(HWND window);
void macro_output_set_owner(HWND window, HWND owner);
void macro_output_append(HWND window, const char* text);

extern "C" {
LRESULT CALLBACK ZMLtxtproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
int32_t ZMLerrproc(int16_t type, int32_t, int16_t line, int32_t, const char* text);
int32_t ZMLimplproc(int32_t);
int32_t ZMLcallback(int32_t code);
}

// The routine a macro calls in place of a registered function, asked before the
// function's own library: the interface answers for the functions that take or give a
// selection list (their handles); null for every other function.
extern question<void*, const char*, const char*, int32_t> macro_function_resolver;
// Ends the macro engine at the program's end.
void macro_engine_shutdown();
