// The developer interface's single-object edits: drawing one object, deleting and
// undeleting, the radius of a circle, joining two line sets and exploding one into its
// segments.
#pragma once
#include <cstdint>

extern "C" {
// Draws one object: -1 erase, -2 highlighted, -3 in its own colour, -4 in the list
// highlight; any other value is handed to the drawer as a colour.
int16_t KroEditDraw(int32_t id, int16_t mode);
int32_t KroEditDelete(int32_t id);
int32_t KroEditDeleteLast();
int32_t KroEditDeleteUndo(int32_t id);
int16_t KroEditCircle(int32_t id, int32_t radius, int16_t mode);
int32_t KroEditLineCombine(int32_t first, int16_t first_end, int32_t second, int16_t second_end, int32_t* new_id);
int32_t KroEditLineExplode(int32_t id, int32_t* ids, int32_t capacity);
}

// Runs an edit in an undo group of its own unless the caller has one open.
struct edit_group {
    bool opened;
    edit_group();
    ~edit_group();
};
