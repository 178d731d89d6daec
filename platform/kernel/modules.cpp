// Libraries by name and by ordinal.
//
// A bare name ("KR_ASSOC.DLL") is checked to be letters, digits and '_' (with ".DLL" or
// no extension) and loads lib<name>.so from the program folder only: names that come
// from drawings or settings can never reach another folder. An absolute path is what a
// user named explicitly and is loaded as given. Anything else is refused.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel_internal.h"
#include "kr/codepage.h"
#include "kr/folders.h"
#include "kr/handles.h"
#include "kr/modules.h"
#include "kr/paths.h"

namespace kr {
namespace {

struct Module {
    void* dl = nullptr;
    std::string path;   // Linux path of the file
    std::string base;   // upper-case base name ("KR_ASSOC")
    std::string table;  // the name of its ordinal table
    int refs = 0;       // LoadLibrary calls not yet freed
    bool pinned = false;  // found loaded by GetModuleHandle, or the program: never unloaded here
    uint32_t handle = 0;
};

std::vector<Module*> g_modules;
Module* g_program = nullptr;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The stem of a library file: libkr_assoc.so -> kr_assoc, foo.dll -> foo.
std::string stem_of_file(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) {
        name.resize(name.size() - 3);
        if (name.compare(0, 3, "lib") == 0) name.erase(0, 3);
    } else if (size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

// The stem of a bare name, or "" when the name is not one.
std::string bare_stem(std::string_view name) {
    if (name.size() > 4 && cp1252_iequal(name.substr(name.size() - 4), ".DLL")) name.remove_suffix(4);
    if (name.empty()) return "";
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return "";
    return std::string(name);
}

std::string bare_file(const std::string& stem) { return program_dir() + "/lib" + lower(stem) + ".so"; }

Module* program_module() {
    if (g_program) return g_program;
    auto* m = new Module;
    m->dl = dlopen(nullptr, RTLD_NOW);
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string name = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "korvelin";
    name = upper(name.substr(name.find_last_of('/') + 1));
    // The system's programs are the host and the symbol translator; any other program
    // (a test) stands in for the host, whose resources and folder it is given.
    m->base = name == "TESSERIX" ? name : "KORVELIN";
    m->path = program_dir() + "/" + lower(m->base);
    m->table = lower(m->base) + "_ordinal_exports";
    m->pinned = true;
    m->handle = handle_new(HandleKind::Module, m);
    g_modules.push_back(m);
    g_program = m;
    return m;
}

Module* module_of(HMODULE h) {
    if (!h) return program_module();
    return handle_object<Module>(h);
}

Module* find_loaded(void* dl) {
    for (Module* m : g_modules)
        if (m->dl == dl) return m;
    return nullptr;
}

Module* add_module(void* dl, const std::string& path, bool pinned) {
    auto* m = new Module;
    m->dl = dl;
    m->path = path;
    std::string stem = stem_of_file(path);
    m->base = upper(stem);
    m->table = stem + "_ordinal_exports";
    m->pinned = pinned;
    m->handle = handle_new(HandleKind::Module, m);
    if (m->handle == 0) {
        dlclose(dl);
        delete m;
        return nullptr;
    }
    g_modules.push_back(m);
    return m;
}

// The Linux file a library name names, or "" with the last error set.
std::string library_file(LPCSTR name) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return "";
    }
    if (path_is_absolute(name)) {
        NativePath np = path_resolve(name);
        if (np.error || !np.exists) {
            SetLastError(np.error ? np.error : ERROR_MOD_NOT_FOUND);
            return "";
        }
        return np.path;
    }
    std::string stem = bare_stem(name);
    if (stem.empty()) {
        SetLastError(ERROR_INVALID_NAME);  // a relative path, "..", or a character no library name has
        return "";
    }
    return bare_file(stem);
}

// True when a symbol found through a library's handle lies in that library itself and
// not in one it depends on, since a library offers only its own functions.
bool symbol_in(Module* m, void* sym) {
    if (m == g_program) return true;
    Dl_info info;
    struct link_map* map = nullptr;
    if (!dladdr(sym, &info) || dlinfo(m->dl, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return true;
    return info.dli_fname && map->l_name && std::strcmp(info.dli_fname, map->l_name) == 0;
}

}  // namespace

const char* module_base_name(HMODULE module) {
    Module* m = module ? handle_object<Module>(module) : nullptr;
    return m ? m->base.c_str() : "";
}

}  // namespace kr

using kr::Module;

HMODULE LoadLibrary(LPCSTR name) {
    std::string file = kr::library_file(name);
    if (file.empty()) return HMODULE();
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return HMODULE();
    }
    void* dl = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (dl == nullptr) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return HMODULE();
    }
    Module* m = kr::find_loaded(dl);
    if (m) {
        dlclose(dl);  // one reference of ours per module is enough
    } else {
        m = kr::add_module(dl, file, false);
        if (m == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return HMODULE();
        }
    }
    ++m->refs;
    return HMODULE(m->handle);
}

BOOL FreeLibrary(HMODULE module) {
    Module* m = module ? kr::handle_object<Module>(module) : nullptr;
    if (m == nullptr) return kr::fail(ERROR_INVALID_HANDLE);
    if (m->refs > 0) --m->refs;
    if (m->refs > 0 || m->pinned) return TRUE;
    for (size_t i = 0; i < kr::g_modules.size(); ++i)
        if (kr::g_modules[i] == m) kr::g_modules.erase(kr::g_modules.begin() + static_cast<long>(i));
    kr::handle_free(m->handle, HandleKind::Module);
    dlclose(m->dl);
    delete m;
    return TRUE;
}

HMODULE GetModuleHandle(LPCSTR name) {
    if (name == nullptr || kr::cp1252_iequal(name, "KORVELIN") || kr::cp1252_iequal(name, "KORVELIN.EXE"))
        return HMODULE(kr::program_module()->handle);
    std::string file = kr::library_file(name);
    if (file.empty()) return HMODULE();
    for (Module* m : kr::g_modules)
        if (m->path == file) return HMODULE(m->handle);
    void* dl = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (dl == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return HMODULE();
    }
    if (Module* m = kr::find_loaded(dl)) {
        dlclose(dl);
        return HMODULE(m->handle);
    }
    Module* m = kr::add_module(dl, file, true);
    return m ? HMODULE(m->handle) : HMODULE();
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    Module* m = kr::module_of(module);
    if (m == nullptr || m->dl == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (name == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    auto* table = static_cast<const KrOrdinalExport*>(dlsym(m->dl, m->table.c_str()));
    if (table && !kr::symbol_in(m, const_cast<KrOrdinalExport*>(table))) table = nullptr;
    if (IS_INTRESOURCE(name)) {
        const auto ordinal = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
        for (const KrOrdinalExport* e = table; e && e->ordinal != 0; ++e)
            if (e->ordinal == ordinal) return reinterpret_cast<FARPROC>(e->proc);
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = dlsym(m->dl, name);
    if (sym && kr::symbol_in(m, sym)) return reinterpret_cast<FARPROC>(sym);
    for (const KrOrdinalExport* e = table; e && e->ordinal != 0; ++e)
        if (e->name && std::strcmp(e->name, name) == 0) return reinterpret_cast<FARPROC>(e->proc);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
    Module* m = kr::module_of(module);
    if (m == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path = kr::path_from_native(m->path);
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
