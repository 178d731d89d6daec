// The work plane as the 3D pick scan reads it, in its least form. It is weak, so that the
// work plane's own definition takes its place once linked in.
#include "display/scan3d.h"
#include "frame/drawing_records.h"

// least form: views keep no work plane record yet; the plane is the XY plane through the
// origin of the view's 3D grid.
[[gnu::weak]] void work_plane_get(int16_t axes[3], int32_t point[3], double normal[3]) {
    axes[0] = 0, axes[1] = 1, axes[2] = 2;
    point[0] = point[1] = point[2] = 0;
    if (cur_krv != nullptr) {
        point[0] = cur_krv->grid3d.origin.x;
        point[1] = cur_krv->grid3d.origin.y;
        point[2] = cur_krv->grid3d.origin.z;
    }
    normal[0] = normal[1] = 0.0;
    normal[2] = 1.0;
}
