// Construction lines behind the interface: the construction state kept for the program's
// lifetime, the lines made across the boundary rectangle, and KroGenerateConstruction.
#pragma once
#include <cstdint>

#include "kro_records.h"

struct const_state_rec {
    int32_t box[4];         // boundary xmin, ymin, xmax, ymax
    int32_t base[4];        // base line, ordered by x
    int32_t base_id;        // the line set that shows it (0 when none)
    int32_t mask_x, mask_y;
    int32_t mask_h, mask_v;  // the horizontal and vertical mask lines (0 when none)
    int32_t distance;       // the dialog's last values
    double factor, angle;
    int16_t type;           // last type, 1 to 9
    int32_t offset;         // last computed offset
};
const_state_rec& const_state();

// The four boundary line ids of the current drawing (bottom, left, right, top; 0 when
// none). They belong to the drawing they were made in and are not saved with it.
int32_t* const_boundary_edges();
// One line set with the current pen, logged for undo as any new object, drawn; 0 when
// refused.
int32_t const_line_create(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// 1: the four boundary lines are erased and removed and their ids cleared; 0: the two
// mask lines are, and the base line is drawn in its own colour. Neither is logged.
void const_lines_remove(int which);
// The undo of a use of the command: the boundary lines go when all four are set.
void const_boundary_clear();
// The redo of that use: the four boundary lines (ids as logged) are brought back, drawn,
// and become the drawing's boundary again; nothing when one of them is gone for good.
void const_boundary_restore(const int32_t ids[4]);
// Vertices n and n + 1 (from 0) of a line set; -99 for an unknown object, another kind or
// a missing vertex.
int16_t lineset_segment_points(int32_t id, int16_t vertex, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

extern "C" int16_t KroGenerateConstruction(int16_t type, const KRO_CONSTRUCTION* given);
