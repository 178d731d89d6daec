// Pages read straight into the shared block of full-size page buffers: full pages among
// small ones and a page the reader drops come back as they were saved, the store keeps
// working on them, and a file cut short in a run of full pages is refused.
#include <cstring>

#include "store/store.h"
#include "zrd_fixture.h"

namespace {

class ZrdReadPages : public ZrdTest {
protected:
    // Page `page` of the current drawing filled with circle records of 96 bytes up to
    // `bytes` (a multiple of 96), on layer `layer`.
    static void fill_page(int page, int bytes, int layer) {
        ASSERT_TRUE(page_reserve(page, bytes));
        page_entry* pe = &cur_krd->pages[page];
        int used = 0, count = 0;
        while (used + 96 <= bytes) {
            object_header h{};
            h.segid = objid_make(cur_settings->id_counter++, page);
            h.type = KIND_CIRCLE;
            h.layer = static_cast<int16_t>(layer);
            h.page_kind = PAGE_LAYER;
            h.color = 3;
            h.bytecn = 96;
            h.pos_x = used;
            h.pos_y = page;
            h.x1 = h.pos_x - 10, h.y1 = h.pos_y - 10, h.x2 = h.pos_x + 10, h.y2 = h.pos_y + 10;
            std::memset(pe->buffer + used, 0, 96);
            std::memcpy(pe->buffer + used, &h, sizeof h);
            const int32_t radius = 10 + count;
            std::memcpy(pe->buffer + used + kObjHeaderBytes, &radius, 4);
            used += 96;
            ++count;
        }
        pe->layer = static_cast<int16_t>(layer);
        pe->kind = PAGE_LAYER;
        pe->used = static_cast<int16_t>(used);
        pe->count = static_cast<int16_t>(count);
        if (page > cur_settings->highest_page) cur_settings->highest_page = page;
    }
    struct page_copy {
        int16_t layer, kind, used, count;
        bytes content;
    };
    static std::vector<page_copy> pages_now() {
        std::vector<page_copy> out;
        for (int p = 0; p <= cur_settings->highest_page; ++p) {
            const page_entry& pe = cur_krd->pages[p];
            page_copy c{pe.layer, pe.kind, pe.used, pe.count, {}};
            if (pe.buffer != nullptr) c.content.assign(pe.buffer, pe.buffer + pe.used);
            out.push_back(c);
        }
        return out;
    }
};

constexpr int kFull = 30720;  // 320 records of 96 bytes

TEST_F(ZrdReadPages, FullPagesAmongOthersComeBackAsSaved) {
    // Full pages in runs, a small page between them, a large one that is not full, and
    // one the reader drops (a record whose length runs past the page).
    fill_page(0, kFull, 1);
    fill_page(1, kFull, 2);
    fill_page(2, 2016, 3);
    fill_page(3, kFull, 4);
    fill_page(4, 20160, 5);
    fill_page(5, kFull, 6);
    fill_page(6, kFull, 7);
    reinterpret_cast<object_header*>(cur_krd->pages[5].buffer + 960)->bytecn = 30000;
    page_table_changed();
    const std::vector<page_copy> saved = pages_now();
    const object_id in_full = reinterpret_cast<object_header*>(cur_krd->pages[3].buffer + 96 * 200)->segid;
    const std::string path = at("PAGES.ZRD");
    ASSERT_EQ(zrd_write(path.c_str(), "PAGES"), 0);

    ASSERT_EQ(load_new(path, 0x200), -96);  // the damaged page is dropped and said so
    const std::vector<page_copy> loaded = pages_now();
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t p = 0; p < saved.size(); ++p) {
        if (p == 5) {
            EXPECT_EQ(loaded[p].used, 0);
            EXPECT_EQ(loaded[p].count, 0);
            continue;
        }
        EXPECT_EQ(loaded[p].layer, saved[p].layer) << p;
        EXPECT_EQ(loaded[p].kind, saved[p].kind) << p;
        EXPECT_EQ(loaded[p].used, saved[p].used) << p;
        EXPECT_EQ(loaded[p].count, saved[p].count) << p;
        EXPECT_EQ(loaded[p].content, saved[p].content) << p << ": " << first_difference(loaded[p].content, saved[p].content);
    }
    // Each page has the buffer the store would have given it.
    for (int p : {0, 1, 3, 4, 6}) EXPECT_EQ(cur_krd->pages[p].capacity, kFull) << p;
    EXPECT_EQ(cur_krd->pages[2].capacity, 2048 * (2016 / 1024 + 2));

    // The store works on them: lookups, a flag set in place, commits that fill the
    // emptied page and the room left in the large one, and a pack.
    object_header* r = nullptr;
    ASSERT_EQ(obj_get(in_full, &r), 0);
    EXPECT_EQ(r->pos_x, 96 * 200);
    EXPECT_EQ(obj_set_flag(in_full, OBJ_DELETED, 1), OBJ_DELETED);
    for (int i = 0; i < 200; ++i) ASSERT_GT(add_line(5, i, 0, i + 100, 50), 0) << i;
    obj_pack(OBJ_DELETED | OBJ_PURGE, 0);
    EXPECT_NE(obj_get(in_full, &r), 0);

    // And it saves and reads back the same again.
    const std::vector<page_copy> edited = pages_now();
    const std::string again = at("AGAIN.ZRD");
    ASSERT_EQ(zrd_write(again.c_str(), "AGAIN"), 0);
    ASSERT_EQ(load_new(again, 0x300), 0);
    const std::vector<page_copy> reloaded = pages_now();
    ASSERT_EQ(reloaded.size(), edited.size());
    for (size_t p = 0; p < edited.size(); ++p) EXPECT_EQ(reloaded[p].content, edited[p].content) << p;
}

TEST_F(ZrdReadPages, AFileCutShortInARunOfFullPagesIsRefused) {
    for (int p = 0; p < 4; ++p) fill_page(p, kFull, 1 + p);
    page_table_changed();
    const std::string path = at("CUT.ZRD");
    ASSERT_EQ(zrd_write(path.c_str(), "CUT"), 0);
    bytes b = file_bytes(path);
    // The page section ends where the page index begins (directory entry 6).
    const int32_t index_at = get32(b, 324 + 8 * 6);
    ASSERT_GT(index_at, 4 * kFull);
    // The last full page's bytes cut in half, the sections behind kept where they were
    // said to be: the page section then claims bytes beyond the end of the file.
    bytes cut(b.begin(), b.begin() + (index_at - kFull / 2));
    write_file(path, cut);
    EXPECT_EQ(load_new(path, 0x200), -99);
    EXPECT_EQ(shown_boxes().size(), 1u);
}

}  // namespace
