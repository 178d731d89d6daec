// The line layout of TrueType texts, measured in the program's own fonts on the screen:
// word wrap, long words, runs, tabs, the run limit, sizes; and the writer, alone and read
// back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kro_constants.h"
#include "text/rtf.h"
#include "text/ttext_layout.h"

namespace {

// Lays out RTF and plain text on a screen device context and compares the lines, runs and sizes
// with widths that GDI measures separately, then turns plain text into RTF and reads it back. A
// layout test builds its environment from the screen's context; a callback in it copies every
// finished line into a vector that the test owns. That callback only appends, so a test that lays
// out again must clear the vector before it relies on line indexes. The expected pixel figures
// take the screen to have 96 pixels an inch.
struct Line {
    std::vector<ttext_run> runs;
    int32_t width, ascent, descent, alignment, line_width;
    std::string text() const {
        std::string s;
        // The run's length decides how much is taken, so the result does not depend on a
        // terminating zero.
        for (const ttext_run& r : runs) s.append(r.text, static_cast<size_t>(r.length));
        return s;
    }
};

// The context is the test's vector, passed through as an untyped pointer. The runs are copied out
// of the layout's array, so they can be examined after the layout has returned; kRtfOk lets it
// carry on to the next line.
int32_t keep_line(void* context, const ttext_line& l) {
    static_cast<std::vector<Line>*>(context)->push_back(
        Line{std::vector<ttext_run>(l.runs, l.runs + l.count), l.width, l.ascent, l.descent, l.alignment, l.line_width});
    return kRtfOk;
}

// A null window handle asks for the device context of the whole screen, and the same null handle
// must release it. The destructor does so even when a failed ASSERT leaves the test early.
struct Screen {
    HDC dc = GetDC(HWND());
    ~Screen() { ReleaseDC(HWND(), dc); }
};

// Builds an environment that borrows the context, so the Screen must outlive it. Without a vector
// the line callback stays null, and only the status and the size can be examined.
ttext_env env_on(HDC dc, std::vector<Line>* lines = nullptr) {
    ttext_env env{};
    env.dc = dc;
    env.logpixelsx = GetDeviceCaps(dc, LOGPIXELSX);
    env.logpixelsy = GetDeviceCaps(dc, LOGPIXELSY);
    env.units_per_inch = env.logpixelsy;  // one world unit a pixel
    // Sizes count half-points: 24 is the 12 points that width12 measures, and \fs48 in a text is
    // 24 points.
    env.start.size = 24;
    std::strcpy(env.start.face, "Arial");
    if (lines != nullptr) {
        env.line = keep_line;
        env.line_context = lines;
    }
    return env;
}

// The width of a text in the layout's font for 12 points of Arial.
int32_t width12(HDC dc, const std::string& s, bool bold = false) {
    // A negative height asks for the character height without internal leading: 12 points at 96
    // pixels an inch are 12 * 96 / 72 = 16 pixels. On a screen of another resolution the widths
    // measured here would not match the layout's.
    HFONT f = CreateFontA(-16, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                          CLIP_TT_ALWAYS, DRAFT_QUALITY, 4, "Arial");
    HGDIOBJ old = SelectObject(dc, f);
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &sz);
    // The old font goes back in first, because a font must not be deleted while it is selected
    // into a device context.
    SelectObject(dc, old);
    DeleteObject(f);
    return sz.cx;
}

// The blank after the paper width ends that control word and is not part of the text, so the body
// starts exactly with its own first character. The default of 12240 twips is 8.5 inches.
std::string rtf_of(const std::string& body, int paper_twips = 12240) {
    return "{\\rtf1\\ansi\\paperw" + std::to_string(paper_twips) + " " + body + "}";
}

int32_t lay(const std::string& rtf, const ttext_env& env, double size[2] = nullptr) {
    return ttext_layout_rtf(kRtfLayout, rtf.data(), rtf.size(), env, size, nullptr);
}

}  // namespace

TEST(TtextLayout, OneLineSizeIsItsExtentAndItsFontsHeight) {
    Screen s;
    std::vector<Line> lines;
    ttext_env env = env_on(s.dc, &lines);
    double size[2];
    ASSERT_EQ(lay(rtf_of("Hello"), env, size), kRtfOk);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text(), "Hello");
    EXPECT_EQ(lines[0].width, width12(s.dc, "Hello"));
    EXPECT_DOUBLE_EQ(size[0], width12(s.dc, "Hello"));
    EXPECT_DOUBLE_EQ(size[1], lines[0].ascent + lines[0].descent);
    EXPECT_GE(lines[0].ascent + lines[0].descent, 16);
    // With no margins given the whole paper is the line: 12240 twips at 1440 an inch are 8.5
    // inches, or 816 pixels.
    EXPECT_EQ(lines[0].line_width, 12240 * 96 / 1440);
    // Twice the units per inch, twice the size.
    env.units_per_inch *= 2;
    double twice[2];
    ASSERT_EQ(lay(rtf_of("Hello"), env, twice), kRtfOk);
    EXPECT_DOUBLE_EQ(twice[0], 2 * size[0]);
    EXPECT_DOUBLE_EQ(twice[1], 2 * size[1]);
}

TEST(TtextLayout, EmptyTextsAndEmptyParagraphs) {
    Screen s;
    std::vector<Line> lines;
    ttext_env env = env_on(s.dc, &lines);
    // Starting from -1 shows that the layout really writes zeros for an empty text and does not
    // just leave the array alone.
    double size[2] = {-1, -1};
    ASSERT_EQ(lay(rtf_of(""), env, size), kRtfOk);
    EXPECT_EQ(size[0], 0);
    EXPECT_EQ(size[1], 0);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(ttext_layout_plain("", 0, "Arial", 12, 0, env, size), kRtfOk);
    EXPECT_EQ(size[1], 0);
    // Two empty paragraphs are two lines of the font's height.
    ASSERT_EQ(lay(rtf_of("\\par\\par"), env, size), kRtfOk);
    // The vector was not cleared after the empty plain text, so a count of exactly two also shows
    // that the plain text delivered no line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].runs.size(), 0u);
    EXPECT_EQ(size[0], 0);
    EXPECT_DOUBLE_EQ(size[1], 2.0 * (lines[0].ascent + lines[0].descent));
}

TEST(TtextLayout, WordsWrapAtTheLineWidth) {
    Screen s;
    std::vector<Line> lines;
    ttext_env env = env_on(s.dc, &lines);
    const std::string text = "the quick brown fox jumps over the lazy dog and runs far away again";
    // An inch and a half of paper: 144 pixels.
    ASSERT_EQ(lay(rtf_of(text, 2160), env), kRtfOk);
    // At least three lines are needed so that the checks below see a line with a wrapped neighbour
    // on both sides.
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const Line& l : lines) {
        const std::string t = l.text();
        joined += t;
        // Each line fits (its trailing blank aside) and ends at a word's end.
        std::string trimmed = t.substr(0, t.find_last_not_of(' ') + 1);
        EXPECT_LE(width12(s.dc, trimmed), 144) << t;
        // The reported width includes the trailing blank, although that blank is not counted when
        // deciding whether the line fits. A line's width may therefore exceed 144.
        EXPECT_EQ(l.width, width12(s.dc, t));
        // The blank at a break stays on the line before it, so no line begins with one.
        EXPECT_NE(t.front(), ' ');
    }
    // Breaking neither drops nor adds a character: the lines put end to end are the text again.
    EXPECT_EQ(joined, text);
    // The next word never fitted on the line before.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string next = lines[i + 1].text();
        const std::string word = next.substr(0, next.find(' '));
        // The line before still ends in its blank, so adding the bare next word measures exactly
        // what a longer line would have held. It must be too wide, which means each line is filled
        // as far as it goes.
        EXPECT_GT(width12(s.dc, lines[i].text() + word), 144) << lines[i].text() << "|" << word;
    }
}

TEST(TtextLayout, AWordLongerThanTheWidthIsCutByCharacters) {
    Screen s;
    std::vector<Line> lines;
    ttext_env env = env_on(s.dc, &lines);
    const std::string word(60, 'W');
    ASSERT_EQ(lay(rtf_of("ab " + word + " cd", 1440), env), kRtfOk);
    ASSERT_GE(lines.size(), 4u);
    // The long word does not start in the room left after "ab ": it moves to a line of its own
    // first and is cut only there. The line is 1440 twips, or 96 pixels, wide.
    EXPECT_EQ(lines[0].text(), "ab ");
    std::string joined;
    for (const Line& l : lines) {
        const std::string t = l.text();
        EXPECT_FALSE(t.empty());
        EXPECT_LE(width12(s.dc, t.substr(0, t.find_last_not_of(' ') + 1)), 96) << t;
        joined += l.text();
    }
    EXPECT_EQ(joined, "ab " + word + " cd");
    // A line too narrow for any character still takes one a line.
    lines.clear();
    // One twip of paper is less than a pixel (96 / 1440), so no character fits. Placing one
    // character a line regardless is what lets the layout advance and come to an end.
    ASSERT_EQ(lay(rtf_of("abc", 1), env), kRtfOk);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text(), "c");
    lines.clear();
    // The left margin exceeds the paper by 4900 twips, and the rule of at least one character a
    // line still holds: x and y get a line each.
    ASSERT_EQ(lay("{\\rtf1\\ansi\\paperw100\\margl5000 xy}", env), kRtfOk);  // a negative width
    EXPECT_EQ(lines.size(), 2u);
}

TEST(TtextLayout, RunsCarryTheirFormatsAndAlignments) {
    Screen s;
    std::vector<Line> lines;
    ttext_env env = env_on(s.dc, &lines);
    ASSERT_EQ(lay("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                  "\\qc a{\\b b}{\\f1\\fs48 c}\\par\\qr d}",
                  env),
              kRtfOk);
    // The last paragraph has no \par behind it and is still delivered as a line.
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].runs.size(), 3u);
    // The layout numbers alignments its own way: \qc arrives as 2 and \qr as 1.
    EXPECT_EQ(lines[0].alignment, 2);
    EXPECT_EQ(lines[1].alignment, 1);
    EXPECT_STREQ(lines[0].runs[0].face, "Arial");
    // \fswiss arrives as 32, the Windows family value FF_SWISS.
    EXPECT_EQ(lines[0].runs[0].family, 32);
    EXPECT_EQ(lines[0].runs[1].bold, 1);
    EXPECT_STREQ(lines[0].runs[2].face, "Times New Roman");
    EXPECT_EQ(lines[0].runs[2].size, 48);
    // A line's width is the sum of its runs, each measured in its own font. The third run is 24
    // points, so its font is made with a height of -32, from 24 * 96 / 72.
    EXPECT_EQ(lines[0].width, width12(s.dc, "a") + width12(s.dc, "b", true) + [&] {
        HFONT f = ttext_run_font(lines[0].runs[2], -32, 0);
        HGDIOBJ old = SelectObject(s.dc, f);
        SIZE sz;
        GetTextExtentPoint32A(s.dc, "c", 1, &sz);
        SelectObject(s.dc, old);
        DeleteObject(f);
        return sz.cx;
    }());
    // The 24-point run raises the line.
    EXPECT_GT(lines[0].ascent, lines[1].ascent);
}

TEST(TtextLayout, SixtyFourRunsOnALineAndNoMore) {
    Screen s;
    ttext_env env = env_on(s.dc);
    // Every braced group starts a run of its own even though all have the same format, so n groups
    // make n runs. The paper of 200000 twips is over 13000 pixels wide, which keeps wrapping from
    // spreading them over several lines.
    auto runs = [](int n) {
        std::string body;
        for (int i = 0; i < n; ++i) body += "{x}";
        return rtf_of(body, 200000);
    };
    EXPECT_EQ(lay(runs(64), env), kRtfOk);
    // One run too many fails the whole layout with an error; the line is not broken to make room.
    EXPECT_EQ(lay(runs(65), env), kRtfStackOverflow);
    // On two lines they fit.
    EXPECT_EQ(lay(rtf_of("{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}"
                         "\\par {x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}{x}"
                         "{x}{x}{x}{x}{x}{x}{x}{x}"),
                  env),
              kRtfOk);
}

TEST(TtextLayout, TabsAdvanceToTheNextStopWithBlanks) {
    Screen s;
    std::vector<Line> lines;
    ttext_env env = env_on(s.dc, &lines);
    const int32_t space = width12(s.dc, " ");
    ASSERT_EQ(lay(rtf_of("a\\tab b"), env), kRtfOk);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].runs.size(), 3u);
    const ttext_run& tab = lines[0].runs[1];
    // A tab leaves no tab character behind: it becomes a run made up of blanks alone.
    EXPECT_EQ(std::string(tab.text, tab.length).find_first_not_of(' '), std::string::npos);
    const int32_t after = width12(s.dc, "a") + tab.length * space;
    EXPECT_GE(after, 48);
    // The tab takes the smallest number of blanks that reaches the half-inch stop at 48 pixels. If
    // "a" were 9 pixels wide and a blank 4, ten blanks would end at 49, while nine would end at 45
    // and fall short.
    EXPECT_LT(after - space, 48);
    EXPECT_EQ(lines[0].width, after + width12(s.dc, "b"));
    // A tab stop far beyond the line: the blanks stop one past the line's end, and the line ends.
    lines.clear();
    ASSERT_EQ(lay(rtf_of("\\tx2000000 a\\tab b", 1440), env), kRtfOk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LE(lines[0].width, 96 + space);
    EXPECT_GT(lines[0].width, 96);
    EXPECT_EQ(lines[1].text(), "b");
    // A run of 126 tabs on a wide line: blanks go on in new runs of at most 130 characters.
    lines.clear();
    // The paper is 400 inches, or 38400 pixels, wide, so all 126 tabs stay on one line.
    ASSERT_EQ(lay(rtf_of(std::string(126, '\t') + "x", 1440 * 400), env), kRtfOk);
    ASSERT_EQ(lines.size(), 1u);
    size_t chars = 0;
    for (const ttext_run& r : lines[0].runs) {
        EXPECT_LE(r.length, kTtextRunText);
        chars += static_cast<size_t>(r.length);
    }
    EXPECT_GT(chars, 130u);
    // Past the 42nd stop each tab is one blank.
    EXPECT_GE(lines[0].width, 42 * 48 + 84 * space);
    // The 42 stops reach 2016 pixels and the other 126 - 42 = 84 tabs add a blank each. The 85th
    // blank in this bound allows for the overshoot at the last stop, which is less than one blank.
    EXPECT_LT(lines[0].width, 42 * 48 + 85 * space + width12(s.dc, "x"));
}

TEST(TtextLayout, DefinitionsAreMeasuredOnce) {
    Screen s;
    ttext_env env = env_on(s.dc);
    KRO_TRUETYPE_DEFN d{};
    d.texttype = KRO_TRUETYPE_RTF;
    std::strcpy(d.string, "{\\rtf1\\ansi Hello}");
    ASSERT_EQ(ttext_layout(&d, env), kRtfOk);
    // The record is packed: its fields are read into locals before they are compared.
    const int32_t width = d.size.x, height = d.size.y;
    EXPECT_EQ(width, width12(s.dc, "Hello"));
    EXPECT_GT(height, 0);
    // A positive size stands: the text is not read again.
    std::strcpy(d.string, "{\\rtf1 broken");
    // This text would fail if it were read, so success shows that the size already stored in the
    // definition was enough.
    EXPECT_EQ(ttext_layout(&d, env), kRtfOk);
    // Clearing the size is what makes the layout read the text again. Anyone who changes the text
    // of a measured definition has to do the same, or the old size stays.
    d.size = {0, 0};
    EXPECT_EQ(ttext_layout(&d, env), kRtfNotAllowed);
    // Plain text in the definition's font, from a global memory block.
    KRO_TRUETYPE_DEFN p{};
    p.texttype = KRO_TRUETYPE_TEXT;
    std::strcpy(p.fontname, "Arial");
    p.fontsize = 12;
    // Style 1 is bold, which is why the width is compared with the bold measurement below.
    p.fontstyle = 1;
    // A moveable block is known by its handle and has an address only while it is locked. The test
    // unlocks it before the layout is given the handle, and frees it itself afterwards.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 32);
    std::strcpy(static_cast<char*>(GlobalLock(h)), "Hello\r\nHello");
    GlobalUnlock(h);
    p.strhdl = static_cast<int32_t>(h.v);
    ASSERT_EQ(ttext_layout(&p, env), kRtfOk);
    const int32_t plain_width = p.size.x, plain_height = p.size.y;
    EXPECT_EQ(plain_width, width12(s.dc, "Hello", true));
    double one[2];
    ASSERT_EQ(ttext_layout_plain("Hello", 5, "Arial", 12, 1, env, one), kRtfOk);
    // The carriage return and line feed together make one break: two lines, each as high as a
    // single line laid out alone, with no empty line between them.
    EXPECT_EQ(plain_height, 2 * one[1]);
    GlobalFree(h);
    KRO_TRUETYPE_DEFN bad{};
    bad.texttype = 3;
    EXPECT_EQ(ttext_layout(&bad, env), 11);
}

TEST(TtextLayout, AbortAndReaderErrorsReachTheCaller) {
    Screen s;
    ttext_env env = env_on(s.dc);
    // Any text will do here: the abort callback is asked even for a single character, and its
    // nonzero answer ends the layout.
    env.abort = [](void*) -> int32_t { return 1; };
    EXPECT_EQ(lay(rtf_of("x"), env), kRtfAborted);
    EXPECT_EQ(ttext_layout_plain("x", 1, "Arial", 12, 0, env, nullptr), kRtfAborted);
    // The callback has to go first, since otherwise its abort would come back in place of the
    // reader's error.
    env.abort = nullptr;
    EXPECT_EQ(lay("{\\rtf1\\ansi x", env), kRtfOpenGroups);
}

// ---- The writer --------------------------------------------------------------------------

namespace {

// Fields not named here stay zero, so the definition carries only a face, a size in points and a
// style.
KRO_TRUETYPE_DEFN defn(const char* face, int16_t points, int16_t style) {
    KRO_TRUETYPE_DEFN d{};
    std::strcpy(d.fontname, face);
    d.fontsize = points;
    d.fontstyle = style;
    return d;
}

std::string write(const std::string& text, const KRO_TRUETYPE_DEFN& d, const ttext_env& env) {
    std::string out;
    EXPECT_EQ(rtf_write(text.data(), text.size(), d, env, out), kRtfOk);
    return out;
}

// Only the plain output is set up, so the reader collects text and nothing else. The RTF is
// printed if the read fails, because the test's own message would show only the text.
std::string read_plain(const std::string& rtf) {
    std::string out;
    rtf_read_env env{};
    env.plain = &out;
    EXPECT_EQ(rtf_read(kRtfPlain, rtf.data(), rtf.size(), env), kRtfOk) << rtf;
    return out;
}

}  // namespace

TEST(RtfWrite, HeadEscapesAndParagraphs) {
    Screen s;
    ttext_env env = env_on(s.dc);
    // The 12 points are written as \fs24 in half-points, and the paper is 30240 twips, or 21
    // inches, with no margins. The braces of the text are escaped so that they cannot open or
    // close a group.
    EXPECT_EQ(write("a{b}", defn("Arial", 12, 0), env),
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs24\\paperw30240\\margl0\\margr0 a\\{b\\}\\par }");
    // Style 15 has all four style bits set (1 + 2 + 4 + 8) and gives bold, italic, underline and
    // strikeout in that order.
    EXPECT_EQ(write("x\\y", defn("Times New Roman", 10, 15), env),
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Times New Roman;}}\\f0\\fs20\\paperw30240\\margl0\\margr0 "
              "\\b \\i \\ul \\strike x\\\\y\\par }");
    const std::string lines = write("one\r\ntwo\nthree\r\r", defn("Arial", 12, 0), env);
    // A pair, a lone line feed and a lone carriage return each end one paragraph. The second of
    // the two final returns therefore closes an empty paragraph, and nothing is added after it.
    EXPECT_EQ(lines.substr(lines.find("one")), "one\\par two\\par three\\par \\par }");
    EXPECT_EQ(write("", defn("Arial", 12, 0), env).back(), '}');
    // A face name cannot end the font table early.
    EXPECT_NE(write("x", defn("Bad;{Face}", 12, 0), env).find("\\fnil BadFace;}}"), std::string::npos);
}

TEST(RtfWrite, ReadBackGivesTheText) {
    Screen s;
    ttext_env env = env_on(s.dc);
    std::string prose;
    for (int i = 0; i < 30; ++i) prose += i == 0 ? "word" : " word";  // 149 characters
    // Each paragraph reads back with a carriage return and line feed at its end: a text without a
    // final break gains one, a text that has one does not get a second, and an empty text stays
    // empty.
    struct Case {
        std::string text, plain;
    } cases[] = {
        {"Hello", "Hello\r\n"},
        {"two\r\nlines", "two\r\nlines\r\n"},
        {"trailing\r\n", "trailing\r\n"},
        {"brace {x} and \\ back", "brace {x} and \\ back\r\n"},
        {"caf\xe9 \x80", "caf\xe9 \x80\r\n"},
        {"", ""},
        {"\r\n\r\n", "\r\n\r\n"},
        // A paragraph narrower than the paper stays one line however many characters it
        // holds: no word is cut at a count of characters.
        {prose, prose + "\r\n"},
        {std::string(128, 'b') + "\r\nc", std::string(128, 'b') + "\r\nc\r\n"},
        {std::string(127, 'b') + "{", std::string(127, 'b') + "{\r\n"},
    };
    for (const Case& k : cases) {
        const std::string rtf = write(k.text, defn("Arial", 12, 2), env);
        EXPECT_EQ(read_plain(rtf), k.plain) << rtf;
        rtf_first_format first{};
        std::string out;
        rtf_read_env re{};
        re.plain = &out;
        re.first = &first;
        ASSERT_EQ(rtf_read(kRtfPlain, rtf.data(), rtf.size(), re), kRtfOk);
        // An empty text offers no paragraph to take a first format from, so its format is not
        // examined. A text of breaks alone does have one and is checked.
        if (!k.plain.empty()) {
            EXPECT_STREQ(first.face, "Arial");
            EXPECT_EQ(first.points, 12);
            EXPECT_EQ(first.style, 2);
            EXPECT_EQ(first.paper_width, 30240);
        }
    }
}

TEST(RtfWrite, TabsBecomeBlanksUpToTheNextHalfInch) {
    Screen s;
    ttext_env env = env_on(s.dc);
    const std::string back = read_plain(write("a\tb\t\tc", defn("Arial", 12, 0), env));
    const size_t b = back.find('b'), c = back.find('c');
    ASSERT_NE(c, std::string::npos);
    EXPECT_EQ(back.find('\t'), std::string::npos);
    const int32_t to_b = width12(s.dc, back.substr(0, b));
    const int32_t to_c = width12(s.dc, back.substr(0, c));
    const int32_t space = width12(s.dc, " ");
    EXPECT_GE(to_b, 48);
    EXPECT_LT(to_b - space, 48);
    // The "b" starts at or just past 48, so its two tabs lead to the stops at 96 and then 144.
    EXPECT_GE(to_c, 144);
    EXPECT_LT(to_c - space, 144);
}

TEST(RtfWrite, LinesWiderThanThePaperWrapAtWords) {
    Screen s;
    ttext_env env = env_on(s.dc);
    // 72-point words: 128 characters are far wider than 21 inches.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "WWW ";
    const std::string rtf = write(text, defn("Arial", 72, 0), env);
    const std::string back = read_plain(rtf);
    std::vector<std::string> lines;
    // Each wrapped line was written as a paragraph of its own, so the lines can be split at the
    // breaks. The loop relies on the text ending in such a break, because it always steps two
    // characters past the one it found.
    for (size_t at = 0; at < back.size();) {
        const size_t end = back.find("\r\n", at);
        lines.push_back(back.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& l : lines) {
        joined += l;
        // Each line starts with a whole word, and the comparison below shows that the blanks at
        // the breaks were kept.
        EXPECT_EQ(l.substr(0, 3), "WWW");
    }
    EXPECT_EQ(joined, text);
}
