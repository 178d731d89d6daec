// Exchange commands and the optional libraries bound by name, in their least forms
// until they are built.
#include "exchange/least_exchange_commands.h"

#include "frame/not_available.h"

// least form: sending drawings by mail: not built yet.
int32_t mail_send(int16_t) { return not_available_yet(-99); }

// least form: HPGL import: not built yet.
int32_t hpgl_get() { return not_available_yet(-24); }

// least form: the 3D Tarnet add-on: not built yet.
int32_t tarnet_start() { return not_available_yet(-24); }

// least form: the 3D Tarnet add-on: not built yet.
int32_t tarnet_export() { return not_available_yet(-24); }

// least form: the 3D Tarnet add-on: not built yet.
int32_t tarnet_import() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_add_vertex() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_box() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_copy_array() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_delete_vertex() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_dome() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_explode() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_fustrum() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_join() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_mid_point_snap() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_move_vertex() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_offset_line() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_parallelogram() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_parallel_lines() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_prism() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_query_distance() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_tube() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_torus() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_wedge() { return not_available_yet(-24); }

// least form: the 3D tools library: not built yet.
int32_t lib3d_scale3d() { return not_available_yet(-24); }
