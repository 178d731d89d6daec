// Services of later parts of the drawing database (drawing files, aux
// data, application data, reference drawings, the drawing check) that the store and
// the drawing records call, in their least forms until those parts are built.
#pragma once
#include <cstdint>

#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
// Built since: aux data, application data, the reference table, the drawing file, its
// loading, saving and check.
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"

struct krd;

// Reference drawings.
void ref_release_images();
void ref_stream_delete();
int ref_walk_next(object_header** record, int mode);
