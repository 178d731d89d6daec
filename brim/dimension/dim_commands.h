// The Dimension menu commands and the associative dimension commands.
#pragma once
#include <cstdint>

#include "core/notice.h"
#include "kro_records.h"

struct osl;

int32_t dim_cmd(int16_t id);
int32_t assoc_change_refs_cmd(int16_t mode);
int32_t assoc_make_static_cmd();

// Results of the per-type commands: -99 ends the command, 0 starts it again.
inline constexpr int32_t kDimEnd = -99;
inline constexpr int32_t kDimAgain = 0;

// The per-type commands the dispatcher repeats.
int32_t dim_linear_cmd();
int32_t dim_continuous_cmd();
int32_t dim_baseline_cmd();
int32_t dim_angular_cmd();
int32_t dim_diametric_cmd();
int32_t dim_radial_cmd();
int32_t dim_mark_cmd();
int32_t dim_leader_cmd();
int32_t dim_ordinate_cmd();
// Continuous (1066), baseline (1067) or ordinate (1068) dimensions of selected vertices.
int32_t dim_objects_cmd(int16_t id);
// Associative linear (single), continuous or baseline (2, 5) or ordinate (9) dimensions
// from picked points: KRO_OK after one dimension with `single`, KRO_ABORT when the first
// point is not given, else KRO_ERROR.
int32_t dim_assoc_points_cmd(int16_t type, int16_t single);
// The references of one picked point (moved onto what it refers to) for the dimension-line
// point d, added to the list; the id and vertex (0 for a node) of the last one.
int16_t dim_assoc_reference(KRO_DD_POINT* p, KRO_DD_POINT d, osl* references, int32_t* id, int16_t* vertex);
int16_t dim_snap_to_vertex(KRO_DD_POINT* p);
int16_t dim_assoc_node(osl* references, KRO_DD_POINT p, int32_t* id);

// DIMB2, after a dimension of the command: 0 end, 1 move the text, 2 delete it, 3 keep it
// and start the next, 4 go on with the next point. `deleted` is 1 when the last dimension
// is gone already.
int16_t dim_status_dialog_run(int16_t command, int16_t deleted);
// DIMS, the settings of the running command: 1 when it ran, 0 when it could not be shown.
int16_t dim_status_dialog(int16_t command);
// The colour selection dialog DIMS opens on its colour (the colour written back).
extern question<int32_t, int16_t*> dims_colour_choice;
// The choice DIMB2 would check for the command (its enable rule and fallback applied) and
// whether each of the four choices 342-345 is enabled; the remembered choice.
int16_t dimb2_choice(int16_t command, int16_t deleted, bool enabled[4]);
int16_t dimb2_remembered();
void dimb2_remember(int16_t choice);

// Pickers: 0, 27 on Esc, 1139 when Undo was chosen at the prompt (the commands take it as
// their step back), -99 on error or another command.
int16_t dim_pick_circle(int32_t* id, KRO_DD_POINT* centre, KRO_DD_POINT* pick, int32_t* radius);
int16_t dim_pick_segment(const char* prompt, int32_t* id, KRO_DD_POINT* pick, int16_t* first, int16_t* second);
// The measurable points of a list (at most 49, at least 2): 0, or -99 (the count then says
// how far it got: 50 when there were too many).
int16_t dim_collect_points(osl* list, KRO_DD_POINT points[50], int16_t* count);

// The dimension commands take back the Undo they were given as a step back; where a step
// undoes a whole dimension the Undo command's own apply runs through this notice.
extern notice<> dim_undo_last_group;
