// The line layout of TrueType texts (ttext_layout.h): runs into lines, word by word.
#include "ttext_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kro_constants.h"
#include "lumerk.h"

namespace {

// Pins a 64-bit result at the int32 limits, so a very wide line or huge font size saturates
// instead of wrapping to the other sign.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Measures in whatever font the DC holds, so select_font must have run for the current format
// first. An empty piece or a failed measurement counts as no width.
int32_t text_width(HDC dc, const char* s, int32_t n) {
    if (n <= 0) return 0;
    SIZE sz{0, 0};
    if (!GetTextExtentPoint32A(dc, s, n, &sz)) return 0;
    return sz.cx;
}

// The runs of one line and what the line has measured so far.
struct Layout {
    const ttext_env* env = nullptr;
    ttext_run runs[kTtextRuns];
    int32_t count = 0;
    int32_t open = -1;  // the run taking the current reader run's text, or -1
    int32_t x = 0;
    int32_t ascent = 0, descent = 0;
    int32_t widest = 0;
    int64_t height = 0;  // pixels
    int32_t line_width = 0;
    int32_t alignment = 0;

    // Fonts made for the runs, kept for the whole text.
    struct Font {
        // Only the fields same_format compares identify the font; the length is set to 0 and the
        // text plays no part.
        ttext_run key;  // face, family, size and flags; no text
        HFONT font;
        int32_t ascent, descent, space;
    };
    std::vector<Font> fonts;
    // An index rather than a pointer, because `fonts` may move its elements as it grows. It is -1
    // until the first selection, and from then on `old` holds the font the DC came with.
    int32_t current = -1;  // the font selected into the DC
    HGDIOBJ old = HGDIOBJ();
    ttext_run format{};  // the current reader run's format

    // The DC gets its own font back before the made ones are deleted, since GDI must not be asked
    // to delete a font that is still selected.
    ~Layout() {
        if (env != nullptr && current >= 0) SelectObject(env->dc, old);
        for (Font& f : fonts) DeleteObject(f.font);
    }
};

bool same_format(const ttext_run& a, const ttext_run& b) {
    return std::strcmp(a.face, b.face) == 0 && a.family == b.family && a.size == b.size && a.bold == b.bold &&
           a.underline == b.underline && a.italic == b.italic && a.strike == b.strike;
}

// Selects the font of the current format into the DC.
const Layout::Font& select_font(Layout& l) {
    size_t i = 0;
    for (; i < l.fonts.size(); ++i)
        if (same_format(l.fonts[i].key, l.format)) break;
    if (i == l.fonts.size()) {
        // The size is in half points, 144 to the inch: size 24 at 96 pixels per inch gives 24 * 96
        // / 144 = 16 pixels. The negated height asks CreateFont for character height rather than
        // cell height, and -1 stands in for 0, which would mean a default size.
        const int32_t height = clamp32(static_cast<int64_t>(l.format.size) * l.env->logpixelsy / 144);
        Layout::Font f{l.format, ttext_run_font(l.format, height != 0 ? -height : -1, 0), 0, 0, 0};
        f.key.length = 0;
        // Adding a font can move the others, so a reference returned by an earlier select_font
        // must not be held across this call.
        l.fonts.push_back(f);
    }
    Layout::Font& f = l.fonts[i];
    if (l.current != static_cast<int32_t>(i)) {
        HGDIOBJ was = SelectObject(l.env->dc, f.font);
        if (l.current < 0) l.old = was;
        l.current = static_cast<int32_t>(i);
        TEXTMETRICA tm{};
        // A space of 0 marks a font not measured yet. The measured value is at least 1, so each
        // font is measured once and place_tab can divide by it.
        if (f.space == 0) {
            if (GetTextMetricsA(l.env->dc, &tm)) {
                f.ascent = tm.tmAscent;
                f.descent = tm.tmDescent;
            }
            f.space = std::max(1, text_width(l.env->dc, " ", 1));
        }
    }
    return f;
}

// Ascent and descent grow separately: fonts of 12 + 3 and 10 + 5 on one line make it 12 + 5 = 17
// high, so that they share a baseline.
void raise_line(Layout& l, const Layout::Font& f) {
    l.ascent = std::max(l.ascent, f.ascent);
    l.descent = std::max(l.descent, f.descent);
}

// Closes the line, also one without runs, as an empty paragraph gives. Line width, alignment and
// format stay as they are, so wrapped text goes on under the same settings.
int32_t end_line(Layout& l) {
    l.height += static_cast<int64_t>(l.ascent) + l.descent;
    l.widest = std::max(l.widest, l.x);
    int32_t rc = kRtfOk;
    if (l.env->line != nullptr) {
        // The line points at the layout's own run array, which the next line overwrites; a drawer
        // that needs the runs later must copy them.
        ttext_line line{l.runs, l.count, l.x, l.ascent, l.descent, l.alignment, l.line_width};
        rc = l.env->line(l.env->line_context, line);
    }
    l.count = 0;
    l.open = -1;
    l.x = 0;
    l.ascent = l.descent = 0;
    return rc;
}

// Puts characters of the current reader run on the line; a run that is full goes on in a
// new one of the same format.
int32_t place(Layout& l, const char* s, int32_t n, int32_t advance) {
    while (n > 0) {
        if (l.open < 0 || l.runs[l.open].length >= kTtextRunText) {
            // A line needing more than kTtextRuns runs stops the whole layout with this code; the
            // runs are not spilled onto another line.
            if (l.count >= kTtextRuns) return kRtfStackOverflow;
            l.open = l.count++;
            l.runs[l.open] = l.format;
            l.runs[l.open].length = 0;
        }
        ttext_run& r = l.runs[l.open];
        const int32_t take = std::min<int32_t>(n, kTtextRunText - r.length);
        std::memcpy(r.text + r.length, s, static_cast<size_t>(take));
        r.length = static_cast<int16_t>(r.length + take);
        s += take;
        n -= take;
    }
    // The advance covers the whole piece and is added once, however many runs the piece was split
    // over.
    l.x = clamp32(static_cast<int64_t>(l.x) + advance);
    return kRtfOk;
}

// A tab: blanks up to the next stop, never more than the line still holds and one over.
int32_t place_tab(Layout& l, const Layout::Font& f, const rtf_tab_stops& tabs) {
    // With no stop beyond x the target is one pixel on, which the rounding below turns into a
    // single blank.
    int64_t stop = static_cast<int64_t>(l.x) + 1;
    for (int k = 0; k < kRtfTabStops; ++k)
        if (tabs.positions[k] > l.x) {
            stop = tabs.positions[k];
            break;
        }
    // Rounded up, so the blanks reach or pass the stop: from x 100 to a stop at 148 with blanks of
    // 5, (48 + 4) / 5 = 10 blanks end at 150.
    int64_t blanks = (stop - l.x + f.space - 1) / f.space;
    // With a line width of 120 in that case, room is 20 / 5 + 1 = 5 blanks; x becomes 125, past
    // the edge, and the return below ends the line.
    const int64_t room = std::max<int64_t>(0, static_cast<int64_t>(l.line_width) - l.x) / f.space + 1;
    blanks = std::clamp<int64_t>(blanks, 1, room);
    static const std::string kBlanks(kTtextRunText, ' ');
    raise_line(l, f);
    for (int64_t left = blanks; left > 0;) {
        const int32_t take = static_cast<int32_t>(std::min<int64_t>(left, kTtextRunText));
        if (int32_t rc = place(l, kBlanks.data(), take, take * f.space); rc != kRtfOk) return rc;
        left -= take;
    }
    return l.x > l.line_width ? end_line(l) : kRtfOk;
}

// Makes a reader run's format current; it must come before lay_text for the same run, which relies
// on the line width, format and font set here. When these change in mid-line, the latest run's
// width and alignment are the ones end_line hands over.
int32_t lay_run(Layout& l, int32_t length, const rtf_char_format& fmt, const rtf_font_entry& font) {
    const int64_t width_twips = static_cast<int64_t>(fmt.paper_width) - fmt.left_margin - fmt.right_margin -
                                fmt.left_indent - fmt.right_indent;
    // Twips are 1440 to the inch: 9360 of them at 96 pixels per inch make 624 pixels. Margins
    // wider than the paper give a negative width, and ttext_fit then still takes one character a
    // line.
    l.line_width = clamp32(width_twips * l.env->logpixelsx / 1440);
    l.alignment = fmt.alignment;
    ttext_run& r = l.format;
    r = ttext_run{};
    std::memcpy(r.face, font.face, std::min(sizeof font.face, sizeof r.face));
    r.face[sizeof r.face - 1] = '\0';
    r.family = font.family;
    r.size = static_cast<int16_t>(std::clamp(fmt.size, -32767, 32767));
    r.bold = fmt.bold;
    r.underline = fmt.underline;
    r.italic = fmt.italic;
    r.strike = fmt.strike;
    // Text of this run must not be appended to the run before it, whose format may differ.
    l.open = -1;
    const Layout::Font& f = select_font(l);
    if (length == 0) {  // a paragraph end: the line takes the height of its font
        raise_line(l, f);
        return end_line(l);
    }
    return kRtfOk;
}

// Lays the pieces between tabs, wrapping as needed. The last line is left open, so the next reader
// run continues on it until a paragraph end or the end of the text closes it.
int32_t lay_text(Layout& l, const char* text, int32_t length, const rtf_tab_stops& tabs) {
    const Layout::Font& f = select_font(l);
    int32_t i = 0;
    while (i < length) {
        if (text[i] == '\t') {
            if (int32_t rc = place_tab(l, f, tabs); rc != kRtfOk) return rc;
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < length && text[end] != '\t') ++end;
        while (i < end) {
            const bool line_start = l.count == 0 && l.x == 0;
            int32_t advance = 0;
            const int32_t n = ttext_fit(l.env->dc, text + i, end - i, l.x, l.line_width, line_start, &advance);
            // Zero comes back only when the line already holds something. After end_line the next
            // try is at a line start, where at least one character is taken, so the loop cannot
            // stall.
            if (n == 0) {  // the run does not fit: it starts the next line
                if (int32_t rc = end_line(l); rc != kRtfOk) return rc;
                continue;
            }
            raise_line(l, f);
            if (int32_t rc = place(l, text + i, n, advance); rc != kRtfOk) return rc;
            i += n;
            if (i < end)
                if (int32_t rc = end_line(l); rc != kRtfOk) return rc;
        }
    }
    return kRtfOk;
}

// The reader's callback: a run of length 0 is a paragraph end, which lay_run handles entirely by
// itself.
int32_t on_run(void* context, const rtf_run_info& run) {
    Layout& l = *static_cast<Layout*>(context);
    if (int32_t rc = lay_run(l, run.length, *run.format, *run.font); rc != kRtfOk || run.length == 0)
        return rc;
    return lay_text(l, run.text, run.length, *run.tabs);
}

void finish(Layout& l, const ttext_env& env, double size[2]) {
    if (size == nullptr) return;
    // One factor turns pixels into drawing units for both measures: 480 pixels at 96 per inch and
    // 1000 units per inch make 5000.
    const double scale = env.logpixelsy > 0 ? env.units_per_inch / env.logpixelsy : 0.0;
    size[0] = l.widest * scale;
    size[1] = std::fabs(static_cast<double>(l.height) * scale);
}

}  // namespace

// The caller owns the font and must delete it. A negative height is a character height, and the
// escapement is in tenths of a degree.
HFONT ttext_run_font(const ttext_run& run, int32_t height, int32_t escapement, int32_t width) {
    return CreateFontA(height, width, escapement, 0, run.bold ? FW_BOLD : FW_NORMAL, run.italic, run.underline,
                       run.strike, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS, DRAFT_QUALITY,
                       static_cast<DWORD>((run.family & 0xF0) | 4), run.face);
}

// Returns how many characters go on the line, and their width in `advance`. With a line of 100,
// words of 60 and 45 and a blank of 5, the first word and its blank are taken (advance 65), as 65
// + 45 passes 100. Blanks after a word may hang over the edge, so the advance can exceed the room
// left.
int32_t ttext_fit(HDC dc, const char* text, int32_t length, int32_t x, int32_t line_width, bool line_start,
                  int32_t* advance) {
    int64_t at = x;
    int32_t taken = 0;
    // Whole words while the word itself (not the blanks after it) ends within the line.
    for (int32_t pos = 0; pos < length;) {
        int32_t word = pos;
        while (word < length && text[word] != ' ') ++word;
        int32_t blanks = word;
        while (blanks < length && text[blanks] == ' ') ++blanks;
        const int32_t w = text_width(dc, text + pos, word - pos);
        if (at + w > line_width) break;
        at += w + text_width(dc, text + word, blanks - word);
        taken = pos = blanks;
    }
    if (taken == 0 && line_start) {
        // Not even one word fits: characters one by one, at least one.
        at = x;
        while (taken < length) {
            const int32_t w = text_width(dc, text + taken, 1);
            if (taken > 0 && at + w > line_width) break;
            at += w;
            ++taken;
        }
    }
    if (advance != nullptr) *advance = clamp32(at - x);
    return taken;
}

namespace {

// Shared frame of both layouts: `feed` puts the text in, then a line still open is closed, as text
// need not finish with a paragraph end. `size` is written only on success, and the Layout's
// destructor restores the DC on each way out.
int32_t lay_out(const ttext_env& env, double size[2], const std::function<int32_t(Layout&)>& feed) {
    try {
        // Not value-initialised: the 64 runs of a line (11 KB) are written as they open.
        std::unique_ptr<Layout> l(new Layout);
        l->env = &env;
        int32_t rc = feed(*l);
        if (rc == kRtfOk && l->count > 0) rc = end_line(*l);
        if (rc == kRtfOk) finish(*l, env, size);
        return rc;
    } catch (const std::bad_alloc&) {
        return kRtfNoMemory;
    }
}

}  // namespace

int32_t ttext_layout_rtf(int32_t purpose, const char* rtf, size_t length, const ttext_env& env, double size[2],
                         rtf_first_format* first) {
    return lay_out(env, size, [&](Layout& l) {
        rtf_read_env read{};
        read.logpixelsx = env.logpixelsx;
        read.start = env.start;
        read.run = on_run;
        read.run_context = &l;
        read.abort = env.abort;
        read.abort_context = env.abort_context;
        read.first = first;
        return rtf_read(purpose, rtf, length, read);
    });
}

int32_t ttext_layout_plain(const char* text, size_t length, const char* face, int16_t points, int16_t style,
                           const ttext_env& env, double size[2]) {
    return lay_out(env, size, [&](Layout& l) {
        rtf_char_format fmt{};
        rtf_format_start(env.start, fmt);
        // Laid out as the RTF the writer makes of it, which is what is stored and drawn.
        ttext_run measured{};
        if (face != nullptr) std::strncpy(measured.face, face, kRtfFaceMax);
        // Points are doubled because run sizes are in half points, as in RTF.
        measured.size = static_cast<int16_t>(std::clamp(points * 2, -32767, 32767));
        measured.bold = (style & 1) != 0;
        measured.italic = (style & 2) != 0;
        measured.underline = (style & 4) != 0;
        measured.strike = (style & 8) != 0;
        fmt.paper_width = rtf_writer_paper_width(text, length, measured, env);
        fmt.left_margin = fmt.right_margin = 0;
        fmt.size = points * 2;
        fmt.bold = (style & 1) != 0;
        fmt.italic = (style & 2) != 0;
        fmt.underline = (style & 4) != 0;
        fmt.strike = (style & 8) != 0;
        rtf_font_entry font{};
        if (face != nullptr) std::strncpy(font.face, face, kRtfFaceMax);
        rtf_tab_stops tabs{};
        tabs.interval = std::max(1, env.logpixelsx / 2);
        rtf_tabs_recompute(tabs);
        const size_t n = text != nullptr ? strnlen(text, length) : 0;
        for (size_t i = 0; i < n;) {
            if (env.abort != nullptr && env.abort(env.abort_context)) return kRtfAborted;
            if (text[i] == '\r' || text[i] == '\n') {
                // A CR LF pair ends one line, a lone CR or LF also one: "a\r\n\r\nb" gives "a", an
                // empty line and "b".
                i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
                if (int32_t rc = lay_run(l, 0, fmt, font); rc != kRtfOk) return rc;
                continue;
            }
            size_t end = i;
            // Longer lines are fed in pieces of at most kRtfRunMax characters. Each piece opens a
            // new run but stays on the same line, and the abort check comes round between pieces.
            while (end < n && end - i < static_cast<size_t>(kRtfRunMax) && text[end] != '\r' && text[end] != '\n')
                ++end;
            const int32_t piece = static_cast<int32_t>(end - i);
            if (int32_t rc = lay_run(l, piece, fmt, font); rc != kRtfOk) return rc;
            if (int32_t rc = lay_text(l, text + i, piece, tabs); rc != kRtfOk) return rc;
            i = end;
        }
        return kRtfOk;
    });
}

int32_t ttext_layout(KRO_TRUETYPE_DEFN* defn, const ttext_env& env) {
    if (defn == nullptr) return kRtfNotAllowed;
    // A size already positive both ways is taken as measured; whoever changes the text or font
    // must clear it to have the box measured again.
    if (defn->size.x > 0 && defn->size.y > 0) return kRtfOk;
    if (defn->texttype != KRO_TRUETYPE_RTF && defn->texttype != KRO_TRUETYPE_TEXT) return kRtfNotAllowed;
    std::string text;
    try {
        if (defn->strhdl != 0) {
            HGLOBAL h(static_cast<uint32_t>(defn->strhdl));
            const char* p = static_cast<const char*>(GlobalLock(h));
            if (p == nullptr) return kRtfNoMemory;
            // The block's size bounds the search for the terminator, so a block without one is not
            // read past its end.
            text.assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        } else {
            text.assign(defn->string, strnlen(defn->string, sizeof defn->string));
        }
    } catch (const std::bad_alloc&) {
        return kRtfNoMemory;
    }
    double size[2] = {0, 0};
    int32_t rc;
    if (defn->texttype == KRO_TRUETYPE_RTF) {
        rc = ttext_layout_rtf(kRtfLayout, text.data(), text.size(), env, size, nullptr);
    } else {
        // A plain text is stored as the RTF the writer makes of it (its own paper width,
        // every line ended): the box is measured on that, so that it is the box drawn.
        std::string rtf;
        rc = rtf_write(text.data(), text.size(), *defn, env, rtf);
        if (rc == kRtfOk) rc = ttext_layout_rtf(kRtfLayout, rtf.data(), rtf.size(), env, size, nullptr);
    }
    // On failure the definition keeps the size it had.
    if (rc != kRtfOk) return rc;
    auto round = [](double v) { return static_cast<int32_t>(std::clamp(std::round(v), -2147483647.0, 2147483647.0)); };
    defn->size.x = round(size[0]);
    defn->size.y = round(size[1]);
    return kRtfOk;
}

// An abort stays silent; other codes share one message, so the code itself is not shown.
void ttext_format_error(int32_t code) {
    if (code == kRtfAborted) return;
    const std::string caption = get_string(1149);
    const std::string text = get_string(1171);
    MessageBox(HWND(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}
