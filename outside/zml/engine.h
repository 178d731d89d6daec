// The engine's insides: engines, run contexts and the interpreter, as the exported
// entries (exports.cpp) and the tests use them.
#pragma once
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "program.h"
#include "zml/zml.h"

namespace zml {

// Error numbers of runs, with their texts in error_text().
enum : int32_t {
    ERR_STOPPED = ZML_STOPPED,
    ERR_SUSPENDED = ZML_SUSPENDED,
    ERR_BREAK = ZML_BREAK,
    ERR_NO_MEMORY = 1000,
    ERR_DIVIDE = 1001,
    ERR_INDEX = 1002,
    ERR_DEPTH = 1003,
    ERR_STEPS = 1004,
    ERR_UNBOUND = 1005,
    ERR_TIME = 1006,
    ERR_INTERRUPTED = 1007,
    ERR_ROOM = 1008,
    ERR_PROTOTYPE = 1009,
    ERR_READ = 1010,
    ERR_NOT_ZMX = 1011,
    ERR_VERSION = 1012,
    ERR_DAMAGED = 1013,
    ERR_CONTEXT = 1014,
    ERR_NESTED = 1015,
    ERR_NOTHING = 1016,
    ERR_HANDLE = 1017,
};

// The deepest nesting of calls of subs and functions in one run.
constexpr int kMaxCallDepth = 256;
// The deepest nesting of runs (a macro running a macro).
constexpr int kMaxRunDepth = 16;

const char* error_text(int32_t code);

// A number as str$ and print show it: a whole number below 1e21 in all its digits, any
// other in the fewest significant digits that read back as the same number.
std::string number_text(double d);
// The same for a float variable's value.
std::string number_text(float f);

using NativeResolver = void* (*)(const Native& f);

struct Engine {
    uint32_t handle = 0;
    std::string folder;  // where includes and macros are looked for
    ZmlCallbackProc callback = nullptr;
    int32_t frequency = 0;
    uint64_t max_statements = 0;  // 0: no limit
    uint32_t max_millis = 0;      // 0: no limit
    ZmlOutputProc output = nullptr;
    void* output_user = nullptr;
    ZmlInterruptProc interrupt = nullptr;  // the host's check, every interrupt_every statements
    void* interrupt_user = nullptr;
    int32_t interrupt_every = 0;
    NativeResolver resolver = nullptr;  // finds registered functions; null: by library
    ZmlResolveProc host_resolve = nullptr;  // the host's resolver, asked before the library
};

struct Cell {
    union {
        int64_t i;
        double d;
    };
};

struct Frame {
    int32_t proc;
    uint32_t return_pc;
    uint32_t locals;   // start in the context's locals
    uint32_t strings;  // start in the context's local strings
};

struct NativeBinding;

// An aligned copy of a variable a registered function was given in its place.
struct Bounce {
    const uint8_t* data;
    size_t size;
};

struct Context {
    Context();
    ~Context();  // where a native binding is a complete type
    Engine* engine = nullptr;
    uint32_t handle = 0;
    uint32_t module = 0;  // the module reference of the program loaded
    std::shared_ptr<Program> program;
    std::vector<uint8_t> globals;
    std::vector<std::string> global_strings;
    std::vector<uint8_t> locals;
    std::vector<std::string> local_strings;
    std::vector<Frame> frames;
    std::vector<Cell> numbers;
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<NativeBinding>> natives;
    std::vector<std::string*> string_targets;  // string variables a function may fill
    std::vector<Bounce> bounces;                // the copies of the call under way
    std::vector<std::vector<char>> buffers;     // text arguments
    // Where the run is.
    uint32_t pc = 0;
    uint16_t line = 0, file = 0;
    // The last failure.
    int32_t error = 0;
    uint16_t error_line = 0;
    int32_t error_proc = 0;
    uint32_t error_module = 0;
    std::atomic<bool> abort{false};
    uint64_t statements = 0;
    int64_t countdown = 0;
    uint64_t started_ms = 0;
    bool running = false;
    int16_t window = 0;
    void* frame_window = nullptr;
};

Engine* find_engine(uint32_t handle);
Context* find_context(uint32_t handle);
uint32_t create_engine();
void destroy_engine(uint32_t handle);
uint32_t create_context(Engine* e);
void destroy_context(uint32_t handle);

// Loads a .zmx file into the context: 0 or an error number.
int32_t load(Context& c, const std::string& path);
// Runs the loaded program from its start: 0, ERR_STOPPED or an error number.
int32_t execute(Context& c);
// Loads and runs `program` directly (the tests and the benchmark).
int32_t execute(Context& c, std::shared_ptr<Program> program);

// The context of the innermost running macro on this thread, or null.
Context* current_context();

// The bytes from `address` to the end of the numeric or record variable of `c` that
// holds it (an array's last element), among the globals and the locals of every frame;
// -1 when no variable holds it.
int64_t address_room(const Context& c, const void* address);

// The breakpoints of the process: slot, module, line.
struct Breakpoint {
    uint32_t module;
    uint16_t line;
};
bool set_breakpoint(uint32_t slot, uint32_t module, uint16_t line);
bool clear_breakpoint(uint32_t slot);

// One variable as the debugger shows it.
struct VariableView {
    std::string name;
    std::string type;
    std::string value;
};
// The globals (scope 0) or the locals of the running procedure (scope 1).
std::vector<VariableView> variables(const Context& c, int scope);

// Compiles a source file to a .zmx file; reports go to `report` ("" when fine).
int32_t compile_file(Engine& e, const std::string& source, const std::string& compiled,
                     const std::function<void(int type, int line, const std::string& text)>& report);

}  // namespace zml
