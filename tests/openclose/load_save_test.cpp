// Loading a drawing with its lock, and the safe save with a failure at each step.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "kr/files.h"
#include "openclose_fixture.h"
#include "store/store.h"

namespace {

class LoadSave : public OpenCloseTest {
protected:
    void SetUp() override {
        OpenCloseTest::SetUp();
        drawing_ = at("PLAN.ZRD");
        ASSERT_GT(add_line(3, 0, 0, 100, 100), 0);
        ASSERT_GT(add_circle(4, 50, 50, 25), 0);
        old_ = save_plain("PLAN.ZRD");
        ASSERT_FALSE(old_.empty());
        // The drawing now differs from the file: a save changes it.
        ASSERT_GT(add_line(5, 10, 10, 20, 20), 0);
    }
    // Every file of the scratch folder, by name.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(scratch_))
            if (e.is_regular_file()) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string temp_file() const { return at("^ZRS" + std::string(cur_krd->number_text) + ".TST"); }
    // The old file is whole: the same bytes, and it loads.
    void expect_old_file_whole() {
        EXPECT_EQ(file_bytes(drawing_), old_) << first_difference(file_bytes(drawing_), old_);
        ASSERT_NE(open_drawing(0x200), nullptr);
        EXPECT_EQ(zrd_read(drawing_.c_str(), 1), 0);
    }
    std::string drawing_;
    bytes old_;
};

TEST_F(LoadSave, LoadTakesTheLockAndReleasingTheStoreGivesItBack) {
    ASSERT_NE(open_drawing(0x200), nullptr);
    ASSERT_EQ(drawing_load(drawing_.c_str(), 0), 0);
    EXPECT_NE(cur_krd->lock_handle, -1);
    EXPECT_TRUE(std::filesystem::exists(at("PLAN.LCK")));
    int objects = 0;
    walk_filter_all(1);
    app->walk_restart = 1;
    for (object_header* r = nullptr; obj_walk_next(&r, 0) == 0;) ++objects;
    walk_filter_all(0);
    EXPECT_EQ(objects, 2);
    page_table_free();
    EXPECT_EQ(cur_krd->lock_handle, -1);
    EXPECT_FALSE(std::filesystem::exists(at("PLAN.LCK")));

    // A reference load takes no lock; a failed load gives its lock back.
    ASSERT_NE(open_drawing(0x300), nullptr);
    EXPECT_EQ(drawing_load(drawing_.c_str(), 1), 0);
    EXPECT_EQ(cur_krd->lock_handle, -1);
    bytes damaged = old_;
    put32(damaged, 320, 13243546 + 150);  // a version no reader takes
    write_file(at("BAD.ZRD"), damaged);
    ASSERT_NE(open_drawing(0x400), nullptr);
    EXPECT_EQ(drawing_load(at("BAD.ZRD").c_str(), 0), -99);
    EXPECT_EQ(cur_krd->lock_handle, -1);
    EXPECT_FALSE(std::filesystem::exists(at("BAD.LCK")));
}

TEST_F(LoadSave, ASaveReplacesTheFileWithNothingLeftBehind) {
    ASSERT_EQ(drawing_save(drawing_.c_str()), 0);
    const bytes saved = file_bytes(drawing_);
    EXPECT_NE(saved, old_);
    EXPECT_EQ(saved, save_plain("CHECK.ZRD", "PLAN")) << first_difference(saved, save_plain("CHECK.ZRD", "PLAN"));
    std::filesystem::remove(at("CHECK.ZRD"));
    EXPECT_EQ(files(), std::vector<std::string>{"PLAN.ZRD"});

    // Across file systems the rename is refused: the copy takes the file's place.
    ASSERT_GT(add_node(6, 1, 1), 0);
    drawing_save_fail_next_rename();
    ASSERT_EQ(drawing_save(drawing_.c_str()), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"PLAN.ZRD"});
    EXPECT_EQ(file_bytes(drawing_), save_plain("CHECK.ZRD", "PLAN"));
}

// Every step that can fail leaves the old file whole.
TEST_F(LoadSave, AFailedStepLeavesTheOldFileWhole) {
    // The temporary file cannot be made.
    std::strcpy(app->temp_folder, at("MISSING").c_str());
    EXPECT_EQ(drawing_save(drawing_.c_str()), -98);
    std::strcpy(app->temp_folder, scratch_.c_str());
    EXPECT_EQ(file_bytes(drawing_), old_);

    // Writing the temporary file fails half-way (the file may not grow past 1000 bytes).
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 1000;
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    answer_box(IDOK);  // the disk I/O error box
    const int result = drawing_save(drawing_.c_str());
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(result, -99);
    EXPECT_EQ(file_bytes(drawing_), old_);
    EXPECT_EQ(files(), std::vector<std::string>{"PLAN.ZRD"});

    // The rename is refused and the copy fails at each of its steps: the drawing stays
    // in the temporary file, whole.
    const bytes expected_new = save_plain("NEW.ZRD", "PLAN");
    std::filesystem::remove(at("NEW.ZRD"));
    for (kr::RewriteStep step : {kr::RewriteStep::Write, kr::RewriteStep::Flush, kr::RewriteStep::Rename}) {
        drawing_save_fail_next_rename();
        kr::rewrite_fail_next(step);
        if (step == kr::RewriteStep::Write) answer_box(IDOK);  // the disk I/O error box
        EXPECT_EQ(drawing_save(drawing_.c_str()), -99) << static_cast<int>(step);
        EXPECT_EQ(file_bytes(drawing_), old_);
        EXPECT_EQ(file_bytes(temp_file()), expected_new);
    }
    std::filesystem::remove(temp_file());
    EXPECT_EQ(files(), std::vector<std::string>{"PLAN.ZRD"});
    expect_old_file_whole();
}

// A file another process holds without letting it be replaced: neither the rename nor
// the copy may replace it.
TEST_F(LoadSave, AFileHeldByAnotherOpenIsNotReplaced) {
    HANDLE held = CreateFile(drawing_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(drawing_save(drawing_.c_str()), -98);
    CloseHandle(held);
    EXPECT_EQ(file_bytes(drawing_), old_);
    EXPECT_TRUE(std::filesystem::exists(temp_file()));
}

TEST_F(LoadSave, FileCopy) {
    const std::string copy = at("COPY.ZRD");
    EXPECT_EQ(file_copy(copy.c_str(), drawing_.c_str()), 0);
    EXPECT_EQ(file_bytes(copy), old_);
    EXPECT_EQ(file_copy(copy.c_str(), at("NONE.ZRD").c_str()), -98);
    EXPECT_EQ(file_copy(at("NOWHERE/X.ZRD").c_str(), drawing_.c_str()), -98);
    // A big file, in several blocks, over an existing one.
    bytes big(100000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    write_file(at("BIG.BIN"), big);
    EXPECT_EQ(file_copy(copy.c_str(), at("BIG.BIN").c_str()), 0);
    EXPECT_EQ(file_bytes(copy), big);
}

TEST_F(LoadSave, AutosaveCopyNames) {
    struct name_case {
        const char* path;
        const char* copy;
    } cases[] = {
        {"C:\\plans\\site", "C:\\plans\\site.TST"},
        {"C:\\plans\\site.zrd", "C:\\plans\\site.TST"},
        {"C:\\plans\\site.TST", "C:\\plans\\site.TST"},
        {"/home/u/site.v2", "/home/u/site.v2.TST"},
        {"/home/u.x/site", "/home/u.x/site.TST"},
    };
    for (const name_case& c : cases) {
        char out[260];
        ASSERT_EQ(autosave_copy_path(c.path, out), 0);
        EXPECT_STREQ(out, c.copy) << c.path;
    }
}

// The copy's name never takes a file the automatic save did not write: a file of the
// user's under it (a user id that is also an extension) is passed over for the name with
// the user id once more, and so are the drawing's own files; a copy the automatic save
// wrote is taken again, and a link is no file of the user's (the copy replaces it).
TEST_F(LoadSave, AutosaveCopyNamesPassOverTheUsersFiles) {
    write_file(at("USER.TST"), bytes{'m', 'i', 'n', 'e'});
    app->autosave_state = 1;
    ASSERT_EQ(drawing_save(at("OWN.TST").c_str()), 0);
    app->autosave_state = 0;
    ASSERT_EQ(drawing_save(at("PLAIN.TST").c_str()), 0);  // a drawing, but no copy
    ASSERT_EQ(symlink(at("USER.TST").c_str(), at("LINK.TST").c_str()), 0);
    EXPECT_TRUE(autosave_copy_is_own(at("OWN.TST").c_str()));
    EXPECT_FALSE(autosave_copy_is_own(at("PLAIN.TST").c_str()));
    EXPECT_FALSE(autosave_copy_is_own(at("LINK.TST").c_str()));
    struct name_case {
        const char* user_id;
        const char* path;
        const char* copy;
    } cases[] = {
        {"TST", "USER", "USER.TST.TST"}, {"TST", "OWN", "OWN.TST"},     {"TST", "PLAIN.ZRD", "PLAIN.TST.TST"},
        {"TST", "LINK", "LINK.TST"},     {"DXF", "A", "A.DXF.DXF"},     {"DXF", "A.ZRD", "A.DXF.DXF"},
        {"DWG", "A.DWG", "A.DWG.DWG"},
    };
    for (const name_case& c : cases) {
        std::strcpy(app->user_id, c.user_id);
        char out[260];
        ASSERT_EQ(autosave_copy_path(at(c.path).c_str(), out), 0) << c.path;
        EXPECT_EQ(std::string(out), at(c.copy)) << c.user_id << " " << c.path;
    }
    std::strcpy(app->user_id, "TST");
    // Neither name free: no copy.
    write_file(at("BOTH.TST.TST"), bytes{'m', 'i', 'n', 'e'});
    write_file(at("BOTH.TST"), bytes{'m', 'i', 'n', 'e'});
    char out[260];
    EXPECT_EQ(autosave_copy_path(at("BOTH").c_str(), out), -99);
    EXPECT_STREQ(out, "");
}

}  // namespace
