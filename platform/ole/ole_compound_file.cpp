// Compound files are read by the module libkrcompound.so (compound/), which
// brings libgsf and GLib with it; it is loaded from beside this library the first time a
// compound file is met, so that a run that never meets one does not load them.
#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "ole_internal.h"

namespace {

using read_fn = HRESULT (*)(const void*, size_t, std::shared_ptr<stg_node>*);

struct compound_module {
    read_fn read = nullptr;
};

// The module beside the library that holds this function (the program folder, or the
// build's), found by the library's own path rather than the search path.
const compound_module& module() {
    static compound_module m;
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info self{};
        std::string path = "libkrcompound.so";
        if (dladdr(reinterpret_cast<void*>(&stg_tree_read), &self) != 0 && self.dli_fname != nullptr) {
            const std::string lib = self.dli_fname;
            const size_t slash = lib.rfind('/');
            if (slash != std::string::npos) path = lib.substr(0, slash + 1) + path;
        }
        void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (dl != nullptr) {
            m.read = reinterpret_cast<read_fn>(dlsym(dl, "kr_compound_read"));
        }
        if (m.read == nullptr) {
            const char* why = dl == nullptr ? dlerror() : "its entry is missing";
            std::fprintf(stderr, "compound files cannot be read: %s: %s\n", path.c_str(),
                         why != nullptr ? why : "not loaded");
        }
    });
    return m;
}

}  // namespace

HRESULT stg_tree_read(const void* bytes, size_t count, std::shared_ptr<stg_node>* root) {
    const compound_module& m = module();
    return m.read != nullptr ? m.read(bytes, count, root) : STG_E_UNKNOWN;
}
