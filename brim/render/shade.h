// Shaded rendering: the faces of the current 3D view flat-shaded from a palette of every
// used drawing colour in several shades, scan-converted through a depth buffer that is
// filled in horizontal bands, with the line sets drawn over them.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "render/render_files.h"
#include "win32.h"

struct krv;

// The rows of one band of the depth buffer for a render size: the buffer and its tables
// fit two 64000-byte blocks, and a band has at least one row.
int shade_band_rows(int width, int height);

// The palette of k used colours in c shades over an ambient brightness (percent): 1 +
// k*c entries from the drawing's colour table (colour_of: RGB of colour 1..255 in the
// order of the used colours).
std::vector<PALETTEENTRY> shade_palette_entries(const std::vector<COLORREF>& colours, int shades, int ambient);

// The palette index a pixel gets: the stored one, or past the palette the shade of the
// first colours.
int16_t shade_pixel_index(int16_t index, int palette_count, int shades);

// A picture of palette indices, row 0 at the top; 0 where nothing was drawn.
struct shade_picture {
    int width = 0, height = 0;
    std::vector<int16_t> index;
};

// Scan-converts the screen triangles and line records (the shading triangle file's
// contents after its head) band by band. `abort` is asked before each record (true
// stops: the result is 1, the picture so far kept); 0 when finished.
int shade_rasterise(const shade_head& head, const std::vector<screen_tri>& tris, const std::vector<uint8_t>& lines,
                    int palette_count, int shades, shade_picture& out, const std::function<bool()>& abort);

// Reads the shading triangle file and renders it into the current view: 0 or the
// message id of its failure.
int32_t shade_render(scratch_file& tri, const std::vector<PALETTEENTRY>& palette);

// The view's client area as a bitmap on the clipboard.
void shade_copy_to_clipboard();
// Selects a shading palette into the current view (and its off-screen copy, made when it
// has none), fills the view with colour 0: 0, or -99.
int shade_palette_make(const std::vector<PALETTEENTRY>& entries);
