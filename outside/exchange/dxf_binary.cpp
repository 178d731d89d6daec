// Binary DXF into the text form: one pass over the groups, each code and value written as
// the two lines the text form gives them.
#include "exchange/dxf_binary.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace dxf {
namespace {

// Both directions between the binary and text forms live here, and kind_of ties them together: the
// code alone decides how many bytes a value takes, so reader and writer have to share that one
// table. Reading goes from binary_to_text, which checks the sentinel and the size, into a
// converter that walks the groups and records an offset for each line it makes. Writing goes
// through append_binary, which takes whole groups and can be called repeatedly; text_to_binary is
// that call with the sentinel put in front. A group whose width is unknown ends either direction
// with false, since nothing after it could be located.
constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // followed by a NUL
// The array's size counts the terminating NUL, so this is 21 characters plus one, 22 bytes, which
// is also the offset of the first group.
constexpr size_t kSentinelBytes = sizeof kSentinel;           // with that NUL

// Names the layout of a value in the file, not its meaning: text ends with a NUL, a chunk carries
// its own length byte, and the numeric kinds have a fixed width.
enum class value_kind { text, real, int16, int32, int64, boolean, chunk, unknown };

// The width of a group's value, by its code.
value_kind kind_of(int code) {
    if (code >= 0 && code <= 9) return value_kind::text;
    if (code >= 10 && code <= 59) return value_kind::real;
    if (code >= 60 && code <= 79) return value_kind::int16;
    if (code >= 90 && code <= 99) return value_kind::int32;
    if (code == 100 || code == 102 || code == 105) return value_kind::text;
    if (code >= 110 && code <= 149) return value_kind::real;
    if (code >= 160 && code <= 169) return value_kind::int64;
    if (code >= 170 && code <= 179) return value_kind::int16;
    if (code >= 210 && code <= 239) return value_kind::real;
    if (code >= 270 && code <= 289) return value_kind::int16;
    if (code >= 290 && code <= 299) return value_kind::boolean;
    if (code >= 300 && code <= 309) return value_kind::text;
    if (code >= 310 && code <= 319) return value_kind::chunk;
    if (code >= 320 && code <= 369) return value_kind::text;
    if (code >= 370 && code <= 389) return value_kind::int16;
    if (code >= 390 && code <= 399) return value_kind::text;
    if (code >= 400 && code <= 409) return value_kind::int16;
    if (code >= 410 && code <= 419) return value_kind::text;
    if (code >= 420 && code <= 429) return value_kind::int32;
    if (code >= 430 && code <= 439) return value_kind::text;
    if (code >= 440 && code <= 459) return value_kind::int32;
    if (code >= 460 && code <= 469) return value_kind::real;
    if (code >= 470 && code <= 481) return value_kind::text;
    if (code == 999) return value_kind::text;
    if (code >= 1000 && code <= 1003) return value_kind::text;
    if (code == 1004) return value_kind::chunk;
    if (code >= 1005 && code <= 1009) return value_kind::text;
    if (code >= 1010 && code <= 1059) return value_kind::real;
    if (code >= 1060 && code <= 1070) return value_kind::int16;
    if (code == 1071) return value_kind::int32;
    // Codes in the gaps, such as 80 to 89 or 255, have no known width. Guessing one would shift
    // every later group, so callers stop here.
    return value_kind::unknown;
}

// Builds the number from the highest byte down, so the result does not depend on the host's byte
// order: bytes 34 12 give 0x1234. It is unsigned; callers cast to the signed type of the value's
// width to get the sign back, so FF FF becomes -1 as an int16_t.
uint64_t little_endian(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Holds references to the caller's text and offsets and appends to both in step, one offset per
// line. It expects at least kSentinelBytes of data; from there at_ never passes size_, which keeps
// the subtraction in has() from wrapping.
class converter {
public:
    converter(const char* data, size_t size, std::string& text, std::vector<uint32_t>& offsets)
        : p_(reinterpret_cast<const unsigned char*>(data)), size_(size), text_(text), offsets_(offsets) {}

    bool run(std::string& error, size_t& error_at) {
        // Later releases write two-byte codes: the first group (0, "SECTION") then begins
        // with two zero bytes.
        at_ = kSentinelBytes;
        // In a one-byte file the second byte here is already the first letter of the value, so it
        // is not zero. A file that holds nothing but the sentinel fails the bounds test, skips the
        // loop and gives an empty text.
        wide_ = at_ + 1 < size_ && p_[at_] == 0 && p_[at_ + 1] == 0;
        while (at_ < size_) {
            // Kept before code_at moves on, so that errors and both line offsets name the start of
            // the group rather than some byte inside it.
            const size_t group = at_;
            int code = 0;
            if (!code_at(code)) return fail(error, error_at, group, "the file ends inside a group code");
            const value_kind k = kind_of(code);
            if (k == value_kind::unknown) return fail(error, error_at, group, "bad group code " + std::to_string(code));
            line(group);
            number(static_cast<int64_t>(code));
            // The value's line gets the same offset as the code's line, so a line number in the
            // text, less one, indexes the offsets directly.
            line(group);
            if (!value(k)) return fail(error, error_at, group, "the file ends inside the value of group code " +
                                                                   std::to_string(code));
        }
        return true;
    }

private:
    bool fail(std::string& error, size_t& error_at, size_t where, const std::string& message) {
        error = message;
        error_at = where;
        return false;
    }
    bool has(size_t n) const { return size_ - at_ >= n; }
    bool code_at(int& code) {
        if (wide_) {
            if (!has(2)) return false;
            // Read as signed, so FF FF gives -1, which kind_of rejects as unknown.
            code = static_cast<int>(static_cast<int16_t>(little_endian(p_ + at_, 2)));
            at_ += 2;
            return true;
        }
        if (!has(1)) return false;
        code = p_[at_++];
        // In the one-byte form 0 to 254 stand for themselves and 255 is only an escape: FF E8 03
        // is code 1000.
        if (code == 255) {  // an extended code follows in two bytes
            if (!has(2)) return false;
            code = static_cast<int>(static_cast<int16_t>(little_endian(p_ + at_, 2)));
            at_ += 2;
        }
        return true;
    }
    // Each line of the text begins at the current end; its group's offset is kept.
    void line(size_t group) { offsets_.push_back(static_cast<uint32_t>(group)); }
    void number(int64_t v) {
        // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run
        // out of room.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        text_.append(buf, r.ptr);
        text_ += '\n';
    }
    bool value(value_kind k) {
        switch (k) {
            case value_kind::text: {
                // The search is bounded by the end of the data, so a string without its NUL is
                // reported as a cut file instead of being read past the end. An empty string gives
                // an empty line, which keeps the lines paired.
                const void* end = std::memchr(p_ + at_, 0, size_ - at_);
                if (end == nullptr) return false;
                const size_t n = static_cast<size_t>(static_cast<const unsigned char*>(end) - (p_ + at_));
                const size_t from = text_.size();
                text_.append(reinterpret_cast<const char*>(p_ + at_), n);
                // A line break inside a value would split it in the text form.
                for (size_t i = from; i < text_.size(); ++i)
                    if (text_[i] == '\n' || text_[i] == '\r') text_[i] = ' ';
                text_ += '\n';
                at_ += n + 1;
                return true;
            }
            case value_kind::real: {
                if (!has(8)) return false;
                const uint64_t bits = little_endian(p_ + at_, 8);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                char buf[32];
                // Without a precision, to_chars writes the shortest digits that read back as the
                // same double, so the detour through text loses nothing.
                const auto r = std::to_chars(buf, buf + sizeof buf, d);
                text_.append(buf, r.ptr);
                text_ += '\n';
                at_ += 8;
                return true;
            }
            case value_kind::int16:
                if (!has(2)) return false;
                number(static_cast<int16_t>(little_endian(p_ + at_, 2)));
                at_ += 2;
                return true;
            case value_kind::int32:
                if (!has(4)) return false;
                number(static_cast<int32_t>(little_endian(p_ + at_, 4)));
                at_ += 4;
                return true;
            case value_kind::int64:
                if (!has(8)) return false;
                number(static_cast<int64_t>(little_endian(p_ + at_, 8)));
                at_ += 8;
                return true;
            case value_kind::boolean:
                if (!has(1)) return false;
                number(p_[at_++]);
                return true;
            case value_kind::chunk: {
                // A length byte and that many bytes, written as hexadecimal digits.
                if (!has(1)) return false;
                const size_t n = p_[at_];
                if (!has(1 + n)) return false;
                static const char kHex[] = "0123456789ABCDEF";
                for (size_t i = 0; i < n; ++i) {
                    text_ += kHex[p_[at_ + 1 + i] >> 4];
                    text_ += kHex[p_[at_ + 1 + i] & 15];
                }
                text_ += '\n';
                at_ += 1 + n;
                return true;
            }
            case value_kind::unknown: break;
        }
        return false;
    }

    const unsigned char* p_;
    size_t size_;
    size_t at_ = 0;
    bool wide_ = false;
    std::string& text_;
    std::vector<uint32_t>& offsets_;
};

}  // namespace

bool text_to_binary(const std::string& text, bool wide, std::string& out) {
    // The length is passed because the sentinel includes a NUL, at which a plain string assignment
    // would stop. Earlier contents of the output are replaced.
    out.assign(kSentinel, kSentinelBytes);
    return append_binary(text, wide, out);
}

// Appends group by group, so after a false return the output may already hold earlier groups and
// part of the failing one; the caller has to discard it.
bool append_binary(std::string_view text, bool wide, std::string& out) {
    // Low byte first. A negative number cast to unsigned keeps its two's complement bits, so -1 in
    // two bytes is FF FF.
    auto put = [&out](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    size_t at = 0;
    auto next_line = [&](std::string_view& line) {
        if (at >= text.size()) return false;
        size_t nl = text.find('\n', at);
        // A last line without a line break still counts, while a text that ends with one yields no
        // extra empty line.
        if (nl == std::string::npos) nl = text.size();
        line = text.substr(at, nl - at);
        at = nl + 1;
        return true;
    };
    auto whole = [](std::string_view s, int64_t& v) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The digits have to reach the end of the line. Leading spaces, as in padded group codes,
        // are allowed; trailing characters are not.
        return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    std::string_view code_line, value;
    while (next_line(code_line)) {
        int64_t code = 0;
        // A code without a value line fails too, so a piece of text must never be cut between the
        // two.
        if (!whole(code_line, code) || code < 0 || code > 1071 || !next_line(value)) return false;
        if (wide) {
            // The code takes two bytes here even when it is small, so no escape is needed.
            put(static_cast<uint64_t>(code), 2);
        } else if (code < 255) {
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(255);
            put(static_cast<uint64_t>(code), 2);
        }
        int64_t n = 0;
        switch (kind_of(static_cast<int>(code))) {
            case value_kind::text:
                out.append(value);
                out += '\0';
                break;
            case value_kind::real: {
                double d = 0;
                std::string_view s = value;
                while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
                const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
                // An empty value, one that is no number, or one outside the range of a double ends
                // the conversion.
                if (s.empty() || r.ec != std::errc()) return false;
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                put(bits, 8);
                break;
            }
            case value_kind::int16:
                if (!whole(value, n)) return false;
                put(static_cast<uint64_t>(n), 2);
                break;
            case value_kind::int32:
                if (!whole(value, n)) return false;
                put(static_cast<uint64_t>(n), 4);
                break;
            case value_kind::int64:
                if (!whole(value, n)) return false;
                put(static_cast<uint64_t>(n), 8);
                break;
            case value_kind::boolean:
                if (!whole(value, n)) return false;
                out += static_cast<char>(n != 0 ? 1 : 0);
                break;
            case value_kind::chunk:
            // Hexadecimal chunks are not turned back into bytes, so a text made from a binary file
            // with such groups cannot be written through here.
            case value_kind::unknown: return false;
        }
    }
    return true;
}

bool is_binary(const char* data, size_t size) {
    // The NUL is left out of the comparison, so a file cut right after the 21 visible bytes still
    // counts as binary and gets the specific error from binary_to_text.
    return size >= kSentinelBytes - 1 && std::memcmp(data, kSentinel, kSentinelBytes - 1) == 0;
}

bool binary_to_text(const char* data, size_t size, std::string& text, std::vector<uint32_t>& line_offsets,
                    std::string& error, size_t& error_at) {
    text.clear();
    line_offsets.clear();
    if (!is_binary(data, size)) {
        error = "not a binary DXF file";
        error_at = 0;
        return false;
    }
    // Offsets are stored in 32 bits; a larger file would have positions they cannot hold.
    if (size > UINT32_MAX) {
        error = "the file is too large";
        error_at = 0;
        return false;
    }
    if (size < kSentinelBytes) {
        error = "the file ends inside its first line";
        error_at = size;
        return false;
    }
    // Both reservations are estimates that save reallocations; the containers grow if a file needs
    // more.
    text.reserve(size * 2);
    line_offsets.reserve(size / 4);
    converter c(data, size, text, line_offsets);
    return c.run(error, error_at);
}

}  // namespace dxf
