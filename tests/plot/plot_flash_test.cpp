// Flashing a selection list: only when asked, stopped when asked or when its list goes.
#include <gtest/gtest.h>

#include "api/api_flash.h"
#include "store/osl.h"
#include "kro_constants.h"

namespace {

TEST(SelectionFlash, RunsOnlyBetweenOnAndOff) {
    EXPECT_FALSE(flash_running());
    EXPECT_EQ(KroObjFlash(12345, nullptr, 1000, 3), KRO_ERROR);
    EXPECT_FALSE(flash_running());
    EXPECT_EQ(KroObjFlash(KRO_ON, nullptr, 100, 3), KRO_OK);  // the current selection
    EXPECT_TRUE(flash_running());
    flash_step();  // no drawing open: a step draws nothing and keeps running
    EXPECT_TRUE(flash_running());
    EXPECT_EQ(KroObjFlash(KRO_OFF, nullptr, 0, 0), KRO_OK);
    EXPECT_FALSE(flash_running());
    EXPECT_EQ(KroObjFlash(KRO_OFF, nullptr, 0, 0), KRO_OK);  // off twice is no error
}

TEST(SelectionFlash, AListThatIsFreedStopsFlashing) {
    osl* list = osl_new(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(KroObjFlash(KRO_ON, list, 500, 2), KRO_OK);
    osl* other = osl_new(0);
    osl_delete(other);  // another list: the flash goes on
    EXPECT_TRUE(flash_running());
    osl_delete(list);
    EXPECT_FALSE(flash_running());
}

}  // namespace
