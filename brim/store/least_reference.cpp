// Reference drawings, in their least forms: none can be attached yet.
#include "frame/drawing_records.h"
#include "frame/memory.h"
#include "store/least_store_services.h"

// least form: the reference table's entries come with reference drawings; the table is
// empty.
void ref_table_init(int) {
    if (cur_krd == nullptr) return;
    cur_krd->ref_table = nullptr;
    cur_krd->ref_table_size = 0;
    cur_krd->ref_stream_file = -1;
}

// least form: the entries' layer arrays come with reference drawings.
void ref_table_free(krd* drawing) {
    mem_free(drawing->ref_table);
    drawing->ref_table = nullptr;
    drawing->ref_table_size = 0;
}

// least form: reference images come with reference drawings.
void ref_release_images() {}

// least form: the reference stream comes with reference drawings.
void ref_stream_delete() {}

// least form: the reference stream comes with reference drawings; it holds nothing.
int ref_walk_next(object_header** record, int) {
    *record = nullptr;
    return -990;
}
