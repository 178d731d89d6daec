// Tablet templates (good, truncated and garbage), the tablet's reports as they arrive in
// pieces, and what a report means under a template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tablet_template.h"

namespace {

// Checks the way from a tablet's template and bytes to events: parsing and writing a template,
// cutting the byte stream into reports, and mapping a report to a drawing position or a menu
// square. The good template here feeds the parser, the writer and the mapping. Its drawing area
// scales 10000 tablet units to 1000, and its menu, from y 10500 to 11500, has two squares side by
// side. The expected values in the mapping test rest on these numbers.
const std::string kGood =
    "KRDTF 1\n"
    "# a tablet\n"
    "port /dev/ttyS0 19200\n"
    "drawing 0 0 10000 10000 0 0 1000 1000\n"
    "menu 0 10500 10000 11500 1 2\n"
    "square 1 1 macro door.zml\n"
    "square 1 2 keys Walls^M\n";

TEST(TabletTemplate, ReadsGoodTemplatesAndRefusesBadOnes) {
    // Several bad texts differ from a small good one in a single place, so that each refusal
    // points at one rule, such as a square given before its menu or outside it. The second good
    // text shows that CR LF line ends are read too.
    struct Case {
        std::string text;
        bool good;
    } cases[] = {
        {kGood, true},
        {"KRDTF 1\r\nport /dev/x\r\ndrawing 0 0 1 1 0 0 5 5\r\n", true},
        {"", false},                                             // empty
        {"KRDTF 1\n", false},                                    // truncated: no port or area
        {"KRDTF 1\nport /dev/x\n", false},                       // truncated: no drawing area
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 1 0 0", false},   // cut inside a line
        {"KRDTF 2\nport /dev/x\ndrawing 0 0 1 1 0 0 5 5\n", false},
        {std::string("\x7f\x01\x02garbage\xff", 12), false},
        {"KRDTF 1\nport /dev/x 7\ndrawing 0 0 1 1 0 0 5 5\n", false},  // baud
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 0 1 0 0 5 5\n", false},    // no width
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 70000 0 0 5 5\n", false},
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 1 0 0 5 5\nsquare 1 1 keys a\n", false},  // before the menu
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 1 0 0 5 5\nmenu 0 2 9 9 1 1\nsquare 2 1 keys a\n", false},
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 1 0 0 5 5\nmenu 0 2 9 9 1 1\nsquare 1 1 keys\n", false},
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 1 0 0 5 5\nmenu 0 2 9 9 65 1\n", false},
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 1 0 0 5 5\nmenu 0 2 9 9 1 1\nsquare 1 1 keys " +
             std::string(260, 'a') + "\n",
         false},
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 1 0 0 5 5\nbogus\n", false},
        {"KRDTF 1\nport /dev/x\ndrawing 0 0 1 1 0 0 5 5\n#" + std::string(70000, 'x') + "\n", false},
    };
    for (const Case& c : cases) {
        // Made fresh for each case, so a reason left by one text cannot pass for the next one's.
        tablet_template t;
        std::string why;
        // Only the first 80 characters go into the message, as one text is over 70000 long.
        EXPECT_EQ(tablet_template_parse(c.text, &t, &why), c.good) << c.text.substr(0, 80) << ": " << why;
        if (!c.good) {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(TabletTemplate, WritesWhatItReads) {
    tablet_template t, again;
    std::string why;
    ASSERT_TRUE(tablet_template_parse(kGood, &t, &why)) << why;
    EXPECT_EQ(t.baud, 19200);
    ASSERT_EQ(t.squares.size(), 2u);
    // The ^M is kept as the two characters typed.
    EXPECT_EQ(t.squares[1].text, "Walls^M");
    ASSERT_TRUE(tablet_template_parse(tablet_template_text(t), &again, &why)) << why;
    // The written texts are compared with each other, not with kGood, whose comment line and
    // layout need not come back.
    EXPECT_EQ(tablet_template_text(again), tablet_template_text(t));
}

TEST(TabletReports, AreSplitAtLineEndsAcrossReads) {
    std::string pending;
    std::vector<tablet_report> got;
    // The first read ends inside a report: "30,4" waits in pending and joins the next read's "0,0"
    // to make 30,40,0.
    const std::string bytes = "10,20,1\r\n30,4";
    tablet_reports(&pending, bytes.data(), bytes.size(), &got);
    ASSERT_EQ(got.size(), 1u);
    // Noise, a coordinate of 70000, buttons of 16 and an overlong number are dropped without
    // harming the line that follows. The last report ends with a lone CR, which completes it and
    // leaves pending empty.
    const std::string rest = "0,0\nnoise\n70000,1,1\n1,2,16\n," + std::string(100, '9') + "\n5,6,2\r";
    tablet_reports(&pending, rest.data(), rest.size(), &got);
    // Reports are added to the list, so the one from the first read is counted here too.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].x, 10);
    EXPECT_EQ(got[0].y, 20);
    EXPECT_EQ(got[0].buttons, 1);
    EXPECT_EQ(got[1].x, 30);
    EXPECT_EQ(got[1].y, 40);
    EXPECT_EQ(got[1].buttons, 0);
    EXPECT_EQ(got[2].x, 5);
    EXPECT_EQ(got[2].buttons, 2);
    EXPECT_TRUE(pending.empty());
}

TEST(TabletMap, PositionsScaleAndMenuSquaresAct) {
    tablet_template t;
    std::string why;
    ASSERT_TRUE(tablet_template_parse(kGood, &t, &why)) << why;
    // For the drawing area, 5000 of 10000 units becomes 500 of 1000 and 2500 becomes 250, pressed
    // or not. A menu square gives 4 for a macro or 5 for keys, and only with a button down; y
    // 11500 on the edge still counts. A point outside both areas gives 0.
    struct Case {
        int32_t tx, ty;
        int16_t buttons;
        int16_t kind;
        int32_t x, y;
        const char* text;
    } cases[] = {
        {0, 0, 1, 6, 0, 0, ""},          {10000, 10000, 0, 6, 1000, 1000, ""},
        {5000, 2500, 2, 6, 500, 250, ""}, {2000, 11000, 1, 4, 0, 0, "door.zml"},
        {9999, 11500, 1, 5, 0, 0, "Walls^M"}, {2000, 11000, 0, 0, 0, 0, ""},  // menus act on a press
        {5000, 10200, 1, 0, 0, 0, ""},    // between the areas
    };
    for (const Case& c : cases) {
        const tablet_event e = tablet_map(t, c.tx, c.ty, c.buttons);
        EXPECT_EQ(e.kind, c.kind) << c.tx << "," << c.ty;
        // Position and buttons are compared for drawing events alone; the zeros in the other rows
        // are fillers.
        if (e.kind == 6) {
            EXPECT_EQ(e.x, c.x);
            EXPECT_EQ(e.y, c.y);
            EXPECT_EQ(e.buttons, c.buttons);
        }
        EXPECT_EQ(e.text, c.text);
    }
}

}  // namespace
