// The hidden-line work record, and the palette a shaded view keeps.
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "display/view_map.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"

#include "core/drawing_records.h"
#include "core/memory.h"
#include "store/osl.h"
#include "store/store.h"


// least form: the hidden-line work record's layout comes with hidden-line removal; a
// cleared placeholder block stands in for it.
void* hidden_line_record_alloc() { return mem_alloc(64); }

// least form: shaded pictures come with shading; no view has a palette of its own yet.
void shade_palette_restore(krv*) {}

namespace {
const notice_fill<krv*> palette_restore_fill{view_shading_palette_restore, shade_palette_restore};
}  // namespace
