// KroEditText: the string replaced under a new id, the refusals, and a recorded line that
// a double quote in the text cannot break.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../undo/undo_fixture.h"
#include "api/api_attr_edit.h"
#include "frame/file_layer.h"
#include "macro/recording.h"

namespace {

using EditText = UndoTest;

object_id add_text(const char* text) {
    std::vector<uint8_t> d(18 + std::strlen(text) + 1);
    const int32_t size = 100;
    const int16_t halves[7] = {0, 0, 100, 0, 0, 0, 0};
    std::memcpy(d.data(), &size, 4);
    std::memcpy(d.data() + 4, halves, sizeof halves);
    std::memcpy(d.data() + 18, text, std::strlen(text) + 1);
    return add_object(KIND_TEXT, 1, 0, 10, 10, d.data(), static_cast<int>(d.size()));
}

std::string string_of(object_id id) { return reinterpret_cast<const char*>(obj_data(record_of(id)) + 18); }

}  // namespace

TEST_F(EditText, TheStringChangesUnderANewIdAndUndoBringsTheOldOneBack) {
    const object_id id = add_text("OLD");
    const int32_t own = KRO_OBJECT_COLOR;
    EXPECT_EQ(KroEditText(id, "", static_cast<int16_t>(own)), KRO_ERROR);
    EXPECT_EQ(KroEditText(id, std::string(256, 'A').c_str(), static_cast<int16_t>(own)), KRO_ERROR);
    EXPECT_EQ(KroEditText(add_node(1, 0, 0), "X", static_cast<int16_t>(own)), KRO_ERROR);
    const int32_t made = KroEditText(id, "NEW TEXT", static_cast<int16_t>(own));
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
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[512];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    ASSERT_NE(macro_rec.rec_file, kNoFile);
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_rec.relative = macro_rec.verbose = 0;
    EXPECT_GT(KroEditText(id, "3\" WALL", static_cast<int16_t>(KRO_OBJECT_COLOR)), 0);
    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = 0;
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path.c_str());
    const std::string text = all.str();
    EXPECT_NE(text.find("   i_ret = KroOslItem(kr_osl, 0, object1)"), std::string::npos) << text;
    EXPECT_NE(text.find("KroEditText(object1.sid, \"3\" + chr$(34) + \" WALL\", KRO_OBJECT_COLOR)"), std::string::npos)
        << text;
}
