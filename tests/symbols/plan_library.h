// The plan symbols made by the project: the door and the window the program ships beside
// its dimension markers (data/SYMBOLS), which the wall opening's chooser opens on, and a
// few more plan symbols for the sample library (samples/). Drawn in the current drawing at
// their real sizes in a new drawing's units (1024 an inch) and written through the symbol
// writer; the committed files must be what this writes (tests/symbols checks it).
//
// An opening symbol is drawn along +x from its insertion point, and its node marks the far
// end of the opening: Alter > Open cuts a gap of that length into the wall and turns the
// symbol into it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sample_library.h"

namespace plan_library {

constexpr int32_t kInch = 1024;

inline object_id node(int32_t x, int32_t y) { return sample_library::object(KIND_NODE, 1, x, y, nullptr, 0); }

// A door `width` wide, its leaf standing open at the hinge (the insertion point) and the
// quarter arc of its swing.
inline std::vector<object_id> door(int32_t width) {
    return {sample_library::lines(1, {{0, 0}, {0, width}}),
            sample_library::arc(1, 0, 0, width, width, 0, 0, width), node(width, 0)};
}

// A window `width` wide in the middle of the wall: its frame two inches deep and the glass.
inline std::vector<object_id> window(int32_t width) {
    const int32_t h = kInch;
    return {sample_library::lines(1, {{0, -h}, {width, -h}, {width, h}, {0, h}, {0, -h}}),
            sample_library::lines(1, {{0, 0}, {width, 0}}), node(width, 0)};
}

// A pair of doors meeting in the middle of the opening.
inline std::vector<object_id> double_door(int32_t width) {
    const int32_t leaf = width / 2;
    return {sample_library::lines(1, {{0, 0}, {0, leaf}}), sample_library::arc(1, 0, 0, leaf, leaf, 0, 0, leaf),
            sample_library::lines(1, {{width, 0}, {width, leaf}}),
            sample_library::arc(1, width, 0, leaf, width, leaf, leaf, 0), node(width, 0)};
}

// Two sliding panels, one in front of the other, overlapping by three inches.
inline std::vector<object_id> sliding_door(int32_t width) {
    const int32_t half = width / 2, t = 3 * kInch / 4, overlap = 3 * kInch / 2;
    return {sample_library::lines(1, {{0, -t}, {half + overlap, -t}, {half + overlap, 0}, {0, 0}, {0, -t}}),
            sample_library::lines(1, {{half - overlap, 0}, {width, 0}, {width, t}, {half - overlap, t}, {half - overlap, 0}}),
            node(width, 0)};
}

// A water closet seen from above: the cistern against the wall and the bowl before it.
inline std::vector<object_id> water_closet() {
    return {sample_library::lines(1, {{-10 * kInch, 0}, {10 * kInch, 0}, {10 * kInch, 8 * kInch},
                                      {-10 * kInch, 8 * kInch}, {-10 * kInch, 0}}),
            sample_library::circle(1, 0, 16 * kInch, 8 * kInch)};
}

struct symbol {
    const char* name;
    std::vector<object_id> members;
};

inline int write_all(const char* folder, const std::vector<symbol>& list) {
    for (const symbol& s : list) {
        for (object_id id : s.members)
            if (id <= 0) return -99;
        if (sym_make_file(s.members, 0, 0, folder, s.name) != 0) return -99;
    }
    return 0;
}

// The program's own: a door of 3'-0" and a window of 3'-0".
inline int write_shipped(const char* folder) {
    return write_all(folder, {{"DOOR.SYM", door(36 * kInch)}, {"WINDOW.SYM", window(36 * kInch)}});
}
inline const char* const kShipped[] = {"DOOR.SYM", "WINDOW.SYM"};

// The sample library's plan symbols: a double door of 5'-0", a sliding door of 6'-0" and a
// water closet.
inline int write_samples(const char* folder) {
    return write_all(folder, {{"DDOOR.SYM", double_door(60 * kInch)},
                              {"SDOOR.SYM", sliding_door(72 * kInch)},
                              {"WC.SYM", water_closet()}});
}
inline const char* const kSamples[] = {"DDOOR.SYM", "SDOOR.SYM", "WC.SYM"};

}  // namespace plan_library
