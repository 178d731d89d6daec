// The drawing file reader: files laid out from the format's tables, round trips through
// the writer, and damaged files.
#include <algorithm>

#include "core/memory.h"
#include "core/number_entry.h"
#include "kro_constants.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "store/ref_records.h"
#include "store/store.h"
#include "zrd_fixture.h"

namespace {

// Tests the drawing file reader on files that are laid out in memory, often spoiled in one chosen
// place, and then read into a drawing of their own. An image is copied from the current drawing's
// settings and tables, changed by the test, written to the scratch folder and loaded. The checks
// then look at the result code, the message boxes and the drawing that has become current. A load
// replaces the current drawing, so an image built after it takes its settings from the drawing
// just read. Results are 0 for a file taken, -96 with pages left out, -99 refused, -98 not there.
class ZrdRead : public ZrdTest {
protected:
    // A file of the current drawing's settings and tables with these pages; the highest
    // page in use follows the pages given.
    zrd_image image(const std::vector<page_image>& pages) {
        // image_of_current copies the settings section straight out of the live record, so the
        // highest page has to be in the record while it runs: three pages given make it 2. The old
        // value goes back afterwards because the store is still using this record.
        const int32_t old = cur_settings->highest_page;
        cur_settings->highest_page = static_cast<int32_t>(pages.size()) - 1;
        zrd_image img = image_of_current(pages);
        cur_settings->highest_page = old;
        img.head_text = head_text("TEST", 1, 5, 2026, 9, 5, "TST");
        return img;
    }
    int read_image(const zrd_image& img, uint32_t window = 0x300) {
        const std::string path = at("IN.ZRD");
        write_file(path, img.build());
        // Boxes from earlier reads are dropped just before the load, so tests that count boxes or
        // expect none see those of this read alone.
        shown_boxes().clear();
        return load_new(path, window);
    }
    // A store that was read, whatever it held, still takes new objects.
    static void expect_store_usable() {
        const object_id id = add_line(9, 1, 2, 3, 4);
        EXPECT_GT(id, 0);
        object_header* r = nullptr;
        EXPECT_EQ(obj_get(id, &r), 0);
    }
};

// The data part of the KIND_LINESET records below. record_bytes puts it behind the 72-byte header
// and pads the whole to a multiple of 8.
bytes line_data() { return lineset_bytes({{100, 50, 0}}); }

// A version word is 13243546 plus the version, so 13245546 is version 2000 and 13245547 is 2001.
// The reader takes 2000 alone: 200 and 700 are refused here as well, although zrd_check_version
// can accept 200 when its range allows it.
TEST_F(ZrdRead, VersionWordsOtherThan2000AreRefused) {
    struct version_case {
        int32_t word;
        const char* what;
    } cases[] = {
        {13245547, "version 2001"},
        {13243546 + 700, "version 700: its head layout is not known here"},
        {13243546 + 200, "version 200"},
        {0, "no version"},
        {-1, "garbage"},
    };
    for (const version_case& c : cases) {
        // One page with code 0 and no bytes is the smallest image used here: highest page 0, an
        // empty page section, and an index of that one entry and the end mark.
        zrd_image img = image({{0, {}}});
        img.version_word = c.word;
        EXPECT_EQ(read_image(img), -99) << c.what;
        ASSERT_FALSE(shown_boxes().empty()) << c.what;
        EXPECT_EQ(shown_boxes().back(), "Drawing open error") << c.what;
        expect_store_usable();
    }
    // A file shorter than its head, and one that is not there.
    write_file(at("SHORT.ZRD"), bytes(300, ' '));
    // The text head takes 320 bytes, the version word 4 and the ten directory entries 80, 404 in
    // all, so a file of 300 bytes ends before its version word. A file that is not there has a
    // code of its own, -98.
    EXPECT_EQ(load_new(at("SHORT.ZRD"), 0x301), -99);
    EXPECT_EQ(load_new(at("MISSING.ZRD"), 0x302), -98);
}

TEST_F(ZrdRead, MakerMarkAndFileVersion) {
    zrd_image img = image({{0, {}}});
    EXPECT_EQ(read_image(img), 0);
    EXPECT_EQ(zrd_maker_mark(), 1);
    EXPECT_EQ(cur_krd->file_version, 2000);
    // Spoiling the first letter of the head text clears the mark but does not stop the load: the
    // result is still 0.
    img.head_text[0] = 'X';
    EXPECT_EQ(read_image(img, 0x301), 0);
    EXPECT_EQ(zrd_maker_mark(), 0);
}

// Bytes of the settings record past the settings section keep what the reading drawing
// had, except the texts, which come from the strings section.
TEST_F(ZrdRead, SettingsSectionShorterThanTheRecord) {
    str_copy_n(cur_settings->drawing_title, "From the file", 260);
    cur_settings->points_per_unit = 2540;
    // 2678 bytes is the settings section as image_of_current writes it, 2400 a shorter one. The
    // record is larger than both, so bytes are left over for the reader to leave alone.
    for (int size : {2678, 2400}) {
        zrd_image img = image({{0, {}}});
        img.sections[0].resize(static_cast<size_t>(size));
        const std::string path = at("SHORT.ZRD");
        write_file(path, img.build());
        ASSERT_NE(open_drawing(0x310), nullptr);
        auto* raw = reinterpret_cast<uint8_t*>(cur_settings);
        // The pattern fills what the section does not reach, so a byte the reader clears or
        // overwrites shows up against the copy taken below. It has to be set after open_drawing,
        // which is why load_new is not used here.
        std::memset(raw + size, 0x5A, kSettingsRecordSize - static_cast<size_t>(size));
        // The count lies at offset 2648: inside a section of 2678 bytes but past one of 2400. In
        // the second case the fill pattern would otherwise stay there as a reference count with no
        // references section to match, which the reader refuses.
        cur_settings->ref_count = 0;  // kept: the file brings no references
        const bytes before(raw, raw + kSettingsRecordSize);
        ASSERT_EQ(zrd_read(path.c_str(), 0), 0) << size;
        EXPECT_EQ(cur_settings->points_per_unit, 2540);
        EXPECT_STREQ(cur_settings->drawing_title, "From the file");
        // Marks each byte that belongs to a text slot. The strings section rewrites those slots,
        // so they may differ from the copy; the remaining bytes past the section may not.
        std::vector<bool> text(kSettingsRecordSize, false);
        for (const settings_string_slot& s : kSettingsStrings)
            for (int i = 0; i < s.size; ++i) text[s.offset + i] = true;
        int changed = 0;
        for (int i = size; i < kSettingsRecordSize; ++i)
            if (!text[i] && raw[i] != before[i]) ++changed;
        EXPECT_EQ(changed, 0) << size;
    }
}

TEST_F(ZrdRead, PageOfSizeZeroBetweenStoredPagesIsEmptied) {
    const bytes a = record_bytes(objid_make(1, 0), KIND_LINESET, 1, PAGE_LAYER, line_data());
    const bytes c = record_bytes(objid_make(2, 2), KIND_LINESET, 2, PAGE_LAYER, line_data());
    // An index code holds the layer in its upper half and the page kind in its lower half, so 2 <<
    // 16 is layer 2 with PAGE_LAYER. The second argument of objid_make is the page the record lies
    // on, here 0 and 2.
    zrd_image img = image({{1 << 16, a}, {0, {}}, {2 << 16, c}});
    ASSERT_EQ(read_image(img), 0);
    const page_entry* pe = &cur_krd->pages[1];
    EXPECT_EQ(pe->layer, 0);
    EXPECT_EQ(pe->kind, 0);
    EXPECT_EQ(pe->used, 0);
    EXPECT_EQ(cur_krd->pages[0].count, 1);
    EXPECT_EQ(cur_krd->pages[2].layer, 2);
    // The emptied page is what the next page of a new class takes.
    const object_id id = add_line(3, 0, 0, 10, 10);
    EXPECT_EQ(objid_page(id), 1);
}

TEST_F(ZrdRead, TruncatedLastRecordDropsItsPageOnly) {
    const bytes a = record_bytes(objid_make(1, 0), KIND_LINESET, 1, PAGE_LAYER, line_data());
    bytes b = record_bytes(objid_make(2, 1), KIND_NODE, 1, PAGE_LAYER);
    bytes last = record_bytes(objid_make(3, 1), KIND_NODE, 1, PAGE_LAYER);
    // Offset 50 is the record length. The page holds two records of 72 bytes, 144 in all; the
    // second starts at 72 and now claims 88, which would end at 160.
    put16(last, 50, 72 + 16);  // claims more than the page holds
    b.insert(b.end(), last.begin(), last.end());
    const bytes c = record_bytes(objid_make(4, 2), KIND_LINESET, 2, PAGE_LAYER, line_data());
    zrd_image img = image({{1 << 16, a}, {1 << 16, b}, {2 << 16, c}});
    ASSERT_EQ(read_image(img), -96);
    EXPECT_EQ(shown_boxes().back(), "Error, found bad data page(s), removing it!\nLeft out: page 1 (layer 1)");
    object_header* r = nullptr;
    EXPECT_EQ(obj_get(objid_make(1, 0), &r), 0);
    EXPECT_EQ(obj_get(objid_make(4, 2), &r), 0);
    // The first record of page 1 is sound in itself but goes with its page: a page is kept whole
    // or not at all.
    EXPECT_NE(obj_get(objid_make(2, 1), &r), 0);
    EXPECT_EQ(cur_krd->pages[1].used, 0);
    EXPECT_EQ(cur_krd->pages[1].kind, 0);
    expect_store_usable();
}

TEST_F(ZrdRead, SymbolReloadDropsSymbolPagesWithoutComplaint) {
    const bytes master = record_bytes(objid_make(1, 0), KIND_NODE, 1, PAGE_SYMBOLS);
    const bytes line = record_bytes(objid_make(2, 1), KIND_LINESET, 1, PAGE_LAYER, line_data());
    const bytes master3 = record_bytes(objid_make(3, 2), KIND_NODE_3D, 1, PAGE_SYMBOLS_3D);
    zrd_image img = image({{PAGE_SYMBOLS | (1 << 16), master}, {1 << 16, line}, {PAGE_SYMBOLS_3D | (1 << 16), master3}});
    const std::string path = at("RELOAD.ZRD");
    write_file(path, img.build());
    ASSERT_NE(open_drawing(0x320), nullptr);
    // The switch belongs to the drawing that reads, so it is set between open_drawing and
    // zrd_read. Both symbol kinds, PAGE_SYMBOLS and PAGE_SYMBOLS_3D, are then left out, and the
    // result stays 0 because this is not damage.
    cur_krd->symbol_reload = 1;
    shown_boxes().clear();
    EXPECT_EQ(zrd_read(path.c_str(), 0), 0);
    EXPECT_TRUE(shown_boxes().empty());
    EXPECT_EQ(cur_krd->pages[0].used, 0);
    EXPECT_EQ(cur_krd->pages[2].used, 0);
    EXPECT_EQ(cur_krd->pages[1].count, 1);
    // Without the switch the same file keeps them.
    EXPECT_EQ(load_new(path, 0x321), 0);
    EXPECT_EQ(cur_krd->pages[0].kind, PAGE_SYMBOLS);
    EXPECT_EQ(cur_krd->pages[2].count, 1);
}

// The ranges kept are 0 to 255 for colour, 0 to 15 for style and 0 to 127 for weight. A colour
// outside its range becomes 1, a style or weight becomes 0. Each value is judged by itself: in the
// last case the weight 128 is reset while colour 0 stays. A repair does not change the result
// code, which is 0.
TEST_F(ZrdRead, PenValuesOutOfRangeAreRepaired) {
    struct pen_case {
        int16_t colour, style, weight;
        int16_t want_colour, want_style, want_weight;
    } cases[] = {
        {300, 20, 200, 1, 0, 0},
        {-1, -1, -1, 1, 0, 0},
        {255, 15, 127, 255, 15, 127},
        {0, 0, 128, 0, 0, 0},
    };
    bytes page;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const bytes r = record_bytes(objid_make(static_cast<int>(i) + 1, 0), KIND_NODE, 1, PAGE_LAYER, {},
                                     cases[i].colour, cases[i].style, cases[i].weight);
        page.insert(page.end(), r.begin(), r.end());
    }
    ASSERT_EQ(read_image(image({{1 << 16, page}})), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        object_header* r = nullptr;
        ASSERT_EQ(obj_get(objid_make(static_cast<int>(i) + 1, 0), &r), 0);
        EXPECT_EQ(r->color, cases[i].want_colour) << i;
        EXPECT_EQ(r->style, cases[i].want_style) << i;
        EXPECT_EQ(r->weight, cases[i].want_weight) << i;
    }
}

// The display-form word: drawings saved by the units dialog of earlier versions hold the
// interface's values there (-985 decimal, -986 fractions). They are read as meant, and
// kept in the stored form (2, 1), so that a save writes that form again.
TEST_F(ZrdRead, DisplayFormWordIsReadInItsStoredForm) {
    struct form_case {
        int16_t word, stored;
        const char* shown;  // 923.5 inches
    } cases[] = {
        {2, 2, "923.50"}, {KRO_DECIMAL, 2, "923.50"}, {1, 1, "923-1/2"}, {KRO_FRACTIONAL, 1, "923-1/2"}, {0, 1, "923-1/2"},
    };
    for (const form_case& c : cases) {
        cur_settings->unit_type = 2;
        cur_settings->unit_display = 0;
        cur_settings->display_format = 1;
        cur_settings->display_precision = 2;
        cur_settings->display_denominator = 16;
        cur_settings->scaled_units = c.word;
        const zrd_image img = image({{0, {}}});
        // The image already holds the word under test, so the drawing it was copied from goes back
        // to the stored form for fractions.
        cur_settings->scaled_units = 1;
        ASSERT_EQ(read_image(img), 0) << c.word;
        EXPECT_EQ(cur_settings->scaled_units, c.stored) << c.word;
        char shown[80];
        // The length is 923 and a half units in the drawing's own points. With a denominator of 16
        // the half is 8/16, which is shown reduced as 1/2.
        format_length(923 * cur_settings->points_per_unit + cur_settings->points_per_unit / 2, shown);
        EXPECT_STREQ(shown, c.shown) << c.word;
    }
}

// Every kind of damage the reader must notice: the file is refused with message 8847,
// nothing is read outside the file or a buffer, and the store stays usable.
TEST_F(ZrdRead, DamagedFilesAreRefused) {
    const bytes line = record_bytes(objid_make(1, 0), KIND_LINESET, 1, PAGE_LAYER, line_data());
    // Each entry spoils a sound image in one way. Changes to a section's bytes are followed by the
    // directory, since build() chains offsets from the actual sizes; entries in forced change the
    // directory alone and leave the sections where they are.
    struct damage_case {
        const char* what;
        void (*spoil)(zrd_image&);
    } cases[] = {
        {"a section past the end of the file", [](zrd_image& i) { i.forced[9][0] = 1 << 30, i.forced[9][1] = 10; }},
        {"a section of negative size", [](zrd_image& i) { i.forced[7][1] = -4; }},
        {"a section running past the end", [](zrd_image& i) { i.forced[5][1] = 1 << 20; }},
        {"a settings section larger than the record", [](zrd_image& i) { i.sections[0].resize(8125); }},
        {"a page index of the wrong size", [](zrd_image& i) { add32(i.sections[6], 0), add32(i.sections[6], 0); }},
        {"a highest page out of range", [](zrd_image& i) { put32(i.sections[0], 2352, 5000); }},
        {"a negative highest page", [](zrd_image& i) { put32(i.sections[0], 2352, -1); }},
        {"references without a reference count", [](zrd_image& i) { i.sections[3] = bytes(60, 0); }},
        {"a reference count without references", [](zrd_image& i) { put16(i.sections[0], 2648, 2); }},
        {"a negative layer count", [](zrd_image& i) { put16(i.sections[1], 0, -5); }},
        {"a layer name size of 0", [](zrd_image& i) { put16(i.sections[1], 2, 0); }},
        {"more layers than the section holds", [](zrd_image& i) { put16(i.sections[1], 0, 300); }},
        {"a layer section of two bytes", [](zrd_image& i) { i.sections[1].resize(2); }},
        {"a colour section over 768 bytes", [](zrd_image& i) { i.sections[2].resize(800); }},
        {"a string offset outside its section", [](zrd_image& i) { put32(i.sections[4], 8, 100000); }},
        {"a string without its zero", [](zrd_image& i) { i.sections[4].back() = 'x'; }},
        {"no strings section", [](zrd_image& i) { i.sections[4].clear(); }},
        {"an application block longer than its section", [](zrd_image& i) {
             bytes block(20, 0);
             std::memcpy(block.data() + 4, "TOOL", 4);
             // The block's length stands at byte 16 and claims 1000 bytes, while the section holds
             // 20. The next case, with 12 bytes, ends before that field.
             put32(block, 16, 1000);
             i.sections[9] = block;
         }},
        {"an application block cut in its head", [](zrd_image& i) { i.sections[9] = bytes(12, 0); }},
    };
    for (const damage_case& c : cases) {
        zrd_image img = image({{1 << 16, line}});
        c.spoil(img);
        EXPECT_EQ(read_image(img), -99) << c.what;
        ASSERT_FALSE(shown_boxes().empty()) << c.what;
        EXPECT_EQ(shown_boxes().back(), "Drawing open error") << c.what;
        expect_store_usable();
        // Each case starts from a newly opened drawing, so nothing a refused read left behind
        // reaches the next image. One must be open again before the loop goes on, because image()
        // copies from the current drawing.
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
    }
}

// Pages that cannot be kept are dropped one by one and reported once.
TEST_F(ZrdRead, BadPagesAreDroppedAndTheRestKept) {
    const bytes good = record_bytes(objid_make(1, 0), KIND_LINESET, 1, PAGE_LAYER, line_data());
    bytes short_record = record_bytes(objid_make(2, 1), KIND_NODE, 1, PAGE_LAYER);
    put16(short_record, 50, 40);  // shorter than its own header
    bytes zero_length = record_bytes(objid_make(3, 2), KIND_NODE, 1, PAGE_LAYER);
    // A walk through the page that steps by the record length would never get past this record.
    put16(zero_length, 50, 0);
    bytes odd_length = record_bytes(objid_make(6, 6), KIND_NODE, 1, PAGE_LAYER, bytes(8, 0));
    put16(odd_length, 50, 77);  // not a multiple of 8: the record behind would lie askew
    // The first record is cut to 77 bytes and a second of 72 is placed right behind it, its length
    // written at 77 + 50. The lengths add up to the page's 149 bytes exactly, so the sum does not
    // give the damage away.
    odd_length.resize(77 + 72);
    odd_length[77 + 50] = 72;
    const bytes emptied_class = record_bytes(objid_make(4, 3), KIND_NODE, 0, PAGE_LAYER);
    const bytes odd_kind = record_bytes(objid_make(5, 4), KIND_NODE, 1, 777);
    // Page 0 is the sound one. Page 3 has bytes although its index code is 0, page 4 has a kind
    // the reader does not know, and page 5 names layer 2000, far past the layer table.
    zrd_image img = image({{1 << 16, good},
                           {1 << 16, short_record},
                           {1 << 16, zero_length},
                           {0, emptied_class},
                           {777 | (1 << 16), odd_kind},
                           {2000 << 16, good},
                           {1 << 16, odd_length}});
    ASSERT_EQ(read_image(img), -96);
    // Six pages are dropped, but one box lists them all, in page order and with the layer from the
    // page index.
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0],
              "Error, found bad data page(s), removing it!\nLeft out: page 1 (layer 1), page 2 (layer 1), "
              "page 3 (layer 0), page 4 (layer 1), page 5 (layer 2000), page 6 (layer 1)");
    EXPECT_EQ(cur_krd->pages[0].count, 1);
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(cur_krd->pages[p].used, 0) << p;
        EXPECT_EQ(cur_krd->pages[p].layer, 0) << p;
    }
    expect_store_usable();
}

TEST_F(ZrdRead, LayerTableGrowsAndTakesTheFilesNameSize) {
    zrd_image img = image({{0, {}}});
    bytes& layers = img.sections[1];
    const int n = 300, m = 24;
    // The section is a head of 4 bytes (layer count, name size), then 24 bytes for each layer,
    // then the names in slots of m bytes. With 300 layers the names start at 4 + 7200 = 7204, and
    // the name of layer 299 at 7204 + 299 * 24 = 14380.
    layers.assign(4 + 24 * n + n * m, 0);
    put16(layers, 0, n);
    put16(layers, 2, m);
    layer_entry e{};
    e.color = 9;
    e.visible = 1;
    std::memcpy(layers.data() + 4 + 24 * 299, &e, 24);
    const char* name = "A-VERY-LONG-LAYER-NAME1";  // 23 characters in a 24-byte slot
    std::memcpy(layers.data() + 4 + 24 * n + 299 * m, name, std::strlen(name));
    std::memcpy(layers.data() + 4 + 24 * n + 7 * m, "SEVEN", 5);
    ASSERT_EQ(read_image(img), 0);
    EXPECT_EQ(cur_krd->layer_count, 300);
    EXPECT_EQ(cur_krd->layer_name_size, 24);
    EXPECT_EQ(cur_krd->layers[299].color, 9);
    EXPECT_STREQ(cur_krd->layer_names[299], name);
    EXPECT_STREQ(cur_krd->layer_names[7], "SEVEN");
    // A save writes the names whole, and they read back the same.
    ASSERT_EQ(zrd_write(at("AGAIN.ZRD").c_str(), "AGAIN"), 0);
    EXPECT_EQ(load_new(at("AGAIN.ZRD"), 0x302), 0);
    EXPECT_EQ(cur_krd->layer_name_size, 24);
    EXPECT_STREQ(cur_krd->layer_names[299], name);
    // A table of fewer layers and shorter names leaves the rest as they were.
    ASSERT_NE(open_drawing(0x310), nullptr);
    zrd_image small = image({{0, {}}});
    small.sections[1].assign(4 + 24 * 2 + 2 * 10, 0);
    put16(small.sections[1], 0, 2);
    put16(small.sections[1], 2, 10);
    std::memcpy(small.sections[1].data() + 4 + 48 + 10, "ONE", 3);
    ASSERT_EQ(read_image(small, 0x311), 0);
    // Reading 2 layers with names of 10 bytes shrinks neither the table nor the name slots: the
    // count stays 256 and the size kLayerNameSize.
    EXPECT_EQ(cur_krd->layer_count, 256);
    EXPECT_EQ(cur_krd->layer_name_size, kLayerNameSize);
    EXPECT_STREQ(cur_krd->layer_names[1], "ONE");
    EXPECT_STREQ(cur_krd->layer_names[7], "Layer 7");
}

TEST_F(ZrdRead, AnEmptyLayerTableIsRepairedWithAMessage) {
    zrd_image img = image({{0, {}}});
    img.sections[1].assign(4, 0);
    // The name size has to be valid here, since a size of 0 gets the file refused. A count of 0 is
    // repaired from the defaults and the result is 0, whereas a negative count is refused.
    put16(img.sections[1], 2, kLayerNameSize);
    ASSERT_EQ(read_image(img), 0);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "The drawing's layer table holds no layers: the default layers are used.");
    EXPECT_EQ(cur_krd->layer_count, 256);
    EXPECT_STREQ(cur_krd->layer_names[7], "Layer 7");
    EXPECT_EQ(cur_krd->layers[7].visible, 1);
}

TEST_F(ZrdRead, AnIdCounterOutsideTheStoresLimitsIsRepaired) {
    bytes page = record_bytes(objid_make(1, 0), KIND_NODE, 1, PAGE_LAYER);
    const bytes second = record_bytes(objid_make(41, 0), KIND_NODE, 1, PAGE_LAYER);
    page.insert(page.end(), second.begin(), second.end());
    // Offset 2356 of the settings is the id counter. Values of 0 and below, and those above
    // kIdSeqLimit, are out of range.
    for (const int32_t counter : {0, -7, 2147483647, kIdSeqLimit + 1}) {
        zrd_image img = image({{1 << 16, page}});
        put32(img.sections[0], 2356, counter);
        ASSERT_EQ(read_image(img), 0) << counter;
        ASSERT_EQ(shown_boxes().size(), 1u) << counter;
        EXPECT_EQ(shown_boxes()[0], "The drawing's object id counter was out of range and has been set above its objects.");
        // The highest sequence number on the page is 41, so the counter becomes 42. It holds the
        // next number to give out, as the new node shows by getting 42 itself.
        EXPECT_EQ(cur_settings->id_counter, 42) << counter;
        EXPECT_EQ(objid_seq(add_node(2, 0, 0)), 42) << counter;
    }
    // The store's own limit is still a counter it takes.
    zrd_image img = image({{1 << 16, page}});
    put32(img.sections[0], 2356, kIdSeqLimit);
    ASSERT_EQ(read_image(img), 0);
    EXPECT_TRUE(shown_boxes().empty());
    EXPECT_EQ(cur_settings->id_counter, kIdSeqLimit);
}

// A damaged size in the page index costs that page alone: the pages behind it are found
// from the section's end, and the report names the page left out.
TEST_F(ZrdRead, ADamagedIndexSizeDropsOnlyItsPage) {
    const bytes a = record_bytes(objid_make(1, 0), KIND_LINESET, 1, PAGE_LAYER, line_data());
    const bytes b = record_bytes(objid_make(2, 1), KIND_LINESET, 2, PAGE_LAYER, line_data());
    bytes c = record_bytes(objid_make(3, 2), KIND_NODE, 3, PAGE_LAYER);
    const bytes c2 = record_bytes(objid_make(4, 2), KIND_NODE, 3, PAGE_LAYER);
    c.insert(c.end(), c2.begin(), c2.end());
    const bytes d = record_bytes(objid_make(5, 3), KIND_LINESET, 4, PAGE_LAYER, line_data());
    struct index_case {
        const char* what;
        int32_t size;
    } cases[] = {{"a negative size", -1000}, {"a size past a page's room", 1 << 20}, {"a size a little too large", 168}};
    for (const index_case& k : cases) {
        zrd_image img = image({{1 << 16, a}, {2 << 16, b}, {3 << 16, c}, {4 << 16, d}});
        // An index entry is 8 bytes, the code and then the size, so this is the size of page 1, at
        // byte 12. The true bytes of the page stay in the page section; only the claim about them
        // is wrong.
        put32(img.sections[6], 8 * 1 + 4, k.size);
        ASSERT_EQ(read_image(img), -96) << k.what;
        ASSERT_EQ(shown_boxes().size(), 1u) << k.what;
        EXPECT_EQ(shown_boxes()[0], "Error, found bad data page(s), removing it!\nLeft out: page 1 (layer 2)") << k.what;
        object_header* r = nullptr;
        for (const object_id kept : {objid_make(1, 0), objid_make(3, 2), objid_make(4, 2), objid_make(5, 3)})
            EXPECT_EQ(obj_get(kept, &r), 0) << k.what << " " << kept;
        EXPECT_NE(obj_get(objid_make(2, 1), &r), 0) << k.what;
        EXPECT_EQ(cur_krd->pages[1].used, 0);
        // A load that left pages out also leaves a note in the drawing, which lasts beyond the
        // message box.
        EXPECT_STRNE(cur_krd->damaged_file, "") << k.what;
        expect_store_usable();
    }
    // Two damaged sizes: the page between them cannot be placed and goes too.
    zrd_image img = image({{1 << 16, a}, {2 << 16, b}, {3 << 16, c}, {4 << 16, d}});
    put32(img.sections[6], 8 * 1 + 4, -1);
    // Page 0 is still found from the front of the section. The last page's own size is damaged, so
    // nothing can be placed from the end, and page 2, though sound, has no known start from either
    // side.
    put32(img.sections[6], 8 * 3 + 4, -1);
    ASSERT_EQ(read_image(img), -96);
    EXPECT_EQ(shown_boxes()[0],
              "Error, found bad data page(s), removing it!\nLeft out: page 1 (layer 2), page 2 (layer 3), page 3 (layer 4)");
    object_header* r = nullptr;
    EXPECT_EQ(obj_get(objid_make(1, 0), &r), 0);
    // A file read whole clears the note.
    ASSERT_EQ(read_image(image({{1 << 16, a}})), 0);
    EXPECT_STREQ(cur_krd->damaged_file, "");
}

// The version is the word less the base passed in, and both ends of the range count as inside: 200
// passes with a lowest of 200, 199 does not. The last case shows that even 2000 is refused when
// the caller asks for 2001 or higher.
TEST_F(ZrdRead, CheckVersion) {
    struct check_case {
        int32_t word;
        int lowest, highest, result;
        bool message;
    } cases[] = {
        {13245546, 200, 2000, 0, false},
        {13243546 + 200, 200, 2000, 0, false},
        {13245547, 200, 2000, -99, true},
        {13243546 + 199, 200, 2000, -99, true},
        {13245546, 2001, 3000, -99, true},
    };
    for (const check_case& c : cases) {
        zrd_image img = image({{0, {}}});
        img.version_word = c.word;
        const std::string path = at("CHECK.ZRD");
        write_file(path, img.build());
        shown_boxes().clear();
        EXPECT_EQ(zrd_check_version(path.c_str(), kZrdVersionBase, c.lowest, c.highest), c.result) << c.word;
        EXPECT_EQ(!shown_boxes().empty(), c.message) << c.word;
        if (c.message) {
            EXPECT_EQ(shown_boxes().back(), "Invalid drawing file version");
        }
    }
    shown_boxes().clear();
    // A file that is missing, or that ends before the version word at byte 320, gives the same -99
    // as a wrong version but shows no box, so the code alone does not tell a caller which it was.
    // zrd_read differs, with -98 for a missing file.
    EXPECT_EQ(zrd_check_version(at("NONE.ZRD").c_str(), kZrdVersionBase, 200, 2000), -99);
    write_file(at("TINY.ZRD"), bytes(100, 0));
    EXPECT_EQ(zrd_check_version(at("TINY.ZRD").c_str(), kZrdVersionBase, 200, 2000), -99);
    EXPECT_TRUE(shown_boxes().empty());
}

}  // namespace
