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
using read_file_fn = HRESULT (*)(const std::shared_ptr<kr::PrivateFile>&, std::shared_ptr<stg_node>*);

struct compound_module {
    read_fn read = nullptr;
    read_file_fn read_file = nullptr;
};

// The module beside the library that holds this function (the program folder, or the
// build's), found by the library's own path rather than the search path.
const compound_module& module() {
    static compound_module m;
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info self{};
        std::string path = "libkrcompound.so";
        if (dladdr(reinterpret_cast<void*>(&stg_tree_check), &self) != 0 && self.dli_fname != nullptr) {
            const std::string lib = self.dli_fname;
            const size_t slash = lib.rfind('/');
            if (slash != std::string::npos) path = lib.substr(0, slash + 1) + path;
        }
        void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (dl != nullptr) {
            m.read = reinterpret_cast<read_fn>(dlsym(dl, "kr_compound_read"));
            m.read_file = reinterpret_cast<read_file_fn>(dlsym(dl, "kr_compound_read_file"));
        }
        if (m.read == nullptr || m.read_file == nullptr) {
            const char* why = dl == nullptr ? dlerror() : "its entry is missing";
            std::fprintf(stderr, "compound files cannot be read: %s: %s\n", path.c_str(),
                         why != nullptr ? why : "not loaded");
        }
    });
    return m;
}

}  // namespace

namespace {

HRESULT check_children(const stg_node& dir, int depth) {
    for (const auto& c : dir.children) {
        if (c == nullptr) return STG_E_DOCFILECORRUPT;
        if (c->name.size() > kStgNameMax) return STG_E_INVALIDNAME;
        if (!c->is_storage) continue;
        if (depth + 1 > kStgMaxDepth) return STG_E_DOCFILECORRUPT;
        const HRESULT hr = check_children(*c, depth + 1);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace

HRESULT stg_tree_check(const stg_node& root) { return check_children(root, 0); }

HRESULT stg_tree_read(const void* bytes, size_t count, std::shared_ptr<stg_node>* root) {
    const compound_module& m = module();
    if (m.read == nullptr) return STG_E_UNKNOWN;
    std::shared_ptr<stg_node> tree;
    HRESULT hr = m.read(bytes, count, &tree);
    // A file whose tree could not be written back is taken for a damaged one.
    if (SUCCEEDED(hr)) hr = stg_tree_check(*tree);
    if (SUCCEEDED(hr)) *root = std::move(tree);
    return hr;
}

HRESULT stg_tree_read(const std::shared_ptr<kr::PrivateFile>& file, std::shared_ptr<stg_node>* root) {
    const compound_module& m = module();
    if (m.read_file == nullptr) return STG_E_UNKNOWN;
    std::shared_ptr<stg_node> tree;
    HRESULT hr = m.read_file(file, &tree);
    if (SUCCEEDED(hr)) hr = stg_tree_check(*tree);
    if (SUCCEEDED(hr)) *root = std::move(tree);
    return hr;
}
