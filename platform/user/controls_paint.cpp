// How the standard controls look: buttons of every kind, statics, edit fields (selection
// and caret), list boxes, combo boxes, scroll bars, the MDI client. Each painter reads
// the control's state through its own messages, asked of the class's procedure (so a
// program's subclass hears nothing of it), and draws the whole client area.
#include <algorithm>
#include <vector>

#include "user/controls.h"
#include "user/paint.h"
#include "user/theme.h"

namespace kr {
namespace {

constexpr int kComboField = 20;   // a combo box's closed field, as tall as its edit part
constexpr int kComboButton = 16;  // the drop-down button's width
constexpr int kTextMargin = 2;    // list items and edit text start this far in

// A question to the control's own class procedure.
LRESULT ask(HWND hwnd, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
    // A missing window or a class without a procedure answers 0, which callers read as an ordinary
    // reply: no items, nothing pressed, an empty selection.
    Window* w = window_of(hwnd);
    if (w == nullptr || w->window_class->proc == nullptr) return 0;
    return CallWindowProc(w->window_class->proc, hwnd, msg, wparam, lparam);
}

std::string item_text(HWND hwnd, UINT len_msg, UINT text_msg, int index) {
    // The length is asked first to size the buffer, with one byte more for the terminating zero. A
    // negative length is the error answer for a bad index and gives an empty string. The final
    // resize cuts the buffer to the count the copy reports, so the terminator never ends up in the
    // result.
    LRESULT n = ask(hwnd, len_msg, static_cast<WPARAM>(index));
    if (n < 0) return std::string();
    std::string s(static_cast<size_t>(n) + 1, '\0');
    LRESULT got = ask(hwnd, text_msg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return s;
}

bool enabled(const Window* w) { return !(w->style & WS_DISABLED); }
bool focused(HWND hwnd) { return GetFocus() == hwnd; }

RECT client_of(const Window* w) {
    // Moves the client rectangle to a zero origin, since the painters draw in client coordinates:
    // a client area from (10, 30) to (110, 80) becomes 0, 0, 100, 50.
    return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

int text_width(HDC dc, const std::string& s) {
    // Measures in whatever font is selected into the DC, so callers select theme_font() first;
    // otherwise the width would not match the text as drawn. The same holds for line_height.
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
}

int line_height(HDC dc) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return tm.tmHeight;
}

// ---- Buttons ------------------------------------------------------------------------

void paint_button(HWND hwnd, Window* w, HDC dc) {
    RECT r = client_of(w);
    UINT type = w->style & BS_TYPEMASK;
    // One BM_GETSTATE answer carries both facts: the low two bits are the check state (0 clear, 1
    // checked, 2 indeterminate) and BST_PUSHED is a separate bit.
    UINT state = static_cast<UINT>(ask(hwnd, BM_GETSTATE));
    int check = static_cast<int>(state & 3);
    bool pushed = (state & BST_PUSHED) != 0;
    bool focus = focused(hwnd);
    bool on = enabled(w);
    bool checkish = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    // DrawText centres vertically only together with DT_SINGLELINE, so a multiline button gives up
    // the centring and wraps from the top of its text area.
    UINT vertical = (w->style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    if (type == BS_GROUPBOX) {
        // Only the frame and the title: the controls inside show through.
        HBRUSH bg = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
        HGDIOBJ old = SelectObject(dc, theme_font());
        int th = line_height(dc);
        int tw = w->text.empty() ? 0 : text_width(dc, w->text);
        SelectObject(dc, old);
        // The frame's top line runs through the middle of the title: with a line height of 13 it
        // lies 6 pixels down.
        int y = th / 2;
        theme_frame(dc, RECT{r.left, r.top + y, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_BTNSHADOW));
        // The highlight lines lie one pixel right of and below the shadow frame, which makes the
        // border look engraved. The frame stops one pixel short at the right and bottom to leave
        // room for them.
        RECT light{r.left + 1, r.top + y + 1, r.right, r.bottom};
        theme_fill(dc, RECT{light.left, light.top, light.right - 2, light.top + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
        theme_fill(dc, RECT{light.left, light.top, light.left + 1, light.bottom - 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
        theme_fill(dc, RECT{light.left - 1, light.bottom - 1, light.right, light.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
        theme_fill(dc, RECT{light.right - 1, light.top - 1, light.right, light.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
        if (tw > 0) {
            // The title's background is filled over the frame line to open a gap for the text, so
            // it must come after the frame. A title 40 pixels wide clears from 6 to 50 and its
            // text starts at 8, leaving two pixels free on either side.
            RECT title{r.left + 6, r.top, r.left + 10 + tw, r.top + th};
            FillRect(dc, &title, bg);
            theme_text(dc, w->text, RECT{title.left + 2, title.top, title.right, title.bottom}, DT_LEFT | DT_SINGLELINE,
                       GetTextColor(dc), !on);
        }
        return;
    }
    if (checkish || radio) {
        // With BS_PUSHLIKE there is no box to carry the check state, so checked and indeterminate
        // both show as a pressed button. Control then leaves this block and reaches the push
        // button code at the end.
        if (w->style & BS_PUSHLIKE) {
            pushed = pushed || check != 0;
        } else {
            HBRUSH bg = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
            FillRect(dc, &r, bg);
            bool left_text = (w->style & BS_LEFTTEXT) != 0;
            // The mark gets a strip 13 pixels wide and the text begins 17 pixels from the same
            // edge, so four pixels separate them. BS_LEFTTEXT mirrors both to the right side.
            RECT box = left_text ? RECT{r.right - 13, r.top, r.right, r.bottom} : r;
            if (radio) theme_radio(dc, box, check == 1, pushed, on);
            else theme_check_box(dc, box, check, pushed, on);
            RECT text = left_text ? RECT{r.left, r.top, r.right - 17, r.bottom} : RECT{r.left + 17, r.top, r.right, r.bottom};
            // GetTextColor returns what control_colours left in the DC, so a text colour the
            // parent set while answering the colour message is used here.
            theme_text(dc, w->text, text, DT_LEFT | vertical, GetTextColor(dc), !on);
            if (focus && !w->text.empty()) {
                // DT_CALCRECT draws nothing and only measures the label, so that the focus
                // rectangle fits the text and not the whole text area. The format has to match the
                // one used for drawing, or a wrapped label would be measured wrongly.
                RECT calc = text;
                HGDIOBJ old = SelectObject(dc, theme_font());
                DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &calc, DT_LEFT | vertical | DT_CALCRECT);
                SelectObject(dc, old);
                int h = calc.bottom - calc.top;
                // Centres the measured height in the text area and adds one pixel all round. For
                // an area 20 high and text 13 high the top is 7 / 2 - 1 = 2 and the bottom 2 + 13
                // + 2 = 17. A multiline label is drawn from the top, so its rectangle starts there
                // instead.
                RECT f{text.left - 1, text.top + (text.bottom - text.top - h) / 2 - 1, calc.right + 1, 0};
                if (w->style & BS_MULTILINE) f.top = text.top - 1;
                f.bottom = f.top + h + 2;
                theme_focus(dc, f);
            }
            return;
        }
    }
    if (type == BS_OWNERDRAW) {
        // No draw-item message here: the owner paints the face through its button brush.
        FillRect(dc, &r, control_colours(hwnd, dc, WM_CTLCOLORBTN));
        RECT edge = r;
        theme_edge(dc, edge, GetSysColor(pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                   GetSysColor(pushed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
        if (focus) {
            RECT f = r;
            InflateRect(&f, -2, -2);
            theme_focus(dc, f);
        }
        return;
    }
    // A push button (or a check box or radio button that looks like one).
    control_colours(hwnd, dc, WM_CTLCOLORBTN);
    bool is_default = type == BS_DEFPUSHBUTTON;
    theme_push_button(dc, r, pushed, is_default, focus);
    RECT text = r;
    InflateRect(&text, -4, -3);
    // The label moves one pixel right and down while the button is pressed, so that it seems to
    // sink with the face. The focus rectangle below is taken from r and stays in place.
    if (pushed) OffsetRect(&text, 1, 1);
    theme_text(dc, w->text, text, DT_CENTER | vertical, GetSysColor(COLOR_BTNTEXT), !on);
    if (focus) {
        RECT f = r;
        InflateRect(&f, -4, -4);
        theme_focus(dc, f);
    }
}

// ---- Statics ------------------------------------------------------------------------

void paint_static(HWND hwnd, Window* w, HDC dc) {
    RECT r = client_of(w);
    UINT type = w->style & SS_TYPEMASK;
    // The plain rectangles, frames and etched lines use fixed system colours and return from the
    // switch, so the parent gets no WM_CTLCOLORSTATIC for them. Text, icons and bitmaps go on to
    // the code below.
    switch (type) {
        case SS_BLACKRECT: theme_fill_sys(dc, r, COLOR_3DDKSHADOW); return;
        case SS_GRAYRECT: theme_fill_sys(dc, r, COLOR_BTNSHADOW); return;
        case SS_WHITERECT: theme_fill_sys(dc, r, COLOR_BTNHIGHLIGHT); return;
        case SS_BLACKFRAME: theme_frame(dc, r, GetSysColor(COLOR_3DDKSHADOW)); return;
        case SS_GRAYFRAME: theme_frame(dc, r, GetSysColor(COLOR_BTNSHADOW)); return;
        case SS_WHITEFRAME: theme_frame(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT)); return;
        case SS_ETCHEDHORZ:
            theme_fill_sys(dc, RECT{r.left, r.top, r.right, r.top + 1}, COLOR_BTNSHADOW);
            theme_fill_sys(dc, RECT{r.left, r.top + 1, r.right, r.top + 2}, COLOR_BTNHIGHLIGHT);
            return;
        case SS_ETCHEDVERT:
            theme_fill_sys(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, COLOR_BTNSHADOW);
            theme_fill_sys(dc, RECT{r.left + 1, r.top, r.left + 2, r.bottom}, COLOR_BTNHIGHLIGHT);
            return;
        case SS_ETCHEDFRAME: {
            RECT e = r;
            theme_edge(dc, e, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            // Draws the edge a second time with the two colours exchanged; a shadow and a
            // highlight side by side give the groove of an etched frame.
            theme_edge(dc, e, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
            return;
        }
        default: break;
    }
    HBRUSH bg = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, bg);
    if (w->style & SS_SUNKEN) theme_edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (type == SS_ICON) {
        HICON icon = HICON(static_cast<uint32_t>(ask(hwnd, STM_GETICON)));
        if (icon) DrawIcon(dc, r.left, r.top, icon);
        return;
    }
    if (type == SS_BITMAP) {
        // The image at the top left, cut to the control.
        HBITMAP image(static_cast<uint32_t>(ask(hwnd, STM_GETIMAGE)));
        BITMAP info{};
        // GetObject supplies the image's size and answers 0 for a handle that is no bitmap, in
        // which case only the background stays. The copy takes the smaller of image and control in
        // each direction and does not stretch: a 100 by 40 image in a 60 by 50 control copies 60
        // by 40.
        if (image && GetObject(image, sizeof info, &info) != 0) {
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, image);
            BitBlt(dc, r.left, r.top, std::min<int>(info.bmWidth, r.right - r.left),
                   std::min<int>(info.bmHeight, r.bottom - r.top), memory, 0, 0, SRCCOPY);
            // The DC's first bitmap goes back in before the DC is deleted, so that the control's
            // image is no longer selected anywhere and its owner can use or delete it.
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        return;
    }
    // Types drawn by their owner get the background and, with SS_SUNKEN, the edge, but no text.
    if (type == SS_OWNERDRAW || type == SS_USERITEM) return;
    UINT format = DT_EXPANDTABS;
    if (type == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
    else if (type == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
    else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) format |= DT_LEFT | DT_SINGLELINE;
    else format |= DT_LEFT | DT_WORDBREAK;
    if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // For text, SS_CENTERIMAGE means vertical centring. DT_VCENTER works only on a single line, so
    // word wrapping is taken out of the format again.
    if (w->style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    theme_text(dc, w->text, r, format, GetTextColor(dc), !enabled(w));
}

// ---- Edit fields ----------------------------------------------------------------------

struct EditLine {
    size_t start;  // character index of the line's first character
    std::string text;
};

// Splits the text at each CR LF pair and keeps every line's place in the whole text, so that
// selection and caret indexes can be compared with it. "ab\r\ncd" gives "ab" at 0 and "cd" at 4.
// There is at least one line, even for empty text, and text ending in a line break gets an empty
// last line where the caret can stand. A lone CR or LF does not split.
std::vector<EditLine> edit_lines(const std::string& text, bool multi) {
    std::vector<EditLine> lines;
    if (!multi) {
        lines.push_back(EditLine{0, text});
        return lines;
    }
    size_t start = 0;
    for (;;) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(EditLine{start, text.substr(start)});
            return lines;
        }
        lines.push_back(EditLine{start, text.substr(start, end - start)});
        start = end + 2;
    }
}

void paint_edit(HWND hwnd, Window* w, HDC dc) {
    RECT r = client_of(w);
    bool on = enabled(w);
    bool readonly = (w->style & ES_READONLY) != 0;
    // A disabled or read-only field asks its parent with the message for statics, which by default
    // gives the button face colour in place of the window colour.
    HBRUSH bg = control_colours(hwnd, dc, (!on || readonly) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &r, bg);
    COLORREF fore = on ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    bool multi = (w->style & ES_MULTILINE) != 0;
    std::string text = w->text;
    // The mask has as many characters as the text, so the selection and caret indexes from the
    // control still fit. Everything after this point measures and draws the masked copy.
    if (char pw = static_cast<char>(ask(hwnd, EM_GETPASSWORDCHAR)); pw != 0 && !multi) text.assign(text.size(), pw);
    LRESULT sel = ask(hwnd, EM_GETSEL);
    // EM_GETSEL packs both ends into one value, one word each. They are put in order for drawing
    // the selection, while the second end as it came is kept for the caret.
    size_t a = LOWORD(sel), b = HIWORD(sel);
    size_t sel_from = std::min(a, b), sel_to = std::max(a, b);
    bool focus = focused(hwnd);
    // Without the focus a selection is hidden unless ES_NOHIDESEL asks to keep it; an empty
    // selection has nothing to show.
    bool show_sel = (focus || (w->style & ES_NOHIDESEL)) && sel_from != sel_to;
    HGDIOBJ old_font = SelectObject(dc, theme_font());
    int lh = line_height(dc);
    std::vector<EditLine> lines = edit_lines(text, multi);
    size_t first = multi ? static_cast<size_t>(std::max<LRESULT>(0, ask(hwnd, EM_GETFIRSTVISIBLELINE))) : 0;
    int width = r.right - r.left - 2 * kTextMargin;
    // The caret stands at the selection's moving end; a single line scrolls to show it.
    size_t caret = b;
    int offset = 0;
    if (!multi) {
        int caret_x = text_width(dc, text.substr(0, std::min(caret, text.size())));
        // The scroll offset is worked out anew from the caret at each paint and stored nowhere.
        // With a width of 100 and the caret 130 pixels into the text it is 130 - 99 = 31, which
        // puts the caret on the last pixel column of the text area.
        if (caret_x > width - 1) offset = caret_x - (width - 1);
    }
    SetBkMode(dc, TRANSPARENT);
    // i counts lines of the text and row counts lines on screen. The loop tests a line's top edge
    // only, so a last line that fits in part is still drawn.
    for (size_t i = first, row = 0; i < lines.size(); ++i, ++row) {
        int y = r.top + 1 + static_cast<int>(row) * lh;
        if (y >= r.bottom) break;
        const EditLine& line = lines[i];
        int line_w = text_width(dc, line.text);
        int x = r.left + kTextMargin - offset;
        if (w->style & ES_CENTER) x = r.left + (r.right - r.left - line_w) / 2;
        else if (w->style & ES_RIGHT) x = r.right - kTextMargin - line_w;
        // Three runs: before, inside and after the selection.
        size_t s0 = std::clamp(sel_from, line.start, line.start + line.text.size()) - line.start;
        // Both selection ends are clamped to this line and made relative to its start, so a
        // selection across lines is cut correctly. For "ab" at 0 and "cd" at 4 with characters 1
        // to 5 selected, the first line highlights "b" and the second "c"; a line outside the
        // selection gets two equal ends and an empty middle run.
        size_t s1 = std::clamp(sel_to, line.start, line.start + line.text.size()) - line.start;
        // With no selection to show, both cuts move to the end of the line and the whole line is
        // drawn as the first run.
        if (!show_sel) s0 = s1 = line.text.size();
        std::string before = line.text.substr(0, s0), inside = line.text.substr(s0, s1 - s0), after = line.text.substr(s1);
        SetTextColor(dc, fore);
        TextOut(dc, x, y, before.c_str(), static_cast<int>(before.size()));
        int xs = x + text_width(dc, before);
        if (!inside.empty()) {
            int wi = text_width(dc, inside);
            theme_fill_sys(dc, RECT{xs, y, xs + wi, y + lh}, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOut(dc, xs, y, inside.c_str(), static_cast<int>(inside.size()));
            xs += wi;
        }
        SetTextColor(dc, fore);
        TextOut(dc, xs, y, after.c_str(), static_cast<int>(after.size()));
        // The end of the line counts as inside it, so the caret can stand after the last
        // character. It is drawn after the text and the highlight, which would otherwise cover it.
        if (focus && caret >= line.start && caret <= line.start + line.text.size() &&
            (i + 1 == lines.size() || caret < lines[i + 1].start)) {
            int cx = x + text_width(dc, line.text.substr(0, caret - line.start));
            theme_fill(dc, RECT{cx, y, cx + 1, y + lh}, GetSysColor(COLOR_WINDOWTEXT));
        }
    }
    SelectObject(dc, old_font);
}

// ---- List boxes -------------------------------------------------------------------------

void paint_list_items(HWND hwnd, HDC dc, RECT area, bool on, bool focus, bool combo, int chosen) {
    // List boxes and combo boxes share this row painter; the combo flag picks the matching message
    // of each pair. A combo box has one chosen item, passed in by the caller, while a list box is
    // asked about each row, so several rows can show as selected.
    UINT count_msg = combo ? CB_GETCOUNT : LB_GETCOUNT;
    int count = static_cast<int>(ask(hwnd, count_msg));
    int top = static_cast<int>(ask(hwnd, combo ? CB_GETTOPINDEX : LB_GETTOPINDEX));
    int h = static_cast<int>(ask(hwnd, combo ? CB_GETITEMHEIGHT : LB_GETITEMHEIGHT, 0));
    // Rows need a positive height: with zero every row would land on the same spot and the loop
    // would run through the whole list without reaching the bottom of the area.
    if (h <= 0) h = 13;
    int caret = combo ? chosen : static_cast<int>(ask(hwnd, LB_GETCARETINDEX));
    // A list box with tab stops lays its items' fields out in columns.
    std::vector<int> stops;
    int interval = 1;
    const bool tabbed = !combo && listbox_tab_stops(hwnd, &stops, &interval);
    for (int i = std::max(top, 0); i < count; ++i) {
        int y = area.top + (i - top) * h;
        if (y >= area.bottom) break;
        RECT item{area.left, y, area.right, y + h};
        std::string text = combo ? item_text(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, i)
                                 : item_text(hwnd, LB_GETTEXTLEN, LB_GETTEXT, i);
        // Only a positive answer counts as selected, so the error value of -1 leaves the row
        // plain.
        bool selected = combo ? i == chosen : ask(hwnd, LB_GETSEL, static_cast<WPARAM>(i)) > 0;
        COLORREF colour = GetSysColor(on ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        if (selected) {
            theme_fill_sys(dc, item, COLOR_HIGHLIGHT);
            colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        RECT tr{item.left + kTextMargin, item.top, item.right, item.bottom};
        if (tabbed && text.find('\t') != std::string::npos) {
            // Each field starts at the next stop past the text before it.
            size_t from = 0;
            // x is measured from the start of the item's text, not from the window's edge, because
            // the tab stops are given that way.
            int x = 0;
            for (;;) {
                const size_t tab = text.find('\t', from);
                const std::string field = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
                theme_text(dc, field, RECT{tr.left + x, tr.top, tr.right, tr.bottom},
                           DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, colour);
                if (tab == std::string::npos) break;
                const HGDIOBJ old_font = SelectObject(dc, theme_font());
                x += text_width(dc, field);
                SelectObject(dc, old_font);
                // upper_bound finds the first stop strictly beyond x, so a field that ends exactly
                // on a stop moves on to the next one and two fields never touch.
                const auto next = std::upper_bound(stops.begin(), stops.end(), x);
                if (next != stops.end()) {
                    x = *next;
                } else {
                    const int last = stops.empty() ? 0 : stops.back();
                    // Past the last stop the columns go on at a fixed interval. With the last stop
                    // at 100, an interval of 40 and text ending at 150, the next field starts at
                    // 100 + (50 / 40 + 1) * 40 = 180. Without stops the counting starts at 0.
                    x = last + ((x - last) / interval + 1) * interval;
                }
                from = tab + 1;
            }
        } else {
            theme_text(dc, text, tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS, colour);
        }
        // Drawn last so that the row's highlight and text do not cover it. The combo painter
        // passes no focus, so its rows get no focus rectangle.
        if (focus && i == caret) theme_focus(dc, item);
    }
}

void paint_listbox(HWND hwnd, Window* w, HDC dc) {
    RECT r = client_of(w);
    HBRUSH bg = control_colours(hwnd, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &r, bg);
    // The -1 stands for no chosen item; it is not used for a list box, whose rows are asked for
    // their own selection state.
    paint_list_items(hwnd, dc, r, enabled(w), focused(hwnd), false, -1);
    if (w->style & WS_VSCROLL) {
        // The bar follows the items: the rows shown out of all of them.
        int count = static_cast<int>(ask(hwnd, LB_GETCOUNT));
        int h = std::max<int>(1, static_cast<int>(ask(hwnd, LB_GETITEMHEIGHT, 0)));
        ScrollState want;
        want.min = 0;
        // The range counts items from 0 and includes its last value, hence count - 1, and 0 for an
        // empty list. The page is the number of whole rows in view: a box 100 pixels high with
        // rows of 13 has a page of 7.
        want.max = std::max(count - 1, 0);
        want.page = static_cast<UINT>(std::max<LONG>(1, (r.bottom - r.top) / h));
        want.pos = static_cast<int>(ask(hwnd, LB_GETTOPINDEX));
        // The bar is set only when one of its values differs from what the window holds, so an
        // ordinary repaint leaves it alone. The call passes FALSE for redraw because it is made in
        // the middle of painting.
        if (want.max != w->vscroll.max || want.page != w->vscroll.page || want.pos != w->vscroll.pos ||
            want.min != w->vscroll.min) {
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, want.min, want.max, want.page, want.pos, 0};
            SetScrollInfo(hwnd, SB_VERT, &si, FALSE);
        }
    }
}

// ---- Combo boxes ------------------------------------------------------------------------

// A combo box's list in `area`: a frame, the window colour and the items, left of the
// scroll bar `bar_width` wide that a long open list has.
void paint_combo_items(HWND combo, HDC dc, RECT area, bool on, int chosen, int bar_width = 0) {
    theme_frame(dc, area, GetSysColor(COLOR_WINDOWFRAME));
    RECT inside = area;
    InflateRect(&inside, -1, -1);
    theme_fill_sys(dc, inside, COLOR_WINDOW);
    // The strip for the scroll bar is taken off only after the fill, so the window colour also
    // lies under the bar. The max keeps the rectangle from turning inside out when the bar is
    // wider than the list.
    inside.right = std::max(inside.left, inside.right - bar_width);
    paint_list_items(combo, dc, inside, on, false, true, chosen);
}

// The open list of a drop-down combo box, over the whole of its window.
void paint_combo_list(HWND list, Window* w, HDC dc) {
    // The list window holds no items of its own. Selection, rows and the enabled state all come
    // from the combo box, while the size comes from the list window being painted.
    HWND combo = combobox_of_list(list);
    Window* cw = window_of(combo);
    if (cw == nullptr) return;
    int bar_width = 0;
    // A child of the list window is taken to be its scroll bar. Its rectangle is in screen
    // coordinates, but only the width is used, so no conversion is needed.
    if (HWND bar = GetWindow(list, GW_CHILD)) {
        RECT b;
        GetWindowRect(bar, &b);
        bar_width = b.right - b.left;
    }
    paint_combo_items(combo, dc, client_of(w), enabled(cw), static_cast<int>(ask(combo, CB_GETCURSEL)), bar_width);
}

void paint_combobox(HWND hwnd, Window* w, HDC dc) {
    RECT r = client_of(w);
    UINT kind = w->style & 3;
    bool on = enabled(w);
    bool dropped = ask(hwnd, CB_GETDROPPEDSTATE) != 0;
    int chosen = static_cast<int>(ask(hwnd, CB_GETCURSEL));
    // A control lower than the usual field gets a field of its own height, so nothing is laid out
    // below its bottom edge.
    int field_h = std::min<int>(kComboField, r.bottom - r.top);
    RECT field{r.left, r.top, r.right, r.top + field_h};
    // A simple combo box shows its list below the field; a drop-down box is only its
    // field, its open list a window of its own (paint_combo_list).
    if (kind == CBS_SIMPLE) paint_combo_items(hwnd, dc, RECT{r.left, field.bottom, r.right, r.bottom}, on, chosen);
    // The field: a sunken edge around the text and the drop-down button.
    RECT inside = field;
    theme_sunken(dc, inside);
    HBRUSH bg = control_colours(hwnd, dc, (on || kind == CBS_SIMPLE) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    if (kind == CBS_SIMPLE) {
        FillRect(dc, &inside, bg);
        return;
    }
    RECT button{inside.right - kComboButton, inside.top, inside.right, inside.bottom};
    theme_button(dc, button, Glyph::ArrowDown, dropped, on);
    // Only this kind writes its chosen item into the field. For the other kinds no text is drawn
    // here, as their text belongs to the edit part.
    if (kind == CBS_DROPDOWNLIST) {
        RECT text_area{inside.left, inside.top, button.left, inside.bottom};
        FillRect(dc, &text_area, bg);
        std::string text = chosen >= 0 ? item_text(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, chosen) : std::string();
        RECT sel = text_area;
        InflateRect(&sel, -1, -1);
        bool focus = focused(hwnd);
        COLORREF colour = GetSysColor(on ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        // The chosen text is highlighted only while the box has the focus and its list is closed;
        // once the list is open, the highlight is on the chosen row there.
        if (focus && !dropped) {
            theme_fill_sys(dc, sel, COLOR_HIGHLIGHT);
            colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        RECT tr{sel.left + 1, sel.top, sel.right, sel.bottom};
        theme_text(dc, text, tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, colour);
        if (focus && !dropped) theme_focus(dc, sel);
    }
}

// ---- Scroll bars and the MDI client -------------------------------------------------------

void paint_scrollbar(HWND hwnd, Window* w, HDC dc) {
    RECT r = client_of(w);
    // A size box or grip has no range or thumb, so it is filled with the face colour before any
    // scroll state is asked for.
    if (w->style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        theme_fill_sys(dc, r, COLOR_BTNFACE);
        return;
    }
    control_colours(hwnd, dc, WM_CTLCOLORSCROLLBAR);
    // The structure's size has to be filled in before the call. The other fields start at zero, so
    // an answer that fills in nothing leaves an empty range.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, SB_CTL, &si);
    ScrollState s;
    s.min = si.nMin;
    s.max = si.nMax;
    s.page = si.nPage;
    s.pos = si.nPos;
    theme_scroll_bar(dc, r, (w->style & SBS_VERT) != 0, s, enabled(w));
}

bool is(HWND hwnd, const char* cls) { return window_is_class(hwnd, cls); }

}  // namespace

HBRUSH control_colours(HWND hwnd, HDC dc, UINT msg) {
    // Edit fields and lists default to the window colours, and every other message to the button
    // colours.
    bool window_colours = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    // The defaults go into the DC before the question is sent, so that whoever answers can replace
    // them with SetTextColor or SetBkColor. Painters that want the result read the DC after this
    // call; in the other order the defaults would wipe out the answer.
    SetTextColor(dc, GetSysColor(window_colours ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(window_colours ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND parent = GetParent(hwnd);
    HBRUSH answer;
    if (parent && msg != WM_CTLCOLORDLG) {
        // This goes through SendMessage and not through ask, since here the program's own
        // procedure is meant to answer. A control's message goes to its parent, and WM_CTLCOLORDLG
        // to the dialog itself.
        answer = HBRUSH(static_cast<uint32_t>(SendMessage(parent, msg, static_cast<WPARAM>(dc.v), static_cast<LPARAM>(hwnd.v))));
    } else if (msg == WM_CTLCOLORDLG) {
        answer = HBRUSH(static_cast<uint32_t>(SendMessage(hwnd, msg, static_cast<WPARAM>(dc.v), static_cast<LPARAM>(hwnd.v))));
    }
    // The answer may come from any window procedure, so it is used as a brush only if it really is
    // one. Otherwise the system brush that matches the default background is returned; text
    // colours set along the way stay in the DC.
    if (answer && GetObjectType(answer) == OBJ_BRUSH) return answer;
    return GetSysColorBrush(window_colours ? COLOR_WINDOW : COLOR_BTNFACE);
}

bool control_paint(HWND hwnd, HDC dc) {
    Window* w = window_of(hwnd);
    // Windows of a program's own classes are left alone. False means that nothing was drawn, here
    // as well as for a system class without a painter.
    if (w == nullptr || !w->window_class->system) return false;
    if (is(hwnd, "BUTTON")) paint_button(hwnd, w, dc);
    else if (is(hwnd, "STATIC")) paint_static(hwnd, w, dc);
    else if (is(hwnd, "EDIT")) paint_edit(hwnd, w, dc);
    else if (is(hwnd, "LISTBOX")) paint_listbox(hwnd, w, dc);
    else if (is(hwnd, "COMBOBOX")) paint_combobox(hwnd, w, dc);
    else if (combobox_of_list(hwnd)) paint_combo_list(hwnd, w, dc);
    else if (is(hwnd, "SCROLLBAR")) paint_scrollbar(hwnd, w, dc);
    else if (is(hwnd, "MDICLIENT")) theme_fill_sys(dc, client_of(w), COLOR_APPWORKSPACE);
    else return false;
    return true;
}

std::string control_look(HWND hwnd) {
    // Gathers state the painters draw from into one string, so that a change in what is shown can
    // be found by comparing strings. It asks the class procedure directly, as painting does. State
    // that a painter comes to depend on has to be added here too, or a change in it leaves the
    // string the same. Classes not handled below give an empty string.
    Window* w = window_of(hwnd);
    if (w == nullptr || !w->window_class->system) return std::string();
    // An open list shows what its combo box holds.
    if (HWND combo = combobox_of_list(hwnd)) return control_look(combo);
    std::string look;
    look.reserve(256);
    auto add = [&look](long long v) { look_add(look, v); };
    // The bar closes each text, so that neighbouring texts keep their borders: "ab" and "c" would
    // otherwise read the same as "a" and "bc".
    auto text = [&look](const std::string& s) {
        look += s;
        look.push_back('|');
    };
    add(w->style);
    add(focused(hwnd));
    if (is(hwnd, "BUTTON")) {
        add(ask(hwnd, BM_GETSTATE));
        text(w->text);
    } else if (is(hwnd, "STATIC")) {
        text(w->text);
        add(ask(hwnd, STM_GETICON));
    } else if (is(hwnd, "EDIT")) {
        text(w->text);
        add(ask(hwnd, EM_GETSEL));
        add(ask(hwnd, EM_GETFIRSTVISIBLELINE));
    } else if (is(hwnd, "LISTBOX")) {
        // Only the rows on view count: a long list costs no more than a short one.
        int count = static_cast<int>(ask(hwnd, LB_GETCOUNT));
        int top = static_cast<int>(ask(hwnd, LB_GETTOPINDEX));
        int h = std::max<int>(1, static_cast<int>(ask(hwnd, LB_GETITEMHEIGHT, 0)));
        // One row is added for the one that may show in part at the bottom: 100 pixels with rows
        // of 13 give 7 + 1 = 8 rows, as many as the painter draws.
        int rows = (w->client.bottom - w->client.top) / h + 1;
        add(count);
        add(top);
        add(ask(hwnd, LB_GETCARETINDEX));
        for (int i = std::max(top, 0); i < count && i < top + rows; ++i) {
            text(item_text(hwnd, LB_GETTEXTLEN, LB_GETTEXT, i));
            add(ask(hwnd, LB_GETSEL, static_cast<WPARAM>(i)));
        }
    } else if (is(hwnd, "COMBOBOX")) {
        // The items show only while the list is open (always, in a simple combo box),
        // and then only as many as fit.
        int count = static_cast<int>(ask(hwnd, CB_GETCOUNT));
        int current = static_cast<int>(ask(hwnd, CB_GETCURSEL));
        bool open = ask(hwnd, CB_GETDROPPEDSTATE) != 0 || (w->style & 3) == CBS_SIMPLE;
        int top = static_cast<int>(ask(hwnd, CB_GETTOPINDEX));
        add(count);
        add(current);
        add(open);
        add(top);
        // The chosen item's text is added even while the list is closed, because a closed
        // drop-down list shows it in its field.
        if (current >= 0) text(item_text(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, current));
        int h = std::max<int>(1, static_cast<int>(ask(hwnd, CB_GETITEMHEIGHT, 0)));
        RECT list{};
        // Only the height of this rectangle matters, so screen and client coordinates serve
        // equally well. A simple combo box uses its whole client height, field included, which may
        // count some rows more than show but never fewer.
        if ((w->style & 3) != CBS_SIMPLE) ask(hwnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
        else list = RECT{0, 0, 0, w->client.bottom - w->client.top};
        // A closed list counts no rows, so a change to the text of an item that is not chosen
        // leaves the string as it was.
        int rows = open ? (list.bottom - list.top) / h + 1 : 0;
        for (int i = std::max(top, 0); i < count && i < top + rows; ++i)
            text(item_text(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
    } else if (is(hwnd, "SCROLLBAR")) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_CTL, &si);
        // These are the same four values paint_scrollbar hands to the theme, so a moved thumb or a
        // new range or page changes the string.
        add(si.nMin);
        add(si.nMax);
        add(si.nPage);
        add(si.nPos);
    } else {
        return std::string();
    }
    return look;
}

}  // namespace kr
