// Whole-file rewrites: a failure at any step leaves the old file whole.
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
    EXPECT_TRUE(kr::rewrite_file("link.ini", text, 1));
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
