// The one application record of the core library: zero at load, never allocated or
// freed as a whole, reached by every subsystem through `app`.
//
// Only fields that the system's parts use are here; widths are exact, paths are
// 260-character zero-terminated texts. Pointers and handles are kept in their native
// form: the record lives in memory only.
#pragma once
#include <cstdint>

#include "win32.h"

struct krv;

inline constexpr int kPathSize = 260;
inline constexpr int kIoBufferSize = 20480;
inline constexpr int kSqlStatementSize = 1024;

// The small work record allocated with the shared buffers at frame creation.
struct aux_work_record {
    int32_t counters[5];
    int16_t words[5];
    char name[kPathSize];
};

// Walk filter words: which layers the object walks pass.
struct walk_filter_words {
    int16_t all;         // every layer
    int16_t selectable;  // selectable layers only
    int16_t displayed;   // displayed layers only
};

// DisplayOrder: how the general object walk runs.
enum display_order_value : int16_t { DISPLAY_ORDER_PAGES = 0, DISPLAY_ORDER_FORWARD = 1, DISPLAY_ORDER_BACKWARD = 2 };

struct app_record {
    // Frame and host.
    int16_t help_mode;
    int16_t cursor_type;
    int32_t kr_errno;               // outcome of the last file operation (-998 after a good open)
    HWND frame_window;
    HINSTANCE host_instance;
    HWND mdi_client;
    int16_t context_switch_pending;  // a context switch (message 3000) is pending
    int16_t drawing_version;
    walk_filter_words walk_filter;

    // Input event block.
    int16_t event_kind;  // 0 none, 1 movement, 2 pick, 3 key, 4 command, 5 digitizer pick
    int32_t event_x, event_y;
    int16_t event_button;
    int16_t button_state;
    int16_t event_key;
    int16_t event_command;
    int16_t view_tracking;
    int16_t view_has_focus;

    // Folders and files.
    char fonts_folder[kPathSize];
    void* error_log;  // the open error log stream, none before the user id is set
    int16_t nested_command_id;
    int16_t nested_running;
    int16_t child_created;  // a drawing window's creation made its records
    int16_t new_drawing;    // the window being created gets a new drawing (1) or is one more view (0)
    int16_t highlight_color;
    int16_t digitizer_state;
    char user_id[4];
    int16_t mode_3d;  // 0 2D mode, 1 3D mode
    uint8_t* io_buffer;
    char temp_folder[kPathSize];
    char work_folder[kPathSize];  // INI [Path] WorkFile: undo, redo, aux and reference streams
    int16_t walk_restart;  // set to 1 before the first call of a walk
    int16_t current_command;
    char symbol_folders[16][kPathSize];
    char macro_folders[8][kPathSize];
    char help_file[kPathSize];
    int32_t cursor3d_position[3];
    int16_t pick_aperture;
    char program_folder[kPathSize];
    char pending_drawing_path[kPathSize];  // the file the next drawing window opens; empty for a new drawing
    uint8_t selection_changed;
    int32_t pick_shift, pick_control;

    // Menus, windows and modes.
    void* addon_menu_items;
    int16_t addon_menu_count;
    void* rc_menu_items;
    int16_t rc_menu_count;
    int16_t scroll_bars_on;
    int16_t vscroll_width, hscroll_height;
    int32_t dropped_files;
    krv* saved_view;
    krv* pending_view;            // a view picked in while another was current, until taken
    int16_t all_views_pick;
    int16_t selection_tool;
    aux_work_record* aux_work;
    HACCEL accelerators;
    int16_t double_click_ends;
    int16_t selection_tools_enabled[14];
    int16_t selection_bar_visible;
    int16_t embedded;
    int16_t pick_on_release;
    int16_t bitmap_redraw;  // INI Bitmap: views keep an off-screen copy (back-buffered drawing)
    char digitizer_name[9];
    int16_t digitizer_poll_state;
    int16_t digitizer_messages[2];
    int16_t playback_active;
    void* macro_engine;
    int16_t macro_running;
    int16_t macro_window_request;  // the next window is a macro editor window
    int32_t macro_menus_on;
    HWND macro_drawing_window;
    char ini_path[kPathSize];
    int16_t ole_opening;
    int16_t exiting;
    int16_t windows_ending;
    int16_t ole_links_asked;  // the link-update question of linked OLE objects was asked
    char command_line[1024];
    int16_t drawing_menus_greyed;  // the menus are in macro-editor mode
    void* kept_libraries;
    void* exit_callbacks;
    char* sql_statement;
    int16_t last_event_kind;
    int16_t repeat_command;
    int16_t undo_switch;
    int16_t redo_switch;
    void* property_filter;
    int32_t clipboard_formats[16];
    int32_t autosave_time;
    int16_t autosave_period;
    int16_t autosave_state;  // 1 while the automatic copy is written, 2 while one is opened
    int16_t right_menu_armed;
    int16_t right_mouse_menu;
    int16_t escape_pressed;
    int16_t auto_snap;
    int16_t small_records;  // lowers the store's limits; nothing sets it
    int16_t recent_picks_reset;
    int16_t selection_flash;
    int16_t default_layer_color, default_layer_style, default_layer_weight;

    // The working state of the drawing records, the store and the selection lists.
    int16_t display_order;        // INI DisplayOrder (display_order_value)
    int32_t current_point[3];     // the reference point new records take
    int16_t context_valid;        // a drawing context exists
    krv* pending_switch_view;     // the view a pending context switch makes current
    int32_t pending_switch_value;
    int16_t osl_replacing;        // keeps notices of a replacing deletion from the current selection
    void* hidden_line_record;
    int16_t xf_nesting;           // instance levels the transform engine is inside
    int16_t xf_expanding;         // 1 while an instance is expanded

    // Program settings (the INI file) that have no field above.
    int16_t cursor3d_unlock_type, cursor3d_lock_type;  // [3Dcursor] Unlocktype, Locktype
    int16_t attached_combined;
    int16_t reference_file_increment;  // at least 1
    int16_t adjust_symbol_scale;
    int16_t edit_properties[6];        // colour, layer, style, weight, kind, area fill
    int16_t not_snapped_message;
    int16_t snap_hierarchy;
    int16_t open_file_type;            // preselected file type of Load File; -1 none
    int16_t snap_pie_angle;
    int16_t screen_arc_min, plot_arc_min;
    int16_t save_preview;
    int16_t draw_nodes;
    int16_t key_input_len;             // 2-80
    int16_t truetype_as_cad_text;
    int16_t disp_trans_dialog;
    int16_t max_dwg_win_size;          // new drawing windows maximised
    uint8_t base_colors[17][3];        // [Colors] 0-16, r g b
    char server_name[43];
    char server_path[kPathSize];
    char drawing_folder[kPathSize];    // [Path] File
    char database_folder[kPathSize];
    char screen_bitmap_folder[kPathSize];
    char layer_folder[kPathSize];
    char scanned_image_folder[kPathSize];
    char ref_zrd_folder[kPathSize];
    char ref_file_folder[kPathSize];
    char dimension_setup_file[kPathSize];
    char layer_file[kPathSize];
    char object_selection_file[kPathSize];
    char key_command_file[kPathSize];
    char plot_log_path[kPathSize];
    int16_t plot_logging;
    char ini_user_id[4];               // [System] UserID
    int16_t max_def_dwg;               // length of the default-drawing list, 0-9
    char* defdwg_list;                 // 9 entries of 260 characters, newest first
    int16_t defdwg_count;
    int16_t defdwg_menu_on;            // the entries are in the File menu

    // The display: drawing modes that decide where a primitive goes, and the screen's
    // density.
    int16_t cursor_mode;          // the cursor and rubber band are drawn: the window only
    int16_t redraw_to_copy;       // a view with an off-screen copy is redrawn: the copy only
    int16_t clip_capture;         // 2D vectors are captured for the clipboard: no fills
    int16_t pixel_density;        // LOGPIXELSX of the current view / 16
    int16_t pixel_density_base;
    // The redraw: a full redraw is running (a redraw asked for inside it is ignored), the
    // drawers are walking a whole drawing, the Vertex command's display mode, and the
    // windows to invalidate when the redraw ends (a 512-byte block: count, then handles).
    int16_t redraw_in_progress;
    int16_t full_redraw;
    int16_t vertex_display;
    int32_t* invalidate_list;
    // Version numbers the interface answers: the program's, and the attribute database's
    // (0 while no database is attached); the text of the last area query (the query
    // commands fill it).
    int16_t program_version = 2000;
    int16_t db_version;
    char last_area_result[60];
};

extern app_record* const app;
