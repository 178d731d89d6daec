// A drawing in a scratch folder (fixed clock, user id "TST", the test program standing in
// for the host), with answers queued from script lines and files saved by the writer.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../zrd/zrd_fixture.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "store/drawing_files.h"

struct RunEnded {
    int status;
};
inline void throw_run_end(int status) { throw RunEnded{status}; }

class OpenCloseTest : public ZrdTest {
protected:
    void SetUp() override {
        // The shared buffers the frame makes at start-up (the head of an opened file is
        // read into one).
        if (app->io_buffer == nullptr) {
            ASSERT_EQ(app_alloc_buffers(), 1);
        }
        ZrdTest::SetUp();
        kr::run_set_end_handler(throw_run_end);
        kr::message_box_log_clear();
        app->host_instance = HINSTANCE(GetModuleHandle(nullptr).v);
    }
    void TearDown() override {
        EXPECT_EQ(kr::script_answers_queued(), 0u) << "answers left unused";
        kr::script_reset();
        kr::run_set_end_handler(nullptr);
        ZrdTest::TearDown();
    }
    // Queues the answers written as script lines ("answer yes", "dialog PASSWORD ... end").
    static void queue(const std::string& lines) {
        std::vector<kr::ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(kr::script_parse(lines, &commands, &error)) << error;
        for (const kr::ScriptCommand& c : commands) kr::script_queue_answer(c);
    }
    // The texts of the message boxes shown (the platform's; error boxes are in
    // shown_boxes()).
    static std::vector<std::string> box_texts() {
        std::vector<std::string> out;
        for (const kr::MessageBoxRecord& r : kr::message_box_log()) out.push_back(r.text);
        return out;
    }
    // Saves the current drawing with the writer to a scratch file (its head naming
    // `head_name`, else the file itself); its bytes.
    bytes save_plain(const std::string& name, const std::string& head_name = "") {
        const std::string path = at(name);
        EXPECT_EQ(zrd_write(path.c_str(), head_name.empty() ? name.c_str() : head_name.c_str()), 0);
        return file_bytes(path);
    }
};
