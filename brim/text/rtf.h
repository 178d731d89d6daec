// The RTF subset that TrueType texts are stored in: 45 control words, read by one table-
// driven pass that hands each text run with its character format to a consumer (drawing,
// layout or plain-text extraction), and written from a plain text in one font.
//
// The subset, as the reader takes it:
//   {\rtf1\ansi ... }            the text is one group opened by \rtf (0 or 1) and \ansi
//   {\fonttbl{\fN\fswiss Name;}} the font table: one group an entry, at most 72 entries
//   {\colortbl ...} {\*\word ...} skipped groups (as is a group opened by an unknown word)
//   \par \tab \'hh \\ \{ \}       paragraph end, tab, a byte in hex (0-9, a-f or A-F), escapes
// Groups push the character format (32 deep); CR and LF are ignored; a text run holds at
// most 126 characters. The reader works on its own terminated copy of the text: a stored
// record's RTF has no terminating zero and is never changed by reading it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Results of rtf_read (and of the layout built on it).
inline constexpr int32_t kRtfOk = 0;
inline constexpr int32_t kRtfOpenGroups = 1;     // groups left open at the end
inline constexpr int32_t kRtfNoMemory = 2;
inline constexpr int32_t kRtfVersion = 3;        // \rtf 2 or later
inline constexpr int32_t kRtfStackOverflow = 6;  // nesting beyond 32 groups (and the 65th run of a line)
inline constexpr int32_t kRtfStackUnderflow = 7; // a closing brace with no group open
inline constexpr int32_t kRtfBadBackslash = 8;   // a backslash followed by no letter, or a bad \'hh
inline constexpr int32_t kRtfNoParameter = 9;    // a required parameter missing
inline constexpr int32_t kRtfNotAllowed = 11;    // a token not allowed where it stands
inline constexpr int32_t kRtfFontIndex = 13;     // a font-table index of 72 or more
inline constexpr int32_t kRtfAborted = 16;       // the user pressed Esc

// What a reading is for.
inline constexpr int32_t kRtfDraw = 0;
inline constexpr int32_t kRtfLayout = 1;  // also records the first format when asked
inline constexpr int32_t kRtfPlain = 3;   // the plain text; also records the first format when asked

inline constexpr int kRtfStackDepth = 32;
inline constexpr int kRtfFonts = 72;
inline constexpr int kRtfFaceMax = 22;  // characters of a face name in the font table
inline constexpr int kRtfTabStops = 42;
inline constexpr int kRtfRunMax = 126;   // characters of one text run
inline constexpr int kRtfWordMax = 128;  // characters of a control word, and of its parameter

// Token kinds: the action codes of the control words, and these.
inline constexpr int16_t kRtfTokenEnd = -1;  // the end of the text
inline constexpr int16_t kRtfOpen = 0;
inline constexpr int16_t kRtfClose = 1;
inline constexpr int16_t kRtfText = 27;
inline constexpr int16_t kRtfSemicolon = 32;  // in the font table only
inline constexpr int16_t kRtfUnknown = 37;

// Action codes of the control words, by word.
enum : int16_t {
    kRtfWordRtf = 2, kRtfWordAnsi = 3, kRtfWordMac = 4, kRtfWordPc = 5, kRtfWordPca = 6,
    kRtfWordPaperw = 7, kRtfWordMargl = 8, kRtfWordMargr = 9, kRtfWordDeff = 10, kRtfWordF = 11,
    kRtfWordFs = 12, kRtfWordB = 13, kRtfWordI = 14, kRtfWordUl = 15, kRtfWordPar = 16,
    kRtfWordPard = 17, kRtfWordPlain = 18, kRtfWordFonttbl = 19, kRtfWordFnil = 20,
    kRtfWordFroman = 21, kRtfWordFswiss = 22, kRtfWordFmodern = 23, kRtfWordFscript = 24,
    kRtfWordFdecor = 25, kRtfWordFtech = 26, kRtfWordSl = 29, kRtfWordLi = 30, kRtfWordRi = 31,
    kRtfWordStrike = 33, kRtfWordQl = 34, kRtfWordQc = 35, kRtfWordQr = 36, kRtfWordKR = 38,
    kRtfWordColortbl = 39, kRtfWordCf = 40, kRtfWordCb = 41, kRtfWordRed = 42, kRtfWordBlue = 43,
    kRtfWordGreen = 44, kRtfWordDeftab = 45, kRtfWordTab = 46, kRtfWordTx = 47,
};

// Parameter kinds of the control words.
inline constexpr int16_t kRtfParamNone = 0;
inline constexpr int16_t kRtfParamRequired = 1;
inline constexpr int16_t kRtfParamOptional = 2;  // absent counts as 1

struct rtf_control_word {
    const char* word;  // exact, case-sensitive
    int16_t action;
    int16_t param;
};
inline constexpr int kRtfControlWords = 45;
extern const rtf_control_word rtf_control_words[kRtfControlWords];

// The character format, kept on a stack of 32 entries. Lengths in twips.
struct rtf_char_format {
    int32_t paper_width;
    int32_t left_margin;
    int32_t right_margin;
    int32_t right_indent;
    int32_t left_indent;
    int32_t alignment;     // 0 left, 1 right, 2 centre
    int32_t line_spacing;  // flag: \sl asked for more than the size's natural spacing
    int32_t font_index;
    int32_t size;          // half-points
    uint8_t bold;
    uint8_t underline;
    uint8_t italic;
    uint8_t strike;
};
static_assert(sizeof(rtf_char_format) == 40);

// Font family codes of the family words.
inline constexpr uint8_t kRtfFamilyNil = 0;  // \fnil and \ftech
inline constexpr uint8_t kRtfFamilyRoman = 16;
inline constexpr uint8_t kRtfFamilySwiss = 32;
inline constexpr uint8_t kRtfFamilyModern = 48;
inline constexpr uint8_t kRtfFamilyScript = 64;
inline constexpr uint8_t kRtfFamilyDecor = 80;

struct rtf_font_entry {
    uint8_t family;
    char face[kRtfFaceMax + 1];  // terminated
};
static_assert(sizeof(rtf_font_entry) == 24);

struct rtf_font_table {
    int32_t default_index;
    int32_t count;
    rtf_font_entry entries[kRtfFonts];
};

struct rtf_tab_stops {
    int32_t interval;  // pixels
    int32_t count;     // explicit stops (\tx)
    int32_t positions[kRtfTabStops];  // pixels, ascending: the explicit ones, then every interval
};

// Where a reading starts: the drawing's TrueType settings.
struct rtf_start_format {
    int32_t line_width;    // twips (the settings' line width in inches x 1440, truncated)
    int32_t line_spacing;  // flag
    int32_t alignment;     // 0 left, 1 right, 2 centre
    int32_t size;          // half-points
    char face[32];         // the face of font 0
};

// The format of the first run, for callers that show a text's font.
struct rtf_first_format {
    int32_t found;        // 0 until a run arrived
    int32_t alignment;
    int32_t paper_width;  // twips
    int16_t points;       // size / 2
    int16_t style;        // 1 bold, 2 italic, 4 underline, 8 strike-out
    char face[32];
};

// One run handed to the consumer: text with its format (length 0: a paragraph end; \tab
// comes as one tab character).
struct rtf_run_info {
    const char* text;
    int32_t length;
    const rtf_char_format* format;
    const rtf_font_entry* font;  // the run's entry of the font table
    const rtf_tab_stops* tabs;
    size_t source_from, source_to;  // the bytes of the text read that gave the run
};
// Answers 0 to go on, or a result that ends the reading.
typedef int32_t (*rtf_run_fn)(void* context, const rtf_run_info& run);

struct rtf_read_env {
    int32_t logpixelsx = 96;       // of the screen: tab stops are pixels
    rtf_start_format start{};
    rtf_run_fn run = nullptr;      // kRtfDraw, kRtfLayout
    void* run_context = nullptr;
    // Polled before each token; nonzero ends the reading with kRtfAborted.
    int32_t (*abort)(void* context) = nullptr;
    void* abort_context = nullptr;
    std::string* plain = nullptr;          // kRtfPlain: runs, CR LF after each paragraph (each run
                                           // is also handed to `run` when one is given)
    rtf_first_format* first = nullptr;     // kRtfLayout, kRtfPlain: filled by the first run
};

// One token of a text being read.
struct rtf_token {
    int16_t kind;          // an action code, kRtfText, kRtfSemicolon, kRtfUnknown or kRtfTokenEnd
    int16_t has_param;
    int32_t param;         // the parameter, or 1 for an absent optional one
    int32_t length;        // of text (a text run, or the control word)
    char text[kRtfWordMax + 1];
};

struct rtf_scanner {
    const char* at;
    const char* end;
    int32_t font_table;  // a semicolon ends a run (and alone is kRtfSemicolon)
};

// The next token of the text at scan.at (which moves past it): kRtfOk or an error code.
int32_t rtf_next_token(rtf_scanner& scan, rtf_token& token);

// Reads `length` bytes of RTF (up to a zero byte, if one comes first) for `purpose`.
int32_t rtf_read(int32_t purpose, const char* text, size_t length, const rtf_read_env& env);

// Replaces `length` characters of a text's plain text (as kRtfPlain gives it) from `at`
// with `replacement` inside the runs that hold them, so that every run keeps its format:
// kRtfOk, an error of the reader, or kRtfNotAllowed when the range takes in a paragraph
// end or a tab, the replacement holds a line end or a tab, or no run holds the place.
int32_t rtf_replace_plain(std::string& rtf, size_t at, size_t length, const std::string& replacement);

// The start values of the character format, font table and tab stops of a reading.
void rtf_format_start(const rtf_start_format& start, rtf_char_format& format);
void rtf_tabs_recompute(rtf_tab_stops& tabs);

// Writes the RTF of a plain text (CR, LF or CR LF between lines) in the one font of a
// definition (fontname, fontsize in points, fontstyle bits), lines wrapped at the paper
// width with the fonts of `env` (ttext_layout.h): kRtfOk or kRtfNoMemory.
// The writer's paper width (twips, 21 inches; margins 0): a plain text is laid out in it.
inline constexpr int32_t kRtfWriterPaperWidth = 30240;
struct ttext_env;
struct KRO_TRUETYPE_DEFN;
int32_t rtf_write(const char* text, size_t length, const KRO_TRUETYPE_DEFN& defn, const ttext_env& env,
                  std::string& out);
