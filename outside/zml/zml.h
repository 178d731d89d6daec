// The ZML macro engine: the part of its interface that its callers bind by export
// ordinal. Callers look the entries up by ordinal (zml_ordinal_exports) and call them
// through the pointer types below.
#pragma once
#include <cstdint>

// Type codes of constants, record members and prototypes. As an argument code, a
// basic code is the address of such a variable and the code plus ZML_BY_VALUE the
// value itself; the type id of a registered record type (ZmlDefineType's answer) is
// the address of a record variable of that type, which the compiler holds a macro to,
// while ZML_RECORD takes any variable (the function then checks its room through
// ZmlAddressRoom). Every address a function is given is that of a macro's variable
// with room for what the code says, or the call fails.
enum : int32_t {
    ZML_SHORT = 0x80,   // 16-bit integer
    ZML_LONG = 0x81,    // 32-bit integer
    ZML_FLOAT = 0x82,
    ZML_DOUBLE = 0x83,
    ZML_STRING_VAR = 4,  // a string variable of the macro, filled through the engine
    ZML_VOID = 5,        // no result
    ZML_CHARS = 6,       // character array of a record (its length in the member's dim)
    ZML_RECORD = 13,     // the address of a record variable
    ZML_BY_VALUE = 0x100,
    ZML_TEXT = 0x104,  // the address of a NUL-terminated text
};

// The export ordinals of the registration entries.
enum : uint16_t {
    ZML_ORD_DEFINE_FUNCTION = 102,
    ZML_ORD_DEFINE_TYPE = 134,
    ZML_ORD_DEFINE_CONSTANT = 148,
};

// One member of a record type as the engine takes it: packed, 147 bytes.
#pragma pack(push, 1)
struct ZML_MEMBER {
    char name[141];  // NUL-terminated ASCII
    int16_t type;    // a basic code, ZML_CHARS, or the type id of a registered record type
    int16_t dim;     // length of a character array, else 0
    int16_t zero;    // always 0
};
#pragma pack(pop)
static_assert(sizeof(ZML_MEMBER) == 147);

// Ordinal 148: defines a named constant. `type` is ZML_LONG or ZML_SHORT, `kind` the
// number 2 (a constant held by the caller), `value` the address of the value, which
// stays valid while the caller is loaded. Returns 0.
typedef int32_t (*ZmlDefineConstantProc)(uint32_t engine, const char* name, int32_t type, int32_t kind,
                                         const void* value);
// Ordinal 134: defines a record type from `count` members. The engine copies what it
// keeps. Returns the type id that later members of this type carry.
typedef int32_t (*ZmlDefineTypeProc)(uint32_t engine, const char* name, int32_t count, const ZML_MEMBER* members);
// Ordinal 102: defines a function macros may call: `types` holds the result's code and
// one per argument (1 + arg_count codes); the function is export `ordinal` of the
// library file `library`. The engine copies what it keeps. Returns 0.
typedef int32_t (*ZmlDefineFunctionProc)(uint32_t engine, const char* name, int32_t arg_count, const int32_t* types,
                                         const char* library, int32_t ordinal);

extern "C" {
int32_t ZmlDefineConstant(uint32_t engine, const char* name, int32_t type, int32_t kind, const void* value);
int32_t ZmlDefineType(uint32_t engine, const char* name, int32_t count, const ZML_MEMBER* members);
int32_t ZmlDefineFunction(uint32_t engine, const char* name, int32_t arg_count, const int32_t* types,
                          const char* library, int32_t ordinal);
}

// ---- Compiling and running -------------------------------------------------
// The entries the macro host binds by ordinal. A handle names an engine, a context
// one run of a compiled macro. Every entry answers 0 for success, else an error
// number whose text ZmlErrorText gives.

// Results and callback codes the host tests.
enum : int32_t {
    ZML_STOPPED = -1005,    // the run was stopped through the callback
    ZML_SUSPENDED = -1083,  // an error number: the run is suspended
    ZML_BREAK = -1100,      // callback code: stopped at this statement (breakpoint)
};

enum : uint16_t {
    ZML_ORD_CREATE = 52,
    ZML_ORD_DESTROY = 53,
    ZML_ORD_CREATE_CONTEXT = 54,
    ZML_ORD_DESTROY_CONTEXT = 56,
    ZML_ORD_SET_FOLDER = 57,
    ZML_ORD_SET_CALLBACK = 62,
    ZML_ORD_RUN = 65,
    ZML_ORD_MODULE_NAME = 68,
    ZML_ORD_COMPILE = 73,
    ZML_ORD_ERROR_INFO = 76,
    ZML_ORD_POSITION = 77,
    ZML_ORD_PROC_NAME = 78,
    ZML_ORD_ATTACH_FRAME = 81,
    ZML_ORD_CURRENT_CONTEXT = 87,
    ZML_ORD_ATTACH_WINDOW = 89,
    ZML_ORD_ERROR_TEXT = 92,
    ZML_ORD_VARIABLES = 93,
    ZML_ORD_CONTINUE = 97,
    ZML_ORD_COPY_STRING = 98,
    ZML_ORD_BREAKPOINT = 141,
    ZML_ORD_SET_OPTION = 155,
    ZML_ORD_SET_LIMITS = 156,
    ZML_ORD_ABORT = 157,
    ZML_ORD_SET_OUTPUT = 158,
    ZML_ORD_SET_RESOLVER = 159,
    ZML_ORD_SET_INTERRUPT = 160,
};

// The run-time callback: code 0 for a periodic call, ZML_BREAK at a breakpoint.
// Answers 0 to go on or ZML_STOPPED to stop the run.
typedef int32_t (*ZmlCallbackProc)(int32_t code);
// A compiler report: type 30 error, 20 warning; the line; the text.
typedef int32_t (*ZmlErrProc)(int16_t type, int32_t unused1, int16_t line, int32_t unused2, const char* text);
typedef int32_t (*ZmlImplProc)(int32_t value);
// A line of output of the print statement.
typedef void (*ZmlOutputProc)(const char* line, void* user);
// The host's interrupt check (ZmlSetInterrupt): answers 0 to go on, anything else to stop
// the run, which then fails with error 1007 ("Run interrupted") at the statement reached.
typedef int32_t (*ZmlInterruptProc)(void* user);
// Finds the code a registered function runs, before the engine looks for it in its
// library: a host that passes some values in another form than the function takes them
// answers with its own routine of the prototype's form; null leaves it to the library.
typedef void* (*ZmlResolveProc)(const char* library, const char* name, int32_t ordinal);
// One variable of ZmlVariables: name, type and value as texts.
typedef void (*ZmlVariableProc)(const char* name, const char* type, const char* value, void* user);

// Position of a run (ordinal 77), 28 bytes: the module reference and the line.
#pragma pack(push, 1)
struct ZML_POSITION {
    uint32_t module;
    uint16_t procedure;
    uint16_t line;
    uint16_t file;
    uint8_t unused[18];
};
// The last failure of a run (ordinal 76), 14 bytes.
struct ZML_ERROR_INFO {
    uint32_t module;
    uint16_t procedure;
    uint16_t line;
    int16_t error;
    uint8_t unused[4];
};
// A breakpoint (ordinal 141), 8 bytes.
struct ZML_BREAKPOINT {
    uint32_t module;
    uint16_t line;
    uint16_t unused;
};
#pragma pack(pop)
static_assert(sizeof(ZML_POSITION) == 28);
static_assert(sizeof(ZML_ERROR_INFO) == 14);
static_assert(sizeof(ZML_BREAKPOINT) == 8);

extern "C" {
int32_t ZmlCreate(uint32_t* handle, void* frame);
int32_t ZmlDestroy(uint32_t handle);
int32_t ZmlSetOption(uint32_t handle, int32_t option);
int32_t ZmlSetFolder(uint32_t handle, const char* folder);
// Compiles `source` into `compiled`; reports go to `err` during the call.
int32_t ZmlCompile(uint32_t handle, const char* source, const char* compiled, ZmlErrProc err, ZmlImplProc impl,
                   int32_t, int32_t);
int32_t ZmlCreateContext(uint32_t handle, uint32_t* context);
int32_t ZmlAttachWindow(uint32_t context, int16_t window);
int32_t ZmlAttachFrame(uint32_t context, void* frame);
// Installs the callback, called every `frequency` statements; null and 0 remove it.
int32_t ZmlSetCallback(uint32_t handle, ZmlCallbackProc callback, int32_t frequency);
// Runs a compiled macro to its end: 0, ZML_STOPPED, or an error number.
int32_t ZmlRun(uint32_t context, const char* compiled, const char* arguments);
int32_t ZmlErrorInfo(uint32_t context, ZML_ERROR_INFO* info, int32_t size);
int32_t ZmlContinue(uint32_t context, int32_t how);
int32_t ZmlDestroyContext(uint32_t context);
int32_t ZmlCurrentContext(uint32_t* context);
int32_t ZmlPosition(uint32_t context, ZML_POSITION* position, int32_t size);
// The names of a procedure and of a module (the source file), into 128 characters.
int32_t ZmlProcedureName(uint32_t handle, uint32_t module, int32_t procedure, char* name);
int32_t ZmlModuleName(uint32_t handle, uint32_t module, char* name);
int32_t ZmlErrorText(int32_t error, char* text, int32_t size);
// The variables of the running macro: scope 0 the globals, 1 the running
// procedure's locals; one call of `each` per variable (a record: one per member).
int32_t ZmlVariables(uint32_t context, int32_t scope, ZmlVariableProc each, void* user);
// Fills the string variable a registered function was given as an argument of code 4.
int32_t ZmlCopyString(uint32_t target, const char* text);
// Sets (op 0) or clears (op 1) breakpoint `slot` (0-19).
int32_t ZmlBreakpoint(int32_t slot, const ZML_BREAKPOINT* where, int32_t size, int32_t op);
// Limits of every later run: statements (0 none) and milliseconds (0 none). A run that
// reaches one fails with error 1004 ("Statement limit reached") or 1006 ("Time limit
// reached") at the statement it was about to run.
int32_t ZmlSetLimits(uint32_t handle, uint32_t max_statements, uint32_t max_millis);
// Stops the run of `context` at its next statement; callable from any thread.
int32_t ZmlAbort(uint32_t context);
// Where the print statement's lines go (null: nowhere).
int32_t ZmlSetOutput(uint32_t handle, ZmlOutputProc output, void* user);
// Installs the host's interrupt check, called with `user` once every `every` statements
// of every run of the engine (null and 0 remove it). It stands apart from the callback
// of ZmlSetCallback, which the debugger sets and takes away around its own runs, so a
// host can keep one check (for Esc, say) installed for all runs.
int32_t ZmlSetInterrupt(uint32_t handle, ZmlInterruptProc check, void* user, int32_t every);
// Installs the host's resolver of registered functions (null removes it); functions
// already bound in a run keep their code.
int32_t ZmlSetResolver(uint32_t handle, ZmlResolveProc resolve);
// For a registered function that was given the address of a macro's variable: the bytes
// from `address` to the end of that variable (an array's last element) in the innermost
// run on this thread; -1 when no macro runs or the address is not inside a variable of
// it, as for a caller that is no macro.
int64_t ZmlAddressRoom(const void* address);
}
