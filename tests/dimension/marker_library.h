// The program's own dimension marker symbols (data/SYMBOLS/*.SYM), drawn in the current
// drawing and written through the symbol writer. The committed files must be what this
// writes (tests/dimension checks it).
#pragma once
#include <cstdint>

#include "../symbols/sample_library.h"

namespace marker_library {

// SLASH: a tick 8 units long through the end of the dimension line, at 45 degrees.
// ARROW: a closed arrow head 12 units long and 4 wide whose tip is the end of the line and
// whose body lies along +x, so that the second end of a line turns it round.
// Units of 1024, as in a new drawing.
inline int write(const char* folder) {
    constexpr int32_t U = 1024;
    const object_id slash = sample_library::lines(1, {{-4 * U, -4 * U}, {4 * U, 4 * U}});
    const object_id arrow = sample_library::lines(1, {{0, 0}, {12 * U, 2 * U}, {12 * U, -2 * U}, {0, 0}});
    if (slash <= 0 || arrow <= 0) return -99;
    if (sym_make_file({slash}, 0, 0, folder, "SLASH.SYM") != 0 || sym_make_file({arrow}, 0, 0, folder, "ARROW.SYM") != 0)
        return -99;
    return 0;
}

inline const char* const kFiles[] = {"SLASH.SYM", "ARROW.SYM"};

}  // namespace marker_library
