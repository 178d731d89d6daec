// The toolbar control: bands (menu bars, pop-up menus, tool bars, status bars) of tools
// (buttons, text panes, separators, the window list), docked at the top and bottom edges
// of the window it lives in, painted in the frame's classic look and worked by mouse and
// keyboard. A click on a tool reaches its owner as an event carrying the tool.
//
// Bands and tools keep the positions they were added in; the control's own collection
// holds only tools added to it directly, and a band takes copies of them (appending
// copies the tool as it is at that moment). Everything a put stores, a get returns.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32.h"

namespace tbar {

enum class Kind : int32_t { ToolBar = 0, MenuBar = 1, Popup = 2, StatusBar = 3 };
enum class Dock : int32_t { Top = 0, Bottom = 1 };

// Tool styles.
constexpr int32_t kButton = 0, kTextPane = 4, kSeparator = 5, kWindowList = 8;

// A tool's picture: top-down pixels 0x00RRGGBB; pixels of the mask colour let the face through.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t mask = 0xC0C0C0;
    bool empty() const { return width <= 0 || height <= 0; }
};

struct Tool {
    int32_t id = 0;
    std::string name;
    std::string caption;
    std::string description;  // also the tip
    std::string text30, text49;
    bool enabled = true, checked = false;
    int32_t style = kButton;
    std::string popup;  // the name of the pop-up band it opens
    std::string macro;  // the macro file it runs (the owner's tag)
    int16_t flags = 0;
    Picture picture;
    std::map<int32_t, int32_t> values;  // size and layout values by their dispatch ids
};

struct Band {
    std::string name;
    std::string caption;
    Kind kind = Kind::ToolBar;
    bool visible = true;
    int32_t mode = 0;  // the owner's tag (75)
    Dock dock = Dock::Top;
    std::vector<Tool> tools;
    std::map<int32_t, int32_t> values;  // layout values by their dispatch ids
};

class Control {
public:
    Control();
    ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // ---- The model ----
    int band_count() const { return static_cast<int>(bands_.size()); }
    // nullptr when there is no band at that position.
    Band* band(int index);
    const Band* band(int index) const;
    // The position of the first band of that name, or -1.
    int find_band(const std::string& name) const;
    // A new band at the end (position band_count() - 1): a tool bar, visible.
    int add_band(const std::string& name);
    void remove_band(int index);
    // A band's own tools: add one at the end (its position), or remove one.
    Tool* band_add_tool(int band, int32_t id, const std::string& name);
    // Appends a copy of a tool of the control's own collection to a band.
    bool band_append(int band, int tool_index);
    void band_remove_tool(int band, int index);

    int tool_count() const { return static_cast<int>(tools_.size()); }
    Tool* tool(int index);
    int add_tool(int32_t id, const std::string& name);
    void remove_tool(int index);

    void set_menu_style(int32_t style) { menu_style_ = style; }
    int32_t menu_style() const { return menu_style_; }
    // Texts of the customisation commands (0-45).
    void set_custom_text(int index, const std::string& text);
    std::string custom_text(int index) const;
    void set_created(bool on) { created_flag_ = on; }

    // ---- Layout files ----
    // Writes the bands, their tools and the control's own collection (whole file, by
    // rename); false with a reason when it cannot.
    bool save_layout(const std::string& path, std::string* error) const;
    // Replaces the bands and the collection with those of a file; false, and nothing
    // changed, when the file cannot be read or is not a layout.
    bool load_layout(const std::string& path, std::string* error);

    // ---- The window ----
    // The control's windows: a child of `parent` with the id for the top edge and one
    // more for the bottom edge. False when the parent is not a window.
    bool create(HWND parent, int id);
    void destroy();
    HWND window() const { return top_; }
    HWND parent() const { return parent_; }
    // The bands changed: sizes are worked out again and the parent lays out its client.
    void recalc_layout();
    // A band paints again.
    void redraw_band(int band);
    // Called before a click is handed on.
    void before_click() { ++prepared_; }

    // ---- Events ----
    // A tool was clicked (a button, a menu item, a pane).
    std::function<void(const Tool&)> on_click;

    // A click on tool `index` of band `band`, as the mouse gives it: a menu bar item
    // opens its pop-up; any other enabled tool is clicked.
    void press(int band, int index);
    // The menu keys: 0 enters the menu bar from the keyboard (Alt, F10), a character
    // opens the item with that mnemonic.
    void menu_key(int ch);

    // The tool's place on the screen (screen coordinates), empty when it is not shown.
    RECT tool_rect(int band, int index) const;

    // ---- Tips ----
    // A tool's description shows as its tip once the pointer has rested on the tool for
    // half a second; the tip goes when the pointer leaves the tool, a button is pressed
    // on it, a menu opens or the bands are laid out again. The tip's window while one
    // shows (a null handle otherwise), for tests.
    HWND tip_window() const { return tip_; }

    // What has been asked, for tests: layouts, redraws of each band, preparations.
    int layouts() const { return layouts_; }
    int redraws(int band) const;
    int prepared() const { return prepared_; }
    void reset_counts();

    // Used by the window procedure.
    void paint(HWND hwnd);
    void mouse(HWND hwnd, UINT message, POINT client);
    void layout_size(int width);
    void tip_tick(HWND strip);  // the tip's timer on a strip

private:
    struct Placed {
        int band, index;
        RECT rect;  // in the client area of its window
    };
    struct Row {
        int band;
        RECT rect;
    };
    std::vector<Row>& rows_of(HWND hwnd);
    const std::vector<Placed>& placed_of(HWND hwnd) const;
    int active_menu_bar() const;
    HWND maximized_child() const;
    bool child_buttons(HWND hwnd, RECT out[3]) const;
    void open_popup(int band, int index, bool from_keyboard);
    void menu_mode(int band, int start);
    void click(const Tool& t);
    HMENU build_menu(const std::string& popup_band, int depth);
    const Tool* find_in_popups(const std::string& popup_band, int32_t id, int depth) const;
    void place();
    void place_dock(Dock dock, int width, std::vector<Row>& rows, std::vector<Placed>& placed, int* height);
    // The pointer is over tool `index` of `band` on a strip (band -1: over no tool).
    void tip_follow(HWND strip, int band, int index);
    void tip_show(POINT pointer);
    void tip_hide();

    std::vector<Band> bands_;
    std::vector<Tool> tools_;
    std::vector<std::string> custom_;
    int32_t menu_style_ = 0;
    bool created_flag_ = false;

    HWND parent_{}, top_{}, bottom_{};
    int top_height_ = 0, bottom_height_ = 0, width_ = 0;
    bool docked_ = false;  // the parent has laid its client out around the strips
    std::vector<Row> top_rows_, bottom_rows_;
    std::vector<Placed> top_placed_, bottom_placed_;
    int pressed_band_ = -1, pressed_index_ = -1;
    int hot_band_ = -1, hot_index_ = -1;  // the menu item shown open or selected
    int pressed_child_button_ = -1;        // 0 minimise, 1 restore, 2 close
    HWND tip_{}, tip_strip_{};             // the tip shown, the strip whose tool it follows
    int tip_band_ = -1, tip_index_ = -1;   // the tool under the pointer that has a tip
    int tip_ticks_ = 0;                    // how long the pointer has rested there
    bool tip_pressed_ = false;             // pressed: no tip until the pointer leaves it

    int layouts_ = 0, prepared_ = 0;
    std::map<int, int> redraws_;
};

// The control a window of it belongs to, or nullptr.
Control* control_of(HWND hwnd);

}  // namespace tbar
