// One entry of a drawing's layer table, as it is stored in layer and drawing files.
#pragma once
#include <cstddef>
#include <cstdint>

struct layer_entry {
    int32_t base;        // 3D extrusion: base elevation
    int32_t top;         // 3D extrusion: top elevation
    int16_t reserved0;   // always 0
    int16_t color;       // 0: none (the object's own applies)
    int16_t style;       // -1: none
    int16_t weight;      // -1: none
    int16_t locked;
    int16_t visible;
    int16_t selectable;
    int16_t reserved1;   // always 0
};
static_assert(sizeof(layer_entry) == 24);
static_assert(offsetof(layer_entry, color) == 10);
static_assert(offsetof(layer_entry, visible) == 18);
static_assert(offsetof(layer_entry, selectable) == 20);

inline constexpr int kLayerCount = 256;
inline constexpr int kLayerNameSize = 17;  // 16 characters and the terminating zero

// The layer names of a drawing: one slot of `stride` bytes per layer, each ended by a
// zero. A new drawing has slots of kLayerNameSize bytes; a file with longer names makes
// the drawing take its size, so that its names are kept and saved whole.
struct layer_name_table {
    char* bytes = nullptr;
    int32_t stride = kLayerNameSize;

    char* operator[](int layer) const { return bytes + static_cast<ptrdiff_t>(layer) * stride; }
    explicit operator bool() const { return bytes != nullptr; }
};
