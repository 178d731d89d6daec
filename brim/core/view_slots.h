// The stored views of a drawing, kept in its settings record: nine views the user
// stores and one shown only, each as a 2D window, scale and grid and a 3D view and grid.
#pragma once

struct settings_record;

inline constexpr int kStoredViewSize = 96;
// The slot areas of the settings record, by byte offset.
inline constexpr int kViewSlots = 10;            // 0-8 the user's views 1-9, 9 only shown
inline constexpr int kSlot2dWindows = 64;        // 10 x {min x, min y, max x, max y}
inline constexpr int kSlot2dScales = 224;        // 10 x {double scale, centre x, centre y}
inline constexpr int kSlot2dGrids = 384;         // 10 x {spacing x, spacing y}
inline constexpr int kSlot3dViews = 504;         // 10 x stored_view
inline constexpr int kSlot3dGrids = 1464;        // 10 x KRO_3DGRID
inline constexpr int kSlotCurrent3dGrid = 1864;  // the current view's KRO_3DGRID

// Empties the ten 2D view slots (windows zeroed) and the ten stored 3D views (kind -1).
void view_slots_clear(settings_record* settings);
