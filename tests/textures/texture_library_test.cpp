// The program's own textures are what the texture library writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "texture_fixture.h"
#include "texture_library.h"

namespace {

// Reads the file as raw bytes. A file that cannot be opened gives an empty vector, not an error,
// so the caller has to tell missing from empty.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TextureLibrary : public TextureDrawing {};

TEST_F(TextureLibrary, CommittedFilesAreWhatTheLibraryWrites) {
    char pattern[] = "/tmp/kr-texlib-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string work = pattern;
    // Set before the symbols are drawn, because write_symbols gives its coordinates in units of
    // 1024.
    cur_settings->points_per_unit = 1024;
    ASSERT_EQ(texture_library::write_symbols(work.c_str()), 0);
    ASSERT_EQ(texture_library::write_tables(work), 0);
    const std::string data = std::string(KR_SOURCE_DIR) + "/data/";
    // With the variable set, the fresh files replace the committed ones first, so the comparisons
    // below then check the copies just made.
    if (std::getenv("KORVELIN_UPDATE_REFS") != nullptr) {
        for (const char* name : texture_library::kSymbols)
            std::filesystem::copy_file(work + "/" + name, data + "textures/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        for (const char* name : {"CAD.LTX", "CAD.ATX"})
            std::filesystem::copy_file(work + "/" + name, data + name, std::filesystem::copy_options::overwrite_existing);
    }
    for (const char* name : texture_library::kSymbols) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> written = file_bytes(work + "/" + name);
        // Two unreadable files would compare equal as empty vectors, so the written one must hold
        // something first.
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(file_bytes(data + "textures/" + name), written);
    }
    for (const char* name : {"CAD.LTX", "CAD.ATX"}) EXPECT_EQ(file_bytes(data + name), file_bytes(work + "/" + name)) << name;
    std::filesystem::remove_all(work);
}

}  // namespace
