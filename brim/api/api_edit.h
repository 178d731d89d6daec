// The developer interface's single-object edits: drawing one object, deleting and
// undeleting, the radius of a circle, joining two line sets and exploding one into its
// segments.
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
int16_t KroEditDelete(int32_t id);
int16_t KroEditDeleteLast();
int16_t KroEditDeleteUndo(int32_t id);
int16_t KroEditCircle(int32_t id, int32_t radius, int16_t mode);
// A new radius for an arc: its ends move along their rays from the centre and come back
// in start and end.
int16_t KroEditArc(int32_t id, KRO_DD_POINT* start, KRO_DD_POINT* end, int32_t radius, int16_t mode);
int32_t KroEditLineCombine(int32_t first, int16_t first_end, int32_t second, int16_t second_end, int32_t* new_id);
int32_t KroEditLineExplode(int32_t id, int32_t* ids, int32_t capacity);
}

// Deleted objects of the selectable layers inside the window: KRO_QUERY shows them
// highlighted, KRO_LEAVEALONE erases that again, KRO_RESTORE brings them back (and
// their associative state; recorded). KRO_OK when there was at least one.
int16_t undelete_in_window(const KRO_DD_POINT* c1, const KRO_DD_POINT* c2, int16_t mode);

// Runs an edit in an undo group of its own unless the caller has one open.
struct edit_group {
    bool opened;
    edit_group();
    ~edit_group();
};
