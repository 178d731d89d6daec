// Parsing and writing profile files, line by line.
#include "ini_doc.h"

#include "kr/codepage.h"

namespace kr::ini {
namespace {

// A carriage return counts as a blank, so that a line end of another kind inside the
// file never becomes part of a name or a value.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result is a view into the caller's text, so it lasts only as long as that text; a string of
// blanks gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The untouched text goes into raw whatever the line turns out to be, since that is what serialize
// writes; key and value are for lookups only. From `  Name = "a b" ` the key is `Name` and the
// value `a b`.
Line parse_line(std::string_view raw) {
    Line line;
    line.raw.assign(raw);
    std::string_view t = trim(raw);
    if (t.empty() || t.front() == ';') return line;
    // Only the first '=' splits the line: `a=b=c` has the key `a` and the value `b=c`.
    size_t eq = t.find('=');
    std::string_view key = trim(eq == std::string_view::npos ? t : t.substr(0, eq));
    if (key.empty()) return line;  // "=x": nothing a reader can ask for
    line.is_key = true;
    line.key.assign(key);
    if (eq != std::string_view::npos) {
        line.has_eq = true;
        std::string_view value = trim(t.substr(eq + 1));
        // The size test keeps a lone quote from counting as both ends of a pair. Blanks inside the
        // quotes survive, because trimming came before.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        line.value.assign(value);
    }
    return line;
}

bool is_blank_line(const Line& l) { return trim(l.raw).empty(); }

std::vector<Line>& last_lines(Doc& doc) {
    return doc.sections.empty() ? doc.preamble : doc.sections.back().lines;
}

Section& append_section(Doc& doc, std::string_view name) {
    // A blank line sets a new section apart from what comes before it.
    bool any = !doc.preamble.empty() || !doc.sections.empty();
    // This reference must be used before the push into doc.sections below, which may move the
    // sections and leave it dangling.
    std::vector<Line>& tail = last_lines(doc);
    // An empty tail after an existing section means a bare header, which gets a blank line too;
    // the first section of an empty document gets none.
    if (any && (tail.empty() ? !doc.sections.empty() : !is_blank_line(tail.back()))) tail.push_back(Line{});
    doc.sections.push_back(Section{std::string(name), "", {}});
    doc.final_eol = true;
    return doc.sections.back();
}

// A written line is kept as the text it will have in the file, and read back from that
// text, so that what the cache answers is what a reader of the file will find.
Line key_line(std::string_view key, std::string_view value) {
    std::string text(key);
    text += '=';
    text.append(value);
    return parse_line(text);
}

}  // namespace

Doc parse(std::string_view text) {
    Doc doc;
    // The mark is taken off so that a '[' right after it is still seen as a header; serialize puts
    // it back from the flag.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.bom = true;
        text.remove_prefix(3);
    }
    size_t first_nl = text.find('\n');
    // The first line end decides for the whole document, and serialize uses it for every line.
    if (first_nl != std::string_view::npos && first_nl > 0 && text[first_nl - 1] == '\r') doc.eol = "\r\n";
    doc.final_eol = text.empty() || text.back() == '\n';
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // After a closing '\n' pos equals the size, so `a\n` gives one line, not an extra empty
        // one; final_eol remembers the ending.
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        const bool ended = nl != std::string_view::npos;
        if (ended && doc.eol.size() == 2 && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            // The count is close - 1 because the name starts one past the '['. For `[ab]` close is
            // 3 and two characters are taken. Without a ']' the name runs to the end of the line.
            std::string_view name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            doc.sections.push_back(Section{std::string(name), std::string(raw), {}});
            continue;
        }
        last_lines(doc).push_back(parse_line(raw));
    }
    return doc;
}

// Line ends go before every line but the first, so the end of the last line is a separate choice,
// made by final_eol. A document with no lines gets no line end.
std::string serialize(const Doc& doc) {
    std::string out;
    if (doc.bom) out = "\xEF\xBB\xBF";
    bool first = true;
    auto put = [&](const std::string& text) {
        if (!first) out += doc.eol;
        first = false;
        out += text;
    };
    for (const Line& l : doc.preamble) put(l.raw);
    for (const Section& s : doc.sections) {
        put(s.header.empty() ? "[" + s.name + "]" : s.header);
        for (const Line& l : s.lines) put(l.raw);
    }
    if (!first && doc.final_eol) out += doc.eol;
    return out;
}

// The search goes on through later sections of the same name when the first lacks the key. The
// pointer is into doc and must not be used after a change to it.
const Line* find_key(const Doc& doc, std::string_view section, std::string_view key) {
    for (const Section& s : doc.sections) {
        if (!cp1252_iequal(s.name, section)) continue;
        for (const Line& l : s.lines)
            if (l.is_key && cp1252_iequal(l.key, key)) return &l;
    }
    return nullptr;
}

bool has_section(const Doc& doc, std::string_view section) {
    for (const Section& s : doc.sections)
        if (cp1252_iequal(s.name, section)) return true;
    return false;
}

std::vector<std::string> section_names(const Doc& doc) {
    std::vector<std::string> names;
    for (const Section& s : doc.sections) {
        bool seen = false;
        for (const std::string& n : names) seen = seen || cp1252_iequal(n, s.name);
        if (!seen) names.push_back(s.name);
    }
    return names;
}

std::vector<const Line*> section_keys(const Doc& doc, std::string_view section) {
    std::vector<const Line*> keys;
    for (const Section& s : doc.sections) {
        if (!cp1252_iequal(s.name, section)) continue;
        for (const Line& l : s.lines)
            if (l.is_key) keys.push_back(&l);
    }
    return keys;
}

// A key already present is changed where it stands, in whichever section of that name has it
// first; a new key goes into the first such section.
bool set_value(Doc& doc, std::string_view section, std::string_view key, std::string_view value) {
    Section* first = nullptr;
    for (Section& s : doc.sections) {
        if (!cp1252_iequal(s.name, section)) continue;
        if (!first) first = &s;
        for (Line& l : s.lines) {
            if (!l.is_key || !cp1252_iequal(l.key, key)) continue;
            Line fresh = key_line(l.key, value);  // the key keeps its first spelling
            // Values are compared as read: writing `"x"` over `x` changes nothing. A bare word is
            // still rewritten for an empty value, to gain its '='.
            if (l.has_eq && l.value == fresh.value) return false;  // reads the same already
            l = fresh;
            doc.final_eol = true;
            return true;
        }
    }
    if (!first) first = &append_section(doc, section);
    // After the section's last key, so that comments and blank lines that lead into the
    // next section stay with it.
    size_t at = 0;
    // With key, comment, key, blank line, at ends as 3, before the blank. With no keys it stays 0,
    // right under the header.
    for (size_t i = 0; i < first->lines.size(); ++i)
        if (first->lines[i].is_key) at = i + 1;
    first->lines.insert(first->lines.begin() + static_cast<long>(at), key_line(key, value));
    doc.final_eol = true;
    return true;
}

// Every duplicate goes, in all sections of that name; otherwise find_key would turn up the next
// one.
bool delete_key(Doc& doc, std::string_view section, std::string_view key) {
    bool changed = false;
    for (Section& s : doc.sections) {
        if (!cp1252_iequal(s.name, section)) continue;
        for (size_t i = 0; i < s.lines.size();) {
            if (s.lines[i].is_key && cp1252_iequal(s.lines[i].key, key)) {
                // The next line moves into index i, so i must not advance here.
                s.lines.erase(s.lines.begin() + static_cast<long>(i));
                changed = true;
            } else {
                ++i;
            }
        }
    }
    return changed;
}

bool delete_section(Doc& doc, std::string_view section) {
    bool changed = false;
    for (size_t i = 0; i < doc.sections.size();) {
        if (cp1252_iequal(doc.sections[i].name, section)) {
            doc.sections.erase(doc.sections.begin() + static_cast<long>(i));
            changed = true;
        } else {
            ++i;
        }
    }
    return changed;
}

bool add_section(Doc& doc, std::string_view section) {
    if (has_section(doc, section)) return false;
    append_section(doc, section);
    return true;
}

// Keys are removed from every section of that name, while headers, comments and blank lines stay.
// An empty list leaves the section without keys.
void replace_section(Doc& doc, std::string_view section, const std::vector<std::string>& lines) {
    Section* first = nullptr;
    size_t at = 0;
    for (Section& s : doc.sections) {
        if (!cp1252_iequal(s.name, section)) continue;
        bool first_here = first == nullptr;
        if (first_here) first = &s;
        for (size_t i = 0; i < s.lines.size();) {
            if (s.lines[i].is_key) {
                if (first_here && at == 0) at = i;
                s.lines.erase(s.lines.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    if (!first) first = &append_section(doc, section);
    std::vector<Line> fresh;
    for (const std::string& text : lines) fresh.push_back(parse_line(text));
    // The index is still valid, since no line before it was erased.
    first->lines.insert(first->lines.begin() + static_cast<long>(at), fresh.begin(), fresh.end());
    doc.final_eol = true;
}

bool valid_section_name(std::string_view name) {
    // The whole name is searched, not the trimmed one, because trim would hide a carriage return
    // at either end.
    return !trim(name).empty() && name.find_first_of("]\r\n") == std::string_view::npos;
}

bool valid_key_name(std::string_view key) {
    std::string_view t = trim(key);
    return !t.empty() && t.front() != '[' && t.front() != ';' && key.find_first_of("=\r\n") == std::string_view::npos;
}

bool valid_value(std::string_view value) { return value.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace kr::ini
