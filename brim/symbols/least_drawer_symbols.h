// Symbol services that the object drawers call, in their least forms until the symbol
// text attributes are built (see least_drawer_symbols.cpp).
#pragma once

// Draws the attribute texts of a top-level symbol instance from its attribute record
// list (a CADAUX record list), in the colour argument and the resolved colour.
void symattr_draw(const object_header* instance, const object_header* record_list, int colour, int resolved);
