// The dialog launcher: what a recording writes for each dialog, and numbers that open
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "kro_constants.h"
#include "macro/dialog_launcher.h"

TEST(DialogLauncher, RecordedNamesOpenTheSameDialogAgain) {
    struct Case {
        int32_t number;
        const char* name;
    };
    // 14, 15, 20, 24, 60 and 81 have no registered constant of their own: their number.
    const Case cases[] = {{17, "KRO_DB_COORDINATE_ABSXY"}, {32, "KRO_DB_COLORS"}, {59, "KRO_DB_SYMBOL_ATTR"},
                          {14, "14"}, {15, "15"}, {20, "20"}, {24, "24"}, {60, "60"}, {81, "81"}};
    for (const Case& c : cases) {
        char name[64];
        ASSERT_NE(launcher_recorded_name(c.number, name, sizeof name), nullptr) << c.number;
        EXPECT_EQ(std::string(name), c.name) << c.number;
    }
}

TEST(DialogLauncher, ANumberWithoutADialogAnswersItselfAndRecordsNothing) {
    char name[64] = "untouched";
    for (int32_t number : {3, 23, 43, 46, 0, 1000}) {
        EXPECT_EQ(launcher_recorded_name(number, name, sizeof name), nullptr);
        EXPECT_EQ(KroLaunchDialogBox(number), number);
    }
    EXPECT_STREQ(name, "untouched");
}
