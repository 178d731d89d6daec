// The header of a symbol file: what it says it is, whether it is one the translator
// takes, and the current header that replaces it.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "symbol_convert.h"

namespace {

// The header's fields as a formatted read of "%s %lf %hd %ld %hd" takes them: a word,
// then numbers each after optional blanks. The file's bytes end with a zero byte, so
// no field is read past the file; numbers too large for their type are held at its
// limits (and then fail the range checks) rather than wrapped.
struct header_fields {
    std::string tag;
    bool has_version = false, has_length = false, has_units = false;
    double version = 0;
    long length = 0, smallest = 0, design = 0;
};

const char* skip_blanks(const char* p) {
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

bool next_long(const char** p, long* value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(*p, &end, 10);
    if (end == *p) return false;
    *value = v;
    *p = end;
    return true;
}

header_fields read_fields(const symbol_conversion* c) {
    header_fields f;
    const char* p = skip_blanks(reinterpret_cast<const char*>(c->image));
    const char* word = p;
    while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    f.tag.assign(word, p);
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return f;
    f.has_version = true;
    f.version = v;
    p = end;
    f.has_length = next_long(&p, &f.length);
    if (!f.has_length) return f;
    f.has_units = next_long(&p, &f.smallest) && next_long(&p, &f.design);
    return f;
}

bool fail(symbol_conversion* c, const std::string& why) {
    c->detail = why;
    return false;
}

}  // namespace

translator_result symbol_check_image(symbol_conversion* c) {
    if (c->size == 0 || c->image[0] != 'V') return TX_NOT_SYMBOL_FILE;
    const header_fields f = read_fields(c);
    // Version x 100, truncated toward zero: 19.99 is 1998 and stays an older file.
    const double number = f.version * 100.0;
    if (!f.has_version || !(number > -32769.0 && number < 32768.0)) return TX_BAD_VERSION;
    c->version = static_cast<int16_t>(number);
    if (c->version < kOldestVersion || c->version > kCurrentVersion) return TX_BAD_VERSION;
    c->has_header_length = f.has_length;
    c->header_length = f.length;
    if (c->version == kCurrentVersion && f.has_units && f.smallest == c->units.smallest_unit &&
        f.design == c->units.design_unit)
        return TX_ALREADY_CONVERTED;
    if (f.tag == "Vers:2D" || f.tag == "Version") {
        c->three_d = false;
    } else if (f.tag == "Vers:3D") {
        c->three_d = true;
    } else {
        return TX_NOT_PROPER;
    }
    return TX_CONVERTED;
}

bool convert_symbol_image(symbol_conversion* c) {
    const bool current = c->version == kCurrentVersion;
    const long base = current ? kHeaderBytes : kOldHeaderBytes;
    if (!c->has_header_length) return fail(c, "the header gives no header length");
    const long old_length = c->header_length;
    if (old_length < base || static_cast<unsigned long>(old_length) > c->size) {
        char text[160];
        std::snprintf(text, sizeof text, "the header length %ld lies outside the file (%ld to %zu bytes)", old_length,
                      base, c->size);
        return fail(c, text);
    }
    const long length = current ? old_length : old_length + (kHeaderBytes - kOldHeaderBytes);
    if (length > kMaxHeaderLength) {
        char text[120];
        std::snprintf(text, sizeof text, "the attribute block is too long for the header's length field (%ld)",
                      length);
        return fail(c, text);
    }
    char header[kHeaderBytes + 8];
    const int n = std::snprintf(header, sizeof header, "%s 20.0 %4hd %7ld %2hd \r\n", c->three_d ? "Vers:3D" : "Vers:2D",
                                static_cast<short>(length), static_cast<long>(c->units.smallest_unit),
                                static_cast<short>(c->units.design_unit));
    if (n != kHeaderBytes - 1) return fail(c, "the units do not fit the header");
    // An attribute block keeps the old header's last byte, which tells its kind.
    header[kHeaderBytes - 1] = length == kHeaderBytes ? '\x1a' : static_cast<char>(c->image[base - 1]);
    c->out->clear();
    append_bytes(c->out, reinterpret_cast<const uint8_t*>(header), kHeaderBytes);
    if (current) {
        append_bytes(c->out, c->image + kHeaderBytes, c->size - kHeaderBytes);
        return true;
    }
    append_bytes(c->out, c->image + kOldHeaderBytes, static_cast<size_t>(old_length - kOldHeaderBytes));
    c->read_pos = static_cast<size_t>(old_length);
    return convert_symbol_records(c, true, 0);
}

translator_result translator_convert_image(const uint8_t* bytes, size_t size, const translator_units& units,
                                           std::vector<uint8_t>* out, std::string* detail) {
    if (detail) detail->clear();
    out->clear();
    if (units.smallest_unit < kTxSmallestUnitMin || units.smallest_unit > kTxSmallestUnitMax || units.design_unit < 0 ||
        units.design_unit >= kTxDesignUnits) {
        if (detail) *detail = "the smallest unit or the design unit is out of range";
        return TX_NOT_CONVERTED;
    }
    std::vector<uint8_t> image;
    try {
        image.assign(size + 1, 0);
    } catch (const std::bad_alloc&) {
        return TX_NO_MEMORY;
    }
    if (size > 0) std::copy(bytes, bytes + size, image.begin());
    symbol_conversion c;
    c.image = image.data();
    c.size = size;
    c.units = units;
    c.out = out;
    translator_result r = symbol_check_image(&c);
    if (r == TX_CONVERTED && !convert_symbol_image(&c)) r = TX_NOT_CONVERTED;
    if (r != TX_CONVERTED) out->clear();
    if (detail) *detail = c.detail;
    return r;
}
