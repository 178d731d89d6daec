// Pasting an embedded object from the clipboard's "Embed Source": the object is made from
// the compound-file bytes there, measured and placed; and placing any new object.
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/ole_clipboard.h"
#include "ole/ole_container.h"
#include "ole/ole_create.h"
#include "ole/ole_object_io.h"
#include "win32.h"

int32_t ole_paste_embedded(const std::vector<uint8_t>& bytes, const double fallback_size[2], bool given,
                           const int32_t c1[2], const int32_t c2[2]) {
    if (app->mode_3d || bytes.empty()) return KRO_ERROR;
    const int32_t handle = ole_entry_new(cur_krd);
    ole_entry* entry = ole_entry_of(handle);
    entry->bytes = bytes;
    entry->state = ole_entry_bind(entry);
    if (entry->state == kOleDamaged) {
        ole_entry_free(handle);
        return KRO_ERROR;
    }
    int32_t size[2] = {static_cast<int32_t>(fallback_size[0]), static_cast<int32_t>(fallback_size[1])};
    // A drawing part keeps its own size in the drawing's units; the picture's extent (screen
    // measure) only sizes an object whose contents are nothing we can measure.
    if (size[0] <= 0 || size[1] <= 0) ole_object_extent(handle, size);
    if (size[0] <= 0 || size[1] <= 0) {
        ole_entry_free(handle);
        return KRO_ERROR;
    }
    return ole_place_new_object(handle, size, given, c1, c2);
}

int32_t ole_place_new_object(int32_t handle, const int32_t size[2], bool given, const int32_t c1[2],
                             const int32_t c2[2]) {
    int32_t at[2] = {0, 0};
    double scales[3] = {1.0, 1.0, 1.0};
    if (given) {
        at[0] = c1[0];
        at[1] = c1[1];
        if (c2[0] != c1[0]) scales[0] = static_cast<double>(c2[0] - c1[0]) / size[0];
        if (c2[1] != c1[1]) scales[1] = static_cast<double>(c2[1] - c1[1]) / size[1];
    } else {
        const double box[3] = {static_cast<double>(size[0]), static_cast<double>(size[1]), 0.0};
        if (gr_place_box(get_string(3174), box, at, scales) != KRO_OK) {
            ole_entry_free(handle);
            return KRO_ABORT;
        }
    }
    return ole_place_object(handle, size, at, scales[0], scales[1]) > 0 ? KRO_OK : KRO_ERROR;
}
