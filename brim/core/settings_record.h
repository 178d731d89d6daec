// The settings of one drawing (8124 bytes), stored with it in its drawing file: bytes
// 0-2677 as the settings section, the 41 texts from offset 2692 as the strings section.
//
// The record is laid out field by field at the offsets the drawing file fixes; bytes no
// field names here belong to the parts that use them and travel with the record as they
// stand. Read and write the file sections through settings_io.h, never by copying the
// struct.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kro_records.h"

inline constexpr int kSettingsRecordSize = 8124;
inline constexpr int kSettingsSection0Size = 2678;
inline constexpr int kSettingsStringCount = 41;
inline constexpr int kSettingsStringTableSize = 168;  // 42 int32 offsets

#pragma pack(push, 4)
// The sides of polygons and ellipses while the settings hold none in range (a new
// drawing holds 0): what the commands draw and the setup dialog offers.
inline constexpr int16_t kDefaultPolygonSides = 6;
inline constexpr int16_t kDefaultEllipseSides = 36;

struct settings_record {
    int32_t truetype_long[4];         // 0    TrueType text settings
    int16_t truetype_short[6];        // 16
    uint8_t r28[356];
    int32_t grid2d_presets[10][2];    // 384  the ten predefined 2D grid spacings x, y
    int32_t shade_long[6];            // 464  shade settings
    int16_t shade_short[7];           // 488
    uint8_t r502[962];
    KRO_3DGRID grids3d[11];           // 1464 3D grids 1-10, then the active 3D grid
    double symbol_scale_2d[2];        // 1904 symbol placement: 2D x and y scales
    double symbol_rotation_2d;        // 1920 2D rotation, degrees
    int32_t plot_scale[2];            // 1928
    int32_t text_line_spacing[2];     // 1936
    uint8_t r1944[72];
    double symbol_scale_3d[3];        // 2016 3D x, y and z scales
    double symbol_rotation_3d[3];     // 2040 3D rotations about x, y and z, degrees
    double drawing_scale;             // 2064 INI PaperScale
    uint8_t r2072[8];
    double default_weight;            // 2080 world units of one weight step (INI Weight x PntScalPerUnit)
    uint8_t r2088[32];
    int32_t text_height;              // 2120 INI TextSize
    uint8_t r2124[4];
    int32_t two_line_separation;      // 2128
    int32_t texture_value;            // 2132
    int32_t grid_x, grid_y;           // 2136 active 2D grid spacing
    int32_t grid_offset_x, grid_offset_y;  // 2144
    uint8_t r2152[16];
    int32_t fillet_radius;            // 2168
    int32_t plot_window[4];           // 2172
    int32_t extents[4];               // 2188 the drawing extents x1, y1, x2, y2
    int32_t bubble_size;              // 2204 building-grid bubble size
    uint8_t r2208[4];
    int32_t points_per_unit;          // 2212 drawing units per unit of length
    int32_t display_denominator;      // 2216
    int32_t display_precision;        // 2220
    uint8_t r2224[16];
    int32_t db_machine_index;         // 2240
    int32_t extrusion[2];             // 2244
    uint8_t r2252[56];
    int32_t last_3d_point[3];         // 2308
    int32_t cursor_step3d[3];         // 2320 the 3D cursor's arrow steps x, y, z; all 0 while
                                      //      none was set (our choice of place)
    uint8_t r2332[12];
    int32_t open_time;                // 2344 minutes since 1970 when opened or created (the
                                      //      start of the current editing period)
    int32_t session_time;             // 2348 total editing minutes (our choice of place)
    int32_t highest_page;             // 2352 highest page index in use
    int32_t id_counter;               // 2356 next object sequence number
    int32_t edit_counter;             // 2360 reset by every save (our choice of place)
    int32_t line_distance;            // 2364 parallel and perpendicular lines, 0 unset (our choice of place)
    uint8_t r2368[8];
    int16_t password_flag;            // 2376 the drawing has a password
    char password_hash[9];            // 2378 its stored hash while the file is written
    uint8_t r2387[3];
    int16_t snap_mode;                // 2390 2D snap mode
    int16_t active_layer;             // 2392
    int16_t current_style;            // 2394
    int16_t snap_angle;               // 2396 tenths of a degree
    int16_t current_weight;           // 2398
    int16_t text_vjust;               // 2400 stored 1, 2, 3
    int16_t text_hjust;               // 2402 stored 3, 4, 5
    int16_t font_slot;                // 2404 0-4
    int16_t text_slant;               // 2406 slant plus 45
    int16_t text_width;               // 2408 width factor in hundredths
    int16_t char_spacing;             // 2410
    int16_t text_rotation;            // 2412 tenths of a degree
    int16_t grid_display;             // 2414
    int16_t grid_lock;                // 2416
    uint8_t r2418[2];
    int16_t single_db;                // 2420
    int16_t display_format;           // 2422 1-3
    int16_t unit_display;             // 2424
    int16_t unit_type;                // 2426 1 ft-in ... 7 plain units
    int16_t scaled_units;             // 2428 1 fractional, 2 decimal
    int16_t polygon_sides;            // 2430 3-2048
    int16_t ellipse_points;           // 2432
    int16_t symbol_folder;            // 2434 0-15
    int16_t symbol_folder_search[16];  // 2436
    uint8_t r2468[32];
    int16_t macro_folder;             // 2500 0-7
    int16_t macro_folder_search[8];   // 2502
    uint8_t r2518[48];
    int16_t active_grid;              // 2566
    int16_t coord_system;             // 2568
    int16_t min_pixel_height;         // 2570
    int16_t plot_arc_generation;      // 2572
    int16_t screen_arc_generation;    // 2574
    int16_t symbol_save;              // 2576
    int16_t symbols_exist;            // 2578
    int16_t current_color;            // 2580 1-255
    int16_t two_line_justification;   // 2582
    int16_t texture_settings[4];      // 2584
    int16_t cursor_position[2];       // 2592
    int16_t db_key_assignment;        // 2596
    int16_t db_screen_mode;           // 2598
    int16_t db_key_length;            // 2600 length of a key at the end of a record
    int16_t assign_attributes;        // 2602
    int16_t symbol_browser;           // 2604 new objects get flag 0x80 while on
    uint8_t r2606[2];
    int16_t extrusion_switch;         // 2608
    int16_t extrusion_value;          // 2610
    int16_t face_type;                // 2612
    int16_t plane_orientation;        // 2614 the 3D work plane: 0 XY, 1 YZ, 2 ZX
    int32_t plane_last[3];            // 2616 the work plane's last position along x, y, z
    uint8_t r2628[2];
    int16_t grid3d_color;             // 2630
    int16_t grid3d_display;           // 2632
    int16_t grid3d_filter;            // 2634 (IDM_GRID_FILTER)
    int16_t coord_units;              // 2636
    int16_t snap3d_mode;              // 2638
    int16_t track_mode;               // 2640
    int16_t cursor_lock;              // 2642 3D cursor lock: 0 unlocked, 1 locked, 2 projected
    uint8_t r2644[2];
    int16_t ref_mode;                 // 2646
    int16_t ref_count;                // 2648 attached reference drawings
    int16_t open_mark;                // 2650 1 once opened from a file, 0 for a new header
    int16_t grid_color;               // 2652
    int16_t cursor_color;             // 2654
    int16_t paper_units;              // 2656 2 inches, 5 centimetres
    int16_t text_type;                // 2658
    int16_t show_weights;             // 2660 lines drawn as wide as their weight
    int16_t node_type;                // 2662
    int16_t node_size;                // 2664
    int16_t assoc_mode;               // 2666
    int16_t force_assoc_nodes;        // 2668
    int16_t attribute_display;        // 2670
    int16_t attribute_only;           // 2672 only the symbol attributes are shown
    int16_t attribute_hidden;         // 2674 hidden symbol attributes are shown too
    uint8_t r2676[16];
    // The texts (section 4 of the drawing file), each zero-terminated in its slot.
    char ref_path[260];               // 2692 string 0
    char pp_file_name[260];           // 2952 1
    char db_name[260];                // 3212 2
    char dtf_file[260];               // 3472 3
    char symbol_name_2d[260];         // 3732 4
    char symbol_name_3d[260];         // 3992 5
    char drawing_title[260];          // 4252 6
    char font_names[5][260];          // 4512 7-11
    uint8_t r5812[520];
    char db_extension[256];           // 6332 12
    char line_style_names[16][32];    // 6588 13-28
    char scale_text[64];              // 7100 29
    char last_db_key[64];             // 7164 30
    char drawing_info[6][64];         // 7228 31-36
    char sql_texts[3][64];            // 7612 37-39
    char db_data_source[64];          // 7804 40
    uint8_t r7868[256];
};
#pragma pack(pop)

static_assert(sizeof(settings_record) == kSettingsRecordSize);
static_assert(offsetof(settings_record, truetype_short) == 16);
static_assert(offsetof(settings_record, line_distance) == 2364);
static_assert(offsetof(settings_record, plane_last) == 2616);
static_assert(offsetof(settings_record, grid3d_color) == 2630);
static_assert(offsetof(settings_record, grid2d_presets) == 384);
static_assert(offsetof(settings_record, shade_long) == 464);
static_assert(offsetof(settings_record, shade_short) == 488);
static_assert(offsetof(settings_record, grids3d) == 1464);
static_assert(offsetof(settings_record, cursor_step3d) == 2320);
static_assert(offsetof(settings_record, symbol_scale_2d) == 1904);
static_assert(offsetof(settings_record, symbol_rotation_2d) == 1920);
static_assert(offsetof(settings_record, plot_scale) == 1928);
static_assert(offsetof(settings_record, text_line_spacing) == 1936);
static_assert(offsetof(settings_record, symbol_scale_3d) == 2016);
static_assert(offsetof(settings_record, symbol_rotation_3d) == 2040);
static_assert(offsetof(settings_record, drawing_scale) == 2064);
static_assert(offsetof(settings_record, default_weight) == 2080);
static_assert(offsetof(settings_record, text_height) == 2120);
static_assert(offsetof(settings_record, two_line_separation) == 2128);
static_assert(offsetof(settings_record, texture_value) == 2132);
static_assert(offsetof(settings_record, grid_x) == 2136);
static_assert(offsetof(settings_record, grid_y) == 2140);
static_assert(offsetof(settings_record, grid_offset_x) == 2144);
static_assert(offsetof(settings_record, grid_offset_y) == 2148);
static_assert(offsetof(settings_record, fillet_radius) == 2168);
static_assert(offsetof(settings_record, plot_window) == 2172);
static_assert(offsetof(settings_record, extents) == 2188);
static_assert(offsetof(settings_record, bubble_size) == 2204);
static_assert(offsetof(settings_record, points_per_unit) == 2212);
static_assert(offsetof(settings_record, display_denominator) == 2216);
static_assert(offsetof(settings_record, display_precision) == 2220);
static_assert(offsetof(settings_record, db_machine_index) == 2240);
static_assert(offsetof(settings_record, extrusion) == 2244);
static_assert(offsetof(settings_record, last_3d_point) == 2308);
static_assert(offsetof(settings_record, open_time) == 2344);
static_assert(offsetof(settings_record, session_time) == 2348);
static_assert(offsetof(settings_record, highest_page) == 2352);
static_assert(offsetof(settings_record, id_counter) == 2356);
static_assert(offsetof(settings_record, edit_counter) == 2360);
static_assert(offsetof(settings_record, password_flag) == 2376);
static_assert(offsetof(settings_record, password_hash) == 2378);
static_assert(offsetof(settings_record, snap_mode) == 2390);
static_assert(offsetof(settings_record, active_layer) == 2392);
static_assert(offsetof(settings_record, current_style) == 2394);
static_assert(offsetof(settings_record, snap_angle) == 2396);
static_assert(offsetof(settings_record, current_weight) == 2398);
static_assert(offsetof(settings_record, text_vjust) == 2400);
static_assert(offsetof(settings_record, text_hjust) == 2402);
static_assert(offsetof(settings_record, font_slot) == 2404);
static_assert(offsetof(settings_record, text_slant) == 2406);
static_assert(offsetof(settings_record, text_width) == 2408);
static_assert(offsetof(settings_record, char_spacing) == 2410);
static_assert(offsetof(settings_record, text_rotation) == 2412);
static_assert(offsetof(settings_record, grid_display) == 2414);
static_assert(offsetof(settings_record, grid_lock) == 2416);
static_assert(offsetof(settings_record, single_db) == 2420);
static_assert(offsetof(settings_record, display_format) == 2422);
static_assert(offsetof(settings_record, unit_display) == 2424);
static_assert(offsetof(settings_record, unit_type) == 2426);
static_assert(offsetof(settings_record, scaled_units) == 2428);
static_assert(offsetof(settings_record, ellipse_points) == 2432);
static_assert(offsetof(settings_record, symbol_folder) == 2434);
static_assert(offsetof(settings_record, symbol_folder_search) == 2436);
static_assert(offsetof(settings_record, macro_folder) == 2500);
static_assert(offsetof(settings_record, macro_folder_search) == 2502);
static_assert(offsetof(settings_record, active_grid) == 2566);
static_assert(offsetof(settings_record, coord_system) == 2568);
static_assert(offsetof(settings_record, min_pixel_height) == 2570);
static_assert(offsetof(settings_record, plot_arc_generation) == 2572);
static_assert(offsetof(settings_record, screen_arc_generation) == 2574);
static_assert(offsetof(settings_record, symbol_save) == 2576);
static_assert(offsetof(settings_record, symbols_exist) == 2578);
static_assert(offsetof(settings_record, current_color) == 2580);
static_assert(offsetof(settings_record, two_line_justification) == 2582);
static_assert(offsetof(settings_record, texture_settings) == 2584);
static_assert(offsetof(settings_record, cursor_position) == 2592);
static_assert(offsetof(settings_record, db_key_assignment) == 2596);
static_assert(offsetof(settings_record, db_screen_mode) == 2598);
static_assert(offsetof(settings_record, db_key_length) == 2600);
static_assert(offsetof(settings_record, assign_attributes) == 2602);
static_assert(offsetof(settings_record, symbol_browser) == 2604);
static_assert(offsetof(settings_record, extrusion_switch) == 2608);
static_assert(offsetof(settings_record, extrusion_value) == 2610);
static_assert(offsetof(settings_record, face_type) == 2612);
static_assert(offsetof(settings_record, grid3d_color) == 2630);
static_assert(offsetof(settings_record, grid3d_display) == 2632);
static_assert(offsetof(settings_record, grid3d_filter) == 2634);
static_assert(offsetof(settings_record, coord_units) == 2636);
static_assert(offsetof(settings_record, snap3d_mode) == 2638);
static_assert(offsetof(settings_record, track_mode) == 2640);
static_assert(offsetof(settings_record, cursor_lock) == 2642);
static_assert(offsetof(settings_record, ref_mode) == 2646);
static_assert(offsetof(settings_record, ref_count) == 2648);
static_assert(offsetof(settings_record, open_mark) == 2650);
static_assert(offsetof(settings_record, grid_color) == 2652);
static_assert(offsetof(settings_record, cursor_color) == 2654);
static_assert(offsetof(settings_record, paper_units) == 2656);
static_assert(offsetof(settings_record, text_type) == 2658);
static_assert(offsetof(settings_record, show_weights) == 2660);
static_assert(offsetof(settings_record, node_type) == 2662);
static_assert(offsetof(settings_record, node_size) == 2664);
static_assert(offsetof(settings_record, assoc_mode) == 2666);
static_assert(offsetof(settings_record, force_assoc_nodes) == 2668);
static_assert(offsetof(settings_record, attribute_display) == 2670);
static_assert(offsetof(settings_record, attribute_only) == 2672);
static_assert(offsetof(settings_record, attribute_hidden) == 2674);
static_assert(offsetof(settings_record, ref_path) == 2692);
static_assert(offsetof(settings_record, pp_file_name) == 2952);
static_assert(offsetof(settings_record, db_name) == 3212);
static_assert(offsetof(settings_record, dtf_file) == 3472);
static_assert(offsetof(settings_record, symbol_name_2d) == 3732);
static_assert(offsetof(settings_record, symbol_name_3d) == 3992);
static_assert(offsetof(settings_record, drawing_title) == 4252);
static_assert(offsetof(settings_record, font_names) == 4512);
static_assert(offsetof(settings_record, font_names) + 4 * 260 == 5552);
static_assert(offsetof(settings_record, db_extension) == 6332);
static_assert(offsetof(settings_record, line_style_names) == 6588);
static_assert(offsetof(settings_record, scale_text) == 7100);
static_assert(offsetof(settings_record, last_db_key) == 7164);
static_assert(offsetof(settings_record, drawing_info) == 7228);
static_assert(offsetof(settings_record, sql_texts) == 7612);
static_assert(offsetof(settings_record, sql_texts) + 64 == 7676);
static_assert(offsetof(settings_record, sql_texts) + 128 == 7740);
static_assert(offsetof(settings_record, db_data_source) == 7804);
