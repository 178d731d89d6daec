// Registered functions are called through libffi: the prototype's type codes say how
// each argument is passed, so one calling routine serves every function.
#include "natives.h"

#include <ffi.h>

#include <cstring>

#include "win32.h"

namespace zml {

struct NativeBinding {
    void* code = nullptr;
    ffi_cif cif{};
    std::vector<ffi_type*> types;
    bool ready = false;
    bool missing = false;
};

Context::Context() = default;
Context::~Context() = default;

void reset_natives(Context& c, size_t count) {
    c.natives.clear();
    c.natives.resize(count);
}

namespace {

ffi_type* ffi_of(int32_t code) {
    switch (code) {
        case 0x180: return &ffi_type_sint16;
        case 0x181: return &ffi_type_sint32;
        case 0x182: return &ffi_type_float;
        case 0x183: return &ffi_type_double;
        case 4: return &ffi_type_uint32;  // a string variable's number for ZmlCopyString
        default: return &ffi_type_pointer;
    }
}

ffi_type* ffi_result(int32_t code) {
    switch (code) {
        case 0x80: return &ffi_type_sint16;
        case 0x81: return &ffi_type_sint32;
        case 0x82: return &ffi_type_float;
        case 0x83: return &ffi_type_double;
        default: return &ffi_type_void;
    }
}

// Texts given to a function are copied into a buffer at least this large, since a
// function may write a result into it.
constexpr size_t kTextBuffer = 4096;

}  // namespace

void* resolve_native(const Native& f) {
    HMODULE module = LoadLibrary(f.library.c_str());
    if (!module) return nullptr;
    FARPROC proc = nullptr;
    if (f.ordinal > 0 && f.ordinal < 65536) proc = GetProcAddress(module, MAKEINTRESOURCE(f.ordinal));
    if (!proc) proc = GetProcAddress(module, f.name.c_str());
    return reinterpret_cast<void*>(proc);
}

int32_t call_native(Context& c, uint32_t k, Cell*& sp, std::string*& ss) {
    const Native& f = c.program->natives[k];
    std::unique_ptr<NativeBinding>& b = c.natives[k];
    if (!b) b = std::make_unique<NativeBinding>();
    if (!b->ready && !b->missing) {
        if (c.engine->resolver) {
            b->code = c.engine->resolver(f);
        } else {
            if (c.engine->host_resolve) b->code = c.engine->host_resolve(f.library.c_str(), f.name.c_str(), f.ordinal);
            if (!b->code) b->code = resolve_native(f);
        }
        if (!b->code) {
            b->missing = true;
        } else {
            for (size_t a = 1; a < f.types.size(); ++a) b->types.push_back(ffi_of(f.types[a]));
            if (ffi_prep_cif(&b->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(b->types.size()), ffi_result(f.types[0]),
                             b->types.data()) != FFI_OK)
                b->missing = true;
            else
                b->ready = true;
        }
    }
    if (b->missing) return ERR_UNBOUND;

    const size_t n = f.types.size() - 1;
    // The values: one 8-byte slot each, and the pointers libffi reads them through.
    int64_t slots[16];
    void* values[16];
    size_t texts = 0;
    for (size_t a = 1; a <= n; ++a)
        if (f.types[a] == 0x104 || f.types[a] == 4) ++texts;
    if (c.buffers.size() < texts) c.buffers.resize(texts);
    std::vector<std::string> filled(texts);
    const size_t first_target = c.string_targets.size();
    // Arguments come off the stacks last first.
    size_t t = texts;
    for (size_t a = n; a >= 1; --a) {
        const int32_t code = f.types[a];
        void* slot = &slots[a - 1];
        switch (code) {
            case 0x180: { const int16_t v = static_cast<int16_t>((--sp)->i); std::memcpy(slot, &v, 2); break; }
            case 0x181: { const int32_t v = static_cast<int32_t>((--sp)->i); std::memcpy(slot, &v, 4); break; }
            case 0x182: { const float v = static_cast<float>((--sp)->d); std::memcpy(slot, &v, 4); break; }
            case 0x183: { const double v = (--sp)->d; std::memcpy(slot, &v, 8); break; }
            case 0x104: {
                --t;
                std::string& s = *--ss;
                std::vector<char>& buf = c.buffers[t];
                const size_t want = std::max(kTextBuffer, s.size() + 1);
                if (buf.size() < want) buf.resize(want);
                std::memcpy(buf.data(), s.data(), s.size());
                std::memset(buf.data() + s.size(), 0, buf.size() - s.size());
                s.clear();
                char* p = buf.data();
                std::memcpy(slot, &p, sizeof p);
                break;
            }
            case 4: {
                --t;
                filled[t].swap(*--ss);
                c.string_targets.push_back(&filled[t]);
                const uint32_t id = static_cast<uint32_t>(c.string_targets.size());
                std::memcpy(slot, &id, 4);
                break;
            }
            default: {  // an address
                const intptr_t p = static_cast<intptr_t>((--sp)->i);
                std::memcpy(slot, &p, sizeof p);
                break;
            }
        }
        values[a - 1] = slot;
    }
    union {
        ffi_arg word;
        double d;
        float fl;
    } result{};
    ffi_call(&b->cif, reinterpret_cast<void (*)()>(b->code), &result, values);
    c.string_targets.resize(first_target);
    switch (f.types[0]) {
        case 0x80: sp->i = static_cast<int16_t>(result.word); ++sp; break;
        case 0x81: sp->i = static_cast<int32_t>(result.word); ++sp; break;
        case 0x82: sp->d = result.fl; ++sp; break;
        case 0x83: sp->d = result.d; ++sp; break;
        default: break;
    }
    // The texts go back in argument order, the last on top.
    t = 0;
    for (size_t a = 1; a <= n; ++a) {
        if (f.types[a] == 0x104) {
            std::vector<char>& buf = c.buffers[t];
            *ss++ = std::string(buf.data(), strnlen(buf.data(), buf.size()));
            ++t;
        } else if (f.types[a] == 4) {
            ss->swap(filled[t]);
            ++ss;
            ++t;
        }
    }
    return 0;
}

}  // namespace zml
