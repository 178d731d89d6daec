// The statements of a resource script: DIALOG/DIALOGEX with their controls, MENU,
// ACCELERATORS, STRINGTABLE, ICON, CURSOR, BITMAP, RCDATA and custom types.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "krrc.h"
#include "win/keys.h"
#include "win/styles.h"

namespace krrc {

// Names match the way resource lookups treat them: a number equals only the same number, and text
// compares without regard to case. "Main" equals "MAIN", while the number 5 and the text "5" are
// different names. The duplicate check in add and the class lookup in control both depend on this.
bool Name::operator==(const Name& o) const {
    if (is_id != o.is_id) return false;
    if (is_id) return id == o.id;
    if (text.size() != o.text.size()) return false;
    // The sizes are equal by now, so one index serves both strings. The cast to unsigned char
    // matters because toupper is undefined for negative values, which a Windows-1252 byte above
    // 127 would be where char is signed.
    for (size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(o.text[i])))
            return false;
    return true;
}

namespace {

// Resource types as numbers (the RT_ values).
constexpr uint16_t kRtCursor = 12;  // RT_GROUP_CURSOR: a cursor file as a whole
constexpr uint16_t kRtBitmap = 2;
constexpr uint16_t kRtIcon = 14;    // RT_GROUP_ICON: an icon file as a whole
constexpr uint16_t kRtMenu = 4;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtAccelerator = 9;
constexpr uint16_t kRtRcdata = 10;

// Popups within popups: far more than any menu needs, few enough for the stack.
constexpr int kMaxMenuDepth = 32;

// Default styles: every control is a visible child; the short statements add theirs.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

// One short control statement: the keyword, the window class it creates, the style it adds to
// kChild, and whether a quoted text comes before the id.
struct ControlKind {
    const char* keyword;
    const char* class_name;
    uint32_t style;
    bool has_text;
};

// Searched by control() after CONTROL and ICON, which have their own syntax and are handled
// separately. A new short statement that follows the common order (text, id, rectangle, styles)
// needs only a row here. has_text must match the script syntax: with false, the parser expects the
// id straight after the keyword.
const ControlKind kControls[] = {
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, true},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, true},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, true},
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON | WS_TABSTOP, true},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, true},
    {"STATE3", "BUTTON", BS_3STATE | WS_TABSTOP, true},
    {"AUTO3STATE", "BUTTON", BS_AUTO3STATE | WS_TABSTOP, true},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX, true},
    {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER, false},
    {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, false},
    {"SCROLLBAR", "SCROLLBAR", SBS_HORZ, false},
};

// The classes that CONTROL accepts without quotes. A quoted class that matches one of these in
// another case is also stored in this spelling.
const char* const kStandardClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

// Memory options from old scripts, accepted so that such scripts still compile. They are read and
// dropped; nothing of them reaches the Script.
const char* const kLoadOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                    "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

// A recursive descent parser over the preprocessor's tokens. run() reads a name and a type, picks
// the reader for that type, and that reader consumes exactly its own statement, filling a Resource
// that add() then stores. String tables go straight into script_.strings instead. The small
// readers below either consume what they expect or throw Error, so there is no recovery: the first
// fault ends the parse.
class Parser {
public:
    // Only references are kept, so the Preprocessor must outlive the parser. Its input must
    // already be open when run() starts.
    explicit Parser(Preprocessor& pp) : in_(pp), pp_(pp) {}
    Script run();

private:
    // ---- small readers ----
    Token expect_punct(const char* p) {
        // The token is consumed before it is tested. That is harmless because a mismatch throws
        // and nothing reads on.
        Token t = in_.next();
        if (!is_punct(t, p)) throw Error(t.where, std::string("expected '") + p + "'" + found(t));
        return t;
    }
    bool accept_punct(const char* p) {
        // Leaves the token in place when it does not match, which is what lets optional tails such
        // as [, style [, exstyle]] be tried one comma at a time.
        if (!is_punct(in_.peek(), p)) return false;
        in_.next();
        return true;
    }
    // The tail of an "expected ..." message. A string is reported without its contents, and the
    // end of input gets its own wording because it has no text to quote.
    static std::string found(const Token& t) {
        if (t.kind == Tok::End) return " at the end of the file";
        if (t.kind == Tok::String) return ", found a string";
        return ", found '" + t.text + "'";
    }
    std::string string_arg(const char* what) {
        // Takes exactly one string token. Joining adjacent strings is done only in stringtable().
        Token t = in_.next();
        if (t.kind != Tok::String) throw Error(t.where, std::string("expected ") + what + " in quotes" + found(t));
        return t.text;
    }
    // Evaluates a whole expression, not just one token, and checks it against lo and hi, both
    // inclusive. Callers narrow the result with a cast, so the range given here is what keeps that
    // cast from silently losing bits.
    int64_t number(int64_t lo, int64_t hi, const char* what) {
        const Token& t = in_.peek();
        if (!starts_expr(t)) throw Error(t.where, std::string("expected ") + what + found(t));
        // Copied before eval_expr consumes the token, so that a range error points at the start of
        // the expression.
        Where w = t.where;
        int64_t v = eval_expr(in_).v;
        if (v < lo || v > hi)
            throw Error(w, std::string(what) + " " + std::to_string(v) + " is out of range (" + std::to_string(lo) +
                               " to " + std::to_string(hi) + ")");
        return v;
    }
    int16_t coord(const char* what) { return static_cast<int16_t>(number(-32768, 32767, what)); }
    // x, y, width, height
    void rect(int16_t& x, int16_t& y, int16_t& cx, int16_t& cy) {
        x = coord("x");
        expect_punct(",");
        y = coord("y");
        expect_punct(",");
        cx = coord("width");
        expect_punct(",");
        cy = coord("height");
    }
    // Negative ids are allowed and wrap to 16 bits: -1 becomes 65535, the usual id for static
    // controls.
    uint32_t id16(const char* what) { return static_cast<uint16_t>(number(-32768, 65535, what)); }
    // The 32-bit counterpart, for DIALOGEX ids and help ids: here -1 becomes 0xFFFFFFFF.
    uint32_t id32(const char* what) { return static_cast<uint32_t>(number(INT32_MIN, UINT32_MAX, what)); }
    // BEGIN and { mean the same, as do END and }. The two spellings are not paired up, so a block
    // opened with BEGIN may be closed with }.
    void begin() {
        Token t = in_.next();
        if (!is_keyword(t, "BEGIN") && !is_punct(t, "{")) throw Error(t.where, "expected BEGIN" + found(t));
    }
    // Only looks, so end() must still be called to consume the closing token. At the end of the
    // input this is false, which is why each block loop calls check_not_eof first in its body.
    bool at_end() { return is_keyword(in_.peek(), "END") || is_punct(in_.peek(), "}"); }
    void end() {
        Token t = in_.next();
        if (!is_keyword(t, "END") && !is_punct(t, "}")) throw Error(t.where, "expected END" + found(t));
    }
    // Turns a missing END into a message about the open block; otherwise the reader of the next
    // item would complain about whatever it expected there.
    void check_not_eof(const char* what) {
        if (in_.peek().kind == Tok::End) throw Error(in_.peek().where, std::string(what) + " is not closed by END");
    }
    bool is_load_option(const Token& t) {
        for (const char* o : kLoadOptions)
            if (is_keyword(t, o)) return true;
        return false;
    }
    void skip_load_options() {
        while (is_load_option(in_.peek())) in_.next();
    }
    // LANGUAGE, VERSION and CHARACTERISTICS carry nothing our tables keep.
    bool skip_common_statement() {
        // Returns true after consuming one such statement and false with nothing consumed, so
        // callers can loop on it. The values are still parsed and range checked, since the
        // expressions have to be read to get past them.
        const Token& t = in_.peek();
        if (is_keyword(t, "LANGUAGE")) {
            in_.next();
            number(0, 0xFFFF, "language");
            expect_punct(",");
            number(0, 0xFFFF, "sublanguage");
            return true;
        }
        if (is_keyword(t, "VERSION") || is_keyword(t, "CHARACTERISTICS")) {
            in_.next();
            number(INT32_MIN, UINT32_MAX, "value");
            return true;
        }
        return false;
    }

    Name name_token(const char* what);
    void add(Resource r);

    void dialog(Resource& r, bool extended);
    void control(Dialog& d);
    void menu_items(std::vector<MenuItem>& items, int depth = 0);
    void accelerators(Resource& r);
    void stringtable(const Token& start);
    void file_resource(Resource& r, uint16_t kind);
    void raw_data(Resource& r);

    // Both references name the same object: in_ is used for reading tokens and pp_ for finding the
    // files that statements name.
    Preprocessor& in_;
    Preprocessor& pp_;
    Script script_;
};

// Reads a resource or menu name in one of three forms: a quoted string, a bare identifier, or a
// numeric expression. Only the last gives a numbered name, so "100" in quotes stays text and does
// not match the number 100.
Name Parser::name_token(const char* what) {
    const Token& t = in_.peek();
    Name n;
    if (t.kind == Tok::String) {
        n.text = in_.next().text;
        if (n.text.empty()) throw Error(t.where, std::string(what) + " cannot be empty");
        return n;
    }
    // Macros arrive already expanded, so an identifier still seen here is a bare name. With a
    // definition of IDD_MAIN as 100, the parser sees the number and goes to the branch below. NOT
    // is left out because it can begin an expression.
    if (t.kind == Tok::Ident && !is_keyword(t, "NOT")) {
        n.text = in_.next().text;
        return n;
    }
    if (starts_expr(t)) {
        n.is_id = true;
        // Zero is refused, so a numbered name is at least 1.
        n.id = static_cast<uint16_t>(number(1, 65535, what));
        return n;
    }
    throw Error(t.where, std::string("expected ") + what + found(t));
}

// Both type and name must match to count as a duplicate, so an icon 1 and a menu 1 can exist side
// by side. The resources keep their script order.
void Parser::add(Resource r) {
    for (const Resource& o : script_.resources)
        if (o.type == r.type && o.name == r.name)
            throw Error(r.where, "resource " + r.name.str() + " of this type is defined twice (first at " +
                                     o.where.str() + ")");
    script_.resources.push_back(std::move(r));
}

// name DIALOG[EX] [options] x, y, cx, cy [, helpid] {statement} BEGIN {control} END
void Parser::dialog(Resource& r, bool extended) {
    // Filled in place inside the resource. The statements before BEGIN may come in any order, so
    // the style is worked out only after the last of them has been read.
    Dialog& d = r.dialog;
    d.extended = extended;
    skip_load_options();
    rect(d.x, d.y, d.cx, d.cy);
    // Only DIALOGEX takes a help id. In a plain DIALOG the comma is left unread and begin() then
    // reports it.
    if (extended && accept_punct(",")) d.help_id = id32("help id");

    bool has_style = false;
    uint32_t style = 0;
    for (;;) {
        const Token& t = in_.peek();
        if (skip_common_statement()) continue;
        if (is_keyword(t, "STYLE")) {
            in_.next();
            // Starts from 0, so a STYLE statement replaces the default popup style instead of
            // adding to it, and a second STYLE replaces the first.
            style = eval_style(in_, 0);
            has_style = true;
        } else if (is_keyword(t, "EXSTYLE")) {
            in_.next();
            d.ex_style = eval_style(in_, 0);
        } else if (is_keyword(t, "CAPTION")) {
            in_.next();
            d.caption = string_arg("the caption");
        } else if (is_keyword(t, "FONT")) {
            in_.next();
            d.has_font = true;
            d.font_size = static_cast<int16_t>(number(1, 32767, "font size"));
            expect_punct(",");
            d.font_face = string_arg("the font name");
            // Weight, italic and character set are nested because each may be given only after the
            // one before it. Those left out keep the defaults in Dialog: weight 0, not italic,
            // character set 1.
            if (extended && accept_punct(",")) {
                d.font_weight = static_cast<uint16_t>(number(0, 1000, "font weight"));
                if (accept_punct(",")) {
                    d.font_italic = static_cast<uint8_t>(number(0, 1, "italic flag"));
                    if (accept_punct(",")) d.font_charset = static_cast<uint8_t>(number(0, 255, "character set"));
                }
            }
        } else if (is_keyword(t, "MENU")) {
            in_.next();
            d.has_menu = true;
            d.menu = name_token("a menu name");
        } else if (is_keyword(t, "CLASS")) {
            in_.next();
            d.has_class = true;
            d.class_name = string_arg("the class name");
        } else {
            // Anything else ends the statements; if it is not BEGIN or {, begin() reports it.
            break;
        }
    }
    // The classic defaults: a bordered popup with a system menu; a caption brings its
    // title bar and a font DS_SETFONT.
    if (!has_style) style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    // Applied after the loop, so it holds whether CAPTION came before or after STYLE, and STYLE
    // NOT WS_CAPTION cannot take it out again. An empty caption adds nothing.
    if (!d.caption.empty()) style |= WS_CAPTION;
    if (d.has_font) style |= DS_SETFONT;
    d.style = style;

    begin();
    while (!at_end()) {
        check_not_eof("the dialog");
        control(d);
    }
    end();
}

// Reads one control statement and appends it to the dialog. The lambdas share the control being
// built and read the parts common to several forms. CONTROL spells out its class and style, ICON
// has an optional size, and the rest come from kControls.
void Parser::control(Dialog& d) {
    Token kw = in_.next();
    Control c;
    // The dialog's form decides the width of an id: -1 is stored as 65535 in a DIALOG and as
    // 0xFFFFFFFF in a DIALOGEX.
    auto read_id = [&] { c.id = d.extended ? id32("control id") : id16("control id"); };
    // The text of CONTROL and ICON may name a resource: a number or a bare name.
    auto read_text_or_name = [&] {
        const Token& t = in_.peek();
        if (t.kind == Tok::String) {
            c.text = in_.next().text;
        } else if (t.kind == Tok::Ident && !is_keyword(t, "NOT")) {
            c.text = in_.next().text;
        } else {
            // Fills text_id and leaves text empty; the string and bare name cases above do the
            // opposite.
            c.text_id = static_cast<uint16_t>(number(0, 65535, "text or resource number"));
        }
    };
    // [, exstyle [, helpid]]
    auto read_ex_tail = [&] {
        if (!accept_punct(",")) return;
        c.ex_style = eval_style(in_, 0);
        if (!accept_punct(",")) return;
        // Reached only when a comma has already promised a help id, which a plain DIALOG has no
        // place for.
        if (!d.extended) throw Error(in_.peek().where, "a help id needs DIALOGEX");
        c.help_id = id32("help id");
    };
    // [, style [, exstyle [, helpid]]]
    auto read_tail = [&](uint32_t default_style) {
        c.style = default_style;
        if (!accept_punct(",")) return;
        // Begins with the default bits, so a script adds to them or removes them with NOT. For a
        // PUSHBUTTON, "NOT WS_TABSTOP" keeps the child and visible bits and drops only the tab
        // stop.
        c.style = eval_style(in_, default_style);
        read_ex_tail();
    };

    if (is_keyword(kw, "CONTROL")) {
        // CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, helpid]]
        read_text_or_name();
        expect_punct(",");
        read_id();
        expect_punct(",");
        Token cls = in_.next();
        if (cls.kind == Tok::String) {
            c.class_name = cls.text;
            for (const char* s : kStandardClasses)
                if (Name{false, 0, c.class_name} == Name{false, 0, s}) c.class_name = s;
        } else {
            for (const char* s : kStandardClasses)
                if (is_keyword(cls, s)) c.class_name = s;
            // An unquoted class must be one of the standard ones; a custom window class needs
            // quotes.
            if (c.class_name.empty()) throw Error(cls.where, "expected a window class" + found(cls));
        }
        if (c.class_name.empty()) throw Error(cls.where, "the window class cannot be empty");
        expect_punct(",");
        // Unlike the short statements, CONTROL gets only the child and visible bits by default,
        // whatever its class. Borders, tab stops and groups must be written out.
        c.style = eval_style(in_, kChild);
        expect_punct(",");
        rect(c.x, c.y, c.cx, c.cy);
        read_ex_tail();
        d.controls.push_back(c);
        return;
    }
    if (is_keyword(kw, "ICON")) {
        // ICON text, id, x, y [, cx, cy [, style [, exstyle]]]
        c.class_name = "STATIC";
        read_text_or_name();
        expect_punct(",");
        read_id();
        expect_punct(",");
        c.x = coord("x");
        expect_punct(",");
        c.y = coord("y");
        // Set here as well as through read_tail, because an ICON that ends after x and y never
        // reaches the tail. Its size then stays 0 by 0.
        c.style = kChild | SS_ICON;
        if (accept_punct(",")) {
            c.cx = coord("width");
            expect_punct(",");
            c.cy = coord("height");
            read_tail(kChild | SS_ICON);
        }
        d.controls.push_back(c);
        return;
    }
    for (const ControlKind& k : kControls) {
        if (!is_keyword(kw, k.keyword)) continue;
        c.class_name = k.class_name;
        if (k.has_text) {
            c.text = string_arg("the control text");
            expect_punct(",");
        }
        read_id();
        expect_punct(",");
        rect(c.x, c.y, c.cx, c.cy);
        if (is_keyword(kw, "COMBOBOX")) {
            // A combo box's kind is given, not added: CBS_DROPDOWN stays a drop-down instead
            // of becoming a drop-down list by OR with the default CBS_SIMPLE, which only
            // applies when no kind is named.
            read_tail(kChild | (k.style & ~uint32_t(CBS_DROPDOWNLIST)));
            // Runs after the tail, so it also covers a style that names other bits only: with just
            // WS_VSCROLL given, no kind bit is set and the box becomes a simple one.
            if ((c.style & CBS_DROPDOWNLIST) == 0) c.style |= CBS_SIMPLE;
        } else {
            read_tail(kChild | k.style);
        }
        d.controls.push_back(c);
        return;
    }
    // Also reached when a control carries a surplus argument, since its leftover comma is read
    // here as the next keyword.
    throw Error(kw.where, "expected a control statement or END" + found(kw));
}

// {MENUITEM text, id [options] | MENUITEM SEPARATOR | POPUP text [options] BEGIN ... END}
void Parser::menu_items(std::vector<MenuItem>& items, int depth) {
    // The top level is depth 0, so popups down to depth 32 are read and the next one throws. This
    // bounds the recursion before a malformed or extreme script can exhaust the stack.
    if (depth > kMaxMenuDepth) throw Error(in_.peek().where, "popups nest too deeply");
    begin();
    while (!at_end()) {
        check_not_eof("the menu");
        Token kw = in_.next();
        MenuItem item;
        bool popup = is_keyword(kw, "POPUP");
        if (!popup && !is_keyword(kw, "MENUITEM")) throw Error(kw.where, "expected MENUITEM, POPUP or END" + found(kw));
        if (!popup && is_keyword(in_.peek(), "SEPARATOR")) {
            in_.next();
            item.flags = MF_SEPARATOR;
            // A separator has neither text nor id and takes no options, so it skips the rest of
            // the loop.
            items.push_back(item);
            continue;
        }
        item.text = string_arg("the item text");
        if (popup) {
            // A popup has no id; it goes from its text straight to its options and then its own
            // block.
            item.flags = MF_POPUP;
        } else {
            expect_punct(",");
            item.id = static_cast<uint16_t>(id16("command id"));
        }
        for (;;) {
            // Options follow with or without commas between them.
            bool comma = is_punct(in_.peek(), ",");
            // Looks past the comma without consuming it, since the comma belongs to the item only
            // if an option follows. With "Open", 5, GRAYED the first look finds GRAYED behind the
            // comma; at the next MENUITEM the flag is 0 and the loop ends.
            const Token& t = in_.peek(comma ? 1 : 0);
            uint32_t flag = is_keyword(t, "GRAYED")         ? MF_GRAYED
                            : is_keyword(t, "INACTIVE")     ? MF_DISABLED
                            : is_keyword(t, "CHECKED")      ? MF_CHECKED
                            : is_keyword(t, "MENUBARBREAK") ? MF_MENUBARBREAK
                            : is_keyword(t, "MENUBREAK")    ? MF_MENUBREAK
                            : is_keyword(t, "HELP")         ? MF_HELP
                                                            : 0;
            if (flag == 0) {
                if (comma) throw Error(t.where, "expected a menu option" + found(t));
                break;
            }
            if (comma) in_.next();
            in_.next();
            item.flags |= flag;
        }
        // The options come before BEGIN, so the nested block is read only once they are done. The
        // finished item, children included, is then moved into its parent's list.
        if (popup) menu_items(item.items, depth + 1);
        items.push_back(std::move(item));
    }
    end();
}

// event, id [, ASCII|VIRTKEY] [, NOINVERT] [, ALT] [, SHIFT] [, CONTROL]
void Parser::accelerators(Resource& r) {
    begin();
    while (!at_end()) {
        check_not_eof("the accelerator table");
        const Token& ev = in_.peek();
        // Copied because the key token is consumed long before the checks at the end of the entry,
        // which report this place.
        Where where = ev.where;
        kr::AccelEntry a{};
        bool caret = false;
        char character = 0;
        if (ev.kind == Tok::String) {
            std::string s = in_.next().text;
            if (s.size() == 2 && s[0] == '^') {
                // The letter is folded to upper case, so "^c" and "^C" both give 3, the control
                // code ('C' - 'A' + 1).
                char l = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
                if (l < 'A' || l > 'Z') throw Error(where, "^ must be followed by a letter");
                a.key = static_cast<uint16_t>(l - 'A' + 1);
                caret = true;
            } else if (s.size() == 1) {
                character = s[0];
                // Goes through unsigned char so that a character above 127 gives 128 to 255 and
                // not a sign-extended value.
                a.key = static_cast<unsigned char>(s[0]);
            } else {
                throw Error(where, "an accelerator key is one character, or ^ and a letter");
            }
        } else {
            a.key = static_cast<uint16_t>(number(0, 65535, "key"));
        }
        expect_punct(",");
        a.cmd = static_cast<uint16_t>(id16("command id"));
        bool ascii = false, virtkey = false;
        // The options may come in any order and repeat, so combinations are judged only after the
        // last one.
        while (accept_punct(",")) {
            Token o = in_.next();
            if (is_keyword(o, "ASCII")) ascii = true;
            else if (is_keyword(o, "VIRTKEY")) virtkey = true;
            else if (is_keyword(o, "NOINVERT")) a.flags |= FNOINVERT;
            else if (is_keyword(o, "ALT")) a.flags |= FALT;
            else if (is_keyword(o, "SHIFT")) a.flags |= FSHIFT;
            else if (is_keyword(o, "CONTROL")) a.flags |= FCONTROL;
            else throw Error(o.where, "expected ASCII, VIRTKEY, NOINVERT, ALT, SHIFT or CONTROL" + found(o));
        }
        if (ascii && virtkey) throw Error(where, "an accelerator is ASCII or VIRTKEY, not both");
        // An entry with neither ASCII nor VIRTKEY counts as ASCII, including one whose key is a
        // number. ALT is allowed for both kinds.
        if (virtkey) {
            if (caret) throw Error(where, "^ keys are ASCII accelerators; use CONTROL with VIRTKEY");
            // Virtual key codes for letters equal the upper case characters, so 'a' (97) would
            // name a different key than 'A' (65). This applies only to quoted keys; a number is
            // taken as given.
            if (character >= 'a' && character <= 'z')
                throw Error(where, "a VIRTKEY letter is written in upper case");
            a.flags |= FVIRTKEY;
        } else if (a.flags & (FSHIFT | FCONTROL)) {
            throw Error(where, "SHIFT and CONTROL apply only to VIRTKEY accelerators");
        }
        r.accel.push_back(a);
    }
    end();
}

// STRINGTABLE [options] BEGIN {id [,] "text"} END
void Parser::stringtable(const Token& start) {
    (void)start;
    // A script may have several string tables. They share one map, so an id must be unique across
    // all of them, not just within its own block.
    skip_load_options();
    while (skip_common_statement()) {
    }
    begin();
    while (!at_end()) {
        check_not_eof("the string table");
        // The place of the id, used for the duplicate message and kept with the string so that a
        // later duplicate can point back to it.
        Where where = in_.peek().where;
        uint16_t id = static_cast<uint16_t>(number(0, 65535, "string id"));
        // The comma between id and text is optional, so the result is ignored.
        accept_punct(",");
        std::string text = string_arg("the string");
        // Adjacent strings join, so that long texts can be written over several lines.
        while (in_.peek().kind == Tok::String) text += in_.next().text;
        auto it = script_.strings.find(id);
        if (it != script_.strings.end())
            throw Error(where, "string " + std::to_string(id) + " is defined twice (first at " + it->second.where.str() + ")");
        script_.strings[id] = StringDef{text, where};
    }
    end();
}

// Binary mode keeps the bytes exact where text mode would translate line ends. An empty file gives
// an empty vector; only a failure to open throws.
std::vector<uint8_t> read_file_bytes(const std::string& path, const Where& where) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw Error(where, "cannot read \"" + path + "\"");
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string s = ss.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

// name ICON|CURSOR|BITMAP [options] "file"
void Parser::file_resource(Resource& r, uint16_t kind) {
    skip_load_options();
    Token t = in_.next();
    if (t.kind != Tok::String) throw Error(t.where, "expected the file name in quotes" + found(t));
    // The search also records the file as read, which is how it gets into the dependency file.
    std::string path = pp_.find_resource_file(t.text, t.where);
    std::vector<uint8_t> bytes = read_file_bytes(path, t.where);
    if (kind == kRtIcon || kind == kRtCursor) {
        kr::IconGroup group;
        std::string why;
        // Decoded only to check it at compile time, so a damaged file fails here with its place in
        // the script. The decoded group is dropped and the original bytes are stored.
        if (!kr::decode_icon_file(bytes.data(), bytes.size(), &group, &why))
            throw Error(t.where, "\"" + t.text + "\": " + why);
        // Icon and cursor files share one layout and differ in a type mark, so naming the wrong
        // kind would otherwise go unnoticed.
        if (group.cursor != (kind == kRtCursor))
            throw Error(t.where, "\"" + t.text + "\" is " + (group.cursor ? "a cursor, not an icon" : "an icon, not a cursor"));
        r.data = std::move(bytes);
        return;
    }
    // A bitmap is kept as a packed DIB: the file without its 14-byte file header.
    auto rd32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    // 26 bytes are the file header plus the smallest info header, 12 bytes. This must come before
    // the rd32 calls below, which read up to byte 17 without checking the size.
    if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        throw Error(t.where, "\"" + t.text + "\" is not a BMP file");
    // The info header's own size and the offset of the pixels, both little-endian. With a 40-byte
    // header, the pixels can start at byte 54 (14 + 40) at the earliest; a palette moves them
    // further on.
    uint32_t header = rd32(14), bits_at = rd32(10);
    // The order matters: the 64-bit sum proves that the header fits in the file before 14 + header
    // is computed again in 32 bits, where a huge value could wrap.
    if (header < 12 || 14 + static_cast<uint64_t>(header) > bytes.size() || bits_at < 14 + header || bits_at > bytes.size())
        throw Error(t.where, "\"" + t.text + "\" has a damaged BMP header");
    r.data.assign(bytes.begin() + 14, bytes.end());
}

// BEGIN {number | "string"} END, comma separated; a number is 16 bits, 32 with L.
void Parser::raw_data(Resource& r) {
    skip_load_options();
    while (skip_common_statement()) {
    }
    // A string before any BEGIN is a file name, and the file's bytes become the data unchanged.
    // Inside the block a string is data itself.
    if (in_.peek().kind == Tok::String) {
        Token t = in_.next();
        r.data = read_file_bytes(pp_.find_resource_file(t.text, t.where), t.where);
        return;
    }
    begin();
    bool first = true;
    while (!at_end()) {
        check_not_eof("the data");
        // Commas are required between items but not before the first, which the flag tracks.
        if (!first) expect_punct(",");
        first = false;
        if (at_end()) break;  // a comma before END is allowed
        const Token& t = in_.peek();
        if (t.kind == Tok::String) {
            std::string s = in_.next().text;
            // The string's bytes are added as they are, with no terminating zero; a script that
            // wants one must write it.
            r.data.insert(r.data.end(), s.begin(), s.end());
            continue;
        }
        if (!starts_expr(t)) throw Error(t.where, "expected a number or a string" + found(t));
        Where w = t.where;
        Value v = eval_expr(in_);
        if (v.is_long) {
            // Low byte first: 0x12345678L is stored as 78 56 34 12.
            for (int i = 0; i < 4; ++i) r.data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v.v) >> (8 * i)));
        } else {
            // The range covers both signed and unsigned 16-bit values, so -1 and 65535 are both
            // stored as FF FF. The pushes below put the low byte first: 0x1234 gives 34 12.
            if (v.v < -32768 || v.v > 65535)
                throw Error(w, "value " + std::to_string(v.v) + " does not fit in 16 bits (write it with L for 32)");
            r.data.push_back(static_cast<uint8_t>(v.v));
            r.data.push_back(static_cast<uint8_t>(v.v >> 8));
        }
    }
    end();
}

// Each pass reads one statement. STRINGTABLE and LANGUAGE are tested first because they have no
// name in front; a resource can therefore bear one of those words as its name only in quotes.
Script Parser::run() {
    for (;;) {
        const Token& t = in_.peek();
        if (t.kind == Tok::End) break;
        if (is_keyword(t, "STRINGTABLE")) {
            stringtable(in_.next());
            continue;
        }
        if (is_keyword(t, "LANGUAGE")) {
            skip_common_statement();
            continue;
        }
        Resource r;
        // Copied before name_token consumes the token; duplicate errors point here.
        r.where = t.where;
        r.name = name_token("a resource name");
        Token type = in_.next();
        auto set_type = [&](uint16_t id) {
            r.type.is_id = true;
            r.type.id = id;
        };
        if (is_keyword(type, "DIALOG") || is_keyword(type, "DIALOGEX")) {
            set_type(kRtDialog);
            dialog(r, is_keyword(type, "DIALOGEX"));
        } else if (is_keyword(type, "MENU")) {
            set_type(kRtMenu);
            skip_load_options();
            while (skip_common_statement()) {
            }
            menu_items(r.menu);
        } else if (is_keyword(type, "ACCELERATORS")) {
            set_type(kRtAccelerator);
            skip_load_options();
            while (skip_common_statement()) {
            }
            accelerators(r);
        } else if (is_keyword(type, "ICON")) {
            set_type(kRtIcon);
            file_resource(r, kRtIcon);
        } else if (is_keyword(type, "CURSOR")) {
            set_type(kRtCursor);
            file_resource(r, kRtCursor);
        } else if (is_keyword(type, "BITMAP")) {
            set_type(kRtBitmap);
            file_resource(r, kRtBitmap);
        } else if (is_keyword(type, "RCDATA")) {
            set_type(kRtRcdata);
            raw_data(r);
        } else if (is_keyword(type, "MENUEX") || is_keyword(type, "VERSIONINFO") || is_keyword(type, "FONT") ||
                   is_keyword(type, "MESSAGETABLE") || is_keyword(type, "DLGINCLUDE") || is_keyword(type, "TEXTINCLUDE") ||
                   is_keyword(type, "HTML") || is_keyword(type, "STRINGTABLE")) {
            // Refused by name before the custom type branch, which would otherwise take these
            // words as custom types and try to read their bodies as raw data.
            throw Error(type.where, type.text + " resources are not supported");
        } else if (type.kind == Tok::Ident) {
            r.type.text = type.text;  // a custom type named by a string
            raw_data(r);
        } else if (type.kind == Tok::Number) {
            // Only a single number token is accepted as a type, not an expression. Since the lower
            // numbers are refused, a custom type cannot collide with the RT_ values set by the
            // keywords above.
            if (type.value < 256 || type.value > 65535)
                throw Error(type.where, "numbered custom types run from 256 to 65535 (the lower numbers are the system's)");
            set_type(static_cast<uint16_t>(type.value));
            raw_data(r);
        } else if (type.kind == Tok::String) {
            r.type.text = type.text;
            raw_data(r);
        } else {
            throw Error(type.where, "expected a resource type" + found(type));
        }
        add(std::move(r));
    }
    // Moves the result out of the member, so a Parser is good for one run.
    return std::move(script_);
}

}  // namespace

// The parser lives only for this call. Reading starts wherever pp stands, so the headers and the
// script must have been set up before.
Script parse_script(Preprocessor& pp) { return Parser(pp).run(); }

// The preincluded headers must be read before the script is opened, so that their definitions are
// in place when its first token is expanded.
Script compile_file(const std::string& path, const Options& options, std::vector<std::string>* files_read) {
    Preprocessor pp(options);
    for (const auto& h : options.preincludes) pp.read_header(h);
    pp.open_file(path);
    Script s = parse_script(pp);
    // Taken after parsing, because includes and resource files are found only as the script is
    // read. If parsing throws, the caller's list is left untouched.
    if (files_read) *files_read = pp.files_read();
    return s;
}

// The same steps for text in memory; `name` stands in for the file name in messages. The list of
// files read is not returned.
Script compile_text(const std::string& text, const std::string& name, const Options& options) {
    Preprocessor pp(options);
    for (const auto& h : options.preincludes) pp.read_header(h);
    pp.open_text(text, name);
    return parse_script(pp);
}

}  // namespace krrc
