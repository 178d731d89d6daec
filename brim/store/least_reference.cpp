// Reference drawings, in their least forms: none can be attached yet.
#include "frame/drawing_records.h"
#include "store/least_store_services.h"

// least form: reference images come with reference drawings.
void ref_release_images() {}

// least form: the reference stream comes with reference drawings.
void ref_stream_delete() {}

// least form: the reference stream comes with reference drawings; it holds nothing.
int ref_walk_next(object_header** record, int) {
    *record = nullptr;
    return -990;
}
