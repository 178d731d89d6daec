// kr_tablegen: turns the system's table data files into C++ sources.
//
//   kr_tablegen messages  OUT.cpp IN.msg...
//       Message texts, one a line: a decimal id, blanks, a C string literal.
//       Emits a table sorted by id; a repeated id or a malformed line stops the build.
//
//   kr_tablegen constants OUT.cpp OUT.h IN.tbl
//       Named constants, one a line: NAME VALUE [long]. Emits the table in file
//       order (the order of registration) and a header with one constexpr per name.
//
//   kr_tablegen prototypes OUT.cpp IN.tbl
//       Macro function prototypes, one a line: NAME LIBRARY ORDINAL R(A A ...), the
//       result and argument types as letters ("R:TYPE" a record of the registered type
//       TYPE, "R" a record whose size the function checks itself). Emits the table in
//       file order.
//
//   kr_tablegen records OUT.cpp OUT.h OUT.inc IN.tbl
//       Macro record types, one a line: [unregistered] NAME COUNT member:type ...
//       Emits the registration table, the packed C++ declarations and a member list
//       (KRO_MEMBER / KRO_MEMBER_RUN lines) for checking one against the other.
//
//   kr_tablegen templates OUT.cpp IN.tbl
//       Macro-recording templates, one a line: a decimal id, blanks, a C string
//       literal. Emits a table sorted by id; only the conversions %ld %hd %lf %d %s
//       and %% may appear.
//
// Lines that are empty or start with '#' are comments in both formats.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": error: " << what << "\n";
    std::exit(1);
}

bool is_comment(const std::string& line) {
    size_t i = line.find_first_not_of(" \t\r");
    return i == std::string::npos || line[i] == '#';
}

// Checks that `lit` is one well-formed C string literal and returns its length
// once the escapes are resolved.
size_t literal_length(const std::string& lit, const std::string& where) {
    if (lit.size() < 2 || lit.front() != '"' || lit.back() != '"')
        fail(where, "text must be one double-quoted C string literal");
    size_t n = 0;
    for (size_t i = 1; i + 1 < lit.size(); ++i) {
        char c = lit[i];
        if (c == '"') fail(where, "unescaped quote inside the text");
        if (c == '\\') {
            ++i;
            if (i + 1 >= lit.size()) fail(where, "text ends in a backslash");
            char e = lit[i];
            if (e == 'x') {
                size_t j = i + 1;
                while (j + 1 < lit.size() && j < i + 3 && isxdigit((unsigned char)lit[j])) ++j;
                if (j == i + 1) fail(where, "\\x without hex digits");
                i = j - 1;
            } else if (e >= '0' && e <= '7') {
                size_t j = i;
                while (j + 1 < lit.size() && j < i + 3 && lit[j] >= '0' && lit[j] <= '7') ++j;
                i = j - 1;
            } else if (std::string("ntr\\\"'abfv?").find(e) == std::string::npos) {
                fail(where, std::string("unknown escape \\") + e);
            }
        }
        ++n;
    }
    return n;
}

// Table entries by id: the C string literal and the place it was read from.
using IdTexts = std::map<long, std::pair<std::string, std::string>>;

// Reads lines of the form ID "text" (a decimal id from 0 to 65535, blanks, one C string
// literal) into `table`; a malformed line or a repeated id stops the build. `what`
// names an entry in the errors.
void read_id_texts(const std::string& in, const std::string& what, IdTexts& table) {
    std::ifstream f(in);
    if (!f) fail(in, "cannot open");
    std::string line;
    int no = 0;
    while (std::getline(f, line)) {
        ++no;
        if (is_comment(line)) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string where = in + ":" + std::to_string(no);
        size_t sp = line.find_first_of(" \t");
        if (sp == std::string::npos) fail(where, "expected: ID \"text\"");
        std::string ids = line.substr(0, sp);
        char* end = nullptr;
        long id = std::strtol(ids.c_str(), &end, 10);
        if (ids.empty() || *end || id < 0 || id > 65535) fail(where, "bad " + what + " id '" + ids + "'");
        size_t q = line.find_first_not_of(" \t", sp);
        if (q == std::string::npos) fail(where, "missing text");
        std::string lit = line.substr(q);
        while (!lit.empty() && (lit.back() == ' ' || lit.back() == '\t')) lit.pop_back();
        literal_length(lit, where);
        auto it = table.find(id);
        if (it != table.end()) fail(where, what + " " + ids + " is already defined at " + it->second.second);
        table[id] = {lit, where};
    }
}

int gen_messages(const std::string& out, const std::vector<std::string>& ins) {
    IdTexts table;
    for (const auto& in : ins) read_id_texts(in, "message", table);
    std::ostringstream o;
    o << "// Generated by kr_tablegen from lumerk/messages/*.msg. Do not edit.\n"
      << "#include \"message_table.h\"\n\n"
      << "const MessageEntry kMessageTable[] = {\n";
    for (const auto& [id, v] : table) o << "    {" << id << ", " << v.first << "},\n";
    o << "};\nconst unsigned kMessageCount = " << table.size() << ";\n";
    std::ofstream w(out);
    w << o.str();
    return w ? 0 : 1;
}

int gen_constants(const std::string& out_cpp, const std::string& out_h, const std::string& in) {
    struct Entry { std::string name; long value; bool wide; };
    std::vector<Entry> entries;
    std::ifstream f(in);
    if (!f) fail(in, "cannot open");
    std::string line;
    int no = 0;
    std::map<std::string, long> seen;
    while (std::getline(f, line)) {
        ++no;
        if (is_comment(line)) continue;
        std::string where = in + ":" + std::to_string(no);
        std::istringstream s(line);
        Entry e{};
        std::string extra;
        if (!(s >> e.name >> e.value)) fail(where, "expected: NAME VALUE [long]");
        if (s >> extra) {
            if (extra != "long") fail(where, "unknown word '" + extra + "'");
            e.wide = true;
        }
        if (!e.wide && (e.value < -32768 || e.value > 32767)) fail(where, "value does not fit 16 bits");
        auto it = seen.find(e.name);
        if (it != seen.end() && it->second != e.value)
            fail(where, e.name + " repeated with another value");
        seen[e.name] = e.value;
        entries.push_back(e);
    }
    std::ostringstream c;
    c << "// Generated by kr_tablegen from strings/data/constants.tbl. Do not edit.\n"
      << "#include \"constant_table.h\"\n\n";
    c << "const LongConstant kLongConstants[] = {\n";
    size_t nlong = 0, nshort = 0;
    for (const auto& e : entries)
        if (e.wide) { c << "    {\"" << e.name << "\", " << e.value << "},\n"; ++nlong; }
    c << "};\nconst unsigned kLongConstantCount = " << nlong << ";\n\n";
    c << "const ShortConstant kShortConstants[] = {\n";
    for (const auto& e : entries)
        if (!e.wide) { c << "    {\"" << e.name << "\", " << e.value << "},\n"; ++nshort; }
    c << "};\nconst unsigned kShortConstantCount = " << nshort << ";\n";
    std::ofstream wc(out_cpp);
    wc << c.str();

    std::ostringstream h;
    h << "// Generated by kr_tablegen from strings/data/constants.tbl. Do not edit.\n"
      << "// The command ids (IDM_), interface constants (KRO_) and translation options\n"
      << "// (ZRD_) shared by every deliverable and the macro language.\n"
      << "#pragma once\n#include <cstdint>\n\n";
    std::set<std::string> done;
    for (const auto& e : entries) {
        if (!done.insert(e.name).second) continue;
        h << "inline constexpr int32_t " << e.name << " = " << e.value << ";\n";
    }
    std::ofstream wh(out_h);
    wh << h.str();
    return (wc && wh) ? 0 : 1;
}

// ---- Macro binding tables --------------------------------------------------------

bool is_identifier(const std::string& s) {
    if (s.empty() || !(isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
    for (char c : s)
        if (!(isalnum((unsigned char)c) || c == '_')) return false;
    return true;
}

// Reads a whole positive decimal number; -1 when `s` is not one.
long whole_number(const std::string& s) {
    if (s.empty() || s.size() > 9) return -1;
    for (char c : s)
        if (!isdigit((unsigned char)c)) return -1;
    return std::stol(s);
}

// The text of a C string literal that literal_length has accepted, escapes resolved.
std::string decode_literal(const std::string& lit) {
    std::string out;
    for (size_t i = 1; i + 1 < lit.size(); ++i) {
        char c = lit[i];
        if (c != '\\') { out += c; continue; }
        char e = lit[++i];
        if (e == 'x' || (e >= '0' && e <= '7')) {
            bool hex = e == 'x';
            size_t j = hex ? i + 1 : i;
            int v = 0;
            while (j + 1 < lit.size() && j < i + 3 &&
                   (hex ? isxdigit((unsigned char)lit[j]) : (lit[j] >= '0' && lit[j] <= '7'))) {
                v = v * (hex ? 16 : 8) + (isdigit((unsigned char)lit[j]) ? lit[j] - '0' : (tolower(lit[j]) - 'a' + 10));
                ++j;
            }
            out += static_cast<char>(v);
            i = j - 1;
            continue;
        }
        static const std::string from = "ntr\\\"'abfv?", to = "\n\t\r\\\"'\a\b\f\v?";
        out += to[from.find(e)];
    }
    return out;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream w(path);
    w << text;
    return static_cast<bool>(w);
}

// Prototype letters: the result's and the arguments' type codes.
int result_code(char letter) {
    switch (letter) {
        case 'h': return 0x80;
        case 'l': return 0x81;
        case 'v': return 5;
        default: return -1;
    }
}

int argument_code(const std::string& letters) {
    static const std::map<std::string, int> codes = {
        {"h", 0x180}, {"l", 0x181}, {"d", 0x183}, {"*h", 0x80}, {"*l", 0x81},
        {"*d", 0x83}, {"s", 0x104}, {"S", 4},     {"R", 13}};
    auto it = codes.find(letters);
    return it == codes.end() ? -1 : it->second;
}

constexpr size_t kMaxPrototypeArgs = 11;

int gen_prototypes(const std::string& out_cpp, const std::string& in) {
    std::ifstream f(in);
    if (!f) fail(in, "cannot open");
    std::ostringstream c;
    c << "// Generated by kr_tablegen from strings/data/prototypes.tbl. Do not edit.\n"
      << "#include \"prototype_table.h\"\n\n"
      << "const Prototype kPrototypes[] = {\n";
    std::set<std::string> names, bindings, libraries;
    std::string line;
    int no = 0;
    size_t count = 0;
    while (std::getline(f, line)) {
        ++no;
        if (is_comment(line)) continue;
        std::string where = in + ":" + std::to_string(no);
        std::istringstream s(line);
        std::string name, library, ordinal_text, signature, word;
        if (!(s >> name >> library >> ordinal_text)) fail(where, "expected: NAME LIBRARY ORDINAL R(A ...)");
        std::getline(s, signature);
        signature.erase(0, signature.find_first_not_of(" \t"));
        while (!signature.empty() && isspace((unsigned char)signature.back())) signature.pop_back();
        if (!is_identifier(name)) fail(where, "bad function name '" + name + "'");
        if (library.find_first_of("/\\ \"") != std::string::npos || library.size() < 5 ||
            library.substr(library.size() - 4) != ".dll")
            fail(where, "library must be a plain file name ending in .dll");
        long ordinal = whole_number(ordinal_text);
        if (ordinal < 1 || ordinal > 65535) fail(where, "bad export ordinal '" + ordinal_text + "'");
        if (!names.insert(name).second) fail(where, name + " is already in the table");
        libraries.insert(library);
        if (!bindings.insert(library + "#" + ordinal_text).second)
            fail(where, "ordinal " + ordinal_text + " of " + library + " is already bound");
        if (signature.size() < 3 || signature[1] != '(' || signature.back() != ')')
            fail(where, "signature must read R(A A ...)");
        int result = result_code(signature[0]);
        if (result < 0) fail(where, std::string("unknown result letter ") + signature[0]);
        std::vector<int> codes{result};
        std::vector<std::string> records{""};
        std::istringstream a(signature.substr(2, signature.size() - 3));
        while (a >> word) {
            // "R:TYPE": the address of a record of that registered type.
            std::string record;
            if (word.compare(0, 2, "R:") == 0) {
                record = word.substr(2);
                if (!is_identifier(record)) fail(where, "bad record type '" + record + "'");
                word = "R";
            }
            int code = argument_code(word);
            if (code < 0) fail(where, "unknown argument letters '" + word + "'");
            codes.push_back(code);
            records.push_back(record);
        }
        if (codes.size() - 1 > kMaxPrototypeArgs) fail(where, "more than 11 arguments");
        c << "    {\"" << name << "\", \"" << library << "\", " << ordinal << ", " << codes.size() - 1 << ", {";
        for (size_t i = 0; i < codes.size(); ++i) c << (i ? ", " : "") << "0x" << std::hex << codes[i] << std::dec;
        c << "}, {";
        for (size_t i = 0; i < records.size(); ++i)
            c << (i ? ", " : "") << (records[i].empty() ? "nullptr" : "\"" + records[i] + "\"");
        c << "}},\n";
        ++count;
    }
    c << "};\nconst unsigned kPrototypeCount = " << count << ";\n";
    for (const auto& library : libraries)
        c << "static_assert(sizeof(\"" << library << "\") <= kLibraryNameSize, \"library file name too long\");\n";
    return write_file(out_cpp, c.str()) ? 0 : 1;
}

struct RecordMemberDef {
    std::string name;    // the member, or the stem of a run
    std::string type;    // long short float double char[n] or a record name
    long run = 0;        // 0 one member; n: members name0 .. name<n-1>
    long dim = 0;        // length of a character array
    std::string record;  // the record type of a member that is one
};

struct RecordDef {
    std::string name;
    bool registered = true;
    long count = 0;
    std::vector<RecordMemberDef> members;
};

int member_code(const RecordMemberDef& m) {
    if (m.type == "long") return 0x81;
    if (m.type == "short") return 0x80;
    if (m.type == "float") return 0x82;
    if (m.type == "double") return 0x83;
    if (m.dim) return 6;
    return 0;  // a record: its type id at registration, or 0 when it is not registered
}

std::string member_c_type(const RecordMemberDef& m) {
    if (m.type == "long") return "int32_t";
    if (m.type == "short") return "int16_t";
    if (m.type == "float" || m.type == "double") return m.type;
    if (m.dim) return "char";
    return m.record;
}

// The longest member name the engine's member record holds (141 bytes with the NUL).
constexpr size_t kMaxMemberName = 140;

int gen_records(const std::string& out_cpp, const std::string& out_h, const std::string& out_inc,
                const std::string& in) {
    std::ifstream f(in);
    if (!f) fail(in, "cannot open");
    std::vector<RecordDef> records;
    std::map<std::string, size_t> index;  // record name -> position in `records`
    std::string line;
    int no = 0;
    while (std::getline(f, line)) {
        ++no;
        if (is_comment(line)) continue;
        std::string where = in + ":" + std::to_string(no);
        std::istringstream s(line);
        RecordDef r;
        std::string word, count_text;
        if (!(s >> r.name)) fail(where, "expected: [unregistered] NAME COUNT member:type ...");
        if (r.name == "unregistered") {
            r.registered = false;
            s >> r.name;
        }
        if (!is_identifier(r.name)) fail(where, "bad record name '" + r.name + "'");
        if (index.count(r.name)) fail(where, r.name + " is already declared");
        if (!(s >> count_text) || (r.count = whole_number(count_text)) < 1)
            fail(where, "expected the member count after the name");
        std::set<std::string> member_names;
        long expanded = 0;
        while (s >> word) {
            size_t colon = word.find(':');
            if (colon == std::string::npos) fail(where, "member '" + word + "' needs :type");
            RecordMemberDef m;
            m.name = word.substr(0, colon);
            m.type = word.substr(colon + 1);
            size_t bracket = m.name.find('[');
            if (bracket != std::string::npos) {
                if (m.name.back() != ']') fail(where, "bad run '" + m.name + "'");
                m.run = whole_number(m.name.substr(bracket + 1, m.name.size() - bracket - 2));
                if (m.run < 1) fail(where, "bad run length in '" + m.name + "'");
                m.name.erase(bracket);
            }
            if (!is_identifier(m.name)) fail(where, "bad member name '" + m.name + "'");
            size_t longest = m.name.size() + (m.run ? std::to_string(m.run - 1).size() : 0);
            if (longest > kMaxMemberName) fail(where, "member name too long: " + m.name);
            if (!member_names.insert(m.name).second) fail(where, "member " + m.name + " repeated");
            if (m.type.rfind("char[", 0) == 0 && m.type.back() == ']') {
                m.dim = whole_number(m.type.substr(5, m.type.size() - 6));
                if (m.dim < 1 || m.dim > 32767) fail(where, "bad character array length in " + m.type);
            } else if (m.type != "long" && m.type != "short" && m.type != "float" && m.type != "double") {
                if (!index.count(m.type)) fail(where, "record " + m.type + " is not declared above");
                m.record = m.type;
            }
            expanded += m.run ? m.run : 1;
            r.members.push_back(m);
        }
        if (expanded != r.count)
            fail(where, r.name + " lists " + std::to_string(expanded) + " members, not " + count_text);
        index[r.name] = records.size();
        records.push_back(r);
    }

    // Registration table: registered records only, numbered in registration order.
    std::map<std::string, int> reg_index;
    std::ostringstream c;
    c << "// Generated by kr_tablegen from strings/data/record_types.tbl. Do not edit.\n"
      << "#include \"record_table.h\"\n\n"
      << "const RecordMember kRecordMembers[] = {\n";
    std::ostringstream types;
    size_t first = 0;
    long most = 0;
    for (const auto& r : records) {
        if (!r.registered) continue;
        for (const auto& m : r.members) {
            int record = -1;
            if (!m.record.empty() && records[index[m.record]].registered) record = reg_index[m.record];
            c << "    {\"" << m.name << "\", " << member_code(m) << ", " << m.dim << ", " << record << ", "
              << m.run << "},\n";
        }
        types << "    {\"" << r.name << "\", " << r.count << ", " << first << ", " << r.members.size() << "},\n";
        first += r.members.size();
        most = std::max(most, r.count);
        int n = static_cast<int>(reg_index.size());
        reg_index[r.name] = n;
    }
    c << "};\n\nconst RecordType kRecordTypes[] = {\n" << types.str() << "};\n"
      << "const unsigned kRecordTypeCount = " << reg_index.size() << ";\n"
      << "static_assert(kMemberArraySize >= " << most << ", \"the member array must hold the largest record type\");\n"
      << "static_assert(kMaxRecordTypes >= " << reg_index.size() << ", \"no room for the type ids\");\n";

    // Declarations: packed, in member order, a run as an array.
    std::ostringstream h;
    h << "// Generated by kr_tablegen from strings/data/record_types.tbl. Do not edit.\n"
      << "// The interface records of the developer interface, shared by the core library,\n"
      << "// the libraries that call it and the macro language: packed, fields in member order.\n"
      << "// Include kro_records.h, which also checks their sizes.\n"
      << "#pragma once\n#include <cstdint>\n\n#pragma pack(push, 1)\n";
    std::ostringstream inc;
    inc << "// Generated by kr_tablegen from strings/data/record_types.tbl. Do not edit.\n"
        << "// Every member of every registered record type, in registration order. Define\n"
        << "// KRO_MEMBER(record, member) and KRO_MEMBER_RUN(record, member, count) before\n"
        << "// including this file.\n";
    for (const auto& r : records) {
        h << "\nstruct " << r.name << " {\n";
        for (const auto& m : r.members) {
            h << "    " << member_c_type(m) << " " << m.name;
            if (m.run) h << "[" << m.run << "]";
            if (m.dim) h << "[" << m.dim << "]";
            h << ";\n";
            if (!r.registered) continue;
            if (m.run)
                inc << "KRO_MEMBER_RUN(" << r.name << ", " << m.name << ", " << m.run << ")\n";
            else
                inc << "KRO_MEMBER(" << r.name << ", " << m.name << ")\n";
        }
        h << "};\n";
    }
    h << "\n#pragma pack(pop)\n";
    bool ok = write_file(out_cpp, c.str()) && write_file(out_h, h.str()) && write_file(out_inc, inc.str());
    return ok ? 0 : 1;
}

// The one static buffer that get_macro_string fills holds 149 characters and the NUL.
constexpr size_t kMaxTemplateLength = 149;

// Every % of a template must start one of the conversions the recorder passes
// values for; anything else would read an argument of the wrong width.
void check_conversions(const std::string& text, const std::string& where) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::string rest = text.substr(i + 1, 2);
        if (rest.rfind("ld", 0) == 0 || rest.rfind("hd", 0) == 0 || rest.rfind("lf", 0) == 0) {
            i += 2;
        } else if (!rest.empty() && (rest[0] == 'd' || rest[0] == 's' || rest[0] == '%')) {
            i += 1;
        } else {
            fail(where, "conversion other than %ld %hd %lf %d %s %%");
        }
    }
}

int gen_templates(const std::string& out_cpp, const std::string& in) {
    IdTexts table;
    read_id_texts(in, "template", table);
    for (const auto& [id, v] : table) {
        const std::string& where = v.second;
        std::string text = decode_literal(v.first);
        if (id < 1) fail(where, "template ids start at 1");
        if (text.empty()) fail(where, "empty template");
        if (text.size() > kMaxTemplateLength) fail(where, "template longer than 149 characters");
        for (char ch : text)
            if (ch != '\n' && (ch < 32 || ch > 126)) fail(where, "template holds a character outside printable ASCII");
        check_conversions(text, where);
    }
    std::ostringstream o;
    o << "// Generated by kr_tablegen from strings/data/templates.tbl. Do not edit.\n"
      << "#include \"template_table.h\"\n\n"
      << "const MacroTemplate kMacroTemplates[] = {\n";
    for (const auto& [id, v] : table) o << "    {" << id << ", " << v.first << "},\n";
    o << "};\nconst unsigned kMacroTemplateCount = " << table.size() << ";\n";
    return write_file(out_cpp, o.str()) ? 0 : 1;
}


}  // namespace

// The include file of recorded macros: every named constant as a ZML constant, and the
// variables that recorded lines use.
int gen_include(const std::string& out, const std::string& in) {
    std::ifstream f(in);
    if (!f) fail(in, "cannot open");
    std::ostringstream z;
    z << "' kro_incl.zmh: the named constants of the developer interface and the variables\r\n"
      << "' that recorded macros use. Written by the build from the macro constant table.\r\n";
    std::string line;
    std::map<std::string, long> seen;
    while (std::getline(f, line)) {
        if (is_comment(line)) continue;
        std::istringstream s(line);
        std::string name;
        long value = 0;
        if (!(s >> name >> value)) continue;
        if (!seen.emplace(name, value).second) continue;
        z << "const " << name << " = " << value << "\r\n";
    }
    // Every variable a recording template names, so that any recorded macro compiles.
    static const char* const kVariables[] = {
        "kr_osl as long, null_ptr as long, dimension_osl as long, master_id as long",
        "i_ret as short, l_ret as long, button_hit as short, menu_hit as short",
        "starting_coords as KRO_DDD_POINT, c1 as KRO_DDD_POINT, c2 as KRO_DDD_POINT, c3 as KRO_DDD_POINT",
        "sel1 as KRO_DDD_POINT, sel2 as KRO_DDD_POINT",
        "object1 as KRO_OSL_OBJECT, object2 as KRO_OSL_OBJECT",
        "vertex_id1 as short, vertex_id2 as short, new_id as long, new_ids as short",
        "new_line1 as long, new_line2 as long, color as short",
        "prompt_1 as string, prompt_2 as string, selection_mode as long",
        "text_info as KRO_TEXT_INFO, node_defn as KRO_NODE_DEFN, text_defn as KRO_TEXT_DEFN",
        "circle_defn as KRO_CIRCLE_DEFN, arc_defn as KRO_ARC_DEFN, rect_defn as KRO_RECTANGLE_DEFN",
        "ellipse_defn as KRO_ELLIPSE_DEFN, polygon_defn as KRO_POLYGON_DEFN, ddd_node_defn as KRO_3DNODE_DEFN",
        "ttext_defn as KRO_TRUETYPE_DEFN",
        "building_grids as KRO_BGRIDS, construction as KRO_CONSTRUCTION",
        "dimension_linear as KRO_LINEAR_DIMENSION, dimension_cont as KRO_LINEAR_DIMENSION",
        "dimension_base as KRO_LINEAR_DIMENSION, dimension_angular as KRO_ANGULAR_DIMENSION",
        "dimension_diametric as KRO_DIAMETRIC_DIMENSION, dimension_radial as KRO_RADIAL_DIMENSION",
        "dimension_ordinate as KRO_ORDINATE_DIMENSION",
        "dimension_mark as KRO_MARK_DIMENSION, dimension_auto_cont as KRO_LINEAR_DIMENSION",
        "dimension_auto_base as KRO_LINEAR_DIMENSION, dimension_auto_ord as KRO_AUTO_ORDINATE_DIMENSION",
        "curve_xcoords(10) as long, curve_ycoords(10) as long",
        "pgon_selx(190) as long, pgon_sely(190) as long",
        "leader_xcoords(20) as long, leader_ycoords(20) as long",
        "ordinate_xcoords(100) as long, ordinate_ycoords(100) as long",
        "null_array(1) as long, grid_values(20) as long",
        "layer_buffer as KRO_LAYER",
        "dwg_load as KRO_FILE_DWG_LOAD_CONFIG, dwg_save as KRO_FILE_DWG_SAVE_CONFIG",
        "zrd_load as KRO_FILE_ZRD_LOAD_CONFIG, zrd_save as KRO_FILE_ZRD_SAVE_CONFIG",
        "kro_flt as KRO_PROPERTY_FILTER",
        "copies_osl as long, item_no as long",
    };
    // One variable a line, so that a line names the variable it declares.
    for (const char* v : kVariables) {
        std::string list = v;
        for (size_t start = 0; start <= list.size();) {
            size_t comma = list.find(", ", start);
            if (comma == std::string::npos) comma = list.size();
            z << "dim " << list.substr(start, comma - start) << "\r\n";
            start = comma + 2;
        }
    }
    std::ofstream w(out, std::ios::binary);
    w << z.str();
    return w ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "messages")
        return gen_messages(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 5 && std::string(argv[1]) == "constants")
        return gen_constants(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::string(argv[1]) == "prototypes") return gen_prototypes(argv[2], argv[3]);
    if (argc == 6 && std::string(argv[1]) == "records") return gen_records(argv[2], argv[3], argv[4], argv[5]);
    if (argc == 4 && std::string(argv[1]) == "templates") return gen_templates(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "include") return gen_include(argv[2], argv[3]);
    std::cerr << "usage: kr_tablegen messages OUT.cpp IN...\n"
                 "       kr_tablegen constants OUT.cpp OUT.h IN.tbl\n"
                 "       kr_tablegen prototypes OUT.cpp IN.tbl\n"
                 "       kr_tablegen records OUT.cpp OUT.h OUT.inc IN.tbl\n"
                 "       kr_tablegen templates OUT.cpp IN.tbl\n"
                 "       kr_tablegen include OUT.zmh IN.tbl\n";
    return 2;
}
