// cairo, loaded when a printer first makes a PostScript or raster page rather than with
// the program: only those pages are drawn through it (the PDF printer writes its own
// pages), and it brings a dozen libraries (pixman, X11, xcb and theirs) whose loading and
// relocation was a good part of every start.
#pragma once
#include <cairo-ft.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <string>

namespace kr::gdi {

// The functions of cairo the printers call, each field named as its function without
// the "cairo_" in front.
#define KR_CAIRO_FUNCTIONS(X)                                                                              \
    X(arc) X(arc_negative) X(clip) X(close_path) X(create) X(destroy) X(fill) X(fill_preserve)           \
    X(font_face_destroy) X(font_face_set_user_data) X(font_options_create) X(font_options_destroy)       \
    X(font_options_set_hint_metrics) X(font_options_set_hint_style) X(ft_font_face_create_for_ft_face)  \
    X(get_tolerance) X(identity_matrix) X(image_surface_create) X(line_to) X(matrix_init) X(move_to)    \
    X(new_path) X(new_sub_path) X(paint) X(ps_surface_create_for_stream) X(rectangle) X(reset_clip)     \
    X(restore) X(save) X(scale) X(set_antialias) X(set_dash) X(set_fill_rule) X(set_font_face)          \
    X(set_font_matrix) X(set_font_options) X(set_line_cap) X(set_line_join) X(set_line_width)           \
    X(set_source_rgb) X(set_tolerance) X(show_glyphs) X(show_page) X(stroke) X(surface_destroy)         \
    X(surface_finish) X(surface_flush) X(surface_status) X(surface_write_to_png_stream) X(translate)

struct CairoLibrary {
#define KR_CAIRO_FIELD(name) decltype(&::cairo_##name) name;
    KR_CAIRO_FUNCTIONS(KR_CAIRO_FIELD)
#undef KR_CAIRO_FIELD
};

// The library's functions, after cairo_library_load succeeded.
extern CairoLibrary cairo_lib;

// Loads the library once; false with the reason when it or one of its functions is
// missing (the page is then refused as one cairo could not make).
bool cairo_library_load(std::string* error);

}  // namespace kr::gdi
