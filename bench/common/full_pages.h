// A drawing whose pages are full: what a drawing file may carry although commits never
// fill a page (they open a new one well before). Records of a mix of line sets (2 to 16
// points), arcs, circles and stroke-font texts on layers 1-8 are written straight into
// the page buffers, each page filled to its 30720 bytes; about 870,000 objects fill the
// 4,292 pages.
#pragma once
#include <cstdint>

// Fills pages 0 to pages - 1 of the current drawing (which should be empty); the number
// of objects written.
int64_t bench_fill_full_pages(int pages, uint64_t seed);
