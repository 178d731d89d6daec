// Exchange commands and the optional libraries bound by name, in their least forms
// until they are built.
#pragma once
#include <cstdint>

int32_t mail_send(int16_t id);
int32_t hpgl_get();
int32_t tarnet_start();
int32_t tarnet_export();
int32_t tarnet_import();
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
