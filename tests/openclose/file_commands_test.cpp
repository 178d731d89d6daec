// The drawing file commands in a started program with its windows: open, save with its
// stamps, the automatic save, failed saves, close, Exit, Update All and Pack.
#include <sys/resource.h>

#include <strings.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "kr/clock.h"
#include "files/reference_attach.h"
#include "kr/driver.h"
#include "kr/input.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "kro_constants.h"
#include "openclose_fixture.h"
#include "shell/left_over_files.h"
#include "store/password.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/ref_records.h"
#include "store/reference.h"
#include "store/store.h"
#include "store/undo_internal.h"
#include "shell/defdwg.h"
#include "files/file_load_save.h"
#include "core/file_layer.h"
#include "store/temp_names.h"

namespace {

class FileCommands : public FrameRun {
protected:
    void SetUp() override {
        FrameRun::SetUp();
        shown_boxes().clear();
        set_clock(9, 0);
        start();
    }
    void TearDown() override {
        // What a test left modified closes without questions.
        for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) {
            e->drawing->modified = 0;
            e->drawing->attributes_changed = 0;
        }
        FrameRun::TearDown();
    }
    static void set_clock(int hour, int minute) {
        SYSTEMTIME t{};
        t.wYear = 2026;
        t.wMonth = 1;
        t.wDay = 5;
        t.wHour = static_cast<WORD>(hour);
        t.wMinute = static_cast<WORD>(minute);
        kr::clock_set_local(t);
    }
    std::string at(const std::string& name) const { return home_ + "/" + name; }
    // The same path as the program keeps it: as given, without ".ZRD".
    std::string kept(const std::string& name) const {
        std::string path = at(name);
        if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".ZRD") == 0) path.resize(path.size() - 4);
        return path;
    }
    // The names in a folder, sorted.
    std::vector<std::string> names_in(const std::string& folder) const {
        std::vector<std::string> out;
        // The previews that saving writes beside a drawing are tested on their own.
        for (const auto& e : std::filesystem::directory_iterator(at(folder)))
            if (e.path().extension() != ".dib") out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A drawing file with `lines` lines, made in a temporary context.
    std::string make_drawing(const std::string& name, int lines = 2) {
        EXPECT_EQ(kr_tempload(""), KRO_OK);
        for (int i = 0; i < lines; ++i) add_line(1, 0, i * 100, 1000, i * 100 + 50);
        const std::string path = at(name);
        EXPECT_EQ(zrd_write(path.c_str(), name.c_str()), 0);
        kr_tempdelete();
        return path;
    }
    static int drawings() {
        int n = 0;
        for (const krdlist* e = dwg_list_head; e != nullptr; e = e->next) ++n;
        return n;
    }
    static int views() {
        int n = 0;
        for (const dwg_view_entry* v = cur_entry ? cur_entry->views : nullptr; v != nullptr; v = v->next) ++n;
        return n;
    }
    // The objects of the current drawing that are not deleted.
    static int objects() {
        walk_filter_all(1);
        app->walk_restart = 1;
        int n = 0;
        for (object_header* r = nullptr; obj_walk_next(&r, 0) == 0;) ++n;
        walk_filter_all(0);
        return n;
    }
    // The objects a drawing file holds, read into a temporary context.
    static int objects_in_file(const std::string& path) {
        if (kr_tempload(path.c_str()) != KRO_OK) return -1;
        const int n = objects();
        kr_tempdelete();
        return n;
    }
    int32_t open(const std::string& name) { return drawing_open_file(at(name).c_str(), 0, 0); }
    // The question texts asked so far.
    static std::vector<std::string> questions() {
        std::vector<std::string> out;
        for (const kr::MessageBoxRecord& r : kr::message_box_log()) out.push_back(r.text);
        return out;
    }
};

TEST_F(FileCommands, OpenByNameAndASecondView) {
    make_drawing("PLAN.ZRD", 2);
    ASSERT_EQ(drawing_open_file(at("plan").c_str(), 0, 0), 0);  // ".ZRD" is added
    EXPECT_EQ(drawings(), 1);  // the untouched Untitled drawing took it
    EXPECT_EQ(std::string(cur_krd->file_name), kept("plan"));
    EXPECT_STREQ(cur_krd->short_name, "plan");
    EXPECT_STREQ(cur_settings->drawing_title, "PLAN");  // the stored title is in capitals
    EXPECT_EQ(cur_settings->open_mark, 1);
    EXPECT_EQ(cur_krd->file_version, 2000);
    EXPECT_EQ(objects(), 2);
    EXPECT_NE(cur_krd->lock_handle, -1);
    EXPECT_TRUE(file_present(at("plan.LCK")));
    EXPECT_EQ(cur_krv->ready, 1);
    EXPECT_EQ(cur_krd->modified, 0);

    // Opening it again gives one more window on the same drawing.
    krd* const drawing = cur_krd;
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    EXPECT_EQ(drawings(), 1);
    EXPECT_EQ(cur_krd, drawing);
    EXPECT_EQ(views(), 2);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(FileCommands, OpenRefusals) {
    make_drawing("PLAN.ZRD");
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    const int before = drawings();
    EXPECT_EQ(open("none.zrd"), -99);
    EXPECT_EQ(shown_boxes().back(), "Cannot open file: " + at("none.zrd"));
    // Versions outside 200-2000 are refused, and the window made for them goes again.
    for (int32_t version : {199, 2001}) {
        bytes b = file_bytes(at("PLAN.ZRD"));
        put32(b, 320, 13243546 + version);
        write_file(at("OLD.ZRD"), b);
        EXPECT_EQ(open("OLD.ZRD"), -99) << version;
        EXPECT_EQ(shown_boxes().back(), "Invalid drawing file version");
        EXPECT_EQ(drawings(), before);
        EXPECT_FALSE(file_present(at("OLD.LCK")));
    }
    // A password not given, and a lock held by another process: nothing stays open.
    kr_tempload(at("PLAN.ZRD").c_str());
    cur_settings->password_flag = 1;
    password_stored_form("secret", cur_settings->password_hash);
    zrd_write(at("SAFE.ZRD").c_str(), "SAFE");
    kr_tempdelete();
    queue_answers("dialog PASSWORD\n press 2\nend\n");
    EXPECT_EQ(open("SAFE.ZRD"), -99);
    EXPECT_EQ(drawings(), before);
    EXPECT_FALSE(file_present(at("SAFE.LCK")));
    LockHolder holder(at("SAFE.LCK"), "ABC");
    ASSERT_TRUE(holder.held());
    queue_answers("dialog PASSWORD\n set 1152 secret\n press 1\nend\nanswer cancel \"Owner: ABC\"\n");
    EXPECT_EQ(open("SAFE.ZRD"), -99);
    EXPECT_EQ(drawings(), before);
}

// The automatic copy: opened under its own name, written with the user id as extension,
// leaving the drawing modified and its deleted objects in place; closing deletes it.
TEST_F(FileCommands, TheAutomaticSave) {
    make_drawing("PLAN.ZRD", 2);
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    const object_id gone = add_line(2, 5, 5, 50, 50);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(obj_set_flag(gone, OBJ_DELETED, 1), OBJ_DELETED);
    app->autosave_state = 1;
    EXPECT_EQ(file_save_current(), 1);
    EXPECT_EQ(app->autosave_state, 0);
    const std::string copy = at("PLAN." + std::string(app->user_id));  // the user id as it is spelled
    EXPECT_TRUE(file_present(copy));
    EXPECT_EQ(objects_in_file(copy), 2);
    EXPECT_EQ(cur_krd->modified, 1);
    object_header* r = nullptr;
    EXPECT_EQ(obj_locate(gone, &r), 0) << "the automatic save packs nothing";
    EXPECT_EQ(std::string(cur_krd->file_name), kept("PLAN.ZRD"));
    EXPECT_EQ(objects_in_file(at("PLAN.ZRD")), 2);  // the drawing's own file is untouched

    // An ordinary save packs and clears the modified flag; closing removes the copy.
    EXPECT_EQ(file_save_current(), 1);
    EXPECT_EQ(cur_krd->modified, 0);
    EXPECT_NE(obj_locate(gone, &r), 0);
    file_close_cmd(IDM_FILE_CLOSE, "");
    EXPECT_FALSE(file_present(copy));
    EXPECT_FALSE(file_present(at("PLAN.LCK")));
    EXPECT_TRUE(questions().empty());

    // A copy left by an earlier run holds work nobody has seen: closing its drawing, or a
    // failed open of it, keeps it. (An automatic save's copy, kept aside while this run
    // closes its drawing, stands for one.)
    make_drawing("SITE.ZRD", 1);
    ASSERT_EQ(open("SITE.ZRD"), 0);
    ASSERT_GT(add_line(2, 5, 5, 50, 50), 0);
    ASSERT_GT(add_line(2, 5, 50, 50, 5), 0);
    app->autosave_state = 1;
    ASSERT_EQ(file_save_current(), 1);
    const std::string site_copy = at("SITE." + std::string(app->user_id));
    std::filesystem::copy_file(site_copy, at("SITE.OLD"));
    cur_krd->modified = 0;
    file_close_cmd(IDM_FILE_CLOSE, "");
    EXPECT_FALSE(file_present(site_copy));
    std::filesystem::rename(at("SITE.OLD"), site_copy);
    ASSERT_EQ(open("SITE.ZRD"), 0);
    file_close_cmd(IDM_FILE_CLOSE, "");
    EXPECT_TRUE(file_present(site_copy));
    // A copy is opened under its own name and the drawing takes it over: it goes when the
    // drawing closes.
    ASSERT_EQ(open("SITE." + std::string(app->user_id)), 0);
    EXPECT_EQ(std::string(cur_krd->file_name), kept("SITE"));
    EXPECT_EQ(objects(), 3);
    file_close_cmd(IDM_FILE_CLOSE, "");
    EXPECT_FALSE(file_present(site_copy));
}

// The first save under a name sets both dates; a later one only the update date. The
// editing minutes grow by the time between the saves.
TEST_F(FileCommands, SaveStamps) {
    make_drawing("PLAN.ZRD");
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    const KRO_FILE_ZRD_SAVE_CONFIG overwrite{static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE)};
    set_clock(9, 5);
    ASSERT_EQ(drawing_save_file(at("COPY").c_str(), 0, &overwrite), 0);
    EXPECT_STREQ(cur_settings->drawing_info[0], "01/05/2026  09:05");
    EXPECT_STREQ(cur_settings->drawing_info[1], "01/05/2026  09:05");
    EXPECT_EQ(std::string(cur_krd->file_name), kept("COPY"));
    EXPECT_STREQ(cur_settings->drawing_title, "COPY");
    EXPECT_EQ(cur_settings->session_time, 5);
    // The lock moved with the drawing to its new name.
    EXPECT_TRUE(file_present(at("COPY.LCK")));
    EXPECT_FALSE(file_present(at("PLAN.LCK")));

    set_clock(10, 30);
    add_line(1, 1, 1, 2, 2);
    ASSERT_EQ(file_save_current(), 1);
    EXPECT_STREQ(cur_settings->drawing_info[0], "01/05/2026  09:05");
    EXPECT_STREQ(cur_settings->drawing_info[1], "01/05/2026  10:30");
    EXPECT_EQ(cur_settings->session_time, 90);
    EXPECT_EQ(cur_krd->modified, 0);
    EXPECT_EQ(objects_in_file(at("COPY.ZRD")), 3);

    // Refusals: a name another drawing has, and overwriting forbidden.
    const KRO_FILE_ZRD_SAVE_CONFIG keep{static_cast<int16_t>(KRO_FALSE), static_cast<int16_t>(KRO_TRUE)};
    EXPECT_EQ(drawing_save_file(at("PLAN").c_str(), 0, &keep), -98);
    EXPECT_EQ(std::string(cur_krd->file_name), kept("COPY"));
    EXPECT_FALSE(file_present(at("PLAN.LCK")));
    // Refused even where nothing would be overwritten: nothing is written at all.
    EXPECT_EQ(drawing_save_file(at("FRESH").c_str(), 0, &keep), -98);
    EXPECT_FALSE(file_present(at("FRESH.ZRD")));
    EXPECT_FALSE(file_present(at("FRESH.LCK")));
}

// Names are used as the user gave them: where two folders differ only in case, the one
// named is opened and saved into, a new file and its lock keep the spelling given, and
// File Save writes back over the file that was opened.
TEST_F(FileCommands, NamesKeepTheSpellingGiven) {
    std::filesystem::create_directory(at("Work"));
    std::filesystem::create_directory(at("WORK"));
    make_drawing("Work/plan.zrd", 3);
    make_drawing("WORK/PLAN.ZRD", 1);

    ASSERT_EQ(open("Work/plan.zrd"), 0);
    EXPECT_EQ(objects(), 3);
    EXPECT_EQ(std::string(cur_krd->file_name), kept("Work/plan.zrd"));
    EXPECT_EQ(names_in("Work"), (std::vector<std::string>{"plan.LCK", "plan.zrd"}));
    EXPECT_EQ(names_in("WORK"), (std::vector<std::string>{"PLAN.ZRD"}));

    add_line(1, 1, 1, 2, 2);
    ASSERT_EQ(file_save_current(), 1);
    EXPECT_EQ(names_in("Work"), (std::vector<std::string>{"plan.LCK", "plan.zrd"}));
    EXPECT_EQ(objects_in_file(at("Work/plan.zrd")), 4);
    EXPECT_EQ(objects_in_file(at("WORK/PLAN.ZRD")), 1);

    const KRO_FILE_ZRD_SAVE_CONFIG overwrite{static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE)};
    const struct {
        const char* given;
        std::vector<std::string> files;  // of Work afterwards
    } cases[] = {
        {"Work/first.zrd", {"first.LCK", "first.zrd", "plan.zrd"}},
        {"Work/second", {"first.zrd", "plan.zrd", "second.LCK", "second.zrd"}},  // the extension is added
        {"Work/Third.ZRD", {"Third.LCK", "Third.ZRD", "first.zrd", "plan.zrd", "second.zrd"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(drawing_save_file(at(c.given).c_str(), 0, &overwrite), 0) << c.given;
        EXPECT_EQ(std::string(cur_krd->file_name), kept(c.given)) << c.given;
        EXPECT_EQ(names_in("Work"), c.files) << c.given;
        EXPECT_EQ(names_in("WORK"), (std::vector<std::string>{"PLAN.ZRD"})) << c.given;
    }
    EXPECT_STREQ(cur_krd->short_name, "Third");
    EXPECT_STREQ(cur_settings->drawing_title, "THIRD");
    // File Save writes back over Third.ZRD, making no second file beside it.
    add_line(1, 1, 1, 2, 2);
    ASSERT_EQ(file_save_current(), 1);
    EXPECT_EQ(names_in("Work"), (std::vector<std::string>{"Third.LCK", "Third.ZRD", "first.zrd", "plan.zrd", "second.zrd"}));
    EXPECT_EQ(objects_in_file(at("Work/Third.ZRD")), 5);
    EXPECT_EQ(objects_in_file(at("Work/first.zrd")), 4);
    EXPECT_TRUE(shown_boxes().empty());
}

// A name given without its extension finds a drawing saved in small letters ("plan.zrd"):
// it opens, File Save writes back over that file, and the same name with its extension
// is the drawing already open.
TEST_F(FileCommands, ANameWithoutItsExtensionFindsASmallLetterFile) {
    std::filesystem::create_directory(at("Work"));
    make_drawing("Work/plan.zrd", 3);
    ASSERT_EQ(open("Work/plan"), 0) << (shown_boxes().empty() ? "" : shown_boxes()[0]);
    EXPECT_EQ(objects(), 3);
    krd* const drawing = cur_krd;
    EXPECT_EQ(names_in("Work"), (std::vector<std::string>{"plan.LCK", "plan.zrd"}));
    add_line(1, 1, 1, 2, 2);
    ASSERT_EQ(file_save_current(), 1);
    EXPECT_EQ(names_in("Work"), (std::vector<std::string>{"plan.LCK", "plan.zrd"}));
    EXPECT_EQ(objects_in_file(at("Work/plan.zrd")), 4);
    ASSERT_EQ(open("Work/plan.zrd"), 0);
    EXPECT_EQ(cur_krd, drawing);
    EXPECT_EQ(views(), 2);
    EXPECT_TRUE(shown_boxes().empty());
}

// Files dropped on the frame: a drawing (".zrd" in any case) opens, anything else is
// refused by name on a line of its own, and the drop handle is given back.
TEST_F(FileCommands, DroppedFiles) {
    make_drawing("plan.zrd", 2);
    std::ofstream(at("notes.txt")) << "text";
    kr::message_box_log_clear();
    const HWND frame = app->frame_window;
    SetWindowLong(frame, GWL_EXSTYLE, GetWindowLong(frame, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
    ASSERT_TRUE(kr::drop_files({at("plan.zrd"), at("notes.txt")}, POINT{0, 0}, frame));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, frame, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    app->dropped_files = static_cast<int32_t>(msg.wParam);
    queue_answers("answer ok \"Invalid file format.\"\n");
    ASSERT_EQ(frame_drop_files(IDM_DRAG_N_DROP), 0);
    EXPECT_EQ(std::string(cur_krd->file_name), kept("plan.zrd"));
    EXPECT_EQ(objects(), 2);
    ASSERT_EQ(kr::message_box_log().size(), 1u);
    EXPECT_EQ(kr::message_box_log()[0].text, "Invalid file format.\n(" + at("notes.txt") + ")");
    EXPECT_EQ(kr::message_box_log()[0].caption, "KORVELIN");
    EXPECT_EQ(app->dropped_files, 0);
    EXPECT_EQ(DragQueryFile(HDROP(static_cast<uint32_t>(msg.wParam)), 0xFFFFFFFF, nullptr, 0), 0u);
}

// Save File deletes the drawing's own automatic copy and no other file: the copy of a
// drawing whose name holds a dot keeps the whole name, and a file of the user's under the
// copy's name is no copy.
TEST_F(FileCommands, SaveFileDeletesOnlyTheDrawingsOwnAutomaticCopy) {
    make_drawing("my.plan.zrd", 2);
    ASSERT_EQ(open("my.plan.zrd"), 0);
    app->autosave_state = 1;
    ASSERT_EQ(file_save_current(), 1);
    const std::string copy = at("my.plan." + std::string(app->user_id));
    ASSERT_TRUE(file_present(copy));
    std::ofstream(at("my.TST")) << "another drawing's copy";
    KRO_FILE_ZRD_SAVE_CONFIG overwrite{static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE)};
    int32_t written = -1;
    ASSERT_EQ(file_save_by_type(0, KRO_FILE_ZRD, at("my.plan.zrd").c_str(), &overwrite, &written), 1);
    EXPECT_EQ(written, 0);
    EXPECT_FALSE(file_present(copy));
    EXPECT_TRUE(file_present(at("my.TST")));
    std::ofstream(copy) << "the user's";
    ASSERT_EQ(file_save_by_type(0, KRO_FILE_ZRD, at("my.plan.zrd").c_str(), &overwrite, &written), 1);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(file_present(copy));
}

// A save that fails tells the user and leaves the drawing, its file and its lock as they
// were.
TEST_F(FileCommands, AFailedSave) {
    make_drawing("PLAN.ZRD");
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    add_line(1, 1, 1, 2, 2);
    const bytes before = file_bytes(at("PLAN.ZRD"));
    const int32_t lock = cur_krd->lock_handle;
    const int32_t minutes = cur_settings->session_time, started = cur_settings->open_time;
    set_clock(9, 40);

    char temp[260];
    std::strcpy(temp, app->temp_folder);
    std::strcpy(app->temp_folder, at("MISSING").c_str());
    EXPECT_EQ(file_save_current(), 0);
    std::strcpy(app->temp_folder, temp);
    EXPECT_EQ(shown_boxes().back(), "Cannot create file or process aborted - drawing NOT saved!");

    drawing_save_fail_next_rename();
    kr::rewrite_fail_next(kr::RewriteStep::Rename);
    EXPECT_EQ(file_save_current(), 0);
    EXPECT_EQ(shown_boxes().back(), "Cannot save, disk/memory error");

    EXPECT_EQ(file_bytes(at("PLAN.ZRD")), before);
    EXPECT_EQ(cur_krd->modified, 1);
    EXPECT_EQ(cur_krd->lock_handle, lock);
    EXPECT_TRUE(file_present(at("PLAN.LCK")));
    EXPECT_EQ(cur_settings->session_time, minutes);
    EXPECT_EQ(cur_settings->open_time, started);

    // Under a new name: the new lock goes again, the path stays.
    std::strcpy(app->temp_folder, at("MISSING").c_str());
    EXPECT_EQ(drawing_save_file(at("OTHER").c_str(), 1, nullptr), -98);
    std::strcpy(app->temp_folder, temp);
    EXPECT_EQ(std::string(cur_krd->file_name), kept("PLAN.ZRD"));
    EXPECT_FALSE(file_present(at("OTHER.LCK")));
    EXPECT_EQ(cur_krd->lock_handle, lock);
}

TEST_F(FileCommands, CloseAsksForAModifiedDrawing) {
    struct close_case {
        const char* answer;
        bool closed;
        int objects_in_file;
    } cases[] = {{"cancel", false, 2}, {"no", true, 2}, {"yes", true, 3}};
    for (const close_case& c : cases) {
        SCOPED_TRACE(c.answer);
        make_drawing("PLAN.ZRD", 2);
        ASSERT_EQ(open("PLAN.ZRD"), 0);
        add_line(1, 1, 1, 2, 2);
        kr::message_box_log_clear();
        queue_answers(std::string("answer ") + c.answer + " \"Save changes to PLAN?\"");
        EXPECT_EQ(file_close_cmd(IDM_FILE_CLOSE, ""), 1);
        EXPECT_EQ(questions().size(), 1u);
        EXPECT_EQ(file_present(at("PLAN.LCK")), !c.closed);
        EXPECT_EQ(objects_in_file(at("PLAN.ZRD")), c.objects_in_file);
        if (!c.closed) {
            cur_krd->modified = 0;
            file_close_cmd(IDM_FILE_CLOSE, "");
        }
    }
    // Close View of one of two views asks nothing, even for a modified drawing; the
    // drawing stays open in the other.
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    add_line(1, 1, 1, 2, 2);
    kr::message_box_log_clear();
    EXPECT_EQ(file_close_cmd(IDM_FILE_CLOSE_VIEW, ""), 1);
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(views(), 1);
    EXPECT_TRUE(file_present(at("PLAN.LCK")));
    // Changed attributes are asked about first; No keeps the drawing.
    cur_krd->attributes_changed = 1;
    queue_answers("answer no \"Attributes changed\"");
    EXPECT_EQ(file_close_cmd(IDM_FILE_CLOSE, ""), 0);
    EXPECT_EQ(views(), 1);
}

// Exit asks for each modified drawing; Cancel at the second leaves the first closed and
// the others open. While Windows ends the log-on nothing is asked.
TEST_F(FileCommands, ExitWithThreeModifiedDrawings) {
    for (const char* name : {"A.ZRD", "B.ZRD", "C.ZRD"}) {
        make_drawing(name);
        ASSERT_EQ(open(name), 0);
        add_line(1, 1, 1, 2, 2);
    }
    ASSERT_EQ(drawings(), 3);
    queue_answers("answer no \"Save changes to\"\nanswer cancel \"Save changes to\"\n");
    EXPECT_EQ(exit_confirm(), 0);
    EXPECT_EQ(questions().size(), 2u);
    EXPECT_EQ(drawings(), 2);

    app->windows_ending = 1;
    kr::message_box_log_clear();
    EXPECT_EQ(exit_confirm(), 1);
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(drawings(), 0);
    for (const char* lock : {"A.LCK", "B.LCK", "C.LCK"}) EXPECT_FALSE(file_present(at(lock))) << lock;
    started_ = false;  // nothing is left for the fixture's own Exit
    kr_end();
}

TEST_F(FileCommands, UpdateAll) {
    for (const char* name : {"A.ZRD", "B.ZRD"}) {
        make_drawing(name, 1);
        ASSERT_EQ(open(name), 0);
    }
    krv* const current = cur_krv;
    EXPECT_EQ(file_update_all_cmd(0), 1);  // nothing modified: nothing asked
    EXPECT_TRUE(questions().empty());
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) {
        kr_temp_contextswitch(e->views->view);
        add_line(1, 1, 1, 2, 2);
    }
    kr_temp_contextswitch(current);
    queue_answers("answer yes\nanswer no\n");
    EXPECT_EQ(file_update_all_cmd(0), 1);
    EXPECT_EQ(cur_krv, current);
    EXPECT_EQ(objects_in_file(at("A.ZRD")), 2);
    EXPECT_EQ(objects_in_file(at("B.ZRD")), 1);
    queue_answers("answer cancel\n");
    EXPECT_EQ(file_update_all_cmd(0), 0);
}

TEST_F(FileCommands, PackRemovesDeletedObjects) {
    make_drawing("PLAN.ZRD", 3);
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    ASSERT_EQ(obj_walk_next(&r, 0), 0);
    walk_filter_all(0);
    const object_id first = r->segid;
    obj_set_flag(first, OBJ_DELETED, 1);
    queue_answers("answer no \"Recalculate extents\"");
    EXPECT_EQ(file_pack_cmd(IDM_FILE_PACK), 0);
    EXPECT_NE(obj_locate(first, &r), 0);
    EXPECT_EQ(objects(), 2);
    EXPECT_EQ(kr::transcript_pane_text(9901), "Packed OK");
}

// Closing a drawing deletes the drawing-file copy of a DWG reference only when this run
// made it: a drawing file cannot name a file for deletion. A file beside the DWG file is
// never the copy.
TEST_F(FileCommands, OnlyConvertedCopiesOfThisRunAreDeleted) {
    make_drawing("PLAN.ZRD");
    write_file(at("SITE.ZRD"), bytes(100, 1));
    for (bool made_here : {false, true}) {
        SCOPED_TRACE(made_here);
        ASSERT_EQ(open("PLAN.ZRD"), 0);
        ASSERT_EQ(ref_table_init(1), 0);
        ref_entry& e = cur_krd->ref_table[0];
        e.active = 1;
        std::snprintf(e.file_name, sizeof e.file_name, "%s", at("SITE.DWG").c_str());
        cur_settings->ref_count = 1;
        char copy[kPathSize];
        ASSERT_TRUE(ref_converted_copy_of(e.file_name, copy, sizeof copy));
        write_file(copy, bytes(100, 1));
        if (made_here) ref_converted_copy_made(copy);
        file_close_cmd(IDM_FILE_CLOSE, "");
        EXPECT_EQ(file_present(copy), !made_here);
        EXPECT_TRUE(file_present(at("SITE.ZRD")));
    }
}

std::string file_text(const std::string& path) {
    const bytes b = file_bytes(path);
    return std::string(b.begin(), b.end());
}

mode_t mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// File Save keeps what the file it replaces had: its mode, owner and group. A drawing
// behind a link is saved into the file the link leads to, and the link stays. The
// automatic save's copy is the user's alone.
TEST_F(FileCommands, SaveKeepsModeOwnerGroupAndLinks) {
    make_drawing("PLAN.ZRD");
    chmod(at("PLAN.ZRD").c_str(), 0600);
    const bool may_chown = chown(at("PLAN.ZRD").c_str(), 4321, 1234) == 0;
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    add_line(1, 1, 1, 2, 2);
    ASSERT_EQ(file_save_current(), 1);
    EXPECT_EQ(objects_in_file(at("PLAN.ZRD")), 3);
    EXPECT_EQ(mode_of(at("PLAN.ZRD")), 0600u);
    struct stat st;
    ASSERT_EQ(stat(at("PLAN.ZRD").c_str(), &st), 0);
    if (may_chown) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 1234u);
    }
    chmod(at("PLAN.ZRD").c_str(), 0644);
    app->autosave_state = 1;
    ASSERT_EQ(file_save_current(), 1);
    EXPECT_EQ(mode_of(at("PLAN." + std::string(app->user_id))), 0600u);
    file_close_cmd(IDM_FILE_CLOSE, "");

    ASSERT_EQ(mkdir(at("real").c_str(), 0755), 0);
    make_drawing("real/SITE.ZRD");
    chmod(at("real/SITE.ZRD").c_str(), 0640);
    ASSERT_EQ(symlink(at("real/SITE.ZRD").c_str(), at("SITE.ZRD").c_str()), 0);
    ASSERT_EQ(open("SITE.ZRD"), 0);
    add_line(1, 1, 1, 2, 2);
    ASSERT_EQ(file_save_current(), 1);
    ASSERT_EQ(lstat(at("SITE.ZRD").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(objects_in_file(at("real/SITE.ZRD")), 3);
    EXPECT_EQ(mode_of(at("real/SITE.ZRD")), 0640u);
}

// The writer's last close can fail (delayed writes that do not reach the disk): the
// save fails and the old file stays as it was.
TEST_F(FileCommands, AFailingCloseFailsTheSave) {
    make_drawing("PLAN.ZRD");
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    add_line(1, 1, 1, 2, 2);
    const bytes before = file_bytes(at("PLAN.ZRD"));
    kr::close_fail_next();
    EXPECT_EQ(file_save_current(), 0);
    EXPECT_EQ(file_bytes(at("PLAN.ZRD")), before);
    EXPECT_EQ(cur_krd->modified, 1);
    ASSERT_GE(shown_boxes().size(), 2u);
    EXPECT_EQ(shown_boxes().back(), "Cannot save, disk/memory error");
    EXPECT_EQ(file_save_current(), 1);  // the next save goes through
}

// A link planted under the lock's name is never written through: the drawing opens
// read-only and the file the link leads to keeps its bytes.
TEST_F(FileCommands, ALockIsNeverMadeThroughALink) {
    make_drawing("PLAN.ZRD");
    std::ofstream(at("victim.txt")) << "not yours";
    ASSERT_EQ(symlink(at("victim.txt").c_str(), at("PLAN.LCK").c_str()), 0);
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    EXPECT_EQ(cur_krd->read_only, 1);
    EXPECT_EQ(cur_krd->lock_handle, -1);
    EXPECT_EQ(file_text(at("victim.txt")), "not yours");
}

// The settings may name a shared folder for work files. A link planted there under the
// name of an undo log is not followed: the log is not made, and nothing it leads to
// changes.
TEST_F(FileCommands, AnUndoLogIsNeverMadeThroughALink) {
    make_drawing("PLAN.ZRD");
    ASSERT_EQ(open("PLAN.ZRD"), 0);
    ASSERT_EQ(mkdir(at("shared").c_str(), 01777), 0);
    chmod(at("shared").c_str(), 01777);
    std::strcpy(app->work_folder, at("shared").c_str());
    std::ofstream(at("victim.txt")) << "not yours";
    char name[260];
    ASSERT_EQ(drawing_temp_path(cur_krd, TEMP_FOLDER_WORK_FILES, "UNDO", name), 0);
    ASSERT_EQ(symlink(at("victim.txt").c_str(), kr::path_native(name).c_str()), 0);
    EXPECT_EQ(log_file_create(nullptr, "UNDO"), -1);
    EXPECT_EQ(file_text(at("victim.txt")), "not yours");
    // A log made there is the user's alone.
    const int32_t log = log_file_create(nullptr, "REDO");
    ASSERT_NE(log, -1);
    ASSERT_EQ(drawing_temp_path(cur_krd, TEMP_FOLDER_WORK_FILES, "REDO", name), 0);
    EXPECT_EQ(mode_of(kr::path_native(name)), 0600u);
    file_close_remove(log, name);
}

// What a save killed half-way left behind goes at the next start when it is provably
// this user's and stale; what is another's, or still held open, stays.
TEST_F(FileCommands, LeftOversOfAnInterruptedRunGoAtTheNextStart) {
    char folder[260];
    temp_folder_path(TEMP_FOLDER_TEMPORARY, folder);
    const std::string tmp = kr::path_native(folder);
    std::ofstream(tmp + "/^ZRS1.TST") << "half a drawing";
    std::ofstream(tmp + "/^ZRS1.ABC") << "another user id's";
    std::ofstream(tmp + "/notes.TST") << "not a name of ours";
    LockHolder live(tmp + "/^UNDO2.TST", app->user_id);  // a live process holds it
    ASSERT_TRUE(live.held());
    make_drawing("PLAN.ZRD");
    make_drawing("SITE.ZRD");
    char listed[260];
    for (const char* name : {"PLAN.ZRD", "SITE.ZRD"}) {
        std::snprintf(listed, sizeof listed, "%s", at(name).c_str());
        defdwg_add(listed, 0);
    }
    ASSERT_STRNE(defdwg_entry(1), "");
    LockHolder gone(at("PLAN.LCK"), app->user_id, true);  // made by a run of this user that ended
    ASSERT_TRUE(gone.held());
    LockHolder other(at("SITE.LCK"), "ABC", true);  // another user's
    ASSERT_TRUE(other.held());
    std::ofstream(at(".PLAN.ZRD.kr-0123456789ab")) << "half a copy";
    std::ofstream(at(".PLAN.ZRD.kr-keep")) << "not a name of ours";
    // A drawing opened by a relative name is listed without a folder: its leftovers lie
    // in the current folder.
    make_drawing("REL.ZRD");
    char cwd[260];
    ASSERT_GT(GetCurrentDirectory(sizeof cwd, cwd), 0u);
    ASSERT_TRUE(SetCurrentDirectory(home_.c_str()));
    std::strcpy(listed, "REL.ZRD");
    defdwg_add(listed, 0);
    LockHolder relative(at("REL.LCK"), app->user_id, true);
    ASSERT_TRUE(relative.held());
    std::ofstream(at(".REL.ZRD.kr-0123456789ab")) << "half a copy";

    left_over_files_remove();
    EXPECT_FALSE(file_present(at("REL.LCK")));
    EXPECT_FALSE(file_present(at(".REL.ZRD.kr-0123456789ab")));
    SetCurrentDirectory(cwd);
    EXPECT_FALSE(file_present(tmp + "/^ZRS1.TST"));
    EXPECT_TRUE(file_present(tmp + "/^ZRS1.ABC"));
    EXPECT_TRUE(file_present(tmp + "/notes.TST"));
    EXPECT_TRUE(file_present(tmp + "/^UNDO2.TST"));
    EXPECT_FALSE(file_present(at("PLAN.LCK")));
    EXPECT_TRUE(file_present(at("SITE.LCK")));
    EXPECT_FALSE(file_present(at(".PLAN.ZRD.kr-0123456789ab")));
    EXPECT_TRUE(file_present(at(".PLAN.ZRD.kr-keep")));
}

}  // namespace
