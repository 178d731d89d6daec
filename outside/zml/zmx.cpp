// The .zmx file: a 16-byte header (magic, version, body length, CRC-32 of the body)
// and the body, the program's tables and code, little-endian throughout. The layout
// is set out byte by byte in docs/design.md.
#include <cstring>

#include "program.h"

namespace zml {

namespace {

constexpr char kMagic[4] = {'Z', 'M', 'X', '\x1a'};
constexpr size_t kHeader = 16;
// Upper bound on the length of one string when reading: 16,777,216 bytes. A longer length prefix
// marks the whole input as bad.
constexpr uint32_t kMaxText = 1u << 24;

// Reflected CRC-32, taken low bit first and driven by a 256-entry table that the first call fills.
// The starting value and the final inversion cancel out for empty input, so an empty body has
// checksum 0.
uint32_t crc32(const uint8_t* data, size_t size) {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Builds a byte buffer by splitting values with shifts, so the output is little-endian whatever
// the host's byte order. Reader must undo each form exactly.
struct Writer {
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) { u8(v & 0xff), u8(v >> 8); }
    void u32(uint32_t v) {
        for (int k = 0; k < 4; ++k) u8(static_cast<uint8_t>(v >> (8 * k)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // A 32-bit length and then the raw bytes, with no terminator, so embedded NULs survive. "ab"
    // takes six bytes: 02 00 00 00 61 62.
    void str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
};

// Cursor over untrusted bytes with a sticky error flag. Once `bad` is set, numbers read as 0,
// strings as empty and counts as 0, so zmx_read can run straight through the tables and test the
// flag once at the end.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool bad = false;
    bool take(void* out, size_t n) {
        if (bad || n > left) {
            bad = true;
            return false;
        }
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    uint8_t u8() {
        uint8_t v = 0;
        take(&v, 1);
        return v;
    }
    uint32_t u32() {
        uint8_t b[4] = {};
        take(b, 4);
        // The top byte is widened to unsigned before the shift, because a value of 0x80 or more
        // shifted by 24 would not fit a signed int.
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    std::string str() {
        const uint32_t n = u32();
        // The length is checked against the remaining bytes before the string is built, so a
        // forged length neither allocates memory nor reads past the end.
        if (bad || n > kMaxText || n > left) {
            bad = true;
            return "";
        }
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
    // A count of entries that each take at least `min` bytes.
    uint32_t count(size_t min) {
        const uint32_t n = u32();
        // The product is formed in 64 bits: 0x40000000 entries of 4 bytes would wrap to 0 in 32
        // bits and pass. This bounds every resize in zmx_read by the bytes really present.
        if (bad || static_cast<uint64_t>(n) * min > left) {
            bad = true;
            return 0;
        }
        return n;
    }
};

}  // namespace

// The order and width of the writes are the format itself: zmx_read consumes the same fields in
// the same sequence. A change here needs the matching change there and a new kZmxVersion. The body
// is built first because the header holds its length and checksum.
std::vector<uint8_t> zmx_write(const Program& p) {
    Writer w;
    w.u32(static_cast<uint32_t>(p.files.size()));
    for (const std::string& f : p.files) w.str(f);
    w.u32(static_cast<uint32_t>(p.strings.size()));
    for (const std::string& s : p.strings) w.str(s);
    w.u32(static_cast<uint32_t>(p.records.size()));
    for (const RecordType& r : p.records) {
        w.str(r.name);
        w.u32(r.size);
        w.u32(static_cast<uint32_t>(r.members.size()));
        for (const Member& m : r.members) {
            w.str(m.name);
            w.u8(m.vt);
            w.i32(m.record);
            w.u32(m.offset);
            w.u32(m.size);
        }
    }
    w.u32(static_cast<uint32_t>(p.variables.size()));
    for (const Variable& v : p.variables) {
        w.str(v.name);
        w.u8(v.scope);
        w.u8(v.vt);
        w.i32(v.record);
        w.i32(v.proc);
        w.u32(v.offset);
        w.u32(v.count);
        w.u32(v.elem_size);
    }
    w.u32(static_cast<uint32_t>(p.procs.size()));
    for (const Procedure& pr : p.procs) {
        w.str(pr.name);
        w.u8(pr.is_function);
        w.u8(pr.result_vt);
        w.u32(static_cast<uint32_t>(pr.params.size()));
        for (const Param& a : pr.params) {
            w.u8(a.vt);
            w.u32(a.offset);
        }
        w.u32(pr.locals_size);
        w.u32(pr.string_slots);
        w.u32(pr.code_start);
    }
    w.u32(static_cast<uint32_t>(p.natives.size()));
    for (const Native& f : p.natives) {
        w.str(f.name);
        w.str(f.library);
        w.i32(f.ordinal);
        w.u32(static_cast<uint32_t>(f.types.size()));
        for (int32_t t : f.types) w.i32(t);
    }
    w.u32(p.globals_size);
    w.u32(p.global_strings);
    w.i32(p.main_proc);
    w.u32(static_cast<uint32_t>(p.code.size()));
    w.b.insert(w.b.end(), p.code.begin(), p.code.end());

    Writer h;
    for (char c : kMagic) h.u8(static_cast<uint8_t>(c));
    h.u16(kZmxVersion);
    // Two zero bytes bring the header to 16 (4 + 2 + 2 + 4 + 4). The reader ignores them, and the
    // checksum covers only the body.
    h.u16(0);
    h.u32(static_cast<uint32_t>(w.b.size()));
    h.u32(crc32(w.b.data(), w.b.size()));
    h.b.insert(h.b.end(), w.b.begin(), w.b.end());
    return h.b;
}

// Replaces `out` with the decoded program, or leaves it empty on any failure with the reason in
// `why`. On success `why` is empty.
ZmxResult zmx_read(const uint8_t* data, size_t size, Program& out, std::string& why) {
    out = Program{};
    if (size < kHeader || std::memcmp(data, kMagic, 4) != 0) {
        why = "not a compiled macro";
        return ZMX_NOT_ZMX;
    }
    // Tested before the checksum, so a file of another version is reported as such and its body is
    // never interpreted.
    const uint16_t version = static_cast<uint16_t>(data[4] | data[5] << 8);
    if (version != kZmxVersion) {
        why = "compiled by version " + std::to_string(version);
        return ZMX_VERSION;
    }
    Reader hr{data + 8, 8};
    const uint32_t length = hr.u32(), sum = hr.u32();
    // The length comparison must come first: it keeps crc32 within `data`. The subtraction cannot
    // wrap, since size is at least kHeader here.
    if (length != size - kHeader || crc32(data + kHeader, length) != sum) {
        why = "checksum or length wrong";
        return ZMX_DAMAGED;
    }
    Reader r{data + kHeader, length};
    Program& p = out;
    p.files.resize(r.count(4));
    for (std::string& f : p.files) f = r.str();
    p.strings.resize(r.count(4));
    for (std::string& s : p.strings) s = r.str();
    p.records.resize(r.count(12));
    for (RecordType& rt : p.records) {
        rt.name = r.str();
        rt.size = r.u32();
        // Smallest member: empty name 4, type 1, record 4, offset 4, size 4, together 17 bytes.
        rt.members.resize(r.count(17));
        for (Member& m : rt.members) {
            m.name = r.str();
            m.vt = r.u8();
            m.record = r.i32();
            m.offset = r.u32();
            m.size = r.u32();
        }
    }
    p.variables.resize(r.count(26));
    for (Variable& v : p.variables) {
        v.name = r.str();
        v.scope = r.u8();
        v.vt = r.u8();
        v.record = r.i32();
        v.proc = r.i32();
        v.offset = r.u32();
        v.count = r.u32();
        v.elem_size = r.u32();
    }
    p.procs.resize(r.count(18));
    for (Procedure& pr : p.procs) {
        pr.name = r.str();
        pr.is_function = r.u8();
        pr.result_vt = r.u8();
        pr.params.resize(r.count(5));
        for (Param& a : pr.params) {
            a.vt = r.u8();
            a.offset = r.u32();
        }
        pr.locals_size = r.u32();
        pr.string_slots = r.u32();
        pr.code_start = r.u32();
    }
    p.natives.resize(r.count(16));
    for (Native& f : p.natives) {
        f.name = r.str();
        f.library = r.str();
        f.ordinal = r.i32();
        f.types.resize(r.count(4));
        for (int32_t& t : f.types) t = r.i32();
    }
    p.globals_size = r.u32();
    p.global_strings = r.u32();
    p.main_proc = r.i32();
    p.code.resize(r.count(1));
    if (!p.code.empty()) r.take(p.code.data(), p.code.size());
    // Leftover bytes are refused too, so the tables must account for the body exactly.
    if (r.bad || r.left != 0) {
        why = "tables cut short or followed by other bytes";
        out = Program{};
        return ZMX_DAMAGED;
    }
    // The debugger reads variables through these entries: each must lie inside its scope.
    for (size_t k = 0; k < p.records.size(); ++k)
        for (const Member& m : p.records[k].members)
            if (m.vt > VT_CHARS || (m.vt == VT_RECORD && (m.record < 0 || static_cast<size_t>(m.record) >= k)) ||
                (m.vt != VT_RECORD && m.vt != VT_CHARS && m.size != vt_size(m.vt)) || m.vt == VT_STRING) {
                // A record member may only name a record earlier in the table, which rules out
                // cycles in nesting. String members are refused, and only character arrays and
                // records may have a size other than their type's.
                why = "bad record type";
                out = Program{};
                return ZMX_DAMAGED;
            }
    for (const Variable& v : p.variables) {
        bool ok = v.scope <= SCOPE_LOCAL && v.vt <= VT_RECORD;
        // Each test runs only if the previous ones held, so the index is known to be in range
        // before the record's size is read.
        if (ok && v.vt == VT_RECORD) ok = v.record >= 0 && static_cast<size_t>(v.record) < p.records.size() &&
                                         v.elem_size == p.records[v.record].size;
        // String variables are measured in slots, not bytes, hence an element size of 1.
        if (ok && v.vt != VT_RECORD) ok = v.elem_size == (v.vt == VT_STRING ? 1 : vt_size(v.vt));
        if (ok && v.scope == SCOPE_LOCAL) ok = v.proc > 0 && static_cast<size_t>(v.proc) < p.procs.size();
        if (ok && v.scope == SCOPE_GLOBAL) ok = v.proc == -1;
        if (ok) {
            // A count of 0 means a single value. Offset 8 with 4-byte elements ends at 48 for
            // count 10 and at 12 for count 0. The 64-bit arithmetic keeps large products from
            // wrapping below the limit.
            const uint64_t end = v.offset + static_cast<uint64_t>(v.elem_size) * (v.count ? v.count : 1);
            const uint64_t limit = v.scope == SCOPE_GLOBAL
                                       ? (v.vt == VT_STRING ? p.global_strings : p.globals_size)
                                       : (v.vt == VT_STRING ? p.procs[v.proc].string_slots : p.procs[v.proc].locals_size);
            ok = end <= limit && v.elem_size > 0;
        }
        if (!ok) {
            why = "bad variable";
            out = Program{};
            return ZMX_DAMAGED;
        }
    }
    // Runs last, on tables already checked above; an empty answer means the program is accepted.
    why = verify(p);
    if (!why.empty()) {
        out = Program{};
        return ZMX_DAMAGED;
    }
    return ZMX_OK;
}

}  // namespace zml
