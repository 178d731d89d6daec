// The window report of the data base extraction: clipping, the lengths per layer, the
// file written whole, appending and the window names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../store/drawing_fixture.h"
#include "attributes/dbe_extract.h"
#include "core/app_record.h"
#include "kr/modules.h"
#include "win32.h"

// Checks the clipping of single segments, the report text built from the current drawing, and the
// file that collects such reports by window name. The export and clipping tests run without a
// drawing. DbeReport gives the others a drawing with fixed units and a scratch folder that is
// removed afterwards. Those tests add objects first, then compare the returned text or read the
// written file back.
KR_ORDINAL_EXPORTS(brim);

namespace {

// Callers bind the extraction's hook and question by name and by Brim's ordinals.
TEST(DbeExports, TheHookAndTheQuestionByNameAndOrdinal) {
    const struct {
        uint16_t ordinal;
        const char* name;
        void* proc;
    } wanted[] = {{119, "DbeHook", reinterpret_cast<void*>(&DbeHook)},
                  {120, "DbeMessageDlg", reinterpret_cast<void*>(&DbeMessageDlg)}};
    HMODULE brim = LoadLibrary("BRIM.DLL");
    ASSERT_TRUE(brim);
    for (const auto& w : wanted) {
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(brim, w.name)), w.proc) << w.name;
        // MAKEINTRESOURCE carries the number in place of the name pointer, so this lookup goes by
        // ordinal alone and must reach the same function as the name did.
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(brim, MAKEINTRESOURCE(w.ordinal))), w.proc) << w.ordinal;
        bool listed = false;
        // The table ends at the entry whose ordinal is 0. An ordinal that is not in it leaves
        // listed false.
        for (const KrOrdinalExport* e = brim_ordinal_exports; e->ordinal != 0; ++e)
            if (e->ordinal == w.ordinal) listed = std::string(e->name) == w.name;
        EXPECT_TRUE(listed) << w.name;
    }
}

TEST(DbeClip, KeepsTheInnerPartOfEverySegment) {
    const double window[4] = {0, 0, 10, 10};
    const struct {
        double x1, y1, x2, y2;
        int result;
        double length;
    } cases[] = {
        {2, 2, 8, 8, 0, std::hypot(6, 6)},       // inside
        {-5, 15, 15, -5, 0, std::hypot(10, 10)}, // through two opposite corners
        {5, 0, 5, 20, 0, 10},                     // from the border across
        {-5, 5, 15, 5, 0, 10},                    // across
        {0, 0, 10, 0, 0, 10},                     // on the border
        {-5, 5, 5, -5, 0, 0},                     // touching a corner only
        {-5, -5, -1, 20, -99, 0},                 // outside
        {20, 5, 30, 5, -99, 0},                   // horizontal, outside
        {5, 12, 5, 30, -99, 0},                   // vertical, outside
    };
    for (const auto& c : cases) {
        // The clipper moves the end points in place, so each case works on copies.
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(dbe_clip_segment(window, &x1, &y1, &x2, &y2), c.result) << c.x1 << "," << c.y1;
        // Segments given as outside have no length to compare. The diagonal from (-5, 15) to (15,
        // -5) is cut to (0, 10) and (10, 0), which leaves hypot(10, 10). The one that only touches
        // (0, 0) still counts as inside, with length 0.
        if (c.result == 0) EXPECT_NEAR(std::hypot(x2 - x1, y2 - y1), c.length, 1e-9) << c.x1 << "," << c.y1;
    }
}

class DbeReport : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        std::string pattern = ::testing::TempDir() + "dbe-XXXXXX";
        // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real folder
        // name from here on.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
        // With one point per unit the lengths in the report equal the drawing coordinates. Unit
        // type 7 prints a blank as the unit's name.
        cur_settings->points_per_unit = 1;
        cur_settings->unit_type = 7;
    }
    void TearDown() override {
        DrawingTest::TearDown();
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    std::string read(const std::string& path) {
        // Binary mode keeps the carriage returns, which the report has at every line end. A file
        // that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
};

// Layer 2 adds up to 250: 50 from the left edge to x = 50, 90 up to the top edge, 90 down again at
// x = 80 and 20 out to the right edge. The stretch at y = 150 adds nothing.
TEST_F(DbeReport, LengthsPerLayerOfClippedSegments) {
    // A line set that leaves the window and comes back: both inner parts count.
    add_lineset(2, {{-50, 10}, {50, 10}, {50, 150}, {80, 150}, {80, 10}, {150, 10}});
    add_line(3, 0, 0, 100, 0);  // on the border
    add_line(4, 200, 200, 300, 300);  // outside
    // Cleared only after the objects are added, so that the last check sees what the report alone
    // does.
    cur_krd->modified = 0;
    const std::string text = dbe_report_text("HALL", 100, 100, 0, 0);
    EXPECT_EQ(text, dbe_report_text("HALL", 0, 0, 100, 100)) << "corners in either order";
    // Layer 3 counts in full although it runs along the border, while layer 4, wholly outside,
    // gets no line at all. The blanks after the 0 of [START] are part of the format.
    EXPECT_EQ(text,
              "\"[WINDOW]\",0\r\n"
              "\"HALL\",\" \"\r\n"
              "\"AREA::\",10000.000000\r\n"
              "\"DELX::\",100.000000\r\n"
              "\"DELY::\",100.000000\r\n"
              "\"[LAYR]\",0\r\n"
              "\"LAYR:2\",250.000000\r\n"
              "\"LAYR:3\",100.000000\r\n"
              "\"[START]\",0         \r\n"
              "\"[END]\",0\r\n");
    EXPECT_EQ(cur_krd->modified, 0) << "a report leaves the drawing unmodified";
}

// Unit type 1 reports in feet: 24 points are 24 inches, so the line gives 2, and the area is 24 x
// 12 / 144 = 2.
TEST_F(DbeReport, FeetAndInches) {
    cur_settings->unit_type = 1;
    add_line(1, 0, 0, 24, 0);
    const std::string text = dbe_report_text("A", 0, 0, 24, 12);
    EXPECT_NE(text.find("\"A\",\"FT\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"AREA::\",2.000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"LAYR:1\",2.000000\r\n"), std::string::npos) << text;
}

TEST_F(DbeReport, AppendingAndWindowNames) {
    const std::string path = dir_ + "rooms.adf";
    // The answer is -98 while there is no file, 0 when the name is in it and 1 when it is not, so
    // 0 means taken.
    EXPECT_EQ(dbe_window_name_used(path.c_str(), "HALL"), -98);
    ASSERT_EQ(dbe_window_report(path.c_str(), 1, "HALL", 0, 0, 10, 10), 0);
    EXPECT_EQ(dbe_window_name_used(path.c_str(), "HALL"), 0);
    // Names are compared whole; the beginning of a stored name does not count as used.
    EXPECT_EQ(dbe_window_name_used(path.c_str(), "HAL"), 1);
    // Mode 2 appends to the file, where mode 1 above starts it anew.
    ASSERT_EQ(dbe_window_report(path.c_str(), 2, "KITCHEN", 0, 0, 20, 10), 0);
    const std::string both = read(path);
    // The line "[WINDOW]",0 with its line end takes 14 bytes, so the first report still stands at
    // the start of the file.
    EXPECT_EQ(both.find("\"HALL\","), 14u);
    EXPECT_NE(both.find("\"KITCHEN\","), std::string::npos);
    EXPECT_EQ(dbe_window_name_used(path.c_str(), "KITCHEN"), 0);
    // Replacing starts the file afresh.
    ASSERT_EQ(dbe_window_report(path.c_str(), 1, "HALL", 0, 0, 10, 10), 0);
    EXPECT_EQ(read(path).find("KITCHEN"), std::string::npos);
    // A name that would break the quoting is refused and the file stays.
    for (const char* bad : {"A\"B", "", "THIRTEEN_CHAR"})
        EXPECT_EQ(dbe_window_report(path.c_str(), 2, bad, 0, 0, 10, 10), -99) << bad;
    EXPECT_EQ(read(path).find("A\"B"), std::string::npos);
    struct stat st{};
    // No entry may remain under the temporary name with its X's unfilled; lstat would notice even
    // a dangling link.
    EXPECT_EQ(lstat((dir_ + "rooms.adf.XXXXXX").c_str(), &st), -1);
}

}  // namespace
