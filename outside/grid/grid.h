// The grid kit: a window of cells in rows and columns, with header rows and columns,
// styles per cell, spans, column widths, a current cell with in-cell editing, keyboard
// navigation and scrolling, painted through GDI. A dialog derives from GridWnd and
// overrides the hooks to check edits and act on clicks, buttons, column picks and drags.
//
// Rows and columns are numbered from 0; the first `header_rows` rows and the first
// `header_cols` columns are headers (not current, not edited, not scrolled).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace krgrid {

// The window class of a grid control in a dialog template.
inline constexpr const char* kGridClass = "GXWND";

enum class CellKind : uint8_t {
    Static,      // text shown, never edited
    Edit,        // text edited in place
    EditButton,  // edited in place, with a button at its right end
    CheckBox,    // "1" checked, "0" clear; a click or Space turns it over
    ComboBox,    // the value is the zero-based index of a choice, shown as its text
    Header,      // a header cell: bold text on the header face
    PushButton,  // a raised button whose caption is the value; a click presses it
};

enum class Align : uint8_t { Left, Center, Right };

struct CellStyle {
    std::string value;
    CellKind kind = CellKind::Static;
    Align align = Align::Left;
    bool bold = false;
    bool read_only = false;
    COLORREF background = 0xFFFFFFFFu;  // none: the window face
    std::string tip;
    std::vector<std::string> choices;   // ComboBox
    int max_length = 0;                 // 0: no limit
    bool line_below = false;            // a dark line under the cell (groups rows)
};

class GridWnd {
public:
    GridWnd();
    virtual ~GridWnd();
    GridWnd(const GridWnd&) = delete;
    GridWnd& operator=(const GridWnd&) = delete;

    // Registers the window class (once per process); true when it is there.
    static bool register_class();
    // Takes over a control made from the class (a dialog's item); false when `control` is
    // no grid window or already has a grid.
    bool attach(HWND control);
    HWND window() const { return hwnd_; }
    // The grid attached to a window, or nullptr.
    static GridWnd* from_window(HWND control);

    // Shape. Counts include the header rows and columns.
    void set_counts(int rows, int cols);
    void set_headers(int header_rows, int header_cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int header_rows() const { return header_rows_; }
    void set_col_width(int col, int pixels);
    int col_width(int col) const;
    void set_row_height(int pixels) { row_height_ = pixels; }
    int row_height() const { return row_height_; }
    // The height of each header row (0: the row height), for headers of several lines.
    void set_header_height(int pixels) { header_height_ = pixels; }
    int header_height() const { return header_height_ > 0 ? header_height_ : row_height_; }

    // Cells. Out-of-range cells read as an empty static cell and ignore writes.
    CellStyle& style(int row, int col);
    const CellStyle& style(int row, int col) const;
    void set_value(int row, int col, const std::string& text);
    const std::string& value(int row, int col) const;
    // The text a cell shows (a combo box's choice text, the edit text of the current cell).
    std::string shown_text(int row, int col) const;
    // A span makes the top-left cell cover `rows` x `cols` cells; the covered cells are
    // not drawn, hit or made current (a hit on them goes to the span's cell).
    void set_span(int row, int col, int rows, int cols);
    // The cell that covers (row, col): itself when no span covers it.
    void span_origin(int row, int col, int* out_row, int* out_col) const;

    // The current cell and editing.
    int current_row() const { return cur_row_; }
    int current_col() const { return cur_col_; }
    bool editing() const { return editing_; }
    const std::string& edit_text() const { return edit_; }
    // Moves the current cell, first leaving the edited cell (its check runs); false when
    // the check refused to let it go or the cell cannot be current.
    bool move_to(int row, int col);
    // Starts editing the current cell with `text` in place of its value.
    bool begin_edit(const std::string& text);
    // Types one character into the current cell (starting an edit); false when the cell
    // takes no typing. Backspace takes the last character (or the selected text) back;
    // Ctrl+A (0x01) selects the cell's text, which the next character replaces; no other
    // control character enters a cell.
    bool type_char(char ch);
    // Whether the edited cell's whole text is selected (Ctrl+A).
    bool edit_selected() const { return editing_ && edit_selected_; }
    // Leaves the edit: the check runs and, when it accepts, the edited text becomes the
    // cell's value. True when no edit is left open.
    bool end_edit();
    // Drops the edit, the cell keeps its value.
    void cancel_edit();
    // A refused check tells the grid through this that its message has been shown.
    void set_warning_shown() { warning_shown_ = true; }

    // Scrolling: the first body row and column shown below and beside the headers.
    int top_row() const { return top_row_; }
    int left_col() const { return left_col_; }
    void scroll_to(int top_row, int left_col);
    // Body rows that fit the window whole.
    int visible_rows() const;
    // Scrolls so that the current cell is shown.
    void show_current();

    // Geometry: the cell under a client point (false when none), a cell's rectangle
    // (empty when it is scrolled out), the button part of a cell.
    bool hit(int x, int y, int* row, int* col) const;
    RECT cell_rect(int row, int col) const;
    RECT button_rect(int row, int col) const;

    // Actions as the user does them (also the script's way in).
    void click_cell(int row, int col);
    void press_button(int row, int col);
    void drag(int row0, int col0, int row1, int col1);
    void key(int vk);

    // Paints the whole grid into a device context of the window's size.
    void paint(HDC dc) const;
    void redraw();

    // A batch of changes is redrawn once at its end.
    void begin_batch() { ++batch_; }
    void end_batch();

protected:
    // The hooks. check_cell: an edited cell is about to be left with `text`; answer false
    // to keep it current (after showing why and calling set_warning_shown). The default
    // accepts. The cell's value becomes `text` after an accepting check unless the hook
    // wrote the cell itself.
    virtual bool check_cell(int row, int col, const std::string& text);
    // A click on a cell that is not the start of a drag.
    virtual void cell_click(int row, int col);
    // The button of an EditButton cell, or a PushButton cell, was pressed.
    virtual void cell_button(int row, int col);
    // A whole column was picked through its header; answer true when handled (the grid
    // then does not select it).
    virtual bool column_pick(int col);
    // The left button was pressed on (row0, col0) and released on (row1, col1), another
    // cell; answer false to refuse the drag.
    virtual bool drag_end(int row0, int col0, int row1, int col1);
    // When the focus leaves the grid for `to` while a cell is edited: true runs the check
    // (and keeps the focus in the grid when it refuses), false lets the edit go unstored.
    // By default only the OK button checks.
    virtual bool check_on_leaving_to(HWND to);

private:
    friend LRESULT CALLBACK grid_window_proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    bool is_covered(int row, int col) const;
    bool can_be_current(int row, int col) const;
    int col_x(int col) const;
    int row_y(int row) const;
    void update_scroll_bars();
    void on_kill_focus(HWND to);
    int script_request(void* request);

    HWND hwnd_ = HWND();
    int rows_ = 0, cols_ = 0;
    int header_rows_ = 1, header_cols_ = 1;
    int row_height_ = 18;
    int header_height_ = 0;
    std::vector<int> widths_;
    std::vector<CellStyle> cells_;
    struct Span {
        int row, col, rows, cols;
    };
    std::vector<Span> spans_;
    int cur_row_ = -1, cur_col_ = -1;
    bool editing_ = false;
    std::string edit_;
    bool edit_selected_ = false;  // the whole edit text is selected
    bool warning_shown_ = false;
    int top_row_ = 0, left_col_ = 0;
    int press_row_ = -1, press_col_ = -1;
    int batch_ = 0;
    bool dirty_ = false;
    bool in_check_ = false;
    bool written_in_check_ = false;  // the check wrote the cell it checked
};

}  // namespace krgrid
