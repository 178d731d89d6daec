// The layer view commands over a table grown past 256 layers: all on, all off (the
// active layer stays shown and selectable).
#include "../store/drawing_fixture.h"
#include "core/settings_record.h"
#include "input/nested.h"
#include "shell/nested_commands.h"
#include "store/layer_file.h"

namespace {

using LayerView = DrawingTest;

TEST_F(LayerView, AllOnAndAllOffReachEveryLayerOfALargeTable) {
    ASSERT_TRUE(layer_tables_grow(cur_krd, 300, cur_krd->layer_names.stride));
    cur_settings->active_layer = 280;
    for (int16_t id : {664, 881}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(layer_view_command(id), 0);
        for (int l = 1; l < 300; ++l) {
            const int16_t want = l == 280 ? 1 : 0;
            ASSERT_EQ(cur_krd->layers[l].visible, want) << l;
            ASSERT_EQ(cur_krd->layers[l].selectable, want) << l;
        }
        ASSERT_EQ(layer_view_command(id == 664 ? 582 : 880), 0);
        for (int l = 1; l < 300; ++l) ASSERT_EQ(cur_krd->layers[l].visible + cur_krd->layers[l].selectable, 2) << l;
    }
    EXPECT_EQ(layer_view_command(590), -99);
}

}  // namespace
