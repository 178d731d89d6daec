// The one look of the window layer: plain and classic, fixed here. Frames, controls,
// menus and message boxes draw with these colours, fonts and pieces, so that a picture
// of the interface is the same on every machine.
#pragma once
#include <string>

#include "kr/resources.h"
#include "user/window.h"
#include "win32.h"

namespace kr {

// A solid brush of a colour, kept for the life of the process (never to be deleted).
HBRUSH theme_brush(COLORREF colour);
void theme_fill(HDC dc, const RECT& r, COLORREF colour);
void theme_fill_sys(HDC dc, const RECT& r, int colour_index);
// A rectangle's outline, one pixel, inside `r`.
void theme_frame(HDC dc, const RECT& r, COLORREF colour);
// Two-colour edge one pixel wide inside `r`: top and left in `light`, bottom and right in
// `dark`; `r` shrinks by one.
void theme_edge(HDC dc, RECT& r, COLORREF light, COLORREF dark);
// The classic raised (push button, caption button, frame) and sunken (field) edges,
// two pixels; `r` shrinks by two.
void theme_raised(HDC dc, RECT& r, bool outer_black = true);
void theme_sunken(HDC dc, RECT& r);

// The interface font (the dialog font) and its bold form (captions, default menu items).
HFONT theme_font();
HFONT theme_bold_font();

// Text in the interface font: DrawText's format, the colour; a disabled text is drawn
// embossed (white, then grey one pixel up and left).
void theme_text(HDC dc, const std::string& text, RECT r, UINT format, COLORREF colour, bool disabled = false,
                HFONT font = HFONT());

// Small pictures drawn in `colour`, centred in `r`.
enum class Glyph { Close, Minimize, Maximize, Restore, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Check, Bullet, SubMenu };
void theme_glyph(HDC dc, const RECT& r, Glyph g, COLORREF colour, bool disabled = false);

// A caption or scroll bar button: raised face, the glyph, pressed shifts it.
void theme_button(HDC dc, RECT r, Glyph g, bool pressed, bool enabled);
// A push button's face (the default one has a black ring).
void theme_push_button(HDC dc, RECT r, bool pressed, bool is_default, bool focused);
// A check box (13 x 13) and a radio button (12 x 12) at the rectangle's left, centred
// vertically. `check` 0, 1 or 2 (indeterminate).
void theme_check_box(HDC dc, const RECT& r, int check, bool pushed, bool enabled);
void theme_radio(HDC dc, const RECT& r, bool checked, bool pushed, bool enabled);
// The dotted focus outline (XOR, as DrawFocusRect).
void theme_focus(HDC dc, const RECT& r);

// A scroll bar in `r` (arrows, track, thumb), vertical or horizontal.
void theme_scroll_bar(HDC dc, const RECT& r, bool vertical, const ScrollState& s, bool enabled);
// The thumb's place along a bar of `length` pixels (arrows included); false when the
// bar shows no thumb.
bool theme_thumb(int length, int arrow, const ScrollState& s, int* start, int* size);

// The standard icons, 32 x 32, drawn at (x, y): IDI_ numbers 32512 .. 32517.
void theme_std_icon(HDC dc, int x, int y, int id);
// A decoded icon image drawn at (x, y) (alpha above half shows).
void theme_icon_image(HDC dc, int x, int y, const IconImage& image);
// The picture of an icon handle: its image when it has one (size nearest w x h), else
// nullptr; `standard` gets its IDI_ number for a standard icon.
const IconImage* icon_image(HICON icon, int w, int h, int* standard);

}  // namespace kr
