// The drawing file writer, checked against files laid out from the format's tables.
#include <sys/resource.h>

#include <csignal>

#include "core/message_boxes.h"
#include "store/store.h"
#include "zrd_fixture.h"

namespace {

class ZrdWrite : public ZrdTest {};

TEST_F(ZrdWrite, EmptyDrawingByteForByte) {
    const std::string path = at("PLAN.ZRD");
    ASSERT_EQ(zrd_write(path.c_str(), "C:\\DRAWINGS\\PLAN.ZRD"), 0);
    zrd_image expected = image_of_current({{0, {}}});
    expected.head_text = head_text("PLAN", 1, 5, 2026, 9, 5, "TST");
    const bytes written = file_bytes(path);
    const bytes want = expected.build();
    EXPECT_EQ(written, want) << first_difference(written, want);

    // The literal points of the layout, spelled out once more.
    ASSERT_GE(written.size(), 404u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 5), "M Q R");
    EXPECT_EQ(written[319], 0x1A);
    EXPECT_EQ(get32(written, 320), 13245546);
    EXPECT_EQ(get32(written, 324), 404);       // settings
    EXPECT_EQ(get32(written, 328), 2678);
    EXPECT_EQ(get32(written, 324 + 8 * 2 + 4), 768);  // colours
    EXPECT_EQ(get32(written, 324 + 8 * 3 + 4), 0);    // no references
    EXPECT_EQ(get32(written, 324 + 8 * 6 + 4), 16);   // page 0 and the end mark
    for (int s : {7, 8, 9}) EXPECT_EQ(get32(written, 324 + 8 * s + 4), 0) << s;
    const std::string text(written.begin(), written.begin() + 319);
    EXPECT_NE(text.find("Update: 1/5/2026  9:05 by TST \r\n"), std::string::npos);
}

TEST_F(ZrdWrite, HeadShowsTheMinuteWithTwoDigitsAndTheNameWithoutFolder) {
    struct head_case {
        int hour, minute;
        const char* name;
        const char* line;
        const char* shown;
    } cases[] = {
        {9, 5, "PLAN", "Update: 1/5/2026  9:05 by TST \r\n", "File name is: PLAN\r\n"},
        {14, 30, "D:\\JOBS\\SITE.ZRD", "Update: 1/5/2026  14:30 by TST \r\n", "File name is: SITE\r\n"},
        {0, 0, "/home/u/x.y.zrd", "Update: 1/5/2026  0:00 by TST \r\n", "File name is: x.y\r\n"},
    };
    for (const head_case& c : cases) {
        set_clock(2026, 1, 5, c.hour, c.minute);
        const std::string path = at("HEAD.ZRD");
        ASSERT_EQ(zrd_write(path.c_str(), c.name), 0);
        const bytes b = file_bytes(path);
        const std::string text(b.begin(), b.begin() + 319);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.line;
        EXPECT_NE(text.find(c.shown), std::string::npos) << c.shown;
        EXPECT_EQ(get32(b, 320), 13245546);
    }
}

TEST_F(ZrdWrite, HeadTextIsCutToTheArea) {
    const std::string path = at("LONG.ZRD");
    const std::string name(400, 'N');
    ASSERT_EQ(zrd_write(path.c_str(), name.c_str()), 0);
    const bytes b = file_bytes(path);
    EXPECT_EQ(b[318], 0);  // the zero ends the text inside the 319 bytes
    EXPECT_EQ(b[319], 0x1A);
    EXPECT_EQ(get32(b, 320), 13245546);
}

// Pages are stored in index order with their used bytes; symbol definition pages only
// when the drawing saves its symbols.
TEST_F(ZrdWrite, PagesAndTheSaveSymbolsSwitch) {
    const object_id line = add_line(3, 0, 0, 100, 100);
    const object_id member = add_object(KIND_NODE, 0, PAGE_SYMBOLS, 5, 5);
    ASSERT_GT(line, 0);
    ASSERT_GT(member, 0);
    const int line_page = objid_page(line), symbol_page = objid_page(member);
    ASSERT_NE(line_page, symbol_page);
    const page_entry* lp = page_get(line_page, nullptr, nullptr);
    const page_entry* sp = page_get(symbol_page, nullptr, nullptr);

    for (int saved : {0, 1}) {
        cur_settings->symbol_save = static_cast<int16_t>(saved);
        const std::string path = at("SYMS.ZRD");
        ASSERT_EQ(zrd_write(path.c_str(), "SYMS"), 0);
        std::vector<page_image> pages(cur_settings->highest_page + 1);
        pages[line_page] = {static_cast<int32_t>(3 << 16), bytes(lp->buffer, lp->buffer + lp->used)};
        if (saved) pages[symbol_page] = {PAGE_SYMBOLS, bytes(sp->buffer, sp->buffer + sp->used)};
        zrd_image expected = image_of_current(pages);
        expected.head_text = head_text("SYMS", 1, 5, 2026, 9, 5, "TST");
        const bytes written = file_bytes(path);
        const bytes want = expected.build();
        EXPECT_EQ(written, want) << "save symbols " << saved << ": " << first_difference(written, want);
    }
}

TEST_F(ZrdWrite, CreateAndWriteFailures) {
    // A folder that does not exist: nothing is made, nothing is shown.
    EXPECT_EQ(zrd_write(at("NOWHERE/X.ZRD").c_str(), "X"), -98);
    EXPECT_TRUE(shown_boxes().empty());
    // A write that fails half-way (the file may not grow past 1000 bytes): the partial
    // file is deleted and the user told.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 1000;
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    answer_box(IDOK);  // the disk I/O error box
    const std::string path = at("BIG.ZRD");
    const int result = zrd_write(path.c_str(), "BIG");
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(result, -99);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_FALSE(shown_boxes().empty());
    EXPECT_EQ(shown_boxes().back(), "Unable to save drawing file: the disk is full\n" + path);
    EXPECT_EQ(kr::script_answers_queued(), 0u);
}

}  // namespace
