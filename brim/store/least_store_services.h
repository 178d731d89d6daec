// Services of later parts of the drawing database (drawing files, aux
// data, application data, reference drawings, the drawing check) that the store and
// the drawing records call, in their least forms until those parts are built.
#pragma once
#include <cstdint>

// Built since: aux data, application data, the reference table, the drawing file, its
// loading, saving and check.

struct krd;

// Reference drawings.
void ref_release_images();
void ref_stream_delete();
int ref_walk_next(object_header** record, int mode);
