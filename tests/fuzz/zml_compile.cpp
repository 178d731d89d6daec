// Macro source comes from users: whatever the bytes, the compiler ends with a program
// that passes the code checks or with at least one report, each with its place.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zml/compiler.h"
#include "zml/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // An include reads the input again, so nesting and self-inclusion are reached.
    zml::IncludeReader reader = [&](const std::string& name, const std::string&, std::string& out,
                                    std::string& resolved) {
        if (name.size() > 8) return false;
        out = text;
        resolved = name;
        return true;
    };
    zml::CompileResult r = zml::compile(text, "fuzz.zml", zml::registry(0), reader);
    if (!r.ok && r.diagnostics.empty()) std::abort();
    for (const zml::Diagnostic& d : r.diagnostics)
        if (d.text.empty() || d.line == 0) std::abort();
    if (r.ok) {
        // What compiled writes, reads back and passes the checks again.
        const auto image = zml::zmx_write(r.program);
        zml::Program back;
        std::string why;
        if (zml::zmx_read(image.data(), image.size(), back, why) != zml::ZMX_OK) std::abort();
    }
    return 0;
}
