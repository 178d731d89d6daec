// The settings and strings sections, checked against byte layouts built here from the
// drawing file's description, not from the writer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/settings_io.h"

namespace {

// Checks the reading and writing of two parts of a settings record: section 0, whose numbers sit
// at fixed byte positions, and section 4, a table of text offsets followed by the texts. le and
// put convert between numbers and little-endian bytes without the code under test. The table from
// fields drives the first test, which writes and reads one entry at a time. slot_offset and
// slot_size locate the texts inside settings_record itself, and the strings test assembles its
// expected bytes from there. Input of a wrong size or with broken offsets must return -96.
uint64_t le(const uint8_t* p, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

// Stores the low width bytes of v, least significant first, over bytes that already exist. b is
// not grown, so at + width must not exceed its size.
void put(std::vector<uint8_t>& b, size_t at, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// set must store the number whose bytes are value, and get must return that same bit pattern,
// because the test compares both with the section's bytes.
struct Field {
    const char* name;
    int offset;
    int width;
    uint64_t value;  // as stored: the bytes of the value
    std::function<void(settings_record&)> set;
    std::function<uint64_t(const settings_record&)> get;
};

// Gives the eight bytes of a double as an integer, so doubles fit Field::value and compare bit for
// bit. A cast would convert the number instead and turn 0.25 into 0.
uint64_t bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

// The getters cast to the unsigned type of the field's own width before widening to 64 bits.
// Without that, the extent -100 would sign-extend to 0xFFFFFFFFFFFFFF9C and not equal the four
// stored bytes 0xFFFFFF9C.
std::vector<Field> fields() {
    // Offsets written as sums show the array step: the 3D grids start at 1464 and take 40 bytes
    // each, so grids3d[1] starts at 1504 and its spacing.z, 20 bytes in, lies at 1524. A new entry
    // needs a value other than zero, since zero would also match a field that was not written.
    return {
        {"truetype int32 12", 12, 4, 0x11223344, [](settings_record& s) { s.truetype_long[3] = 0x11223344; },
         [](const settings_record& s) { return uint32_t(s.truetype_long[3]); }},
        {"truetype int16 26", 26, 2, 0xFFFE, [](settings_record& s) { s.truetype_short[5] = -2; },
         [](const settings_record& s) { return uint16_t(s.truetype_short[5]); }},
        {"grid preset 9 y", 460, 4, 777, [](settings_record& s) { s.grid2d_presets[9][1] = 777; },
         [](const settings_record& s) { return uint32_t(s.grid2d_presets[9][1]); }},
        {"shade int16 500", 500, 2, 9, [](settings_record& s) { s.shade_short[6] = 9; },
         [](const settings_record& s) { return uint16_t(s.shade_short[6]); }},
        {"active 3D grid axis", 1464 + 400 + 36, 2, 2, [](settings_record& s) { s.grids3d[10].minor_axis = 2; },
         [](const settings_record& s) { return uint16_t(s.grids3d[10].minor_axis); }},
        {"3D grid 2 spacing z", 1464 + 40 + 20, 4, 250, [](settings_record& s) { s.grids3d[1].spacing.z = 250; },
         [](const settings_record& s) { return uint32_t(s.grids3d[1].spacing.z); }},
        {"drawing scale", 2064, 8, bits(48.0), [](settings_record& s) { s.drawing_scale = 48.0; },
         [](const settings_record& s) { return bits(s.drawing_scale); }},
        {"default weight", 2080, 8, bits(0.25), [](settings_record& s) { s.default_weight = 0.25; },
         [](const settings_record& s) { return bits(s.default_weight); }},
        {"text height", 2120, 4, 300, [](settings_record& s) { s.text_height = 300; },
         [](const settings_record& s) { return uint32_t(s.text_height); }},
        {"drawing extents y2", 2200, 4, 0xFFFFFF9C, [](settings_record& s) { s.extents[3] = -100; },
         [](const settings_record& s) { return uint32_t(s.extents[3]); }},
        {"points per unit", 2212, 4, 1024, [](settings_record& s) { s.points_per_unit = 1024; },
         [](const settings_record& s) { return uint32_t(s.points_per_unit); }},
        {"open time", 2344, 4, 29460060, [](settings_record& s) { s.open_time = 29460060; },
         [](const settings_record& s) { return uint32_t(s.open_time); }},
        {"highest page", 2352, 4, 4291, [](settings_record& s) { s.highest_page = 4291; },
         [](const settings_record& s) { return uint32_t(s.highest_page); }},
        {"id counter", 2356, 4, 999900, [](settings_record& s) { s.id_counter = 999900; },
         [](const settings_record& s) { return uint32_t(s.id_counter); }},
        {"active layer", 2392, 2, 255, [](settings_record& s) { s.active_layer = 255; },
         [](const settings_record& s) { return uint16_t(s.active_layer); }},
        {"grid lock", 2416, 2, 1, [](settings_record& s) { s.grid_lock = 1; },
         [](const settings_record& s) { return uint16_t(s.grid_lock); }},
        {"unit type", 2426, 2, 6, [](settings_record& s) { s.unit_type = 6; },
         [](const settings_record& s) { return uint16_t(s.unit_type); }},
        {"symbol folder 16 search", 2466, 2, 1, [](settings_record& s) { s.symbol_folder_search[15] = 1; },
         [](const settings_record& s) { return uint16_t(s.symbol_folder_search[15]); }},
        {"macro folder 8 search", 2516, 2, 1, [](settings_record& s) { s.macro_folder_search[7] = 1; },
         [](const settings_record& s) { return uint16_t(s.macro_folder_search[7]); }},
        {"current colour", 2580, 2, 200, [](settings_record& s) { s.current_color = 200; },
         [](const settings_record& s) { return uint16_t(s.current_color); }},
        {"key length", 2600, 2, 12, [](settings_record& s) { s.db_key_length = 12; },
         [](const settings_record& s) { return uint16_t(s.db_key_length); }},
        {"track mode", 2640, 2, 0xFFFF, [](settings_record& s) { s.track_mode = -1; },
         [](const settings_record& s) { return uint16_t(s.track_mode); }},
        {"reference count", 2648, 2, 3, [](settings_record& s) { s.ref_count = 3; },
         [](const settings_record& s) { return uint16_t(s.ref_count); }},
        {"attribute display", 2670, 2, 1, [](settings_record& s) { s.attribute_display = 1; },
         [](const settings_record& s) { return uint16_t(s.attribute_display); }},
    };
}

// String k's slot in the record, from the strings section's description.
int slot_offset(int k) {
    // Slots 0 to 11 end at 2692 + 12 * 260 = 5812, while slot 12 starts at 6332, so the 520 bytes
    // between belong to no string.
    if (k <= 11) return 2692 + 260 * k;
    if (k == 12) return 6332;
    // From slot 12 on the slots touch: 6332 + 256 = 6588, sixteen slots of 32 bytes reach 7100,
    // and the 64-byte slots run from there to 7868, the end of slot 40.
    if (k <= 28) return 6588 + 32 * (k - 13);
    if (k == 29) return 7100;
    if (k <= 36) return 7164 + 64 * (k - 30);
    return 7612 + 64 * (k - 37);
}
// The size includes the terminating zero. The limits must agree with those in slot_offset, or a
// text would be measured into its neighbour.
int slot_size(int k) { return k <= 11 ? 260 : k == 12 ? 256 : k <= 28 ? 32 : 64; }

}  // namespace

// Writing and reading are checked against separate buffers: a writer and reader sharing one wrong
// offset would agree with each other but fail here.
TEST(SettingsSection, FieldsLieWhereTheFileHasThem) {
    for (const Field& f : fields()) {
        SCOPED_TRACE(f.name);
        settings_record rec{};
        f.set(rec);
        // The 0xEE filler tells a byte that the writer set to zero from one it left alone.
        std::vector<uint8_t> out(kSettingsSection0Size, 0xEE);
        settings_section0_write(&rec, out.data());
        EXPECT_EQ(le(out.data() + f.offset, f.width), f.value);
        // Every other byte of the section is zero.
        for (int i = 0; i < kSettingsSection0Size; ++i) {
            if (i < f.offset || i >= f.offset + f.width) {
                // A failed ASSERT ends the whole test at the first stray byte, so later fields are
                // not checked in that run.
                ASSERT_EQ(out[i], 0) << "byte " << i;
            }
        }

        std::vector<uint8_t> in(kSettingsSection0Size, 0);
        put(in, f.offset, f.value, f.width);
        settings_record read{};
        ASSERT_EQ(settings_section0_read(&read, in.data(), in.size()), 0);
        EXPECT_EQ(f.get(read), f.value);
    }
}

TEST(SettingsSection, UnnamedBytesTravelAndTheTextsStayOut) {
    std::vector<uint8_t> in(kSettingsSection0Size);
    // The step 7 is odd, so the pattern repeats only after 256 bytes: it starts 1, 8, 15, and two
    // bytes less than 256 apart differ. A value moved by a few bytes is therefore noticed.
    for (int i = 0; i < kSettingsSection0Size; ++i) in[i] = static_cast<uint8_t>(i * 7 + 1);
    settings_record rec{};
    std::strcpy(rec.ref_path, "kept");
    ASSERT_EQ(settings_section0_read(&rec, in.data(), in.size()), 0);
    std::vector<uint8_t> out(kSettingsSection0Size);
    settings_section0_write(&rec, out.data());
    // Compares the complete section, so bytes that fields does not list must also pass through the
    // record.
    EXPECT_EQ(in, out);
    EXPECT_STREQ(rec.ref_path, "kept");
    // A section the size of the whole record is read whole; a larger one is refused.
    std::vector<uint8_t> whole(kSettingsRecordSize, 0);
    // Byte 2692 is the start of slot 0, which is ref_path; the 10 bytes are nine characters and
    // the zero.
    std::memcpy(whole.data() + 2692, "from file", 10);
    ASSERT_EQ(settings_section0_read(&rec, whole.data(), whole.size()), 0);
    EXPECT_STREQ(rec.ref_path, "from file");
    whole.push_back(0);
    EXPECT_EQ(settings_section0_read(&rec, whole.data(), whole.size()), -96);
}

TEST(StringsSection, OffsetTableThenTheTexts) {
    settings_record rec{};
    std::strcpy(rec.ref_path, "C:\\ref\\base.zrd");
    std::strcpy(rec.drawing_title, "Ground floor");
    std::strcpy(rec.line_style_names[15], "CENTER");
    std::strcpy(rec.scale_text, "1/4\"=1'");
    std::strcpy(rec.db_data_source, "survey");
    std::memset(rec.drawing_info[5], 'x', 64);  // no terminating zero: cut to 63
    const std::vector<uint8_t> got = settings_section4_build(&rec);

    // 42 entries of 4 bytes: 41 offsets and a last one that stays zero.
    std::vector<uint8_t> want(168, 0);
    for (int k = 0; k < 41; ++k) {
        // The offset is taken before the text is appended. The first is 168; after the 15
        // characters of the reference path and their zero, the second is 184.
        put(want, 4 * k, want.size(), 4);
        // Reading the raw record by slot, not by member name, also ties the order of the texts to
        // the layout of the struct.
        const char* text = reinterpret_cast<const char*>(&rec) + slot_offset(k);
        const size_t len = strnlen(text, slot_size(k) - 1);
        want.insert(want.end(), text, text + len);
        want.push_back(0);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(le(got.data(), 4), 168u);
    EXPECT_EQ(le(got.data() + 164, 4), 0u);
    // The 41 are the terminating zeros, present for empty texts too. With 109 characters the
    // section has 318 bytes.
    EXPECT_EQ(got.size(), 168u + 41 + 15 + 12 + 6 + 7 + 6 + 63);
}

TEST(StringsSection, ReadingCutsToTheSlotsAndRefusesDamage) {
    // A section built by hand: string 13 is too long for its 32-byte slot.
    std::vector<uint8_t> sec(168, 0);
    std::vector<std::string> texts(41, "");
    texts[0] = "ref.zrd";
    texts[13] = std::string(50, 'L');
    texts[40] = "source";
    for (int k = 0; k < 41; ++k) {
        put(sec, 4 * k, sec.size(), 4);
        sec.insert(sec.end(), texts[k].begin(), texts[k].end());
        sec.push_back(0);
    }
    settings_record rec{};
    // Leaves the slot without a zero, so the 31 characters expected below end properly only if the
    // reader supplies the terminator.
    std::memset(rec.line_style_names[0], 'z', 32);
    ASSERT_EQ(settings_section4_read(&rec, sec.data(), sec.size()), 0);
    EXPECT_STREQ(rec.ref_path, "ref.zrd");
    EXPECT_EQ(std::string(rec.line_style_names[0]), std::string(31, 'L'));
    EXPECT_STREQ(rec.db_data_source, "source");
    EXPECT_STREQ(rec.drawing_title, "");

    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // The good section has 168 + 41 + 63 = 272 bytes, so texts can start at 168 to 271. Offset 100
    // falls in the table, b.size() is the first byte behind the section, and losing the final zero
    // lets the last text run off the end.
    const Damage damages[] = {
        {"offset inside the table", [](std::vector<uint8_t>& b) { put(b, 4 * 7, 100, 4); }},
        {"offset past the end", [](std::vector<uint8_t>& b) { put(b, 4 * 40, b.size(), 4); }},
        {"last text without its zero", [](std::vector<uint8_t>& b) { b.back() = 'x'; }},
        {"shorter than the table", [](std::vector<uint8_t>& b) { b.resize(100); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bad = sec;
        d.apply(bad);
        settings_record before{};
        // Differs from the path in the section, so a text copied before the damage was found would
        // show. Even with entry 40 broken, slot 0 must stay as it was, which means checking the
        // whole table before changing the record.
        std::strcpy(before.ref_path, "unchanged");
        settings_record after = before;
        EXPECT_EQ(settings_section4_read(&after, bad.data(), bad.size()), -96);
        EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
    }
}
