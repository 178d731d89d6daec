// KroEditText: the string replaced under a new id, the refusals, and a recorded line that
// a double quote in the text cannot break.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../undo/undo_fixture.h"
#include "api/api_attr_edit.h"
#include "edit/undo_replay.h"
#include "core/file_layer.h"
#include "core/recording.h"
#include "store/osl.h"
#include "macro/recording.h"

namespace {

using EditText = UndoTest;

// Builds the stored form of a text: a 32-bit height at byte 0, seven 16-bit values at bytes 4 to
// 17, and the string with its terminator from byte 18. "OLD" thus takes 18 + 3 + 1 = 22 bytes.
object_id add_text(const char* text) {
    std::vector<uint8_t> d(18 + std::strlen(text) + 1);
    const int32_t size = 100;
    // The third value is the width in hundredths, so 100 stands for a factor of 1.0. The others
    // start at zero.
    const int16_t halves[7] = {0, 0, 100, 0, 0, 0, 0};
    std::memcpy(d.data(), &size, 4);
    std::memcpy(d.data() + 4, halves, sizeof halves);
    std::memcpy(d.data() + 18, text, std::strlen(text) + 1);
    return add_object(KIND_TEXT, 1, 0, 10, 10, d.data(), static_cast<int>(d.size()));
}

// The string starts right after the 18-byte head and runs to its terminator. It is copied out, so
// the result does not depend on the record staying where it is.
std::string string_of(object_id id) { return reinterpret_cast<const char*>(obj_data(record_of(id)) + 18); }

}  // namespace

TEST_F(EditText, TheStringChangesUnderANewIdAndUndoBringsTheOldOneBack) {
    const object_id id = add_text("OLD");
    const int32_t own = KRO_OBJECT_COLOR;
    // Three refusals: an empty string, one of 256 characters, and an object that is not a text.
    // The good edit below still finds the text under its first id.
    EXPECT_EQ(KroEditText(id, "", static_cast<int16_t>(own)), KRO_ERROR);
    EXPECT_EQ(KroEditText(id, std::string(256, 'A').c_str(), static_cast<int16_t>(own)), KRO_ERROR);
    EXPECT_EQ(KroEditText(add_node(1, 0, 0), "X", static_cast<int16_t>(own)), KRO_ERROR);
    const int32_t made = KroEditText(id, "NEW TEXT", static_cast<int16_t>(own));
    // A positive answer is the id of the new text. The checks below look up a record by it, so the
    // test must stop here on anything else.
    ASSERT_GT(made, 0);
    EXPECT_NE(made, id);
    EXPECT_EQ(string_of(made), "NEW TEXT");
    EXPECT_EQ(record_of(made)->pos_x, 10);
    EXPECT_TRUE(record_of(id)->flags & OBJ_DELETED);
    undo_apply();
    EXPECT_FALSE(record_of(id)->flags & OBJ_DELETED);
    EXPECT_EQ(string_of(id), "OLD");
}

TEST_F(EditText, AnInchMarkInTheTextIsQuotedInTheRecordedLine) {
    const object_id id = add_text("A");
    const std::string path = std::string(::testing::TempDir()) + "edit_text_recording.zml";
    // Creates the file, or empties one left by an earlier run, so that the search below sees lines
    // from this run alone.
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[512];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    ASSERT_NE(macro_rec.rec_file, kNoFile);
    // Recording is switched on just around the one edit. The handle and both flags are global
    // state and are put back below, otherwise later edits would go on recording to a closed file.
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_rec.relative = macro_rec.verbose = 0;
    EXPECT_GT(KroEditText(id, "3\" WALL", static_cast<int16_t>(KRO_OBJECT_COLOR)), 0);
    // Closed before the file is read back, so that the recorded lines are in it by then.
    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = 0;
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path.c_str());
    const std::string text = all.str();
    // The edit line refers to object1.sid, so the recording must also contain the line that fills
    // object1 from the list.
    EXPECT_NE(text.find("   i_ret = KroOslItem(kr_osl, 0, object1)"), std::string::npos) << text;
    // The quote is cut out of the literal: 3" WALL becomes "3", chr$(34) and " WALL" joined by
    // plus signs.
    EXPECT_NE(text.find("KroEditText(object1.sid, \"3\" + chr$(34) + \" WALL\", KRO_OBJECT_COLOR)"), std::string::npos)
        << text;
}

namespace {

// Mirrors the 18-byte head of a stored text. The order and width of the fields must match the
// stored bytes, because values_of copies into them in bulk.
struct text_values {
    int32_t height;
    int16_t spacing, angle, width, hjus, vjus, font, slant;
};

text_values values_of(object_id id) {
    const uint8_t* d = obj_data(record_of(id));
    text_values v{};
    std::memcpy(&v.height, d, 4);
    // One copy of 14 bytes fills the seven 16-bit fields from spacing to slant, which lie next to
    // each other in the struct.
    std::memcpy(&v.spacing, d + 4, 14);
    return v;
}

// Writes straight into the stored record, past the edit functions and undo. The angle sits at byte
// 6, after the 4-byte height and the 2-byte spacing, in tenths of a degree.
void set_angle(object_id id, int16_t tenths) { std::memcpy(obj_data(record_of(id)) + 6, &tenths, 2); }

}  // namespace

TEST_F(EditText, PropertyEditsChangeOnlyTheFlaggedValuesInTheStoredHead) {
    const int16_t own = static_cast<int16_t>(KRO_OBJECT_COLOR);
    KRO_TEXT_INFO info{};
    info.height = 250;
    info.char_sp = 12;
    info.rotation = -90.0;
    info.width_factor = 1.5;
    info.hjus = 2;  // centre
    info.vjus = 4;  // top
    info.font = 3;
    info.slant = 10;
    struct Case {
        const char* name;
        int16_t flags;
        text_values expect;  // from {100, 0, 0, 100, 0, 0, 0, 0}
    };
    // Several values are stored in another form than they are given. A rotation of -90.0 becomes
    // 270 degrees and so 2700 tenths, a width factor of 1.5 becomes 150, centre goes from 2 to 3
    // and top from 4 to 1, and a slant of 10 is expected as 55. Fields without a flag must keep
    // the values of add_text, although info carries different ones.
    const Case cases[] = {
        {"height", KRO_TEXT_HEIGHT, {250, 0, 0, 100, 0, 0, 0, 0}},
        {"spacing and width", KRO_TEXT_CHAR_SPACING | KRO_TEXT_WIDTH_FACTOR, {100, 12, 0, 150, 0, 0, 0, 0}},
        {"rotation into 0..360", KRO_TEXT_ROTATION, {100, 0, 2700, 100, 0, 0, 0, 0}},
        {"justifications in their stored codes", KRO_TEXT_HJUS | KRO_TEXT_VJUS, {100, 0, 0, 100, 3, 1, 0, 0}},
        {"font and slant", KRO_TEXT_FONT | KRO_TEXT_SLANT, {100, 0, 0, 100, 0, 0, 3, 55}},
    };
    for (const Case& c : cases) {
        // A fresh text for each row, so that no change from an earlier row shows up as an
        // unflagged value.
        const object_id id = add_text("WALL");
        const int32_t made = KroEditTextProperties(id, c.flags, &info, own);
        ASSERT_GT(made, 0) << c.name;
        const text_values v = values_of(made);
        const text_values& e = c.expect;
        EXPECT_EQ(std::vector<int32_t>({v.height, v.spacing, v.angle, v.width, v.hjus, v.vjus, v.font, v.slant}),
                  std::vector<int32_t>({e.height, e.spacing, e.angle, e.width, e.hjus, e.vjus, e.font, e.slant}))
            << c.name;
        EXPECT_EQ(string_of(made), "WALL") << c.name;
        EXPECT_TRUE(record_of(id)->flags & OBJ_DELETED) << c.name;
    }
    // Nothing flagged, or nothing different: a warning, and the text stays as it was.
    const object_id id = add_text("WALL");
    EXPECT_EQ(KroEditTextProperties(id, 0, &info, own), KRO_WARNING);
    // 100 is the height add_text stores, so the flag is set but there is nothing to change.
    info.height = 100;
    EXPECT_EQ(KroEditTextProperties(id, KRO_TEXT_HEIGHT, &info, own), KRO_WARNING);
    EXPECT_FALSE(record_of(id)->flags & OBJ_DELETED);
    // A stored rotation of -90 comes back as 270 with any change.
    set_angle(id, -900);
    // Font 1 differs from the stored 0 and forces a rebuild. The rotation is not flagged, yet the
    // rebuild brings it into range.
    info.font = 1;
    const int32_t made = KroEditTextProperties(id, KRO_TEXT_FONT, &info, own);
    ASSERT_GT(made, 0);
    EXPECT_EQ(values_of(made).angle, 2700);
    // Values out of range refuse the rebuild and keep the text.
    struct Bad {
        const char* name;
        int16_t flag;
        KRO_TEXT_INFO info;
    };
    // Each copy spoils one value, and its row below flags just that value, so a refusal can be put
    // down to it.
    KRO_TEXT_INFO tiny = info, font = info, slant = info, wide = info;
    tiny.height = 1;
    font.font = 5;
    slant.slant = 46;
    wide.width_factor = 3.5;
    const Bad bad[] = {{"height 1", KRO_TEXT_HEIGHT, tiny},
                       {"font 5", KRO_TEXT_FONT, font},
                       {"slant 46", KRO_TEXT_SLANT, slant},
                       {"width 3.5", KRO_TEXT_WIDTH_FACTOR, wide}};
    for (const Bad& b : bad) {
        EXPECT_EQ(KroEditTextProperties(made, b.flag, &b.info, own), KRO_ERROR) << b.name;
        EXPECT_FALSE(record_of(made)->flags & OBJ_DELETED) << b.name;
    }
}

TEST_F(EditText, AListEditRebuildsItsTextsInOneGroupAndPassesTheRestOver) {
    const object_id a = add_text("A"), b = add_text("B"), line = add_lineset(1, {{0, 0}, {10, 0}});
    osl* list = cur_krd->selection;
    osl_clear(list);
    for (object_id id : {a, b, line}) {
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add(list, &item, 1);
    }
    KRO_TEXT_INFO info{};
    info.height = 300;
    const int16_t own = static_cast<int16_t>(KRO_OBJECT_COLOR);
    // The line set in the list neither fails the edit nor is touched by it. The two texts are
    // enough for OK.
    EXPECT_EQ(KroObjText(list, KRO_TEXT_HEIGHT, &info, own), KRO_OK);
    EXPECT_TRUE(record_of(a)->flags & OBJ_DELETED);
    EXPECT_TRUE(record_of(b)->flags & OBJ_DELETED);
    EXPECT_FALSE(record_of(line)->flags & OBJ_DELETED);
    // The list follows the new ids; a second edit finds nothing to change.
    EXPECT_EQ(KroObjText(list, KRO_TEXT_HEIGHT, &info, own), KRO_WARNING);
    // One undo takes both texts back.
    undo_apply();
    EXPECT_FALSE(record_of(a)->flags & OBJ_DELETED);
    EXPECT_FALSE(record_of(b)->flags & OBJ_DELETED);
    // The original record still holds its height of 100, as the edit wrote 300 to the new texts.
    EXPECT_EQ(values_of(a).height, 100);
    // An empty list is an error, unlike a list whose texts already have the wanted height, which
    // gives a warning.
    osl_clear(list);
    EXPECT_EQ(KroObjText(list, KRO_TEXT_HEIGHT, &info, own), KRO_ERROR);
}
