// The script's grammar: words, quotes and comments, and every command with its
// arguments. A bad line is refused with its number and the reason.
#include <cstring>
#include <dlfcn.h>
#include <strings.h>

#include "script/script_parser.h"
#include "kr/codepage.h"
#include "user/queue.h"
#include "win/keys.h"
#include "win/styles.h"

namespace kr {
namespace {

// Turns script text into ScriptCommand records, one line at a time. script_parse cuts the text
// into lines; script_parse_line converts each to Windows-1252, splits it into Words and picks a
// parse function by the command name and by whether a dialog block is open. The parse functions
// draw their words through Args, fill one ScriptCommand and leave the reason for a refusal in a
// shared string. ScriptParser carries the state between lines: the stack of open dialog blocks and
// whether input was seen. Lines must go through the same parser in order, with script_parse_finish
// last to catch an unclosed block.
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits a line into words: blanks separate them, a word in double quotes may hold
// blanks (\" and \\ inside; any other backslash stands for itself, so Windows paths
// need no doubling), and `#` at the start of a word begins a comment.
bool split_words(const std::string& line, std::vector<Word>* words, std::string* why) {
    size_t i = 0;
    const size_t n = line.size();
    // Does not check the range itself, so each use tests k against n first.
    auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    while (i < n) {
        if (blank(i)) {
            ++i;
            continue;
        }
        // Tested where a word starts, so a#b remains one word.
        if (line[i] == '#') break;
        Word w;
        if (line[i] == '"') {
            // Remembered because a quoted word is plain text: is_keyword, parse_int and
            // looks_numeric all turn it down. It also lets "" stand as an empty word.
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i];
                // "C:\new" keeps its backslash, while "a\"b" gives a"b. A quoted path that ends in
                // a backslash must double that last one, or \" is read as a quote character and
                // the word stays open.
                if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    w.text.push_back(line[i + 1]);
                    i += 2;
                } else if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    w.text.push_back(c);
                    ++i;
                }
            }
            if (!closed) {
                *why = "a quoted word has no closing quote";
                return false;
            }
            // A comment may follow the closing quote directly; any other character there would
            // make the end of the word unclear.
            if (i < n && !blank(i) && line[i] != '#') {
                *why = "a closing quote must end its word";
                return false;
            }
        } else {
            while (i < n && !blank(i)) {
                if (line[i] == '"') {
                    *why = "a quote inside a word (quote the whole word)";
                    return false;
                }
                w.text.push_back(line[i++]);
            }
        }
        words->push_back(std::move(w));
    }
    return true;
}

// Case does not matter, but quoting does: a quoted word is not a keyword, even when the letters
// match.
bool is_keyword(const Word& w, const char* keyword) {
    return !w.quoted && strcasecmp(w.text.c_str(), keyword) == 0;
}

// Takes decimal digits with an optional leading minus, no plus sign, and both bounds are
// inclusive. *out is written on success alone. The bounds must fit int32_t, as the value is cast
// to it.
bool parse_int(const Word& w, long long lo, long long hi, int32_t* out) {
    if (w.quoted || w.text.empty()) return false;
    size_t i = w.text[0] == '-' ? 1 : 0;
    if (i == w.text.size()) return false;
    long long v = 0;
    for (; i < w.text.size(); ++i) {
        char c = w.text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Checked after each digit, so v is at most 4294967296 before the next multiplication and
        // a long row of digits cannot overflow it.
        if (v > 4294967296LL) return false;
    }
    if (w.text[0] == '-') v = -v;
    if (v < lo || v > hi) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Accepts the same shape as parse_int but ignores the range. A caller can then answer 70000 with a
// range error instead of taking it for a name.
bool looks_numeric(const Word& w) {
    if (w.quoted || w.text.empty()) return false;
    size_t i = w.text[0] == '-' ? 1 : 0;
    if (i == w.text.size()) return false;
    for (; i < w.text.size(); ++i) {
        if (w.text[i] < '0' || w.text[i] > '9') return false;
    }
    return true;
}

// The arguments of one line, taken in order.
struct Args {
    // A reference, so the word list must outlive the Args object.
    const std::vector<Word>& words;
    // Word 0 is the command itself, so the arguments start at 1.
    size_t next = 1;
    std::string name;  // the command, for the error texts
    // Owned by the caller; fail() writes the reason here.
    std::string* why;

    bool more() const { return next < words.size(); }
    // The pointer leads into `words` and is null once the line has run out.
    const Word* take() { return more() ? &words[next++] : nullptr; }
    // Returns false so that a parse function can report and leave in one statement: return
    // a.fail(...).
    bool fail(const std::string& text) {
        *why = name + ": " + text;
        return false;
    }
    // Belongs at the end of a command's parsing: any word left over is refused rather than
    // ignored.
    bool end() { return more() ? fail("unexpected \"" + words[next].text + "\"") : true; }
    // A missing argument and a bad one get different messages; `what` names the argument in both.
    bool number(const char* what, long long lo, long long hi, int32_t* out) {
        const Word* w = take();
        if (w == nullptr) return fail(std::string("needs ") + what);
        if (!parse_int(*w, lo, hi, out)) {
            return fail(std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                        std::to_string(hi) + ", not \"" + w->text + "\"");
        }
        return true;
    }
    // Takes the next word whether quoted or not, and an empty quoted one too; a caller that needs
    // content has to check for it.
    bool word(const char* what, std::string* out) {
        const Word* w = take();
        if (w == nullptr) return fail(std::string("needs ") + what);
        *out = w->text;
        return true;
    }
};

using IdmLookup = int32_t (*)(const char*);

// get_idm_value of the strings library, which lies above the platform and so cannot be
// linked to it: found in the process when the library is loaded, else loaded from the
// program folder (where this library lives), never from a search path.
IdmLookup idm_lookup() {
    // The search runs on the first call and its result is kept, a null one included, so a strings
    // library loaded after a failed search is not noticed.
    static IdmLookup lookup = [] {
        void* found = dlsym(RTLD_DEFAULT, "get_idm_value");
        Dl_info self;
        // dladdr on this function's own address yields the path of the library that holds it; the
        // directory part of that path is where libstrings.so is looked for.
        if (found == nullptr && dladdr(reinterpret_cast<void*>(&idm_lookup), &self) != 0 && self.dli_fname) {
            std::string path = self.dli_fname;
            size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/libstrings.so";
            // The handle is not closed, because the function found must stay loaded for as long as
            // the cached pointer is used.
            if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) found = dlsym(library, "get_idm_value");
        }
        return reinterpret_cast<IdmLookup>(found);
    }();
    return lookup;
}

// Coordinates are held to the signed 16-bit range, negative values included.
constexpr long long kCoordMin = -32768, kCoordMax = 32767;
// The largest value that the int32_t number field can take.
constexpr long long kMaxMs = 0x7FFFFFFF;

bool parse_point(Args& a, ScriptCommand* c) {
    // Looks at the next word without taking it, so that X is still there to read when `screen` is
    // absent.
    if (a.more() && is_keyword(a.words[a.next], "screen")) {
        c->screen = true;
        a.next++;
    }
    return a.number("X", kCoordMin, kCoordMax, &c->x) && a.number("Y", kCoordMin, kCoordMax, &c->y);
}

// Leaves *out alone when the word is no button, so parse_options can go on to try it as a
// modifier.
bool parse_button(const Word& w, ScriptButton* out) {
    if (is_keyword(w, "left")) *out = ScriptButton::Left;
    else if (is_keyword(w, "right")) *out = ScriptButton::Right;
    else if (is_keyword(w, "middle")) *out = ScriptButton::Middle;
    else return false;
    return true;
}

// Options that may each come once, in any order: a button, shift, ctrl, alt.
bool parse_options(Args& a, ScriptCommand* c, bool button_ok, bool shift_ok, bool alt_ok) {
    bool have_button = false;
    // Runs until the words are used up, which is why callers need no end() after it.
    while (const Word* w = a.take()) {
        ScriptButton b;
        bool* flag = nullptr;
        // An option that this command does not allow matches nothing and ends as unknown: `down 5
        // 5 shift` is refused because shift_ok is false.
        if (button_ok && parse_button(*w, &b)) {
            if (have_button) return a.fail("more than one button");
            have_button = true;
            c->button = b;
            continue;
        }
        if (shift_ok && is_keyword(*w, "shift")) flag = &c->shift;
        else if (shift_ok && is_keyword(*w, "ctrl")) flag = &c->ctrl;
        else if (alt_ok && is_keyword(*w, "alt")) flag = &c->alt;
        if (flag == nullptr) return a.fail("unknown option \"" + w->text + "\"");
        // The flags in the command double as the record of what was seen, so they must be false on
        // entry.
        if (*flag) return a.fail("\"" + w->text + "\" given twice");
        *flag = true;
    }
    return true;
}

struct NamedKey {
    const char* name;
    int vk;
};
// Matched without regard to case. Each code must be nonzero, since parse_key reads a vk of 0 as
// "no name matched".
constexpr NamedKey kNamedKeys[] = {
    {"ESC", VK_ESCAPE}, {"ENTER", VK_RETURN}, {"SPACE", VK_SPACE}, {"TAB", VK_TAB},   {"BACK", VK_BACK},
    {"DEL", VK_DELETE}, {"INS", VK_INSERT},   {"HOME", VK_HOME},   {"END", VK_END},   {"PGUP", VK_PRIOR},
    {"PGDN", VK_NEXT},  {"UP", VK_UP},        {"DOWN", VK_DOWN},   {"LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT},
    {"F1", VK_F1},      {"F2", VK_F2},        {"F3", VK_F3},       {"F4", VK_F4},     {"F5", VK_F5},
    {"F6", VK_F6},      {"F7", VK_F7},        {"F8", VK_F8},       {"F9", VK_F9},     {"F10", VK_F10},
    {"F11", VK_F11},    {"F12", VK_F12},
};

bool parse_key(Args& a, ScriptCommand* c) {
    const Word* w = a.take();
    if (w == nullptr) return a.fail("needs a key");
    c->text = w->text;
    // Quoting turns the key names off: key F1 is the function key, while key "F1" is refused as
    // more than one character.
    if (!w->quoted) {
        for (const NamedKey& k : kNamedKeys) {
            if (strcasecmp(k.name, w->text.c_str()) == 0) c->vk = k.vk;
        }
    }
    if (c->vk == 0) {
        bool shift;
        // One byte is one character here because the line was already converted to Windows-1252.
        // The shift state reported for the character is not stored; the character itself goes into
        // ch.
        if (w->text.size() != 1 || !keyboard_key_of_char(w->text[0], &c->vk, &shift)) {
            return a.fail("unknown key \"" + w->text + "\" (a printable character or a key name)");
        }
        c->ch = w->text[0];
    }
    // No mouse button is accepted here, but shift, ctrl and alt are.
    return parse_options(a, c, false, true, true);
}

// A command id: a number, or an IDM_ name of the strings library.
bool parse_command_id(Args& a, const Word& w, int32_t* out) {
    // Numbers are settled before the strings library is touched, so a script without IDM_ names
    // does not need it.
    if (looks_numeric(w)) {
        if (!parse_int(w, 0, 65535, out)) return a.fail("a command id is from 0 to 65535, not " + w.text);
        return true;
    }
    if (w.quoted || strncasecmp(w.text.c_str(), "IDM_", 4) != 0) {
        return a.fail("\"" + w.text + "\" is neither a number nor an IDM_ name");
    }
    IdmLookup lookup = idm_lookup();
    if (lookup == nullptr) return a.fail("IDM_ names need the strings library");
    int32_t v = lookup(w.text.c_str());
    // Low 16 bits of all ones mean an unknown name, so a result of -1 is refused. Otherwise the
    // low word is the id: 0x12345 would give 0x2345.
    if ((v & 0xFFFF) == 0xFFFF) return a.fail("unknown command name " + w.text);
    *out = v & 0xFFFF;
    return true;
}

bool parse_answer(Args& a, ScriptCommand* c) {
    struct ButtonWord {
        const char* word;
        int id;
    };
    static constexpr ButtonWord kButtons[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"yes", IDYES},
                                              {"no", IDNO},       {"retry", IDRETRY},   {"abort", IDABORT},
                                              {"ignore", IDIGNORE}};
    const Word* w = a.take();
    if (w == nullptr) return a.fail("needs a button");
    for (const ButtonWord& b : kButtons) {
        // Relies on c->number being 0 on entry and on no button id being 0; the test below takes 0
        // for "no match".
        if (is_keyword(*w, b.word)) c->number = b.id;
    }
    if (c->number == 0) return a.fail("unknown button \"" + w->text + "\" (ok, cancel, yes, no, retry, abort, ignore)");
    if (const Word* t = a.take()) {
        // Tells `answer ok ""`, an empty text, from `answer ok`, no text at all.
        c->has_text = true;
        c->text = t->text;
    }
    return a.end();
}

// Quoting decides between the three forms: an unquoted - cancels, an unquoted number or IDM_ name
// goes in as an id, and anything else is the item's text. So menu 12 is an id and menu "12" is a
// text.
bool parse_menu(Args& a, ScriptCommand* c) {
    const Word* w = a.take();
    if (w == nullptr) return a.fail("needs an id, a text or -");
    if (!w->quoted && w->text == "-") {
        c->cancel = true;
    } else if (looks_numeric(*w) || (!w->quoted && strncasecmp(w->text.c_str(), "IDM_", 4) == 0)) {
        c->by_number = true;
        if (!parse_command_id(a, *w, &c->number)) return false;
    } else {
        c->text = w->text;
    }
    return a.end();
}

bool parse_file(Args& a, ScriptCommand* c) {
    const Word* w = a.take();
    if (w == nullptr) return a.fail("needs a path or -");
    // An unquoted - sets cancel; a quoted one is taken as a path. An empty path is refused.
    if (!w->quoted && w->text == "-") c->cancel = true;
    else if (w->text.empty()) return a.fail("needs a path or -");
    else c->text = w->text;
    return a.end();
}

// A dialog template: a number, or a name.
bool parse_template(Args& a, ScriptCommand* c) {
    const Word* w = a.take();
    if (w == nullptr || w->text.empty()) return a.fail("needs a dialog name or number");
    if (looks_numeric(*w)) {
        if (!parse_int(*w, 1, 65535, &c->number)) return a.fail("a dialog number is from 1 to 65535");
        c->by_number = true;
    }
    // Kept for numbers too: dialog 100 sets number to 100 and text to "100", and
    // script_parse_finish prints that text. A quoted "100" is a name.
    c->text = w->text;
    return a.end();
}

bool parse_clock(Args& a, ScriptCommand* c) {
    std::string date, time;
    if (!a.word("a date YYYY-MM-DD", &date) || !a.word("a time HH:MM:SS", &time) || !a.end()) return false;
    int y, mo, d, h, mi, s;
    char tail;
    // The extra %c catches trailing characters, since a fourth match makes the count differ from
    // 3. The size test insists on leading zeros: 2024-1-5 yields three numbers but has 8
    // characters, not 10.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) != 3 || date.size() != 10 ||
        std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &h, &mi, &s, &tail) != 3 || time.size() != 8) {
        return a.fail("the date and time are written YYYY-MM-DD HH:MM:SS");
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year, 2100 is not.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before the day, as it indexes kDays.
    bool date_ok = y >= 1970 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 &&
                   d <= kDays[mo - 1] + ((mo == 2 && leap) ? 1 : 0);
    // %2d also reads a sign, so -1:00:00 passes the format test with h = -1 and must be caught
    // here.
    if (!date_ok || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) {
        return a.fail(date + " " + time + " is no date and time");
    }
    // The day of the week (Sakamoto's rule), so that the record is whole.
    static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day affects the dates after
    // it. For 2024-02-29, yy is 2023 and the sum 2023 + 505 - 20 + 5 + 3 + 29 = 2545 leaves 4, a
    // Thursday, with Sunday as 0.
    int yy = mo < 3 ? y - 1 : y;
    int weekday = (yy + yy / 4 - yy / 100 + yy / 400 + kMonthOffset[mo - 1] + d) % 7;
    c->when = SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(mo), static_cast<WORD>(weekday),
                         static_cast<WORD>(d), static_cast<WORD>(h), static_cast<WORD>(mi), static_cast<WORD>(s), 0};
    return true;
}

bool parse_shot(Args& a, ScriptCommand* c) {
    if (!a.word("a file name", &c->text)) return false;
    size_t n = c->text.size();
    // At least one character must precede the extension, so ".png" alone is refused; the length
    // test also keeps n - 4 inside the text.
    if (n < 5 || strcasecmp(c->text.c_str() + n - 4, ".png") != 0) return a.fail("the file must end in .png");
    // The area is optional; without it c->area keeps its initial value.
    if (const Word* w = a.take()) {
        if (is_keyword(*w, "frame")) c->area = ShotArea::Frame;
        else if (is_keyword(*w, "view")) c->area = ShotArea::View;
        else return a.fail("unknown area \"" + w->text + "\" (frame or view)");
    }
    return a.end();
}

// The op is set here because it depends on the second word. a.name is widened with it, so later
// errors say "expect status: ..." and not just "expect: ...".
bool parse_expect(Args& a, ScriptCommand* c) {
    const Word* what = a.take();
    if (what == nullptr) return a.fail("needs status, file or dialog");
    if (is_keyword(*what, "status")) {
        c->op = ScriptOp::ExpectStatus;
        a.name = "expect status";
        return a.number("a pane", 0, 65535, &c->number) && a.word("a text", &c->text) && a.end();
    }
    if (is_keyword(*what, "file")) {
        c->op = ScriptOp::ExpectFile;
        a.name = "expect file";
        return a.word("a path", &c->text) && a.end();
    }
    if (is_keyword(*what, "dialog")) {
        c->op = ScriptOp::ExpectDialog;
        a.name = "expect dialog";
        return parse_template(a, c);
    }
    return a.fail("unknown check \"" + what->text + "\" (status, file or dialog)");
}

// Control ids may be -1 as well as any unsigned 16-bit value.
constexpr long long kControlMin = -1, kControlMax = 65535;

// A line of a dialog block (besides answers, nested blocks and `end`).
bool parse_block_line(Args& a, const std::string& name, ScriptCommand* c) {
    // Plain comparison is enough: script_parse_line has already put the name into lower case.
    if (name == "set") {
        c->op = ScriptOp::Set;
        return a.number("a control id", kControlMin, kControlMax, &c->control) && a.word("a text", &c->text) &&
               a.end();
    }
    if (name == "check") {
        c->op = ScriptOp::Check;
        return a.number("a control id", kControlMin, kControlMax, &c->control) &&
               a.number("the state", 0, 1, &c->number) && a.end();
    }
    if (name == "select") {
        c->op = ScriptOp::Select;
        if (!a.number("a control id", kControlMin, kControlMax, &c->control)) return false;
        const Word* w = a.take();
        if (w == nullptr) return a.fail("needs an index or a text");
        // An unquoted number is an index from 0; to choose an entry whose text is a number, the
        // script quotes it.
        if (looks_numeric(*w)) {
            if (!parse_int(*w, 0, 0x7FFFFFFF, &c->number)) return a.fail("an index is 0 or more");
            c->by_number = true;
        } else {
            c->text = w->text;
        }
        return a.end();
    }
    if (name == "cell" || name == "cellclick" || name == "cellbutton" || name == "celldrag") {
        // All four start with control, row and column. The row goes into x and the column into y,
        // the reverse of what the field names suggest.
        c->op = name == "cell"        ? ScriptOp::Cell
                : name == "cellclick" ? ScriptOp::CellClick
                : name == "cellbutton" ? ScriptOp::CellButton
                                       : ScriptOp::CellDrag;
        if (!a.number("a control id", kControlMin, kControlMax, &c->control) ||
            !a.number("a row", 0, 65535, &c->x) || !a.number("a column", 0, 65535, &c->y)) {
            return false;
        }
        if (c->op == ScriptOp::Cell) return a.word("a text", &c->text) && a.end();
        // A drag names a second cell, its end, again with the row in x2 and the column in y2.
        if (c->op == ScriptOp::CellDrag) {
            return a.number("a row", 0, 65535, &c->x2) && a.number("a column", 0, 65535, &c->y2) && a.end();
        }
        return a.end();
    }
    // Inside a block `click` takes a control id; at top level the same word takes a point and
    // becomes ScriptOp::Click.
    if (name == "click" || name == "press") {
        c->op = name == "click" ? ScriptOp::ControlClick : ScriptOp::Press;
        return a.number("a control id", kControlMin, kControlMax, &c->control) && a.end();
    }
    // Keys and typing go to the dialog's focus as real key input.
    if (name == "key") {
        c->op = ScriptOp::Key;
        return parse_key(a, c);
    }
    if (name == "type") {
        c->op = ScriptOp::Type;
        return a.word("a text", &c->text) && a.end();
    }
    if (name == "wait") {
        c->op = ScriptOp::Wait;
        return a.number("milliseconds", 0, kMaxMs, &c->number) && a.end();
    }
    // A picture of the screen with the dialog open.
    if (name == "shot") {
        c->op = ScriptOp::Shot;
        return parse_shot(a, c);
    }
    if (name == "expect") {
        const Word* what = a.take();
        // The cell and text checks exist inside a block alone, while `expect status` and `expect
        // file` are refused here.
        if (what != nullptr && is_keyword(*what, "cell")) {
            c->op = ScriptOp::ExpectCell;
            a.name = "expect cell";
            return a.number("a control id", kControlMin, kControlMax, &c->control) &&
                   a.number("a row", 0, 65535, &c->x) && a.number("a column", 0, 65535, &c->y) &&
                   a.word("a text", &c->text) && a.end();
        }
        if (what != nullptr && is_keyword(*what, "text")) {
            c->op = ScriptOp::ExpectText;
            a.name = "expect text";
            return a.number("a control id", kControlMin, kControlMax, &c->control) && a.word("a text", &c->text) &&
                   a.end();
        }
        if (what == nullptr || !is_keyword(*what, "dialog")) {
            return a.fail("inside a dialog only expect dialog, expect cell or expect text");
        }
        c->op = ScriptOp::ExpectDialog;
        a.name = "expect dialog";
        return parse_template(a, c);
    }
    return a.fail("not a line of a dialog block (set, check, select, click, press, cell, cellclick, cellbutton, "
                  "celldrag, key, type, wait, expect dialog, expect cell, expect text, shot, "
                  "answer, menu, file, dialog, end)");
}

// A top-level command.
bool parse_top_line(Args& a, const std::string& name, ScriptCommand* c) {
    static constexpr struct {
        const char* name;
        ScriptOp op;
    } kPointer[] = {{"move", ScriptOp::Move}, {"click", ScriptOp::Click}, {"dblclick", ScriptOp::DblClick},
                    {"down", ScriptOp::Down}, {"up", ScriptOp::Up}};
    // These commands all begin with a point and differ in what may follow: click takes a button,
    // shift and ctrl; down and up take a button; move and dblclick take nothing more.
    for (const auto& p : kPointer) {
        if (name != p.name) continue;
        c->op = p.op;
        if (!parse_point(a, c)) return false;
        if (p.op == ScriptOp::Click) return parse_options(a, c, true, true, false);
        if (p.op == ScriptOp::Down || p.op == ScriptOp::Up) return parse_options(a, c, true, false, false);
        return a.end();
    }
    if (name == "key") {
        c->op = ScriptOp::Key;
        return parse_key(a, c);
    }
    if (name == "type") {
        c->op = ScriptOp::Type;
        return a.word("a text", &c->text) && a.end();
    }
    if (name == "command") {
        c->op = ScriptOp::Command;
        const Word* w = a.take();
        if (w == nullptr) return a.fail("needs an id");
        // parse_command_id reads one word that was already taken, so the check for leftover words
        // is made here.
        return parse_command_id(a, *w, &c->number) && a.end();
    }
    if (name == "wait") {
        c->op = ScriptOp::Wait;
        return a.number("milliseconds", 0, kMaxMs, &c->number) && a.end();
    }
    if (name == "clock") {
        c->op = ScriptOp::Clock;
        return parse_clock(a, c);
    }
    if (name == "shot") {
        c->op = ScriptOp::Shot;
        return parse_shot(a, c);
    }
    if (name == "person") {
        c->op = ScriptOp::Person;
        const Word* w = a.take();
        if (w == nullptr || !(is_keyword(*w, "on") || is_keyword(*w, "off"))) return a.fail("needs on or off");
        // The setting travels in number: 1 for on, 0 for off.
        c->number = is_keyword(*w, "on") ? 1 : 0;
        return a.end();
    }
    if (name == "expect") return parse_expect(a, c);
    return a.fail("unknown command");
}

}  // namespace

// Takes one line without its newline. Command means that *out holds a finished top-level command;
// InBlock means that the line went into the parser's open block and *out was not touched; Blank
// means an empty or comment line. On Error, *error holds the line number and the reason.
ParseStep script_parse_line(ScriptParser* parser, const std::string& raw, int line_no, ScriptCommand* out,
                            std::string* error) {
    auto refuse = [&](const std::string& why) {
        *error = "line " + std::to_string(line_no) + ": " + why;
        return ParseStep::Error;
    };
    std::string line;
    std::string_view view(raw);
    // Lines are cut at the newline, so text with CRLF endings leaves a carriage return here.
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    // The whole line is converted before comments are dropped, so a comment too must consist of
    // characters that Windows-1252 has.
    if (!utf8_to_cp1252(view, &line)) return refuse("not UTF-8, or a character that Windows-1252 lacks");
    std::vector<Word> words;
    std::string why;
    if (!split_words(line, &words, &why)) return refuse(why);
    if (words.empty()) return ParseStep::Blank;
    if (words[0].quoted) return refuse("a command is not quoted");

    std::string name = words[0].text;
    for (char& ch : name) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    // Args refers to `words` and `why` here, so both must live until the parse functions are done.
    Args a{words, 1, name, &why};
    ScriptCommand c;
    c.line = line_no;
    // Taken before this line changes the stack, so a nested `dialog` line still counts as inside
    // its parent.
    bool in_block = !parser->open_blocks.empty();

    if (name == "end") {
        if (!in_block) return refuse("end without a dialog");
        // Checked before the block is popped: a faulty `end` leaves the stack as it was.
        if (!a.end()) return refuse(why);
        ScriptCommand block = std::move(parser->open_blocks.back());
        parser->open_blocks.pop_back();
        // The outermost block goes to the caller as one command with all its steps; an inner one
        // becomes a step of the block around it. With dialog A holding dialog B, the first `end`
        // files B under A and the second returns A.
        if (parser->open_blocks.empty()) {
            *out = std::move(block);
            return ParseStep::Command;
        }
        parser->open_blocks.back().steps.push_back(std::move(block));
        return ParseStep::InBlock;
    }
    bool ok;
    // These four are read the same way at top level and inside a block; other names depend on
    // where the line stands.
    if (name == "dialog") {
        c.op = ScriptOp::Dialog;
        ok = parse_template(a, &c);
    } else if (name == "answer") {
        c.op = ScriptOp::Answer;
        ok = parse_answer(a, &c);
    } else if (name == "menu") {
        c.op = ScriptOp::Menu;
        ok = parse_menu(a, &c);
    } else if (name == "file") {
        c.op = ScriptOp::File;
        ok = parse_file(a, &c);
    } else {
        ok = in_block ? parse_block_line(a, name, &c) : parse_top_line(a, name, &c);
    }
    if (!ok) return refuse(why);

    // A dialog line is not complete yet. It waits on the stack to collect steps and is handed on
    // at its `end`, still carrying the number of its opening line.
    if (c.op == ScriptOp::Dialog) {
        parser->open_blocks.push_back(std::move(c));
        return ParseStep::InBlock;
    }
    if (in_block) {
        parser->open_blocks.back().steps.push_back(std::move(c));
        return ParseStep::InBlock;
    }
    // Lines inside a block have returned above, so this concerns top-level commands. The test
    // comes before the mark is set, and a clock is not itself input, so several clock lines may
    // follow one another.
    if (c.op == ScriptOp::Clock && parser->seen_input) return refuse("clock must come before the first input command");
    if (script_is_input(c.op)) parser->seen_input = true;
    *out = std::move(c);
    return ParseStep::Command;
}

// To be called after the last line. It reports the innermost open block, by the line where it was
// opened.
bool script_parse_finish(const ScriptParser& parser, std::string* error) {
    if (parser.open_blocks.empty()) return true;
    const ScriptCommand& open = parser.open_blocks.back();
    *error = "line " + std::to_string(open.line) + ": dialog " + open.text + " has no end";
    return false;
}

// Stops at the first bad line; commands finished before it remain in *out, so a caller must look
// at the result before using them.
bool script_parse(const std::string& text, std::vector<ScriptCommand>* out, std::string* error) {
    ScriptParser parser;
    size_t start = 0;
    int line_no = 0;
    // A newline at the very end starts no further line, because start then equals the size. Line
    // numbers begin at 1 and count blank lines too.
    while (start < text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        ++line_no;
        ScriptCommand c;
        ParseStep step = script_parse_line(&parser, text.substr(start, stop - start), line_no, &c, error);
        if (step == ParseStep::Error) return false;
        // Blank and InBlock add nothing here; a block arrives as one command when its outermost
        // `end` is read.
        if (step == ParseStep::Command) out->push_back(std::move(c));
        start = stop + 1;
    }
    return script_parse_finish(parser, error);
}

// Depends on the order of the ScriptOp enumerators: the input commands must stand up to and
// including Command, and the others after it. A new enumerator in the wrong place would change
// which commands forbid a later clock.
bool script_is_input(ScriptOp op) { return op <= ScriptOp::Command; }

// The same four ops that script_parse_line parses before it asks whether a block is open.
bool script_is_answer(ScriptOp op) {
    return op == ScriptOp::Answer || op == ScriptOp::Menu || op == ScriptOp::File || op == ScriptOp::Dialog;
}

// Gives the spelling used in scripts, as a literal that must not be freed. Click and ControlClick
// both give "click", so a name does not identify its op.
const char* script_op_name(ScriptOp op) {
    switch (op) {
        case ScriptOp::Move: return "move";
        case ScriptOp::Click: return "click";
        case ScriptOp::DblClick: return "dblclick";
        case ScriptOp::Down: return "down";
        case ScriptOp::Up: return "up";
        case ScriptOp::Key: return "key";
        case ScriptOp::Type: return "type";
        case ScriptOp::Command: return "command";
        case ScriptOp::Wait: return "wait";
        case ScriptOp::Clock: return "clock";
        case ScriptOp::Shot: return "shot";
        case ScriptOp::Person: return "person";
        case ScriptOp::ExpectStatus: return "expect status";
        case ScriptOp::ExpectFile: return "expect file";
        case ScriptOp::ExpectDialog: return "expect dialog";
        case ScriptOp::Answer: return "answer";
        case ScriptOp::Menu: return "menu";
        case ScriptOp::File: return "file";
        case ScriptOp::Dialog: return "dialog";
        case ScriptOp::Set: return "set";
        case ScriptOp::Check: return "check";
        case ScriptOp::Select: return "select";
        case ScriptOp::ControlClick: return "click";
        case ScriptOp::Press: return "press";
        case ScriptOp::Cell: return "cell";
        case ScriptOp::CellClick: return "cellclick";
        case ScriptOp::CellButton: return "cellbutton";
        case ScriptOp::CellDrag: return "celldrag";
        case ScriptOp::ExpectCell: return "expect cell";
        case ScriptOp::ExpectText: return "expect text";
    }
    // Reached for a value that matches none of the cases.
    return "?";
}

}  // namespace kr
