// Registered functions are called through libffi: the prototype's type codes say how
// each argument is passed, so one calling routine serves every function.
#include "natives.h"

#include <ffi.h>

#include <algorithm>
#include <cstring>

#include "registry.h"

#include "win32.h"

namespace zml {

struct NativeBinding {
    void* code = nullptr;
    ffi_cif cif{};
    std::vector<ffi_type*> types;
    bool ready = false;
    bool missing = false;
    bool stale = false;  // the compiled prototype is not the registered one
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

// The bytes a variable given as an address argument of `code` must hold; 0 for an
// argument that is no address.
uint64_t address_need(const Program& p, int32_t code) {
    switch (code) {
        case 0x80: return 2;
        case 0x81: case 0x82: return 4;
        case 0x83: return 8;
        case 13: return 1;  // any variable: the function checks the room it needs
        default:
            if (code >= kNativeRecord && code - kNativeRecord < static_cast<int32_t>(p.records.size()))
                return std::max<uint32_t>(p.records[code - kNativeRecord].size, 1);
            return 0;
    }
}

// The size of registered record type `id` laid out packed, or 0 when it is unknown.
uint64_t registered_size(const Registry& r, int32_t id, int depth = 0) {
    if (depth > 64) return 0;
    for (const TypeDef& t : r.types) {
        if (t.id != id) continue;
        uint64_t size = 0;
        for (const ZML_MEMBER& m : t.members) {
            switch (m.type) {
                case 0x80: size += 2; break;
                case 0x81: case 0x82: size += 4; break;
                case 0x83: size += 8; break;
                case ZML_CHARS: size += m.dim > 0 ? static_cast<uint64_t>(m.dim) : 1; break;
                default: {
                    const uint64_t inner = registered_size(r, m.type, depth + 1);
                    if (inner == 0) return 0;
                    size += inner;
                }
            }
        }
        return size;
    }
    return 0;
}

// Whether the program's function `f` is what the engine has registered under its name:
// the same library, ordinal and codes, a record of one type standing for a registered
// type of that name and layout. A compiled file made for other prototypes, or made up,
// would otherwise hand a function variables of another size than it takes.
bool matches_registry(const Context& c, const Native& f) {
    const Registry& r = registry(c.engine->handle);
    const Program& p = *c.program;
    // A name defined twice means its last definition, as for the compiler.
    for (auto it = r.functions.rbegin(); it != r.functions.rend(); ++it) {
        const FunctionDef& d = *it;
        if (d.name != f.name) continue;
        if (d.library != f.library || d.ordinal != f.ordinal || d.types.size() != f.types.size()) return false;
        for (size_t a = 0; a < d.types.size(); ++a) {
            const int32_t want = d.types[a], got = f.types[a];
            if (got < kNativeRecord) {
                if (got != want) return false;
                continue;
            }
            const size_t index = static_cast<size_t>(got - kNativeRecord);
            if (a == 0 || index >= p.records.size()) return false;
            const RecordType& rt = p.records[index];
            bool named = false;
            for (const TypeDef& t : r.types)
                if (t.id == want) named = t.name == rt.name;
            if (!named || registered_size(r, want) != rt.size) return false;
        }
        return true;
    }
    return false;
}

}  // namespace

int64_t address_room(const Context& c, const void* address) {
    if (!c.program || address == nullptr) return -1;
    const Program& p = *c.program;
    const auto* a = static_cast<const uint8_t*>(address);
    // A variable handed to a function through an aligned copy stands for the variable.
    for (const Bounce& b : c.bounces)
        if (a >= b.data && a < b.data + b.size) return static_cast<int64_t>(b.data + b.size - a);
    auto room_in = [&](int32_t proc, const uint8_t* base, size_t size) -> int64_t {
        if (a < base || a >= base + size) return -1;
        const uint64_t at = static_cast<uint64_t>(a - base);
        for (const Variable& v : p.variables) {
            if (v.proc != proc || v.vt == VT_STRING) continue;
            const uint64_t end = v.offset + uint64_t{v.elem_size} * (v.count ? v.count : 1);
            if (at >= v.offset && at < end) return static_cast<int64_t>(std::min<uint64_t>(end, size) - at);
        }
        return -1;
    };
    int64_t room = room_in(-1, c.globals.data(), c.globals.size());
    for (size_t f = 0; room < 0 && f < c.frames.size(); ++f) {
        const Frame& frame = c.frames[f];
        if (frame.proc <= 0 || static_cast<size_t>(frame.proc) >= p.procs.size()) continue;
        const size_t start = std::min<size_t>(frame.locals, c.locals.size());
        const size_t size = std::min<size_t>(p.procs[frame.proc].locals_size, c.locals.size() - start);
        room = room_in(frame.proc, c.locals.data() + start, size);
    }
    return room;
}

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
        } else if (!matches_registry(c, f)) {
            b->missing = true;
            b->stale = true;
        } else {
            for (size_t a = 1; a < f.types.size(); ++a) b->types.push_back(ffi_of(f.types[a]));
            if (ffi_prep_cif(&b->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(b->types.size()), ffi_result(f.types[0]),
                             b->types.data()) != FFI_OK)
                b->missing = true;
            else
                b->ready = true;
        }
    }
    if (b->missing) return b->stale ? ERR_PROTOTYPE : ERR_UNBOUND;
    const size_t n = f.types.size() - 1;
    // Every address is a variable of this run with room for what the function takes:
    // checked before anything comes off the stacks, so a refused call leaves them whole.
    // A variable of numbers, or a record the function takes as any record (and may read
    // as numbers), that lies where its numbers are not aligned (a member of a packed
    // record, a record after a short) is handed over as an aligned copy of the variable
    // from there to its end, and copied back after the call.
    struct Copy {
        uint8_t* place;
        std::vector<uint64_t> bytes;
        size_t size;
    };
    std::vector<Copy> copies;
    void* given[16] = {};
    for (size_t a = 1; a <= n; ++a) {
        const int32_t code = f.types[a];
        const uint64_t need = address_need(*c.program, code);
        if (need == 0) continue;
        // The numbers below the top hold the address arguments in order: count from the
        // last argument back to this one.
        size_t below = 0;
        for (size_t b2 = a + 1; b2 <= n; ++b2)
            if (f.types[b2] != 0x104 && f.types[b2] != 4) ++below;
        auto* address = reinterpret_cast<uint8_t*>(static_cast<intptr_t>(sp[-1 - static_cast<ptrdiff_t>(below)].i));
        const int64_t room = address_room(c, address);
        if (room < 0 || static_cast<uint64_t>(room) < need) return ERR_ROOM;
        given[a - 1] = address;
        const uintptr_t align = code == 0x80 ? 2 : code == 0x81 || code == 0x82 ? 4 : code == 0x83 || code == 13 ? 8 : 1;
        if (reinterpret_cast<uintptr_t>(address) % align == 0) continue;
        Copy copy{address, std::vector<uint64_t>((static_cast<size_t>(room) + 7) / 8), static_cast<size_t>(room)};
        std::memcpy(copy.bytes.data(), address, copy.size);
        copies.push_back(std::move(copy));
    }
    // The copies stay where they are from here on (the vector grows no more).
    const size_t first_bounce = c.bounces.size();
    for (Copy& copy : copies) {
        auto* data = reinterpret_cast<uint8_t*>(copy.bytes.data());
        for (size_t a = 0; a < n; ++a)
            if (given[a] == copy.place) given[a] = data;
        c.bounces.push_back({data, copy.size});
    }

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
            default: {  // an address: the variable, or its aligned copy
                --sp;
                void* p = given[a - 1];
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
    c.bounces.resize(first_bounce);
    for (const Copy& copy : copies) std::memcpy(copy.place, copy.bytes.data(), copy.size);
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
