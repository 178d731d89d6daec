// The path grammar: full paths, drives, and finding files without regard to case.
#include <algorithm>
#include <vector>

#include "kr/paths.h"
#include "scratch.h"

using Paths = Scratch;

TEST_F(Paths, FullPathsAreNormalisedAndKeepTheirForm) {
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"C:\\a\\b\\..\\c", "C:\\a\\c"},
        {"c:/a/./b/", "c:/a/b/"},
        {"C:\\..\\x", "C:\\x"},            // never above the root
        {"C:x\\y", "C:\\x\\y"},             // a drive without separator counts from its root
        {"/x/../../y", "/y"},
        {"\\\\srv\\share\\f", "\\srv\\share\\f"},
        {"sub\\f.txt", dir_ + "/sub/f.txt"},  // relative: joins the current folder in its form
        {".", dir_ + ""},
        {"..", dir_.substr(0, dir_.find_last_of('/'))},
    };
    for (const Case& c : cases) EXPECT_EQ(kr::path_full(c.in), c.out) << c.in;

    char buf[MAX_PATH];
    LPSTR file = nullptr;
    std::string expect = dir_ + "/plan.zrd";
    ASSERT_EQ(GetFullPathName("plan.zrd", sizeof buf, buf, &file), expect.size());
    EXPECT_EQ(std::string(buf), expect);
    EXPECT_STREQ(file, "plan.zrd");
    EXPECT_EQ(GetFullPathName("plan.zrd", 4, buf, &file), expect.size() + 1);  // the size needed

    EXPECT_TRUE(kr::path_is_absolute("C:"));
    EXPECT_TRUE(kr::path_is_absolute("\\x"));
    EXPECT_FALSE(kr::path_is_absolute("plan.zrd"));
}

// A name joins its folder with the folder's own separator, as messages show the path.
TEST_F(Paths, NamesJoinTheirFolderInItsForm) {
    const struct {
        const char* folder;
        const char* name;
        const char* out;
    } cases[] = {
        {"/home/u/database", "PLAN.dbf", "/home/u/database/PLAN.dbf"},
        {"/home/u/database/", "PLAN.dbf", "/home/u/database/PLAN.dbf"},
        {"C:\\DB", "PLAN.dbf", "C:\\DB\\PLAN.dbf"},
        {"C:\\DB\\", "PLAN.dbf", "C:\\DB\\PLAN.dbf"},
        {"C:/db\\x", "PLAN.dbf", "C:/db\\x/PLAN.dbf"},  // its first separator
        {"C:", "PLAN.dbf", "C:\\PLAN.dbf"},
        {"db", "PLAN.dbf", "db/PLAN.dbf"},
        {"", "PLAN.dbf", "PLAN.dbf"},
        {"/home/u/database", "", "/home/u/database/"},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kr::path_join(c.folder, c.name), c.out) << c.folder << " + " << c.name;
}

TEST_F(Paths, CurrentFolderKeepsTheSpellingItWasGiven) {
    CreateDirectory("Work", nullptr);
    std::string drive_form = "C:" + dir_ + "\\WORK\\";
    std::replace(drive_form.begin() + 2, drive_form.end(), '/', '\\');
    ASSERT_TRUE(SetCurrentDirectory(drive_form.c_str()));
    char buf[MAX_PATH];
    GetCurrentDirectory(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), drive_form.substr(0, drive_form.size() - 1));
    // Relative names now join that form, and reach the folder as it is spelled on disk.
    EXPECT_EQ(kr::path_full("x.txt"), drive_form + "x.txt");
    HANDLE h = CreateFile("x.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, HANDLE());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(exists(at("Work/x.txt")));

    EXPECT_FALSE(SetCurrentDirectory("nowhere"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectory("x.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST_F(Paths, LookupFindsNamesWithoutRegardToCase) {
    std::filesystem::create_directories(at("sub/Inner"));
    put(at("sub/Inner/plan.zrd"), "drawing");
    for (const char* name : {"sub/Inner/plan.zrd", "SUB\\INNER\\PLAN.ZRD", "Sub/inner/Plan.Zrd"}) {
        kr::NativePath np = kr::path_resolve(name);
        EXPECT_TRUE(np.exists) << name;
        EXPECT_EQ(np.path, at("sub/Inner/plan.zrd")) << name;
    }
    HANDLE h = CreateFile("SUB\\INNER\\PLAN.ZRD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[16] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "drawing");
    CloseHandle(h);

    // A name that exists as spelled wins over another spelling.
    put(at("sub/Inner/PLAN.ZRD"), "other");
    EXPECT_EQ(kr::path_resolve("sub/inner/PLAN.ZRD").path, at("sub/Inner/PLAN.ZRD"));
    EXPECT_EQ(kr::path_resolve("sub/inner/plan.zrd").path, at("sub/Inner/plan.zrd"));

    // Missing: the last part keeps its spelling, and whether the folder exists is told.
    kr::NativePath missing = kr::path_resolve("SUB\\INNER\\New.Txt");
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.parent_exists);
    EXPECT_EQ(missing.path, at("sub/Inner/New.Txt"));
    EXPECT_FALSE(kr::path_resolve("SUB\\NONE\\New.Txt").parent_exists);
    EXPECT_EQ(kr::path_resolve("a|b.txt").error, static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(Paths, CreatingKeepsTheGivenSpellingAndReplacingFindsTheOldFile) {
    HANDLE h = CreateFile("NewFile.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, HANDLE());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(listing(dir_), "NewFile.TXT ");
    // Another spelling of an existing file is that file, not a second one.
    h = CreateFile("NEWFILE.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, HANDLE());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(h);
    EXPECT_EQ(listing(dir_), "NewFile.TXT ");
}

TEST_F(Paths, TheLookupCacheIsNeverWrongAfterChanges) {
    put(at("a.txt"), "1");
    EXPECT_EQ(kr::path_resolve("A.TXT").path, at("a.txt"));  // now cached
    // Changed by the kernel: deleted, then made again under another spelling elsewhere.
    ASSERT_TRUE(DeleteFile("A.TXT"));
    EXPECT_FALSE(kr::path_resolve("A.TXT").exists);
    put(at("A.txt"), "2");  // behind the kernel's back
    EXPECT_EQ(kr::path_resolve("a.TXT").path, at("A.txt"));
    // A change of letter case only.
    ASSERT_TRUE(MoveFile("a.txt", "A.TXT"));
    EXPECT_EQ(listing(dir_), "A.TXT ");
    EXPECT_EQ(kr::path_resolve("a.txt").path, at("A.TXT"));
}

TEST_F(Paths, NamesAreWindows1252InsideAndUtf8OnDisk) {
    // "Übersicht é.zrd" in Windows-1252
    const char name[] = "\xDC" "bersicht \xE9.zrd";
    HANDLE h = CreateFile(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, HANDLE());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(exists(at("\xC3\x9C" "bersicht \xC3\xA9.zrd")));
    // Upper case of the accented letters finds it too.
    EXPECT_NE(GetFileAttributes("\xFC" "BERSICHT \xC9.ZRD"), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATA fd;
    HANDLE f = FindFirstFile("*.zrd", &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, name);
    FindClose(f);
}

TEST_F(Paths, DrivesMapThroughTheRegistryFile) {
    std::filesystem::create_directories(at("ddrive/Plans"));
    put(at("ddrive/Plans/plan.zrd"), "on d");
    std::filesystem::create_directories(home_);
    put(home_ + "/registry.ini", "[Drives]\nD=" + at("ddrive") + "\n");
    std::string on_c = "C:" + at("ddrive/Plans/plan.zrd");
    std::replace(on_c.begin(), on_c.end(), '/', '\\');
    struct Case {
        std::string path;
        bool found;
    } cases[] = {
        {"D:\\PLANS\\PLAN.ZRD", true},
        {"d:/plans/plan.zrd", true},
        {on_c, true},  // C is the root folder unless the file says otherwise
        {"Q:\\plan.zrd", false},
    };
    for (const Case& c : cases) {
        kr::NativePath np = kr::path_resolve(c.path);
        EXPECT_EQ(np.exists, c.found) << c.path;
        if (c.found) {
            EXPECT_EQ(np.path, at("ddrive/Plans/plan.zrd")) << c.path;
        }
    }
    EXPECT_EQ(kr::path_resolve("Q:\\plan.zrd").error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    put(home_ + "/registry.ini", "[Drives]\nC=" + at("ddrive") + "\n");
    EXPECT_EQ(kr::path_native("C:\\Plans\\Plan.zrd"), at("ddrive/Plans/plan.zrd"));
}

// File URLs, as context help opens a page at one of its parts: a path's bytes outside the
// plain ones are escaped, and the path read back from the URL is the path, its "#part"
// left off; what is no file URL of a whole path gives nothing.
TEST(FileUrls, APathGoesThereAndBack) {
    const struct {
        const char* path;
        const char* url;
    } rows[] = {
        {"/usr/share/guide/first-drawing.html", "file:///usr/share/guide/first-drawing.html"},
        {"/home/me/My Plans/a#b%c.html", "file:///home/me/My%20Plans/a%23b%25c.html"},
        {"/home/m\xC3\xA9/x.html", "file:///home/m%C3%A9/x.html"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(kr::file_url(r.path), r.url);
        EXPECT_EQ(kr::file_url_path(std::string(r.url) + "#a-part"), r.path);
        EXPECT_EQ(kr::file_url_path(r.url), r.path);
    }
    for (const char* bad : {"/plain/path.html", "http://host/x.html", "file://relative/x", "file:///a%2", "file:///a%00b",
                            "file:///a%zz"})
        EXPECT_EQ(kr::file_url_path(bad), "") << bad;
}
