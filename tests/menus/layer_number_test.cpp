// The layer number dialog opened from the layer pane: a locked layer is refused as the
// active layer, and the layer chosen becomes current, visible and selectable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../settings/settings_fixture.h"
#include "frame/status_bar.h"
#include "kro_constants.h"
#include "settings/layer_dialogs.h"

namespace {

class LayerNumber : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TestLayerFrame";
        RegisterClass(&wc);
        frame_ = CreateWindow("TestLayerFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 800, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
        ASSERT_TRUE(frame_);
        app->frame_window = frame_;
        app->host_instance = HINSTANCE(GetModuleHandle(nullptr).v);
        ASSERT_NE(open_new_drawing(), nullptr);
    }
    void TearDown() override {
        DestroyWindow(frame_);
        UnregisterClass("TestLayerFrame", HINSTANCE());
        app->frame_window = HWND();
        app->host_instance = HINSTANCE();
        SettingsTest::TearDown();
    }
    // Queues the answers of a script text (a `dialog` block and its boxes).
    static void answers(const std::string& text) {
        std::vector<kr::ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(kr::script_parse(text, &commands, &error)) << error;
        for (kr::ScriptCommand& c : commands) kr::script_queue_answer(c);
    }
    HWND frame_;
};

TEST_F(LayerNumber, ALockedLayerIsNeverMadeActive) {
    cur_krd->layers[5].locked = 1;
    cur_krd->layers[7].visible = 0;
    cur_krd->layers[7].selectable = 0;
    // 5 is refused on OK (the dialog stays), 300 is out of range, then 7 is taken.
    answers("dialog LAYER_NUMBER\n"
            " set 90 5\n"
            " answer ok \"Layer is LOCKED and cannot be used\"\n"
            " press 1\n"
            " set 90 300\n"
            " answer ok \"Out of range\"\n"
            " press 1\n"
            " set 90 7\n"
            " press 1\n"
            "end\n");
    EXPECT_EQ(layer_number_dialog(0), 7);
    EXPECT_EQ(cur_settings->active_layer, 7);
    EXPECT_EQ(cur_krd->layers[7].visible, 1);
    EXPECT_EQ(cur_krd->layers[7].selectable, 1);
    // Switching a layer on or off may name a locked layer; the current one stays.
    answers("dialog LAYER_NUMBER\n set 90 5\n press 1\nend\n");
    EXPECT_EQ(layer_number_dialog(1), 5);
    EXPECT_EQ(cur_settings->active_layer, 7);
    // Cancel chooses nothing.
    answers("dialog LAYER_NUMBER\n press 2\nend\n");
    EXPECT_EQ(layer_number_dialog(0), -1);
}

}  // namespace
