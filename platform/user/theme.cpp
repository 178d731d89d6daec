// The one look of the window layer: the system colours, the interface fonts and the
// pieces frames and controls are drawn from. Every size and colour is fixed here.
#include "user/theme.h"

#include <algorithm>
#include <map>

#include "gdi/gdi_internal.h"

namespace kr {
namespace {

// The classic colours, by COLOR_ index.
constexpr COLORREF kSysColours[31] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_DESKTOP
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(192, 192, 192),  // (unused)
    RGB(0, 0, 255),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // COLOR_MENUHILIGHT
    RGB(192, 192, 192),  // COLOR_MENUBAR
};

// The index is not checked, so it must lie in 0 to 30; GetSysColor is the entry point that checks
// the range first.
COLORREF sys(int index) { return kSysColours[index]; }

// If no object can be found for the new handle, the mark is skipped and the handle is returned as
// it came.
HBRUSH make_kept_brush(COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    // Kept for the process: a caller's DeleteObject must leave it alone.
    if (gdi::ObjectHead* o = gdi::object_of(b.v)) o->stock = true;
    return b;
}

// Coordinates are the device context's own, so callers add their origin before coming here.
void pixel(HDC dc, int x, int y, COLORREF c) { SetPixelV(dc, x, y, c); }

// Draws a picture given as rows of characters: `on` marks the pixels in `colour`.
void pixmap(HDC dc, int x, int y, const char* const* rows, int count, char on, COLORREF colour) {
    // Each row ends at its NUL, so the width needs no argument, but `count` must not exceed the
    // rows in the table. Characters other than `on` leave the pixel under them as it was, which
    // lets a picture of several colours be built by one pass for each.
    for (int j = 0; j < count; ++j)
        for (int i = 0; rows[j][i] != '\0'; ++i)
            if (rows[j][i] == on) pixel(dc, x + i, y + j, colour);
}

// Borrows a constant table. The height travels with the pointer because an array passed as a
// pointer no longer tells how many rows it has.
struct GlyphMap {
    const char* const* rows;
    int height;
};

constexpr const char* kClose[] = {"XX....XX", ".XX..XX.", "..XXXX..", "...XX...", "..XXXX..", ".XX..XX.", "XX....XX"};
// The blank rows and the two blank columns on the right count when the picture is centred, so the
// bar lands low and to the left in the button.
constexpr const char* kMinimize[] = {"........", "........", "........", "........", "........", "XXXXXX..", "XXXXXX.."};
constexpr const char* kMaximize[] = {"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X",
                                     "X.......X", "X.......X", "X.......X", "XXXXXXXXX"};
constexpr const char* kRestore[] = {"...XXXXXX", "...XXXXXX", "...X....X", "XXXXXX..X", "XXXXXX..X",
                                    "X....XXXX", "X....X...", "X....X...", "XXXXXX..."};
constexpr const char* kUp[] = {"...X...", "..XXX..", ".XXXXX.", "XXXXXXX"};
constexpr const char* kDown[] = {"XXXXXXX", ".XXXXX.", "..XXX..", "...X..."};
constexpr const char* kLeft[] = {"...X", "..XX", ".XXX", "XXXX", ".XXX", "..XX", "...X"};
constexpr const char* kRight[] = {"X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."};
constexpr const char* kCheck[] = {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X...."};
constexpr const char* kBullet[] = {".XX.", "XXXX", "XXXX", ".XX."};
constexpr const char* kSubMenu[] = {"X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."};

// The heights here must match the tables above: one too large reads past the table, one too small
// cuts the picture off and centres it wrongly.
GlyphMap glyph_map(Glyph g) {
    switch (g) {
        case Glyph::Close: return {kClose, 7};
        case Glyph::Minimize: return {kMinimize, 7};
        case Glyph::Maximize: return {kMaximize, 9};
        case Glyph::Restore: return {kRestore, 9};
        case Glyph::ArrowUp: return {kUp, 4};
        case Glyph::ArrowDown: return {kDown, 4};
        case Glyph::ArrowLeft: return {kLeft, 7};
        case Glyph::ArrowRight: return {kRight, 7};
        case Glyph::Check: return {kCheck, 7};
        case Glyph::Bullet: return {kBullet, 4};
        case Glyph::SubMenu: return {kSubMenu, 7};
    }
    // Reached when the value is none of the named glyphs; a valid table comes back, so the caller
    // can read its first row without a check.
    return {kClose, 7};
}

// The radio button, 12 x 12: S shadow, D dark shadow, H highlight, L light, W the inside.
constexpr const char* kRadio[] = {
    "....SSSS....", "..SSDDDDSS..", ".SDDWWWWDDH.", ".SDWWWWWWLH.", "SDWWWWWWWWLH", "SDWWWWWWWWLH",
    "SDWWWWWWWWLH", "SDWWWWWWWWLH", ".SDWWWWWWLH.", ".SLLWWWWLLH.", "..HHLLLLHH..", "....HHHH....",
};

}  // namespace

// One brush is made for a colour at its first use and handed out again afterwards, so painting
// does not create a brush for each fill. Callers share the handle and do not own it.
HBRUSH theme_brush(COLORREF colour) {
    static std::map<COLORREF, HBRUSH> kept;
    auto found = kept.find(colour);
    // A remembered handle may no longer name a live object. It is then treated as missing, and the
    // new brush takes its place in the map.
    if (found != kept.end() && gdi::object_of(found->second.v) != nullptr) return found->second;
    HBRUSH b = make_kept_brush(colour);
    kept[colour] = b;
    return b;
}

// An empty or inverted rectangle draws nothing. The edge and scroll bar code can pass what is left
// of a small rectangle without checking it first.
void theme_fill(HDC dc, const RECT& r, COLORREF colour) {
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, theme_brush(colour));
}

void theme_fill_sys(HDC dc, const RECT& r, int colour_index) { theme_fill(dc, r, sys(colour_index)); }

// The four strips overlap at the corners, which does no harm with a single colour. A rectangle one
// pixel wide or high comes out as a plain line.
void theme_frame(HDC dc, const RECT& r, COLORREF colour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    theme_fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, colour);
    theme_fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    theme_fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
    theme_fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

// An empty `r` is left as it is, neither drawn nor shrunk, so edges can be nested on a rectangle
// that has run out of room.
void theme_edge(HDC dc, RECT& r, COLORREF light, COLORREF dark) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    // The light strips stop one pixel short, so the top right and bottom left corners belong to
    // the dark sides. For a rectangle from 0 to 10, the light top covers x 0 to 8 and the dark
    // right side takes x 9.
    theme_fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
    theme_fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
    theme_fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
    theme_fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
    InflateRect(&r, -1, -1);
}

// Two nested edges: the first call shrinks `r`, so the second draws just inside it. `outer_black`
// puts the darkest line outermost; without it the outer ring is white and grey, and the inner
// lower right line has the face colour and so merges with the face.
void theme_raised(HDC dc, RECT& r, bool outer_black) {
    if (outer_black) {
        theme_edge(dc, r, sys(COLOR_3DLIGHT), sys(COLOR_3DDKSHADOW));
        theme_edge(dc, r, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW));
    } else {
        theme_edge(dc, r, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW));
        theme_edge(dc, r, sys(COLOR_3DLIGHT), sys(COLOR_BTNFACE));
    }
}

// The shadow colours are on the top and left here, the reverse of a raised edge, so the inside
// looks lower than its surroundings.
void theme_sunken(HDC dc, RECT& r) {
    theme_edge(dc, r, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT));
    theme_edge(dc, r, sys(COLOR_3DDKSHADOW), sys(COLOR_3DLIGHT));
}

// A stock object, so callers select it but do not delete it. The cast turns the general object
// handle into a font handle of the same value.
HFONT theme_font() { return HFONT(static_cast<uint32_t>(GetStockObject(DEFAULT_GUI_FONT).v)); }

// Made at first use and then shared. It is made again if the remembered handle no longer names a
// live object, and marked as stock like the kept brushes, so callers must not delete it.
HFONT theme_bold_font() {
    static HFONT bold;
    if (!bold || gdi::object_of(bold.v) == nullptr) {
        // A negative height asks for the size of the characters themselves, here 11 pixels,
        // without the font's internal leading.
        bold = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
        if (gdi::ObjectHead* o = gdi::object_of(bold.v)) o->stock = true;
    }
    return bold;
}

// `r` is a copy, so a rectangle that DrawText changes does not reach the caller. An empty font
// handle means the interface font, and `colour` is not used for disabled text. Font, background
// mode and text colour are put back before returning.
void theme_text(HDC dc, const std::string& text, RECT r, UINT format, COLORREF colour, bool disabled, HFONT font) {
    HGDIOBJ old_font = SelectObject(dc, font ? font : theme_font());
    int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old_colour;
    if (disabled) {
        // The white copy goes first, one pixel down and right, so that the grey text drawn
        // afterwards covers it where they overlap.
        RECT shifted = r;
        OffsetRect(&shifted, 1, 1);
        // The caller's colour is kept from this first change. Taking it from the second one would
        // restore white instead.
        old_colour = SetTextColor(dc, sys(COLOR_BTNHIGHLIGHT));
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
        SetTextColor(dc, sys(COLOR_GRAYTEXT));
    } else {
        old_colour = SetTextColor(dc, colour);
    }
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SetTextColor(dc, old_colour);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

void theme_glyph(HDC dc, const RECT& r, Glyph g, COLORREF colour, bool disabled) {
    GlyphMap m = glyph_map(g);
    // The first row stands for the width of the whole picture, so the rows of a glyph must be
    // equally long.
    int w = static_cast<int>(std::char_traits<char>::length(m.rows[0]));
    // The 8 x 7 close cross in a 12 x 10 rectangle starts 2 pixels in and 1 down: (12 - 8) / 2 and
    // (10 - 7) / 2, rounded down.
    int x = r.left + (r.right - r.left - w) / 2;
    int y = r.top + (r.bottom - r.top - m.height) / 2;
    if (disabled) {
        // The highlight must come before the shadow picture, which overlaps it; in the other order
        // white would cut into the grey. `colour` has no effect here.
        pixmap(dc, x + 1, y + 1, m.rows, m.height, 'X', sys(COLOR_BTNHIGHLIGHT));
        pixmap(dc, x, y, m.rows, m.height, 'X', sys(COLOR_BTNSHADOW));
        return;
    }
    pixmap(dc, x, y, m.rows, m.height, 'X', colour);
}

// `enabled` changes only the glyph, not the edge or the face. The rectangle is a copy, so the
// caller's stays whole.
void theme_button(HDC dc, RECT r, Glyph g, bool pressed, bool enabled) {
    RECT inner = r;
    if (pressed) {
        theme_frame(dc, inner, sys(COLOR_BTNSHADOW));
        InflateRect(&inner, -1, -1);
        theme_fill(dc, inner, sys(COLOR_BTNFACE));
        // The face is already filled, so this moves only the glyph. In a 16 x 14 button the close
        // cross starts at (4, 3) when raised and at (5, 4) when pressed.
        OffsetRect(&inner, 1, 1);
    } else {
        theme_raised(dc, inner);
        theme_fill(dc, inner, sys(COLOR_BTNFACE));
    }
    theme_glyph(dc, inner, g, sys(COLOR_BTNTEXT), !enabled);
}

// Draws the face without a caption. `r` is a copy, so the caller does not learn how far the edges
// reach: 2 pixels for a plain raised button, 3 for a raised default one, 2 for a pressed one.
void theme_push_button(HDC dc, RECT r, bool pressed, bool is_default, bool focused) {
    (void)focused;
    // A pressed button gets the black ring even when it is not the default one. Below, it has a
    // flat grey line in place of the raised edge.
    if (is_default || pressed) {
        theme_frame(dc, r, sys(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (pressed) {
        theme_frame(dc, r, sys(COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
    } else {
        theme_raised(dc, r);
    }
    theme_fill(dc, r, sys(COLOR_BTNFACE));
}

void theme_check_box(HDC dc, const RECT& r, int check, bool pushed, bool enabled) {
    // In a row 20 pixels high the box starts 3 pixels down, (20 - 13) / 2. The bottom is set on
    // the next line because it depends on this top.
    RECT box{r.left, r.top + (r.bottom - r.top - 13) / 2, r.left + 13, 0};
    box.bottom = box.top + 13;
    RECT in = box;
    theme_sunken(dc, in);
    // A grey inside has three causes: held down, disabled or indeterminate. The mark turns grey
    // for the last two only, so a checked box that is held down keeps its dark mark.
    bool grey = pushed || !enabled || check == 2;
    theme_fill(dc, in, grey ? sys(COLOR_BTNFACE) : sys(COLOR_WINDOW));
    if (check != 0) {
        COLORREF mark = (!enabled || check == 2) ? sys(COLOR_BTNSHADOW) : sys(COLOR_WINDOWTEXT);
        // The sunken edge takes 2 pixels on each side and leaves 9 x 9, so an offset of 1 centres
        // the 7 x 7 mark.
        pixmap(dc, in.left + 1, in.top + 1, kCheck, 7, 'X', mark);
    }
}

// One pass over the picture for each letter, each with its own colour. The dots in the corners
// match no pass, so the background stays visible around the circle and must be painted beforehand.
void theme_radio(HDC dc, const RECT& r, bool checked, bool pushed, bool enabled) {
    int x = r.left, y = r.top + (r.bottom - r.top - 12) / 2;
    COLORREF inside = (pushed || !enabled) ? sys(COLOR_BTNFACE) : sys(COLOR_WINDOW);
    pixmap(dc, x, y, kRadio, 12, 'S', sys(COLOR_BTNSHADOW));
    pixmap(dc, x, y, kRadio, 12, 'D', sys(COLOR_3DDKSHADOW));
    pixmap(dc, x, y, kRadio, 12, 'H', sys(COLOR_BTNHIGHLIGHT));
    pixmap(dc, x, y, kRadio, 12, 'L', sys(COLOR_3DLIGHT));
    pixmap(dc, x, y, kRadio, 12, 'W', inside);
    // The 4 x 4 bullet sits in the middle of the 12 x 12 circle: (12 - 4) / 2 = 4. It comes after
    // the inside, which would otherwise cover it.
    if (checked) pixmap(dc, x + 4, y + 4, kBullet, 4, 'X', enabled ? sys(COLOR_WINDOWTEXT) : sys(COLOR_BTNSHADOW));
}

void theme_focus(HDC dc, const RECT& r) { DrawFocusRect(dc, &r); }

// Works along one axis, so it serves both directions. `start` counts from the beginning of the
// bar, first arrow included. On false neither output is written. Example: length 100, arrow 16,
// values 0 to 99, page 10 and position 45 give a track of 68, a thumb of 8 and a start of 46.
bool theme_thumb(int length, int arrow, const ScrollState& s, int* start, int* size) {
    int track = length - 2 * arrow;
    int range = s.max - s.min;
    if (track <= 0 || range < 0) return false;
    // A page larger than the whole range counts as the whole range. The thumb would then fill the
    // track, and the check below reports that there is none.
    int page = static_cast<int>(std::min<UINT>(s.page, static_cast<UINT>(range) + 1));
    int thumb = arrow;
    // With no page size the thumb is as long as an arrow. Otherwise it is the page's share of the
    // track, at least 8 pixels: 68 * 10 / 100 gives 6, which becomes 8. The product is taken in 64
    // bits because a large page would overflow an int.
    if (page > 0) thumb = std::max(8, static_cast<int>(static_cast<int64_t>(track) * page / (range + 1)));
    if (thumb >= track) return false;
    // The last position is the one where the page ends at the maximum: 99 - 9 = 90 in the example.
    // There the offset is 68 - 8 = 60, and the thumb ends at 84, exactly where the far arrow
    // begins. Positions outside this span are clamped.
    int span = range - std::max(page - 1, 0);
    int pos = std::clamp(s.pos, s.min, s.min + std::max(span, 0));
    int offset = span > 0 ? static_cast<int>(static_cast<int64_t>(track - thumb) * (pos - s.min) / span) : 0;
    *start = arrow + offset;
    *size = thumb;
    return true;
}

// Both arrows are drawn raised, never pressed. The track is painted before the thumb, which lies
// on top of it.
void theme_scroll_bar(HDC dc, const RECT& r, bool vertical, const ScrollState& s, bool enabled) {
    int length = vertical ? r.bottom - r.top : r.right - r.left;
    int thick = vertical ? r.right - r.left : r.bottom - r.top;
    // On a bar too short for two square arrows each gets half the length: 16 thick and 20 long
    // gives arrows of 10 and no track.
    int arrow = std::min(thick, length / 2);
    // A range with a single value or both arrows disabled makes the whole bar unusable: grey
    // arrows, a plain track and no thumb.
    bool usable = enabled && s.max > s.min && (s.disabled_arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
    RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
    RECT last = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
    bool first_on = usable && !(s.disabled_arrows & ESB_DISABLE_LTUP);
    bool last_on = usable && !(s.disabled_arrows & ESB_DISABLE_RTDN);
    theme_button(dc, first, vertical ? Glyph::ArrowUp : Glyph::ArrowLeft, false, first_on);
    theme_button(dc, last, vertical ? Glyph::ArrowDown : Glyph::ArrowRight, false, last_on);
    RECT track = vertical ? RECT{r.left, first.bottom, r.right, last.top} : RECT{first.right, r.top, last.left, r.bottom};
    if (track.right <= track.left || track.bottom <= track.top) return;
    // The classic track: a fine checker of white and the face colour.
    COLORREF a = sys(COLOR_BTNHIGHLIGHT), b = sys(COLOR_BTNFACE);
    theme_fill(dc, track, b);
    // Sets the pixels whose x + y is even. The parity comes from the coordinates and not from the
    // track's corner, so each row is offset by one from the row before it.
    for (LONG y = track.top; y < track.bottom; ++y)
        for (LONG x = track.left + ((track.left + y) & 1); x < track.right; x += 2) pixel(dc, x, y, a);
    int start, size;
    // The usable test must come first, since `start` and `size` are set only when theme_thumb
    // returns true. A page that covers the range also ends here, with live arrows and an empty
    // track.
    if (!usable || !theme_thumb(length, arrow, s, &start, &size)) return;
    RECT thumb = vertical ? RECT{r.left, r.top + start, r.right, r.top + start + size}
                          : RECT{r.left + start, r.top, r.left + start + size, r.bottom};
    theme_raised(dc, thumb);
    theme_fill(dc, thumb, sys(COLOR_BTNFACE));
}

// Drawn at the image's own size, without scaling or blending: a pixel is either copied whole or
// skipped.
void theme_icon_image(HDC dc, int x, int y, const IconImage& image) {
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i) {
            // Rows follow one another from the top. The cast comes first so that the product is
            // computed as size_t.
            size_t k = static_cast<size_t>(j) * image.width + i;
            uint32_t p = image.pixels[k];
            if ((p >> 24) < 128) continue;
            // The pixel holds red above green above blue, while a COLORREF has red in its lowest
            // byte, so the parts are taken out and put together again.
            pixel(dc, x + i, y + j, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
}

// The pen and brush found in the device context are put back at the end, so the cases may leave
// their own brushes selected.
void theme_std_icon(HDC dc, int x, int y, int id) {
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    auto disc = [&](COLORREF fill, COLORREF edge) {
        HPEN pen = CreatePen(PS_SOLID, 1, edge);
        SelectObject(dc, pen);
        SelectObject(dc, theme_brush(fill));
        Ellipse(dc, x + 1, y + 1, x + 31, y + 31);
        // The pen must be out of the device context before it is deleted. The brush is a kept one
        // and may stay selected.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    };
    // Offsets are counted from the icon's top left corner; right and bottom are exclusive, so 14
    // to 18 is 4 pixels wide.
    auto block = [&](int l, int t, int r, int b, COLORREF c) { theme_fill(dc, RECT{x + l, y + t, x + r, y + b}, c); };
    switch (id) {
        case 32513: {  // IDI_HAND, the error: a red disc with a white cross
            disc(RGB(255, 0, 0), RGB(128, 0, 0));
            HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
            SelectObject(dc, pen);
            MoveToEx(dc, x + 10, y + 10, nullptr);
            LineTo(dc, x + 21, y + 21);
            MoveToEx(dc, x + 21, y + 10, nullptr);
            LineTo(dc, x + 10, y + 21);
            SelectObject(dc, GetStockObject(BLACK_PEN));
            DeleteObject(pen);
            break;
        }
        case 32514: {  // IDI_QUESTION: a white disc with a blue question mark
            disc(RGB(255, 255, 255), RGB(0, 0, 128));
            HFONT f = CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
            theme_text(dc, "?", RECT{x, y + 1, x + 32, y + 32}, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                       RGB(0, 0, 192), false, f);
            // theme_text has already selected the previous font again, so this one is free to be
            // deleted.
            DeleteObject(f);
            break;
        }
        case 32515: {  // IDI_EXCLAMATION, the warning: a yellow triangle with a black mark
            POINT tri[3] = {{x + 15, y + 1}, {x + 31, y + 30}, {x, y + 30}};
            // No pen is chosen here, so the outline is drawn with the black stock pen selected at
            // the top.
            SelectObject(dc, theme_brush(RGB(255, 255, 0)));
            Polygon(dc, tri, 3);
            block(14, 9, 18, 21, RGB(0, 0, 0));
            block(14, 23, 18, 27, RGB(0, 0, 0));
            break;
        }
        case 32516:  // IDI_ASTERISK, the information: a white disc with a blue i
            disc(RGB(255, 255, 255), RGB(0, 0, 128));
            block(14, 7, 18, 11, RGB(0, 0, 192));
            block(14, 13, 18, 25, RGB(0, 0, 192));
            block(12, 13, 14, 15, RGB(0, 0, 192));
            block(12, 23, 20, 25, RGB(0, 0, 192));
            break;
        default:  // IDI_APPLICATION, IDI_WINLOGO: a small window
            // A black rectangle with a white one a pixel smaller on each side leaves a one-pixel
            // border; the caption strip then covers the top 5 rows of the white.
            block(2, 4, 30, 28, RGB(0, 0, 0));
            block(3, 5, 29, 27, RGB(255, 255, 255));
            block(3, 5, 29, 10, sys(COLOR_ACTIVECAPTION));
            break;
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
}

}  // namespace kr

// An index outside the table gives 0, which is also the value of black, so the result alone does
// not tell a caller that the index was wrong.
DWORD GetSysColor(int index) {
    if (index < 0 || index > COLOR_MENUBAR) return 0;
    return kr::kSysColours[index];
}

// The brush comes from the shared cache, so the caller does not own it. An index outside the table
// gives an empty handle.
HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index > COLOR_MENUBAR) return HBRUSH();
    return kr::theme_brush(kr::kSysColours[index]);
}

// The outer ring is drawn first, then the inner one, then the middle. If both the raised and the
// sunken bit of a ring are set, raised wins.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (rect == nullptr) return FALSE;
    RECT r = *rect;
    // Works on `r` by reference and moves in only the sides it drew, so the next ring lies
    // directly inside. The bottom and right strips come last and take the corners they share with
    // the light ones.
    auto ring = [&](COLORREF tl, COLORREF br) {
        if (flags & BF_TOP) kr::theme_fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
        if (flags & BF_LEFT) kr::theme_fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
        if (flags & BF_BOTTOM) kr::theme_fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
        if (flags & BF_RIGHT) kr::theme_fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
        if (flags & BF_LEFT) r.left++;
        if (flags & BF_TOP) r.top++;
        if (flags & BF_RIGHT) r.right--;
        if (flags & BF_BOTTOM) r.bottom--;
    };
    if (edge & BDR_RAISEDOUTER) {
        ring(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    } else if (edge & BDR_SUNKENOUTER) {
        ring(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (edge & BDR_RAISEDINNER) {
        ring(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    } else if (edge & BDR_SUNKENINNER) {
        ring(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    if (flags & BF_MIDDLE) kr::theme_fill(dc, r, GetSysColor(COLOR_BTNFACE));
    // The caller's rectangle changes only on request. With both rings on all four sides, 0 to 20
    // becomes 2 to 18.
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
    if (rect == nullptr || type != DFC_CAPTION) return FALSE;
    kr::Glyph g;
    // The low byte picks the button; the pushed and inactive flags lie above it and must be masked
    // off. A caption button not listed here draws nothing and returns FALSE.
    switch (state & 0xFF) {
        case DFCS_CAPTIONCLOSE: g = kr::Glyph::Close; break;
        case DFCS_CAPTIONMIN: g = kr::Glyph::Minimize; break;
        case DFCS_CAPTIONMAX: g = kr::Glyph::Maximize; break;
        case DFCS_CAPTIONRESTORE: g = kr::Glyph::Restore; break;
        default: return FALSE;
    }
    kr::theme_button(dc, *rect, g, (state & DFCS_PUSHED) != 0, (state & DFCS_INACTIVE) == 0);
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    if (rect == nullptr) return FALSE;
    // Every other pixel of the outline, inverted, so drawing it twice restores.
    const RECT& r = *rect;
    int old = SetROP2(dc, R2_NOT);
    auto dot = [&](LONG x, LONG y) {
        // Counted from the rectangle's own corner, so the same rectangle gives the same dots
        // wherever it lies.
        if (((x - r.left) + (y - r.top)) % 2 != 0) return;
        MoveToEx(dc, x, y, nullptr);
        // LineTo leaves out its end point, so this touches a single pixel.
        LineTo(dc, x + 1, y);
    };
    for (LONG x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high the top and bottom rows are the same. Without this test
        // each dot would be inverted twice and vanish.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The corners were done with the rows, so the sides leave them out; a second visit would undo
    // them.
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    SetROP2(dc, old);
    return TRUE;
}

// A decoded image comes before the built-in drawing. An icon with neither draws nothing and
// returns FALSE.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    int standard = 0;
    // 32 x 32 guides which image is chosen; one of another size is still drawn at its own size.
    const kr::IconImage* image = kr::icon_image(icon, 32, 32, &standard);
    if (image != nullptr) {
        kr::theme_icon_image(dc, x, y, *image);
        return TRUE;
    }
    if (standard == 0) return FALSE;
    kr::theme_std_icon(dc, x, y, standard);
    return TRUE;
}
