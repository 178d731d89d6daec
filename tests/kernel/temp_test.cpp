// The per-user temporary folder: private, and files there are made without following
// links.
#include "kr/folders.h"
#include "kr/paths.h"
#include "scratch.h"

using TempFolder = Scratch;

TEST_F(TempFolder, IsPrivateToTheUser) {
    char buf[MAX_PATH];
    DWORD n = GetTempPath(sizeof buf, buf);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(buf, n), home_ + "/tmp/");
    struct stat st;
    ASSERT_EQ(lstat((home_ + "/tmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GetTempPath(4, buf), n + 1);  // too small: the size needed

    chmod((home_ + "/tmp").c_str(), 0777);  // opened up by someone: closed again
    EXPECT_EQ(kr::temp_dir(), home_ + "/tmp");
    stat((home_ + "/tmp").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A temporary folder that is a link to elsewhere is not used.
    std::filesystem::remove_all(home_ + "/tmp");
    std::filesystem::create_directory(at("elsewhere"));
    symlink(at("elsewhere").c_str(), (home_ + "/tmp").c_str());
    EXPECT_EQ(GetTempPath(sizeof buf, buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(TempFolder, FilesAreMadeExclusivelyAndNeverThroughALink) {
    std::string tmp = kr::temp_dir();
    ASSERT_FALSE(tmp.empty());
    put(at("victim.txt"), "not yours");
    symlink(at("victim.txt").c_str(), (tmp + "/^UNDO1.ABC").c_str());
    link(at("victim.txt").c_str(), (tmp + "/^REDO1.ABC").c_str());
    for (const char* name : {"^UNDO1.ABC", "^REDO1.ABC"}) {
        for (DWORD creation : {CREATE_ALWAYS, OPEN_ALWAYS, OPEN_EXISTING}) {
            std::string path = tmp + "/" + name;
            HANDLE h = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, creation, 0, HANDLE());
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << name << " " << creation;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
    }
    EXPECT_EQ(get(at("victim.txt")), "not yours");

    // Ordinary temporary files: made fresh, and our own left-over one is reused.
    std::string aux = tmp + "/^AUX1.ABC";
    HANDLE h = CreateFile(aux.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, HANDLE());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    WriteFile(h, "aux", 3, &n, nullptr);
    CloseHandle(h);
    h = CreateFile(aux.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, HANDLE());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);
}

TEST_F(TempFolder, LookupsLeaveNoFoldersBehind) {
    // Ordinary work reads the per-user folder's settings but makes it only to write there.
    HANDLE h = CreateFile("x.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, HANDLE());
    CloseHandle(h);
    EXPECT_FALSE(kr::path_resolve("D:\\x.txt").exists);
    char buf[8];
    GetPrivateProfileString("S", "k", "", buf, sizeof buf, "korvelin.ini");
    HKEY key;
    RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key);
    EXPECT_FALSE(exists(home_));
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "korvelin.ini"));
    EXPECT_TRUE(exists(home_ + "/korvelin.ini"));
}
