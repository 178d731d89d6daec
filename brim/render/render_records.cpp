// The hidden-line work record, and the palette a shaded view keeps.
#include "render/render_records.h"

#include "core/memory.h"
#include "core/notice.h"
#include "display/gdi_layer.h"
#include "render/poly_file.h"

// The record's buffers belong to each pass, which allocates and frees them; what stays is
// the state one pass hands to the next, kept by the render area.
void* hidden_line_record_alloc() { return mem_alloc(sizeof(render_pass)); }

namespace {
const notice_fill<krv*> palette_restore_fill{view_shading_palette_restore, shade_palette_restore};
}  // namespace
