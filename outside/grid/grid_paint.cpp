// Painting the grid: header faces, cell backgrounds, texts, check boxes, cell buttons,
// grid lines and the current cell's frame, through GDI.
#include <algorithm>
#include <string>
#include <vector>

#include "grid.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/user_paint.h"

namespace krgrid {
namespace {

// Both fonts are made on first use and kept in statics shared by every grid, so a caller must
// never delete the handle. The negative height asks for characters 11 pixels high, not for a line
// cell of 11.
HFONT grid_font(bool bold) {
    static HFONT normal = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    static HFONT heavy = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    return bold ? heavy : normal;
}

// FillRect takes the brush as an argument and never selects it into the DC, so it can be deleted
// at once.
void fill(HDC dc, const RECT& rc, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// A text of several lines ('\n' between them), centred: stacked when they fit the cell's
// height, else on one line with blanks between them.
void draw_lines(HDC dc, const std::string& text, RECT rc, bool bold) {
    SelectObject(dc, grid_font(bold));
    SetTextColor(dc, RGB(0, 0, 0));
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    // The rest after the last '\n' is added even when empty, so there is at least one line, and a
    // trailing '\n' gives an empty last one.
    lines.push_back(text.substr(from));
    constexpr int kLine = 12;
    const int height = rc.bottom - rc.top;
    // Two lines need 24 pixels: in a cell 18 high they are joined into one, in one 40 high they
    // are stacked from 8 pixels below the top.
    if (static_cast<int>(lines.size()) * kLine > height) {
        std::string joined;
        for (const std::string& l : lines) joined += (joined.empty() ? "" : " ") + l;
        DrawTextA(dc, joined.c_str(), static_cast<int>(joined.size()), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        RECT line = rc;
        line.top = rc.top + (height - static_cast<int>(lines.size()) * kLine) / 2;
        for (const std::string& l : lines) {
            line.bottom = line.top + kLine;
            DrawTextA(dc, l.c_str(), static_cast<int>(l.size()), &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            line.top = line.bottom;
        }
    }
    // Leaves the regular font selected, not the font found on entry; paint() counts on that
    // between cells and restores the DC's own font itself.
    SelectObject(dc, grid_font(false));
}

}  // namespace

void GridWnd::paint(HDC dc) const {
    RECT client{0, 0, 0, 0};
    if (hwnd_) GetClientRect(hwnd_, &client);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    fill(dc, client, window);
    SetBkMode(dc, TRANSPARENT);
    // This grey pen stays selected for the whole paint. Code that needs another pen must put this
    // one back, or the following grid lines change colour.
    HPEN line = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ old_pen = SelectObject(dc, line);
    HGDIOBJ old_font = SelectObject(dc, grid_font(false));
    const int body_top = header_rows_ * header_height();
    int header_right = 0;
    for (int c = 0; c < header_cols_ && c < cols_; ++c) header_right += widths_[c];
    // One row more than fits whole, for a row cut off at the bottom. With 1 header row, top_row_ 5
    // and 10 visible rows this gives 17, so rows 6 to 16 are drawn, if the grid has that many.
    const int last_row = std::min(rows_, header_rows_ + top_row_ + visible_rows() + 1);
    auto paint_cell = [&](int row, int col) {
        if (is_covered(row, col)) return;
        RECT rc = cell_rect(row, col);
        if (rc.right <= rc.left || rc.left >= client.right || rc.top >= client.bottom) return;
        // A body cell scrolled under the headers is not drawn over them.
        if (row >= header_rows_ && rc.top < body_top) return;
        if (col >= header_cols_ && rc.left < header_right) return;
        const CellStyle& s = style(row, col);
        const bool header = row < header_rows_ || col < header_cols_ || s.kind == CellKind::Header;
        // The cell's own colour wins, even in a header. The "none" value can't clash with an RGB()
        // colour, whose top byte is zero.
        COLORREF back = s.background != 0xFFFFFFFFu ? s.background : header ? face : window;
        fill(dc, rc, back);
        RECT text = rc;
        InflateRect(&text, -3, 0);
        // Not part of the chain of kinds below: the button is drawn first and the text area cut to
        // end 2 pixels before it, then the value is drawn like that of a plain cell.
        if (s.kind == CellKind::EditButton) {
            RECT b = button_rect(row, col);
            fill(dc, b, face);
            DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
            SetTextColor(dc, RGB(0, 0, 0));
            RECT dots = b;
            DrawTextA(dc, "...", -1, &dots, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            text.right = b.left - 2;
        }
        if (s.kind == CellKind::CheckBox) {
            const int size = std::min(12, row_height_ - 4);
            // Centred across the whole cell but only within one row height, so in a cell spanning
            // several rows the box stays in the first. A row height of 18 gives a box of 12 placed
            // 3 pixels down.
            RECT box{rc.left + (rc.right - rc.left - size) / 2, rc.top + (row_height_ - size) / 2, 0, 0};
            box.right = box.left + size;
            box.bottom = box.top + size;
            fill(dc, box, window);
            FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            if (s.value == "1") {
                // The tick in black, not in the grey of the grid lines.
                HGDIOBJ grey = SelectObject(dc, GetStockObject(BLACK_PEN));
                // With a box of 12 the tick runs from (2,6) down to (5,9) and up towards (10,2),
                // measured from the box's corner.
                MoveToEx(dc, box.left + 2, box.top + size / 2, nullptr);
                LineTo(dc, box.left + size / 2 - 1, box.bottom - 3);
                LineTo(dc, box.right - 2, box.top + 2);
                SelectObject(dc, grey);
            }
        } else if (s.kind == CellKind::PushButton) {
            RECT b = rc;
            // The inset keeps the button clear of the grid lines drawn later along the cell's
            // edges.
            InflateRect(&b, -1, -1);
            fill(dc, b, face);
            DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
            SelectObject(dc, grid_font(s.bold));
            SetTextColor(dc, RGB(0, 0, 0));
            DrawTextA(dc, s.value.c_str(), static_cast<int>(s.value.size()), &b, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(dc, grid_font(false));
        } else if (shown_text(row, col).find('\n') != std::string::npos) {
            // Any remaining kind whose text has a line break comes here, so its align is not used.
            draw_lines(dc, shown_text(row, col), text, s.bold || header);
        } else {
            const std::string shown = shown_text(row, col);
            SelectObject(dc, grid_font(s.bold || header));
            SetTextColor(dc, RGB(0, 0, 0));
            UINT format = DT_VCENTER | DT_SINGLELINE;
            // A header is centred unless its align is Right; a body cell follows its own align.
            format |= s.align == Align::Right ? DT_RIGHT : s.align == Align::Center || header ? DT_CENTER : DT_LEFT;
            if (header && s.align == Align::Left && !header) format |= DT_LEFT;
            if (row == cur_row_ && col == cur_col_ && edit_selected() && !shown.empty()) {
                // The selected text (Ctrl+A) in the colours of a selection.
                RECT marked = text;
                // DT_CALCRECT only measures and draws nothing. It needs the font and format of the
                // real drawing, or the marked area would not match the text.
                DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &marked, format | DT_CALCRECT);
                const int width = marked.right - marked.left;
                marked = text;
                // For a text area from 3 to 97 and a width of 40, the mark covers 57 to 97 when
                // right-aligned, 30 to 70 when centred and 3 to 43 when left-aligned, where no
                // shift is needed.
                if (format & DT_RIGHT) marked.left = marked.right - width;
                else if (format & DT_CENTER) marked.left = (text.left + text.right - width) / 2;
                marked.right = marked.left + width;
                InflateRect(&marked, 0, -2);
                fill(dc, marked, GetSysColor(COLOR_HIGHLIGHT));
                // This colour stays in the DC after the cell, so each path that draws text must
                // set its own colour first.
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &text, format);
            SelectObject(dc, grid_font(false));
            if (s.kind == CellKind::ComboBox) {
                // The drop-down arrow.
                const int cx = rc.right - 7, cy = rc.top + row_height_ / 2;
                // LineTo leaves out its end point, so the four strokes are 7, 5, 3 and 1 pixels
                // long and form a triangle pointing down.
                for (int i = 0; i < 4; ++i) {
                    MoveToEx(dc, cx - 3 + i, cy - 2 + i, nullptr);
                    LineTo(dc, cx + 4 - i, cy - 2 + i);
                }
            }
        }
        // Drawn after the contents, whose fill would cover them. Each cell draws just its bottom
        // and right edges; the neighbours above and to the left supply the other two.
        MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
        LineTo(dc, rc.right - 1, rc.bottom - 1);
        LineTo(dc, rc.right - 1, rc.top - 1);
        if (s.line_below) {
            HGDIOBJ grey = SelectObject(dc, GetStockObject(BLACK_PEN));
            MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
            LineTo(dc, rc.right, rc.bottom - 1);
            SelectObject(dc, grey);
        }
        if (row == cur_row_ && col == cur_col_) {
            RECT frame = rc;
            InflateRect(&frame, -1, -1);
            HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            FrameRect(dc, &frame, black);
            // A second frame one pixel further in makes the border two pixels thick while the cell
            // is being edited.
            if (editing_) {
                InflateRect(&frame, -1, -1);
                FrameRect(dc, &frame, black);
            }
        }
    };
    for (int row = 0; row < last_row; ++row) {
        // Header rows always pass; body rows above the scroll position are skipped. Columns are
        // treated the same way below.
        if (row >= header_rows_ && row - header_rows_ < top_row_) continue;
        for (int col = 0; col < cols_; ++col) {
            if (col >= header_cols_ && col - header_cols_ < left_col_) continue;
            paint_cell(row, col);
        }
    }
    SelectObject(dc, old_font);
    // The pen has to leave the DC before it is deleted, since GDI does not delete a pen that is
    // still selected.
    SelectObject(dc, old_pen);
    DeleteObject(line);
}

}  // namespace krgrid
