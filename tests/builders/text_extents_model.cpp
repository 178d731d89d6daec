// Takes the place of the stroke-font measuring for this program: a text is a box of one
// size-square cell per character (at width factor 100) standing on its baseline, justified
// and turned about its insertion point, so that the boxes the mirroring works with are
// known exactly.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "views/view_commands.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "fonts/stroke_font.h"
#include "geometry/geo2d.h"

void text_extents_world(int32_t x, int32_t y, const char* text, int32_t height, int16_t width, int16_t,
                        int16_t, int16_t hjust, int16_t vjust, int16_t angle, int16_t, int32_t* x1, int32_t* y1,
                        int32_t* x2, int32_t* y2) {
    const double along = static_cast<double>(std::strlen(text)) * height * width / 100.0;
    const double left = hjust == 3 ? -along / 2 : hjust == 5 ? -along : 0.0;
    const double bottom = vjust == 1 ? -height : vjust == 3 ? -height / 2.0 : 0.0;
    const double c = cos_deg(angle / 10.0), s = sin_deg(angle / 10.0);
    double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
    for (double u : {left, left + along})
        for (double v : {bottom, bottom + height}) {
            const double px = x + u * c - v * s, py = y + u * s + v * c;
            lx = std::fmin(lx, px);
            hx = std::fmax(hx, px);
            ly = std::fmin(ly, py);
            hy = std::fmax(hy, py);
        }
    *x1 = geo_round(lx);
    *y1 = geo_round(ly);
    *x2 = geo_round(hx);
    *y2 = geo_round(hy);
}
