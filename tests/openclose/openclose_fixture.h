// A drawing in a scratch folder (fixed clock, user id "TST", the test program standing in
// for the host), with answers queued from script lines and files saved by the writer.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../frame/frame_fixture.h"
#include "../zrd/zrd_fixture.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "shell/drawing_context.h"
#include "zrd/drawing_files.h"

// Answers written as script lines ("answer yes", "dialog PASSWORD ... end"), queued.
inline void queue_answers(const std::string& lines) {
    std::vector<kr::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(kr::script_parse(lines, &commands, &error)) << error;
    for (const kr::ScriptCommand& c : commands) kr::script_queue_answer(c);
}

// Another process that holds a drawing's lock file as the program does (open for
// writing, others may read), with the owner text of user `user`, until it is stopped;
// or, with `leave`, that makes the lock and ends without closing it.
class LockHolder {
public:
    LockHolder(const std::string& lock_path, const std::string& user, bool leave = false) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(stop_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(stop_[1]);
            HANDLE h = CreateFile(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, HANDLE());
            char text[16] = {};
            std::snprintf(text, sizeof text, "%s | %s", user.c_str(), user.c_str());
            DWORD n = 0;
            const bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, text, sizeof text, &n, nullptr);
            const char answer = ok ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(2);
            if (!leave) {
                char c;
                while (read(stop_[0], &c, 1) > 0) {
                }
            }
            _exit(0);  // the process ends holding the open: its lock goes with it
        }
        close(ready[1]);
        close(stop_[0]);
        char answer = 'n';
        held_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
        if (leave) stop();
    }
    ~LockHolder() { stop(); }
    bool held() const { return held_; }
    void stop() {
        if (stop_[1] >= 0) close(stop_[1]);
        stop_[1] = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int stop_[2] = {-1, -1};
    bool held_ = false;
};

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
    static void queue(const std::string& lines) { queue_answers(lines); }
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
