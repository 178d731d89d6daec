// The clipboard inside the program (no desktop clipboard in a headless run): blocks by
// format while it is open, emptied by its owner, formats registered by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kr/run.h"
#include "win32.h"

namespace {

HGLOBAL text_block(const char* text) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(GlobalLock(mem)), text);
    GlobalUnlock(mem);
    return mem;
}

TEST(Clipboard, TextGoesInAndComesBackWhileOpen) {
    kr::run_reset();
    EXPECT_FALSE(EmptyClipboard()) << "not open";
    EXPECT_FALSE(SetClipboardData(CF_TEXT, text_block("lost")));
    ASSERT_TRUE(OpenClipboard(HWND()));
    EXPECT_TRUE(EmptyClipboard());
    HGLOBAL given = text_block("Wall 1\r\nWall 2");
    EXPECT_EQ(SetClipboardData(CF_TEXT, given), given);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(GetClipboardData(CF_TEXT)) << "only while open";
    ASSERT_TRUE(OpenClipboard(HWND()));
    HGLOBAL got = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(got);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "Wall 1\r\nWall 2");
    GlobalUnlock(got);
    EXPECT_EQ(CountClipboardFormats(), 1);
    // A format of the program's own, by name: the same name, the same number.
    UINT mine = RegisterClipboardFormat("Korvelin Objects");
    EXPECT_GE(mine, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("Korvelin Objects"), mine);
    EXPECT_TRUE(SetClipboardData(mine, text_block("\x01\x02")));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
}

}  // namespace
