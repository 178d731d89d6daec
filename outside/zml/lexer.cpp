/*
 * Turns macro source into one flat token list and splices in the tokens of included files where
 * the include stands. tokenize sets up a Lexer, which holds references to the caller's file and
 * diagnostic lists, and runs it over the source. run scans a text from left to right and hands an
 * include comment to include, which reads the file and calls run again one level deeper. A chain
 * of open file names passes through both, so that cycles are found. Faults are recorded and
 * scanning goes on.
 */
#include "lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace zml {

namespace {

// The source runs at depth 0 and its includes at 1 to 8; an include met at depth 8 is refused. The
// error text in include spells out the same 8, so change both together.
constexpr int kMaxIncludeDepth = 8;

// A file's name without its folder, as the reports name files.
std::string base_name(const std::string& path) {
    // Either slash separates folders: the name starts after whichever comes last, and a path with
    // neither is returned whole.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `word` must be in capitals, since only `s` is raised. A shorter `s` fails at its terminating
// NUL, so nothing past its end is read.
bool iequal_prefix(const char* s, const char* word) {
    for (; *word; ++s, ++word)
        if (std::toupper(static_cast<unsigned char>(*s)) != *word) return false;
    return true;
}

struct Lexer {
    const IncludeReader& reader;
    std::vector<std::string>& files;
    std::vector<Diagnostic>& diags;
    std::vector<Token> out;

    // The false marks an error rather than a warning. Nothing is thrown, so a caller learns of
    // faults only from `diags`.
    void error(uint16_t file, uint32_t line, uint32_t col, const std::string& text) {
        diags.push_back({file, line, col, text, false});
    }

    // Scans one file's text into `out`. Position and line state are local, so a nested run for an
    // include leaves the outer file's line count untouched. `chain` lists the files now open, this
    // one last.
    void run(const std::string& text, uint16_t file, int depth, std::vector<std::string>& chain) {
        const char* s = text.c_str();
        const size_t n = text.size();
        size_t i = 0;
        uint32_t line = 1;
        size_t line_start = 0;
        bool line_empty = true;  // no token yet on this line
        // The pointer returned is good only until the next push, which may move the vector's
        // storage. Columns count from 1.
        auto push = [&](Tok k, size_t at) {
            Token t;
            t.kind = k;
            t.file = file;
            t.line = line;
            t.col = static_cast<uint32_t>(at - line_start + 1);
            out.push_back(std::move(t));
            if (k != T_EOL) line_empty = false;
            return &out.back();
        };
        while (i < n) {
            const char c = s[i];
            if (c == '\r' || c == '\n') {
                // Pushed before the line count rises, so a line end carries the number of the line
                // it closes. CR LF counts as one end, a lone CR or LF as one too.
                push(T_EOL, i);
                if (c == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
                ++i;
                ++line;
                line_start = i;
                line_empty = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\f' || c == '\x1a') {
                ++i;
                continue;
            }
            if (c == '\'') {
                // A comment; '$INCLUDE: 'file' inside one is the include metacommand.
                size_t e = i;
                while (e < n && s[e] != '\r' && s[e] != '\n') ++e;
                const std::string body(s + i + 1, e - i - 1);
                size_t b = 0;
                while (b < body.size() && (body[b] == ' ' || body[b] == '\t')) ++b;
                // The 8 is the length of "$INCLUDE". The included tokens land in `out` before this
                // line's own T_EOL, and no token pointer is held across the call.
                if (iequal_prefix(body.c_str() + b, "$INCLUDE")) include(body.substr(b + 8), file, line,
                                                                           static_cast<uint32_t>(i - line_start + 1),
                                                                           depth, chain);
                // Stops on the line end without consuming it, so the main loop still pushes its
                // T_EOL.
                i = e;
                continue;
            }
            if (c == '"') {
                size_t e = i + 1;
                std::string value;
                while (e < n && s[e] != '"' && s[e] != '\r' && s[e] != '\n') {
                    value += s[e];
                    ++e;
                }
                // Pushed before the closing quote is known, so a broken text still yields a token
                // with the characters read so far.
                Token* t = push(T_TEXT, i);
                if (e >= n || s[e] != '"') {
                    error(file, line, t->col, "text without its closing quote");
                    i = e;
                } else {
                    i = e + 1;
                    // Two quotes in a row stand for one quote inside the text.
                    while (i < n && s[i] == '"') {
                        size_t f = i + 1;
                        value += '"';
                        while (f < n && s[f] != '"' && s[f] != '\r' && s[f] != '\n') value += s[f++];
                        if (f >= n || s[f] != '"') {
                            error(file, line, t->col, "text without its closing quote");
                            i = f;
                            break;
                        }
                        i = f + 1;
                    }
                }
                t->text = value;
                continue;
            }
            // A point counts as a number's start only before a digit, so .5 is a number while a
            // lone point falls through to the operators.
            if (std::isdigit(static_cast<unsigned char>(c)) ||
                (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
                size_t e = i;
                bool real = false;
                while (e < n && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
                if (e < n && s[e] == '.') {
                    real = true;
                    ++e;
                    while (e < n && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
                }
                if (e < n && (s[e] == 'e' || s[e] == 'E')) {
                    // Looks ahead with `f` and moves `e` only when a digit follows. 1e+5 is one
                    // real; 1e is the integer 1 followed by the name e.
                    size_t f = e + 1;
                    if (f < n && (s[f] == '+' || s[f] == '-')) ++f;
                    if (f < n && std::isdigit(static_cast<unsigned char>(s[f]))) {
                        real = true;
                        e = f;
                        while (e < n && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
                    }
                }
                const std::string digits(s + i, e - i);
                Token* t = push(real ? T_REAL : T_INT, i);
                t->text = digits;
                if (!real) {
                    // strtoull reports overflow through errno and does not clear it on success, so
                    // an old value must be wiped first.
                    errno = 0;
                    const unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
                    if (errno != 0 || v > 0x7fffffffffffULL) {
                        t->kind = T_REAL;
                        t->dval = std::strtod(digits.c_str(), nullptr);
                    } else {
                        t->ival = static_cast<int64_t>(v);
                        // Whole numbers above the 32-bit range become reals: 2147483647 stays
                        // T_INT, 2147483648 becomes T_REAL with its value in `dval`.
                        if (t->ival > 2147483647LL) {
                            t->kind = T_REAL;
                            t->dval = static_cast<double>(t->ival);
                        }
                    }
                } else {
                    t->dval = std::strtod(digits.c_str(), nullptr);
                }
                // A type suffix on a number is allowed and means nothing more.
                if (e < n && (s[e] == '#' || s[e] == '!' || s[e] == '&' || s[e] == '%')) ++e;
                i = e;
                continue;
            }
            // Must come before the operators, which would take the & alone.
            if (c == '&' && i + 1 < n && (s[i + 1] == 'h' || s[i + 1] == 'H')) {
                size_t e = i + 2;
                while (e < n && std::isxdigit(static_cast<unsigned char>(s[e]))) ++e;
                Token* t = push(T_INT, i);
                t->text = std::string(s + i, e - i);
                if (e == i + 2 || e - i - 2 > 8) {
                    error(file, line, t->col, "bad hexadecimal number");
                } else {
                    // Eight digits fill 32 bits and the cast keeps the pattern: &HFFFFFFFF is -1,
                    // while &HFFFF is 65535. A refused number keeps the value 0.
                    t->ival = static_cast<int32_t>(std::strtoul(std::string(s + i + 2, e - i - 2).c_str(), nullptr, 16));
                }
                if (e < n && s[e] == '&') ++e;
                i = e;
                continue;
            }
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t e = i;
                while (e < n && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
                // The suffix stays part of the name's text, unlike a number's, which is dropped.
                if (e < n && (s[e] == '$' || s[e] == '%' || s[e] == '&' || s[e] == '!' || s[e] == '#')) ++e;
                std::string word(s + i, e - i);
                // The length test keeps REMARK a name. REM counts only as the first word of a
                // line.
                if (line_empty && word.size() == 3 && iequal_prefix(word.c_str(), "REM")) {
                    while (e < n && s[e] != '\r' && s[e] != '\n') ++e;
                    i = e;
                    continue;
                }
                Token* t = push(T_NAME, i);
                t->text = std::move(word);
                i = e;
                continue;
            }
            static const char* const two[] = {"<>", "<=", ">="};
            bool done = false;
            // Tried before the single characters, or <= would split into < and =.
            for (const char* op : two)
                if (i + 1 < n && s[i] == op[0] && s[i + 1] == op[1]) {
                    push(T_OP, i)->text = op;
                    i += 2;
                    done = true;
                    break;
                }
            if (done) continue;
            if (std::strchr("+-*/\\^=<>(),.:;&", c) != nullptr) {
                push(T_OP, i)->text = std::string(1, c);
                ++i;
                continue;
            }
            error(file, line, static_cast<uint32_t>(i - line_start + 1),
                  std::string("unexpected character '") + (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "?") +
                      "'");
            ++i;
        }
        // Closes a last line that has no line end, and keeps an include's last statement apart
        // from what follows it.
        push(T_EOL, i);
    }

    void include(const std::string& rest, uint16_t file, uint32_t line, uint32_t col, int depth,
                 std::vector<std::string>& chain) {
        size_t b = 0;
        while (b < rest.size() && (rest[b] == ' ' || rest[b] == '\t' || rest[b] == ':')) ++b;
        if (b >= rest.size() || (rest[b] != '\'' && rest[b] != '"')) {
            error(file, line, col, "$INCLUDE needs a file name in quotes");
            return;
        }
        const char q = rest[b];
        // The closing quote must be the same kind as the opening one; an empty name is refused.
        const size_t e = rest.find(q, b + 1);
        if (e == std::string::npos || e == b + 1) {
            error(file, line, col, "$INCLUDE needs a file name in quotes");
            return;
        }
        const std::string name = rest.substr(b + 1, e - b - 1);
        if (depth >= kMaxIncludeDepth) {
            error(file, line, col, "includes nested deeper than 8 files");
            return;
        }
        std::string text, resolved;
        if (!reader(name, files[file], text, resolved)) {
            error(file, line, col, "include file not found: " + name);
            return;
        }
        // Names are compared as the reader resolved them, so two spellings of one file match if it
        // resolves them alike. Only open files count: including a file twice in sequence is
        // allowed.
        for (size_t k = 0; k < chain.size(); ++k) {
            if (chain[k] != resolved) continue;
            if (k + 1 == chain.size()) {
                error(file, line, col, "file includes itself: " + name);
            } else {
                // The files of the cycle, from the one included again to this include.
                std::string cycle;
                // With a, b and c open, c including a reports "a includes b includes c includes
                // a".
                for (size_t j = k; j < chain.size(); ++j) cycle += base_name(chain[j]) + " includes ";
                error(file, line, col, "include cycle: " + cycle + name);
            }
            return;
        }
        // Keeps the index below within 16 bits, the width of a token's `file`.
        if (files.size() >= 65535) {
            error(file, line, col, "too many include files");
            return;
        }
        files.push_back(resolved);
        const uint16_t index = static_cast<uint16_t>(files.size() - 1);
        chain.push_back(resolved);
        run(text, index, depth + 1, chain);
        // Paired with the push above, so the chain again ends with the including file.
        chain.pop_back();
    }
};

}  // namespace

std::vector<Token> tokenize(const std::string& text, const std::string& name, const IncludeReader& reader,
                            std::vector<std::string>& files, std::vector<Diagnostic>& diags,
                            const std::string& identity) {
    Lexer lx{reader, files, diags, {}};
    lx.out.reserve(text.size() / 4 + 16);
    files.assign(1, name);
    // The source goes by the name the reader gives its includes, so that including
    // itself is seen as such.
    std::vector<std::string> chain{identity.empty() ? name : identity};
    lx.run(text, 0, 0, chain);
    Token end;
    end.kind = T_END;
    // The last token is the source's own closing T_EOL, so the end mark takes its line and file
    // index 0.
    end.line = lx.out.empty() ? 1 : lx.out.back().line;
    end.col = 1;
    lx.out.push_back(end);
    // `lx.out` is a member, not a local variable, so without the move the list would be copied.
    return std::move(lx.out);
}

}  // namespace zml
