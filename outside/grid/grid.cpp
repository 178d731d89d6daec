// The grid kit's cells, editing, navigation and window procedure.
#include "grid.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "kr/script.h"
#include "win/gdi.h"
#include "win/keys.h"
#include "win/user.h"
#include "win/user_paint.h"

namespace krgrid {
namespace {

// The const lookups return these by reference for cells outside the grid, so they have to outlive
// any caller that holds on to the result.
const CellStyle kNoCell{};
const std::string kEmpty;

constexpr int kDefaultWidth = 64;
constexpr int kButtonWidth = 14;

}  // namespace

// Messages that arrive before attach() find no GridWnd. They take the system defaults, except that
// the control already claims arrows and characters in a dialog.
LRESULT CALLBACK grid_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    GridWnd* grid = GridWnd::from_window(hwnd);
    if (grid != nullptr) return grid->handle(message, wparam, lparam);
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return DefWindowProc(hwnd, message, wparam, lparam);
}

bool GridWnd::register_class() {
    // The static runs the registration once per process. Later calls get the first result back, a
    // failure included.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = grid_window_proc;
        wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
        wc.lpszClassName = kGridClass;
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

GridWnd::GridWnd() { register_class(); }

GridWnd::~GridWnd() {
    // Clearing the slot keeps the window procedure from calling into a destroyed object when the
    // control outlives it. The handle is checked first because the window may be gone or its slot
    // may no longer point here.
    if (hwnd_ && IsWindow(hwnd_) && from_window(hwnd_) == this) SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
}

// Binds this object to an existing control of the grid class; a control that already has a GridWnd
// is refused. hwnd_ is set before the user data because from that moment messages reach handle(),
// which relies on it.
bool GridWnd::attach(HWND control) {
    if (!control || !IsWindow(control) || from_window(control) != nullptr) return false;
    char name[32] = {};
    GetClassName(control, name, sizeof name);
    if (strcasecmp(name, kGridClass) != 0) return false;
    hwnd_ = control;
    SetWindowLongPtr(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    update_scroll_bars();
    return true;
}

GridWnd* GridWnd::from_window(HWND control) {
    char name[32] = {};
    // The class is tested before the user data is read: in a window of another class that slot
    // could hold anything, and casting it would give a wild pointer.
    if (!control || !GetClassName(control, name, sizeof name) || strcasecmp(name, kGridClass) != 0) return nullptr;
    return reinterpret_cast<GridWnd*>(GetWindowLongPtr(control, GWLP_USERDATA));
}

// Cells lie row by row, so an index depends on the column count and the vector can't just be
// resized. Going from 3 to 4 columns, cell (1, 0) moves from index 3 to index 4. Cells inside both
// sizes keep their contents, and new columns start at the default width.
void GridWnd::set_counts(int rows, int cols) {
    rows = std::max(0, rows);
    cols = std::max(0, cols);
    std::vector<CellStyle> cells(static_cast<size_t>(rows) * cols);
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c)
            cells[static_cast<size_t>(r) * cols + c] = std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
    cells_ = std::move(cells);
    rows_ = rows;
    cols_ = cols;
    widths_.resize(cols, kDefaultWidth);
    // If the current cell no longer exists, its open edit is dropped without check_cell being
    // asked.
    if (cur_row_ >= rows_ || cur_col_ >= cols_) {
        cur_row_ = cur_col_ = -1;
        editing_ = false;
    }
    update_scroll_bars();
    redraw();
}

void GridWnd::set_headers(int header_rows, int header_cols) {
    header_rows_ = std::max(0, header_rows);
    header_cols_ = std::max(0, header_cols);
    redraw();
}

void GridWnd::set_col_width(int col, int pixels) {
    // A width of zero hides a column from the mouse too, since no x satisfies both bounds in
    // hit().
    if (col >= 0 && col < cols_) widths_[col] = std::max(0, pixels);
    update_scroll_bars();
    redraw();
}

int GridWnd::col_width(int col) const { return col >= 0 && col < cols_ ? widths_[col] : 0; }

// The writable lookup. Outside the grid it hands out a scratch cell, reset on each call, so writes
// there vanish. A returned reference is good only until set_counts replaces the vector. Setting
// dirty_ does not repaint by itself: it makes the closing end_batch do so, and a caller outside a
// batch has to call redraw().
CellStyle& GridWnd::style(int row, int col) {
    static CellStyle scratch;
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) {
        scratch = CellStyle{};
        return scratch;
    }
    dirty_ = true;
    return cells_[static_cast<size_t>(row) * cols_ + col];
}

const CellStyle& GridWnd::style(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return kNoCell;
    return cells_[static_cast<size_t>(row) * cols_ + col];
}

void GridWnd::set_value(int row, int col, const std::string& text) {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return;
    style(row, col).value = text;
    // A write from inside check_cell is noted so that end_edit keeps it. A write to the current
    // cell at another time wins over the typing, and the open edit is dropped.
    if (row == cur_row_ && col == cur_col_ && in_check_) written_in_check_ = true;
    if (row == cur_row_ && col == cur_col_ && editing_ && !in_check_) editing_ = false;
    redraw();
}

const std::string& GridWnd::value(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return kEmpty;
    return style(row, col).value;
}

std::string GridWnd::shown_text(int row, int col) const {
    if (editing_ && row == cur_row_ && col == cur_col_) return edit_;
    const CellStyle& s = style(row, col);
    // A combo cell stores the index of its choice as text: "2" shows the third entry of choices.
    // Comparing end with the start tells text without a number from a real 0; both that and an
    // index past the list show as empty.
    if (s.kind == CellKind::ComboBox) {
        char* end = nullptr;
        long index = std::strtol(s.value.c_str(), &end, 10);
        if (end != s.value.c_str() && index >= 0 && static_cast<size_t>(index) < s.choices.size()) return s.choices[index];
        return std::string();
    }
    return s.value;
}

// There is one span per origin cell, so a new one replaces the old, and 1 by 1 just removes it.
// set_span(4, 2, 1, 3) makes cell (4, 2) cover columns 2 to 4 of row 4.
void GridWnd::set_span(int row, int col, int rows, int cols) {
    spans_.erase(std::remove_if(spans_.begin(), spans_.end(), [&](const Span& s) { return s.row == row && s.col == col; }),
                 spans_.end());
    if (rows > 1 || cols > 1) spans_.push_back(Span{row, col, std::max(1, rows), std::max(1, cols)});
    redraw();
}

// Maps a cell to the top left cell of the span holding it, or to itself. row and col come in by
// value, so callers may pass the same variables as outputs.
void GridWnd::span_origin(int row, int col, int* out_row, int* out_col) const {
    for (const Span& s : spans_) {
        if (row >= s.row && row < s.row + s.rows && col >= s.col && col < s.col + s.cols) {
            *out_row = s.row;
            *out_col = s.col;
            return;
        }
    }
    *out_row = row;
    *out_col = col;
}

bool GridWnd::is_covered(int row, int col) const {
    int r, c;
    span_origin(row, col, &r, &c);
    return r != row || c != col;
}

// Header cells and the covered part of a span can't be current. The "no current cell" value of -1
// fails here as well, which begin_edit relies on.
bool GridWnd::can_be_current(int row, int col) const {
    return row >= header_rows_ && col >= header_cols_ && row < rows_ && col < cols_ && !is_covered(row, col);
}

bool GridWnd::move_to(int row, int col) {
    // The target is tested before end_edit, so a move to an impossible cell leaves the typing open
    // and unchecked. Moving to the cell that is already current succeeds without ending its edit.
    if (!can_be_current(row, col)) return false;
    if (row == cur_row_ && col == cur_col_) return true;
    if (!end_edit()) return false;
    cur_row_ = row;
    cur_col_ = col;
    show_current();
    redraw();
    return true;
}

bool GridWnd::begin_edit(const std::string& text) {
    // With no current cell this lookup yields the scratch cell, so it can come before the test.
    const CellStyle& s = style(cur_row_, cur_col_);
    if (!can_be_current(cur_row_, cur_col_) || s.read_only ||
        (s.kind != CellKind::Edit && s.kind != CellKind::EditButton)) {
        return false;
    }
    editing_ = true;
    edit_selected_ = false;
    // A max_length of zero or less means no limit. The limit counts chars of the string, here and
    // in type_char.
    edit_ = s.max_length > 0 ? text.substr(0, s.max_length) : text;
    redraw();
    return true;
}

bool GridWnd::type_char(char ch) {
    constexpr char kSelectAll = 0x01;  // Ctrl+A
    if (ch == kSelectAll) {
        if (!editing_ && !begin_edit(value(cur_row_, cur_col_))) return false;
        edit_selected_ = true;
        redraw();
        return true;
    }
    // A control character is a key, never a character of a name or a number.
    if (static_cast<unsigned char>(ch) < 0x20 && ch != '\b') return false;
    // Typing on a cell that isn't being edited starts from empty text, so the first character
    // replaces the old value instead of adding to it.
    if (!editing_ && !begin_edit(std::string())) return false;
    const CellStyle& s = style(cur_row_, cur_col_);
    // After Ctrl+A the next character replaces everything: "abc" then x gives "x". Backspace only
    // clears, and must return here before it reaches the ordinary backspace step.
    if (edit_selected_) {
        edit_.clear();
        edit_selected_ = false;
        if (ch == '\b') {
            redraw();
            return true;
        }
    }
    if (ch == '\b') {
        if (!edit_.empty()) edit_.pop_back();
    } else if (s.max_length <= 0 || static_cast<int>(edit_.size()) < s.max_length) {
        edit_.push_back(ch);
    }
    redraw();
    return true;
}

// Commits the open edit, if there is one. False means the typing is still open, so callers such as
// move_to must stop there.
bool GridWnd::end_edit() {
    if (!editing_) return true;
    // check_cell may itself try to move or end the edit. Refusing here stops the check from
    // running inside itself.
    if (in_check_) return false;
    const int row = cur_row_, col = cur_col_;
    const std::string text = edit_;
    const std::string before = value(row, col);
    warning_shown_ = false;
    written_in_check_ = false;
    in_check_ = true;
    const bool ok = check_cell(row, col, text);
    in_check_ = false;
    // editing_ and edit_ are left as they were, so the user can correct the refused text.
    if (!ok) {
        redraw();
        return false;
    }
    editing_ = false;
    // The hook may have written the cell itself (a cut name, a reformatted number), even
    // with the text it had before.
    if (!written_in_check_ && value(row, col) == before) style(row, col).value = text;
    redraw();
    return true;
}

void GridWnd::cancel_edit() {
    editing_ = false;
    edit_selected_ = false;
    edit_.clear();
    redraw();
}

int GridWnd::visible_rows() const {
    if (!hwnd_) return std::max(0, rows_ - header_rows_);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int body = (rc.bottom - rc.top) - header_rows_ * header_height();
    // Only whole rows count: a body 190 pixels high with rows of 18 gives 10. The minimum of 1
    // keeps paging moving in a very small window.
    return std::max(1, body / std::max(1, row_height_));
}

void GridWnd::scroll_to(int top_row, int left_col) {
    // top_row_ and left_col_ count from the first body row and column, not from the headers. With
    // 100 rows, 1 header row and 10 visible, the last top is 89, which puts the final row at the
    // bottom. Columns may scroll until only the last one is left.
    int last_top = std::max(0, rows_ - header_rows_ - visible_rows());
    top_row_ = std::clamp(top_row, 0, last_top);
    left_col_ = std::clamp(left_col, 0, std::max(0, cols_ - header_cols_ - 1));
    update_scroll_bars();
    redraw();
}

// Scrolls no further than needed: with top 0 and 10 rows visible, body row 12 gives top 3 and
// becomes the lowest visible row.
void GridWnd::show_current() {
    if (cur_row_ < 0) return;
    int body = cur_row_ - header_rows_;
    int top = top_row_;
    if (body < top) top = body;
    else if (body >= top + visible_rows()) top = body - visible_rows() + 1;
    if (top != top_row_) scroll_to(top, left_col_);
}

int GridWnd::col_x(int col) const {
    int x = 0;
    for (int c = 0; c < std::min(col, header_cols_); ++c) x += widths_[c];
    if (col < header_cols_) return x;
    // The scrolled-off widths are taken away first, then the body columns before col are added.
    // With one 30 pixel header column, left_col_ 2 and body columns of 64, column 3 gets 30 - 128
    // + 128 = 30, right beside the header.
    for (int c = header_cols_; c < header_cols_ + left_col_ && c < cols_; ++c) x -= widths_[c];
    for (int c = header_cols_; c < col; ++c) x += widths_[c];
    return x;
}

int GridWnd::row_y(int row) const {
    if (row < header_rows_) return row * header_height();
    return header_rows_ * header_height() + (row - header_rows_ - top_row_) * row_height_;
}

RECT GridWnd::cell_rect(int row, int col) const {
    RECT rc{0, 0, 0, 0};
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return rc;
    int rows = 1, cols = 1;
    for (const Span& s : spans_)
        if (s.row == row && s.col == col) rows = s.rows, cols = s.cols;
    // A body cell scrolled off above or to the left gets an empty rectangle, and so does a whole
    // span whose origin is scrolled off.
    if (row >= header_rows_ && row - header_rows_ < top_row_) return rc;
    if (col >= header_cols_ && col - header_cols_ < left_col_) return rc;
    rc.left = col_x(col);
    rc.top = row_y(row);
    rc.right = rc.left;
    for (int c = col; c < col + cols && c < cols_; ++c) rc.right += widths_[c];
    rc.bottom = rc.top;
    // Heights are added row by row because a span may start in the header and run into the body,
    // where rows have another height.
    for (int r = row; r < row + rows; ++r) rc.bottom += r < header_rows_ ? header_height() : row_height_;
    return rc;
}

RECT GridWnd::button_rect(int row, int col) const {
    RECT rc = cell_rect(row, col);
    if (style(row, col).kind != CellKind::EditButton || rc.right <= rc.left) return RECT{0, 0, 0, 0};
    // In a column narrower than the button, the button takes the whole cell and never reaches into
    // the neighbour.
    rc.left = std::max(rc.left, rc.right - kButtonWidth);
    return rc;
}

// Finds the cell under a point and reports the origin of its span; row and col are written only on
// success. With one 20 pixel header row, rows of 18 and top_row_ 5, y = 60 gives 40 / 18 = 2, then
// 2 + 1 + 5 = row 8. Header columns are searched first since they don't scroll.
bool GridWnd::hit(int x, int y, int* row, int* col) const {
    int r = -1, c = -1;
    if (y < header_rows_ * header_height()) r = y / header_height();
    else r = (y - header_rows_ * header_height()) / row_height_ + header_rows_ + top_row_;
    int hx = 0;
    for (int i = 0; i < header_cols_ && i < cols_; ++i) {
        if (x >= hx && x < hx + widths_[i]) c = i;
        hx += widths_[i];
    }
    if (c < 0) {
        int cx = hx;
        for (int i = header_cols_ + left_col_; i < cols_; ++i) {
            if (x >= cx && x < cx + widths_[i]) {
                c = i;
                break;
            }
            cx += widths_[i];
        }
    }
    // Negative points need their own test: integer division rounds toward zero, so y = -5 would
    // otherwise land in row 0.
    if (x < 0 || y < 0 || r < 0 || r >= rows_ || c < 0) return false;
    span_origin(r, c, row, col);
    return true;
}

void GridWnd::click_cell(int row, int col) {
    span_origin(row, col, &row, &col);
    if (row < header_rows_ && col >= header_cols_) {
        // A click on a column header picks the whole column.
        if (!end_edit()) return;
        column_pick(col);
        return;
    }
    if (!move_to(row, col) && !(row == cur_row_ && col == cur_col_)) return;
    if (row != cur_row_ || col != cur_col_) return;
    CellStyle& s = style(row, col);
    if (s.kind == CellKind::CheckBox && !s.read_only) {
        // Any value other than "1" counts as off, so an empty check box turns to "1" on its first
        // click.
        s.value = s.value == "1" ? "0" : "1";
        redraw();
    }
    if (s.kind == CellKind::PushButton && !s.read_only) {
        cell_button(row, col);
        return;
    }
    cell_click(row, col);
}

void GridWnd::press_button(int row, int col) {
    span_origin(row, col, &row, &col);
    const CellKind kind = style(row, col).kind;
    if (kind != CellKind::EditButton && kind != CellKind::PushButton) return;
    if (!move_to(row, col) && !(row == cur_row_ && col == cur_col_)) return;
    if (row != cur_row_ || col != cur_col_) return;
    // move_to leaves the edit open when the cell was already current, so it is ended here:
    // cell_button then finds the typed text stored, and a refused check stops the press.
    if (!end_edit()) return;
    cell_button(row, col);
}

// Press and release in the same cell, or in the same span, make a plain click. Otherwise the
// source becomes current and its edit is stored before drag_end is asked, and a false from
// drag_end leaves the source current.
void GridWnd::drag(int row0, int col0, int row1, int col1) {
    span_origin(row0, col0, &row0, &col0);
    span_origin(row1, col1, &row1, &col1);
    if (row0 == row1 && col0 == col1) {
        click_cell(row0, col0);
        return;
    }
    if (!move_to(row0, col0) && !(row0 == cur_row_ && col0 == cur_col_)) return;
    if (!end_edit()) return;
    if (!drag_end(row0, col0, row1, col1)) return;
    move_to(row1, col1);
}

void GridWnd::key(int vk) {
    int row = cur_row_ < 0 ? header_rows_ : cur_row_;
    int col = cur_col_ < 0 ? header_cols_ : cur_col_;
    // With no current cell, the first key of any kind only selects the first body cell.
    if (cur_row_ < 0) {
        move_to(row, col);
        return;
    }
    // Walks on past cells that can't be current. Going right from a span over columns 2 to 4, it
    // skips 3 and 4 and lands on 5. At the edge of the grid the current cell stays.
    auto step = [&](int dr, int dc) {
        int r = row + dr, c = col + dc;
        while (r >= header_rows_ && r < rows_ && c >= header_cols_ && c < cols_) {
            if (can_be_current(r, c)) {
                move_to(r, c);
                return;
            }
            r += dr;
            c += dc;
        }
    };
    switch (vk) {
        case VK_UP: step(-1, 0); break;
        case VK_DOWN: step(1, 0); break;
        case VK_LEFT: if (!editing_) step(0, -1); break;
        case VK_RIGHT: if (!editing_) step(0, 1); break;
        case VK_TAB:
            if (GetKeyState(VK_SHIFT) < 0) step(0, -1);
            else step(0, 1);
            break;
        case VK_HOME: move_to(row, header_cols_); break;
        case VK_END: move_to(row, cols_ - 1); break;
        case VK_PRIOR: move_to(std::max(header_rows_, row - visible_rows()), col); break;
        case VK_NEXT: move_to(std::min(rows_ - 1, row + visible_rows()), col); break;
        case VK_RETURN: end_edit(); break;
        case VK_ESCAPE: cancel_edit(); break;
        case VK_F2: if (!editing_) begin_edit(value(row, col)); break;
        // The toggle happens on key down; WM_CHAR then drops the space that follows, so it isn't
        // taken for typing.
        case VK_SPACE:
            if (!editing_ && style(row, col).kind == CellKind::CheckBox) click_cell(row, col);
            break;
        // Delete opens an empty edit instead of erasing the value, so Esc still brings the old
        // text back.
        case VK_DELETE: if (!editing_) begin_edit(std::string()); break;
        default: break;
    }
}

void GridWnd::end_batch() {
    if (batch_ > 0) --batch_;
    if (batch_ == 0 && dirty_) redraw();
}

// Inside a batch only the need to repaint is recorded, and end_batch repaints once when the count
// falls to zero.
void GridWnd::redraw() {
    if (batch_ > 0) {
        dirty_ = true;
        return;
    }
    dirty_ = false;
    if (hwnd_ && IsWindow(hwnd_)) InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridWnd::update_scroll_bars() {
    if (!hwnd_) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range is inclusive, and the system limits the position to nMax - nPage + 1. For 99 body
    // rows and a page of 10 that is 98 - 10 + 1 = 89, the same limit scroll_to sets.
    si.nMax = std::max(0, rows_ - header_rows_ - 1);
    si.nPage = static_cast<UINT>(visible_rows());
    si.nPos = top_row_;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    si.nMax = std::max(0, cols_ - header_cols_ - 1);
    si.nPage = 1;
    si.nPos = left_col_;
    SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
}

bool GridWnd::check_cell(int, int, const std::string&) { return true; }
void GridWnd::cell_click(int, int) {}
void GridWnd::cell_button(int, int) {}
bool GridWnd::column_pick(int) { return false; }
bool GridWnd::drag_end(int, int, int, int) { return true; }
// By default, leaving for the dialog's OK button stores the typing after its check, while leaving
// for any other window drops it.
bool GridWnd::check_on_leaving_to(HWND to) { return to && GetDlgCtrlID(to) == IDOK; }

void GridWnd::on_kill_focus(HWND to) {
    // A check that shows a message box takes the focus away itself; the edit it is judging must
    // survive that.
    if (!editing_ || in_check_) return;
    if (to && (to == hwnd_ || IsChild(hwnd_, to))) return;
    if (!check_on_leaving_to(to)) {
        // The edit is given up unstored: the cell shows its value again.
        cancel_edit();
        return;
    }
    if (!end_edit()) SetFocus(hwnd_);
}

// Returns 1 when the request was carried out and -1 when it was not, with the reason in why for a
// bad cell. A click or move that a check refuses still counts as carried out.
int GridWnd::script_request(void* request) {
    auto* r = static_cast<kr::ScriptCellRequest*>(request);
    auto out_of_range = [&](int row, int col) {
        if (row < rows_ && col < cols_) return false;
        r->why = "has no cell " + std::to_string(row) + " " + std::to_string(col);
        return true;
    };
    if (out_of_range(r->row, r->col)) return -1;
    switch (r->action) {
        case kr::ScriptCellAction::Read: r->text = shown_text(r->row, r->col); return 1;
        case kr::ScriptCellAction::Click: click_cell(r->row, r->col); return 1;
        case kr::ScriptCellAction::Button: press_button(r->row, r->col); return 1;
        case kr::ScriptCellAction::Drag:
            if (out_of_range(r->row2, r->col2)) return -1;
            drag(r->row, r->col, r->row2, r->col2);
            return 1;
        case kr::ScriptCellAction::Set: {
            int row, col;
            span_origin(r->row, r->col, &row, &col);
            if (!can_be_current(row, col)) {
                r->why = "cell " + std::to_string(r->row) + " " + std::to_string(r->col) + " cannot be edited";
                return -1;
            }
            // A refused check of the cell left keeps the current cell: the line does no more.
            if (!move_to(row, col)) return 1;
            const CellStyle& s = style(row, col);
            // begin_edit would refuse these cells too, but without a reason to pass back.
            if (s.read_only || (s.kind != CellKind::Edit && s.kind != CellKind::EditButton)) {
                r->why = "cell " + std::to_string(r->row) + " " + std::to_string(r->col) + " takes no typing";
                return -1;
            }
            begin_edit(std::string());
            // The text goes through type_char, so the length limit and the control character rule
            // apply as they do for a user. The edit stays open and is checked only when something
            // ends it.
            for (char ch : r->text) type_char(ch);
            return 1;
        }
    }
    return -1;
}

LRESULT GridWnd::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case kr::kScriptCellMessage: return script_request(reinterpret_cast<void*>(lparam));
        case WM_GETDLGCODE: {
            // Esc while a cell is typed in drops the typing; only then does it stay here.
            const auto* m = reinterpret_cast<const MSG*>(lparam);
            const bool escape = m != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE;
            return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | (escape && editing_ ? DLGC_WANTMESSAGE : 0);
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            paint(dc);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        // Claims the background is erased, which avoids flicker; redraw() likewise asks for no
        // erasing.
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: update_scroll_bars(); return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (message == WM_KILLFOCUS) on_kill_focus(HWND(wparam));
            redraw();
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd_);
            int row, col;
            // The casts keep the sign: with the mouse captured, a point left of or above the
            // control arrives as 0xFFFB, for instance, and must read as -5, not 65531.
            const int x = static_cast<int16_t>(LOWORD(lparam)), y = static_cast<int16_t>(HIWORD(lparam));
            if (!hit(x, y, &row, &col)) return 0;
            const RECT b = button_rect(row, col);
            POINT pt{x, y};
            // The button strip acts on the press. Other cells wait for the release, which decides
            // between a click and a drag.
            if (PtInRect(&b, pt)) {
                press_button(row, col);
                return 0;
            }
            press_row_ = row;
            press_col_ = col;
            SetCapture(hwnd_);
            return 0;
        }
        case WM_LBUTTONUP: {
            if (GetCapture() == hwnd_) ReleaseCapture();
            int row, col;
            const int x = static_cast<int16_t>(LOWORD(lparam)), y = static_cast<int16_t>(HIWORD(lparam));
            const int r0 = press_row_, c0 = press_col_;
            // The press is forgotten before drag() runs, since the hooks it calls may handle
            // further messages.
            press_row_ = press_col_ = -1;
            if (r0 < 0 || !hit(x, y, &row, &col)) return 0;
            drag(r0, c0, row, col);
            return 0;
        }
        case WM_KEYDOWN: key(static_cast<int>(wparam)); return 0;
        case WM_CHAR: {
            const char ch = static_cast<char>(wparam);
            // Enter, Tab and Esc have already done their work in key().
            if (ch == '\r' || ch == '\t' || ch == 27) return 0;
            if (ch == ' ' && !editing_ && style(cur_row_, cur_col_).kind == CellKind::CheckBox) return 0;
            type_char(ch);
            return 0;
        }
        case WM_VSCROLL: {
            int top = top_row_;
            switch (LOWORD(wparam)) {
                case SB_LINEUP: --top; break;
                case SB_LINEDOWN: ++top; break;
                case SB_PAGEUP: top -= visible_rows(); break;
                case SB_PAGEDOWN: top += visible_rows(); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: top = static_cast<int16_t>(HIWORD(wparam)); break;
                case SB_TOP: top = 0; break;
                // Positions past either end are fine here because scroll_to clamps them.
                case SB_BOTTOM: top = rows_; break;
                default: break;
            }
            scroll_to(top, left_col_);
            return 0;
        }
        case WM_HSCROLL: {
            int left = left_col_;
            switch (LOWORD(wparam)) {
                case SB_LINELEFT: --left; break;
                case SB_LINERIGHT: ++left; break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: left = static_cast<int16_t>(HIWORD(wparam)); break;
                default: break;
            }
            scroll_to(top_row_, left);
            return 0;
        }
        default: return DefWindowProc(hwnd_, message, wparam, lparam);
    }
}

}  // namespace krgrid
