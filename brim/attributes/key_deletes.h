// The attribute records of keyed objects that the construction edits delete.
#pragma once
#include <cstdint>

// Deletes the attribute database record of an object. 0, or -99.
int16_t attr_delete_for_object(int32_t id);
// How many deletions were asked for since the program started (the edits ask only
// after they succeeded).
int32_t attr_delete_requests();
