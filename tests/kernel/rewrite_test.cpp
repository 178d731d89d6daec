// Whole-file rewrites: a failure at any step leaves the old file whole.
#include <functional>

#include "kr/files.h"
#include "scratch.h"

using Rewrite = Scratch;

TEST_F(Rewrite, AFailureAtAnyStepLeavesTheOldFileWhole) {
    const std::string big(100000, 'n');
    for (kr::RewriteStep step : {kr::RewriteStep::Write, kr::RewriteStep::Flush, kr::RewriteStep::Rename}) {
        put(at("plan.zrd"), "old drawing");
        kr::rewrite_fail_next(step);
        EXPECT_FALSE(kr::rewrite_file("PLAN.ZRD", big.data(), big.size())) << static_cast<int>(step);
        EXPECT_NE(GetLastError(), static_cast<DWORD>(NO_ERROR));
        EXPECT_EQ(get(at("plan.zrd")), "old drawing");
        EXPECT_EQ(listing(dir_), "plan.zrd ");  // nothing half-written left behind
    }
    // The same through a handle: a failed write makes the commit refuse.
    kr::rewrite_fail_next(kr::RewriteStep::Write);
    HANDLE h = kr::rewrite_begin("plan.zrd");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_FALSE(WriteFile(h, big.data(), 1000, &n, nullptr));
    EXPECT_EQ(n, 500u);
    EXPECT_TRUE(WriteFile(h, "more", 4, &n, nullptr));
    EXPECT_FALSE(kr::rewrite_commit(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(get(at("plan.zrd")), "old drawing");
    EXPECT_EQ(listing(dir_), "plan.zrd ");

    // Without a failure the new content takes the old one's place.
    uint64_t before = kr::rewrite_count();
    EXPECT_TRUE(kr::rewrite_file("plan.zrd", big.data(), big.size()));
    EXPECT_EQ(get(at("plan.zrd")), big);
    EXPECT_EQ(kr::rewrite_count(), before + 1);
}

TEST_F(Rewrite, AbandonedRewriteAndWritingThroughTheHandle) {
    put(at("layers.lyr"), "v1");
    HANDLE h = kr::rewrite_begin("layers.lyr");
    DWORD n;
    WriteFile(h, "header--", 8, &n, nullptr);
    CloseHandle(h);  // never committed
    EXPECT_EQ(get(at("layers.lyr")), "v1");
    EXPECT_EQ(listing(dir_), "layers.lyr ");

    // A writer may go back and fill in a header, as drawing writers do.
    h = kr::rewrite_begin("layers.lyr");
    WriteFile(h, "xxxx-body", 9, &n, nullptr);
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    WriteFile(h, "HEAD", 4, &n, nullptr);
    EXPECT_TRUE(kr::rewrite_commit(h));
    EXPECT_EQ(get(at("layers.lyr")), "HEAD-body");
    EXPECT_FALSE(kr::rewrite_commit(h));  // the handle is gone
}

TEST_F(Rewrite, KeepsModeAndLinksAndHonoursOtherOpens) {
    put(at("real.ini"), "a");
    chmod(at("real.ini").c_str(), 0640);
    symlink("real.ini", at("link.ini").c_str());
    const char text[] = "b";
    // Asked to follow (the file the user named), the link stays and leads to the new text.
    kr::RewriteOptions follow;
    follow.link = kr::AtLink::Follow;
    EXPECT_TRUE(kr::rewrite_file_with("link.ini", text, 1, follow));
    struct stat st;
    ASSERT_EQ(lstat(at("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get(at("real.ini")), "b");
    ASSERT_EQ(stat(at("real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    HANDLE held = CreateFile("real.ini", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    EXPECT_FALSE(kr::rewrite_file("real.ini", "c", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(held);
    SetFileAttributes("real.ini", FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(kr::rewrite_file("real.ini", "c", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(get(at("real.ini")), "b");

    EXPECT_FALSE(kr::rewrite_file("nofolder\\x.ini", "c", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(kr::rewrite_file("New.ini", "c", 1));  // a new file keeps the given spelling
    EXPECT_EQ(get(at("New.ini")), "c");
}

// A link planted where a file is written beside another (a preview, a copy, a log, a
// settings file) never steers the write: by default the link itself is replaced and the
// file it leads to stays as it was, whatever way the file is written. The owner, group
// and mode of the file the link led to are not taken over either.
TEST_F(Rewrite, APlantedLinkIsReplacedNeverFollowed) {
    const struct {
        const char* how;
        std::function<bool(const char* name)> write;
    } writers[] = {
        {"rewrite_file", [](const char* name) { return kr::rewrite_file(name, "new", 3) != FALSE; }},
        {"rewrite_begin",
         [](const char* name) {
             HANDLE h = kr::rewrite_begin(name);
             DWORD n = 0;
             return h != INVALID_HANDLE_VALUE && WriteFile(h, "new", 3, &n, nullptr) && kr::rewrite_commit(h);
         }},
        {"replace_file_with",
         [](const char* name) {
             std::ofstream("from.tmp") << "new";
             return kr::replace_file_with("from.tmp", name, kr::RewriteOptions{}) != FALSE;
         }},
        {"CopyFile",
         [](const char* name) {
             std::ofstream("source.txt") << "new";
             return CopyFile("source.txt", name, FALSE) != FALSE;
         }},
        {"WritePrivateProfileString",
         [](const char* name) {
             return WritePrivateProfileString("Section", "Key", "new", name) != FALSE &&
                    WritePrivateProfileString(nullptr, nullptr, nullptr, name) >= 0;
         }},
    };
    int n = 0;
    for (const auto& w : writers) {
        const std::string victim = at("victim" + std::to_string(++n) + ".txt");
        put(victim, "not yours");
        chmod(victim.c_str(), 0604);
        const std::string name = "side" + std::to_string(n) + ".ini";
        ASSERT_EQ(symlink(victim.c_str(), at(name).c_str()), 0);
        EXPECT_TRUE(w.write(at(name).c_str())) << w.how;
        EXPECT_EQ(get(victim), "not yours") << w.how;
        struct stat st;
        ASSERT_EQ(lstat(at(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << w.how << ": the link is replaced by the file";
        EXPECT_NE(get(at(name)).find("new"), std::string::npos) << w.how;
        ASSERT_EQ(stat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0604u) << w.how;
    }
    // A link to nothing, and one to a folder, are replaced the same way.
    ASSERT_EQ(symlink(at("nowhere").c_str(), at("dangling.bmp").c_str()), 0);
    EXPECT_TRUE(kr::rewrite_file("dangling.bmp", "x", 1));
    EXPECT_FALSE(exists(at("nowhere")));
    EXPECT_EQ(get(at("dangling.bmp")), "x");
    std::filesystem::create_directory(at("folder"));
    ASSERT_EQ(symlink(at("folder").c_str(), at("tofolder.csv").c_str()), 0);
    EXPECT_TRUE(kr::rewrite_file("tofolder.csv", "y", 1));
    EXPECT_EQ(listing(at("folder")), "");
    // The drawing's own save follows a link, as the user named it.
    put(at("real.zrd"), "old");
    ASSERT_EQ(symlink(at("real.zrd").c_str(), at("named.zrd").c_str()), 0);
    HANDLE h = kr::rewrite_begin_mode("named.zrd", -1);
    DWORD written = 0;
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    WriteFile(h, "drawing", 7, &written, nullptr);
    ASSERT_TRUE(kr::rewrite_commit(h));
    EXPECT_EQ(get(at("real.zrd")), "drawing");
    struct stat st;
    ASSERT_EQ(lstat(at("named.zrd").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A file written beside a drawing takes the drawing's mode when the caller names the
// drawing: the preview of a private drawing is private, new or replacing an older one.
TEST_F(Rewrite, ASideFileTakesTheModeOfItsDrawing) {
    put(at("plan.zrd"), "drawing");
    chmod(at("plan.zrd").c_str(), 0600);
    kr::RewriteOptions like;
    like.mode_of = "plan.zrd";
    auto mode = [&](const std::string& name) {
        struct stat st;
        return stat(at(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
    };
    EXPECT_TRUE(kr::rewrite_file_with("plan.bmp", "new", 3, like));
    EXPECT_EQ(mode("plan.bmp"), 0600u);
    put(at("plan.csv"), "older");
    chmod(at("plan.csv").c_str(), 0644);
    EXPECT_TRUE(kr::rewrite_file_with("plan.csv", "log", 3, like));
    EXPECT_EQ(mode("plan.csv"), 0600u);
    std::ofstream(at("copy.tmp")) << "copy";
    EXPECT_TRUE(kr::replace_file_with("copy.tmp", "plan.abc", like));
    EXPECT_EQ(mode("plan.abc"), 0600u);
    EXPECT_TRUE(kr::copy_file_with("plan.zrd", "plan.bak", FALSE, like));
    EXPECT_EQ(mode("plan.bak"), 0600u);
    // Only the read and write bits are taken; a mode given outright wins.
    chmod(at("plan.zrd").c_str(), 0750);
    EXPECT_TRUE(kr::rewrite_file_with("plan.bmp", "again", 5, like));
    EXPECT_EQ(mode("plan.bmp"), 0640u);
    like.mode = 0604;
    EXPECT_TRUE(kr::rewrite_file_with("plan.bmp", "again", 5, like));
    EXPECT_EQ(mode("plan.bmp"), 0604u);
    // A drawing that cannot be found leaves the usual rule: the replaced file's mode.
    kr::RewriteOptions missing;
    missing.mode_of = "gone.zrd";
    EXPECT_TRUE(kr::rewrite_file_with("plan.bmp", "last", 4, missing));
    EXPECT_EQ(mode("plan.bmp"), 0604u);
}

// A name as long as a file name may be still gets its temporary copy beside it: the copy's
// name is cut to fit, and a failed rewrite of such a name leaves nothing behind.
TEST_F(Rewrite, NamesOfEveryLengthCanBeRewritten) {
    for (size_t length : {1u, 200u, 238u, 239u, 250u, 255u}) {
        const std::string name(length, 'L');
        put(at(name), "old");
        EXPECT_TRUE(kr::rewrite_file(name.c_str(), "new", 3)) << length;
        EXPECT_EQ(get(at(name)), "new") << length;
        kr::rewrite_fail_next(kr::RewriteStep::Rename);
        EXPECT_FALSE(kr::rewrite_file(name.c_str(), "newer", 5)) << length;
        EXPECT_EQ(get(at(name)), "new") << length;
        EXPECT_EQ(listing(dir_), name + " ") << length;
        std::remove(at(name).c_str());
    }
    const std::string prefix = kr::rewrite_temp_prefix(std::string(255, 'L'));
    EXPECT_EQ(prefix.size() + 12, 255u);
    EXPECT_EQ(kr::rewrite_temp_prefix("plan.zrd"), ".plan.zrd.kr-");
}
