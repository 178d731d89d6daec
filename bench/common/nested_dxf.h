// A DXF file of blocks nested ten wide and `levels` deep, shared by the import and the
// redraw benchmarks.
#pragma once
#include <string>

// Blocks L0 (one line from (0, 0) to (1, 1)) to L`levels - 1`, each placing the one below
// ten times, in rows turning between x and y (or all at one spot when `stacked`), and one
// insert of the top block; the file's path in the scratch folder.
std::string bench_nested_dxf(int levels, bool stacked);
