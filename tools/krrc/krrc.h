// krrc: the resource compiler. It reads a resource script in the classic form (the subset
// docs/resources.md describes) and emits C++ source holding the module's ResourceTable
// (kr/resources.h). The pieces: the preprocessor and lexer (preprocess.cpp), numeric and
// style expressions (expr.cpp), the statements (parse.cpp), the C++ emitter (emit.cpp)
// and the in-memory table builder that tests use (build.cpp).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kr/resources.h"

namespace krrc {

// ---- Places and errors ----------------------------------------------------------

struct Where {
    std::string file;
    int line = 0;
    std::string str() const { return file + ":" + std::to_string(line); }
};

// Every error stops the compilation; what() is "file:line: error: message".
class Error : public std::runtime_error {
public:
    Error(const Where& where, const std::string& message)
        : std::runtime_error(where.str() + ": error: " + message), where(where), message(message) {}
    Where where;
    std::string message;
};

// ---- Tokens ---------------------------------------------------------------------

enum class Tok { End, Ident, Number, String, Punct };

struct Token {
    Tok kind = Tok::End;
    std::string text;      // the identifier or punctuation; for a string its bytes (Windows-1252)
    int64_t value = 0;     // a number (or character constant)
    bool is_long = false;  // the number had an L suffix (RCDATA stores it in 32 bits)
    Where where;
};

// A stream of tokens with lookahead.
class TokenSource {
public:
    virtual ~TokenSource() = default;
    virtual const Token& peek(size_t n = 0) = 0;
    virtual Token next() = 0;
};

// Case-insensitive test for a keyword.
bool is_keyword(const Token& t, const char* keyword);
bool is_punct(const Token& t, const char* punct);

// ---- Preprocessor ---------------------------------------------------------------

struct Options {
    std::vector<std::string> include_dirs;  // searched for #include and for resource files
    std::vector<std::string> preincludes;   // headers read before the script (the style constants)
};

class Preprocessor : public TokenSource {
public:
    explicit Preprocessor(const Options& options);
    // The script itself: from a file, or from text (tests) named `name`.
    void open_file(const std::string& path);
    void open_text(const std::string& text, const std::string& name);
    // Reads a header for its definitions only (the pre-included style constants).
    void read_header(const std::string& path);

    const Token& peek(size_t n = 0) override;
    Token next() override;

    // A file a statement names (an icon, a bitmap): next to the script that names it,
    // then in the include folders. Records it as read.
    std::string find_resource_file(const std::string& name, const Where& where);
    // Every file read, for the dependency file.
    const std::vector<std::string>& files_read() const { return files_read_; }

private:
    struct Source {
        std::string path;  // as named in messages
        std::string dir;   // folder, for quoted includes and resource files
        std::string text;
        size_t pos = 0;
        int line = 1;
        bool header = false;     // definitions only: other text is skipped
        bool raw_1252 = false;   // #pragma code_page(1252): strings are taken byte for byte
        bool line_start = true;  // nothing but blanks and comments since the last new line
        size_t conds_at_entry = 0;
    };
    struct Cond {
        bool active;       // this branch is being read
        bool taken;        // some branch was (or is) active
        bool seen_else;
        bool parent_active;
        Where where;
    };
    struct Macro {
        std::vector<Token> body;
        bool function_like = false;
        Where where;
    };

    Source load(const std::string& path, const Where& where, const char* what);
    void push_source(Source src);
    bool fill();  // appends the next expanded token (End at the end of input) to pending_
    Token lex_raw();
    Token lex_token(Source& s);
    std::string read_directive_line(Source& s);
    void skip_line(Source& s);
    void skip_blanks_and_comments(Source& s, bool stop_at_newline);
    void directive(Source& s);
    void header_line(Source& s);
    void define(const std::vector<Token>& line, const Where& where);
    bool eval_condition(std::vector<Token> line, const Where& where);
    void expand(const Token& name, std::vector<Token>& out, std::set<std::string>& active, int depth);
    bool active() const { return conds_.empty() || conds_.back().active; }
    std::vector<Token> tokenize_line(const std::string& line, const Where& where, bool raw_1252);
    void record_read(const std::string& path);

    Options options_;
    std::vector<Source> stack_;
    std::vector<Cond> conds_;
    std::map<std::string, Macro> macros_;
    std::set<std::string> once_;
    std::deque<Token> pending_;
    std::vector<std::string> files_read_;
    Where last_where_;
};

// ---- Expressions ----------------------------------------------------------------

struct Value {
    int64_t v = 0;  // kept in the signed 32-bit range, as the script's 32-bit arithmetic wraps
    bool is_long = false;
};

// A numeric expression: numbers, defined names, ( ), unary - + ~ ! NOT, * / %, + -,
// << >>, comparisons, & ^ |, && ||. An undefined name is an error.
Value eval_expr(TokenSource& in);
// A style expression: terms joined by |, each optionally preceded by NOT. Starting from
// `start`, each term is ORed in, or with NOT taken out, left to right.
uint32_t eval_style(TokenSource& in, uint32_t start);
// Whether the next token can begin an expression.
bool starts_expr(const Token& t);

// ---- The script, read --------------------------------------------------------------

// A resource or type name: a number or a string.
struct Name {
    bool is_id = false;
    uint16_t id = 0;
    std::string text;
    std::string str() const { return is_id ? std::to_string(id) : "\"" + text + "\""; }
    bool operator==(const Name& o) const;
};

struct Control {
    std::string class_name;
    std::string text;
    uint16_t text_id = 0;
    uint32_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0, ex_style = 0, help_id = 0;
};

struct Dialog {
    bool extended = false;
    uint32_t style = 0, ex_style = 0, help_id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    bool has_menu = false;
    Name menu;
    bool has_class = false;
    std::string class_name;
    bool has_font = false;
    std::string font_face;
    int16_t font_size = 0;
    uint16_t font_weight = 0;
    uint8_t font_italic = 0, font_charset = 1;
    std::vector<Control> controls;
};

struct MenuItem {
    std::string text;
    uint16_t id = 0;
    uint32_t flags = 0;
    std::vector<MenuItem> items;
};

struct Resource {
    Name type;  // RT_ number, a numbered custom type, or a custom type's name
    Name name;
    Where where;
    Dialog dialog;                      // RT_DIALOG
    std::vector<MenuItem> menu;         // RT_MENU
    std::vector<kr::AccelEntry> accel;  // RT_ACCELERATOR
    std::vector<uint8_t> data;          // icons, cursors, bitmaps, RCDATA, custom types
};

struct StringDef {
    std::string text;
    Where where;
};

struct Script {
    std::vector<Resource> resources;  // in script order
    std::map<uint16_t, StringDef> strings;
};

// Reads a whole script. Throws Error at the first fault.
Script parse_script(Preprocessor& pp);
Script compile_file(const std::string& path, const Options& options, std::vector<std::string>* files_read);
Script compile_text(const std::string& text, const std::string& name, const Options& options);

// ---- Output ---------------------------------------------------------------------

// C++ source defining the table and registering it under `module` when loaded.
std::string emit_cpp(const Script& script, const std::string& module, const std::string& source_name);

// The same table built in memory (for tests, and for checking the emitter against).
class BuiltTable {
public:
    const kr::ResourceTable* table() const { return &table_; }

private:
    friend std::unique_ptr<BuiltTable> build_table(const Script& script);
    const char* keep(const std::string& s);
    const kr::MenuItem* build_items(const std::vector<MenuItem>& items);

    kr::ResourceTable table_{};
    std::deque<std::string> texts_;
    std::deque<std::vector<kr::DialogControl>> controls_;
    std::deque<kr::DialogTemplate> dialogs_;
    std::deque<std::vector<kr::MenuItem>> menu_items_;
    std::deque<kr::MenuTemplate> menus_;
    std::deque<std::vector<kr::AccelEntry>> accel_entries_;
    std::deque<kr::AccelTable> accels_;
    std::deque<std::vector<uint8_t>> data_;
    std::vector<kr::ResourceEntry> entries_;
    std::vector<kr::StringEntry> strings_;
};
std::unique_ptr<BuiltTable> build_table(const Script& script);

}  // namespace krrc
