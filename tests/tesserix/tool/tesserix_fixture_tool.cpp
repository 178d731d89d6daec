// The translator scenario's helper:
//
//   tesserix_fixture_tool old DIR       writes STAIRS.SYM, STEP.SYM and BOX.S3D of the old
//                                        layout into DIR
//   tesserix_fixture_tool expected DIR  writes what they become with the units 1024, inch,
//                                        as STAIRS.want, STEP.want and BOX.want
#include <cstdio>
#include <cstring>
#include <string>

#include "old_layout.h"

namespace {

bool write(const std::string& path, const old_layout::bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "old") == 0) {
        const std::string d = argv[2];
        return write(d + "/STAIRS.SYM", old_layout::stairs_old()) && write(d + "/STEP.SYM", old_layout::step_old()) &&
                       write(d + "/BOX.S3D", old_layout::box_old())
                   ? 0
                   : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "expected") == 0) {
        const std::string d = argv[2];
        return write(d + "/STAIRS.want", old_layout::stairs_current(1024, 1)) &&
                       write(d + "/STEP.want", old_layout::step_current(1024, 1)) &&
                       write(d + "/BOX.want", old_layout::box_current(1024, 1))
                   ? 0
                   : 1;
    }
    std::fprintf(stderr, "usage: tesserix_fixture_tool old|expected DIR\n");
    return 2;
}
