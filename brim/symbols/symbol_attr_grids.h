// The symbol attribute commands that show the dialog library's grids: all definitions of
// a symbol in one table, and all values of the selected instances in one table each.
#pragma once
#include <cstdint>

// Symbol Attributes (Table): a symbol file is chosen and its definitions edited in the
// definitions grid; OK rewrites the file and carries the definitions to a loaded master
// and its instances, as the definition editor does.
int32_t symattr_defs_grid_cmd();
// Edit Symbol Attributes (Table): the values of each selected symbol instance whose
// master has definitions, in the values grid (the values whose definitions may be edited
// can be typed); OK stores what changed.
int32_t symattr_values_grid_cmd();
