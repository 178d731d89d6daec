// A drawing with undo and redo logs in a scratch work folder, and the probes the undo
// tests read: the error boxes, the message pane, the beeps.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "views/view_api.h"
#include "kro_records.h"
#include "store/osl.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "core/app_record.h"
#include "core/memory.h"
#include "kr/driver.h"
#include "kr/transcript.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/record_read.h"
#include "store/undo.h"
#include "store/undo_internal.h"

// A line logged as created, as the builders do.
inline object_id create_line(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const object_id id = add_line(layer, x1, y1, x2, y2);
    undo_log_create(id);
    return id;
}

// Each test starts with drawing 0x100 current, both of its logs open and the box, message and
// transcript probes emptied, so a test can count boxes from zero.
class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kr-undo-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern must be a writable array. The folder
        // it makes is unique, so runs side by side do not share log files.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("KORVELIN_HOME", (dir_ + "/home").c_str(), 1);
        work_ = dir_ + "/work";
        ASSERT_EQ(mkdir(work_.c_str(), 0700), 0);
        close_all_drawings();
        records_templates_reset();
        undo_state_reset_for_apply();
        walk_filter_all(0);
        app->display_order = DISPLAY_ORDER_PAGES;
        app->mode_3d = 0;
        app->macro_window_request = 0;
        // The switches, work folder and user id must be set before open_drawing, because the logs
        // open with the drawing and take their folder and file extension from these fields.
        app->undo_switch = 1;
        app->redo_switch = 1;
        str_copy_n(app->work_folder, work_.c_str(), sizeof app->work_folder);
        str_copy_n(app->user_id, "ABC", sizeof app->user_id);
        ASSERT_NE(open_drawing(0x100), nullptr);
        // Texts are measured with the stroke fonts: only CAD.FNT exists in the program folder.
        for (char* name : cur_settings->font_names) str_copy_n(name, "CAD.FNT", kPathSize);
        ASSERT_NE(cur_krd->undo, nullptr);
        ASSERT_NE(cur_krd->redo, nullptr);
        shown_boxes().clear();
        kr::message_box_log_clear();
        kr::transcript_reset();
    }
    void TearDown() override {
        // Drawings are closed first, while the switches and the work folder still stand, since
        // closing deletes their log files. The app record outlives the test, so its fields are
        // cleared for the next one.
        close_all_drawings();
        undo_state_reset_for_apply();
        app->undo_switch = 0;
        app->redo_switch = 0;
        app->work_folder[0] = '\0';
        app->user_id[0] = '\0';
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Reads cur_krd at each call, so after a test opens a second drawing this means the log of
    // that one.
    static undo_log* undo_buf() { return cur_krd->undo; }
    static undo_log* redo_buf() { return cur_krd->redo; }
    static std::string pane() { return kr::transcript_pane_text(9901); }
    static std::string msg(int id) { return get_string(id); }
    // The number of boxes whose text starts with the message.
    static int boxes_with(int message) {
        // Only the start is compared, because a box can join several messages with line breaks.
        const std::string text = get_string(message);
        int n = 0;
        for (const std::string& b : shown_boxes())
            if (b.compare(0, text.size(), text) == 0) ++n;
        return n;
    }
    static object_header* rec(object_id id) { return record_of(id); }
    // A copy of the record, bytecn bytes from its header on, which stays valid when the record
    // later changes or goes. An id without a record gives an empty vector.
    static std::vector<uint8_t> bytes_of(object_id id) {
        object_header* h = record_of(id);
        if (h == nullptr) return {};
        const auto* p = reinterpret_cast<const uint8_t*>(h);
        return std::vector<uint8_t>(p, p + h->bytecn);
    }

    std::string dir_, work_;
};
