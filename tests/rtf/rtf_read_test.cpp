// The RTF subset reader: the grammar's results for good and bad texts, the formats and
// fonts each run carries, tab stops, and the caller's bytes left as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/rtf.h"

namespace {

// Feeds RTF texts to the reader and checks the result codes, the plain text, and the format, font
// and tab stops handed over with each run. A test fills an rtf_read_env with its callbacks and
// their contexts, calls rtf_read in one of its modes, and then looks at what was gathered. For run
// checks, collect copies each run into a ReadRun held by value, so the tests can compare runs
// after the reading has ended. The last tests go below and beside rtf_read: the scanner token by
// token, and rtf_replace_plain, which edits the RTF string itself.
struct ReadRun {
    std::string text;
    rtf_char_format format;
    rtf_font_entry font;
    rtf_tab_stops tabs;
};

// The context must be the vector that env_with stored. The text is taken by its length, and kRtfOk
// lets the reading go on, since another value would end it.
int32_t collect(void* context, const rtf_run_info& r) {
    static_cast<std::vector<ReadRun>*>(context)->push_back(
        ReadRun{std::string(r.text, static_cast<size_t>(r.length)), *r.format, *r.font, *r.tabs});
    return kRtfOk;
}

// The environment keeps only a pointer to `runs`, so the vector must outlive the reading. At 96
// pixels to the inch, 15 twips make one pixel, which the tab stop numbers rely on. The face serves
// as font 0 when the text has no font table.
rtf_read_env env_with(std::vector<ReadRun>* runs) {
    rtf_read_env env{};
    env.logpixelsx = 96;
    std::strcpy(env.start.face, "Arial");
    env.run = collect;
    env.run_context = runs;
    return env;
}

// No run callback is set here; the text arrives in `out` alone.
int32_t plain(const std::string& rtf, std::string* out) {
    rtf_read_env env{};
    env.plain = out;
    return rtf_read(kRtfPlain, rtf.data(), rtf.size(), env);
}

// Without `rc` a failed reading fails the test; with it the caller judges the code. The runs
// gathered before an error are returned either way.
std::vector<ReadRun> runs_of(const std::string& rtf, int32_t* rc = nullptr) {
    std::vector<ReadRun> runs;
    rtf_read_env env = env_with(&runs);
    int32_t r = rtf_read(kRtfLayout, rtf.data(), rtf.size(), env);
    if (rc) *rc = r;
    EXPECT_TRUE(rc != nullptr || r == kRtfOk) << rtf << " gave " << r;
    return runs;
}

// The outer group counts as one, so the loops add groups - 1 braces: nested(1) is a plain
// document, nested(32) is the deepest one accepted, and nested(33) overflows.
std::string nested(int groups) {
    std::string s = "{\\rtf1\\ansi ";
    for (int i = 1; i < groups; ++i) s += "{";
    s += "x";
    for (int i = 1; i < groups; ++i) s += "}";
    return s + "}";
}

}  // namespace

// Each row is read twice, as plain text and for drawing. The rows pin the limits: versions 0 and 1
// pass and 2 is refused, \ansi must follow \rtf, font indexes run from 0 to 71, and the first byte
// must be the opening brace. Of the balance errors, a closing brace too many is an underflow and a
// missing one is reported as open groups. Empty input is accepted and gives no text.
TEST(RtfRead, GrammarAndErrors) {
    struct Case {
        std::string rtf;
        int32_t rc;
        std::string plain;  // what the plain-text reading gave, when rc is 0
    } cases[] = {
        {"{\\rtf1\\ansi Hello}", kRtfOk, "Hello"},
        {"{\\rtf0\\ansi Hello}", kRtfOk, "Hello"},
        {"{\\rtf1 Hello}", kRtfNotAllowed, ""},
        {"{\\rtf2\\ansi Hello}", kRtfVersion, ""},
        {"{\\rtf1\\mac Hello}", kRtfNotAllowed, ""},
        {"{\\rtf1\\ansi a\\pca b}", kRtfNotAllowed, ""},
        {"{\\rtf1\\ansi a\\ansi b}", kRtfNotAllowed, ""},
        {"{\\rtf1\\ansi \\fonttbl x}", kRtfNotAllowed, ""},
        {"{\\rtf1\\ansi {\\rtf1 x}}", kRtfNotAllowed, ""},
        {"\\rtf1\\ansi x}", kRtfNotAllowed, ""},
        {" {\\rtf1\\ansi x}", kRtfNotAllowed, ""},
        {"", kRtfOk, ""},
        // Groups: skipped ones, nesting, balance.
        {"{\\rtf1\\ansi {\\*\\foo hidden {inner}}shown}", kRtfOk, "shown"},
        {"{\\rtf1\\ansi {\\colortbl;\\red0\\green0\\blue0;}x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi {\\unknownword skipped}x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi {}{a}{{b}}c}", kRtfOk, "abc"},
        {nested(32), kRtfOk, "x"},
        {nested(33), kRtfStackOverflow, ""},
        {nested(5000), kRtfStackOverflow, ""},
        {"{\\rtf1\\ansi x}}", kRtfStackUnderflow, ""},
        {"{\\rtf1\\ansi x", kRtfOpenGroups, ""},
        {"{\\rtf1\\ansi {x}", kRtfOpenGroups, ""},
        {"{\\rtf1\\ansi {\\*\\foo x}", kRtfOpenGroups, ""},
        // Escapes.
        {"{\\rtf1\\ansi caf\\'e9 \\'41}", kRtfOk, "caf\xe9 A"},
        {"{\\rtf1\\ansi a\\\\b\\{c\\}}", kRtfOk, "a\\b{c}"},
        {"{\\rtf1\\ansi a\\'4}", kRtfBadBackslash, ""},
        {"{\\rtf1\\ansi a\\'", kRtfBadBackslash, ""},
        {"{\\rtf1\\ansi a\\'4G}", kRtfBadBackslash, ""},
        {"{\\rtf1\\ansi caf\\'E9 \\'aB}", kRtfOk, "caf\xe9 \xab"},
        {"{\\rtf1\\ansi a\\ b}", kRtfBadBackslash, ""},
        {"{\\rtf1\\ansi a\\", kRtfBadBackslash, ""},
        // Paragraphs, tabs, line ends, control words.
        {"{\\rtf1\\ansi a\\par b\\par}", kRtfOk, "a\r\nb\r\n"},
        {"{\\rtf1\\ansi a\\tab b}", kRtfOk, "a\tb"},
        {"{\\rtf1\\ansi\r\nline\r\nend\n}", kRtfOk, "lineend"},
        {"{\\rtf1\\ansi a\\unknownword b\\zz99 c}", kRtfOk, "abc"},
        {"{\\rtf1\\ansi \\KR1,2,3 x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi \\KR x}", kRtfNoParameter, ""},
        {"{\\rtf1\\ansi \\fs x}", kRtfNoParameter, ""},
        {"{\\rtf1\\ansi \\b\\i\\ul\\strike\\cf\\cb x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi\\deff0\\f1\\fs20\\li-720\\ri99999999999 x}", kRtfOk, "x"},
        // Font tables.
        {"{\\rtf1\\ansi {\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi {\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi {\\fonttbl{\\f0\\fnil{\\*\\panose 0}Arial{\\*\\alt X};}}x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi {\\fonttbl{\\f0\\fnil;}}x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi {\\fonttbl{\\f71\\fswiss A;}}x}", kRtfOk, "x"},
        {"{\\rtf1\\ansi {\\fonttbl{\\f72\\fswiss A;}}x}", kRtfFontIndex, ""},
        {"{\\rtf1\\ansi {\\fonttbl{\\f-1\\fswiss A;}}x}", kRtfFontIndex, ""},
        {"{\\rtf1\\ansi {\\fonttbl{\\f0\\fswiss Arial}}x}", kRtfNotAllowed, ""},
        {"{\\rtf1\\ansi {\\fonttbl\\f0\\fswiss Arial;}x}", kRtfNotAllowed, ""},
        {"{\\rtf1\\ansi {\\fonttbl{\\f0\\fswiss A;}", kRtfOpenGroups, ""},
        {"{\\rtf1\\ansi {\\fonttbl{\\f0\\fswiss A;{{}}}x}", kRtfNotAllowed, ""},
    };
    for (const Case& k : cases) {
        std::string out;
        EXPECT_EQ(plain(k.rtf, &out), k.rc) << k.rtf;
        // After an error the text read so far is not compared, so the rows promise nothing about
        // it.
        if (k.rc == kRtfOk) {
            EXPECT_EQ(out, k.plain) << k.rtf;
        }
        // Drawing and layout readings end alike.
        std::vector<ReadRun> runs;
        // Only the result code matters for this reading; the runs are gathered because the
        // callback needs somewhere to put them.
        rtf_read_env env = env_with(&runs);
        EXPECT_EQ(rtf_read(kRtfDraw, k.rtf.data(), k.rtf.size(), env), k.rc) << k.rtf;
    }
}

TEST(RtfRead, TextRunsHoldAtMost126Characters) {
    // 300 characters of one format come as 126 + 126 + 48.
    const std::string text(300, 'x');
    std::vector<ReadRun> runs = runs_of("{\\rtf1\\ansi " + text + "}");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text.size(), 126u);
    EXPECT_EQ(runs[1].text.size(), 126u);
    EXPECT_EQ(runs[2].text.size(), 48u);
}

TEST(RtfRead, FontTableAndFontIndexes) {
    const std::string table = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}";
    // Indexes 5, 2 and -3 have no entry in the table. Such a \f is no error: the run gets the
    // \deff font, here 0, so c, d and f are in Arial.
    std::vector<ReadRun> runs = runs_of(table + "a\\f1 b\\f5 c\\f2 d\\f1 e\\f-3 f}");
    ASSERT_EQ(runs.size(), 6u);
    const char* faces[] = {"Arial", "Times", "Arial", "Arial", "Times", "Arial"};
    // The Win32 font family values: 16 roman, 32 swiss, and further down 48 modern and 80
    // decorative.
    const int families[] = {32, 16, 32, 32, 16, 32};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_STREQ(runs[i].font.face, faces[i]) << runs[i].text;
        EXPECT_EQ(runs[i].font.family, families[i]) << runs[i].text;
    }
    // Entries skipped by a higher index copy entry 0; a long face name is cut to 22.
    runs = runs_of("{\\rtf1\\ansi\\deff3{\\fonttbl{\\f0\\fmodern Courier New;}{\\f3\\fdecor "
                   "An Extraordinarily Long Face Name Indeed;}}a\\f2 b\\f9 c}");
    // The table defines only 0 and 3. \f2 meets a filled-in copy of entry 0, while \f9 lies
    // outside the table and takes font 3, as \deff3 says.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_STREQ(runs[0].font.face, "Courier New");  // \deff comes before the table: the format keeps font 0
    EXPECT_STREQ(runs[1].font.face, "Courier New");
    EXPECT_EQ(runs[1].font.family, 48);
    EXPECT_STREQ(runs[2].font.face, "An Extraordinarily Lon");
    EXPECT_EQ(std::strlen(runs[2].font.face), 22u);
    EXPECT_EQ(runs[2].font.family, 80);
    // Without a table, font 0 is the settings' face.
    runs = runs_of("{\\rtf1\\ansi x}");
    // at() throws if no run came, where [] would read outside the vector.
    EXPECT_STREQ(runs.at(0).font.face, "Arial");
    EXPECT_EQ(runs.at(0).font.family, 0);
}

TEST(RtfRead, FormatsFollowWordsAndGroups) {
    std::vector<ReadRun> runs = runs_of(
        "{\\rtf1\\ansi\\paperw12000\\margl100\\margr200 \\fs40 a{\\b\\i\\ul\\strike b}\\b c\\b0 d\\qc\\li50\\ri60 e"
        "\\sl601 f\\sl599 g\\pard h\\plain i}");
    // One run for each letter a to i, since a format word or group edge lies between every two of
    // them.
    ASSERT_EQ(runs.size(), 9u);
    auto& a = runs[0].format;
    EXPECT_EQ(a.paper_width, 12000);
    EXPECT_EQ(a.left_margin, 100);
    EXPECT_EQ(a.right_margin, 200);
    EXPECT_EQ(a.size, 40);
    EXPECT_EQ(a.bold + a.italic + a.underline + a.strike, 0);
    auto& b = runs[1].format;
    // The flags are 0 or 1, so a sum of 4 means all are set, and the 0 above means none.
    EXPECT_EQ(b.bold + b.italic + b.underline + b.strike, 4);
    EXPECT_EQ(runs[2].format.bold, 1);  // the group's format was popped
    EXPECT_EQ(runs[2].format.italic, 0);
    EXPECT_EQ(runs[3].format.bold, 0);
    // \qc is 2; \qr, checked in another test, is 1, and \pard goes back to 0.
    EXPECT_EQ(runs[4].format.alignment, 2);
    EXPECT_EQ(runs[4].format.left_indent, 50);
    EXPECT_EQ(runs[4].format.right_indent, 60);
    // The size is in half-points, so 15 twips for each make one and a half times the font size.
    // \sl601 lies just above that limit and \sl599 just below.
    EXPECT_EQ(runs[5].format.line_spacing, 1);  // 40 x 15 = 600 < 601
    EXPECT_EQ(runs[6].format.line_spacing, 0);
    EXPECT_EQ(runs[7].format.alignment, 0);
    EXPECT_EQ(runs[7].format.left_indent, 0);
    EXPECT_EQ(runs[7].format.size, 40);  // \pard keeps the character format
    // \plain drops the 40 set by \fs40 and gives 24 half-points, 12 points.
    EXPECT_EQ(runs[8].format.size, 24);
}

TEST(RtfRead, StartFormatTakesTheSettings) {
    std::vector<ReadRun> runs;
    rtf_read_env env = env_with(&runs);
    // The line width is in twips, 1440 to the inch, and comes back as the paper width: 5 x 1440 =
    // 7200.
    env.start.line_width = 5 * 1440;
    env.start.size = 36;
    env.start.alignment = 1;
    env.start.line_spacing = 1;
    // Set after env_with, which has already put Arial there. The name is cut to 22 characters, as
    // names from a font table are.
    std::strcpy(env.start.face, "A Face Name Longer Than Twenty-Two");
    const std::string rtf = "{\\rtf1\\ansi x}";
    ASSERT_EQ(rtf_read(kRtfLayout, rtf.data(), rtf.size(), env), kRtfOk);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].format.paper_width, 7200);
    EXPECT_EQ(runs[0].format.size, 36);
    EXPECT_EQ(runs[0].format.alignment, 1);
    EXPECT_EQ(runs[0].format.line_spacing, 1);
    EXPECT_STREQ(runs[0].font.face, "A Face Name Longer Tha");
}

TEST(RtfRead, TabStops) {
    std::vector<ReadRun> runs = runs_of("{\\rtf1\\ansi a\\tx720\\tx1440 b\\deftab1440 c\\pard\\tx360 d}");
    ASSERT_EQ(runs.size(), 4u);
    const rtf_tab_stops& a = runs[0].tabs;
    // The default interval is half an inch: 720 twips, 48 pixels at 96 to the inch.
    EXPECT_EQ(a.interval, 48);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.positions[0], 48);
    // All 42 positions are filled even with no explicit stop, so the last is 42 x 48 = 2016.
    EXPECT_EQ(a.positions[41], 42 * 48);
    const rtf_tab_stops& b = runs[1].tabs;
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.positions[0], 48);
    EXPECT_EQ(b.positions[1], 96);
    // Past the last explicit stop the positions go on by the interval: 96 + 48 = 144.
    EXPECT_EQ(b.positions[2], 144);
    const rtf_tab_stops& c = runs[2].tabs;
    EXPECT_EQ(c.interval, 96);
    // \deftab also drops the explicit stops set before it, so the positions are again multiples of
    // the new interval.
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.positions[1], 192);
    const rtf_tab_stops& d = runs[3].tabs;
    EXPECT_EQ(d.positions[0], 24);
    // \pard clears the stops but keeps the interval of \deftab1440: \tx360 is 24 pixels, and the
    // next stop lies 96 further on.
    EXPECT_EQ(d.positions[1], 24 + 96);
    // More than 42 explicit stops: the rest are ignored; a zero interval stays a pixel.
    std::string many = "{\\rtf1\\ansi \\deftab0 ";
    // Each step of 15 twips is one pixel, so the stops stand at 1, 2, 3 and so on, and the 42nd is
    // at 42.
    for (int i = 1; i <= 50; ++i) many += "\\tx" + std::to_string(i * 15);
    runs = runs_of(many + " x}");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tabs.count, 42);
    EXPECT_EQ(runs[0].tabs.positions[41], 42);
}

TEST(RtfRead, FirstFormatIsRecorded) {
    rtf_first_format first{};
    rtf_read_env env{};
    std::string out;
    env.plain = &out;
    env.first = &first;
    const std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}\\paperw8640\\qr\\f1\\fs30\\b\\ul x\\b0 y}";
    ASSERT_EQ(rtf_read(kRtfPlain, rtf.data(), rtf.size(), env), kRtfOk);
    // The record describes the format at the first text, x. The \b0 before y comes too late to
    // change the style.
    EXPECT_EQ(first.found, 1);
    EXPECT_EQ(first.alignment, 1);
    EXPECT_EQ(first.paper_width, 8640);
    // \fs30 counts half-points; the record holds whole points.
    EXPECT_EQ(first.points, 15);
    EXPECT_EQ(first.style, 5);
    EXPECT_STREQ(first.face, "Times");
}

TEST(RtfRead, TheCallersBytesStayAsTheyWere) {
    // A stored record's RTF: no terminating zero, followed by other bytes of the page.
    const std::string rtf = "{\\rtf1\\ansi \\KR1,2,3 Hi\\par}";
    // The bytes after the text would change the result if the reader went past the given length,
    // and a write there would show in the comparison with `before`.
    std::vector<char> page(rtf.begin(), rtf.end());
    page.insert(page.end(), {'{', 'X', '}'});
    const std::vector<char> before = page;
    std::vector<char> exact(rtf.begin(), rtf.end());  // nothing after the text at all
    // The length passed is that of the RTF, not of the vector, as `page` is three bytes longer.
    for (std::vector<char>* bytes : {&page, &exact}) {
        std::string out;
        rtf_read_env env{};
        env.plain = &out;
        EXPECT_EQ(rtf_read(kRtfPlain, bytes->data(), rtf.size(), env), kRtfOk);
        EXPECT_EQ(out, "Hi\r\n");
    }
    EXPECT_EQ(page, before);
    // A zero byte inside the length ends the text there.
    std::string cut = "{\\rtf1\\ansi x}";
    // The count of 6 is needed: without it the string would end at its leading zero byte and
    // nothing would be added. Were the junk read, its closing brace would be one too many and give
    // an underflow.
    cut += std::string("\0junk}", 6);
    std::string out;
    EXPECT_EQ(plain(cut, &out), kRtfOk);
    EXPECT_EQ(out, "x");
}

TEST(RtfRead, AbortEndsTheReading) {
    int polls = 0;
    rtf_read_env env{};
    // Answers 0 five times and 1 on the sixth poll. The count of 6 below shows that the reader
    // does not ask again once told to stop. No run callback is set, so a layout reading works
    // without one.
    env.abort = [](void* c) -> int32_t { return ++*static_cast<int*>(c) > 5; };
    env.abort_context = &polls;
    const std::string rtf = "{\\rtf1\\ansi a\\par b\\par c\\par d\\par}";
    EXPECT_EQ(rtf_read(kRtfLayout, rtf.data(), rtf.size(), env), kRtfAborted);
    EXPECT_EQ(polls, 6);
}

TEST(RtfRead, ConsumerErrorsEndTheReading) {
    rtf_read_env env{};
    int calls = 0;
    // The second run is refused with 6, a value that must come back from rtf_read unchanged. The
    // count stays at 2 although c is still to come.
    env.run = [](void* c, const rtf_run_info&) -> int32_t { return ++*static_cast<int*>(c) == 2 ? 6 : 0; };
    env.run_context = &calls;
    const std::string rtf = "{\\rtf1\\ansi a\\par b\\par c}";
    EXPECT_EQ(rtf_read(kRtfDraw, rtf.data(), rtf.size(), env), 6);
    EXPECT_EQ(calls, 2);
}

TEST(RtfRead, TokensOneByOne) {
    const std::string text = "{\\fs20 ab\\'41;\\*\\x-5,6 }";
    rtf_scanner scan{text.data(), text.data() + text.size(), 1};
    rtf_token t;
    std::vector<std::pair<int, std::string>> got;
    for (;;) {
        // An assertion, because a scan error has to leave this endless loop; otherwise only the
        // end token does.
        ASSERT_EQ(rtf_next_token(scan, t), kRtfOk);
        if (t.kind == kRtfTokenEnd) break;
        got.emplace_back(t.kind, std::string(t.text, static_cast<size_t>(t.length)) +
                                     (t.has_param ? "=" + std::to_string(t.param) : ""));
    }
    // The escape \'41 joins the text around it as A, while the semicolon is a token of its own.
    // The space after a control word belongs to the word and gives no text. The unknown word x is
    // reported without its parameter.
    const std::vector<std::pair<int, std::string>> want = {
        {kRtfOpen, ""}, {kRtfWordFs, "fs=20"}, {kRtfText, "abA"}, {kRtfSemicolon, ""},
        {kRtfUnknown, "*"}, {kRtfUnknown, "x"}, {kRtfClose, ""}};
    EXPECT_EQ(got, want);
    // Overlong words and parameters are read whole and kept within their buffers.
    const std::string longword = "\\" + std::string(500, 'a') + std::string(500, '9') + " x";
    rtf_scanner s2{longword.data(), longword.data() + longword.size(), 0};
    ASSERT_EQ(rtf_next_token(s2, t), kRtfOk);
    EXPECT_EQ(t.kind, kRtfUnknown);
    EXPECT_EQ(t.length, kRtfWordMax);
    ASSERT_EQ(rtf_next_token(s2, t), kRtfOk);
    EXPECT_EQ(t.kind, kRtfText);
    EXPECT_STREQ(t.text, "x");
}

// A word changed where it stands: only its bytes change, so every run keeps its format.
TEST(RtfReplacePlain, WordsChangeInsideTheirRuns) {
    // The font table gives no plain text, so position 0 is the first character after it.
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}";
    struct Case {
        std::string rtf;
        // Both count characters of the plain text, not bytes of the RTF: \'e9 or \{ is one, \par
        // is two. A range reaching past the end of the text is refused, as with 1 and 5 on the two
        // characters ab.
        size_t at, length;
        std::string word;
        int32_t rc;
        std::string want;  // the RTF after the change (when rc is kRtfOk)
    } cases[] = {
        // Inside a bold run, the run before and after untouched.
        {head + "Plain {\\b\\fs40 Graound} end}", 6, 7, "Ground", kRtfOk, head + "Plain {\\b\\fs40 Ground} end}"},
        // A word over two runs: the new word goes into the first, the rest of it leaves the second.
        {head + "{\\f1 Flo}{\\i or} plan}", 0, 5, "Floor", kRtfOk, head + "{\\f1 Floor}{\\i } plan}"},
        // Escapes before and in the word are counted as the characters they stand for.
        {head + "a\\{b\\} caf\\'e9 x}", 5, 4, "Cafe", kRtfOk, head + "a\\{b\\} Cafe x}"},
        {head + "x \\'C9t\\'E9 y}", 2, 3, "\xc9t\xe9s", kRtfOk, head + "x \xc9t\xe9s y}"},
        // Braces and backslashes of the new word are escaped.
        {head + "one two}", 4, 3, "t{w}o", kRtfOk, head + "one t\\{w\\}o}"},
        // Second paragraph: the paragraph end counts as CR LF.
        {head + "first\\par secnd\\par}", 7, 5, "second", kRtfOk, head + "first\\par second\\par}"},
        // An insertion (nothing removed) goes into the run it touches.
        {head + "{\\b ab}cd}", 2, 0, "X", kRtfOk, head + "{\\b abX}cd}"},
        // Lines cannot be made or unmade inside runs.
        {head + "a\\par b}", 0, 3, "ab", kRtfNotAllowed, ""},
        {head + "ab}", 0, 1, "a\r\nb", kRtfNotAllowed, ""},
        {head + "ab}", 1, 5, "x", kRtfNotAllowed, ""},
        // A text the reader refuses is left alone.
        {"{\\rtf2\\ansi ab}", 0, 1, "x", kRtfVersion, ""},
    };
    for (const Case& k : cases) {
        // A copy, because rtf_replace_plain changes its argument and k.rtf is still needed for the
        // comparison.
        std::string rtf = k.rtf;
        EXPECT_EQ(rtf_replace_plain(rtf, k.at, k.length, k.word), k.rc) << k.rtf;
        // A refused change must leave the string exactly as it was, so `want` is not looked at in
        // those rows.
        EXPECT_EQ(rtf, k.rc == kRtfOk ? k.want : k.rtf) << k.rtf;
    }
}
