// Libraries that only some runs need are loaded when first used, not with the program:
// a start that loaded them all paid for some fifty libraries before the first command.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// What the dynamic loader reports of the program's start, one "file=NAME" line a library.
std::string loaded_at_start() {
    const std::string command = std::string("LD_DEBUG=files '") + KR_PROGRAM_DIR + "/korvelin' --version 2>&1";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace

TEST(StartLibraries, OptionalLibrariesWaitForTheirFirstUse) {
    const std::string loaded = loaded_at_start();
    ASSERT_NE(loaded.find("file=libbrim.so"), std::string::npos) << loaded.substr(0, 2000);
    // Compound files (libgsf with GLib), TIFF images (libtiff with its codecs), windows (SDL2),
    // PostScript and raster pages (cairo with pixman and X11), spelling (Hunspell).
    for (const char* name : {"file=libgsf", "file=libglib", "file=libtiff", "file=libSDL2", "file=libcairo",
                             "file=libpixman", "file=libX11", "file=libhunspell"})
        EXPECT_EQ(loaded.find(name), std::string::npos) << name << " is loaded at start";
}
