// Trim at a fence or at a point, and extend (or trim) to a boundary object.
#pragma once
#include <cstdint>
#include <vector>

#include "draw/segment_objects.h"
#include "store/osl.h"

struct trim_outcome {
    std::vector<object_id> trimmed;    // objects replaced by their kept pieces (or removed)
    std::vector<object_id> untouched;  // objects the fence does not reach, left as they were
};

// Trims the objects at the fence f1-f2 (a point when equal), removing what lies on the
// side point's side, in one undo group. Area-filled objects and other kinds stay. With
// poll, Esc (confirmed) stops the trim after the current object; what was trimmed stays.
trim_outcome trim_objects(const std::vector<object_id>& ids, seg_point f1, seg_point f2, seg_point side,
                          bool poll = false);
// The same over a selection list; the untouched objects are drawn highlighted.
trim_outcome trim_osl(osl* list, seg_point f1, seg_point f2, seg_point side);
// The warnings and the database question before a trim: 0 to go on, -99 declined.
// keyed receives the keyed line sets, circles and arcs of the list.
int16_t trim_check_list(osl* list, std::vector<object_id>* keyed);

int32_t cmd_trim_fence(int16_t id);
int32_t cmd_trim_point(int16_t mode);
int32_t cmd_extend_trim(int16_t id);

// Extends or shortens the end of a line set's segment (from vertex k) nearer to the
// pick onto a boundary, or an arc's end: 0, or -99 with "No intersection found." as the
// reason (no message is shown here). boundary_pick chooses between two crossings.
int16_t extend_to_boundary(const seg_object& boundary, int boundary_segment, seg_point boundary_pick,
                           const seg_object& object, seg_point object_pick, object_id* new_id);

// The database records of the objects are released (after a successful edit only).
void seg_release_db_records(const std::vector<object_id>& ids);
