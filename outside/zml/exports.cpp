// The engine's entries by ordinal: engines, compiling, run contexts, runs, errors,
// positions, variables and breakpoints.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "compiler.h"
#include "engine.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "kr/modules.h"
#include "kr/paths.h"
#include "registry.h"
#include "zml/zml.h"

namespace zml {

namespace {

// Each engine is owned here under its handle. The map holds pointers, so an Engine keeps its
// address while others come and go, which matters because contexts store a plain Engine*. As a
// local static, the map is built at the first call, whatever the order of static initialization.
std::map<uint32_t, std::unique_ptr<Engine>>& engines() {
    static std::map<uint32_t, std::unique_ptr<Engine>> all;
    return all;
}
std::map<uint32_t, std::unique_ptr<Context>>& contexts() {
    static std::map<uint32_t, std::unique_ptr<Context>> all;
    return all;
}
// Programs by module reference, for names asked after a run.
std::map<uint32_t, std::shared_ptr<Program>>& modules() {
    // A program is shared between this table and the context that loaded it. Erasing an entry
    // therefore only ends the lookup of names by that module reference; the context's own pointer
    // still keeps the program alive.
    static std::map<uint32_t, std::shared_ptr<Program>> all;
    return all;
}
// Counting starts at 1 so that 0 can mean none: load() takes module 0 as nothing loaded yet, and
// ZmlCurrentContext hands out 0 when no macro runs.
uint32_t g_next_engine = 1;
uint32_t g_next_context = 1;
uint32_t g_next_module = 1;

constexpr size_t kBreakpointSlots = 20;
Breakpoint g_slots[kBreakpointSlots];

// A file's bytes through the file layer's path rules; false when it cannot be read.
bool read_file(const std::string& path, std::string& out) {
    const std::string native = kr::path_native(path);
    if (native.empty()) return false;
    // Binary mode matters because compiled images pass through here too: on Windows, text mode
    // would alter line ends and stop at a Ctrl-Z byte.
    std::ifstream f(native, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    if (f.bad()) return false;
    // The result is assigned only at the end, so a failed read leaves the caller's string as it
    // was. An empty file counts as read and gives an empty string.
    out = s.str();
    return true;
}

// Keeps the trailing separator, so a name can be appended directly: "lib/a.inc" gives "lib/". A
// path without a separator gives "", and the appended name then stands alone.
std::string folder_of(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? "" : path.substr(0, at + 1);
}

}  // namespace

// The packed list of the breakpoints in force, derived from g_slots. Change the slots and rebuild;
// an entry added here directly is lost at the next rebuild.
std::vector<Breakpoint>& breakpoint_table() {
    static std::vector<Breakpoint> table;
    return table;
}

namespace {
// Copies the used slots in slot order, so with slots 0 and 7 set the table has two entries. The
// same place held in two slots appears twice, and clearing one slot leaves the other in force.
void rebuild_breakpoints() {
    std::vector<Breakpoint>& t = breakpoint_table();
    t.clear();
    for (const Breakpoint& b : g_slots)
        if (b.line) t.push_back(b);
}
}  // namespace

bool set_breakpoint(uint32_t slot, uint32_t module, uint16_t line) {
    if (slot >= kBreakpointSlots || line == 0) return false;
    g_slots[slot] = {module, line};
    rebuild_breakpoints();
    return true;
}

// Clearing a slot that is already free succeeds too; only a slot number out of range fails.
bool clear_breakpoint(uint32_t slot) {
    if (slot >= kBreakpointSlots) return false;
    g_slots[slot] = {0, 0};
    rebuild_breakpoints();
    return true;
}

// The pointer is lent, not owned, and is good only until the engine is destroyed. An unknown
// handle gives null, and the exported entries turn that into ERR_HANDLE.
Engine* find_engine(uint32_t handle) {
    auto it = engines().find(handle);
    return it == engines().end() ? nullptr : it->second.get();
}

Context* find_context(uint32_t handle) {
    auto it = contexts().find(handle);
    return it == contexts().end() ? nullptr : it->second.get();
}

uint32_t create_engine() {
    auto e = std::make_unique<Engine>();
    e->handle = g_next_engine++;
    // The handle is copied out before the move, since e is null afterwards.
    const uint32_t h = e->handle;
    engines()[h] = std::move(e);
    return h;
}

void destroy_engine(uint32_t handle) {
    for (auto it = contexts().begin(); it != contexts().end();)
        if (it->second->engine && it->second->engine->handle == handle && !it->second->running) {
            // The module reference goes with its context, so names can no longer be asked for it.
            // For a context that never loaded anything the reference is 0, which has no entry, and
            // the erase does nothing.
            modules().erase(it->second->module);
            it = contexts().erase(it);
        } else {
            ++it;
        }
    engines().erase(handle);
    forget(handle);
}

// The context borrows the engine through a plain pointer and does not keep it alive. It starts
// without a program; load() supplies one.
uint32_t create_context(Engine* e) {
    auto c = std::make_unique<Context>();
    c->engine = e;
    c->handle = g_next_context++;
    const uint32_t h = c->handle;
    contexts()[h] = std::move(c);
    return h;
}

// An unknown or running context is passed over silently. ZmlDestroyContext tests the same
// conditions first so that it can report them.
void destroy_context(uint32_t handle) {
    Context* c = find_context(handle);
    if (!c || c->running) return;
    modules().erase(c->module);
    contexts().erase(handle);
}

int32_t load(Context& c, const std::string& path) {
    std::string bytes;
    if (!read_file(path, bytes)) return ERR_READ;
    // The image is read into a new Program, and the context is touched only once that has
    // succeeded. After a failed load the context still has its earlier program and module
    // reference.
    auto p = std::make_shared<Program>();
    std::string why;
    switch (zmx_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), *p, why)) {
        case ZMX_OK: break;
        case ZMX_NOT_ZMX: return ERR_NOT_ZMX;
        case ZMX_VERSION: return ERR_VERSION;
        default: return ERR_DAMAGED;
    }
    // Each successful load takes a new reference, even for the same file, and retires the old one.
    // A reference kept from before the load no longer finds a name, and a breakpoint set with it
    // still holds the old number.
    if (c.module) modules().erase(c.module);
    c.module = g_next_module++;
    modules()[c.module] = p;
    c.program = p;
    return 0;
}

// Reads, compiles, reports and then writes. ERR_READ stands for an unreadable source as well as
// for an output that cannot be written, and ERR_DAMAGED for a source with an error; the reports
// tell the cases apart.
int32_t compile_file(Engine& e, const std::string& source, const std::string& compiled,
                     const std::function<void(int type, int line, const std::string& text)>& report) {
    std::string text;
    if (!read_file(source, text)) {
        report(30, 0, "cannot read " + source);
        return ERR_READ;
    }
    // Includes are looked for beside the file that names them, then in the macro
    // folder, then in the program folder.
    IncludeReader reader = [&](const std::string& name, const std::string& from, std::string& out,
                               std::string& resolved) {
        std::vector<std::string> tries;
        if (kr::path_is_absolute(name)) {
            // An absolute name is tried as it stands, with no fallback to the other folders.
            tries.push_back(name);
        } else {
            tries.push_back(folder_of(from) + name);
            // Without this test an unset folder would turn "b.inc" into "/b.inc", a path from the
            // root.
            if (!e.folder.empty()) tries.push_back(e.folder + "/" + name);
            tries.push_back(kr::program_dir() + "/" + name);
        }
        for (const std::string& t : tries)
            if (read_file(t, out)) {
                // The full path tells the compiler which file was really opened, since the same
                // name can lead to different files depending on the including file. The main
                // source gets its identity from path_full as well, so both kinds are named alike.
                resolved = kr::path_full(t);
                return true;
            }
        return false;
    };
    CompileResult r = compile(text, source, registry(e.handle), reader, kr::path_full(source));
    // Reported before r.ok is looked at, because a successful compile may still carry warnings.
    for (const Diagnostic& d : r.diagnostics)
        report(d.warning ? 20 : 30, static_cast<int>(d.line), format_diagnostic(d, r.program.files));
    if (!r.ok) return ERR_DAMAGED;
    // Reached only when the source compiled, so an error in the source leaves an earlier compiled
    // file untouched.
    const std::vector<uint8_t> image = zmx_write(r.program);
    if (!kr::rewrite_file(compiled.c_str(), image.data(), image.size())) {
        report(30, 0, "cannot write " + compiled);
        return ERR_READ;
    }
    return 0;
}

// ---- variables for the debugger --------------------------------------------
namespace {

// Formats one numeric value from raw storage. The bytes are copied into a typed variable because a
// variable's place need not be aligned for its type. Any type not listed is read as an eight-byte
// double, so callers must sort out strings, records and char arrays first.
std::string show_number(const uint8_t* at, uint8_t vt) {
    char b[40];
    switch (vt) {
        case VT_SHORT: { int16_t v; std::memcpy(&v, at, 2); std::snprintf(b, sizeof b, "%d", v); break; }
        case VT_LONG: { int32_t v; std::memcpy(&v, at, 4); std::snprintf(b, sizeof b, "%d", v); break; }
        // Kept as a float to reach the float overload: widened to double, 0.1f would show as
        // 0.10000000149011612 instead of 0.1.
        case VT_FLOAT: { float v; std::memcpy(&v, at, 4); return number_text(v); }
        default: { double v; std::memcpy(&v, at, 8); return number_text(v); }
    }
    return b;
}

const char* vt_name(uint8_t vt) {
    // Indexed by the VT_ value, so the order must match those constants, and a new type needs its
    // name here at the same position.
    static const char* const n[] = {"short", "long", "float", "double", "string", "record", "char"};
    return vt <= VT_CHARS ? n[vt] : "?";
}

// Adds one row per plain member and descends into nested records, which get no row of their own.
// The prefix grows on the way down: member x of record member pos in variable r is listed as
// "r.pos.x". Offsets count from the start of the enclosing record, so the base address moves along
// with each descent.
void show_record(const Program& p, int32_t rec, const uint8_t* at, const std::string& prefix,
                 std::vector<VariableView>& out) {
    for (const Member& m : p.records[rec].members) {
        const std::string name = prefix + "." + m.name;
        if (m.vt == VT_RECORD) {
            show_record(p, m.record, at + m.offset, name, out);
        } else if (m.vt == VT_CHARS) {
            const char* s = reinterpret_cast<const char*>(at + m.offset);
            // A char array filled to its last byte has no terminator, so the length is bounded by
            // the member's size: char[4] holding "abcd" shows all four characters.
            out.push_back({name, "char[" + std::to_string(m.size) + "]", "\"" + std::string(s, strnlen(s, m.size)) + "\""});
        } else {
            out.push_back({name, vt_name(m.vt), show_number(at + m.offset, m.vt)});
        }
    }
}

}  // namespace

// Picks the storage for the scope, then walks the program's variable list and turns each match
// into one or more rows. The list is empty when there is no program or no storage to read from.
std::vector<VariableView> variables(const Context& c, int scope) {
    std::vector<VariableView> out;
    if (!c.program) return out;
    const Program& p = *c.program;
    const uint8_t* bytes = nullptr;
    const std::string* strings = nullptr;
    // Stays -1 for globals, so the filter below accepts a global only if its own proc is -1.
    int proc = -1;
    if (scope == SCOPE_GLOBAL) {
        bytes = c.globals.data();
        strings = c.global_strings.data();
        // load() replaces the program without resizing the globals, so until a run has set them up
        // they may be too small for the new program's offsets.
        if (c.globals.size() < p.globals_size || c.global_strings.size() < p.global_strings) return out;
    } else {
        // Locals are shown only with at least two frames, that is, when something has been called
        // from the bottom frame.
        if (c.frames.size() < 2) return out;
        const Frame& f = c.frames.back();
        proc = f.proc;
        bytes = c.locals.data() + f.locals;
        strings = c.local_strings.data() + f.strings;
    }
    for (const Variable& v : p.variables) {
        if (v.scope != scope || v.proc != proc || v.name.empty() || v.name[0] == '#') continue;
        // A count of 0 marks a plain variable, which still has one element. An array of count 1 is
        // therefore shown as "a(0)", and a plain variable as "a".
        const uint32_t n = v.count ? v.count : 1;
        // Long arrays are cut after 1000 elements to keep the list bounded.
        for (uint32_t k = 0; k < n && k < 1000; ++k) {
            const std::string name = v.count ? v.name + "(" + std::to_string(k) + ")" : v.name;
            if (v.vt == VT_STRING) {
                // String offsets count whole strings, while the other offsets count bytes. With k
                // = 2, a string array at offset 4 reads strings[6], but an array of four-byte
                // elements at offset 16 reads from byte 24.
                out.push_back({name, "string", "\"" + strings[v.offset + k] + "\""});
            } else if (v.vt == VT_RECORD) {
                show_record(p, v.record, bytes + v.offset + k * v.elem_size, name, out);
            } else {
                out.push_back({name, vt_name(v.vt), show_number(bytes + v.offset + k * v.elem_size, v.vt)});
            }
        }
    }
    return out;
}

}  // namespace zml

using namespace zml;

namespace {

// Copies as much as fits and always ends it with a zero byte: ten characters into a buffer of 8
// leave the first seven. A null buffer or a size of 0 is left alone.
void copy_out(char* buffer, size_t size, const std::string& text) {
    if (!buffer || size == 0) return;
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

extern "C" int32_t ZmlCreate(uint32_t* handle, void*) {
    // Tested before anything is created; otherwise an engine would remain whose handle nobody
    // knows.
    if (!handle) return ERR_HANDLE;
    *handle = create_engine();
    return 0;
}

extern "C" int32_t ZmlDestroy(uint32_t handle) {
    if (!find_engine(handle)) return ERR_HANDLE;
    destroy_engine(handle);
    return 0;
}

// The one option there is (1, set by the host once) changes nothing here.
extern "C" int32_t ZmlSetOption(uint32_t handle, int32_t) { return find_engine(handle) ? 0 : ERR_HANDLE; }

extern "C" int32_t ZmlSetFolder(uint32_t handle, const char* folder) {
    Engine* e = find_engine(handle);
    if (!e) return ERR_HANDLE;
    // Null clears the folder, and includes are then not looked for there.
    e->folder = folder ? folder : "";
    return 0;
}

extern "C" int32_t ZmlCompile(uint32_t handle, const char* source, const char* compiled, ZmlErrProc err, ZmlImplProc,
                              int32_t, int32_t) {
    Engine* e = find_engine(handle);
    if (!e) return ERR_HANDLE;
    // Null must be caught here because both arguments become std::string in the call below, which
    // a null pointer does not allow.
    if (!source || !compiled || !*source || !*compiled) return ERR_READ;
    return compile_file(*e, source, compiled, [&](int type, int line, const std::string& text) {
        if (err) err(static_cast<int16_t>(type), 0, static_cast<int16_t>(line), 0, text.c_str());
    });
}

extern "C" int32_t ZmlCreateContext(uint32_t handle, uint32_t* context) {
    Engine* e = find_engine(handle);
    if (!e) return ERR_HANDLE;
    if (!context) return ERR_CONTEXT;
    *context = create_context(e);
    return 0;
}

extern "C" int32_t ZmlAttachWindow(uint32_t context, int16_t window) {
    Context* c = find_context(context);
    if (!c) return ERR_CONTEXT;
    c->window = window;
    return 0;
}

extern "C" int32_t ZmlAttachFrame(uint32_t context, void* frame) {
    Context* c = find_context(context);
    if (!c) return ERR_CONTEXT;
    c->frame_window = frame;
    return 0;
}

extern "C" int32_t ZmlSetCallback(uint32_t handle, ZmlCallbackProc callback, int32_t frequency) {
    Engine* e = find_engine(handle);
    if (!e) return ERR_HANDLE;
    // A callback needs a positive frequency. A null callback switches the calls off, whatever
    // frequency comes with it.
    if (callback && frequency <= 0) return ERR_NOTHING;
    e->callback = callback;
    e->frequency = callback ? frequency : 0;
    return 0;
}

extern "C" int32_t ZmlRun(uint32_t context, const char* compiled, const char*) {
    Context* c = find_context(context);
    // A running context is refused, since loading would swap the program out from under the run.
    if (!c || c->running) return ERR_CONTEXT;
    if (!compiled) return ERR_READ;
    int32_t r = load(*c, compiled);
    if (r) {
        // Nothing ran, so there is no place of a failure to tell: the result says it all.
        c->error = 0;
        return r;
    }
    return execute(*c);
}

extern "C" int32_t ZmlErrorInfo(uint32_t context, ZML_ERROR_INFO* info, int32_t size) {
    Context* c = find_context(context);
    // The caller passes the size of its own structure; a smaller one is refused because the memset
    // below clears the whole of ZML_ERROR_INFO.
    if (!c || !info || size < static_cast<int32_t>(sizeof(ZML_ERROR_INFO))) return ERR_CONTEXT;
    if (c->error == 0) return ERR_NOTHING;
    std::memset(info, 0, sizeof *info);
    info->module = c->error_module;
    info->procedure = static_cast<uint16_t>(c->error_proc);
    info->line = c->error_line;
    info->error = static_cast<int16_t>(c->error);
    return 0;
}

// Runs are never suspended, so there is nothing to continue.
extern "C" int32_t ZmlContinue(uint32_t context, int32_t) { return find_context(context) ? ERR_NOTHING : ERR_CONTEXT; }

extern "C" int32_t ZmlDestroyContext(uint32_t context) {
    Context* c = find_context(context);
    if (!c || c->running) return ERR_CONTEXT;
    destroy_context(context);
    return 0;
}

// With no macro running on this thread, the output is set to 0 and ERR_CONTEXT is returned, so
// either can be tested.
extern "C" int32_t ZmlCurrentContext(uint32_t* context) {
    Context* c = current_context();
    if (!context) return ERR_CONTEXT;
    *context = c ? c->handle : 0;
    return c ? 0 : ERR_CONTEXT;
}

// Tells where the run stands now, while ZmlErrorInfo tells where the last failure was. With no
// frames the procedure is given as 0.
extern "C" int32_t ZmlPosition(uint32_t context, ZML_POSITION* position, int32_t size) {
    Context* c = find_context(context);
    if (!c || !position || size < static_cast<int32_t>(sizeof(ZML_POSITION))) return ERR_CONTEXT;
    std::memset(position, 0, sizeof *position);
    position->module = c->module;
    position->procedure = static_cast<uint16_t>(c->frames.empty() ? 0 : c->frames.back().proc);
    position->line = c->line;
    position->file = c->file;
    return 0;
}

// The name buffer must have room for 128 bytes; longer names are cut to 127 characters. The engine
// handle is not needed, as module references are counted across all engines. On failure the buffer
// gets an empty string.
extern "C" int32_t ZmlProcedureName(uint32_t handle, uint32_t module, int32_t procedure, char* name) {
    (void)handle;
    auto it = modules().find(module);
    if (it == modules().end() || procedure < 0 || static_cast<size_t>(procedure) >= it->second->procs.size()) {
        copy_out(name, 128, "");
        return ERR_NOTHING;
    }
    copy_out(name, 128, it->second->procs[procedure].name);
    return 0;
}

extern "C" int32_t ZmlModuleName(uint32_t handle, uint32_t module, char* name) {
    (void)handle;
    auto it = modules().find(module);
    if (it == modules().end() || it->second->files.empty()) {
        copy_out(name, 128, "");
        return ERR_NOTHING;
    }
    std::string n = it->second->files[0];
    const size_t slash = n.find_last_of("/\\");
    if (slash != std::string::npos) n = n.substr(slash + 1);
    copy_out(name, 128, n);
    return 0;
}

extern "C" int32_t ZmlErrorText(int32_t error, char* text, int32_t size) {
    // A negative size must stop here: cast to size_t it would become a huge length, and copy_out
    // would no longer protect the buffer.
    if (size <= 0) return ERR_NOTHING;
    copy_out(text, static_cast<size_t>(size), error_text(error));
    return 0;
}

extern "C" int32_t ZmlVariables(uint32_t context, int32_t scope, ZmlVariableProc each, void* user) {
    Context* c = find_context(context);
    if (!c || !each || (scope != 0 && scope != 1)) return ERR_CONTEXT;
    // The strings belong to a temporary list that ends with the loop, so the host must copy what
    // it wants to keep.
    for (const VariableView& v : variables(*c, scope)) each(v.name.c_str(), v.type.c_str(), v.value.c_str(), user);
    return 0;
}

extern "C" int32_t ZmlCopyString(uint32_t target, const char* text) {
    Context* c = current_context();
    // Targets count from 1, so target 1 is string_targets[0] and 0 is never valid. The list is
    // that of the macro running on this thread; outside a run there is nothing to fill.
    if (!c || target == 0 || target > c->string_targets.size()) return ERR_CONTEXT;
    *c->string_targets[target - 1] = text ? text : "";
    return 0;
}

extern "C" int32_t ZmlBreakpoint(int32_t slot, const ZML_BREAKPOINT* where, int32_t size, int32_t op) {
    if (slot < 0 || static_cast<size_t>(slot) >= kBreakpointSlots) return ERR_NOTHING;
    // Clearing needs only the slot, so it comes before the checks of where and size, which may
    // then be null and 0.
    if (op == 1) return clear_breakpoint(static_cast<uint32_t>(slot)) ? 0 : ERR_NOTHING;
    if (op != 0 || !where || size < static_cast<int32_t>(sizeof(ZML_BREAKPOINT))) return ERR_NOTHING;
    return set_breakpoint(static_cast<uint32_t>(slot), where->module, where->line) ? 0 : ERR_NOTHING;
}

// Both limits are replaced together; to change one, pass the other's present value again. 0 lifts
// a limit.
extern "C" int32_t ZmlSetLimits(uint32_t handle, uint32_t max_statements, uint32_t max_millis) {
    Engine* e = find_engine(handle);
    if (!e) return ERR_HANDLE;
    e->max_statements = max_statements;
    e->max_millis = max_millis;
    return 0;
}

extern "C" int32_t ZmlAbort(uint32_t context) {
    Context* c = find_context(context);
    if (!c) return ERR_CONTEXT;
    // Only raises the flag and returns without waiting, so the run may still be going on
    // afterwards.
    c->abort.store(true);
    return 0;
}

extern "C" int32_t ZmlSetOutput(uint32_t handle, ZmlOutputProc output, void* user) {
    Engine* e = find_engine(handle);
    if (!e) return ERR_HANDLE;
    e->output = output;
    e->output_user = user;
    return 0;
}

extern "C" int32_t ZmlSetInterrupt(uint32_t handle, ZmlInterruptProc check, void* user, int32_t every) {
    Engine* e = find_engine(handle);
    if (!e) return ERR_HANDLE;
    if (check && every <= 0) return ERR_NOTHING;
    e->interrupt = check;
    // Removing the check also drops its user pointer and interval, so nothing of the host's stays
    // referenced.
    e->interrupt_user = check ? user : nullptr;
    e->interrupt_every = check ? every : 0;
    return 0;
}

extern "C" int32_t ZmlSetResolver(uint32_t handle, ZmlResolveProc resolve) {
    Engine* e = find_engine(handle);
    if (!e) return ERR_HANDLE;
    e->host_resolve = resolve;
    return 0;
}

// The casts erase the signatures, so the compiler cannot notice when an entry and its callers
// disagree. A changed parameter list must be carried over to the callers by hand.
KR_ORDINAL_EXPORTS(zml) = {
    {ZML_ORD_CREATE, "ZmlCreate", reinterpret_cast<void*>(&ZmlCreate)},
    {ZML_ORD_DESTROY, "ZmlDestroy", reinterpret_cast<void*>(&ZmlDestroy)},
    {ZML_ORD_CREATE_CONTEXT, "ZmlCreateContext", reinterpret_cast<void*>(&ZmlCreateContext)},
    {ZML_ORD_DESTROY_CONTEXT, "ZmlDestroyContext", reinterpret_cast<void*>(&ZmlDestroyContext)},
    {ZML_ORD_SET_FOLDER, "ZmlSetFolder", reinterpret_cast<void*>(&ZmlSetFolder)},
    {ZML_ORD_SET_CALLBACK, "ZmlSetCallback", reinterpret_cast<void*>(&ZmlSetCallback)},
    {ZML_ORD_RUN, "ZmlRun", reinterpret_cast<void*>(&ZmlRun)},
    {ZML_ORD_MODULE_NAME, "ZmlModuleName", reinterpret_cast<void*>(&ZmlModuleName)},
    {ZML_ORD_COMPILE, "ZmlCompile", reinterpret_cast<void*>(&ZmlCompile)},
    {ZML_ORD_ERROR_INFO, "ZmlErrorInfo", reinterpret_cast<void*>(&ZmlErrorInfo)},
    {ZML_ORD_POSITION, "ZmlPosition", reinterpret_cast<void*>(&ZmlPosition)},
    {ZML_ORD_PROC_NAME, "ZmlProcedureName", reinterpret_cast<void*>(&ZmlProcedureName)},
    {ZML_ORD_ATTACH_FRAME, "ZmlAttachFrame", reinterpret_cast<void*>(&ZmlAttachFrame)},
    {ZML_ORD_CURRENT_CONTEXT, "ZmlCurrentContext", reinterpret_cast<void*>(&ZmlCurrentContext)},
    {ZML_ORD_ATTACH_WINDOW, "ZmlAttachWindow", reinterpret_cast<void*>(&ZmlAttachWindow)},
    {ZML_ORD_ERROR_TEXT, "ZmlErrorText", reinterpret_cast<void*>(&ZmlErrorText)},
    {ZML_ORD_VARIABLES, "ZmlVariables", reinterpret_cast<void*>(&ZmlVariables)},
    {ZML_ORD_CONTINUE, "ZmlContinue", reinterpret_cast<void*>(&ZmlContinue)},
    {ZML_ORD_COPY_STRING, "ZmlCopyString", reinterpret_cast<void*>(&ZmlCopyString)},
    {ZML_ORD_BREAKPOINT, "ZmlBreakpoint", reinterpret_cast<void*>(&ZmlBreakpoint)},
    {ZML_ORD_SET_OPTION, "ZmlSetOption", reinterpret_cast<void*>(&ZmlSetOption)},
    {ZML_ORD_SET_LIMITS, "ZmlSetLimits", reinterpret_cast<void*>(&ZmlSetLimits)},
    {ZML_ORD_ABORT, "ZmlAbort", reinterpret_cast<void*>(&ZmlAbort)},
    {ZML_ORD_SET_OUTPUT, "ZmlSetOutput", reinterpret_cast<void*>(&ZmlSetOutput)},
    {ZML_ORD_SET_RESOLVER, "ZmlSetResolver", reinterpret_cast<void*>(&ZmlSetResolver)},
    {ZML_ORD_SET_INTERRUPT, "ZmlSetInterrupt", reinterpret_cast<void*>(&ZmlSetInterrupt)},
    {ZML_ORD_DEFINE_FUNCTION, "ZmlDefineFunction", reinterpret_cast<void*>(&ZmlDefineFunction)},
    {ZML_ORD_DEFINE_TYPE, "ZmlDefineType", reinterpret_cast<void*>(&ZmlDefineType)},
    {ZML_ORD_DEFINE_CONSTANT, "ZmlDefineConstant", reinterpret_cast<void*>(&ZmlDefineConstant)},
    {0, nullptr, nullptr},
};

// Gives -1 when no macro runs on this thread, the same answer as for an address that lies in no
// variable.
extern "C" int64_t ZmlAddressRoom(const void* address) {
    const Context* c = current_context();
    return c ? address_room(*c, address) : -1;
}
