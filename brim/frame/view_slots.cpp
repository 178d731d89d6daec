// The saved views of a drawing's settings: ten 2D view slots and ten stored 3D views,
// kept in the settings section of the drawing file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/least_frame_services.h"
#include "frame/settings_record.h"

namespace {

constexpr size_t kViewWindows = 64;      // 10 x int32 minimum x, minimum y, maximum x, maximum y
constexpr size_t kStoredViews3d = 504;   // 10 x 96-byte stored 3D view
constexpr size_t kStoredViewSize = 96;
constexpr size_t kProjectionKind = 88;   // int16 inside a stored 3D view; -1 marks it empty
constexpr int kSlots = 10;

// Both areas lie in bytes the record leaves to their users.
static_assert(kViewWindows + kSlots * 16 <= offsetof(settings_record, grid2d_presets));
static_assert(kStoredViews3d + kSlots * kStoredViewSize <= offsetof(settings_record, grids3d));

}  // namespace

void view_slots_clear(settings_record* settings) {
    if (settings == nullptr) return;
    auto* bytes = reinterpret_cast<unsigned char*>(settings);
    // A 2D slot is empty when its window is all zero.
    std::memset(bytes + kViewWindows, 0, kSlots * 16);
    const unsigned char empty[2] = {0xFF, 0xFF};  // int16 -1, little-endian
    for (int i = 0; i < kSlots; ++i)
        std::memcpy(bytes + kStoredViews3d + i * kStoredViewSize + kProjectionKind, empty, sizeof empty);
}
