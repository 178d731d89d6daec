// Layer files: the current layout written and read back, every older layout read from
// small files written here, the tables grown for larger files, and files refused.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "drawing_fixture.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "lumerk.h"
#include "store/layer_file.h"

namespace {

// Low byte first. The masks keep the two's complement bits, so -1 becomes FF FF.
void le16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void le32(std::string& s, int32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, (v >> 16) & 0xFFFF);
}

// One layer of an older layout: colour, visibility, selectability, elevations, name.
struct OldLayer {
    // The colour is also the one field whose width matters to the reader, since it can pass 127.
    int colour, visible, selectable, base, top;
    std::string name;
};
// Visible and selectable are always opposite and the elevations differ by 5, so a reader that
// swaps two fields is caught. Colours run from 1 to 200, past what a signed byte holds.
OldLayer old_layer(int n) { return {n % 200 + 1, n % 2, (n + 1) % 2, n * 10, n * 10 + 5, "L" + std::to_string(n)}; }

// An older layout file of `layers` records (a whole file has 255).
std::string old_file(int version, int layers) {
    std::string s;
    le32(s, version);
    // Numbering starts at 1, as these layouts have no layer 0. They store no count either, so a
    // file with fewer records is simply a cut one.
    for (int n = 1; n <= layers; ++n) {
        const OldLayer l = old_layer(n);
        // The fields come in the same order in all three layouts, but the fixed part differs: 4
        // bytes below version 300, 14 bytes up to 400 and 16 bytes above that.
        if (version < 300) {
            s += {static_cast<char>(l.colour), static_cast<char>(l.name.size()), static_cast<char>(l.visible),
                  static_cast<char>(l.selectable)};
        } else if (version <= 400) {
            // The filler bytes here and after the elevations are not zero, so a reader that takes
            // one for data gets visibly wrong values.
            s += {static_cast<char>(l.colour), static_cast<char>(l.name.size()), static_cast<char>(l.visible),
                  static_cast<char>(l.selectable), 'x'};
            le32(s, l.base);
            le32(s, l.top);
            s += 'x';
        } else {
            le16(s, l.colour);
            le16(s, static_cast<int>(l.name.size()));
            le16(s, l.visible);
            le16(s, l.selectable);
            le32(s, l.base);
            le32(s, l.top);
        }
        // No terminating zero is written; the length in the fixed part is all that marks the end
        // of the name.
        s += l.name;
    }
    return s;
}

// A current layout file of `count` layers with names of `name_size` bytes.
std::string current_file(int count, int name_size) {
    std::string s;
    le32(s, 2000);
    le16(s, count);
    le16(s, name_size);
    // All entries come first, 24 bytes each (two 32-bit and eight 16-bit values), and the names
    // follow as one block of equal slots.
    for (int n = 0; n < count; ++n) {
        le32(s, n * 100);
        le32(s, n * 100 + 50);
        // The second, third and fourth values are the colour, style and weight. Their different
        // cycles let a test tell them apart.
        for (int v : {0, n % 250 + 1, n % 3, n % 4, 0, 1, 1, 0}) le16(s, v);
    }
    for (int n = 0; n < count; ++n) {
        std::string name = "layer " + std::to_string(n);
        // Pads with zeros or cuts to the slot size. A name that fills its slot has no terminating
        // zero in the file.
        name.resize(static_cast<size_t>(name_size), '\0');
        s += name;
    }
    return s;
}

class LayerFileTest : public DrawingTest {
protected:
    std::string dir;
    void SetUp() override {
        // The base fixture goes first, since the lines below use its app record.
        DrawingTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/layer_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        app->layer_file[0] = '\0';
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        DrawingTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& data) const {
        const std::string p = dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the data is in the file
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << data;
        return p;
    }
    static std::string name_of(int n) { return cur_krd->layer_names[n]; }
};

TEST_F(LayerFileTest, SavedTablesReadBackWhole) {
    krd* d = cur_krd;
    for (int n = 0; n < d->layer_count; ++n) {
        // Negative elevations, styles and weights are included so that a lost sign shows up after
        // reading back.
        d->layers[n] = layer_entry{n, -n, 0, static_cast<int16_t>(n % 256), static_cast<int16_t>(n % 3 - 1),
                                   static_cast<int16_t>(n % 5 - 1), static_cast<int16_t>(n % 2), 1, 0, 0};
        // Even the shortest name, "name 0 of sixteen", has 17 characters, so in a slot of 17 bytes
        // each name is cut to 16 plus the terminating zero.
        std::snprintf(d->layer_names[n], static_cast<size_t>(d->layer_names.stride), "name %d of sixteen", n);
    }
    const std::vector<layer_entry> entries(d->layers, d->layers + d->layer_count);
    const std::string file = dir + "/saved.lyr";
    ASSERT_EQ(layer_file_write(file.c_str()), 0);
    EXPECT_EQ(std::string(app->layer_file), file);
    EXPECT_EQ(std::filesystem::file_size(file), 8u + 256u * 24u + 256u * 17u);

    // The tables are emptied so that matching values afterwards can only have come from the file.
    for (int n = 0; n < d->layer_count; ++n) {
        d->layers[n] = layer_entry{};
        d->layer_names[n][0] = '\0';
    }
    app->layer_file[0] = '\0';
    ASSERT_EQ(layer_file_read(file.c_str()), 0);
    EXPECT_EQ(std::string(app->layer_file), file);
    for (int n = 0; n < d->layer_count; ++n) {
        ASSERT_EQ(std::memcmp(&d->layers[n], &entries[n], sizeof(layer_entry)), 0) << n;
        EXPECT_EQ(name_of(n), ("name " + std::to_string(n) + " of sixteen").substr(0, 16)) << n;
    }
    EXPECT_TRUE(shown_boxes().empty());

    // A file that cannot be written is not made and says nothing.
    EXPECT_EQ(layer_file_write((dir + "/no/such/folder.lyr").c_str()), -99);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(LayerFileTest, EveryOlderLayoutIsRead) {
    for (int version : {1, 250, 299, 300, 350, 400, 500, 600, 700}) {
        SCOPED_TRACE(version);
        krd* d = cur_krd;
        // Every field gets a nonzero value, so a field the reader fails to set cannot pass for a
        // default.
        for (int n = 0; n < d->layer_count; ++n) d->layers[n] = layer_entry{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        cur_settings->active_layer = 3;
        // Reset so that the check after the read shows the colour being taken from the active
        // layer, 3, whose colour is 3 + 1 = 4.
        cur_settings->current_color = 0;
        ASSERT_EQ(layer_file_read(write("old.lyr", old_file(version, 255)).c_str()), 0);
        EXPECT_EQ(d->layer_count, 256);
        EXPECT_EQ(d->layer_names.stride, 17);
        // Layer 127 has colour 128, which becomes -128 when kept in a signed byte. Layer 255 is
        // the last one, with colour 255 % 200 + 1 = 56.
        for (int n : {1, 2, 127, 255}) {
            const OldLayer l = old_layer(n);
            const layer_entry& e = d->layers[n];
            // The 300-400 layout keeps its colour in a signed byte.
            EXPECT_EQ(e.color, version >= 300 && version <= 400 ? static_cast<int8_t>(l.colour) : l.colour) << n;
            EXPECT_EQ(e.visible, l.visible) << n;
            EXPECT_EQ(e.selectable, l.selectable) << n;
            EXPECT_EQ(e.base, version < 300 ? 0 : l.base) << n;
            EXPECT_EQ(e.top, version < 300 ? 0 : l.top) << n;
            // The older layouts carry no style or weight, so both become -1 instead of keeping
            // what the table held.
            EXPECT_EQ(e.style, -1);
            EXPECT_EQ(e.weight, -1);
            EXPECT_EQ(e.reserved0, 0);
            EXPECT_EQ(e.locked, 0);
            EXPECT_EQ(name_of(n), l.name);
        }
        EXPECT_EQ(d->layers[0].color, 4);  // layer 0 is not in the older layouts
        EXPECT_EQ(cur_settings->current_color, old_layer(3).colour);  // a colour below 128
    }
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(LayerFileTest, LargerFilesGrowTheTablesAndEachNameKeepsItsSlot) {
    krd* d = cur_krd;
    std::snprintf(d->layer_names[200], 17, "kept");
    cur_settings->active_layer = 2;
    // Both limits are passed at once: 300 layers against 256, and names of 24 bytes against slots
    // of 17.
    ASSERT_EQ(layer_file_read(write("big.lyr", current_file(300, 24)).c_str()), 0);
    EXPECT_EQ(d->layer_count, 300);
    EXPECT_EQ(d->layer_names.stride, 24);
    EXPECT_EQ(d->layer_name_size, 24);
    // Layers 255 and 256 lie on either side of the old table's end.
    for (int n : {0, 1, 17, 255, 256, 299}) {
        EXPECT_EQ(name_of(n), "layer " + std::to_string(n));
        EXPECT_EQ(d->layers[n].base, n * 100);
        EXPECT_EQ(d->layers[n].color, n % 250 + 1);
    }
    // Taken from the active layer, 2, by the formulas in current_file: 2 % 250 + 1 = 3, 2 % 3 = 2
    // and 2 % 4 = 2.
    EXPECT_EQ(cur_settings->current_color, 3);
    EXPECT_EQ(cur_settings->current_style, 2);
    EXPECT_EQ(cur_settings->current_weight, 2);

    // A smaller file replaces only its own layers; its shorter names fit the slots.
    ASSERT_EQ(layer_file_read(write("small.lyr", current_file(10, 8)).c_str()), 0);
    EXPECT_EQ(d->layer_count, 300);
    EXPECT_EQ(d->layer_names.stride, 24);
    EXPECT_EQ(name_of(9), "layer 9");
    EXPECT_EQ(name_of(299), "layer 299");

    // Names filling their whole slot in the file are ended within the table's slot.
    std::string full = current_file(2, 30);
    // The last 60 bytes are the two 30-byte name slots, so neither name has a terminating zero.
    std::fill(full.end() - 60, full.end(), 'n');
    ASSERT_EQ(layer_file_read(write("full.lyr", full).c_str()), 0);
    EXPECT_EQ(d->layer_names.stride, 30);
    EXPECT_EQ(name_of(1), std::string(29, 'n'));
    // This name is not in the file. Growing the slots from 24 to 30 bytes moves its start from
    // byte 48 to byte 60, so it must be carried over.
    EXPECT_EQ(name_of(2), "layer 2");
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(LayerFileTest, BadFilesAreRefused) {
    krd* d = cur_krd;
    // One byte is missing, from the last name only, and even so no layer may be changed.
    std::string cut = current_file(300, 24);
    cut.resize(cut.size() - 1);
    struct Case {
        const char* name;
        std::string file;
        int message;
        int layers_set;  // layers 1.. that the older layouts set before failing
    };
    const std::vector<Case> cases = {
        {"version 450", old_file(450, 255), 3191, 0},
        {"version 1000", old_file(1000, 255), 3191, 0},
        {"version 2001", current_file(2, 17).replace(0, 2, "\xD1\x07"), 3191, 0},
        {"a negative version", old_file(-1, 255), 3191, 0},
        // A current file whose version word was zeroed: not read as the oldest layout,
        // which would empty every name.
        {"a version word of 0", current_file(255, 17).replace(0, 4, std::string(4, '\0')), 3191, 0},
        {"version 0", old_file(0, 255), 3191, 0},
        {"only a part of a version", "\xD0\x07", 3190, 0},
        {"version 250 cut after ten layers", old_file(250, 10), 3190, 10},
        {"version 600 cut in a name", old_file(600, 20).substr(0, old_file(600, 20).size() - 1), 3190, 20},
        {"a current file cut short", cut, 3190, 0},
        {"no layers", current_file(0, 17), 3190, 0},
        {"names of no bytes", current_file(3, 0), 3190, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The older files that fail part way set colours 2 to 21 at most, so 77 marks a layer that
        // was not touched.
        for (int n = 0; n < d->layer_count; ++n) d->layers[n].color = 77;
        shown_boxes().clear();
        EXPECT_EQ(layer_file_read(write("bad.lyr", c.file).c_str()), -99);
        ASSERT_EQ(shown_boxes().size(), 1u);
        EXPECT_EQ(shown_boxes()[0], get_string(c.message));
        EXPECT_EQ(d->layer_count, 256);  // never grown for a file that is not read
        // Both ways are checked: layers up to layers_set must have changed and the rest must not.
        // Layer 20 of the version 600 file counts as set although its name is cut.
        for (int n = 1; n < 256; ++n) ASSERT_EQ(d->layers[n].color != 77, n <= c.layers_set) << n;
        EXPECT_EQ(app->layer_file[0], '\0');
    }
    shown_boxes().clear();
    // A missing file fails without a message, unlike a damaged one.
    EXPECT_EQ(layer_file_read((dir + "/missing.lyr").c_str()), -99);
    EXPECT_TRUE(shown_boxes().empty());
}

}  // namespace
