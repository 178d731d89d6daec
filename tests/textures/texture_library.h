// The program's own textures (data/textures/*.SYM, data/CAD.LTX, data/CAD.ATX): the
// symbols drawn in the current drawing and written through the symbol writer, and the
// two tables. The committed files must be what this writes (tests/textures checks it).
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "../symbols/sample_library.h"
#include "textures/texture_tables.h"

namespace texture_library {

// Units of 1024, as in a new drawing; each symbol's reference point is its left edge.
// FENCE: a rail 10 long with a post 6 high at its start.
// BRICK: one brick 20 by 8, laid in rows 8 apart.
// INSUL: an insulation band zigzag 10 long and 10 high.
// CROSS: the two diagonals of a 10 by 10 cell: rows 10 apart give a cross hatch.
inline int write_symbols(const char* folder) {
    constexpr int32_t U = 1024;
    using sample_library::lines;
    const object_id fence_rail = lines(1, {{0, 0}, {10 * U, 0}}), fence_post = lines(1, {{0, -2 * U}, {0, 4 * U}});
    const object_id brick = lines(1, {{0, 0}, {20 * U, 0}, {20 * U, 8 * U}, {0, 8 * U}, {0, 0}});
    const object_id insul = lines(1, {{0, 0}, {5 * U, 10 * U}, {10 * U, 0}});
    const object_id cross1 = lines(1, {{0, 0}, {10 * U, 10 * U}}), cross2 = lines(1, {{0, 10 * U}, {10 * U, 0}});
    if (fence_rail <= 0 || fence_post <= 0 || brick <= 0 || insul <= 0 || cross1 <= 0 || cross2 <= 0) return -99;
    if (sym_make_file({fence_rail, fence_post}, 0, 0, folder, "FENCE.SYM") != 0 ||
        sym_make_file({brick}, 0, 0, folder, "BRICK.SYM") != 0 || sym_make_file({insul}, 0, 0, folder, "INSUL.SYM") != 0 ||
        sym_make_file({cross1, cross2}, 0, 0, folder, "CROSS.SYM") != 0)
        return -99;
    return 0;
}

inline const char* const kSymbols[] = {"FENCE.SYM", "BRICK.SYM", "INSUL.SYM", "CROSS.SYM"};

inline int write_tables(const std::string& folder) {
    std::ofstream ltx(folder + "/CAD.LTX", std::ios::binary), atx(folder + "/CAD.ATX", std::ios::binary);
    struct line {
        const char *name, *file, *description;
    } lines[] = {{"FENCE", "FENCE.SYM", "Fence"},
                 {"BRICK", "BRICK.SYM", "Brick"},
                 {"INSUL", "INSUL.SYM", "Insulation"},
                 {"CROSS", "CROSS.SYM", "Cross hatch"}};
    for (const line& l : lines) {
        ltx_record r{};
        r.in_use = 1;
        std::strcpy(r.name, l.name);
        std::strcpy(r.symbol_file, l.file);
        r.scale = 100;
        std::strcpy(r.description, l.description);
        std::strcpy(r.folder, ".\\textures");
        uint8_t b[kLtxRecordSize];
        ltx_encode(r, b);
        ltx.write(reinterpret_cast<const char*>(b), kLtxRecordSize);
    }
    struct area {
        const char *name, *texture, *description;
        int32_t spacing;
        int16_t angle;
    } areas[] = {{"HATCH45", "HATCH", "Hatch at 45", 5 * 1024, 4500},
                 {"CROSS", "CROSS", "Cross hatch", 10 * 1024, 0},
                 {"BRICK", "BRICK", "Brick", 8 * 1024, 0},
                 {"INSUL", "INSUL", "Insulation", 10 * 1024, 0},
                 {"FENCE", "FENCE", "Fence", 10 * 1024, 0}};
    for (const area& a : areas) {
        atx_record r{};
        r.in_use = 1;
        std::strcpy(r.name, a.name);
        std::strcpy(r.texture, a.texture);
        r.row_spacing = a.spacing;
        r.angle = a.angle;
        std::strcpy(r.description, a.description);
        uint8_t b[kAtxRecordSize];
        atx_encode(r, b);
        atx.write(reinterpret_cast<const char*>(b), kAtxRecordSize);
    }
    return ltx && atx ? 0 : -99;
}

}  // namespace texture_library
