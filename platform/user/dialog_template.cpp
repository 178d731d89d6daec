// Dialog templates: a module's compiled templates and the Win32 byte layout of templates
// built in memory, both read into one layout; the dialog base units of a template's font.
#include <cmath>
#include <cstring>

#include "kr/codepage.h"
#include "user/dialog.h"

namespace kr {
namespace {

// A reader over a template in memory. Such a template comes from the program itself,
// not from a file, so it has no length to check against; reads are unaligned-safe.
struct Reader {
    const uint8_t* p;
    const uint8_t* start;

    template <typename T>
    T take() {
        T v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return v;
    }
    void align(size_t to) {
        size_t offset = static_cast<size_t>(p - start);
        p += (to - offset % to) % to;
    }
    // A NUL-ended UTF-16 text, as Windows-1252 ('?' for what it cannot spell).
    std::string text() {
        std::string utf8;
        for (;;) {
            uint32_t c = take<uint16_t>();
            if (c == 0) break;
            if (c >= 0xD800 && c < 0xDC00) {
                uint32_t low = take<uint16_t>();
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            }
            if (c < 0x80) {
                utf8.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else if (c < 0x10000) {
                utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
                utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
                utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        std::string out;
        utf8_to_cp1252(utf8, &out);
        return out;
    }
    // A name or a number: 0x0000 none, 0xFFFF and a number, else a text.
    void name_or_number(std::string* name, uint16_t* number) {
        uint16_t first;
        std::memcpy(&first, p, sizeof first);
        if (first == 0x0000) {
            p += 2;
        } else if (first == 0xFFFF) {
            p += 2;
            *number = take<uint16_t>();
        } else {
            *name = text();
        }
    }
};

const char* predefined_class(uint16_t atom) {
    switch (atom) {
        case 0x0080: return "BUTTON";
        case 0x0081: return "EDIT";
        case 0x0082: return "STATIC";
        case 0x0083: return "LISTBOX";
        case 0x0084: return "SCROLLBAR";
        case 0x0085: return "COMBOBOX";
        default: return nullptr;
    }
}

}  // namespace

DialogLayout dialog_layout_from_resource(const DialogTemplate& t) {
    DialogLayout s;
    s.style = t.style;
    s.ex_style = t.ex_style;
    s.x = t.x;
    s.y = t.y;
    s.cx = t.cx;
    s.cy = t.cy;
    s.caption = t.caption ? t.caption : "";
    if (t.menu_name) s.menu_name = t.menu_name;
    s.menu_id = t.menu_id;
    if (t.class_name) s.class_name = t.class_name;
    if (t.font_face) {
        s.has_font = true;
        s.font_face = t.font_face;
        s.font_size = t.font_size;
    }
    for (uint16_t i = 0; i < t.control_count; ++i) {
        const DialogControl& c = t.controls[i];
        ControlLayout cs;
        cs.class_name = c.class_name ? c.class_name : "STATIC";
        cs.text = c.text ? c.text : "";
        cs.text_id = c.text_id;
        cs.id = c.id;
        cs.x = c.x;
        cs.y = c.y;
        cs.cx = c.cx;
        cs.cy = c.cy;
        cs.style = c.style;
        cs.ex_style = c.ex_style;
        s.controls.push_back(std::move(cs));
    }
    return s;
}

bool dialog_layout_from_memory(const void* bytes, DialogLayout* out) {
    if (bytes == nullptr) return false;
    Reader r{static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes)};
    DialogLayout s;
    uint16_t version, signature;
    std::memcpy(&version, r.p, 2);
    std::memcpy(&signature, r.p + 2, 2);
    bool extended = version == 1 && signature == 0xFFFF;
    uint16_t count;
    if (extended) {
        r.p += 4;
        r.take<uint32_t>();  // help id
        s.ex_style = r.take<uint32_t>();
        s.style = r.take<uint32_t>();
    } else {
        s.style = r.take<uint32_t>();
        s.ex_style = r.take<uint32_t>();
    }
    count = r.take<uint16_t>();
    s.x = r.take<int16_t>();
    s.y = r.take<int16_t>();
    s.cx = r.take<int16_t>();
    s.cy = r.take<int16_t>();
    uint16_t class_atom = 0;
    r.name_or_number(&s.menu_name, &s.menu_id);
    r.name_or_number(&s.class_name, &class_atom);
    if (class_atom != 0) return false;  // a dialog class is named, never an atom here
    s.caption = r.text();
    if (s.style & DS_SETFONT) {
        s.has_font = true;
        s.font_size = r.take<uint16_t>();
        if (extended) {
            r.take<uint16_t>();  // weight
            r.take<uint8_t>();   // italic
            r.take<uint8_t>();   // character set
        }
        s.font_face = r.text();
    }
    for (uint16_t i = 0; i < count; ++i) {
        r.align(4);
        ControlLayout c;
        if (extended) {
            r.take<uint32_t>();  // help id
            c.ex_style = r.take<uint32_t>();
            c.style = r.take<uint32_t>();
        } else {
            c.style = r.take<uint32_t>();
            c.ex_style = r.take<uint32_t>();
        }
        c.x = r.take<int16_t>();
        c.y = r.take<int16_t>();
        c.cx = r.take<int16_t>();
        c.cy = r.take<int16_t>();
        c.id = extended ? r.take<uint32_t>() : r.take<uint16_t>();
        r.align(2);
        uint16_t atom = 0;
        r.name_or_number(&c.class_name, &atom);
        if (atom != 0) {
            const char* name = predefined_class(atom);
            if (name == nullptr) return false;
            c.class_name = name;
        }
        if (c.class_name.empty()) return false;
        r.name_or_number(&c.text, &c.text_id);
        uint16_t extra = r.take<uint16_t>();
        // The classic layout counts the size word in; the extended one does not.
        size_t data_bytes = extended ? extra : (extra >= 2 ? extra - 2u : 0u);
        c.data.assign(r.p, r.p + data_bytes);
        r.p += data_bytes;
        s.controls.push_back(std::move(c));
    }
    *out = std::move(s);
    return true;
}

SIZE dialog_base_units(const DialogLayout& layout) {
    if (!layout.has_font || layout.font_size <= 0) return SIZE{8, 16};  // the system font
    // The one interface font we draw is sized like the classic 8 point dialog font at
    // 96 dpi, whose base units are 6 by 13; other sizes scale with it.
    double height = layout.font_size * 96.0 / 72.0 * 1.22;
    LONG cy = static_cast<LONG>(std::lround(height));
    LONG cx = static_cast<LONG>(std::lround(height * 6.0 / 13.0));
    return SIZE{std::max<LONG>(cx, 1), std::max<LONG>(cy, 1)};
}

}  // namespace kr
