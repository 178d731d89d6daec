// The stored views of a drawing's settings record.
#include "core/view_slots.h"

#include <cstdint>
#include <cstring>

#include "core/settings_record.h"

void view_slots_clear(settings_record* s) {
    if (s == nullptr) return;
    for (int slot = 0; slot < kViewSlots; ++slot) {
        std::memset(reinterpret_cast<uint8_t*>(s) + kSlot2dWindows + 16 * slot, 0, 16);
        // The projection word of the 3D view: -1 marks an empty slot.
        uint8_t* projection = reinterpret_cast<uint8_t*>(s) + kSlot3dViews + kStoredViewSize * slot + 88;
        projection[0] = projection[1] = 0xFF;
    }
}
