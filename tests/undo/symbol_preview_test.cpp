// A symbol drawn into a dialog control for a moment: the picture, and the drawing left as
// it was (its own masters, its undo history, its id counter and modified flag).
#include <filesystem>
#include <fstream>

#include "store/preview.h"
#include "symbols/symbol_files.h"
#include "undo_fixture.h"
#include "win32.h"

namespace {

constexpr int kControl = 1080;
constexpr int kWidth = 120, kHeight = 90;

LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

// What a preview must not change.
struct drawing_state {
    size_t records;
    int32_t id_counter;
    int16_t modified, undo_records, undo_data, redo_records;
    bool operator==(const drawing_state&) const = default;
};
drawing_state state_now() {
    return {stored_records(), cur_settings->id_counter, cur_krd->modified,
            cur_krd->undo->record_fill, cur_krd->undo->data_fill, cur_krd->redo->record_fill};
}

class SymbolPreview : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = host_proc;
        wc.lpszClassName = "SymbolPreviewHost";
        RegisterClass(&wc);
        host_ = CreateWindow("SymbolPreviewHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND(), HMENU(),
                             HINSTANCE(), nullptr);
        CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, kWidth, kHeight, host_, HMENU(kControl),
                     HINSTANCE(), nullptr);
        folder_ = dir_ + "/symbols";
        std::filesystem::create_directory(folder_);
        cur_settings->active_layer = 1;
    }
    void TearDown() override {
        DestroyWindow(host_);
        UnregisterClass("SymbolPreviewHost", HINSTANCE());
        UndoTest::TearDown();
    }
    // A symbol file of a line and a circle; the objects it was made of are removed.
    void make_symbol(const char* name) {
        const object_id line = add_line(2, 1000, 1000, 5000, 1000);
        const object_id circle = add_circle(3, 3000, 2000, 800);
        ASSERT_EQ(sym_make_file({line, circle}, 1000, 1000, folder_.c_str(), name), 0);
        obj_remove(line);
        obj_remove(circle);
    }
    // The pixels of the picture the control shows that differ from the background.
    int drawn_pixels() {
        HWND control = GetDlgItem(host_, kControl);
        const HBITMAP picture(static_cast<uint32_t>(SendMessage(control, STM_GETIMAGE, 0, 0)));
        if (!picture) return -1;
        BITMAP info{};
        GetObject(picture, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, kWidth);
        EXPECT_EQ(info.bmHeight, kHeight);
        HDC dc = CreateCompatibleDC(HDC());
        const HGDIOBJ old = SelectObject(dc, picture);
        const COLORREF background = GetPixel(dc, 0, 0);
        int n = 0;
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) n += GetPixel(dc, x, y) != background;
        SelectObject(dc, old);
        DeleteDC(dc);
        return n;
    }
    HWND host_ = HWND();
    std::string folder_;
};

TEST_F(SymbolPreview, TheDrawingKeepsItsOwnMastersAndUndoHistory) {
    make_symbol("PREV.SYM");
    // An unused group master of the drawing's own, and some history to undo.
    const object_id own = grp_make({add_line(1, 0, 0, 100, 0)}, 0, 0);
    ASSERT_GT(own, 0);
    undo_begin_group();
    create_line(1, 0, 0, 50, 50);
    undo_end_group();
    cur_krd->modified = 1;
    const drawing_state before = state_now();
    ASSERT_GT(before.undo_records, 0);

    EXPECT_EQ(preview_symbol_2d(host_, kControl, (folder_ + "/PREV.SYM").c_str()), 0);
    EXPECT_GT(drawn_pixels(), 20);
    EXPECT_EQ(state_now(), before);
    object_header* r = nullptr;
    EXPECT_EQ(obj_get(own, &r), 0);
    EXPECT_NE(sym_find_master(PAGE_SYMBOLS, 0, "PREV.SYM", &r), 0);
    // The next object gets the id it would have had without the preview.
    EXPECT_EQ(objid_seq(add_line(1, 0, 0, 10, 10)), before.id_counter);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(SymbolPreview, ASymbolAlreadyInTheDrawingStaysThere) {
    make_symbol("KEPT.SYM");
    const object_id master = sym_load_master(0, folder_.c_str(), "KEPT.SYM", 1, 1);
    ASSERT_GT(master, 0);
    const drawing_state before = state_now();
    EXPECT_EQ(preview_symbol_2d(host_, kControl, (folder_ + "/KEPT.SYM").c_str()), 0);
    EXPECT_EQ(state_now(), before);
    object_header* r = nullptr;
    ASSERT_EQ(sym_find_master(PAGE_SYMBOLS, 0, "KEPT.SYM", &r), 0);
    EXPECT_EQ(r->segid, master);
}

// Files that cannot be read give -99, an empty control and nothing left behind.
TEST_F(SymbolPreview, AnUnreadableSymbolLeavesNothing) {
    make_symbol("GOOD.SYM");
    std::vector<uint8_t> good;
    {
        std::ifstream in(folder_ + "/GOOD.SYM", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(good.size(), 60u);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"JUNK.SYM", std::vector<uint8_t>(100, 'x')},
        {"SHORT.SYM", std::vector<uint8_t>(good.begin(), good.end() - 10)},
        {"MISSING.SYM", {}},
    };
    for (const auto& c : cases) {
        if (!c.bytes.empty()) {
            std::ofstream out(folder_ + "/" + c.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        const drawing_state before = state_now();
        EXPECT_EQ(preview_symbol_2d(host_, kControl, (folder_ + "/" + c.name).c_str()), -99) << c.name;
        EXPECT_EQ(drawn_pixels(), 0) << c.name;
        EXPECT_EQ(state_now(), before) << c.name;
    }
}

}  // namespace
