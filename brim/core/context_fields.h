// Fields of the application, drawing, settings and view records that the geometry
// library and the stroke-font engine read and set through accessors. Each works on the
// current context; with no drawing (or view) current it works on the templates a new
// drawing starts from.
#pragma once
#include <cstdint>

struct stroke_font_state;

// Drawing (krd): world limits; every 2D and 3D point of the drawing lies inside (z is
// tested against the x limits). Defaults -1000000000 and +1000000000.
void ctx_world_limits(int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y);
void ctx_set_world_limits(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y);

// Application: the number of symbol or group instance levels the transform engines are
// inside (xf_nesting).
int16_t ctx_xf_nesting();
void ctx_set_xf_nesting(int16_t nesting);

// Settings: the 3D grid filter switch (IDM_GRID_FILTER). View: the 3D grid's origin and
// extent (KRO_3DGRID).
int16_t ctx_grid3d_filter();
void ctx_set_grid3d_filter(int16_t on);
void ctx_view_grid3d_box(int32_t origin[3], int32_t extent[3]);
void ctx_set_view_grid3d_box(const int32_t origin[3], const int32_t extent[3]);


// Settings: the five wanted stroke-font file names (260 characters each).
const char* ctx_font_name(int slot);
void ctx_set_font_name(int slot, const char* name);

// Application: the stroke-font folder.
const char* ctx_fonts_folder();
void ctx_set_fonts_folder(const char* folder);

// View: the integer scale and the real scale; drawing: the output-mode flag (set while
// the drawing is printed, plotted or rendered into a clipboard metafile or bitmap).
int32_t ctx_view_scale();
double ctx_view_scale_real();
int16_t ctx_output_mode();
void ctx_set_view_scale(int32_t scale, double real_scale, int16_t output_mode);

// Settings: PntScalPerUnit and PaperScale (their product is world units per inch).
int32_t ctx_points_per_unit();
double ctx_paper_scale();
void ctx_set_units(int32_t points_per_unit, double paper_scale);
