// Compiled macros come from files anyone may hand over: whatever the bytes, loading
// either refuses them or gives a program whose code passed every check, and running
// such a program ends (statement limit) without touching memory outside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zml/engine.h"
#include "zml/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The checksum would turn nearly every input away, so the fuzzer's bytes are also
    // tried as the body of an image with a right header.
    std::vector<uint8_t> images[2];
    images[0].assign(data, data + size);
    zml::Program empty;
    empty.files = {"f.zml"};
    empty.procs.push_back({"(module)", 0, 0, {}, 0, 0, 0, 0, 0});
    empty.code = {zml::OP_RET};
    images[1] = zml::zmx_write(empty);
    images[1].resize(16);
    images[1].insert(images[1].end(), data, data + size);
    const uint32_t length = static_cast<uint32_t>(size);
    std::memcpy(&images[1][8], &length, 4);
    // The body's checksum, as the writer makes it.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    std::memcpy(&images[1][12], &c, 4);
    for (const auto& image : images) {
        auto p = std::make_shared<zml::Program>();
        std::string why;
        if (zml::zmx_read(image.data(), image.size(), *p, why) != zml::ZMX_OK) {
            if (why.empty()) std::abort();
            continue;
        }
        static uint32_t engine = zml::create_engine();
        zml::Engine* e = zml::find_engine(engine);
        e->max_statements = 10000;
        e->resolver = [](const zml::Native&) -> void* { return nullptr; };
        const uint32_t context = zml::create_context(e);
        zml::execute(*zml::find_context(context), p);
        zml::destroy_context(context);
    }
    return 0;
}
