// A drawing-less program with a frame window, the host's templates and script answers
// queued for the dialogs a test opens.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../settings/settings_fixture.h"
#include "core/app_record.h"

// Gives dialog tests a frame window to open over and turns script text into queued answers. The
// base set-up runs first, then the window class is registered, since the window is created from
// it; teardown goes the other way, because a class can't be unregistered while a window of it
// exists.
class DialogFrameTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TestDialogFrame";
        RegisterClass(&wc);
        frame_ = CreateWindow("TestDialogFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 800, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
        ASSERT_TRUE(frame_);
        app->frame_window = frame_;
        app->host_instance = HINSTANCE(GetModuleHandle(nullptr).v);
    }
    void TearDown() override {
        DestroyWindow(frame_);
        UnregisterClass("TestDialogFrame", HINSTANCE());
        app->frame_window = HWND();
        app->host_instance = HINSTANCE();
        SettingsTest::TearDown();
    }
    static void answers(const std::string& text) {
        std::vector<kr::ScriptCommand> commands;
        std::string error;
        // A failed assertion leaves only this function: the test itself runs on with nothing
        // queued.
        ASSERT_TRUE(kr::script_parse(text, &commands, &error)) << error;
        for (kr::ScriptCommand& c : commands) kr::script_queue_answer(c);
    }
    HWND frame_;
};
