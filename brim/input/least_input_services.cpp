// Input services used by the store and the selection lists, in their least forms.
#include "input/least_input_services.h"

#include "store/vertex_layout.h"

// least form: written with the store; the other shared input functions of its part
// (grid lock, angle snap, lineset_set_vertex ...) come with point input.
int lineset_get_vertex(const object_header* record, int n, int32_t* x, int32_t* y, int16_t* pen) {
    *x = 0;
    *y = 0;
    *pen = 1;
    vertex_layout v;
    if (!lineset_layout_of(record, &v) || n < 1 || n > v.count + 1) return -99;
    if (n == 1) {
        *x = record->pos_x;
        *y = record->pos_y;
        return 0;
    }
    int32_t dx, dy, dz;
    vertex_offsets(v, n - 2, &dx, &dy, &dz);
    *x = static_cast<int32_t>(static_cast<int64_t>(record->pos_x) + dx);
    *y = static_cast<int32_t>(static_cast<int64_t>(record->pos_y) + dy);
    *pen = vertex_pen(v, n - 2);
    return 0;
}
