// Loading cairo for the printers' PostScript and raster pages (cairo_library.h).
#include "cairo_library.h"

#include <dlfcn.h>

namespace kr::gdi {

// The pointers are null until a load succeeds, so nothing may be called through the table before
// that.
CairoLibrary cairo_lib{};

bool cairo_library_load(std::string* error) {
    // Both outcomes are remembered: a failed attempt is not repeated, and later calls get the same
    // reason back.
    static bool loaded = false;
    static std::string failure;
    if (loaded) return true;
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    // The run-time name of cairo's library, as its package installs it.
    void* library = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        failure = std::string("cannot load cairo: ") + (why ? why : "libcairo.so.2 not found");
        *error = failure;
        return false;
    }
    // Filled locally first, so cairo_lib stays untouched if a function is missing.
    CairoLibrary l{};
    std::string missing;
#define KR_CAIRO_TAKE(name)                                                                 \
    l.name = reinterpret_cast<decltype(l.name)>(dlsym(library, "cairo_" #name));           \
    if (l.name == nullptr && missing.empty()) missing = "cairo_" #name;
    KR_CAIRO_FUNCTIONS(KR_CAIRO_TAKE)
#undef KR_CAIRO_TAKE
    if (!missing.empty()) {
        failure = "cannot load cairo: it has no " + missing;
        *error = failure;
        dlclose(library);
        return false;
    }
    // The library stays open from here on, because these pointers lead into it.
    cairo_lib = l;
    loaded = true;
    return true;
}

}  // namespace kr::gdi
