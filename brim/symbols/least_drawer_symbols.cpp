// Symbol services of the object drawers, in their least forms.
#include "store/object_header.h"
#include "display/drawers.h"
#include "symbols/least_drawer_symbols.h"

// least form: symbol text attributes come with the symbol code; no attribute text is
// drawn.
[[gnu::weak]] void symattr_draw(const object_header*, const object_header*, int, int) {}

namespace {
const notice_fill<const object_header*, const object_header*, int, int> attributes_draw_fill{instance_attributes_draw,
                                                                                           symattr_draw};
}  // namespace
