// The records of an open drawing and the current context.
//
// Every open drawing owns a drawing record (krd), its settings (settings_record, stored
// in the drawing file) and one view record (krv) per window that shows it. The frame
// creates them with the drawing's first window and frees them with its last; all other
// code works on the current context: cur_krd, cur_settings, cur_krv and cur_entry.
// krd and krv live in memory only and keep native pointers and handles.
#pragma once
#include <cstdint>

#include "core/app_record.h"
#include "core/dim_setup_record.h"
#include "core/settings_record.h"
#include "kro_records.h"
#include "core/attr_def_cache.h"
#include "core/layer_entry.h"
#include "win32.h"

struct stroke_font_state;  // the display's stroke-font slots
struct osl;
struct osl_reg_node;
struct osl_registry;
struct page_entry;
struct open_slot;
struct page_class_index;
struct undo_log;
struct ref_entry;
struct app_data_block;

inline constexpr int kGlyphBufferSize = 70020;
inline constexpr int kTextureSettingsWords = 16;  // first two words 100 and 0
inline constexpr int kGridSettingsWords = 313;    // the bubble-grid generator's record (KRO_BGRIDS, 1250 bytes)
inline constexpr int32_t kNoObject = -1000;       // KRO_NULLID: no object under construction
inline constexpr int kBuildingNameSize = 32;      // the name of the object under construction

// The world window of a view: indexes into krv::world.
inline constexpr int kWorldLeft = 0, kWorldBottom = 1, kWorldRight = 2, kWorldTop = 3;

// One of the 16 line-style slots of a drawing.
struct lstyle_rec {
    double print_length;  // inches of one pattern element in output
    int16_t pixel_size;   // pixels of one pattern element on screen (0 or less: 4)
    int16_t type;         // 0 SOLID, 1 DOT, 2 DASH, 5 continued pattern, 6 fitted pattern
    char pattern[21];     // '-' dash, ' ' gap, '.' one-pixel dot
};

// A build buffer of the object store: objects are built here before they are committed.
struct build_buffer {
    uint8_t* data;
    int32_t capacity;
    int32_t dirty;  // bytes that may be non-zero since the buffer was last cleared
    int16_t in_use;
};

// A pen the display made for a drawing before, kept for the next time it is wanted.
struct kept_pen {
    HPEN pen;
    COLORREF color;
    int32_t width;
    int16_t style;  // the GDI pen style
};
inline constexpr int kKeptPens = 32;

struct krd {
    int16_t modified;
    stroke_font_state* fonts;  // made and owned by the display code
    uint8_t* glyph_buffer;     // kGlyphBufferSize bytes
    layer_entry* layers;       // kLayerCount entries
    layer_name_table layer_names;  // layer_count slots of layer_name_size bytes
    int16_t layer_name_size;
    int16_t layer_count;
    osl* selection;            // the current selection
    void* previous_selection;  // one block: a copy of a list's header, entries and vertices
    int32_t editing_minutes;
    int32_t last_cursor_x, last_cursor_y;
    lstyle_rec line_styles[16];
    int16_t mode_3d;
    int32_t max_x, max_y;      // world limits (INI XYMaxSize)
    int16_t draw_all_views;
    int32_t min_x, min_y;
    int16_t file_type;         // 1 native, 2 DWG, 3 DXF
    int16_t file_version;      // the format version of the file last read into the drawing
    int16_t scroll_step, scroll_x, scroll_y;
    int16_t scroll_positions;  // positions of a scroll bar (INI ScrollPosNum)
    uint8_t palette[256][3];
    int16_t symbol_redraw;
    char file_name[kPathSize];
    char number_text[8];       // the drawing number, used in temporary file names
    int16_t text_redraw;
    page_entry* pages;         // kPageTableEntries
    open_slot* slots;          // kOpenSlots
    COLORREF colors[256];      // the palette as Windows colour values
    int16_t contour_resolution;
    int32_t* texture_settings;
    void* aux_state;
    osl_reg_node* registered;  // registered selection lists, newest first
    osl_registry* osl_holders;  // the registered lists by the objects they hold
    void* ole_document;
    int32_t* grid_settings;
    int32_t lock_handle;       // -1 when no lock is held
    int16_t lock_show_owner;
    char lock_path[kPathSize];
    char damaged_file[kPathSize];  // the file read with damaged pages left out ("" when none)
    char lock_text[80];
    undo_log* undo;
    undo_log* redo;
    int16_t paper_space;
    int16_t nested_snap;
    app_data_block* app_data;
    void* ref_stream_buffer;
    int32_t ref_stream_file;   // -1 none
    int16_t ref_table_size;
    ref_entry* ref_table;
    int16_t lock_state;

    // The object store's working state.
    build_buffer build[2];
    page_class_index* page_index;  // page choice by class, kept beside the page table
    int16_t drawing_full;
    int32_t building_id;           // the line set the builders are building, kNoObject when none
    int16_t building_layer, building_style, building_weight;
    char building_name[kBuildingNameSize];  // the name given when the object was begun
    int16_t definition_build;      // a symbol or texture is being built in the drawing
    int16_t read_only;
    char font_cache[5][kPathSize];
    char pending_key[256];         // database key for the next finished line set
    int16_t drawing_number;
    void* symattr_list;            // symbol attribute nodes
    int16_t symbol_reload;
    int16_t output_mode;
    // The drawing's file: what opening, saving and closing keep.
    char short_name[9];            // the file's base name, at most 8 characters
    int16_t attributes_changed;    // the attribute data changed since the last save
    int16_t server_state;          // 0 none; 1 linked, 2 embedded in an OLE container
    int16_t symbol_save_enable;    // cleared when the drawing's symbols failed to load
    int16_t attr_relation_check;   // the attribute relations are to be checked
    char password_hash[9];         // the stored hash of the drawing's password; "" none
    char db_user[31];              // the database login of the drawing (never written out)
    char db_password[31];
    int32_t minutes_carried;       // editing minutes carried over into the next save
    int16_t rel_key_rec;           // relation key record number of the attribute database
    int16_t temporary_load;        // set while a symbol is placed only for a preview
    // A user library's handler of clicks on pane 9907, cleared after each user menu item.
    int32_t (*status_hook)(int16_t tool);

    // The display's working state: the drawing's one pen, shared by all its views, and
    // the line-style continuation of the object being drawn.
    int16_t pen_color;           // colour index of the pen; -1 after an off-screen copy is made
    HPEN pen;
    int16_t pen_style;           // GDI style index 0 solid, 1 dot, 2 dash; -1 likewise
    int16_t preview;             // a dialog borrows a view: every colour selection rebuilds the pen
    COLORREF pen_made_color;     // what the pen was made with, so that an equal pen is kept
    int32_t pen_made_width;
    int16_t pen_made_style;
    kept_pen kept_pens[kKeptPens];  // pens made before: a change of colour costs a lookup
    int16_t pen_kept;            // the pen is one of them (else it goes when replaced)
    int16_t lstyle_position;     // index into the pattern
    double lstyle_remaining;     // pixels left of the element at that index
    int16_t lstyle_last_slot;    // the slot last drawn with a pattern (-1 none)
    int16_t arc_fitting;         // the chords of one arc continue one fitted pattern
    double fitted_length;        // the element length of that fit; -1 draws plain lines
    int16_t raster_loaded;       // the raster-image loader had to decompress an image

    // Dimensions: the setup, the merge state of a running continuous chain and the
    // marker symbol cache (dimension/).
    dim_setup_record dim_setup;
    KRO_CONTINUOUS_INFO dim_chain;
    int32_t dim_chain_shown;     // the pending merged line of a chain, drawn until the chain goes on
    int32_t dim_marker_master;   // 0 not loaded, -990 not found
    int16_t dim_marker_flip;     // the marker's insertion point is its left edge
    KRO_SYMSAVE dim_last_symbol; // the last marker placed while a chain merges
    double dim_marker_width;     // at the setup's marker scale

    // Symbols: the attribute list of the symbol library file last read (symbols/).
    attr_def_cache attr_defs;
};

struct krv {
    HBITMAP offscreen;
    int16_t minimised;
    uint8_t view_state[44];
    HDC dc;
    int32_t pair1[2];
    int32_t int_scale;         // the view scale as a whole number
    double scale;
    int32_t pick_aperture;     // world units
    int16_t macro_window;      // 1 for a macro editor window
    HDC dc2;
    double orient[4][4];       // 3D view: orientation matrix, world axes to view axes
    int32_t pair2[2];
    double proj[4][4], combined[4][4];  // 3D view: projection matrix; orientation x projection
    HWND window;
    int32_t world[4];          // world window: left, bottom, right, top (kWorldLeft ...)
    int16_t width, height;
    int32_t grid_x, grid_y, grid_offset_x, grid_offset_y;
    KRO_3DGRID grid3d;         // a copy of the settings' active 3D grid
    int16_t grid3d_display;
    int16_t view_number;       // 0 when the drawing has one window, else 1, 2 ...
    int16_t repaint;
    int32_t eye[3], focal[3];  // 3D view: station point and focal point
    double up[3];              // 3D view: head-up vector
    int32_t pair3[2];
    int16_t projection;        // 0 perspective, 1 axonometric, 2 oblique
    uint8_t previous_3d[96];
    // ---- 3D view fields of the orientation and projection (display/view3d_orient.h).
    // The perspective factor is perspective_half_size below.
    double eye_distance;       // from the focal point to the station point
    int32_t fore_plane, back_plane;  // near and far clipping distances of a perspective view
    int16_t cone;              // perspective: full opening angle in degrees
    int16_t plane_adjust;      // 1: fore and back plane follow the eye distance
    double oblique_angle;      // degrees
    double oblique_scale;      // depth factor of the oblique projection
    // ---- end of the 3D view fields.
    int16_t grid2d_display;
    double perspective_half_size;

    // The view mapping: with the world window and the scales above.
    int32_t centre_x, centre_y;  // the world point at the middle of the client area
    double scale_max, scale_min; // the bounds of the scale (the largest follows each resize)
    int16_t device_x, device_y;  // added to screen coordinates in output mode
    int16_t grid_min_pixels;     // client width / 100 + 1
    int32_t pick_box[4];         // left, bottom, right, top
    // The raster operation set_xor_mode last gave the device contexts named here (1 XOR,
    // 0 copy); other device contexts have not been told yet.
    HDC rop_dc, rop_dc2;
    int16_t rop_xor;
    int16_t ready;             // the view may be drawn (cleared while it must not be)

    // The view commands (display/view_state.h): the window before the last zoom or pan
    // (last_scale 0 when none), and the window of the mode not shown (other_int_scale 0
    // while the view has not been shown in that mode).
    double last_scale;
    int32_t last_centre_x, last_centre_y;
    int32_t other_centre_x, other_centre_y, other_int_scale;

    // The 3D work plane (display/workplane.h): a plane through the 3D grid's box across
    // one axis. plane_axes: first and second in-plane axis, then the normal axis (0 x,
    // 1 y, 2 z); the outline is the frame as last drawn with record, in screen pixels.
    int32_t plane_point[3];
    double plane_normal[3];
    int16_t plane_axes[3];
    int16_t plane_colour;
    int32_t plane_outline[10][2];
    int16_t plane_outline_count;
    int16_t plane_ready;       // 0 until the plane was first set up from the settings
    // The walk steps and the orbit mode of the 3D view commands (display/view3d.h), in
    // the order station sideways, station up, focal sideways, focal up.
    double walk_angle[4];
    int32_t walk_distance[4];
    int16_t walk_angle_mode[4];  // 1: the step is the angle, 0: the distance
    int32_t walk_forward[2];     // station, focal point
    int16_t dynamic_mode;        // 1: vertical pointer movement turns the station
};

// A window of a drawing, in the drawing's own list.
struct dwg_view_entry {
    dwg_view_entry* next;
    krv* view;
};

// An open drawing, in the list of open drawings.
struct krdlist {
    krdlist* next;
    krd* drawing;
    settings_record* settings;
    dwg_view_entry* views;
};

// A window, in the global list of all views.
struct view_node {
    view_node* next;
    krv* view;
    krdlist* entry;
};

// ---- The current context and the lists ----------------------------------------------
extern krd* cur_krd;
extern settings_record* cur_settings;
extern krv* cur_krv;
extern krdlist* cur_entry;
extern krdlist* dwg_list_head;
extern krdlist* dwg_list_tail;
extern view_node* view_list_head;
extern view_node* view_list_tail;

// ---- Templates and creation ---------------------------------------------------------
// The templates every new drawing and view starts from (the program settings fill them).
extern settings_record settings_template;
extern krd krd_template;
extern krv krv_template;
// The 3D fields of a new view: looking down z with y up, axonometric.
void view3d_defaults(krv* view);
// Puts the built-in defaults back into the three templates.
void records_templates_reset();
// The scale a new drawing's view starts at, from the view template's grid: the grid's dots
// lie 48 pixels apart, so that a new drawing shows a room of a plan rather than a fraction
// of an inch (never below the smallest scale, which stays 1).
void view_template_start_scale();

void settings_from_template(settings_record* record);
void settings_to_template(const settings_record* record);
void view_from_template(krv* view);
void dwg_to_template(const krd* drawing);
void view_to_template(const krv* view);
// Points a view at one device context of the given size, with no second copy, no
// offscreen bitmap and no raster-operation contexts: how a picture, a preview or a
// printed tile is drawn through the ordinary drawers.
void view_aim_at_dc(krv* view, HDC dc, int16_t width, int16_t height);
// Whole minutes since 1970-01-01 00:00 UTC by the driver's clock (opening times).
int32_t time_minutes_now();

// ---- Lists ------------------------------------------------------------------------------
void lists_reset();
krd* dwg_next(krd* drawing);
krv* view_next(krv* view);
krv* dwg_view_next(krd* drawing, krv* view);
int view_in_current_dwg(krv* view);
int dwg_name_in_use(const char* path);
int dwg_find_open(const char* path, HWND* window);
int dwg_name_ext(const char* source, char* target, int type);
// The drawing type of a path's extension: 1 ".ZRD" or none, 2 ".DWG", 3 ".DXF", 0 other.
int drawing_path_type(const char* path);
// The open drawing of this name (without regard to case and extension), or null; the
// current drawing is passed over when skip_current is set.
krdlist* dwg_entry_named(const char* path, bool skip_current);

#include "core/drawing_context.h"
