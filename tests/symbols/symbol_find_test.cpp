// The symbol search: patterns, letter case, the depth and count bounds, overlapping
// starts, and folder links that would make the walk go round.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "symbol_fixture.h"
#include "symbols/symbol_find.h"

namespace fs = std::filesystem;

namespace {

class SymbolFind : public SymbolTest {
protected:
    void touch(const std::string& rel) {
        const fs::path p = fs::path(dir_) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    std::vector<std::string> relative(const std::vector<std::string>& found) const {
        std::vector<std::string> out;
        for (const std::string& f : found) out.push_back(fs::path(f).lexically_relative(dir_).string());
        return out;
    }
};

TEST_F(SymbolFind, ListsMatchingFilesBelowTheStartsWithinItsBounds) {
    touch("DOOR.SYM");
    touch("lib/window.sym");
    touch("lib/arrow.S3D");
    touch("lib/notes.txt");
    touch("a/b/c/deep.sym");
    fs::create_directory_symlink(dir_, fs::path(dir_) / "lib" / "loop");  // would go round forever
    struct row {
        const char* patterns;
        int depth, count;
        sym_find_result result;
        std::vector<std::string> found;
    };
    const row rows[] = {
        {"*.sym", 8, 100, SYM_FIND_DONE, {"DOOR.SYM", "lib/window.sym", "a/b/c/deep.sym"}},
        {"*.s3d", 8, 100, SYM_FIND_DONE, {"lib/arrow.S3D"}},
        {"*.sym;*.s3d", 8, 100, SYM_FIND_DONE, {"DOOR.SYM", "lib/arrow.S3D", "lib/window.sym", "a/b/c/deep.sym"}},
        {"*.sym *.s3d", 1, 100, SYM_FIND_DONE, {"DOOR.SYM", "lib/arrow.S3D", "lib/window.sym"}},
        {"*.sym", 0, 100, SYM_FIND_DONE, {"DOOR.SYM", "lib/window.sym"}},  // lib is a start of its own
        {"*.sym", 8, 2, SYM_FIND_FULL, {"DOOR.SYM", "lib/window.sym"}},
        {"d?or.*", 8, 100, SYM_FIND_DONE, {"DOOR.SYM"}},
        {"", 8, 100, SYM_FIND_DONE, {}},
    };
    for (const row& r : rows) {
        std::vector<std::string> found;
        // The same folder twice (and once more below itself) is searched once.
        const std::vector<std::string> starts{dir_, dir_ + "/", dir_ + "/lib", dir_ + "/missing"};
        EXPECT_EQ(sym_find_files(starts, r.patterns, &found, {r.depth, r.count}), r.result) << r.patterns;
        EXPECT_EQ(relative(found), r.found) << r.patterns << " depth " << r.depth;
    }
}

}  // namespace
