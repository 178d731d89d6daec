// The optional libraries bound by name, and one stub an entry.
#include "exchange/binder.h"

#include <cstring>
#include <string>

#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "lumerk.h"
#include "win32.h"

namespace {

// The length of the longest list below, the 19 names of KR_3D.DLL; each row has one slot more, so
// even that list ends in a null. A longer list needs this raised, and an index above 31 would have
// no bit in `required`.
constexpr int kMaxEntries = 19;

// An entry's place in the row is its contract with the stubs: each stub passes that index to
// entry() and casts the pointer to its own signature. Moving or inserting a name without
// renumbering the stubs would call one function through another's signature.
struct library_table {
    const char* file;
    const char* entries[kMaxEntries + 1];  // in the order they are looked up, null-ended
    uint32_t required;                     // bit n: entry n must be found
};

// Bits beyond the last name do no harm, because the binding loop stops at the null name; the same
// mask therefore serves a list of any length.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Indexed by optlib_id; freed in this order too. An entry that is not required may be
// missing from a bound library: its stub then answers as if the library were missing.
constexpr library_table kLibraries[OPTLIB_COUNT] = {
    {"TORVEX.DLL", {"scan_open", "scan_close", "scan_info", "ScanFileTypes", "DisplayImage"}, kAll},
    {"ZRDXDWG.DLL", {"xzrdSaveDWG", "xzrdSaveDXF", "xzrdSetSaveOptions", "xzrdAnalyzeSave"}, kAll},
    {"DWGXZRD.DLL",
     {"xzrdLoadDWG", "xzrdLoadDXF", "xzrdSetLoadOptions", "xzrdAnalyzeDWG", "xzrdAnalyzeDXF", "xzrdCancelLoad"},
     kAll},
    {"SNBD6W95.DLL",
     {"IMG_delete_bitmap", "IMG_decompress_bitmap", "IMG_bitmap_info", "IMG_rotate_bitmap", "IMG_set_croprect",
      "IMG_print_bitmap_fast", "IMG_print_bitmap", "IMG_bitmap_palette", "IMG_display_bitmap"},
     1u << 1},
    {"VESKARD.DLL", {"ImportHpgl", "GetHpgl"}, 1u << 0},
    {"KR_3D.DLL",
     {"AddVertex", "DeleteVertex", "MoveVertex", "Scale3D", "OffsetLine", "Explode", "MidPointSnap", "QueryDistance",
      "CopyArray", "Parallelogram", "Box", "ParallelLines", "Wedge", "Prism", "Fustrum", "Tube", "Dome", "Torus",
      "Join"},
     1u << 0},
    {"KR3DTARNET.DLL", {"start_tarnet", "export", "import", "exit_tarnet"}, 1u << 0},
};

// `module` is the bound flag: null means not bound. The pointers run parallel to the table's
// names, and one stays null when a name that is not required was not found.
struct library_state {
    HMODULE module;
    FARPROC entries[kMaxEntries];
};
// Static storage starts zeroed, so every library begins unbound. optlib_bind fills a slot only on
// full success and unbind empties it.
library_state g_state[OPTLIB_COUNT];

bool has_separator(const char* name) { return std::strpbrk(name, "/\\:") != nullptr; }

// Indexes the table unchecked; optlib_bind calls it only after its range check.
void unable_to_load(optlib_id lib) {
    const std::string text = std::string(get_string(1001)) + kLibraries[lib].file;
    KroPutErrorMsg(text.c_str());
}

// The whole slot is reset, not just the module, so no pointer into the unloaded library stays
// behind and a later call binds afresh.
void unbind(optlib_id lib) {
    if (g_state[lib].module) FreeLibrary(g_state[lib].module);
    g_state[lib] = library_state{};
}

// The entry `index` of the library, bound first; null when it cannot be had.
template <typename F>
F entry(optlib_id lib, int index) {
    // Runs at every call but returns at once when the library is bound. Null reaches the stub in
    // two ways: the bind failed, after its message, or the library is bound but lacks this
    // optional entry, and then no message is shown.
    if (!optlib_bind(lib)) return nullptr;
    return reinterpret_cast<F>(g_state[lib].entries[index]);
}

using command_fn = int32_t (*)();

// Serves the entries that take no arguments and return a 32-bit result; those with parameters go
// through entry() with their own function type.
int32_t run_command(optlib_id lib, int index) {
    const auto f = entry<command_fn>(lib, index);
    return f != nullptr ? f() : kOptlibMissing;
}

}  // namespace

const char* optlib_file_name(optlib_id lib) { return lib >= 0 && lib < OPTLIB_COUNT ? kLibraries[lib].file : ""; }

// Looks without loading and shows no message, which is what tarnet_exit depends on.
bool optlib_is_bound(optlib_id lib) { return lib >= 0 && lib < OPTLIB_COUNT && g_state[lib].module; }

// A failure leaves the slot as it was, so the call can be repeated at any time. Once bound, a
// library stays loaded until optlib_free_all, so successive stubs reach the same module.
bool optlib_bind(optlib_id lib) {
    if (lib < 0 || lib >= OPTLIB_COUNT) return false;
    if (g_state[lib].module) return true;
    const library_table& t = kLibraries[lib];
    // Only a bare file name goes to the kernel, which looks for it in the program's own
    // folder and nowhere else.
    HMODULE module = has_separator(t.file) ? HMODULE() : LoadLibrary(t.file);
    if (module) {
        // The pointers are gathered in a local copy, so a library that turns out incomplete never
        // appears in g_state, where a set module already counts as bound.
        library_state s{module, {}};
        bool complete = true;
        for (int i = 0; i < kMaxEntries && t.entries[i] != nullptr; ++i) {
            s.entries[i] = GetProcAddress(module, t.entries[i]);
            // For SNBD6W95.DLL the mask is 1u << 1, or 2: a missing IMG_rotate_bitmap (index 3)
            // tests 8 & 2 = 0 and is tolerated, while a missing IMG_decompress_bitmap (index 1)
            // tests 2 & 2 and fails the bind.
            if (s.entries[i] == nullptr && (t.required & (1u << i))) complete = false;
        }
        if (complete) {
            g_state[lib] = s;
            return true;
        }
        // Without a required entry the library counts as missing: it is let go and tried
        // again at the next call, as one that was not found.
        FreeLibrary(module);
    }
    // A name with a separator, a failed load and a missing required entry all end here, so the
    // message appears again at each call while the library cannot be had.
    unable_to_load(lib);
    return false;
}

// Unbound slots pass through unharmed. A stub called after this would load its library again.
void optlib_free_all() {
    for (int lib = 0; lib < OPTLIB_COUNT; ++lib) unbind(static_cast<optlib_id>(lib));
}

// ---- Scanned images -------------------------------------------------------------------------

int32_t optlib_scan_open(const char* file_name, int16_t mode, void* status) {
    const auto f = entry<int32_t (*)(const char*, int16_t, void*)>(OPTLIB_TORVEX, 0);
    // 0 stands for "no handle" here, so a missing library needs no separate test by the caller,
    // unlike the stubs that return kOptlibMissing.
    return f != nullptr ? f(file_name, mode, status) : 0;
}

void optlib_scan_close(int32_t handle) {
    if (const auto f = entry<void (*)(int32_t)>(OPTLIB_TORVEX, 1)) f(handle);
}

int32_t optlib_scan_info(int32_t handle, void* info) {
    const auto f = entry<int32_t (*)(int32_t, void*)>(OPTLIB_TORVEX, 2);
    return f != nullptr ? f(handle, info) : 0;
}

void optlib_DisplayImage(optlib_line_callback line, int32_t handle, const int32_t screen[4], const int32_t pixels[4],
                         double rotation, double scale_x, double scale_y) {
    using fn = void (*)(optlib_line_callback, int32_t, const int32_t*, const int32_t*, double, double, double);
    // Index 4, not 3: ScanFileTypes holds the place between and has no stub here.
    if (const auto f = entry<fn>(OPTLIB_TORVEX, 4)) f(line, handle, screen, pixels, rotation, scale_x, scale_y);
}

// ---- DWG import and export --------------------------------------------------------------------

int32_t optlib_xzrdAnalyzeDWG(const char* name, int32_t* rec_smu, int32_t* max_smu, int32_t* paper_space,
                              int32_t* paper_rec_smu, int32_t* paper_max_smu) {
    using fn = int32_t (*)(const char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);
    const auto f = entry<fn>(OPTLIB_DWGXZRD, 3);
    return f != nullptr ? f(name, rec_smu, max_smu, paper_space, paper_rec_smu, paper_max_smu)
                        : kOptlibMissingTranslator;
}

void optlib_xzrdSetLoadOptions(const void* options) {
    // The options go to the same loaded module that optlib_xzrdLoadDWG calls later, since nothing
    // unbinds it between the two.
    if (const auto f = entry<void (*)(const void*)>(OPTLIB_DWGXZRD, 2)) f(options);
}

int32_t optlib_xzrdLoadDWG(const char* name) {
    const auto f = entry<int32_t (*)(const char*)>(OPTLIB_DWGXZRD, 0);
    return f != nullptr ? f(name) : kOptlibMissingTranslator;
}

void optlib_xzrdCancelLoad() {
    // This also goes through the bind, so a cancel with the library unbound tries to load it
    // first.
    if (const auto f = entry<void (*)()>(OPTLIB_DWGXZRD, 5)) f();
}

int32_t optlib_xzrdAnalyzeSave(int16_t* has_aux, int16_t* styles_by_layer) {
    // Export has its own library and its own numbering: index 3 here is xzrdAnalyzeSave, while
    // index 3 of the import library is xzrdAnalyzeDWG.
    const auto f = entry<int32_t (*)(int16_t*, int16_t*)>(OPTLIB_ZRDXDWG, 3);
    return f != nullptr ? f(has_aux, styles_by_layer) : kOptlibMissingTranslator;
}

void optlib_xzrdSetSaveOptions(const void* options) {
    if (const auto f = entry<void (*)(const void*)>(OPTLIB_ZRDXDWG, 2)) f(options);
}

int32_t optlib_xzrdSaveDWG(const char* name) {
    const auto f = entry<int32_t (*)(const char*)>(OPTLIB_ZRDXDWG, 0);
    return f != nullptr ? f(name) : kOptlibMissingTranslator;
}

// ---- The other raster image library -------------------------------------------------------------

int32_t optlib_IMG_decompress_bitmap(const char* file_name) {
    // The one required entry of this library: kOptlibMissing from the stub itself means that the
    // library could not be bound. The other IMG_ stubs can also return it for a single absent
    // entry.
    const auto f = entry<int32_t (*)(const char*)>(OPTLIB_SNBD6W95, 1);
    return f != nullptr ? f(file_name) : kOptlibMissing;
}

int32_t optlib_IMG_delete_bitmap(int16_t handle) {
    const auto f = entry<int32_t (*)(int16_t)>(OPTLIB_SNBD6W95, 0);
    return f != nullptr ? f(handle) : kOptlibMissing;
}

void* optlib_IMG_bitmap_info(int16_t handle, int32_t* width, int32_t* height, int32_t* bits_per_pixel) {
    const auto f = entry<void* (*)(int16_t, int32_t*, int32_t*, int32_t*)>(OPTLIB_SNBD6W95, 2);
    // The result is a pointer, so null replaces the missing code; the three output values are then
    // left untouched.
    return f != nullptr ? f(handle, width, height, bits_per_pixel) : nullptr;
}

int32_t optlib_IMG_rotate_bitmap(int16_t handle, int32_t hundredths) {
    const auto f = entry<int32_t (*)(int16_t, int32_t)>(OPTLIB_SNBD6W95, 3);
    return f != nullptr ? f(handle, hundredths) : kOptlibMissing;
}

int32_t optlib_IMG_set_croprect(int16_t handle, int16_t x, int16_t y, int16_t width, int16_t height) {
    const auto f = entry<int32_t (*)(int16_t, int16_t, int16_t, int16_t, int16_t)>(OPTLIB_SNBD6W95, 4);
    return f != nullptr ? f(handle, x, y, width, height) : kOptlibMissing;
}

int32_t optlib_IMG_print_bitmap(int16_t handle, uint32_t dc, int16_t x, int16_t y, int16_t width, int16_t height) {
    using fn = int32_t (*)(int16_t, uint32_t, int16_t, int16_t, int16_t, int16_t);
    // Index 5 is IMG_print_bitmap_fast, which has no stub here.
    const auto f = entry<fn>(OPTLIB_SNBD6W95, 6);
    return f != nullptr ? f(handle, dc, x, y, width, height) : kOptlibMissing;
}

int32_t optlib_IMG_bitmap_palette(int16_t handle, uint32_t dc) {
    const auto f = entry<int32_t (*)(int16_t, uint32_t)>(OPTLIB_SNBD6W95, 7);
    return f != nullptr ? f(handle, dc) : kOptlibMissing;
}

int32_t optlib_IMG_display_bitmap(int16_t handle, uint32_t dc, int16_t x, int16_t y, int16_t width, int16_t height) {
    using fn = int32_t (*)(int16_t, uint32_t, int16_t, int16_t, int16_t, int16_t);
    const auto f = entry<fn>(OPTLIB_SNBD6W95, 8);
    return f != nullptr ? f(handle, dc, x, y, width, height) : kOptlibMissing;
}

// ---- HP-GL import ---------------------------------------------------------------------------------

int32_t optlib_ImportHpgl(const char* file_name) {
    const auto f = entry<int32_t (*)(const char*)>(OPTLIB_VESKARD, 0);
    return f != nullptr ? f(file_name) : kOptlibMissing;
}

// GetHpgl is not required, so a library without it still binds and serves ImportHpgl, while this
// command answers kOptlibMissing.
int32_t hpgl_get() { return run_command(OPTLIB_VESKARD, 1); }

// ---- The 3D construction tools and the 3D Tarnet add-on ----------------------------------------

int32_t tarnet_start() { return run_command(OPTLIB_KR3DTARNET, 0); }
int32_t tarnet_export() { return run_command(OPTLIB_KR3DTARNET, 1); }
int32_t tarnet_import() { return run_command(OPTLIB_KR3DTARNET, 2); }

int32_t tarnet_exit() {
    // Tested before anything else because entry() would load the add-on merely to ask it.
    if (!optlib_is_bound(OPTLIB_KR3DTARNET)) return 0;
    const auto f = reinterpret_cast<command_fn>(g_state[OPTLIB_KR3DTARNET].entries[3]);
    // Only the low 16 bits of the answer count: 0x10000 becomes 0 and lets the program exit. An
    // add-on without exit_tarnet does not refuse either.
    return f != nullptr ? static_cast<int16_t>(f()) : 0;
}

// The numbers from here down follow the KR_3D.DLL row of the table. Only AddVertex is required, so
// a library lacking Torus, say, still binds and only lib3d_torus reports it missing.
int32_t lib3d_add_vertex() { return run_command(OPTLIB_KR3D, 0); }
int32_t lib3d_delete_vertex() { return run_command(OPTLIB_KR3D, 1); }
int32_t lib3d_move_vertex() { return run_command(OPTLIB_KR3D, 2); }
int32_t lib3d_scale3d() { return run_command(OPTLIB_KR3D, 3); }
int32_t lib3d_offset_line() { return run_command(OPTLIB_KR3D, 4); }
int32_t lib3d_explode() { return run_command(OPTLIB_KR3D, 5); }
int32_t lib3d_mid_point_snap() { return run_command(OPTLIB_KR3D, 6); }
int32_t lib3d_query_distance() { return run_command(OPTLIB_KR3D, 7); }
int32_t lib3d_copy_array() { return run_command(OPTLIB_KR3D, 8); }
int32_t lib3d_parallelogram() { return run_command(OPTLIB_KR3D, 9); }
int32_t lib3d_box() { return run_command(OPTLIB_KR3D, 10); }
int32_t lib3d_parallel_lines() { return run_command(OPTLIB_KR3D, 11); }
int32_t lib3d_wedge() { return run_command(OPTLIB_KR3D, 12); }
int32_t lib3d_prism() { return run_command(OPTLIB_KR3D, 13); }
int32_t lib3d_fustrum() { return run_command(OPTLIB_KR3D, 14); }
int32_t lib3d_tube() { return run_command(OPTLIB_KR3D, 15); }
int32_t lib3d_dome() { return run_command(OPTLIB_KR3D, 16); }
int32_t lib3d_torus() { return run_command(OPTLIB_KR3D, 17); }
int32_t lib3d_join() { return run_command(OPTLIB_KR3D, 18); }
