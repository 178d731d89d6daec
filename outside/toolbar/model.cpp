// The control's bands and tools, and the layout file that keeps them.
//
// The layout file is text, one record a line, fields separated by tabs (a tab, a line
// break or a backslash inside a field is written \t, \n or \\):
//   KRVBANDS 1                          the header
//   style S / custom I TEXT             the menu style, a customisation text
//   tool FIELDS                         a tool of the control's own collection
//   band NAME CAPTION KIND VISIBLE MODE DOCK VALUES COUNT
//   btool FIELDS                        COUNT tools of the band before
// where a tool's FIELDS are: id name caption description text30 text49 enabled checked
// style popup macro flags values picture, VALUES are "id=value,..." and a picture is
// "W H MASK" followed by the pixels in hex, or "-".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kr/files.h"
#include "toolbar.h"

namespace tbar {
namespace {

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescape(std::string_view s) {
    // Most fields hold no backslash: taken as they are.
    if (s.find('\\') == std::string_view::npos) return std::string(s);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<std::string> split(std::string_view line) {
    std::vector<std::string> fields;
    fields.reserve(16);
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(unescape(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

std::string values_text(const std::map<int32_t, int32_t>& values) {
    std::string out;
    for (const auto& [k, v] : values) {
        if (!out.empty()) out += ',';
        out += std::to_string(k) + "=" + std::to_string(v);
    }
    return out;
}

bool parse_int(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool parse_values(const std::string& s, std::map<int32_t, int32_t>* out) {
    out->clear();
    size_t start = 0;
    while (start < s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        const std::string item = s.substr(start, comma - start);
        start = comma + 1;
        size_t eq = item.find('=');
        long long k, v;
        if (eq == std::string::npos || !parse_int(item.substr(0, eq), INT32_MIN, INT32_MAX, &k) ||
            !parse_int(item.substr(eq + 1), INT32_MIN, INT32_MAX, &v))
            return false;
        (*out)[static_cast<int32_t>(k)] = static_cast<int32_t>(v);
    }
    return true;
}

std::string picture_text(const Picture& p) {
    if (p.empty()) return "-";
    char head[64];
    std::snprintf(head, sizeof head, "%d %d %06X ", p.width, p.height, p.mask & 0xFFFFFF);
    std::string out = head;
    // Six upper-case hex digits a pixel, as "%06X" writes them: a layout holds tens of
    // thousands of pixels, written at every exit.
    static constexpr struct Pairs {
        char digits[512];
        constexpr Pairs() : digits{} {
            constexpr char kDigits[] = "0123456789ABCDEF";
            for (int b = 0; b < 256; ++b) {
                digits[2 * b] = kDigits[b >> 4];
                digits[2 * b + 1] = kDigits[b & 0xF];
            }
        }
    } kPairs;
    const size_t at = out.size();
    out.resize(at + p.pixels.size() * 6);
    char* d = out.data() + at;
    for (uint32_t v : p.pixels) {
        std::memcpy(d, kPairs.digits + 2 * ((v >> 16) & 0xFF), 2);
        std::memcpy(d + 2, kPairs.digits + 2 * ((v >> 8) & 0xFF), 2);
        std::memcpy(d + 4, kPairs.digits + 2 * (v & 0xFF), 2);
        d += 6;
    }
    return out;
}

// The value of each byte as a hex digit, or -1.
struct HexDigits {
    int8_t value[256];
    constexpr HexDigits() : value{} {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                       : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                       : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                                              : int8_t{-1};
    }
};
constexpr HexDigits kHexDigits;

int hex_digit(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

bool parse_picture(const std::string& s, Picture* p) {
    *p = Picture{};
    if (s == "-") return true;
    int w = 0, h = 0;
    unsigned mask = 0;
    int used = 0;
    if (std::sscanf(s.c_str(), "%d %d %x %n", &w, &h, &mask, &used) != 3 || w <= 0 || h <= 0 || w > 256 || h > 256)
        return false;
    const std::string_view hex = std::string_view(s).substr(static_cast<size_t>(used));
    if (hex.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 6) return false;
    p->width = w;
    p->height = h;
    p->mask = mask;
    p->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < p->pixels.size(); ++i) {
        // Six hex digits, the pixels a layout writes, read in place; anything else as
        // strtoul reads it.
        const char* six = hex.data() + i * 6;
        uint32_t v = 0;
        bool plain = true;
        for (int k = 0; k < 6 && plain; ++k) {
            const int digit = hex_digit(six[k]);
            plain = digit >= 0;
            v = (v << 4) | static_cast<uint32_t>(digit);
        }
        if (plain) {
            p->pixels[i] = v;
            continue;
        }
        char* end = nullptr;
        std::string one(hex.substr(i * 6, 6));
        p->pixels[i] = static_cast<uint32_t>(std::strtoul(one.c_str(), &end, 16));
        if (*end != '\0') return false;
    }
    return true;
}

std::string tool_text(const Tool& t) {
    std::string out = std::to_string(t.id);
    for (const std::string* s : {&t.name, &t.caption, &t.description, &t.text30, &t.text49}) out += "\t" + escape(*s);
    out += "\t" + std::to_string(t.enabled ? 1 : 0) + "\t" + std::to_string(t.checked ? 1 : 0) + "\t" +
           std::to_string(t.style) + "\t" + escape(t.popup) + "\t" + escape(t.macro) + "\t" + std::to_string(t.flags) +
           "\t" + values_text(t.values) + "\t";
    out += picture_text(t.picture);
    return out;
}

// The fields after the record's keyword.
bool parse_tool(const std::vector<std::string>& f, size_t at, Tool* t) {
    if (f.size() != at + 14) return false;
    long long id, en, ch, style, flags;
    if (!parse_int(f[at], INT32_MIN, INT32_MAX, &id) || !parse_int(f[at + 6], 0, 1, &en) ||
        !parse_int(f[at + 7], 0, 1, &ch) || !parse_int(f[at + 8], INT32_MIN, INT32_MAX, &style) ||
        !parse_int(f[at + 11], INT16_MIN, INT16_MAX, &flags))
        return false;
    t->id = static_cast<int32_t>(id);
    t->name = f[at + 1];
    t->caption = f[at + 2];
    t->description = f[at + 3];
    t->text30 = f[at + 4];
    t->text49 = f[at + 5];
    t->enabled = en != 0;
    t->checked = ch != 0;
    t->style = static_cast<int32_t>(style);
    t->popup = f[at + 9];
    t->macro = f[at + 10];
    t->flags = static_cast<int16_t>(flags);
    return parse_values(f[at + 12], &t->values) && parse_picture(f[at + 13], &t->picture);
}

}  // namespace

Band* Control::band(int index) {
    return index >= 0 && index < band_count() ? &bands_[static_cast<size_t>(index)] : nullptr;
}

const Band* Control::band(int index) const {
    return index >= 0 && index < band_count() ? &bands_[static_cast<size_t>(index)] : nullptr;
}

int Control::find_band(const std::string& name) const {
    for (int i = 0; i < band_count(); ++i)
        if (bands_[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

int Control::add_band(const std::string& name) {
    Band b;
    b.name = name;
    b.caption = name;
    bands_.push_back(std::move(b));
    return band_count() - 1;
}

void Control::remove_band(int index) {
    if (band(index) == nullptr) return;
    bands_.erase(bands_.begin() + index);
}

Tool* Control::band_add_tool(int index, int32_t id, const std::string& name) {
    Band* b = band(index);
    if (b == nullptr) return nullptr;
    Tool t;
    t.id = id;
    t.name = name;
    b->tools.push_back(std::move(t));
    return &b->tools.back();
}

bool Control::band_append(int index, int tool_index) {
    Band* b = band(index);
    const Tool* t = tool(tool_index);
    if (b == nullptr || t == nullptr) return false;
    b->tools.push_back(*t);
    return true;
}

void Control::band_remove_tool(int index, int at) {
    Band* b = band(index);
    if (b == nullptr || at < 0 || at >= static_cast<int>(b->tools.size())) return;
    b->tools.erase(b->tools.begin() + at);
}

Tool* Control::tool(int index) {
    return index >= 0 && index < tool_count() ? &tools_[static_cast<size_t>(index)] : nullptr;
}

int Control::add_tool(int32_t id, const std::string& name) {
    Tool t;
    t.id = id;
    t.name = name;
    tools_.push_back(std::move(t));
    return tool_count() - 1;
}

void Control::remove_tool(int index) {
    if (tool(index) != nullptr) tools_.erase(tools_.begin() + index);
}

void Control::set_custom_text(int index, const std::string& text) {
    if (index < 0 || index > 45) return;
    if (custom_.size() <= static_cast<size_t>(index)) custom_.resize(static_cast<size_t>(index) + 1);
    custom_[static_cast<size_t>(index)] = text;
}

std::string Control::custom_text(int index) const {
    return index >= 0 && static_cast<size_t>(index) < custom_.size() ? custom_[static_cast<size_t>(index)] : "";
}

int Control::redraws(int band) const {
    auto it = redraws_.find(band);
    return it == redraws_.end() ? 0 : it->second;
}

void Control::reset_counts() {
    layouts_ = 0;
    prepared_ = 0;
    redraws_.clear();
}

bool Control::save_layout(const std::string& path, std::string* error) const {
    std::string out = "KRVBANDS 1\nstyle\t" + std::to_string(menu_style_) + "\n";
    for (size_t i = 0; i < custom_.size(); ++i) out += "custom\t" + std::to_string(i) + "\t" + escape(custom_[i]) + "\n";
    for (const Tool& t : tools_) {
        out += "tool\t";
        out += tool_text(t);
        out += '\n';
    }
    for (const Band& b : bands_) {
        out += "band\t" + escape(b.name) + "\t" + escape(b.caption) + "\t" + std::to_string(static_cast<int>(b.kind)) +
               "\t" + std::to_string(b.visible ? 1 : 0) + "\t" + std::to_string(b.mode) + "\t" +
               std::to_string(static_cast<int>(b.dock)) + "\t" + values_text(b.values) + "\t" +
               std::to_string(b.tools.size()) + "\n";
        for (const Tool& t : b.tools) {
            out += "btool\t";
            out += tool_text(t);
            out += '\n';
        }
    }
    // The layout is written at every exit; as it was read it stays, unsynced and unrenamed.
    if (kr::file_holds(path.c_str(), out.data(), out.size())) return true;
    if (!kr::rewrite_file(path.c_str(), out.data(), out.size())) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool Control::load_layout(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return fail("cannot be opened");
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
        if (text.size() > (64u << 20)) break;
    }
    std::fclose(f);
    // The lines as getline gives them: a last line without its line break is one too.
    size_t next = 0;
    std::string_view line;
    auto getline = [&]() {
        if (next >= text.size()) return false;
        size_t end = text.find('\n', next);
        if (end == std::string::npos) end = text.size();
        line = std::string_view(text).substr(next, end - next);
        next = end + 1;
        return true;
    };
    if (!getline() || line != "KRVBANDS 1") return fail("not a band layout");
    std::vector<Band> bands;
    std::vector<Tool> tools;
    std::vector<std::string> custom;
    int32_t style = 0;
    size_t owed = 0;  // tools the last band still expects
    int number = 1;
    while (getline()) {
        ++number;
        if (line.empty()) continue;
        const std::vector<std::string> f = split(line);
        auto at = [&]() { return "line " + std::to_string(number) + ": "; };
        long long v;
        if (f[0] == "btool") {
            Tool t;
            if (owed == 0 || !parse_tool(f, 1, &t)) return fail(at() + "bad band tool");
            bands.back().tools.push_back(std::move(t));
            --owed;
            continue;
        }
        if (owed != 0) return fail(at() + "a band lacks tools");
        if (f[0] == "style" && f.size() == 2 && parse_int(f[1], 0, 3, &v)) {
            style = static_cast<int32_t>(v);
        } else if (f[0] == "custom" && f.size() == 3 && parse_int(f[1], 0, 45, &v)) {
            if (custom.size() <= static_cast<size_t>(v)) custom.resize(static_cast<size_t>(v) + 1);
            custom[static_cast<size_t>(v)] = f[2];
        } else if (f[0] == "tool") {
            Tool t;
            if (!parse_tool(f, 1, &t)) return fail(at() + "bad tool");
            tools.push_back(std::move(t));
        } else if (f[0] == "band" && f.size() == 9) {
            Band b;
            long long kind, visible, mode, dock, count;
            if (!parse_int(f[3], 0, 3, &kind) || !parse_int(f[4], 0, 1, &visible) ||
                !parse_int(f[5], INT32_MIN, INT32_MAX, &mode) || !parse_int(f[6], 0, 1, &dock) ||
                !parse_values(f[7], &b.values) || !parse_int(f[8], 0, 100000, &count))
                return fail(at() + "bad band");
            b.name = f[1];
            b.caption = f[2];
            b.kind = static_cast<Kind>(kind);
            b.visible = visible != 0;
            b.mode = static_cast<int32_t>(mode);
            b.dock = static_cast<Dock>(dock);
            bands.push_back(std::move(b));
            owed = static_cast<size_t>(count);
        } else {
            return fail(at() + "unknown record");
        }
    }
    if (owed != 0) return fail("the file ends inside a band");
    bands_ = std::move(bands);
    tools_ = std::move(tools);
    custom_ = std::move(custom);
    menu_style_ = style;
    hot_band_ = hot_index_ = pressed_band_ = pressed_index_ = -1;
    return true;
}

}  // namespace tbar
