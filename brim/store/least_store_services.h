// Services of later parts of the drawing database (drawing files, aux
// data, application data, reference drawings, the drawing check) that the store and
// the drawing records call, in their least forms until those parts are built.
#pragma once
#include <cstdint>

#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"

struct krd;

// Aux data.
int32_t aux_broadcast(int event);
// Calls the notify entry of an aux data object's type with an event.
int32_t aux_notify_object(object_header* record, int event);
int aux_extents(const object_header* instance, const uint8_t* data, int32_t min[3], int32_t max[3]);

// Application data, drawing files, lock files, the old-file section table.
void appdata_free();
int drawing_load(const char* path, int keep_files);
void temp_drawing_load(int keep_files);
void drawing_lock_release(int32_t* handle, char* lock_path);
void zrd_old_sections_clear();

// Reference drawings.
void ref_table_init(int count);
// Frees each reference entry's layer array and the reference table of a drawing.
void ref_table_free(krd* drawing);
void ref_release_images();
void ref_stream_delete();
int ref_walk_next(object_header** record, int mode);

// The purge marks of the drawing check.
void purge_mark_unreferenced();
