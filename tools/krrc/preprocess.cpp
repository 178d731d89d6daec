// The preprocessor and lexer of krrc: files and #include, #define of object-like
// names, the conditionals, and tokens (identifiers, numbers, strings, punctuation).
//
// A header (.h and the like) is read for its definitions only, as the classic compiler
// does: its directives count, the rest is skipped, except that a line
// `constexpr <type> NAME = <value>;` defines NAME too, so that the generated
// kro_constants.h serves scripts as it serves C++.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "krrc.h"

namespace fs = std::filesystem;

namespace krrc {

namespace {

// Counts every open source, the script among them: #include is refused once 32 are on the stack,
// which also ends a file that includes itself without a guard.
constexpr int kMaxIncludeDepth = 32;
// A name that comes back inside its own expansion is already stopped by active_names in expand(),
// so this bounds long chains of different names and keeps the recursion shallow.
constexpr int kMaxExpansionDepth = 64;

bool is_header_name(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".h" || ext == ".hh" || ext == ".hpp" || ext == ".hxx" || ext == ".c" || ext == ".cpp";
}

// The cast matters: std::isalpha and its kin are undefined for a negative char, which a byte above
// 0x7F is where char is signed.
bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The Windows-1252 byte of a code point, or -1 when it has none.
int cp1252_of(uint32_t cp) {
    // In these two ranges the byte equals the code point. The control codes 0x80 to 0x9F are left
    // out on purpose; they go on to the table, match nothing there and give -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    // The index plus 0x80 is the byte: 0x20AC stands at index 0 and gives 0x80, 0x201C at index 19
    // gives 0x93. A 0 marks a byte with no character, and the loop skips it so that it cannot
    // match.
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == cp) return 0x80 + i;
    return -1;
}

// Reads one UTF-8 character at text[pos]; advances pos. -1 for a malformed sequence.
int64_t utf8_char(const std::string& text, size_t& pos) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    // The lead byte tells how many continuation bytes follow. For E2 82 AC, 0xE2 >> 4 is 14, so
    // extra is 2; the bits then build up as 0x2, 0x82, 0x20AC. A stray continuation byte gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The test for extra comes first because pos + extra is unsigned and a -1 would wrap. The last
    // continuation byte must lie inside the text, hence >= and not >.
    if (extra <= 0 || pos + extra >= text.size()) return -1;  // callers pass only bytes above 0x7F
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i <= extra; ++i) {
        unsigned char d = static_cast<unsigned char>(text[pos + i]);
        if ((d >> 6) != 2) return -1;
        cp = cp << 6 | (d & 0x3F);
    }
    // pos moves only on success; after a -1 it still stands on the lead byte.
    pos += extra + 1;
    return cp;
}

// Lets eval_expr read a finished list of tokens through the same interface as the live input. Past
// the last token both peek and next give end_, as often as asked, so a reader can look ahead
// without checking the length.
class VectorSource : public TokenSource {
public:
    VectorSource(std::vector<Token> tokens, const Where& where) : tokens_(std::move(tokens)) {
        // The end token carries a place too, so an error raised on running out of tokens can still
        // name the line.
        end_.where = where;
    }
    const Token& peek(size_t n = 0) override { return pos_ + n < tokens_.size() ? tokens_[pos_ + n] : end_; }
    Token next() override { return pos_ < tokens_.size() ? tokens_[pos_++] : end_; }

private:
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    Token end_;
};

// Compares what was written, not where: `where` is left out so that the same definition in two
// files counts as equal. The spelling counts, so 10 and 0xA differ although their values agree.
bool same_tokens(const std::vector<Token>& a, const std::vector<Token>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].text != b[i].text || a[i].value != b[i].value ||
            a[i].is_long != b[i].is_long)
            return false;
    return true;
}

}  // namespace

// Matches without regard to case, but only the token is raised to upper case, so `keyword` must be
// passed in capitals. The length test first keeps keyword[i] within its string.
bool is_keyword(const Token& t, const char* keyword) {
    if (t.kind != Tok::Ident || t.text.size() != std::strlen(keyword)) return false;
    for (size_t i = 0; i < t.text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(t.text[i])) != keyword[i]) return false;
    return true;
}

bool is_punct(const Token& t, const char* punct) { return t.kind == Tok::Punct && t.text == punct; }

Preprocessor::Preprocessor(const Options& options) : options_(options) {}

// Keeps files_read_ free of duplicates and in order of first reading. Paths are made absolute and
// normalized as text, so "a/../b.h" and "b.h" make one entry; symbolic links are not resolved.
void Preprocessor::record_read(const std::string& path) {
    std::error_code ec;
    std::string abs = fs::absolute(path, ec).lexically_normal().string();
    if (ec) abs = path;
    if (std::find(files_read_.begin(), files_read_.end(), abs) == files_read_.end()) files_read_.push_back(abs);
}

// Binary mode keeps carriage returns, which the lexer treats as blanks. `ok` tells whether the
// file could be opened; an empty file gives ok with an empty string.
static std::string read_whole(const std::string& path, bool* ok) {
    std::ifstream f(path, std::ios::binary);
    *ok = static_cast<bool>(f);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void Preprocessor::push_source(Source src) {
    // Marks how many conditionals were open before this source. directive() uses it to stop a file
    // from closing its includer's #if, and lex_raw() to find an #if left open at the end of the
    // file.
    src.conds_at_entry = conds_.size();
    stack_.push_back(std::move(src));
}

// A file as a source: its text, its folder, and whether it is a header.
Preprocessor::Source Preprocessor::load(const std::string& path, const Where& where, const char* what) {
    bool ok;
    Source s;
    s.text = read_whole(path, &ok);
    if (!ok) throw Error(where, std::string("cannot read ") + what + " \"" + path + "\"");
    s.path = path;
    // Kept because #include "..." and find_resource_file() look beside the file being read before
    // they try the include folders.
    s.dir = fs::path(path).parent_path().string();
    s.header = is_header_name(path);
    // Comes after the error check, so a file that could not be opened is not listed as read.
    record_read(path);
    return s;
}

void Preprocessor::open_file(const std::string& path) {
    Source s = load(path, Where{path, 0}, "the script");
    s.header = false;  // the script is read whole, whatever its name
    push_source(std::move(s));
}

void Preprocessor::open_text(const std::string& text, const std::string& name) {
    Source s;
    s.text = text;
    s.path = name;
    push_source(std::move(s));
}

// The definitions stay in macros_ when the header is done, so they hold for whatever is opened
// next. The loop runs by stack depth and not by tokens, because a header may include a file that
// is no header and does yield tokens; those are dropped.
void Preprocessor::read_header(const std::string& path) {
    Source s = load(path, Where{path, 0}, "the header");
    s.header = true;
    size_t depth = stack_.size();
    push_source(std::move(s));
    // A header yields no tokens: reading on consumes it whole.
    while (stack_.size() > depth) lex_raw();
}

// Searches the folder of the source now on top of the stack, then the include folders in their
// order; the first hit wins. An absolute name is tried alone. The path comes back as it was put
// together, not made absolute, and a name found nowhere throws.
std::string Preprocessor::find_resource_file(const std::string& name, const Where& where) {
    std::vector<std::string> candidates;
    if (fs::path(name).is_absolute()) {
        candidates.push_back(name);
    } else {
        std::string dir = stack_.empty() ? std::string() : stack_.back().dir;
        candidates.push_back(dir.empty() ? name : dir + "/" + name);
        for (const auto& d : options_.include_dirs) candidates.push_back(d + "/" + name);
    }
    for (const auto& c : candidates) {
        std::error_code ec;
        // The error_code form does not throw, so a folder that is missing or cannot be read just
        // counts as a miss and the search goes on.
        if (fs::is_regular_file(c, ec)) {
            record_read(c);
            return c;
        }
    }
    throw Error(where, "cannot find file \"" + name + "\"");
}

// ---- Characters -------------------------------------------------------------------

void Preprocessor::skip_blanks_and_comments(Source& s, bool stop_at_newline) {
    const std::string& t = s.text;
    while (s.pos < t.size()) {
        char c = t[s.pos];
        if (c == '\n') {
            if (stop_at_newline) return;
            ++s.line;
            // Set here and cleared in lex_raw() when a token is read. Blanks and comments leave it
            // alone, so an indented # or one after a comment still starts a directive.
            s.line_start = true;
            ++s.pos;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++s.pos;
        } else if (c == '\\' && s.pos + 1 < t.size() && (t[s.pos + 1] == '\n' || t[s.pos + 1] == '\r')) {
            // Steps over the backslash and the line ending: 3 characters for \r\n, 2 for a lone \n
            // or \r. The line number rises but line_start is not set, since the logical line goes
            // on.
            s.pos += t[s.pos + 1] == '\r' && s.pos + 2 < t.size() && t[s.pos + 2] == '\n' ? 3 : 2;
            ++s.line;
        } else if (c == '/' && s.pos + 1 < t.size() && t[s.pos + 1] == '*') {
            Where start{s.path, s.line};
            size_t end = t.find("*/", s.pos + 2);
            if (end == std::string::npos) throw Error(start, "comment is not closed");
            // New lines inside the comment are counted so that later errors name the right line.
            // line_start is not set, as a comment stands for a blank even when it spans lines.
            s.line += static_cast<int>(std::count(t.begin() + s.pos, t.begin() + end, '\n'));
            s.pos = end + 2;
        } else if (c == '/' && s.pos + 1 < t.size() && t[s.pos + 1] == '/') {
            while (s.pos < t.size() && t[s.pos] != '\n') ++s.pos;
        } else {
            return;
        }
    }
}

// The rest of the logical line from s.pos, joined over backslash-new lines, with
// comments replaced by a blank; consumes the ending new line.
std::string Preprocessor::read_directive_line(Source& s) {
    const std::string& t = s.text;
    std::string out;
    while (s.pos < t.size()) {
        char c = t[s.pos];
        if (c == '\n') {
            // The new line is consumed and counted here, so a caller that wants the line where the
            // directive began must save it before the call.
            ++s.pos;
            ++s.line;
            break;
        }
        if (c == '\\' && s.pos + 1 < t.size() && (t[s.pos + 1] == '\n' || t[s.pos + 1] == '\r')) {
            s.pos += t[s.pos + 1] == '\r' && s.pos + 2 < t.size() && t[s.pos + 2] == '\n' ? 3 : 2;
            // Nothing is added to `out`, so a name split over two lines is joined again: `AB\`
            // followed by `CD` gives ABCD.
            ++s.line;
            continue;
        }
        if (c == '/' && s.pos + 1 < t.size() && t[s.pos + 1] == '*') {
            Where start{s.path, s.line};
            size_t end = t.find("*/", s.pos + 2);
            if (end == std::string::npos) throw Error(start, "comment is not closed");
            s.line += static_cast<int>(std::count(t.begin() + s.pos, t.begin() + end, '\n'));
            s.pos = end + 2;
            out += ' ';
            continue;
        }
        if (c == '/' && s.pos + 1 < t.size() && t[s.pos + 1] == '/') {
            while (s.pos < t.size() && t[s.pos] != '\n') ++s.pos;
            continue;
        }
        if (c == '"' || c == '\'') {
            // Quoted text is copied as it is, so that // or /* inside it stay text.
            out += c;
            ++s.pos;
            // Stopping at the new line keeps a lone apostrophe, as in `#error don't`, from
            // swallowing the lines after it. An unclosed quote is not reported here; lex_token()
            // does that if the text is turned into tokens.
            while (s.pos < t.size() && t[s.pos] != c && t[s.pos] != '\n') {
                // Copies the backslash together with the character after it, so that an escaped
                // quote does not end the quoted text.
                if (t[s.pos] == '\\' && s.pos + 1 < t.size() && t[s.pos + 1] != '\n') out += t[s.pos++];
                out += t[s.pos++];
            }
            if (s.pos < t.size() && t[s.pos] == c) out += t[s.pos++];
            continue;
        }
        out += c;
        ++s.pos;
    }
    // The next character belongs to a new line, where a # is a directive again.
    s.line_start = true;
    return out;
}

// Skips by the same rules as reading, so a continued line or a comment over several lines is
// passed as one. An unclosed comment is therefore an error even in text that a conditional leaves
// out.
void Preprocessor::skip_line(Source& s) { read_directive_line(s); }

// ---- Tokens ------------------------------------------------------------------------

static Token number_token(const std::string& text, const Where& where) {
    Token tok;
    tok.kind = Tok::Number;
    tok.where = where;
    size_t i = 0;
    // A leading 0x gives base 16 and a leading 0 gives base 8, so 017 is 15. A single "0" is too
    // short for either test and stays decimal.
    int base = 10;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        i = 1;
    }
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : base == 16 && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                              : -1;
        // Stops at the first character that is no digit in this base and leaves it to the suffix
        // loop. In 08 the 8 stops the octal loop and is then refused as a bad suffix.
        if (d < 0 || d >= base) break;
        v = v * base + d;
        ++digits;
        // Tested after each digit: v is at most 0xFFFFFFFF before the next multiplication, so the
        // 64-bit sum cannot overflow however long the number is.
        if (v > 0xFFFFFFFFull) throw Error(where, "number " + text + " does not fit in 32 bits");
    }
    if (base == 16 && digits == 0) throw Error(where, "bad number " + text);
    // Any mix of L and U in either case may follow, as in 10UL. L marks the token as long; U is
    // accepted and changes nothing.
    for (; i < text.size(); ++i) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        if (c == 'L') tok.is_long = true;
        else if (c != 'U') throw Error(where, "bad number " + text);
    }
    // Keeps the 32 bits and reads them as signed: 0xFFFFFFFF becomes -1.
    tok.value = static_cast<int32_t>(static_cast<uint32_t>(v));
    tok.text = text;
    return tok;
}

// Reads one token and moves s.pos past it. The caller must first skip blanks and comments and make
// sure that text is left, as lex_raw() and tokenize_line() do; the first character is read without
// a check. Names are not expanded here.
Token Preprocessor::lex_token(Source& s) {
    const std::string& t = s.text;
    Where where{s.path, s.line};
    char c = t[s.pos];
    Token tok;
    tok.where = where;
    // Must come before the test for names, which would take the L as an identifier and leave the
    // string to follow it.
    if (c == 'L' && s.pos + 1 < t.size() && t[s.pos + 1] == '"')
        throw Error(where, "wide strings (L\"...\") are not supported");
    if (ident_start(c)) {
        size_t b = s.pos;
        while (s.pos < t.size() && ident_char(t[s.pos])) ++s.pos;
        tok.kind = Tok::Ident;
        tok.text = t.substr(b, s.pos - b);
        return tok;
    }
    // Takes all letters and digits that follow, so 0x1F and 10L arrive whole and number_token()
    // judges them. A sign is not part of the number: -5 is two tokens.
    if (std::isdigit(static_cast<unsigned char>(c))) {
        size_t b = s.pos;
        while (s.pos < t.size() && ident_char(t[s.pos])) ++s.pos;
        return number_token(t.substr(b, s.pos - b), where);
    }
    if (c == '"' || c == '\'') {
        char quote = c;
        ++s.pos;
        std::string bytes;
        for (;;) {
            if (s.pos >= t.size() || t[s.pos] == '\n') throw Error(where, "string is not closed");
            char d = t[s.pos];
            // Doubling works for double quotes only. "a""b" is one string holding a"b, so two
            // strings need a blank or other token between them to count as two.
            if (d == quote) {
                // In a string, two quotes stand for one, as the classic form has it.
                if (quote == '"' && s.pos + 1 < t.size() && t[s.pos + 1] == '"') {
                    bytes += '"';
                    s.pos += 2;
                    continue;
                }
                ++s.pos;
                break;
            }
            if (d == '\\') {
                if (s.pos + 1 >= t.size()) throw Error(where, "string is not closed");
                char e = t[++s.pos];
                ++s.pos;
                switch (e) {
                case 'n': bytes += '\n'; break;
                case 't': bytes += '\t'; break;
                case 'r': bytes += '\r'; break;
                case 'a': bytes += '\a'; break;
                case 'b': bytes += '\b'; break;
                case 'f': bytes += '\f'; break;
                case 'v': bytes += '\v'; break;
                case '\\': bytes += '\\'; break;
                case '"': bytes += '"'; break;
                case '\'': bytes += '\''; break;
                case '?': bytes += '?'; break;
                case 'x': {
                    // Takes two digits at most, unlike C, which reads on as long as hex digits
                    // follow: \x41B is the byte 0x41 and then the letter B.
                    int v = 0, n = 0;
                    while (n < 2 && s.pos < t.size() && std::isxdigit(static_cast<unsigned char>(t[s.pos]))) {
                        char h = t[s.pos++];
                        v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : std::tolower(h) - 'a' + 10);
                        ++n;
                    }
                    if (n == 0) throw Error(where, "\\x needs hex digits");
                    bytes += static_cast<char>(v);
                    break;
                }
                default:
                    // Takes up to three octal digits, so \101 is 65 and \0 is a zero byte, which
                    // the string keeps. Three digits can reach 511, hence the check: \400 would be
                    // 256 and is refused.
                    if (e >= '0' && e <= '7') {
                        int v = e - '0', n = 1;
                        while (n < 3 && s.pos < t.size() && t[s.pos] >= '0' && t[s.pos] <= '7') {
                            v = v * 8 + (t[s.pos++] - '0');
                            ++n;
                        }
                        if (v > 255) throw Error(where, "octal escape above \\377");
                        bytes += static_cast<char>(v);
                    } else {
                        throw Error(where, std::string("unknown escape \\") + e);
                    }
                }
                continue;
            }
            // ASCII is the same in both encodings, and under code page 1252 the bytes already have
            // the form wanted. Other text is UTF-8 and is converted, so string tokens hold
            // Windows-1252 bytes whichever way the file was written.
            if (static_cast<unsigned char>(d) < 0x80 || s.raw_1252) {
                bytes += d;
                ++s.pos;
                continue;
            }
            // Moves s.pos past the whole character, so no step follows here.
            int64_t cp = utf8_char(t, s.pos);
            if (cp < 0) throw Error(where, "text is not valid UTF-8");
            int b = cp1252_of(static_cast<uint32_t>(cp));
            if (b < 0) {
                char name[16];
                std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
                throw Error(where, std::string("character ") + name + " has no Windows-1252 form");
            }
            bytes += static_cast<char>(b);
        }
        if (quote == '\'') {
            // Counted after escapes and conversion, so a character that takes three bytes in UTF-8
            // but one in Windows-1252 is accepted.
            if (bytes.size() != 1) throw Error(where, "a character constant holds one character");
            tok.kind = Tok::Number;
            // Goes through unsigned char so that a byte above 0x7F gives 128 to 255 and not a
            // negative number.
            tok.value = static_cast<unsigned char>(bytes[0]);
            tok.text = "'" + bytes + "'";
            return tok;
        }
        tok.kind = Tok::String;
        tok.text = bytes;
        return tok;
    }
    // Tried before single characters; otherwise <= would come out as < and =.
    static const char* const two[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
    for (const char* p : two)
        if (t.compare(s.pos, 2, p) == 0) {
            s.pos += 2;
            tok.kind = Tok::Punct;
            tok.text = p;
            return tok;
        }
    // Names, digits and quotes are dealt with above, so this is printable ASCII punctuation.
    // Control characters and bytes above 0x7E are errors outside strings.
    if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F) {
        ++s.pos;
        tok.kind = Tok::Punct;
        tok.text = std::string(1, c);
        return tok;
    }
    throw Error(where, "unexpected character (code " + std::to_string(static_cast<unsigned char>(c)) + ")");
}

// Lexes a string through a temporary Source that is not put on the stack, so the position in the
// real file is untouched. The code page is passed in because each Source holds its own. A
// directive line arrives already joined, so its tokens carry the line where it began.
std::vector<Token> Preprocessor::tokenize_line(const std::string& line, const Where& where, bool raw_1252) {
    Source s;
    s.text = line;
    s.path = where.file;
    s.line = where.line;
    s.raw_1252 = raw_1252;
    std::vector<Token> out;
    for (;;) {
        skip_blanks_and_comments(s, false);
        if (s.pos >= s.text.size()) break;
        out.push_back(lex_token(s));
    }
    return out;
}

// The step below fill(): gives the next token that is neither skipped nor part of a directive,
// with names not yet expanded. `s` is fetched anew on each round, since a directive may push a
// source and the end of a file pops one. When the stack is empty, each call returns an end token.
Token Preprocessor::lex_raw() {
    for (;;) {
        if (stack_.empty()) {
            Token end;
            end.where = last_where_;
            return end;
        }
        Source& s = stack_.back();
        skip_blanks_and_comments(s, false);
        if (s.pos >= s.text.size()) {
            // The error points at the #if that was left open, not at the end of the file where it
            // shows.
            if (conds_.size() > s.conds_at_entry) throw Error(conds_.back().where, "#if without #endif");
            stack_.pop_back();  // the end of input is reported at the last token read
            continue;
        }
        // Comes before the active() test: directives must be seen in left-out text too, or a
        // nested #if would not be paired with its #endif.
        if (s.line_start && s.text[s.pos] == '#') {
            directive(s);
            continue;
        }
        if (!active()) {
            skip_line(s);
            continue;
        }
        if (s.header) {
            header_line(s);
            continue;
        }
        // From here to the next new line a # is plain punctuation.
        s.line_start = false;
        Token t = lex_token(s);
        last_where_ = t.where;
        return t;
    }
}

// ---- Directives ----------------------------------------------------------------------

void Preprocessor::header_line(Source& s) {
    // Saved first, because read_directive_line() moves s.line on.
    Where where{s.path, s.line};
    std::string line = read_directive_line(s);
    // A cheap test that spares most C++ lines the lexing. The whole declaration must stand on one
    // logical line.
    if (line.find("constexpr") == std::string::npos) return;
    std::vector<Token> toks;
    try {
        toks = tokenize_line(line, where, s.raw_1252);
    } catch (const Error&) {
        return;  // C++ the script has no use for
    }
    // Words before constexpr do not matter, so `inline constexpr int A = 5;` is taken too. Each
    // search starts where the last one ended, so a miss carries through as toks.end().
    auto ce = std::find_if(toks.begin(), toks.end(), [](const Token& t) { return t.kind == Tok::Ident && t.text == "constexpr"; });
    auto eq = std::find_if(ce, toks.end(), [](const Token& t) { return is_punct(t, "="); });
    auto semi = std::find_if(eq, toks.end(), [](const Token& t) { return is_punct(t, ";"); });
    // The order matters: without constexpr, eq is toks.end() as well, and the first test returns
    // before ce + 1 or eq - 1 is formed.
    if (eq == toks.end() || semi == toks.end() || eq == ce + 1 || (eq - 1)->kind != Tok::Ident) return;
    // From constexpr up to the = there may be only names, so a type written with :: or * is passed
    // over as well.
    for (auto it = ce; it != eq; ++it)
        if (it->kind != Tok::Ident) return;  // a function, an array, a template: not a constant
    for (auto it = eq + 1; it != semi; ++it)
        if (is_punct(*it, "{") || is_punct(*it, "\"")) return;
    // Builds what define() expects, the name and then the body: `constexpr int A = B + 1;` gives A
    // B + 1. The value is not worked out here; B is expanded where A is used.
    std::vector<Token> def(eq - 1, eq);
    def.insert(def.end(), eq + 1, semi);
    define(def, where);
}

// `line` is the name followed by the body, as it stands after #define. An empty body is allowed
// and makes the name vanish where it is used. A repeated definition with equal tokens is accepted
// and the first one kept, so a header may be read twice; a different one is an error.
void Preprocessor::define(const std::vector<Token>& line, const Where& where) {
    if (line.empty() || line[0].kind != Tok::Ident) throw Error(where, "#define needs a name");
    Macro m;
    m.where = where;
    m.body.assign(line.begin() + 1, line.end());
    const std::string& name = line[0].text;
    auto it = macros_.find(name);
    if (it != macros_.end()) {
        if (it->second.function_like != m.function_like || !same_tokens(it->second.body, m.body))
            throw Error(where, name + " is defined again differently (first at " + it->second.where.str() + ")");
        return;
    }
    macros_[name] = std::move(m);
}

// Works in four steps: `defined` is answered, other names are expanded, names left over become 0,
// and eval_expr() reads the result, which must use up all tokens. `defined` has to be answered
// first, since expansion would replace the very name it asks about.
bool Preprocessor::eval_condition(std::vector<Token> line, const Where& where) {
    std::vector<Token> toks;
    for (size_t i = 0; i < line.size(); ++i) {
        const Token& t = line[i];
        if (t.kind == Tok::Ident && t.text == "defined") {
            bool paren = i + 1 < line.size() && is_punct(line[i + 1], "(");
            // The index of the name, with or without a parenthesis. For `defined ( X )` at i = 0,
            // n is 2 and i is then set to 3, the closing parenthesis, so that the loop goes on
            // behind it.
            size_t n = i + (paren ? 2 : 1);
            if (n >= line.size() || line[n].kind != Tok::Ident) throw Error(where, "defined needs a name");
            if (paren && (n + 1 >= line.size() || !is_punct(line[n + 1], ")"))) throw Error(where, "defined( needs )");
            Token v;
            v.kind = Tok::Number;
            v.value = macros_.count(line[n].text) ? 1 : 0;
            v.where = where;
            toks.push_back(v);
            i = n + (paren ? 1 : 0);
        } else if (t.kind == Tok::Ident && macros_.count(t.text)) {
            std::set<std::string> active_names;
            expand(t, toks, active_names, 0);
        } else {
            toks.push_back(t);
        }
    }
    for (Token& t : toks)
        if (t.kind == Tok::Ident && !is_keyword(t, "NOT")) {
            t.kind = Tok::Number;  // a name left over counts 0, as in C
            t.value = 0;
        }
    VectorSource src(toks, where);
    if (src.peek().kind == Tok::End) throw Error(where, "#if needs an expression");
    Value v = eval_expr(src);
    if (src.peek().kind != Tok::End) throw Error(where, "unexpected '" + src.peek().text + "' in the condition");
    return v.v != 0;
}

// Called with s.pos on the #. The whole logical line is consumed before anything is done, so an
// included file pushed below starts cleanly and this source later goes on at the next line.
void Preprocessor::directive(Source& s) {
    Where where{s.path, s.line};
    ++s.pos;  // '#'
    std::string line = read_directive_line(s);
    size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string::npos) return;  // a lone '#'
    size_t j = i;
    while (j < line.size() && ident_char(line[j])) ++j;
    std::string name = line.substr(i, j - i);
    std::string rest = line.substr(j);
    // Read before conds_ changes: for #if it is the state of the enclosing text, which the new
    // entry stores as its parent's.
    bool now_active = active();

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool cond = false;
        // In left-out text the condition is not evaluated, as it may use names that are not
        // defined there. The entry is pushed all the same, so that its #endif has something to
        // close.
        if (now_active) {
            std::vector<Token> toks = tokenize_line(rest, where, s.raw_1252);
            if (name == "if") {
                cond = eval_condition(toks, where);
            } else {
                if (toks.size() != 1 || toks[0].kind != Tok::Ident) throw Error(where, "#" + name + " needs one name");
                cond = macros_.count(toks[0].text) == (name == "ifdef" ? 1u : 0u);
            }
        }
        conds_.push_back(Cond{now_active && cond, now_active && cond, false, now_active, where});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        // Compares with the count at the start of this source, so a file cannot close or switch an
        // #if opened by its includer.
        if (conds_.size() <= s.conds_at_entry) throw Error(where, "#" + name + " without #if");
        Cond& c = conds_.back();
        if (name == "endif") {
            conds_.pop_back();
            return;
        }
        if (c.seen_else) throw Error(where, "#" + name + " after #else");
        if (name == "else") {
            c.seen_else = true;
            // `taken` records that some branch has been used. After `#if 1` it is true, so the
            // #else stays off; with all earlier conditions false it is turned on, provided the
            // enclosing text is active.
            c.active = c.parent_active && !c.taken;
            c.taken = true;
            return;
        }
        c.active = false;
        // Once a branch was taken, later #elif conditions are not evaluated, so an error in one of
        // them goes unreported.
        if (c.parent_active && !c.taken) {
            c.active = eval_condition(tokenize_line(rest, where, s.raw_1252), where);
            c.taken = c.active;
        }
        return;
    }
    // The conditionals above must run in left-out text too; everything below acts only in active
    // text.
    if (!now_active) return;

    if (name == "define") {
        // NAME( with no blank before the parenthesis is a function-like macro.
        size_t k = rest.find_first_not_of(" \t");
        size_t e = k;
        while (e != std::string::npos && e < rest.size() && ident_char(rest[e])) ++e;
        // `F(x)` is function-like, while `F (x)` with a blank defines F as the tokens (x).
        if (k != std::string::npos && e < rest.size() && rest[e] == '(') {
            Macro m;
            m.function_like = true;
            m.where = where;
            // Only the name is noted and the body dropped. That is enough for expand() to refuse
            // its use, while a header that merely defines such macros still reads well. An earlier
            // definition is replaced without the check in define().
            macros_[rest.substr(k, e - k)] = m;
            return;
        }
        define(tokenize_line(rest, where, s.raw_1252), where);
        return;
    }
    if (name == "undef") {
        std::vector<Token> toks = tokenize_line(rest, where, s.raw_1252);
        if (toks.size() != 1 || toks[0].kind != Tok::Ident) throw Error(where, "#undef needs one name");
        macros_.erase(toks[0].text);
        return;
    }
    if (name == "include") {
        // Works on the raw text and not on tokens, so a backslash in a path is not taken as an
        // escape. A name in place of the file is not expanded.
        size_t k = rest.find_first_not_of(" \t");
        if (k == std::string::npos || (rest[k] != '"' && rest[k] != '<')) throw Error(where, "#include needs \"file\" or <file>");
        char close = rest[k] == '"' ? '"' : '>';
        size_t e = rest.find(close, k + 1);
        if (e == std::string::npos) throw Error(where, "#include name is not closed");
        std::string file = rest.substr(k + 1, e - k - 1);
        std::vector<std::string> candidates;
        if (fs::path(file).is_absolute()) {
            candidates.push_back(file);
        } else {
            if (close == '"') candidates.push_back(s.dir.empty() ? file : s.dir + "/" + file);
            for (const auto& d : options_.include_dirs) candidates.push_back(d + "/" + file);
        }
        std::string found;
        for (const auto& c : candidates) {
            std::error_code ec;
            if (fs::is_regular_file(c, ec)) {
                found = c;
                break;
            }
        }
        if (found.empty()) {
            // A system header of C++ (<cstdint>) holds nothing a script uses.
            if (close == '>' && s.header) return;
            throw Error(where, "cannot find include file \"" + file + "\"");
        }
        std::error_code ec;
        std::string key = fs::weakly_canonical(found, ec).string();
        if (once_.count(key)) return;
        if (stack_.size() >= static_cast<size_t>(kMaxIncludeDepth)) throw Error(where, "includes nest too deeply");
        push_source(load(found, where, "include file"));  // `s` is not used after this: the stack may have moved
        return;
    }
    if (name == "pragma") {
        std::vector<Token> toks = tokenize_line(rest, where, s.raw_1252);
        if (!toks.empty() && toks[0].kind == Tok::Ident && toks[0].text == "once") {
            std::error_code ec;
            once_.insert(fs::weakly_canonical(s.path, ec).string());
        } else if (!toks.empty() && toks[0].kind == Tok::Ident && toks[0].text == "code_page") {
            if (toks.size() != 4 || !is_punct(toks[1], "(") || toks[2].kind != Tok::Number || !is_punct(toks[3], ")"))
                throw Error(where, "#pragma code_page(N) expected");
            // Holds for the rest of this source only; an included file starts with its own
            // setting.
            if (toks[2].value == 1252) s.raw_1252 = true;
            else if (toks[2].value == 65001) s.raw_1252 = false;
            else throw Error(where, "only code pages 1252 and 65001 (UTF-8) are supported");
        }
        return;  // other pragmas are for C++ compilers
    }
    if (name == "error") {
        size_t k = rest.find_first_not_of(" \t");
        throw Error(where, "#error " + (k == std::string::npos ? std::string() : rest.substr(k)));
    }
    if (name == "warning" || name == "line") return;
    // A header may hold directives meant for C++ compilers, so unknown ones are passed over there,
    // while in a script they are errors.
    if (s.header) return;
    throw Error(where, "unknown directive #" + name);
}

// ---- Expansion -----------------------------------------------------------------------

void Preprocessor::expand(const Token& name, std::vector<Token>& out, std::set<std::string>& active_names, int depth) {
    if (depth > kMaxExpansionDepth) throw Error(name.where, "definitions nest too deeply at " + name.text);
    const Macro& m = macros_.at(name.text);
    if (m.function_like)
        throw Error(name.where, name.text + " takes arguments; such definitions cannot be used in a script");
    active_names.insert(name.text);
    for (Token t : m.body) {
        t.where = name.where;  // errors point at the use, where the author looks
        if (t.kind == Tok::Ident && macros_.count(t.text) && !active_names.count(t.text))
            expand(t, out, active_names, depth + 1);
        else
            out.push_back(t);
    }
    // Taken out again so that a name is barred only within its own expansion: with X defined as Y
    // + Y, both Y are expanded.
    active_names.erase(name.text);
}

// Adds at least one token to pending_, or the end token, and returns false for the end. A name
// whose expansion is empty adds nothing, so the loop reads on.
bool Preprocessor::fill() {
    for (;;) {
        Token t = lex_raw();
        if (t.kind == Tok::Ident && macros_.count(t.text)) {
            std::vector<Token> out;
            std::set<std::string> active_names;
            expand(t, out, active_names, 0);
            if (out.empty()) continue;
            for (auto& x : out) pending_.push_back(std::move(x));
            return true;
        }
        // Must be worked out before the move on the next line, which gives t away.
        bool more = t.kind != Tok::End;
        pending_.push_back(std::move(t));
        return more;
    }
}

// Looking ahead runs the lexer, so directives on the way take effect at once, while tokens already
// in pending_ keep the expansion they had when read. Past the end, fill() adds one end token after
// another, so the loop finishes for any n.
const Token& Preprocessor::peek(size_t n) {
    while (pending_.size() <= n) fill();
    return pending_[n];
}

Token Preprocessor::next() {
    // Makes sure that pending_ holds a token before front() is used.
    peek(0);
    Token t = std::move(pending_.front());
    pending_.pop_front();
    return t;
}

}  // namespace krrc
