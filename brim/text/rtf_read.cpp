// The RTF subset reader: tokens, the two grammars (the text's body and its font table),
// the format stack, the font table, tab stops, and the hand-over of runs to a consumer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "rtf.h"

// Rows hold the word, its action code and its parameter kind (0 none, 1 required, 2 optional). The
// codes must agree with the enum in rtf.h, because the grammars switch on the enum names. Lookup
// compares whole words, so the order of rows such as fs and f does not matter.
const rtf_control_word rtf_control_words[kRtfControlWords] = {
    {"{", 0, 0},          {"}", 1, 0},         {"rtf", 2, 1},     {"ansi", 3, 0},     {"mac", 4, 0},
    {"pc", 5, 0},         {"pca", 6, 0},       {"paperw", 7, 1},  {"margl", 8, 1},    {"margr", 9, 1},
    {"deff", 10, 1},      {"fs", 12, 1},       {"f", 11, 1},      {"sl", 29, 1},      {"b", 13, 2},
    {"i", 14, 2},         {"ul", 15, 2},       {"strike", 33, 2}, {"par", 16, 0},     {"pard", 17, 0},
    {"plain", 18, 0},     {"fonttbl", 19, 0},  {"fnil", 20, 0},   {"froman", 21, 0},  {"fswiss", 22, 0},
    {"fmodern", 23, 0},   {"fscript", 24, 0},  {"fdecor", 25, 0}, {"ftech", 26, 0},   {"ri", 31, 1},
    {"li", 30, 1},        {";", 32, 0},        {"KR", 38, 1},     {"colortbl", 39, 0}, {"cf", 40, 2},
    {"cb", 41, 2},        {"red", 42, 2},      {"blue", 43, 2},   {"green", 44, 2},   {"ql", 34, 0},
    {"qc", 35, 0},        {"qr", 36, 0},       {"deftab", 45, 2}, {"tab", 46, 0},     {"tx", 47, 2},
};

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The -1 for a character that is no hex digit lets the caller tell a bad \'hh from the valid value
// 0.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Other writers spell the digits in upper case (\'E9); both are the same byte.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A number of a parameter text: an optional minus, then digits (anything after them, such
// as the commas of \KR, ends it), held within 32 bits.
int32_t parse_number(const char* s, int32_t n) {
    // Traced: "-360" gives -360, and "10,20,30" gives 10 because the first comma ends the digits.
    int32_t i = 0;
    bool negative = false;
    if (i < n && s[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t v = 0;
    // Holding v at INT32_MAX after each digit keeps the next v * 10 far inside 64 bits, however
    // many digits come. A long negative number therefore ends at -2147483647.
    for (; i < n && is_digit(s[i]); ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -v : v);
}

// Separates a real parameter from one made of just a minus or commas, which control_word treats as
// absent.
bool has_digit(const char* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (is_digit(s[i])) return true;
    return false;
}

// The length test comes first, so "f" does not match the row of "fs", and memcmp reads no more
// than the row's own characters. No row begins with an asterisk, so \* comes out as an unknown
// word and its group is skipped.
const rtf_control_word* find_word(const char* word, int32_t length) {
    for (const rtf_control_word& w : rtf_control_words)
        if (static_cast<int32_t>(std::strlen(w.word)) == length && std::memcmp(w.word, word, length) == 0) return &w;
    return nullptr;
}

// Expects scan.at on a backslash that a letter or an asterisk follows, as rtf_next_token has
// checked. It moves the scanner past word, parameter and delimiter before looking the word up, so
// an unknown word is fully consumed too.
int32_t control_word(rtf_scanner& scan, rtf_token& t) {
    const char* p = scan.at + 1;  // past the backslash
    int32_t n = 0;
    if (*p == '*') {
        t.text[n++] = '*';
        ++p;
    }
    // A word longer than the buffer is still read to its last letter while the surplus is dropped;
    // otherwise its tail would come out as text. The buffer has one byte more than kRtfWordMax for
    // the terminating zero.
    for (; p < scan.end && is_letter(*p); ++p)
        if (n < kRtfWordMax) t.text[n++] = *p;
    t.text[n] = '\0';
    t.length = n;
    char param[kRtfWordMax];
    int32_t pn = 0;
    // The parameter text gets no terminating zero; pn is its length, and has_digit and
    // parse_number rely on it.
    for (; p < scan.end && (is_digit(*p) || *p == ',' || *p == '-'); ++p)
        if (pn < kRtfWordMax) param[pn++] = *p;
    // One blank after a control word is its delimiter and belongs to it. A second blank is text:
    // "\b  x" gives the run " x".
    if (p < scan.end && *p == ' ') ++p;
    scan.at = p;
    const rtf_control_word* w = find_word(t.text, n);
    t.has_param = 0;
    t.param = 0;
    // An unknown word is no error here. The grammar decides: main_token skips the group it opens,
    // and elsewhere in the body it has no effect.
    if (w == nullptr) {
        t.kind = kRtfUnknown;
        return kRtfOk;
    }
    t.kind = w->action;
    // Digits after a word that takes no parameter have been read past and are dropped, so they do
    // not turn into text.
    if (w->param == kRtfParamNone) return kRtfOk;
    if (has_digit(param, pn)) {
        // \KR carries three numbers separated by commas; they are read and dropped.
        t.has_param = 1;
        t.param = parse_number(param, pn);
        return kRtfOk;
    }
    // \fs without a number ends the reading with an error, while \b without one goes on with 1 and
    // so means on, as \b1 does; \b0 means off.
    if (w->param == kRtfParamRequired) return kRtfNoParameter;
    t.param = 1;
    return kRtfOk;
}

// Whether the text at p goes on with a character of the same word: not a blank, a brace,
// a control word or the end (line ends in the source are no text).
bool continues_text(const rtf_scanner& scan, const char* p) {
    while (p < scan.end && (*p == '\r' || *p == '\n')) ++p;
    // In the font table a long run is not moved back to a blank, since face names are not wrapped
    // by a layout.
    if (p >= scan.end || scan.font_table) return false;
    if (*p == ' ' || *p == '{' || *p == '}') return false;
    if (*p != '\\') return true;
    // An escaped backslash, an escaped brace or a \'hh byte is a character of the word; any other
    // backslash starts a control word and so ends it.
    const char next = p + 1 < scan.end ? p[1] : '\0';
    return next == '\\' || next == '{' || next == '}' || next == '\'';
}

}  // namespace

// The first character picks the kind of token: brace, control word, font-table semicolon, or else
// a text run. The token is cleared first so that nothing of the previous one remains. On an error
// from a bad backslash scan.at stays at the start of the token.
int32_t rtf_next_token(rtf_scanner& scan, rtf_token& t) {
    t.has_param = 0;
    t.param = 0;
    t.length = 0;
    t.text[0] = '\0';
    while (scan.at < scan.end && (*scan.at == '\r' || *scan.at == '\n')) ++scan.at;
    if (scan.at >= scan.end) {
        t.kind = kRtfTokenEnd;
        return kRtfOk;
    }
    const char c = *scan.at;
    if (c == '{' || c == '}') {
        t.kind = c == '{' ? kRtfOpen : kRtfClose;
        ++scan.at;
        return kRtfOk;
    }
    if (c == '\\') {
        // A backslash as the last byte of the text reads as followed by zero, which ends in
        // kRtfBadBackslash.
        const char next = scan.at + 1 < scan.end ? scan.at[1] : '\0';
        if (is_letter(next) || next == '*') return control_word(scan, t);
        if (next != '\\' && next != '{' && next != '}' && next != '\'') return kRtfBadBackslash;
    }
    if (scan.font_table && c == ';') {
        t.kind = kRtfSemicolon;
        ++scan.at;
        return kRtfOk;
    }
    // A text run, up to a brace, a control word, the end, or (in the font table) a semicolon.
    int32_t n = 0;
    const char* p = scan.at;
    // Where the run may end after a blank: a run cut inside a word would let the layout
    // wrap the rest of the word onto the next line.
    int32_t after_blank = 0;
    const char* source_after_blank = p;
    // Each turn stores at most one byte, so n stops at 126 and the terminating zero fits in the
    // token's buffer.
    while (p < scan.end && n < kRtfRunMax) {
        const char ch = *p;
        if (ch == '{' || ch == '}') break;
        // A line end inside a run is dropped without ending it: "ab", CR LF, "cd" gives the single
        // run "abcd".
        if (ch == '\r' || ch == '\n') {
            ++p;
            continue;
        }
        if (scan.font_table && ch == ';') break;
        if (ch == '\\') {
            const char next = p + 1 < scan.end ? p[1] : '\0';
            if (next == '\\' || next == '{' || next == '}') {
                t.text[n++] = next;
                p += 2;
                continue;
            }
            if (next == '\'') {
                // Both digits must lie inside the text, and a missing one counts as a bad digit.
                // For example \'41 gives 4 * 16 + 1 = 65, the letter A.
                const int hi = p + 2 < scan.end ? hex_value(p[2]) : -1;
                const int lo = p + 3 < scan.end ? hex_value(p[3]) : -1;
                if (hi < 0 || lo < 0) return kRtfBadBackslash;
                t.text[n++] = static_cast<char>(hi * 16 + lo);
                p += 4;
                continue;
            }
            break;  // a control word (or a bad backslash, found as the next token)
        }
        t.text[n++] = ch;
        ++p;
        // Both places are taken after the blank, so a shortened run keeps its blank and the next
        // token starts with the word.
        if (ch == ' ') after_blank = n, source_after_blank = p;
    }
    // Suppose the run is full at 126 characters and its last blank is the 120th: the run is cut to
    // 120 and the scanner goes back, so the six characters already read are read again with the
    // rest of their word. A word with no blank before it in the run is cut at 126 all the same.
    if (n == kRtfRunMax && after_blank > 0 && t.text[n - 1] != ' ' && continues_text(scan, p)) {
        n = after_blank;
        p = source_after_blank;
    }
    scan.at = p;
    t.text[n] = '\0';
    t.length = n;
    if (n == 0) return kRtfBadBackslash;  // not reached: every other start is taken above
    t.kind = kRtfText;
    return kRtfOk;
}

// Margins, indents, font index and the style flags start at zero. A width or size that is not
// positive falls back to 12240 twips (8.5 inches) or 24 half-points (12 points).
void rtf_format_start(const rtf_start_format& start, rtf_char_format& f) {
    f = rtf_char_format{};
    f.paper_width = start.line_width > 0 ? start.line_width : 12240;
    f.line_spacing = start.line_spacing;
    f.alignment = start.alignment;
    f.size = start.size > 0 ? start.size : 24;
}

// Keeps the first `count` stops and refills the rest from the last of them. With an interval of 48
// and one explicit stop at 100 the positions are 100, 148, 196 and so on. It must run after each
// change of interval or count, or the tail would be stale.
void rtf_tabs_recompute(rtf_tab_stops& tabs) {
    // An interval of zero or less, as \deftab0 gives, would keep the generated stops from
    // advancing.
    if (tabs.interval < 1) tabs.interval = 1;
    tabs.count = std::clamp(tabs.count, 0, kRtfTabStops);
    int64_t last = tabs.count > 0 ? tabs.positions[tabs.count - 1] : 0;
    for (int k = tabs.count; k < kRtfTabStops; ++k) {
        // The sum is made in 64 bits and held at INT32_MAX, so a huge interval repeats the last
        // position and does not wrap to a negative one.
        last = std::min<int64_t>(last + tabs.interval, INT32_MAX);
        tabs.positions[k] = static_cast<int32_t>(last);
    }
}

namespace {

// Twips to pixels of the screen, held within 32 bits.
int32_t twips_to_pixels(int32_t twips, int32_t logpixels) {
    // The product needs 64 bits. 720 twips at 96 pixels an inch give 48 pixels; fractions are cut
    // towards zero.
    const int64_t v = static_cast<int64_t>(twips) * logpixels / 1440;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Selects which grammar gets the next token, and through read whether the scanner splits at
// semicolons.
enum class Mode { Main, FontTable, Skip };

// Everything one reading changes as it goes. Just the character format is saved per group; the
// font table and the tab stops belong to the whole text, so a closing brace does not bring back
// earlier stops.
struct Reader {
    int32_t purpose;
    const rtf_read_env* env;
    rtf_char_format format;
    rtf_char_format stack[kRtfStackDepth];
    int32_t depth = 0;
    rtf_font_table fonts;
    rtf_tab_stops tabs;
    Mode mode = Mode::Main;
    // Both grammars share this number, so a change of mode has to set it: 0 on entering the font
    // table, 3 on coming back to the body.
    int state = 0;       // of the body's grammar (0-4) or of the font table's (0-8)
    int32_t skip = 0;    // braces open in a skipped group
    int32_t entry = 0;   // the font-table entry being defined
    size_t token_from = 0, token_to = 0;  // the token's bytes in the text being read
};

int32_t push(Reader& r) {
    // The text's outermost group takes an entry as well, so the 33rd brace open at once is
    // refused.
    if (r.depth >= kRtfStackDepth) return kRtfStackOverflow;
    r.stack[r.depth++] = r.format;
    return kRtfOk;
}

int32_t pop(Reader& r) {
    if (r.depth <= 0) return kRtfStackUnderflow;
    // Restores the format in force at the opening brace, which undoes the formatting words of the
    // group.
    r.format = r.stack[--r.depth];
    return kRtfOk;
}

// Falls back from the run's index to the default and then to entry 0. The checks are made here
// because \deff stores its index unchecked and may come before the font table. Entry 0 exists
// throughout, as rtf_read starts the count at 1 and it never shrinks.
const rtf_font_entry& run_font(const Reader& r) {
    int32_t i = r.format.font_index;
    if (i < 0 || i >= r.fonts.count) i = r.fonts.default_index;
    if (i < 0 || i >= r.fonts.count) i = 0;
    return r.fonts.entries[i];
}

// Text, tabs and paragraph ends all pass through here. The first-format record is filled before
// the consumer is called, so it is set even when the consumer ends the reading at once.
int32_t hand_on(Reader& r, const char* text, int32_t length) {
    const rtf_read_env& env = *r.env;
    const rtf_font_entry& font = run_font(r);
    // `found` guards the record: later runs leave it alone, and so does a whole reading when the
    // caller passes it in already set. A paragraph end counts as a run here.
    if (env.first != nullptr && !env.first->found && r.purpose != kRtfDraw) {
        rtf_first_format& f = *env.first;
        f.found = 1;
        f.alignment = r.format.alignment;
        f.paper_width = r.format.paper_width;
        // Half-points are halved with the fraction cut, so a size of 25 gives 12 points.
        f.points = static_cast<int16_t>(r.format.size / 2);
        f.style = static_cast<int16_t>((r.format.bold ? 1 : 0) | (r.format.italic ? 2 : 0) |
                                       (r.format.underline ? 4 : 0) | (r.format.strike ? 8 : 0));
        std::memset(f.face, 0, sizeof f.face);
        std::memcpy(f.face, font.face, std::strlen(font.face));
    }
    if (r.purpose == kRtfPlain) {
        if (env.plain == nullptr) return kRtfOk;
        if (env.run != nullptr) {
            // Told before the run joins the plain text, which then ends where it starts.
            rtf_run_info info{text, length, &r.format, &font, &r.tabs, r.token_from, r.token_to};
            if (const int32_t rc = env.run(env.run_context, info); rc != kRtfOk) return rc;
        }
        // Length 0 stands for a paragraph end, which is how \par reaches this function.
        if (length == 0)
            env.plain->append("\r\n");
        else
            env.plain->append(text, static_cast<size_t>(length));
        return kRtfOk;
    }
    if (env.run == nullptr) return kRtfOk;
    // The text pointer leads into the current token or a literal, and the format, font and tabs
    // into the reader. The next token may change them, so a consumer that needs them later must
    // copy them.
    rtf_run_info info{text, length, &r.format, &font, &r.tabs, r.token_from, r.token_to};
    return env.run(env.run_context, info);
}

// A token of the body that is neither a brace nor a word that only a grammar state takes.
int32_t body_action(Reader& r, const rtf_token& t) {
    rtf_char_format& f = r.format;
    const int32_t n = t.param;
    // Words that set a field of f last until the group closes, when pop brings the old format
    // back; \deff, \deftab and \tx change the reader itself and outlast the group.
    switch (t.kind) {
        case kRtfText: return hand_on(r, t.text, t.length);
        case kRtfWordPar: return hand_on(r, "", 0);
        case kRtfWordTab: return hand_on(r, "\t", 1);
        case kRtfWordPaperw: f.paper_width = n; break;
        case kRtfWordMargl: f.left_margin = n; break;
        case kRtfWordMargr: f.right_margin = n; break;
        case kRtfWordLi: f.left_indent = n; break;
        case kRtfWordRi: f.right_indent = n; break;
        case kRtfWordFs: f.size = n; break;
        case kRtfWordB: f.bold = n != 0; break;
        case kRtfWordI: f.italic = n != 0; break;
        case kRtfWordUl: f.underline = n != 0; break;
        case kRtfWordStrike: f.strike = n != 0; break;
        case kRtfWordDeff: r.fonts.default_index = n; break;
        // An index the table does not hold takes the default font.
        case kRtfWordF: f.font_index = (n < 0 || n >= r.fonts.count) ? r.fonts.default_index : n; break;
        case kRtfWordQl: f.alignment = 0; break;
        case kRtfWordQr: f.alignment = 1; break;
        case kRtfWordQc: f.alignment = 2; break;
        // The natural spacing is taken as 15 twips per half-point. At size 24 it is 360, so \sl360
        // clears the flag and \sl361 sets it. The size in force when \sl is read counts; a later
        // \fs does not re-evaluate it.
        case kRtfWordSl: f.line_spacing = static_cast<int64_t>(f.size) * 15 < n ? 1 : 0; break;
        // Resets the paragraph's settings but leaves paper width, margins, font and style as they
        // are. Explicit tab stops go, while the interval of \deftab stays.
        case kRtfWordPard:
            f.right_indent = f.left_indent = f.alignment = f.line_spacing = 0;
            r.tabs.count = 0;
            rtf_tabs_recompute(r.tabs);
            break;
        case kRtfWordPlain:
            f.size = 24;
            f.bold = f.underline = f.italic = f.strike = 0;
            f.font_index = r.fonts.default_index;
            break;
        // Drops the explicit stops read so far, so a \tx has to follow \deftab to take effect.
        case kRtfWordDeftab:
            r.tabs.interval = twips_to_pixels(n, r.env->logpixelsx);
            r.tabs.count = 0;
            rtf_tabs_recompute(r.tabs);
            break;
        case kRtfWordTx:
            // Stops beyond the 42nd are ignored. Each new one is put after the explicit ones, over
            // a generated position, and the tail is then rebuilt from it.
            if (r.tabs.count < kRtfTabStops) {
                r.tabs.positions[r.tabs.count++] = twips_to_pixels(n, r.env->logpixelsx);
                rtf_tabs_recompute(r.tabs);
            }
            break;
        case kRtfWordMac:
        case kRtfWordPc:
        case kRtfWordPca: return kRtfNotAllowed;
        default: break;  // \cf, \cb, \KR, colours, family words and unknown words
    }
    return kRtfOk;
}

// States 0 to 2 demand the fixed opening of brace, \rtf and \ansi; 3 is the running body, and 4
// follows an opening brace, where the next word decides whether the group is skipped, read as the
// font table or taken as body text.
int32_t main_token(Reader& r, const rtf_token& t) {
    switch (r.state) {
        case 0:
            if (t.kind != kRtfOpen) return kRtfNotAllowed;
            r.state = 1;
            return push(r);
        case 1:
            if (t.kind != kRtfWordRtf) return kRtfNotAllowed;
            if (t.param != 0 && t.param != 1) return kRtfVersion;
            r.state = 2;
            return kRtfOk;
        case 2:
            if (t.kind != kRtfWordAnsi) return kRtfNotAllowed;
            r.state = 3;
            return kRtfOk;
        case 3:
            switch (t.kind) {
                case kRtfOpen: r.state = 4; return push(r);
                case kRtfClose: return pop(r);
                case kRtfWordRtf:
                case kRtfWordAnsi:
                case kRtfWordFonttbl:
                case kRtfWordColortbl: return kRtfNotAllowed;
                default: return body_action(r, t);
            }
        default:  // 4: just after an opening brace
            switch (t.kind) {
                case kRtfOpen: return push(r);
                case kRtfClose: return pop(r);
                case kRtfWordRtf:
                case kRtfWordAnsi: return kRtfNotAllowed;
                case kRtfUnknown:
                case kRtfWordColortbl:
                    r.mode = Mode::Skip;
                    // Counts the brace that main_token has already pushed; skip_token pops it when
                    // the count returns to zero.
                    r.skip = 1;
                    return kRtfOk;
                case kRtfWordFonttbl:
                    r.mode = Mode::FontTable;
                    r.state = 0;
                    return kRtfOk;
                // The state leaves 4 before the action, so the following words count as body words
                // and an unknown one no longer makes the group skipped.
                default: r.state = 3; return body_action(r, t);
            }
    }
}

// Counts braces without pushing, so groups nested in a skipped one do not use the format stack.
// For {\*\x {a} b} the count goes 1, 2, 1, 0. Its contents are still split into tokens, so a bad
// backslash in there ends the reading.
int32_t skip_token(Reader& r, const rtf_token& t) {
    if (t.kind == kRtfOpen) {
        ++r.skip;
    } else if (t.kind == kRtfClose && --r.skip == 0) {
        r.mode = Mode::Main;
        r.state = 3;
        return pop(r);
    }
    return kRtfOk;
}

// Relies on the family words having consecutive action codes, from \fnil to \ftech.
bool family_word(int16_t kind) { return kind >= kRtfWordFnil && kind <= kRtfWordFtech; }

uint8_t family_code(int16_t kind) {
    switch (kind) {
        case kRtfWordFroman: return kRtfFamilyRoman;
        case kRtfWordFswiss: return kRtfFamilySwiss;
        case kRtfWordFmodern: return kRtfFamilyModern;
        case kRtfWordFscript: return kRtfFamilyScript;
        case kRtfWordFdecor: return kRtfFamilyDecor;
        default: return kRtfFamilyNil;  // \fnil, \ftech
    }
}

// An entry {\f1\fswiss Name;} takes the states 0 or 6 to 1, then 2, 3, 4, 5 and back to 6, where
// another brace starts the next entry or closes the table. Braces inside the table are tracked by
// the state and not pushed.
int32_t font_token(Reader& r, const rtf_token& t) {
    rtf_font_table& ft = r.fonts;
    const int16_t k = t.kind;
    switch (r.state) {
        case 0:
            if (k != kRtfOpen) return kRtfNotAllowed;
            r.state = 1;
            return kRtfOk;
        case 1:
            if (k != kRtfWordF) return kRtfNotAllowed;
            // This bound keeps every later use of r.entry inside the 72 entries.
            if (t.param < 0 || t.param >= kRtfFonts) return kRtfFontIndex;
            // Indices passed over get a copy of entry 0: with a count of 1, \f3 fills entries 1
            // and 2 and the count becomes 4. A later \f1 then overwrites its copy.
            for (int32_t i = ft.count; i < t.param; ++i) ft.entries[i] = ft.entries[0];
            ft.count = std::max(ft.count, t.param + 1);
            r.entry = t.param;
            r.state = 2;
            return kRtfOk;
        case 2:
            if (k == kRtfUnknown) return kRtfOk;
            if (!family_word(k)) return kRtfNotAllowed;
            ft.entries[r.entry].family = family_code(k);
            r.state = 3;
            return kRtfOk;
        case 3:
            if (k == kRtfUnknown) return kRtfOk;
            if (k == kRtfOpen) {
                r.state = 7;
            } else if (k == kRtfText) {
                // A face name keeps what the table's entry holds.
                rtf_font_entry& e = ft.entries[r.entry];
                // Longer names are cut to 22 characters, leaving room for the terminating zero.
                const int32_t n = std::min<int32_t>(t.length, kRtfFaceMax);
                std::memcpy(e.face, t.text, static_cast<size_t>(n));
                e.face[n] = '\0';
                r.state = 4;
            } else if (k == kRtfSemicolon) {
                // An entry may end without a name; its face then stays as it was.
                r.state = 5;
            } else {
                return kRtfNotAllowed;
            }
            return kRtfOk;
        case 4:
            if (k == kRtfOpen)
                r.state = 8;
            else if (k == kRtfSemicolon)
                r.state = 5;
            else
                return kRtfNotAllowed;
            return kRtfOk;
        case 5:
            if (k != kRtfClose) return kRtfNotAllowed;
            r.state = 6;
            return kRtfOk;
        case 6:
            if (k == kRtfOpen) {
                r.state = 1;
                return kRtfOk;
            }
            if (k != kRtfClose) return kRtfNotAllowed;
            r.mode = Mode::Main;
            r.state = 3;
            // Matches the push made for the brace before \fonttbl.
            return pop(r);
        case 7:  // a group before the name is skipped
            if (k == kRtfClose) r.state = 3;
            return kRtfOk;
        default:  // 8: a group after the name
            if (k == kRtfClose) r.state = 4;
            if (k == kRtfOpen) return kRtfNotAllowed;
            return kRtfOk;
    }
}

int32_t read(Reader& r, const char* text, size_t length) {
    rtf_scanner scan{text, text + length, 0};
    rtf_token t;
    for (;;) {
        if (r.env->abort != nullptr && r.env->abort(r.env->abort_context)) return kRtfAborted;
        // Set anew before each token, because the token just handled may have entered or left the
        // font table.
        scan.font_table = r.mode == Mode::FontTable;
        // Taken before the scanner skips line ends, so a run's source range also covers those in
        // front of it.
        r.token_from = static_cast<size_t>(scan.at - text);
        int32_t rc = rtf_next_token(scan, t);
        r.token_to = static_cast<size_t>(scan.at - text);
        if (rc != kRtfOk) return rc;
        // A text with no tokens at all, empty or null, ends here with kRtfOk, as no group was
        // opened.
        if (t.kind == kRtfTokenEnd) return r.depth > 0 ? kRtfOpenGroups : kRtfOk;
        switch (r.mode) {
            case Mode::Main: rc = main_token(r, t); break;
            case Mode::FontTable: rc = font_token(r, t); break;
            case Mode::Skip: rc = skip_token(r, t); break;
        }
        if (rc != kRtfOk) return rc;
    }
}

}  // namespace

// Sets up the start format, font 0 and the tab stops, then runs the loop. The try block covers the
// consumer and the growth of the plain text too, so a bad_alloc from either also comes back as
// kRtfNoMemory.
int32_t rtf_read(int32_t purpose, const char* text, size_t length, const rtf_read_env& env) {
    try {
        // The reader's own terminated copy: the caller's bytes are never changed, and a
        // text that ends without a zero is read to its length and no further.
        const size_t n = text != nullptr ? strnlen(text, length) : 0;
        std::string copy(text != nullptr ? text : "", n);
        // make_unique zeroes the members that have no initialiser, so a font entry that is never
        // given a name has an empty face.
        auto r = std::make_unique<Reader>();
        r->purpose = purpose;
        r->env = &env;
        rtf_format_start(env.start, r->format);
        r->fonts.default_index = 0;
        r->fonts.count = 1;
        rtf_font_entry& first = r->fonts.entries[0];
        first.family = 0;
        // The search for the end is bounded by the array, so a face filling all 32 bytes needs no
        // zero; the copy is cut to 22.
        const size_t face = std::min(strnlen(env.start.face, sizeof env.start.face), static_cast<size_t>(kRtfFaceMax));
        std::memcpy(first.face, env.start.face, face);
        first.face[face] = '\0';
        // Half an inch until \deftab changes it: 48 pixels at 96 to the inch.
        r->tabs.interval = std::max(1, env.logpixelsx / 2);
        r->tabs.count = 0;
        rtf_tabs_recompute(r->tabs);
        return read(*r, copy.c_str(), copy.size());
    } catch (const std::bad_alloc&) {
        return kRtfNoMemory;
    }
}
