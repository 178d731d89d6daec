// Dimensions: text, parts and generation. Every function works on the current drawing's
// dimension setup (dim_setup_current) and its chain and marker state (cur_krd).
#pragma once
#include <cstring>
#include <cstdint>
#include <vector>

#include "dimension/dim_setup.h"
#include "kro_records.h"

// ---- Small geometry ------------------------------------------------------------------
// The point d along the direction a (degrees) from p, each coordinate truncated toward zero.
KRO_DD_POINT point_at_angle(KRO_DD_POINT p, double a, double d);
// The foot of m on the line through `through` in the direction a (degrees), rounded to
// the nearest unit. Measures along an axis take it from the direction itself: a second
// axis point in whole units turns the axis, and the error grows with the distance.
KRO_DD_POINT dim_foot_at_angle(KRO_DD_POINT through, double a, KRO_DD_POINT m);
// True while parts go to the associative library as primitives instead of objects.
bool dim_assoc_mode();
// A direction brought into 0..360; the counter-clockwise angle from one direction to
// another (0..360); the distance of two points; the direction from one to another (0..360).
double dim_norm360(double a);
double dim_sweep(double from, double to);
double dim_dist(KRO_DD_POINT a, KRO_DD_POINT b);
double dim_dir(KRO_DD_POINT from, KRO_DD_POINT to);

// ---- Text (dim_text.cpp) --------------------------------------------------------------
// Measure kinds of dim_text_build.
inline constexpr int16_t kMeasureDistance = 1000;
inline constexpr int16_t kMeasureDiameter = 1001;
inline constexpr int16_t kMeasureRadius = 1002;
inline constexpr int16_t kMeasureOrdinate = 1004;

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
// An id stored into a part of a packed output record, byte by byte.
inline void dim_store_id(int32_t* at, int32_t id) { std::memcpy(at, &id, sizeof id); }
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

// ---- Angular dimensions (dim_angular.cpp) ---------------------------------------------
// The one of theta, 180 - theta, 360 - theta and 180 + theta nearest to the sweep; theta
// wins ties.
double dim_pick_angle(double theta, double sweep);
// The arc ends, the lines in arc order and the measured angle: 0, or -99 when a line
// misses the circle.
int16_t dim_angular_arc_ends(KRO_ANGULAR_DIMENSION* dim);
// A point moved across the text's line of direction a by the text's clearance (only with
// the text above its line): outward, or inward with the flag.
KRO_DD_POINT dim_text_offset_across(const KRO_DIM_LTEXT* block, double a, KRO_DD_POINT p, int16_t text_type,
                                    bool inward);
void dim_angular_text_place(KRO_ANGULAR_INFO* info);
void dim_angular_emit(KRO_ANGULAR_DIMENSION* dim);
// Type 3 after the common preparation: KRO_OK or KRO_ERROR.
int32_t dim_generate_angular(KRO_ANGULAR_DIMENSION* dim);

// ---- Radial and diametric dimensions, centre marks (dim_radial.cpp) -------------------
// 4 when the direction from C to P lies in the right half (up to 90 or from 270), else 3.
int16_t dim_side_of(KRO_DD_POINT c, KRO_DD_POINT p);
// 15 < a < 165 or 195 < a < 345.
bool dim_steep(double a);
// The cross (and, with centre lines, the four lines out past the circle) into six ids.
void dim_center_mark(KRO_DD_POINT c, int32_t r, int32_t ids[6]);
void dim_diametric_text_place(KRO_DIAMETRIC_INFO* info, KRO_DD_POINT c);
void dim_radial_text_place(KRO_RADIAL_INFO* info, KRO_DD_POINT c);
void dim_diametric_emit(KRO_DIAMETRIC_DIMENSION* dim);
void dim_radial_emit(KRO_RADIAL_DIMENSION* dim);
// The centre and radius of a circle or arc (an ellipse, or with `any_kind` any object,
// measured by its first data word): 0, or -99 for a missing object or another kind.
int16_t dim_round_object(int32_t id, KRO_DD_POINT* centre, int32_t* radius, bool any_kind);
// Types 4 and 8: KRO_OK or KRO_ERROR.
int32_t dim_generate_round(int16_t type, void* record);

// ---- Leaders, marks and ordinates (dim_leader.cpp) --------------------------------------
// A leader's text direction from the direction of its last segment.
double dim_leader_text_angle(double last_segment);
// `recorded` is the paused recording state: the leader's text lines are written with it.
int32_t dim_generate_leader(KRO_LEADER_DIMENSION* dim, const int32_t* xs, const int32_t* ys, int16_t recorded);
int32_t dim_generate_mark(KRO_MARK_DIMENSION* dim);
// Where the line through a point at direction a first crosses a segment of the polyline.
bool dim_ordinate_meets_leader(KRO_DD_POINT through, double a, const int32_t* xs, const int32_t* ys, int n,
                               KRO_DD_POINT* at);
void dim_ordinate_emit(KRO_ORDINATE_DIMENSION* dim, const int32_t* xs, const int32_t* ys);
// An ordinate's lead as drawn: the given points (xs then ys, n of each) with the first
// pulled back toward the second by the extension offset; the first point given is the
// one measured.
std::vector<int32_t> dim_ordinate_lead(const int32_t* xs, const int32_t* ys, int n);
int32_t dim_generate_ordinate(KRO_ORDINATE_DIMENSION* dim, const int32_t* xs, const int32_t* ys);
// A line set through the points with the dimension pen (2 to 50 of them): its id, or 0.
// With `open_group` the dimension's undo group opens before the line is ended (and is
// closed again when it cannot be).
int32_t dim_polyline(const int32_t* xs, const int32_t* ys, int n, bool open_group);

// Half the text's extent across an ordinate's lead of direction `lead`.
double dim_auto_text_clearance(const KRO_DIM_LTEXT* block, double lead);
// One ordinate of a row: its lead from P to E, its text, and with `second` the dimension
// line from the previous end to this one with its marker. The ids made go to `made`.
void dim_auto_ordinate_emit(KRO_DD_POINT p, KRO_DD_POINT e, bool second, KRO_DD_POINT previous, KRO_DD_POINT end,
                            KRO_DIM_LTEXT* block, double lead, KRO_AUTO_ORDINATE_OBJS* o, int32_t made[7]);
// A row of ordinates of the points from the record's origin (dim_pts), the row standing
// at the distance of dim_pts_a; each ordinate's ids are handed to `made`. False when a
// text or a primitive cannot be made.
bool dim_auto_ordinates(KRO_AUTO_ORDINATE_DIMENSION* dim, const KRO_DD_POINT* points, int n, double direction,
                        void (*made)(const int32_t ids[7], void* context), void* context);

// ---- Editing and deleting (dim_edit.cpp) ------------------------------------------------
// The new arc of an angular dimension whose text moves to n: 0, or -99 for a place at
// the centre (nothing changed).
int16_t dim_edit_angular_text(KRO_ANGULAR_INFO* info, KRO_DD_POINT n);
// The new direction of a radial or diametric dimension whose text moves to n (n is
// corrected to where the text then stands).
double dim_edit_round_text(KRO_DD_POINT c, int32_t r, KRO_DD_POINT* n, const KRO_DIM_LTEXT* block, bool radial);
// Moves the dimension line of a linear dimension level with a text moved to n (the ends
// in and out).
void dim_edit_linear_text(KRO_DD_POINT n, KRO_DD_POINT m1, KRO_DD_POINT m2, KRO_DD_POINT* d1, KRO_DD_POINT* d2,
                          const KRO_DIM_LTEXT* block, double a);
// Types 1, 2 and 5 of KroEditDimension: KRO_OK or KRO_ERROR.
int32_t dim_edit_linear(int16_t type, KRO_LINEAR_DIMENSION* dim, KRO_DD_POINT n);
extern "C" int16_t KroDeleteDimension(int16_t type, void* record);
extern "C" int16_t KroEditDimension(int16_t type, void* record, int32_t* xs, int32_t* ys, KRO_DD_POINT* location);

// ---- Generation (dim_generate.cpp) ---------------------------------------------------
// Makes a dimension of the type (1 to 9) from its record: KRO_OK or KRO_ERROR. The point
// arrays are read by leaders and ordinates only.
extern "C" int16_t KroGenerateDimension(int16_t type, void* record, int32_t* xs, int32_t* ys);
// The macro lines of a leader's text, written while its leader line is made: the text
// goes into a string literal quoted so that no character of it can end the literal.
void dim_record_leader_text(const KRO_DIM_LTEXT* block);

int32_t dim_generate_other(int16_t type, void* record, int32_t* xs, int32_t* ys, int16_t recorded);
// The kind-14 object of an angular (3), diametric (4) or radial (8) dimension made in
// associative mode: KRO_OK, or KRO_ERROR after the message.
int32_t dim_assoc_create(int16_t type, void* record);

// A TrueType dimension text line (and its raised second part when not empty): 0 with the
// id, or -99.
int16_t dim_truetype_text(const char* main, const char* second, KRO_DD_POINT origin, KRO_DD_POINT raised,
                          int32_t height, double angle, int32_t* id);
