// The areas of the core library stand in one order (KR_BRIM_AREAS in brim/CMakeLists.txt):
// a file may include the headers of its own area and of the areas below it, never of an
// area above. kr_assoc stands in the order too; Quillan and Ostrel stand below every area
// and include none of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The order of areas as brim/CMakeLists.txt sets it, lowest first.
std::vector<std::string> area_order(const fs::path& root) {
    const std::string text = read_file(root / "brim" / "CMakeLists.txt");
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(set\(KR_BRIM_AREAS([^)]*?)CACHE)"))) return {};
    std::istringstream words(m[1].str());
    std::vector<std::string> areas;
    for (std::string w; words >> w;) areas.push_back(w);
    return areas;
}

// The folder of each area, and the folders that stand below every area.
struct checked_folder {
    fs::path folder;
    std::string area;  // empty: below every area
};

std::vector<checked_folder> folders_of(const fs::path& root, const std::vector<std::string>& areas) {
    std::vector<checked_folder> out;
    for (const std::string& a : areas) out.push_back({a == "kr_assoc" ? root / "kr_assoc" : root / "brim" / a, a});
    for (const char* ground : {"quillan", "ostrel"}) out.push_back({root / ground, ""});
    return out;
}

// Every include of a file that reaches up the order, as "path:line: includes header".
std::vector<std::string> upward_includes(const fs::path& root) {
    const std::vector<std::string> areas = area_order(root);
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < areas.size(); ++i) rank[areas[i]] = i;
    const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]*")");
    std::vector<std::string> found;
    for (const checked_folder& f : folders_of(root, areas)) {
        if (!fs::is_directory(f.folder)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(f.folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".c")) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        const size_t own = f.area.empty() ? 0 : rank[f.area];
        for (const fs::path& file : files) {
            std::istringstream lines(read_file(file));
            int number = 0;
            for (std::string line; std::getline(lines, line);) {
                ++number;
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const auto to = rank.find(m[1].str());
                if (to == rank.end()) continue;  // not an area: the shared, platform or table headers
                if (!f.area.empty() && to->second <= own) continue;
                std::string header = line.substr(line.find('"'));
                header = header.substr(0, header.find('"', 1) + 1);
                found.push_back(fs::relative(file, root).generic_string() + ":" + std::to_string(number) +
                                ": includes " + header + (f.area.empty() ? ", of an area above every area"
                                                                         : ", of an area above " + f.area));
            }
        }
    }
    return found;
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(Layers, NoFileOfTheCoreLibraryIncludesAnAreaAboveIts) {
    const fs::path root = KR_SOURCE_DIR;
    const std::vector<std::string> areas = area_order(root);
    ASSERT_GE(areas.size(), 5u) << "no area order in brim/CMakeLists.txt";
    EXPECT_EQ(areas.front(), "core");
    EXPECT_EQ(areas.back(), "shell");
    for (const std::string& a : areas) EXPECT_TRUE(fs::is_directory(a == "kr_assoc" ? root / a : root / "brim" / a)) << a;
    std::string all;
    for (const std::string& line : upward_includes(root)) all += line + "\n";
    EXPECT_EQ(all, "") << "includes that reach up the order of areas:\n" << all;
}

TEST(Layers, AnIncludeReachingUpIsNamedByFileAndLine) {
    const fs::path root = fs::path(::testing::TempDir()) / "layers";
    fs::remove_all(root);
    write(root / "brim" / "CMakeLists.txt", "set(KR_BRIM_AREAS\n  core store display\n  CACHE INTERNAL \"\")\n");
    write(root / "brim" / "core" / "ground.h", "#pragma once\n");
    write(root / "brim" / "display" / "view.h", "#pragma once\n#include \"store/pages.h\"\n");
    write(root / "brim" / "store" / "pages.h", "#pragma once\n#include \"core/ground.h\"\n");
    write(root / "brim" / "store" / "pages.cpp",
          "// pages\n#include \"store/pages.h\"\n#include \"display/view.h\"\n#include \"win32.h\"\n");
    write(root / "quillan" / "band.cpp", "#include \"quillan.h\"\n#include \"core/ground.h\"\n");
    const std::vector<std::string> found = upward_includes(root);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "brim/store/pages.cpp:3: includes \"display/view.h\", of an area above store");
    EXPECT_EQ(found[1], "quillan/band.cpp:2: includes \"core/ground.h\", of an area above every area");
    fs::remove_all(root);
}
