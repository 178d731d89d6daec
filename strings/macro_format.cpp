// Filling recording templates and quoting texts for recorded macros.
//
// Recorded macros are replayed with every right of the developer interface, so what a
// user typed must never change what a recorded line does: texts are quoted so that
// they cannot end their string literal, and values are written with exactly the width
// their conversion names (a template's %ld is a 32-bit value here, as on the system
// the templates were written for).
#include <charconv>
#include <cstring>

#include "strings_lib.h"

namespace {

// Appends to a bounded buffer; remembers when something did not fit.
struct Out {
    char* buf;
    size_t size;
    size_t len = 0;
    bool full = false;

    void put(const char* s, size_t n) {
        if (full || len + n >= size) {
            full = true;
            return;
        }
        std::memcpy(buf + len, s, n);
        len += n;
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(char c) { put(&c, 1); }
};

void put_integer(Out& out, int32_t v) {
    char digits[16];
    auto r = std::to_chars(digits, digits + sizeof digits, v);
    out.put(digits, static_cast<size_t>(r.ptr - digits));
}

// Six decimals with a point, as "%lf" writes in the C locale, whatever the locale of
// the process: a recorded macro must read the same everywhere.
void put_double(Out& out, double v) {
    char digits[400];
    auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 6);
    out.put(digits, static_cast<size_t>(r.ptr - digits));
}

int finish(Out& out, bool ok) {
    if (!ok || out.full || out.size == 0) {
        if (out.size) out.buf[0] = '\0';
        return -1;
    }
    out.buf[out.len] = '\0';
    return static_cast<int>(out.len);
}

}  // namespace

namespace kr {

int format_macro_line(char* out, size_t size, const char* templ, const MacroArg* args, size_t count) {
    Out o{out, out ? size : 0};
    if (templ == nullptr || (args == nullptr && count != 0)) return finish(o, false);
    const MacroArg* next = args;
    const MacroArg* const end = args + count;
    for (const char* p = templ; *p; ++p) {
        if (*p != '%') {
            o.put(*p);
            continue;
        }
        MacroArg::Kind want;
        if (p[1] == '%') {
            o.put('%');
            ++p;
            continue;
        } else if (p[1] == 'l' && p[2] == 'd') {
            want = MacroArg::Kind::Long;
            p += 2;
        } else if (p[1] == 'h' && p[2] == 'd') {
            want = MacroArg::Kind::Short;
            p += 2;
        } else if (p[1] == 'l' && p[2] == 'f') {
            want = MacroArg::Kind::Double;
            p += 2;
        } else if (p[1] == 'd') {
            want = MacroArg::Kind::Long;
            p += 1;
        } else if (p[1] == 's') {
            want = MacroArg::Kind::Text;
            p += 1;
        } else {
            return finish(o, false);
        }
        if (next == end || next->kind != want) return finish(o, false);
        switch (want) {
            case MacroArg::Kind::Short:
            case MacroArg::Kind::Long: put_integer(o, next->integer); break;
            case MacroArg::Kind::Double: put_double(o, next->real); break;
            case MacroArg::Kind::Text:
                if (next->text == nullptr) return finish(o, false);
                o.put(next->text);
                break;
        }
        ++next;
    }
    return finish(o, next == end);
}

}  // namespace kr

extern "C" int32_t macro_quote_text(const char* text, char* out, int32_t size) {
    Out o{out, out && size > 0 ? static_cast<size_t>(size) : 0};
    if (text == nullptr) return finish(o, false);
    // Inside the literal every character stands for itself (a backslash too, so paths
    // read as typed); a character that could end the literal or the line leaves it:
    // "ab"cd" becomes  ab" + chr$(34) + "cd  between the template's quotes.
    bool outside = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        if (c == '"' || c < 0x20 || c == 0x7F) {
            o.put(outside ? " + chr$(" : "\" + chr$(");
            put_integer(o, c);
            o.put(')');
            outside = true;
            continue;
        }
        if (outside) o.put(" + \"");
        outside = false;
        o.put(static_cast<char>(c));
    }
    if (outside) o.put(" + \"");
    return finish(o, true);
}
