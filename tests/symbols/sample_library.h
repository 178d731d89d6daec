// The project's sample symbol library (samples/*.SYM): a door, a window, a north arrow
// and a title block, drawn in the current drawing and written through the symbol writer.
// The committed files must be what this writes (tests/symbols checks it).
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "store/store.h"
#include "symbols/symbol_files.h"

namespace sample_library {

inline object_id object(int kind, int layer, int32_t x, int32_t y, const void* data, int size) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(kind, layer, 0);
    if (t == kStoreOff || (size > 0 && obj_add_data(t, data, size) != size)) return kStoreOff;
    object_id id = 0;
    return obj_end_and_draw(t, &id, 1, 0) == 0 ? id : kStoreOff;
}

// A line set through absolute points.
inline object_id lines(int layer, const std::vector<std::array<int32_t, 2>>& p) {
    std::vector<uint8_t> d(4 + 12 * (p.size() - 1), 0);
    const int16_t n = static_cast<int16_t>(p.size() - 1);
    std::memcpy(d.data(), &n, 2);
    for (size_t i = 1; i < p.size(); ++i) {
        const int32_t off[3] = {p[i][0] - p[0][0], p[i][1] - p[0][1], 0};
        std::memcpy(d.data() + 4 + 12 * (i - 1), off, 12);
    }
    return object(KIND_LINESET, layer, p[0][0], p[0][1], d.data(), static_cast<int>(d.size()));
}

// An arc about (cx, cy) counter-clockwise from start to end.
inline object_id arc(int layer, int32_t cx, int32_t cy, int32_t r, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    const int32_t d[5] = {r, sx, sy, ex, ey};
    return object(KIND_ARC, layer, cx, cy, d, sizeof d);
}

inline object_id circle(int layer, int32_t cx, int32_t cy, int32_t r) {
    return object(KIND_CIRCLE, layer, cx, cy, &r, 4);
}

// The four symbols, written into `folder`. 0, or -99 when one could not be made.
inline int write(const char* folder) {
    // The units of a new drawing: placed in one, the symbols keep their size.
    // A door 90 wide: its frame, the leaf standing open and the quarter arc of its swing.
    const std::vector<object_id> door = {lines(1, {{-10, 0}, {0, 0}}), lines(1, {{90, 0}, {100, 0}}),
                                         lines(1, {{0, 0}, {0, 90}}), arc(1, 0, 0, 90, 90, 0, 0, 90)};
    // A window 120 wide in a wall 20 thick: the frame and the glass.
    const std::vector<object_id> window = {lines(1, {{0, 0}, {120, 0}, {120, 20}, {0, 20}, {0, 0}}),
                                           lines(1, {{0, 10}, {120, 10}})};
    // A north arrow: a ring and an arrow through it.
    const std::vector<object_id> arrow = {circle(1, 0, 0, 30), lines(1, {{0, -40}, {0, 40}}),
                                          lines(1, {{-12, 20}, {0, 40}, {12, 20}})};
    // A title block 300 by 80 with its fields.
    const std::vector<object_id> title = {lines(1, {{0, 0}, {300, 0}, {300, 80}, {0, 80}, {0, 0}}),
                                          lines(1, {{0, 40}, {300, 40}}), lines(1, {{200, 0}, {200, 40}})};
    for (const auto& list : {door, window, arrow, title})
        for (object_id id : list)
            if (id <= 0) return -99;
    if (sym_make_file(door, 0, 0, folder, "DOOR.SYM") != 0 || sym_make_file(window, 0, 0, folder, "WINDOW.SYM") != 0 ||
        sym_make_file(arrow, 0, 0, folder, "NARROW.SYM") != 0 || sym_make_file(title, 0, 0, folder, "TITLE.SYM") != 0)
        return -99;
    return 0;
}

inline const char* const kFiles[] = {"DOOR.SYM", "WINDOW.SYM", "NARROW.SYM", "TITLE.SYM"};

}  // namespace sample_library
