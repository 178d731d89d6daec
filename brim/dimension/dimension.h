// Dimensions: text, parts and generation. Every function works on the current drawing's
// dimension setup (dim_setup_current) and its chain and marker state (cur_krd).
#pragma once
#include <cstdint>

#include "dimension/dim_setup.h"
#include "kro_records.h"

// ---- Small geometry ------------------------------------------------------------------
// The point d along the direction a (degrees) from p, each coordinate truncated toward zero.
KRO_DD_POINT point_at_angle(KRO_DD_POINT p, double a, double d);
// True while parts go to the associative library as primitives instead of objects.
bool dim_assoc_mode();

// ---- Text (dim_text.cpp) --------------------------------------------------------------
// Measure kinds of dim_text_build.
inline constexpr int16_t kMeasureDistance = 1000;
inline constexpr int16_t kMeasureDiameter = 1001;
inline constexpr int16_t kMeasureRadius = 1002;

void dim_text_clear(KRO_DIM_LTEXT* block);
// One value in drawing units as text, in the accuracy (decimals or denominator, by the
// drawing's display mode) and unit type given; the drawing's settings are left as found.
void dim_format_value(int32_t value, int32_t accuracy, int16_t unit_type, char* out);
// A decimal text split for the raised last decimals: "12.3456" -> "12.34\t56".
void dim_subscript_split(char* text);
// 0 (also when the block stays empty), -99 when the block cannot be laid out.
int16_t dim_text_build(KRO_DD_POINT p1, KRO_DD_POINT p2, KRO_DIM_LTEXT* block, int16_t kind);
int16_t dim_angle_text_build(double angle, KRO_DIM_LTEXT* block);
int32_t dim_text_width(const KRO_DIM_LTEXT* block, int index);
int16_t dim_text_layout(KRO_DIM_LTEXT* block, double angle);
// Makes the block's lines centred on the point: 0, or -99 after an error box.
int16_t dim_text_emit(KRO_DIM_LTEXT* block, double angle, KRO_DD_POINT centre, int32_t ids[4]);
// Splits a line at its tab: the second part goes to `second` (empty when none).
void dim_text_split(char* line, char* second);
void dim_text_join(char* line, const char* second);
double angle_fold_90(double a);
double dim_text_half_extent(double a, const KRO_DIM_LTEXT* block);
double dim_text_span(const KRO_DIM_LTEXT* block, double a, int16_t code);
double dim_leader_text_offset(const KRO_DIM_LTEXT* block, double text_angle, double segment_angle);
// The lines of a block in use (those before the first empty one, at most four).
int dim_text_lines(const KRO_DIM_LTEXT* block);
KRO_DIM_LIN_TEXT* dim_text_line(KRO_DIM_LTEXT* block, int index);
const KRO_DIM_LIN_TEXT* dim_text_line(const KRO_DIM_LTEXT* block, int index);

// ---- Parts (dim_parts.cpp) -----------------------------------------------------------
inline constexpr int16_t kEndFirst = 3;   // a marker at the first end of a dimension line
inline constexpr int16_t kEndSecond = 4;  // at the second end

int16_t dim_marker_load();
int16_t dim_marker_place(KRO_DD_POINT p, double a, int16_t end, int32_t* id);
int32_t dim_extension_line(int16_t mode, KRO_DD_POINT m, KRO_DD_POINT d);
int32_t dim_line_emit(KRO_DD_POINT p, KRO_DD_POINT q);
int32_t dim_lead_line_emit(KRO_DD_POINT t, KRO_DD_POINT e, int16_t end, const KRO_DIM_LTEXT* block, double lead,
                           double text_angle);
int32_t dim_arc_emit(KRO_DD_POINT c, KRO_DD_POINT a, KRO_DD_POINT b, int32_t radius);
void dim_part_delete(int32_t id, bool erase);
void dim_part_restore(int32_t id);
int16_t dim_parts_delete_linear(KRO_LINEAR_OBJS* objects);

// ---- Linear geometry (dim_linear.cpp) ------------------------------------------------
double dim_orientation_angle(KRO_DD_POINT m1, KRO_DD_POINT m2, double current);
void dim_line_points(double a, KRO_DD_POINT l, KRO_DD_POINT m1, KRO_DD_POINT m2, KRO_DD_POINT* d1, KRO_DD_POINT* d2);
int16_t dim_point_position(KRO_DD_POINT p, KRO_DD_POINT a, KRO_DD_POINT b);
int dim_chain_order(KRO_DD_POINT* points, int n, double a, KRO_DD_POINT base, bool merge, int16_t* switched);
void dim_text_fit(KRO_DD_POINT d1, KRO_DD_POINT d2, const KRO_DIM_LTEXT* block, int16_t* dim_type,
                  int16_t* text_type);
KRO_DD_POINT dim_text_position(KRO_DD_POINT d1, KRO_DD_POINT d2, double a, int16_t text_type,
                               const KRO_DIM_LTEXT* block, int32_t stagger);
// Draws the chain's pending merged dimension line now: its id (0 when none was pending,
// or in associative mode).
int32_t dim_chain_flush();
// Types 1, 2 and 5 after the common preparation: KRO_OK or KRO_ERROR.
int32_t dim_generate_linear(int16_t type, KRO_LINEAR_DIMENSION* dim);

// ---- Generation (dim_generate.cpp) ---------------------------------------------------
// Makes a dimension of the type (1 to 9) from its record: KRO_OK or KRO_ERROR. The point
// arrays are read by leaders and ordinates only.
extern "C" int16_t KroGenerateDimension(int16_t type, void* record, int32_t* xs, int32_t* ys);
// The macro lines of a leader's text, written while its leader line is made: the text
// goes into a string literal quoted so that no character of it can end the literal.
void dim_record_leader_text(const KRO_DIM_LTEXT* block);

int32_t dim_generate_other(int16_t type, void* record, int32_t* xs, int32_t* ys);

// A TrueType dimension text line (and its raised second part when not empty): 0 with the
// id, or -99.
int16_t dim_truetype_text(const char* main, const char* second, KRO_DD_POINT origin, KRO_DD_POINT raised,
                          int32_t height, double angle, int32_t* id);
