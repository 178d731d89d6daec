// The text of a profile (INI) file as the engine keeps it: every line as it was read,
// so that a write changes only the lines it means to and keeps the rest, comments and
// order included. Sections and keys are matched without regard to case and keep the
// spelling they were first written with.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kr::ini {

struct Line {
    std::string raw;     // the line as it is in the file, without its line end
    std::string key;     // the key of a key line (trimmed)
    std::string value;   // its value (trimmed, one pair of enclosing quotes taken off)
    bool is_key = false;
    bool has_eq = false;  // the line has an '=' (a bare word is a key with no value)
};

struct Section {
    std::string name;    // trimmed, as first spelled
    std::string header;  // the header line as read; empty for a new section
    std::vector<Line> lines;
};

struct Doc {
    std::vector<Line> preamble;  // lines before the first section (no keys live there)
    std::vector<Section> sections;
    std::string eol = "\n";      // the file's own line end
    bool bom = false;
    bool final_eol = true;
};

Doc parse(std::string_view text);
std::string serialize(const Doc& doc);

// The value of the first key of that name in the sections of that name, or nullptr.
const Line* find_key(const Doc& doc, std::string_view section, std::string_view key);
bool has_section(const Doc& doc, std::string_view section);
// Section names, each once, in file order, first spelling.
std::vector<std::string> section_names(const Doc& doc);
// The key lines of a section (all sections of that name), in order.
std::vector<const Line*> section_keys(const Doc& doc, std::string_view section);

// Changes; each answers whether the document changed.
bool set_value(Doc& doc, std::string_view section, std::string_view key, std::string_view value);
bool delete_key(Doc& doc, std::string_view section, std::string_view key);
bool delete_section(Doc& doc, std::string_view section);
bool add_section(Doc& doc, std::string_view section);
// Replaces the key lines of a section by `lines` ("key=value" each, as written).
void replace_section(Doc& doc, std::string_view section, const std::vector<std::string>& lines);

// Names and values the file format cannot carry: a line end anywhere, a section name
// with ']', a key with '=' or starting like a section or a comment, an empty name.
bool valid_section_name(std::string_view name);
bool valid_key_name(std::string_view key);
bool valid_value(std::string_view value);

}  // namespace kr::ini
