// The optional libraries bound by name: scanned images, DWG import and export, the other
// raster image library, HP-GL import, the 3D construction tools and the 3D Tarnet add-on.
// None is linked to the program. Each stub below binds its library the first time it is
// called (every entry looked up by name), calls the entry, and returns its result; when the
// library or one of its required entries cannot be had, the stub shows "Unable to load,"
// with the library's file name and returns the library's missing value without calling
// anything. A library that did not bind is tried again at the next call.
//
// Libraries are loaded by their bare file name, which the kernel resolves only inside the
// program's own folder: never from a search path, the current folder or a drawing's folder.
#pragma once
#include <cstdint>

enum optlib_id : int16_t {
    OPTLIB_TORVEX,      // scanned images
    OPTLIB_ZRDXDWG,     // DWG export
    OPTLIB_DWGXZRD,     // DWG import
    OPTLIB_SNBD6W95,    // the other raster image library
    OPTLIB_VESKARD,     // HP-GL import
    OPTLIB_KR3D,        // 3D construction tools
    OPTLIB_KR3DTARNET,  // 3D Tarnet add-on
    OPTLIB_COUNT
};

// The values a stub returns when its library is missing.
inline constexpr int32_t kOptlibMissing = -24;
inline constexpr int32_t kOptlibMissingTranslator = -997;  // KRO_ERROR

// The library's file name as the binder asks for it ("TORVEX.DLL" ...).
const char* optlib_file_name(optlib_id lib);
// Binds the library unless it is bound: true when it and its required entries are there.
// A failure shows the one "Unable to load," message.
bool optlib_bind(optlib_id lib);
bool optlib_is_bound(optlib_id lib);
// Frees every bound library, in the order of the table; called when the program ends.
void optlib_free_all();

// ---- Scanned images -----------------------------------------------------------------------
// The image handle, or 0 (the first 16-bit word of `status` then holds the error code).
int32_t optlib_scan_open(const char* file_name, int16_t mode, void* status);
void optlib_scan_close(int32_t handle);
// Fills the information record; 0 when the library is missing.
int32_t optlib_scan_info(int32_t handle, void* info);
using optlib_line_callback = void (*)(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void optlib_DisplayImage(optlib_line_callback line, int32_t handle, const int32_t screen[4], const int32_t pixels[4],
                         double rotation, double scale_x, double scale_y);

// ---- DWG import and export (KRO_ERROR when missing) -------------------------------------
// Every entry a DWG translation calls goes to these libraries; the setters and the cancel
// have no result and do nothing when the library cannot be had (after its message).
int32_t optlib_xzrdAnalyzeDWG(const char* name, int32_t* rec_smu, int32_t* max_smu, int32_t* paper_space,
                              int32_t* paper_rec_smu, int32_t* paper_max_smu);
void optlib_xzrdSetLoadOptions(const void* options);
int32_t optlib_xzrdLoadDWG(const char* name);
void optlib_xzrdCancelLoad();
int32_t optlib_xzrdAnalyzeSave(int16_t* has_aux, int16_t* styles_by_layer);
void optlib_xzrdSetSaveOptions(const void* options);
int32_t optlib_xzrdSaveDWG(const char* name);

// ---- The other raster image library (-24 when missing; null from bitmap_info) ------------
int32_t optlib_IMG_decompress_bitmap(const char* file_name);
int32_t optlib_IMG_delete_bitmap(int16_t handle);
void* optlib_IMG_bitmap_info(int16_t handle, int32_t* width, int32_t* height, int32_t* bits_per_pixel);
int32_t optlib_IMG_rotate_bitmap(int16_t handle, int32_t hundredths);
int32_t optlib_IMG_set_croprect(int16_t handle, int16_t x, int16_t y, int16_t width, int16_t height);
int32_t optlib_IMG_print_bitmap(int16_t handle, uint32_t dc, int16_t x, int16_t y, int16_t width, int16_t height);
int32_t optlib_IMG_bitmap_palette(int16_t handle, uint32_t dc);
int32_t optlib_IMG_display_bitmap(int16_t handle, uint32_t dc, int16_t x, int16_t y, int16_t width, int16_t height);

// ---- HP-GL import (-24 when missing) ------------------------------------------------------
int32_t optlib_ImportHpgl(const char* file_name);
// The HP-GL command (1816).
int32_t hpgl_get();

// ---- The 3D construction tools and the 3D Tarnet add-on: one command an entry ------------
int32_t tarnet_start();
int32_t tarnet_export();
int32_t tarnet_import();
// Asked before Exit: non-zero refuses it. The add-on is never loaded for this question;
// when it was never started the answer is 0.
int32_t tarnet_exit();
int32_t lib3d_add_vertex();
int32_t lib3d_box();
int32_t lib3d_copy_array();
int32_t lib3d_delete_vertex();
int32_t lib3d_dome();
int32_t lib3d_explode();
int32_t lib3d_fustrum();
int32_t lib3d_join();
int32_t lib3d_mid_point_snap();
int32_t lib3d_move_vertex();
int32_t lib3d_offset_line();
int32_t lib3d_parallelogram();
int32_t lib3d_parallel_lines();
int32_t lib3d_prism();
int32_t lib3d_query_distance();
int32_t lib3d_tube();
int32_t lib3d_torus();
int32_t lib3d_wedge();
int32_t lib3d_scale3d();
