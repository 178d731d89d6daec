// Library pictures: the listing as read, and the grid laid out for listings of 0, 1 and
// 61 symbols (60 cells), a missing symbol warned about without disturbing the next cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "kr/script.h"
#include "kro_constants.h"
#include "win32.h"
#include "store/osl.h"
#include "symbol_fixture.h"
#include "symbols/library_picture.h"
#include "symbols/symbol_interface.h"

namespace {

class LibraryPicture : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        // DOOR.SYM, 200 wide and 100 high, in the active symbol folder.
        const object_id a = add_line(1, 0, 0, 200, 0), b = add_line(1, 0, 0, 0, 100);
        for (object_id id : {a, b}) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_add(cur_krd->selection, &item, 1);
        }
        const KRO_DDD_POINT base{0, 0, 0};
        ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "DOOR.SYM"), KRO_OK);
        std::snprintf(app->symbol_folders[0], sizeof app->symbol_folders[0], "%s", dir_.c_str());
        cur_settings->symbol_folder = 0;
        cur_settings->symbol_folder_search[0] = 1;
    }
    std::string listing(const std::vector<std::string>& lines) {
        const std::string path = dir_ + "/lib.lst";
        std::ofstream out(path);
        for (const std::string& l : lines) out << l << "\n";
        return path;
    }
    // The symbol instances of the drawing, row by row from the top, left to right.
    static std::vector<object_header> instances() {
        std::vector<object_header> out;
        object_header* r = nullptr;
        walk_filter_all(0);
        app->walk_restart = 1;
        while (obj_walk_next(&r, 0) == 0)
            if (r->type == KIND_SYMBOL) out.push_back(*r);
        std::sort(out.begin(), out.end(), [](const object_header& a, const object_header& b) {
            return a.y1 != b.y1 ? a.y1 > b.y1 : a.x1 < b.x1;
        });
        return out;
    }
};

TEST_F(LibraryPicture, ListingLines) {
    const std::string path = listing({"door.sym,the front door", "NONE", "", "plan.zmx", std::string(100, 'a')});
    bool opened = false;
    const std::vector<std::string> e = sym_library_listing(path.c_str(), &opened);
    ASSERT_TRUE(opened);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0], "DOOR.SYM");
    EXPECT_EQ(e[1], "NONE");
    EXPECT_EQ(e[2], "");
    EXPECT_EQ(e[3], "PLAN.ZMX");
    EXPECT_EQ(e[4], std::string(79, 'A'));
    sym_library_listing((dir_ + "/none.lst").c_str(), &opened);
    EXPECT_FALSE(opened);
    EXPECT_DOUBLE_EQ(sym_library_picture_scale(200, 100), 350.0);
    EXPECT_DOUBLE_EQ(sym_library_picture_scale(0, 0), 70000.0);
}

TEST_F(LibraryPicture, CellsForNoneOneAndSixtyOneSymbols) {
    SymLibCreateBitmap(listing({}).c_str());
    EXPECT_TRUE(instances().empty());

    SymLibCreateBitmap(listing({"DOOR.SYM,comment"}).c_str());
    std::vector<object_header> placed = instances();
    ASSERT_EQ(placed.size(), 1u);
    // Cell (0, 0): the box's lower-left corner at (50000 - 35000, 500000 + 25000), and
    // 0.7 of the cell wide.
    EXPECT_NEAR(placed[0].x1, 15000, 1);
    EXPECT_NEAR(placed[0].y1, 525000, 1);
    EXPECT_NEAR(placed[0].x2 - placed[0].x1, 70000, 2);
}

TEST_F(LibraryPicture, SixtyOneLinesGiveSixtyCellsAndAMissingSymbolIsSkipped) {
    std::vector<std::string> lines(61, "DOOR.SYM");
    lines[11] = "GONE.SYM";
    kr::ScriptCommand ok;
    ok.op = kr::ScriptOp::Answer;
    ok.number = IDOK;
    kr::script_queue_answer(ok);
    SymLibCreateBitmap(listing(lines).c_str());
    const std::vector<object_header> placed = instances();
    ASSERT_EQ(placed.size(), 59u);
    // The cell after the missing one (row 1, column 2) is laid out as usual.
    EXPECT_NEAR(placed[11].x1, 250000 - 35000, 1);
    EXPECT_NEAR(placed[11].y1, 400000 + 25000, 1);
    // The last cell is row 5, column 9.
    EXPECT_NEAR(placed.back().x1, 950000 - 35000, 1);
    EXPECT_NEAR(placed.back().y1, 25000, 1);
}

}  // namespace
