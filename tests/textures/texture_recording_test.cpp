// The recorded lines of the texture interface: a hatch writes no symbol load line, a line
// texture and an edited texture always do; the point lines and the call line follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texture_fixture.h"
#include "core/recording.h"
#include "symbols/symbol_files.h"
#include "textures/texture_interface.h"

namespace {

// The vector is built on the first call, so a recorder call made while other globals are still
// being set up finds it ready.
std::vector<std::string>& lines() {
    static std::vector<std::string> kept;
    return kept;
}

}  // namespace

// This program's recorder keeps the lines for the tests instead of writing a file.
void macro_write_line(const char* text) { lines().push_back(text ? text : ""); }
// The leading quote mark keeps comments apart from recorded calls; a null text leaves just the
// mark.
void macro_write_comment(const char* text) { lines().push_back(std::string("' ") + (text ? text : "")); }

namespace {

class TextureRecording : public TextureDrawing {
protected:
    // The lines are cleared after the base set-up, so a test starts from an empty list and
    // lines()[0] is its own first line.
    void SetUp() override {
        TextureDrawing::SetUp();
        lines().clear();
        macro_rec.recording = 1;
        macro_rec.recording_on = 1;
        macro_rec.verbose = 0;
        macro_rec.relative = 0;
    }
    // macro_rec outlives the test, so recording is switched off here, before the base class takes
    // the drawing down.
    void TearDown() override {
        macro_rec.recording = 0;
        macro_rec.recording_on = 0;
        TextureDrawing::TearDown();
    }
    static bool has_load_line() {
        for (const std::string& l : lines())
            if (l.find("KroLoadSymFile") != std::string::npos) return true;
        return false;
    }
};

TEST_F(TextureRecording, CallsAreRecordedWithTheirPoints) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    osl* l = list_of({square});
    const KRO_DD_POINT o{0, 5}, d{1, 2};
    ASSERT_EQ(KroObjTexture(l, 0, 2, 10, 45.0, &o, &d), KRO_OK);
    KroFreeLocalOsl(l);
    EXPECT_FALSE(has_load_line());
    // Four point lines and the call line: c1.x, c1.y, c2.x, c2.y, then KroObjTexture. The check
    // also keeps the fixed indexes below in range.
    ASSERT_GE(lines().size(), 5u);
    EXPECT_EQ(lines()[0], "   c1.x = 0\n");
    EXPECT_EQ(lines()[1], "   c1.y = 5\n");
    EXPECT_EQ(lines()[3], "   c2.y = 2\n");
    // The mode 2 is written by its constant's name, and the angle 45.0 with six decimals.
    EXPECT_EQ(lines().back(), "   i_ret = KroObjTexture(kr_osl, master_id, KRO_SEMI_RANDOM, 10, 45.000000, c1, c2)\n");

    lines().clear();
    // The load line is expected from here on, so the current texture is given a symbol folder and
    // file.
    std::snprintf(texture_current_get()->symbol_folder, 260, "%s", "C:\\tex");
    std::snprintf(texture_current_get()->symbol_file, 14, "%s", "FENCE.SYM");
    const object_id post = grp_make({add_lineset(1, {{0, 0}, {10, 0}})}, 0, 0);
    const KRO_DD_POINT a{0, 0}, b{30, 0};
    ASSERT_EQ(KroLineTexture(&a, &b, post, 1), KRO_OK);
    EXPECT_TRUE(has_load_line());
    EXPECT_EQ(lines().back(), "   i_ret = KroLineTexture(c1, c2, master_id, KRO_RANDOM)\n");

    lines().clear();
    // The angle is a whole 4500 here and is recorded that way. The master is 0, yet a load line is
    // still expected.
    ASSERT_EQ(KroEditTexture(square, 0, 0, 10, 4500, &o, &d), KRO_OK);
    EXPECT_TRUE(has_load_line());
    // Without two lines, size() - 2 would wrap round, being unsigned.
    ASSERT_GE(lines().size(), 2u);
    // The call is last but one, since the deletion of the edited object is recorded after it.
    EXPECT_EQ(lines()[lines().size() - 2], "   i_ret = KroEditTexture(l_ret, master_id, KRO_EVEN, 10, 4500, c1, c2)\n");
    EXPECT_EQ(lines().back(), "   i_ret = KroEditDelete(l_ret)\n");
}

}  // namespace
