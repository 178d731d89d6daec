// Private files in any folder, lock-style opens that never follow a link, plain files
// only, private folders, and files that take the place of others keeping what they had.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "kr/files.h"
#include "kr/folders.h"
#include "kr/paths.h"
#include "scratch.h"

namespace {

mode_t mode_of(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

mode_t usual_mode() {
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

HANDLE open_with(const std::string& path, DWORD creation, DWORD flags) {
    return CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, creation, flags, HANDLE());
}

}  // namespace

using PrivateFiles = Scratch;

// A shared folder (the settings may name any) where someone planted a link, another name
// of a file, and a pipe under the names of our work files: none is opened, nothing they
// lead to changes, and no open waits on the pipe.
TEST_F(PrivateFiles, PlantedNamesInASharedFolderAreRefused) {
    std::filesystem::create_directory(at("shared"));
    chmod(at("shared").c_str(), 01777);
    put(at("victim.txt"), "not yours");
    symlink(at("victim.txt").c_str(), at("shared/^UNDO1.ABC").c_str());
    link(at("victim.txt").c_str(), at("shared/^REDO1.ABC").c_str());
    mkfifo(at("shared/^AUX1.ABC").c_str(), 0666);
    for (DWORD flags : {DWORD(FILE_ATTRIBUTE_TEMPORARY), DWORD(FILE_FLAG_OPEN_REPARSE_POINT)}) {
        for (const char* name : {"^UNDO1.ABC", "^REDO1.ABC", "^AUX1.ABC"}) {
            for (DWORD creation : {CREATE_ALWAYS, OPEN_ALWAYS, OPEN_EXISTING}) {
                SCOPED_TRACE(std::string(name) + " " + std::to_string(creation) + " " + std::to_string(flags));
                HANDLE h = open_with(at(std::string("shared/") + name), creation, flags);
                EXPECT_EQ(h, INVALID_HANDLE_VALUE);
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            }
        }
    }
    EXPECT_EQ(get(at("victim.txt")), "not yours");
    EXPECT_EQ(mode_of(at("victim.txt")), usual_mode());

    // Without the flags a link is still followed, as for any file the user names.
    HANDLE h = open_with(at("shared/^UNDO1.ABC"), OPEN_EXISTING, 0);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(PrivateFiles, OnlyPlainFilesOpenAndAPipeNeverBlocks) {
    mkfifo(at("pipe.zrd").c_str(), 0666);
    const auto start = std::chrono::steady_clock::now();
    for (DWORD access : {DWORD(GENERIC_READ), DWORD(GENERIC_READ | GENERIC_WRITE)}) {
        HANDLE h = CreateFile(at("pipe.zrd").c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(kr::path_is_plain_file(at("pipe.zrd")));
    put(at("plan.zrd"), "x");
    EXPECT_TRUE(kr::path_is_plain_file(at("plan.zrd")));
    EXPECT_FALSE(kr::path_is_plain_file(dir_));
}

TEST_F(PrivateFiles, WorkFilesAreTheUsersAlone) {
    std::filesystem::create_directory(at("shared"));
    chmod(at("shared").c_str(), 0777);
    const std::string undo = at("shared/^UNDO1.ABC");
    HANDLE h = open_with(undo, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(mode_of(undo), 0600u);
    // A left-over one that others could read is closed to them when it is used again.
    chmod(undo.c_str(), 0644);
    h = open_with(undo, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(mode_of(undo), 0600u);

    // Everything in the per-user temporary folder is private too.
    const std::string tmp = kr::temp_dir();
    ASSERT_FALSE(tmp.empty());
    h = open_with(tmp + "/^ZRS1.ABC", CREATE_ALWAYS, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(mode_of(tmp + "/^ZRS1.ABC"), 0600u);

    // A lock-style open that follows no link makes an ordinary file others may read.
    h = open_with(at("PLAN.LCK"), CREATE_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(mode_of(at("PLAN.LCK")), usual_mode());
}

TEST_F(PrivateFiles, PrivateFoldersAreMadeRepairedOrRefused) {
    EXPECT_EQ(kr::private_folder(at("made")), 0u);
    EXPECT_EQ(mode_of(at("made")), 0700u);
    std::filesystem::create_directory(at("open"));
    chmod(at("open").c_str(), 0755);
    EXPECT_EQ(kr::private_folder(at("open")), 0u);
    EXPECT_EQ(mode_of(at("open")), 0700u);
    std::filesystem::create_directory(at("elsewhere"));
    chmod(at("elsewhere").c_str(), 0755);
    symlink(at("elsewhere").c_str(), at("linked").c_str());
    EXPECT_EQ(kr::private_folder(at("linked")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(mode_of(at("elsewhere")), 0755u);  // what the link leads to is not touched
    put(at("plain"), "");
    EXPECT_EQ(kr::private_folder(at("plain")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(PrivateFiles, AReplacementKeepsOwnerGroupAndModeAndGoesThroughALink) {
    // Over a file of mode 0600 with an owner and group of its own.
    put(at("PLAN.ZRD"), "old");
    chmod(at("PLAN.ZRD").c_str(), 0600);
    const bool may_chown = chown(at("PLAN.ZRD").c_str(), 4321, 1234) == 0;
    put(at("new1"), "new");
    ASSERT_TRUE(kr::replace_file(at("new1").c_str(), at("PLAN.ZRD").c_str(), -1));
    EXPECT_EQ(get(at("PLAN.ZRD")), "new");
    EXPECT_EQ(mode_of(at("PLAN.ZRD")), 0600u);
    struct stat st;
    ASSERT_EQ(stat(at("PLAN.ZRD").c_str(), &st), 0);
    if (may_chown) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 1234u);
    }
    EXPECT_FALSE(exists(at("new1")));

    // Through a link: the link stays, the file it leads to gets the bytes.
    std::filesystem::create_directory(at("real"));
    put(at("real/site.zrd"), "old");
    chmod(at("real/site.zrd").c_str(), 0640);
    symlink(at("real/site.zrd").c_str(), at("SITE.ZRD").c_str());
    put(at("new2"), "new");
    ASSERT_TRUE(kr::replace_file(at("new2").c_str(), at("SITE.ZRD").c_str(), -1));
    ASSERT_EQ(lstat(at("SITE.ZRD").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get(at("real/site.zrd")), "new");
    EXPECT_EQ(mode_of(at("real/site.zrd")), 0640u);

    // A new file gets the usual mode; a mode asked for wins.
    put(at("new3"), "x");
    chmod(at("new3").c_str(), 0600);
    ASSERT_TRUE(kr::replace_file(at("new3").c_str(), at("FRESH.ZRD").c_str(), -1));
    EXPECT_EQ(mode_of(at("FRESH.ZRD")), usual_mode());
    put(at("new4"), "x");
    ASSERT_TRUE(kr::replace_file(at("new4").c_str(), at("FRESH.ZRD").c_str(), 0600));
    EXPECT_EQ(mode_of(at("FRESH.ZRD")), 0600u);

    // A rewrite's temporary file is private while it is written, then takes the mode.
    HANDLE h = kr::rewrite_begin(at("PLAN.ZRD").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (auto& e : std::filesystem::directory_iterator(dir_))
        if (e.path().filename().string().rfind(".PLAN.ZRD.kr-", 0) == 0) {
            EXPECT_EQ(mode_of(e.path()), 0600u);
        }
    DWORD n;
    WriteFile(h, "again", 5, &n, nullptr);
    ASSERT_TRUE(kr::rewrite_commit(h));
    EXPECT_EQ(mode_of(at("PLAN.ZRD")), 0600u);
}

TEST_F(PrivateFiles, AFailedCloseIsReported) {
    HANDLE h = open_with(at("out.bin"), CREATE_ALWAYS, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    WriteFile(h, "x", 1, &n, nullptr);
    kr::close_fail_next();
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    h = open_with(at("out.bin"), OPEN_EXISTING, 0);
    EXPECT_TRUE(CloseHandle(h));  // only the one close fails
}

// With plan.zrd and PLAN.ZRD side by side, the name the user spelled is the one meant,
// even once the system has upper-cased it.
TEST_F(PrivateFiles, TheSpellingTheUserChoseWins) {
    put(at("plan.zrd"), "lower");
    put(at("PLAN.ZRD"), "upper");
    EXPECT_EQ(kr::path_resolve(at("PLAN.ZRD")).path, at("PLAN.ZRD"));
    kr::path_note_spelling(at("plan.zrd"));
    EXPECT_EQ(kr::path_resolve(at("PLAN.ZRD")).path, at("plan.zrd"));
    EXPECT_EQ(kr::path_resolve(at("Plan.Zrd")).path, at("plan.zrd"));
    kr::path_note_spelling(at("PLAN.ZRD"));  // chosen again, the other way
    EXPECT_EQ(kr::path_resolve(at("plan.zrd")).path, at("PLAN.ZRD"));
    std::filesystem::remove(at("PLAN.ZRD"));  // a choice that is gone no longer counts
    EXPECT_EQ(kr::path_resolve(at("PLAN.ZRD")).path, at("plan.zrd"));
}
