// The dialog launcher: what a recording writes for each dialog, and numbers that open
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "kro_constants.h"
#include "core/dialog_numbers.h"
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

TEST(DialogLauncher, EveryDialogOfTheTableHasItsProcedure) {
    const int32_t numbers[] = {2,  7,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29,
                               30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 41, 42, 47, 54, 55, 56, 57, 58, 59, 60,
                               61, 62, 63, 66, 67, 68, 69, 70, 71, 72, 74, 75, 76, 77, 78, 79, 80, 81, 82};
    for (int32_t n : numbers) {
        char name[64];
        EXPECT_NE(launcher_recorded_name(n, name, sizeof name), nullptr) << n;
        EXPECT_NE(dialog_number_procedure(n), nullptr) << n;
    }
    // One procedure serves two templates each: the colour pages, and new text and text setup.
    EXPECT_EQ(dialog_number_procedure(7), dialog_number_procedure(14));
    EXPECT_EQ(dialog_number_procedure(70), dialog_number_procedure(76));
}
