/*
 * Writes a DXF file whose size grows by ten inserts a level while the lines it stands for grow
 * tenfold: 5 levels are 40 inserts but 10,000 lines.
 */
#include "common/nested_dxf.h"

#include <cstdio>
#include <fstream>

#include "common/scratch_folder.h"

std::string bench_nested_dxf(int levels, bool stacked) {
    const std::string path = bench_scratch_folder() + "/NEST" + std::to_string(levels) + (stacked ? "S" : "R") + ".DXF";
    std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nL0\n70\n0\n10\n0\n20\n0\n"
                    "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n";
    double size[2] = {1, 1};
    char buf[160];
    for (int level = 1; level < levels; ++level) {
        s += "0\nBLOCK\n8\n0\n2\nL" + std::to_string(level) + "\n70\n0\n10\n0\n20\n0\n";
        const int axis = (level + 1) % 2;
        // A row's step is the size of the block below plus a fifth. Level 1 steps 1.2 in x and
        // becomes 12 wide, level 2 does the same in y, and level 3 steps 14.4 in x.
        const double step = stacked ? 0.0 : size[axis] * 1.2;
        for (int i = 0; i < 10; ++i) {
            std::snprintf(buf, sizeof buf, "0\nINSERT\n8\n0\n2\nL%d\n10\n%g\n20\n%g\n", level - 1,
                          axis == 0 ? i * step : 0.0, axis == 1 ? i * step : 0.0);
            s += buf;
        }
        s += "0\nENDBLK\n";
        if (!stacked) size[axis] = step * 10;
    }
    s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nPLAN\n2\nL" + std::to_string(levels - 1) +
         "\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    std::ofstream(path, std::ios::binary) << s;
    return path;
}
