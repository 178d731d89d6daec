// Quillan's one state record and the helpers its parts share.
#pragma once
#include <cstdint>
#include <string>

#include "../outside/toolbar/toolbar.h"
#include "win32.h"

constexpr int16_t kMode2D = -988, kMode3D = -987;
constexpr int kMenuText = 66;      // texts of menu records, bars and boxes
constexpr int kBarEntries = 66;    // entries of one bar
constexpr int kBandStack = 10;     // nesting of menu bands
constexpr int kControlId = 555;

// One record of the menu file: a menu bar, pop-up, item, separator, BEGIN or END.
struct menu_record {
    int16_t type;      // 1 separator, 2 item, 3 pop-up, 4 menu bar, 5 BEGIN, 6 END
    int16_t level;     // pop-up depth, 0 menu bar, -1 item, -2 BEGIN, -3 END
    int16_t id;        // command id, -988/-987 for the menu bars, 0 none
    int16_t parent;    // the band that holds the record's tool
    int16_t band;      // a pop-up's own band
    int16_t position;  // the tool's index in its parent band
    char text[kMenuText + 1];
};

struct bar_record {
    int16_t count;
    int16_t mode;  // -988 2D, -987 3D, 0 neither
    int16_t entries[kBarEntries + 1];  // box numbers from 1, -99 a gap, ended by -1
    char caption[kMenuText + 1];
};

struct box_record {
    tbar::Picture* bitmap;  // the tool image, or none
    int16_t flags;          // 1 BMP, 2 ICO, 4 macro, 16/32/64/128 texts 1-4
    int16_t id;
    int16_t icon;
    char image[260];
    char macro[kMenuText + 1];
    char text[4][kMenuText + 1];
};

struct tbr_state {
    char ini_path[260];
    int16_t toolbar_switch;
    int16_t status_color;
    int16_t created;
    HWND main_window;
    int16_t menu_band_2d, menu_band_3d;
    int16_t status_band, macro_band;
    int16_t first_bar_band;
    int16_t selection_band;
    int16_t current_bar;
    int16_t last_bar_2d, last_bar_3d;
    int16_t menu_style;
    int16_t menu_count;
    menu_record* menus;
    int16_t box_count;
    box_record* boxes;
    int16_t bar_count;
    bar_record* bars;
    int16_t modification;
    char definition_path[260];
    char* token_next;
};

extern tbr_state tbr;
extern bool tbr_bands_built;  // the menu, status and macro bands exist in the control

// The control Quillan hosts (the library's one CActiveBar2).
tbar::Control& tbr_control();
bool tbr_control_exists();

// ---- The host (tbr_host.cpp) ----
// Creates the control in the main window; false when there is no main window.
bool tbr_create_control();
void tbr_read_status_color();
// Classifies the bands by name; `after_load` for a layout just loaded.
void tbr_classify_bands(bool after_load);
// The library's error box: a beep, then a task-modal box with the product name.
void tbr_error_box(const char* text);
// get_string's text copied at once.
std::string tbr_message(int32_t id);
// The event of a clicked tool.
void tbr_on_tool_click(const tbar::Tool& tool);
// Zero-filled table blocks that grow in place.
void* tbr_alloc(size_t bytes);
void* tbr_grow(void* block, size_t old_bytes, size_t new_bytes);
void tbr_free(void* block);

// ---- The core library's services, bound at load time ----
int16_t tbr_prog_mode();
HWND tbr_main_window();
std::string tbr_path(int16_t kind);  // KRO_USR_PATH, KRO_SCREEN_BITMAP_PATH
int16_t tbr_run_macro(const char* path);
int32_t tbr_status_command(int16_t id);

// ---- Menu file and menu bands (tbr_menu.cpp) ----
char* tbr_next_token(char* text);
int16_t tbr_menu_file_read();
// Reads a menu file's text into the menu records: 0, or the message of its fault.
int32_t tbr_menu_text_read(std::string text);
void tbr_build_menu_bands();

// ---- Tool bars (tbr_bars.cpp) ----
int16_t tbr_toolbar_file_read(int16_t* box_base, int16_t* bar_base);
void tbr_build_bars(int16_t box_base, int16_t bar_base, int16_t mode);
int16_t tbr_show_remembered_bar(int16_t mode);
void tbr_free_tables();

// ---- Status, macro and selection bars (tbr_status.cpp) ----
void tbr_build_status_and_macro_bars();

// ---- Images (tbr_image.cpp) ----
int16_t tbr_image_load(const char* file, tbar::Picture** out, int16_t icon, int16_t button_face);
int16_t tbr_color_swatch(COLORREF rgb, tbar::Picture** out);
bool tbr_file_exists(const std::string& path);
