// The RTF subset writer: a plain text in one font, line by line, each line wrapped at the
// paper width and ended by \par.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "rtf.h"
#include "ttext_layout.h"

namespace {

bool needs_escape(char c) { return c == '\\' || c == '{' || c == '}'; }

// Gives 0 for an empty string and for a failed measurement alike, so a caller that divides by the
// result must raise it to at least 1 first.
int32_t width_of(HDC dc, const std::string& s) {
    SIZE sz{0, 0};
    if (s.empty() || !GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &sz)) return 0;
    return sz.cx;
}

struct Writer {
    // The writer only appends, and the dc must keep the text's font selected while it is used, or
    // the wrapping would follow another font.
    std::string& out;
    HDC dc;
    int32_t line_width;  // pixels

    // A line goes out wrapped at the paper width: every piece ends with \par.
    void line(const std::string& raw) {
        // The body runs once even for an empty line, so a blank line still gets its \par. Later
        // rounds start where the last piece ended, which relies on ttext_fit taking at least one
        // character of a non-empty rest.
        size_t at = 0;
        do {
            int32_t advance = 0;
            int32_t n = raw.size() > at ? ttext_fit(dc, raw.data() + at, static_cast<int32_t>(raw.size() - at), 0,
                                                    line_width, true, &advance)
                                        : 0;
            for (int32_t i = 0; i < n; ++i) {
                const char c = raw[at + static_cast<size_t>(i)];
                // Escapes are added after the fit, so the backslashes take no part in the measured
                // width.
                if (needs_escape(c)) out += '\\';
                out += c;
            }
            // The blank ends the control word and is not text; without it a letter that follows
            // would be read as part of the word's name.
            out += "\\par ";
            at += static_cast<size_t>(n);
        } while (at < raw.size());
    }
};

}  // namespace

int32_t rtf_writer_paper_width(const char* text, size_t length, const ttext_run& format, const ttext_env& env) {
    // The size is in half points, hence 144 and not 72: 24 (12 points) at 96 dots per inch gives
    // 24 * 96 / 144 = 16 pixels. A height of 0 would ask GDI for its default size, so -1 stands in
    // below.
    const int32_t height = static_cast<int32_t>(static_cast<int64_t>(format.size) * env.logpixelsy / 144);
    HDC dc = env.dc;
    HFONT font = ttext_run_font(format, height != 0 ? -height : -1, 0);
    HGDIOBJ old = SelectObject(dc, font);
    int64_t widest = 0;
    const size_t n = text != nullptr ? strnlen(text, length) : 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (size_t i = 0; i < n;) {
        if (blank(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && !blank(text[end])) ++end;
        SIZE sz{0, 0};
        if (GetTextExtentPoint32A(dc, text + i, static_cast<int>(end - i), &sz)) widest = std::max<int64_t>(widest, sz.cx);
        i = end;
    }
    // A blank's room more, so that a word measured on another screen still fits.
    const int64_t room = widest + std::max(1, width_of(dc, " "));
    // The font must leave the dc before it is deleted, since GDI does not delete an object that is
    // still selected.
    if (old) SelectObject(dc, old);
    DeleteObject(font);
    if (widest == 0 || env.logpixelsx <= 0) return kRtfWriterPaperWidth;
    // Rounded up so that the way back to pixels loses nothing: 100 pixels at 110 per inch give
    // 1310 twips, which rtf_write turns into 100 again; 1309 would give 99 and the widest word
    // would no longer fit.
    const int64_t twips = (room * 1440 + env.logpixelsx - 1) / env.logpixelsx;
    // The upper bound lets the width be multiplied by 1440 within 32 bits.
    return static_cast<int32_t>(std::clamp<int64_t>(twips, kRtfWriterPaperWidth, INT32_MAX / 1440));
}

int32_t rtf_write(const char* text, size_t length, const KRO_TRUETYPE_DEFN& defn, const ttext_env& env,
                  std::string& out) {
    try {
        out.clear();
        out.reserve(8192);
        // A face name cannot carry the characters that end a font-table entry.
        std::string face;
        for (size_t i = 0; i < sizeof defn.fontname && defn.fontname[i] != '\0'; ++i)
            if (!needs_escape(defn.fontname[i]) && defn.fontname[i] != ';') face += defn.fontname[i];

        // Tabs and wrapping are measured in the definition's font.
        ttext_run fmt{};
        std::memcpy(fmt.face, face.data(), std::min(face.size(), sizeof fmt.face - 1));
        fmt.size = static_cast<int16_t>(defn.fontsize * 2);
        fmt.bold = (defn.fontstyle & 1) != 0;
        fmt.italic = (defn.fontstyle & 2) != 0;
        fmt.underline = (defn.fontstyle & 4) != 0;
        fmt.strike = (defn.fontstyle & 8) != 0;
        const int32_t height = static_cast<int32_t>(static_cast<int64_t>(fmt.size) * env.logpixelsy / 144);
        HFONT font = ttext_run_font(fmt, height != 0 ? -height : -1, 0);
        HGDIOBJ old = SelectObject(env.dc, font);
        // Runs on every way out, including a bad_alloc caught below, so the caller's dc gets its
        // own font back.
        struct Restore {
            HDC dc;
            HGDIOBJ old;
            HFONT font;
            ~Restore() {
                if (old) SelectObject(dc, old);
                DeleteObject(font);
            }
        } restore{env.dc, old, font};

        const int32_t paper = rtf_writer_paper_width(text, length, fmt, env);
        char head[160];
        std::snprintf(head, sizeof head, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil %s;}}\\f0\\fs%hd\\paperw%d\\margl0\\margr0 ",
                      face.c_str(), static_cast<short>(defn.fontsize * 2), paper);
        out += head;
        if (defn.fontstyle & 1) out += "\\b ";
        if (defn.fontstyle & 2) out += "\\i ";
        if (defn.fontstyle & 4) out += "\\ul ";
        if (defn.fontstyle & 8) out += "\\strike ";

        Writer w{out, env.dc, static_cast<int32_t>(static_cast<int64_t>(paper) * env.logpixelsx / 1440)};
        const int32_t interval = std::max(1, env.logpixelsx / 2);
        const int32_t space = std::max(1, width_of(env.dc, " "));
        const size_t n = text != nullptr ? strnlen(text, length) : 0;
        // A line is broken only by the person's line ends and by the layout's word wrap at
        // the paper width: a break at a count of characters would cut a word in two.
        std::string line;
        for (size_t i = 0; i < n; ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
                w.line(line);
                line.clear();
                continue;
            }
            if (c == '\t') {
                const int32_t x = width_of(env.dc, line);
                int32_t stop = -1;
                for (int k = 1; k <= kRtfTabStops && stop < 0; ++k)
                    if (static_cast<int64_t>(k) * interval > x) stop = k * interval;
                // The tab becomes enough blanks to reach the stop, rounded up: at x = 100 with
                // stops every 48 pixels the stop is 144, and blanks 5 wide give (44 + 4) / 5 = 9.
                // Beyond the last stop a tab is one blank.
                const int32_t blanks = stop < 0 ? 1 : std::max(1, (stop - x + space - 1) / space);
                line.append(static_cast<size_t>(blanks), ' ');
                continue;
            }
            line += c;
        }
        // Only an unfinished last line is left here; a text that ends in a line end gets no extra
        // \par.
        if (!line.empty()) w.line(line);
        out += "}";
        return kRtfOk;
    } catch (const std::bad_alloc&) {
        return kRtfNoMemory;
    }
}
