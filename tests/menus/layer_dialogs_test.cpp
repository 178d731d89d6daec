// The layer dialogs run as the user runs them: the layer properties grid's sequence of
// calls (Cancel after Open puts the caller's tables back as they were at the first call; a
// first call that shows nothing keeps no backup for a later Cancel to restore), and the
// layer number dialog (a locked layer is refused as the active layer; the layer chosen
// becomes current, visible and selectable).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_frame_fixture.h"
#include "layer_setup.h"
#include "settings/layer_dialogs.h"
#include "core/layer_entry.h"

namespace {

class LayerGrid : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
        entries_.assign(kCount, layer_entry{});
        names_.assign(kCount * kLayerNameSize, 0);
        for (int n = 1; n < kCount; ++n) {
            entries_[n] = layer_entry{0, 0, 0, static_cast<int16_t>(n), -1, -1, 0, 1, 1, 0};
            std::snprintf(&names_[n * kLayerNameSize], kLayerNameSize, "L%d", n);
        }
    }
    int32_t call(int16_t flag, HWND parent) {
        return CDlgViewLayerSetup(header_, entries_.data(), names_.data(), flag, parent) & 0xFFFF;
    }
    static constexpr int kCount = 6;
    int16_t header_[4] = {kCount, 1, -1, kLayerNameSize};
    std::vector<layer_entry> entries_;
    std::vector<char> names_;
};

TEST_F(LayerGrid, CancelAfterOpenRestoresTheFirstCallsTables) {
    // Open hands back the edits (layer 2's weight) with the active layer unchanged.
    answers("dialog 103\n cell 1001 3 8 4\n cellclick 1001 4 2\n press 1008\nend\n");
    EXPECT_EQ(call(16, frame_), 906);
    EXPECT_EQ(entries_[2].weight, 4);
    EXPECT_EQ(header_[1], 1);
    // The caller reads a layer file into its tables; Cancel puts the first call's back.
    std::strcpy(&names_[3 * kLayerNameSize], "FROMFILE");
    answers("dialog 103\n expect cell 1001 4 1 FROMFILE\n press 2\nend\n");
    EXPECT_EQ(call(128, frame_), 2);
    EXPECT_EQ(entries_[2].weight, -1);
    EXPECT_STREQ(&names_[3 * kLayerNameSize], "L3");
}

TEST_F(LayerGrid, AFirstCallThatShowsNothingKeepsNoBackup) {
    EXPECT_EQ(call(16, HWND(0x7FFFFF)), 3);
    entries_[2].weight = 9;
    answers("dialog 103\n press 2\nend\n");
    EXPECT_EQ(call(128, frame_), 2);
    EXPECT_EQ(entries_[2].weight, 9);  // nothing stale was put back
}

TEST_F(LayerGrid, OkHandsBackNamesCutToTheirSlotAndTheActiveLayer) {
    answers("dialog 103\n"
            " cell 1001 3 1 ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
            " cell 1001 4 8 heavy\n"
            " answer ok \"Line Weight value is out of range, please reenteer\"\n"
            " cell 1001 4 1 x\n"
            " cell 1001 4 8 \"\"\n"
            " cellclick 1001 5 2\n"
            " expect cell 1001 5 2 \"*******\"\n"
            " press 1\n"
            "end\n");
    EXPECT_EQ(call(16, frame_), 1);
    EXPECT_STREQ(&names_[2 * kLayerNameSize], "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(entries_[3].weight, -1);
    EXPECT_EQ(header_[1], 4);
    EXPECT_STREQ(&names_[0], "");  // layer 0 untouched
}

TEST_F(LayerGrid, ExtrusionLengthsAreTakenAndNonsenseRefused) {
    answers("dialog 103\n"
            " cell 1001 3 11 5\n"
            " cell 1001 3 12 low\n"
            " answer ok \"Coordinate value is out of range, please reenteer\"\n"
            " press 1\n"
            " cell 1001 3 12 9\n"
            " press 1\n"
            "end\n");
    EXPECT_EQ(call(16, frame_), 1);
    EXPECT_GT(entries_[2].base, 0);
    EXPECT_GT(entries_[2].top, entries_[2].base);
}

TEST_F(LayerGrid, ALockedLayerIsNeverMadeActive) {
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
