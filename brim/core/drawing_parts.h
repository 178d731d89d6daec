// The parts of a drawing's context that the higher areas own: its object store and undo
// log, its selection lists, its fonts, its file's page blocks, its reference table and
// lock, its embedding document. Each area registers how it makes and releases its part
// (a registration object in the area's own file, made when the library loads), so that
// the ground can create and free a whole drawing without knowing the areas above it.
#pragma once
#include <cstdint>

struct krd;

struct drawing_part {
    // Parts are made in rising make_order after the drawing's own blocks; a part without
    // make (null) has nothing to make. make answers 1, or 0 when it failed.
    int make_order;
    int (*make)(krd* drawing, int number);
    // Parts are released in rising release_order; release must cope with a part that was
    // made only in part (its fields still null).
    int release_order;
    void (*release)(krd* drawing);
};

// Adds a part; the table keeps the pointer, so parts are static objects.
void drawing_part_register(const drawing_part* part);

// A registration made when the library loads: `static drawing_part_registration r{&part};`
struct drawing_part_registration {
    explicit drawing_part_registration(const drawing_part* part) { drawing_part_register(part); }
};

// Makes the parts of a drawing whose own blocks are ready: 1, or 0 with every part that
// was made (or half made) released again.
int drawing_parts_make(krd* drawing, int number);
// Releases every part of a drawing, in release order.
void drawing_parts_release(krd* drawing);
