// The program's own dimension marker symbols (data/SYMBOLS/*.SYM), drawn in the current
// drawing and written through the symbol writer. The committed files must be what this
// writes (tests/dimension checks it).
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "frame/app_record.h"
#include "frame/drawing_records.h"
#include "store/store.h"
#include "symbols/symbol_files.h"

namespace marker_library {

// A line set from (x0, y0) through the further points, in a 1024-per-unit drawing.
inline object_id lines(std::initializer_list<std::array<int32_t, 2>> points) {
    const std::array<int32_t, 2>* p = points.begin();
    const int16_t n = static_cast<int16_t>(points.size() - 1);
    std::vector<uint8_t> d(4 + 12 * static_cast<size_t>(n), 0);
    std::memcpy(d.data(), &n, 2);
    for (int16_t i = 1; i <= n; ++i) {
        const int32_t off[3] = {p[i][0] - p[0][0], p[i][1] - p[0][1], 0};
        std::memcpy(d.data() + 4 + 12 * (i - 1), off, 12);
    }
    app->current_point[0] = p[0][0];
    app->current_point[1] = p[0][1];
    app->current_point[2] = 0;
    const int32_t t = obj_begin(KIND_LINESET, 1, 0);
    if (t == kStoreOff || obj_add_data(t, d.data(), static_cast<int>(d.size())) != static_cast<int>(d.size()))
        return kStoreOff;
    object_id id = 0;
    return obj_end_and_draw(t, &id, 1, 0) == 0 ? id : kStoreOff;
}

// SLASH: a tick 8 units long through the end of the dimension line, at 45 degrees.
// ARROW: a closed arrow head 12 units long and 4 wide whose tip is the end of the line and
// whose body lies along +x, so that the second end of a line turns it round.
inline int write(const char* folder) {
    constexpr int32_t U = 1024;
    const object_id slash = lines({{-4 * U, -4 * U}, {4 * U, 4 * U}});
    const object_id arrow = lines({{0, 0}, {12 * U, 2 * U}, {12 * U, -2 * U}, {0, 0}});
    if (slash <= 0 || arrow <= 0) return -99;
    if (sym_make_file({slash}, 0, 0, folder, "SLASH.SYM") != 0 || sym_make_file({arrow}, 0, 0, folder, "ARROW.SYM") != 0)
        return -99;
    return 0;
}

inline const char* const kFiles[] = {"SLASH.SYM", "ARROW.SYM"};

}  // namespace marker_library
