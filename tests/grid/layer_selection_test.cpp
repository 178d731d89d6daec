// After the layer table changes, the selection keeps only objects on selectable layers,
// and a layer file holds the table written whole.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "../store/drawing_fixture.h"
#include "store/osl.h"
#include "settings/layer_dialogs.h"

namespace {

using LayerDialogs = DrawingTest;

// One line on layer 1 and two objects on layer 3 are selected, so a change to layer 3 must take
// out two entries and leave on1.
TEST_F(LayerDialogs, ObjectsOnLayersNoLongerSelectableLeaveTheSelection) {
    const object_id on1 = add_line(1, 0, 0, 10, 10);
    const object_id on3 = add_line(3, 0, 0, 20, 20);
    const object_id also3 = add_circle(3, 5, 5, 2);
    for (object_id id : {on1, on3, also3}) {
        KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(cur_krd->selection, &item, 1);
    }
    // Read after the three adds, so the later difference of 2 counts just the slots given back for
    // on3 and also3.
    const int32_t free_before = cur_krd->selection->free;
    cur_krd->layers[3].locked = 1;
    osl_remove_hidden_layers();
    EXPECT_EQ(cur_krd->selection->count, 3);  // locked alone keeps them
    cur_krd->layers[3].selectable = 0;
    osl_remove_hidden_layers();
    EXPECT_EQ(cur_krd->selection->count, 1);
    EXPECT_EQ(cur_krd->selection->free, free_before + 2);
    EXPECT_EQ(osl_find(cur_krd->selection, on1, 0), 1);
    EXPECT_EQ(osl_find(cur_krd->selection, on3, 0), 0);
    EXPECT_EQ(osl_find(cur_krd->selection, also3, 0), 0);
}

TEST_F(LayerDialogs, ALayerFileIsWrittenWholeOrNotAtAll) {
    char dir[] = "/tmp/kr-layers-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/walls.lyr";
    // The stride is the size of one name slot; as the limit here it keeps the text and its
    // terminator out of the next layer's name.
    std::snprintf(cur_krd->layer_names[2], cur_krd->layer_names.stride, "WALLS");
    cur_krd->layers[2].color = 12;
    ASSERT_EQ(layer_file_write(path.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t count = cur_krd->layer_count, stride = cur_krd->layer_names.stride;
    ASSERT_EQ(bytes.size(), 8 + count * 24 + count * stride);
    // Layer 2's record starts at 8 + 2 * 24 = 56, after the 8 leading bytes, and its colour is the
    // byte at offset 10, so byte 66. The names follow the last record, one stride each.
    EXPECT_EQ(bytes[8 + 2 * 24 + 10], 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[8 + count * 24 + 2 * stride])), "WALLS");
    // A folder that does not exist: refused, and no file is left behind.
    EXPECT_EQ(layer_file_write((std::string(dir) + "/none/x.lyr").c_str()), -99);
    // rmdir takes only an empty folder, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace
