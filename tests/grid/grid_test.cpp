// The grid kit: in-cell editing with its check, keyboard navigation, spans, scrolling a
// long grid, and the hooks a dialog overrides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/grid.h"
#include "kr/script.h"
#include "win32.h"
#include "win/keys.h"

namespace {

using krgrid::CellKind;

// A grid of `rows` x 4 with one header row and column; column 2 takes numbers 0-255.
class TestGrid : public krgrid::GridWnd {
public:
    std::vector<std::string> log;

    explicit TestGrid(int rows) {
        set_counts(rows, 4);
        set_headers(1, 1);
        for (int r = 1; r < rows; ++r) {
            style(r, 1).kind = CellKind::Edit;
            style(r, 2).kind = CellKind::EditButton;
            style(r, 3).kind = CellKind::CheckBox;
            style(r, 3).value = "0";
        }
    }

protected:
    bool check_cell(int row, int col, const std::string& text) override {
        log.push_back("check " + std::to_string(row) + " " + std::to_string(col) + " " + text);
        if (col != 2) return true;
        char* end = nullptr;
        long v = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != 0 || v < 0 || v > 255) {
            log.push_back("Color value is out of range, please reenteer");
            set_warning_shown();
            return false;
        }
        return true;
    }
    void cell_click(int row, int col) override {
        log.push_back("click " + std::to_string(row) + " " + std::to_string(col));
    }
    void cell_button(int row, int col) override {
        log.push_back("button " + std::to_string(row) + " " + std::to_string(col));
    }
    bool column_pick(int col) override {
        log.push_back("pick " + std::to_string(col));
        return true;
    }
    bool drag_end(int r0, int c0, int r1, int c1) override {
        log.push_back("drag " + std::to_string(r0) + " " + std::to_string(c0) + " " + std::to_string(r1) + " " +
                      std::to_string(c1));
        return c0 == c1;
    }
};

void type(TestGrid& g, const std::string& text) {
    for (char ch : text) g.type_char(ch);
}

TEST(GridKit, EditingChecksTheCellWhenItIsLeft) {
    struct Case {
        int col;
        std::string typed;
        bool left;           // the move to another cell goes through
        std::string stored;  // the cell's value afterwards
    };
    const Case cases[] = {
        {1, "WALLS", true, "WALLS"},
        {2, "12", true, "12"},
        {2, "256", false, "7"},
        {2, "red", false, "7"},
        {2, "", false, "7"},
    };
    for (const Case& c : cases) {
        TestGrid g(5);
        g.set_value(2, c.col, "7");
        ASSERT_TRUE(g.move_to(2, c.col));
        g.begin_edit("");
        type(g, c.typed);
        EXPECT_EQ(g.shown_text(2, c.col), c.typed);
        EXPECT_EQ(g.move_to(3, c.col), c.left) << c.typed;
        EXPECT_EQ(g.value(2, c.col), c.stored) << c.typed;
        if (!c.left) {
            // Refused: the cell stays current with the typed text and says why once.
            EXPECT_EQ(g.current_row(), 2);
            EXPECT_TRUE(g.editing());
            EXPECT_EQ(g.log.back(), "Color value is out of range, please reenteer");
            g.cancel_edit();
            EXPECT_EQ(g.shown_text(2, c.col), "7");
        }
    }
}

TEST(GridKit, KeysMoveTheCurrentCellInsideTheBody) {
    struct Case {
        int vk;
        int row, col;  // where the current cell goes from (2, 2)
    };
    const Case cases[] = {
        {VK_UP, 1, 2}, {VK_DOWN, 3, 2}, {VK_LEFT, 2, 1}, {VK_RIGHT, 2, 3},
        {VK_HOME, 2, 1}, {VK_END, 2, 3}, {VK_PRIOR, 1, 2}, {VK_NEXT, 4, 2},
    };
    for (const Case& c : cases) {
        TestGrid g(5);
        ASSERT_TRUE(g.move_to(2, 2));
        g.key(c.vk);
        EXPECT_EQ(g.current_row(), c.row) << c.vk;
        EXPECT_EQ(g.current_col(), c.col) << c.vk;
    }
    // Headers are never current: up from the first body row stays there.
    TestGrid g(5);
    g.move_to(1, 1);
    g.key(VK_UP);
    g.key(VK_LEFT);
    EXPECT_EQ(g.current_row(), 1);
    EXPECT_EQ(g.current_col(), 1);
    // Escape drops an edit; Enter checks and stores it.
    type(g, "abc");
    g.key(VK_ESCAPE);
    EXPECT_EQ(g.value(1, 1), "");
    type(g, "abc");
    g.key(VK_RETURN);
    EXPECT_EQ(g.value(1, 1), "abc");
    EXPECT_FALSE(g.editing());
}

TEST(GridKit, SpansCoverTheirCells) {
    TestGrid g(6);
    g.set_span(0, 1, 1, 2);  // a header over columns 1-2
    g.set_span(2, 1, 2, 1);  // a body cell over rows 2-3
    int r, c;
    g.span_origin(0, 2, &r, &c);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 1);
    g.span_origin(3, 1, &r, &c);
    EXPECT_EQ(r, 2);
    // A covered cell cannot be current, and moving down skips it.
    EXPECT_FALSE(g.move_to(3, 1));
    g.move_to(2, 1);
    g.key(VK_DOWN);
    EXPECT_EQ(g.current_row(), 4);
    // The span's rectangle is the sum of its cells.
    const RECT big = g.cell_rect(2, 1), one = g.cell_rect(4, 1);
    EXPECT_EQ(big.bottom - big.top, 2 * (one.bottom - one.top));
    const RECT head = g.cell_rect(0, 1);
    EXPECT_EQ(head.right - head.left, g.col_width(1) + g.col_width(2));
    // A click on a covered header cell picks the span's column.
    g.click_cell(0, 2);
    EXPECT_EQ(g.log.back(), "pick 1");
}

TEST(GridKit, HooksSeeClicksButtonsAndDrags) {
    TestGrid g(6);
    g.click_cell(2, 3);
    EXPECT_EQ(g.value(2, 3), "1");  // a check box turns over
    EXPECT_EQ(g.log.back(), "click 2 3");
    g.press_button(3, 2);
    EXPECT_EQ(g.log.back(), "button 3 2");
    g.press_button(3, 1);  // no button there
    EXPECT_EQ(g.log.back(), "button 3 2");
    g.drag(2, 1, 4, 1);
    EXPECT_EQ(g.log.back(), "drag 2 1 4 1");
    EXPECT_EQ(g.current_row(), 4);
    g.drag(2, 1, 4, 2);  // refused by the hook: the current cell stays at the anchor
    EXPECT_EQ(g.current_row(), 2);
    EXPECT_EQ(g.current_col(), 1);
}

class GridWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(krgrid::GridWnd::register_class());
        hwnd_ = CreateWindowEx(0, krgrid::kGridClass, "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 400, 200, HWND(),
                               HMENU(), HINSTANCE(), nullptr);
        ASSERT_TRUE(hwnd_);
    }
    void TearDown() override { DestroyWindow(hwnd_); }
    HWND hwnd_;
};

TEST_F(GridWindow, AGridOf255RowsScrollsToShowTheCurrentCell) {
    TestGrid g(256);
    ASSERT_TRUE(g.attach(hwnd_));
    EXPECT_EQ(krgrid::GridWnd::from_window(hwnd_), &g);
    const int page = g.visible_rows();
    ASSERT_GT(page, 3);
    ASSERT_LT(page, 255);
    g.move_to(1, 1);
    for (int i = 0; i < 254; ++i) g.key(VK_DOWN);
    EXPECT_EQ(g.current_row(), 255);
    EXPECT_EQ(g.top_row(), 255 - page);  // the last row is the last shown
    RECT last = g.cell_rect(255, 1);
    EXPECT_GT(last.bottom, last.top);
    EXPECT_EQ(g.cell_rect(1, 1).bottom, 0);  // scrolled out
    // The scroll bar takes the grid back to the top.
    SendMessage(hwnd_, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(g.top_row(), 0);
    SendMessage(hwnd_, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(g.top_row(), page);
    // A click lands on the cell under the pointer, below the header row.
    int row = 0, col = 0;
    ASSERT_TRUE(g.hit(g.col_width(0) + 2, g.row_height() + 2, &row, &col));
    EXPECT_EQ(row, 1 + page);
    EXPECT_EQ(col, 1);
}

// Keys typed into a cell as the window gets them: Ctrl+A selects the cell's text (which
// the next character replaces, or Backspace clears), and no control character ever
// becomes part of a name.
TEST_F(GridWindow, ControlCharactersAreKeysNotText) {
    struct key_case {
        const char* what;
        std::vector<char> keys;
        std::string stored;
        bool selected;  // the text is selected when the keys are done
    } cases[] = {
        {"Ctrl+A on the cell, then a name", {0x01, 'W', 'A', 'L', 'L'}, "WALL", false},
        {"Ctrl+A alone keeps the name", {0x01}, "Layer 1", true},
        {"Ctrl+A while typing, then Backspace", {'X', 'Y', 0x01, '\b'}, "", false},
        {"other control characters", {'A', 0x02, 0x03, 0x16, 0x18, 0x1A, 0x7F - 0x60, 'B'}, "AB", false},
    };
    for (const key_case& c : cases) {
        TestGrid g(4);
        ASSERT_TRUE(g.attach(hwnd_));
        g.set_value(1, 1, "Layer 1");
        ASSERT_TRUE(g.move_to(1, 1));
        for (char k : c.keys) SendMessage(hwnd_, WM_CHAR, static_cast<unsigned char>(k), 1);
        EXPECT_EQ(g.edit_selected(), c.selected) << c.what;
        HDC dc = GetDC(hwnd_);
        g.paint(dc);  // a selected text paints too
        ReleaseDC(hwnd_, dc);
        ASSERT_TRUE(g.move_to(2, 1)) << c.what;
        EXPECT_EQ(g.value(1, 1), c.stored) << c.what;
        EXPECT_EQ(g.value(1, 1).find_first_of(std::string("\x01\x02\x03\x16\x18\x1A\x1F")), std::string::npos)
            << c.what;
    }
}

TEST_F(GridWindow, ScriptsSetAndReadCells) {
    TestGrid g(6);
    ASSERT_TRUE(g.attach(hwnd_));
    kr::ScriptCellRequest r;
    r.action = kr::ScriptCellAction::Set;
    r.row = 2;
    r.col = 2;
    r.text = "300";
    EXPECT_EQ(SendMessage(hwnd_, kr::kScriptCellMessage, 0, reinterpret_cast<LPARAM>(&r)), 1);
    // The next cell refuses to take the focus while the bad value stays.
    r.row = 3;
    r.text = "4";
    EXPECT_EQ(SendMessage(hwnd_, kr::kScriptCellMessage, 0, reinterpret_cast<LPARAM>(&r)), 1);
    EXPECT_EQ(g.current_row(), 2);
    kr::ScriptCellRequest read;
    read.row = 2;
    read.col = 2;
    EXPECT_EQ(SendMessage(hwnd_, kr::kScriptCellMessage, 0, reinterpret_cast<LPARAM>(&read)), 1);
    EXPECT_EQ(read.text, "300");
    // Cells out of the grid and cells that take no typing are named.
    kr::ScriptCellRequest bad;
    bad.action = kr::ScriptCellAction::Set;
    bad.row = 9;
    EXPECT_EQ(SendMessage(hwnd_, kr::kScriptCellMessage, 0, reinterpret_cast<LPARAM>(&bad)), -1);
    EXPECT_EQ(bad.why, "has no cell 9 0");
    // Paints without fault into the window's own device context.
    HDC dc = GetDC(hwnd_);
    g.paint(dc);
    ReleaseDC(hwnd_, dc);
}

}  // namespace

namespace {

TEST(GridKit, PushButtonsPressAndTallHeadersKeepTheBodyInPlace) {
    TestGrid g(5);
    g.style(2, 1).kind = CellKind::PushButton;
    g.style(2, 1).value = "V";
    g.click_cell(2, 1);
    g.press_button(2, 1);
    EXPECT_EQ(g.log, (std::vector<std::string>{"button 2 1", "button 2 1"}));
    // A header of 40 pixels: the first body row starts below it.
    g.set_header_height(40);
    int r, c;
    ASSERT_TRUE(g.hit(70, 39, &r, &c));
    EXPECT_EQ(r, 0);
    ASSERT_TRUE(g.hit(70, 40, &r, &c));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g.cell_rect(1, 1).top, 40);
    EXPECT_EQ(g.cell_rect(0, 1).bottom, 40);
}

}  // namespace
