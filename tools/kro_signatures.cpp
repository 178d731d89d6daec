// kro_signatures: reads the C++ declarations of the functions the macro language may
// call out of the headers that declare them, so that what a macro passes can be held
// against what each function takes, and a list handle can be turned into its list
// wherever a function takes one.
//
//   kro_signatures PROTOTYPES.tbl OUT.inc OUT_ROUTINES.cpp SOURCE_ROOT HEADER...
//
// OUT.inc holds one row per registered function found: {name, header, result, count,
// {parameter types}}, the types written plainly ("const KRO_DD_POINT*"). A registered
// function no header declares gets no row. OUT_ROUTINES.cpp holds, for every registered
// function of the core library that takes a selection list (an `osl*` parameter), the
// routine that takes a list handle in its place; also the macro forms (macro_<name>) and
// the functions registered under a name spelled otherwise.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Signature {
    std::string name, header, result;
    std::vector<std::string> params;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text without comments, preprocessor lines and string literals (which become "").
std::string strip(const std::string& t) {
    std::string o;
    bool line_start = true;
    for (size_t i = 0; i < t.size();) {
        if (t.compare(i, 2, "//") == 0) {
            while (i < t.size() && t[i] != '\n') ++i;
            continue;
        }
        if (t.compare(i, 2, "/*") == 0) {
            size_t e = t.find("*/", i + 2);
            i = e == std::string::npos ? t.size() : e + 2;
            o += ' ';
            continue;
        }
        if (line_start && t[i] == '#') {
            while (i < t.size() && t[i] != '\n') {
                if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
                ++i;
            }
            continue;
        }
        if (t[i] == '"') {
            ++i;
            while (i < t.size() && t[i] != '"') i += t[i] == '\\' ? 2 : 1;
            ++i;
            o += "\"\"";
            continue;
        }
        if (t[i] == '\n') line_start = true;
        else if (!std::isspace(static_cast<unsigned char>(t[i]))) line_start = false;
        o += t[i++];
    }
    return o;
}

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A type written plainly: single blanks between words, none before '*' or '&'.
std::string plain_type(std::string s) {
    std::string o;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!o.empty() && o.back() != ' ') o += ' ';
            continue;
        }
        if ((c == '*' || c == '&') && !o.empty() && o.back() == ' ') o.pop_back();
        o += c;
    }
    return trim(o);
}

const std::set<std::string> kTypeWords = {"const", "volatile", "unsigned", "signed", "short", "long", "int",
                                          "char", "double", "float", "void", "bool", "struct", "enum"};

// A parameter's type: the declaration without its name and default value.
std::string param_type(std::string p) {
    size_t eq = p.find('=');
    if (eq != std::string::npos) p = p.substr(0, eq);
    p = trim(p);
    std::string suffix;
    if (!p.empty() && p.back() == ']') {  // an array parameter is a pointer
        p = trim(p.substr(0, p.rfind('[')));
        suffix = "*";
    }
    size_t e = p.size();
    size_t b = e;
    while (b > 0 && ident_char(p[b - 1])) --b;
    if (b < e && b > 0) {
        const std::string last = p.substr(b);
        const std::string before = trim(p.substr(0, b));
        if (!kTypeWords.count(last) && !before.empty() && before != "const" && before != "struct")
            p = before;
    }
    return plain_type(p + suffix);
}

std::vector<std::string> split_params(const std::string& s) {
    std::vector<std::string> out;
    int depth = 0;
    std::string cur;
    for (char c : s) {
        if (c == '(' || c == '<' || c == '[') ++depth;
        if (c == ')' || c == '>' || c == ']') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!trim(cur).empty()) out.push_back(cur);
    std::vector<std::string> types;
    for (const auto& p : out) types.push_back(param_type(p));
    if (types.size() == 1 && types[0] == "void") types.clear();
    return types;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every declaration (not definition) of a wanted function in one header.
void scan(const std::string& path, const std::string& shown, const std::map<std::string, std::string>& wanted,
          std::map<std::string, Signature>& found) {
    const std::string t = strip(read_file(path));
    for (size_t i = 0; i + 3 < t.size(); ++i) {
        if ((t.compare(i, 3, "Kro") != 0 && t.compare(i, 9, "macro_Kro") != 0) || (i > 0 && ident_char(t[i - 1])))
            continue;
        size_t e = i;
        while (e < t.size() && ident_char(t[e])) ++e;
        auto w = wanted.find(lower(t.substr(i, e - i)));
        if (w == wanted.end() || found.count(w->second)) continue;
        size_t p = e;
        while (p < t.size() && std::isspace(static_cast<unsigned char>(t[p]))) ++p;
        if (p >= t.size() || t[p] != '(') continue;
        // The result: back to the end of the previous declaration.
        size_t b = i;
        while (b > 0 && t[b - 1] != ';' && t[b - 1] != '{' && t[b - 1] != '}' && t[b - 1] != ')') --b;
        std::string result = t.substr(b, i - b);
        for (const char* drop : {"extern \"\"", "extern", "KRO_API", "WINAPI", "__stdcall", "inline", "static"}) {
            size_t at;
            while ((at = result.find(drop)) != std::string::npos) result.erase(at, std::char_traits<char>::length(drop));
        }
        result = plain_type(result);
        if (result.empty() || result.find_first_of("=(,") != std::string::npos || result == "return") continue;
        int depth = 0;
        size_t q = p;
        for (; q < t.size(); ++q) {
            if (t[q] == '(') ++depth;
            if (t[q] == ')' && --depth == 0) break;
        }
        size_t after = q + 1;
        while (after < t.size() && std::isspace(static_cast<unsigned char>(t[after]))) ++after;
        if (t.compare(after, 8, "noexcept") == 0) after += 8;
        while (after < t.size() && std::isspace(static_cast<unsigned char>(t[after]))) ++after;
        if (after >= t.size() || t[after] != ';') continue;
        Signature s;
        s.name = t.substr(i, e - i);
        s.header = shown;
        s.result = result;
        s.params = split_params(t.substr(p + 1, q - p - 1));
        found[w->second] = s;
    }
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: kro_signatures PROTOTYPES.tbl OUT.inc OUT_ROUTINES.cpp ROOT HEADER...\n");
        return 2;
    }
    // The registered names (by their lower-case form: three are registered in another
    // case than the function's own name) and their libraries, in table order.
    std::map<std::string, std::string> wanted;
    std::vector<std::pair<std::string, std::string>> order;
    {
        std::istringstream in(read_file(argv[1]));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream f(line);
            std::string name, library;
            f >> name >> library;
            if (name.empty()) continue;
            wanted[lower(name)] = name;
            wanted["macro_" + lower(name)] = "macro_" + name;
            order.emplace_back(name, library);
        }
    }
    const std::string root = std::string(argv[4]) + "/";
    std::map<std::string, Signature> found;
    for (int a = 5; a < argc; ++a) {
        std::string shown = argv[a];
        if (shown.compare(0, root.size(), root) == 0) shown = shown.substr(root.size());
        scan(argv[a], shown, wanted, found);
    }

    std::ofstream inc(argv[2]);
    inc << "// Generated by kro_signatures from the headers: do not edit.\n";
    // What a macro's call binds to: the function's macro form (macro_<name>, which
    // takes what a macro can pass where the function takes what a program passes) when
    // there is one, else the function.
    auto bound = [&](const std::string& name) -> const Signature* {
        auto m = found.find("macro_" + name);
        if (m != found.end()) return &m->second;
        auto f = found.find(name);
        return f == found.end() ? nullptr : &f->second;
    };
    for (const auto& [name, library] : order) {
        const Signature* b = bound(name);
        if (b == nullptr) continue;
        const Signature& s = *b;
        inc << "{" << quoted(name) << ", " << quoted(s.name) << ", " << quoted(s.header) << ", " << quoted(s.result)
            << ", " << s.params.size() << ", {";
        for (size_t k = 0; k < s.params.size(); ++k) inc << (k ? ", " : "") << quoted(s.params[k]);
        inc << "}},\n";
    }

    // The routines that take a list handle where the function takes a list.
    std::set<std::string> headers;
    std::vector<std::pair<std::string, const Signature*>> routed;
    for (const auto& [name, library] : order) {
        const Signature* b = bound(name);
        if (b == nullptr || library != "brim.dll") continue;
        const Signature& s = *b;
        bool list = false;
        for (const auto& p : s.params) list = list || p == "osl*" || p == "const osl*";
        // A function registered under a name in another case than its own is bound by
        // this table too (the engine's search by name would miss it).
        if (!list && s.name == name) continue;
        routed.emplace_back(name, &s);
        std::string h = s.header;
        if (h.compare(0, 5, "brim/") == 0) h = h.substr(5);
        else if (h.compare(0, 8, "include/") == 0) h = h.substr(8);
        headers.insert(h);
    }
    std::ofstream cpp(argv[3]);
    cpp << "// Generated by kro_signatures from the headers: do not edit.\n"
           "#include \"edit/macro_list_call.h\"\n";
    for (const auto& h : headers) cpp << "#include " << quoted(h) << "\n";
    cpp << "\nconst macro_list_routine kMacroListRoutines[] = {\n";
    for (const auto& [name, s] : routed)
        cpp << "    {" << quoted(name) << ", macro_list_call<&" << s->name << ">()},\n";
    cpp << "    {nullptr, nullptr},\n};\n";
    return 0;
}
