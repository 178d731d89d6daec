// Plain file access for macros: open codes, close, and lines read with CR LF endings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "plot/plot_interface_files.h"
#include "kro_constants.h"

namespace {

namespace fs = std::filesystem;

// Exercises KroOpen, KroClose and KroFgets on real files. One test opens, closes and reopens a
// file in a temporary folder named after the process id, passing each code from KroOpen on to
// KroClose, and expects KRO_ERROR for a missing file and for closing KRO_ERROR itself. The other
// reads an anonymous temporary file line by line until null comes back.
TEST(MacroFiles, OpenCodesAndClose) {
    const fs::path dir = fs::temp_directory_path() / ("kr_macro_files_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string name = (dir / "notes.txt").string();
    std::string missing = (dir / "missing.txt").string();
    EXPECT_EQ(KroOpen(missing.data(), 2, 1, KRO_OFF), KRO_ERROR) << "an existing file is needed for reading";
    const int32_t created = KroOpen(name.data(), 1, 2, KRO_OFF);
    ASSERT_NE(created, KRO_ERROR);
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(KroClose(created), KRO_OK);
    const int32_t reopened = KroOpen(name.data(), 3, 4, KRO_OFF);
    ASSERT_NE(reopened, KRO_ERROR);
    EXPECT_EQ(KroClose(reopened), KRO_OK);
    EXPECT_EQ(KroClose(KRO_ERROR), KRO_ERROR);
    fs::remove_all(dir);
}

TEST(MacroFiles, LinesEndInALineFeedAlone) {
    const char text[] = "abc\r\nde\nlast";
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // The count leaves out the terminating NUL, so the file stops right after "last" and its final
    // line has no line feed.
    std::fwrite(text, 1, sizeof text - 1, f);
    std::rewind(f);
    char line[16];
    ASSERT_NE(KroFgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "abc\n");
    ASSERT_NE(KroFgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "de\n");
    ASSERT_NE(KroFgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "last");
    EXPECT_EQ(KroFgets(line, sizeof line, f), nullptr);
    EXPECT_EQ(KroFgets(line, 0, f), nullptr);
    std::fclose(f);
}

}  // namespace
