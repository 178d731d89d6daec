// The reference table and its records in section 3 of a drawing file.
#include "core/memory.h"
#include "store/ref_records.h"
#include "aux_fixture.h"

namespace {

// Checks the table in memory first, then its records as bytes in a written file, and last how
// hand-made records are accepted or refused on loading.
class RefTable : public ZrdTest {};

TEST_F(RefTable, NewEntriesAndGrowth) {
    ASSERT_NE(cur_krd->ref_table, nullptr);  // made with the drawing
    EXPECT_EQ(cur_krd->ref_table_size, 8);
    EXPECT_EQ(cur_settings->ref_count, 0);
    // The last of the eight entries is checked, which shows that defaults are filled in to the end
    // of the table. After each ref_table_init the test goes through cur_krd->ref_table again and
    // no longer uses this reference.
    const ref_entry& e = cur_krd->ref_table[7];
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(e.scale, 1.0);
    EXPECT_EQ(e.ratio, 1.0);
    EXPECT_EQ(e.rotation, 0.0);
    EXPECT_EQ(e.number_layers, cur_krd->layer_count);
    EXPECT_EQ(e.layer_states[255], kRefLayerSelectable);
    EXPECT_EQ(e.window_left, e.window_right);
    EXPECT_EQ(e.file_name[0], '\0');
    // A mark in the first entry, to show that growing from 8 to 20 keeps what was there while
    // entry 19 gets the defaults.
    str_copy_n(cur_krd->ref_table[0].file_name, "KEPT.ZRD", kRefNameSize);
    ASSERT_EQ(ref_table_init(20), 0);
    EXPECT_EQ(cur_krd->ref_table_size, 20);
    EXPECT_STREQ(cur_krd->ref_table[0].file_name, "KEPT.ZRD");
    EXPECT_EQ(cur_krd->ref_table[19].layer_states[0], kRefLayerSelectable);
    ASSERT_EQ(ref_table_init(5), 0);  // never shrinks
    EXPECT_EQ(cur_krd->ref_table_size, 20);
    // Set to non-zero values first, so that the reset by -1 can be seen. Unlike growth, it also
    // drops the marked name and returns the table to 8 entries.
    cur_settings->ref_count = 3;
    cur_settings->ref_mode = 1;
    ASSERT_EQ(ref_table_init(-1), 0);
    EXPECT_EQ(cur_krd->ref_table_size, 8);
    EXPECT_EQ(cur_settings->ref_count, 0);
    EXPECT_EQ(cur_settings->ref_mode, 0);
    EXPECT_EQ(cur_krd->ref_table[0].file_name[0], '\0');
}

TEST_F(RefTable, RecordsAsSectionThreeLaysThemOut) {
    ASSERT_EQ(ref_table_init(2), 0);
    // The count decides how many records are written: two here, although the table has room for
    // more.
    cur_settings->ref_count = 2;
    ref_entry& a = cur_krd->ref_table[0];
    str_copy_n(a.file_name, "BASE.ZRD", kRefNameSize);
    a.number_layers = 3;
    a.layer_states[1] = kRefLayerShown;
    a.scale = 0.5;
    ref_entry& b = cur_krd->ref_table[1];
    b.number_layers = 2;
    str_copy_n(b.layer_file_name, "L.LYR", kRefNameSize);
    const std::string path = at("REFS.ZRD");
    ASSERT_EQ(zrd_write(path.c_str(), "REFS"), 0);
    const bytes file = file_bytes(path);
    // The file's section table holds pairs of offset and size, 8 bytes each, starting at byte 324.
    // The pair for section 3 is therefore at 348 and 352.
    const int32_t offset = get32(file, 324 + 8 * 3), size = get32(file, 324 + 8 * 3 + 4);
    // 60 bytes a record, the names with their zeros, two bytes a layer state.
    ASSERT_EQ(size, 60 + 9 + 2 * 3 + 60 + 6 + 2 * 2);
    EXPECT_EQ(std::memcmp(file.data() + offset, &a, 56), 0);
    // The two name lengths follow the 56 bytes copied from the entry. An empty name has length 0
    // and takes no bytes at all, not even its zero.
    int16_t words[2];
    std::memcpy(words, file.data() + offset + 56, 4);
    EXPECT_EQ(words[0], 9);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + offset + 60), "BASE.ZRD");
    int16_t state;
    // Skips the 60-byte head, the 9-byte name and the first state, and so lands on
    // layer_states[1], the one that was changed.
    std::memcpy(&state, file.data() + offset + 60 + 9 + 2, 2);
    EXPECT_EQ(state, kRefLayerShown);

    ASSERT_EQ(load_new(path, 0x800), 0);
    ASSERT_EQ(cur_settings->ref_count, 2);
    EXPECT_STREQ(cur_krd->ref_table[0].file_name, "BASE.ZRD");
    EXPECT_EQ(cur_krd->ref_table[0].scale, 0.5);
    EXPECT_EQ(cur_krd->ref_table[0].number_layers, 3);
    EXPECT_EQ(cur_krd->ref_table[0].layer_states[1], kRefLayerShown);
    EXPECT_STREQ(cur_krd->ref_table[1].layer_file_name, "L.LYR");
    EXPECT_EQ(cur_krd->ref_table[1].file_name[0], '\0');
}

// Names that do not fit their fields and layer states that run past the section make the
// file damaged; more layer states than the table made are taken whole.
TEST_F(RefTable, RecordsAreCheckedWhenRead) {
    const int16_t many = 600;
    struct ref_case {
        const char* what;
        int16_t name_length;
        int16_t layers;
        // At -2 the section ends one layer state too early, and at 4 it has bytes that no record
        // accounts for. Both must be refused: the records have to fill the section exactly.
        int extra;  // bytes added to or taken from the section
        int result;
    } cases[] = {
        {"fits", 5, 2, 0, 0},
        {"a name of 261 bytes", 261, 2, 0, -99},
        {"a negative name length", -3, 2, 0, -99},
        {"a negative layer count", 5, -1, 0, -99},
        {"states past the section", 5, 2, -2, -99},
        {"bytes left over", 5, 2, 4, -99},
        {"more layers than the drawing", 5, many, 0, 0},
    };
    for (const ref_case& c : cases) {
        bytes record(56, 0);
        put16(record, 52, 1);
        put16(record, 54, c.layers);
        // The two name lengths complete the 60-byte head. The second is 0, so the layer states
        // follow the first name directly.
        add16(record, c.name_length);
        add16(record, 0);
        const int name_bytes = c.name_length > 0 ? c.name_length : 0;
        // Every name ends in a zero, even the one of 261 bytes, so that its length alone is at
        // fault. A negative length adds no bytes.
        for (int i = 0; i < name_bytes; ++i) record.push_back(i + 1 < name_bytes ? 'N' : 0);
        for (int i = 0; i < (c.layers > 0 ? c.layers : 0); ++i) add16(record, 1);
        if (c.extra > 0) record.resize(record.size() + static_cast<size_t>(c.extra), 0);
        if (c.extra < 0) record.resize(record.size() - static_cast<size_t>(-c.extra));
        zrd_image img = image_of_current({{0, {}}});
        put16(img.sections[0], 2648, 1);
        img.sections[3] = record;
        img.head_text = head_text("R", 1, 5, 2026, 9, 5, "TST");
        write_file(at("R.ZRD"), img.build());
        EXPECT_EQ(load_new(at("R.ZRD"), 0x810), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(cur_krd->ref_table[0].number_layers, c.layers) << c.what;
            // The last state is read, index 599 in the long case, to show that all of them arrived
            // and were not cut to the size the table started with.
            EXPECT_EQ(cur_krd->ref_table[0].layer_states[c.layers - 1], 1) << c.what;
        }
        // A refused load may not decide what the next case starts from. Everything is closed and a
        // new drawing opened, which image_of_current then uses as its base.
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
    }
}

}  // namespace
