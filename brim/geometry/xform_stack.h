// The two instance-transform stacks, one each for the whole program. Whoever walks into a
// symbol or group instance pushes its placement, passes every point of the objects inside
// through the top entry, and pops on the way out. The bottom entry is the identity and is
// never popped.
//
// The 2D stack keeps right-angle rotations as coordinate swaps and caches the sine and
// cosine of a general rotation, because every point of every object inside a symbol goes
// through xf2_transform_point while it is drawn. The 3D stack keeps 4x3 matrices (the
// three axis rows and the translation row; the fourth column is 0, 0, 0, 1).
#pragma once
#include <cstdint>

// Transform kinds of a 2D entry (bits): translate, scale, and at most one rotation.
inline constexpr int16_t kXfTranslate = 1;
inline constexpr int16_t kXfScale = 2;
inline constexpr int16_t kXfRotate = 4;
inline constexpr int16_t kXfRotate270 = 8;
inline constexpr int16_t kXfRotate180 = 16;
inline constexpr int16_t kXfRotate90 = 32;

struct xform2d_entry {
    double scale_x;
    double scale_y;
    double rotation;  // degrees
    double sin_r;     // valid for a general rotation (kind bit 4)
    double cos_r;
    int32_t tx;
    int32_t ty;
    int16_t kind;  // 0 is the identity
};

struct xform2d_placement {
    double scale_x;
    double scale_y;
    double rotation;  // degrees
    int32_t insert_x;
    int32_t insert_y;
};

struct xform3d_entry {
    double m[4][3];  // rows x, y, z axis and translation
};

struct xform3d_placement {
    double scale_x;
    double scale_y;
    double scale_z;
    double angle_x;  // degrees, as the angle matrix of the view orientation takes them
    double angle_y;
    double angle_z;
    int32_t insert_x;
    int32_t insert_y;
    int32_t insert_z;
};

// The placement parts xf_extents_fit_world checks: 2D uses the insertion point, the x and
// y scale, the rotation (angle_z) and its base point; 3D the insertion point, the three
// scales and the three angles.
struct xform_fit_placement {
    int32_t insert_x;
    int32_t insert_y;
    int32_t insert_z;
    double scale_x;
    double scale_y;
    double scale_z;
    double angle_x;
    double angle_y;
    double angle_z;
    int32_t base_x;
    int32_t base_y;
};

extern "C" {

// (Re)create a stack with room for 15 entries above the identity base, freeing an
// earlier one. A failed allocation leaves no stack.
void xf2_stack_init(void);
void xf3_stack_init(void);
// 0, or -99 when there is no stack or it cannot grow (which leaves no stack).
int16_t xf2_stack_push_instance(const xform2d_placement* placement);
int16_t xf3_stack_push_instance(const xform3d_placement* placement);
int16_t xf3_stack_push_matrix(const double m[4][3]);
// 0, or -99 when only the base entry is left or there is no stack.
int16_t xf2_stack_pop(void);
int16_t xf3_stack_pop(void);
int16_t xf3_stack_pop_matrix(double out[4][3]);
// The top 2D entry taken off as it is (never the identity base), and put back.
int16_t xf2_stack_pop_entry(xform2d_entry* out);
int16_t xf2_stack_push_entry(const xform2d_entry* entry);
// The top entry, or NULL when there is no stack.
const xform2d_entry* xf2_stack_top(void);
// The point through the top entry; nothing is written when there is no stack.
void xf2_transform_point(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y);
// p times the top matrix, each coordinate truncated toward zero. Without a stack the
// point passes unchanged.
void xf3_transform_point(const int32_t in[3], int32_t out[3]);

// 0 when the object's extents, placed as given, stay in the world; -99 otherwise. The
// transformed corners are written to out_min and out_max (z only in 3D). While the
// transform engines are inside an instance (xf_nesting above 0) the answer is 0.
int16_t xf_extents_fit_world(int16_t is_3d, const int32_t extents[6],
                             const xform_fit_placement* placement, int32_t out_min[3],
                             int32_t out_max[3]);

}  // extern "C"
