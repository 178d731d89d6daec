// A symbol drawn into a dialog control for a moment: the picture, and the drawing left as
// it was (its own masters, its undo history, its id counter and modified flag).
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "display/view3d_orient.h"
#include "core/drawing_records.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "symbols/preview.h"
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

// The page table as page choice sees it: the class, fill and buffer of every entry.
struct page_state {
    int16_t layer, kind, used, count, capacity;
    bool buffer;
    bool operator==(const page_state&) const = default;
};
struct pages_state {
    int32_t highest_page;
    std::vector<page_state> pages;
    bool operator==(const pages_state&) const = default;
};
pages_state pages_now() {
    pages_state s{cur_settings->highest_page, {}};
    for (int p = 0; p < kMaxPages; ++p) {
        const page_entry& e = cur_krd->pages[p];
        s.pages.push_back({e.layer, e.kind, e.used, e.count, e.capacity, e.buffer != nullptr});
    }
    return s;
}

// The view and the settings a 3D preview borrows.
struct view_state {
    int32_t world[4], int_scale, eye[3], focal[3], extents[4], current_point[3];
    int16_t width, height, projection, grid3d_filter, mode_3d;
    double combined[4][4];
    HDC dc;
    bool operator==(const view_state& o) const {
        return std::memcmp(world, o.world, sizeof world) == 0 && int_scale == o.int_scale &&
               std::memcmp(eye, o.eye, sizeof eye) == 0 && std::memcmp(focal, o.focal, sizeof focal) == 0 &&
               std::memcmp(extents, o.extents, sizeof extents) == 0 &&
               std::memcmp(current_point, o.current_point, sizeof current_point) == 0 && width == o.width &&
               height == o.height && projection == o.projection && grid3d_filter == o.grid3d_filter &&
               mode_3d == o.mode_3d && std::memcmp(combined, o.combined, sizeof combined) == 0 && dc == o.dc;
    }
};
view_state view_now() {
    const krv* v = cur_krv;
    view_state s{};
    std::memcpy(s.world, v->world, sizeof s.world);
    s.int_scale = v->int_scale;
    std::memcpy(s.eye, v->eye, sizeof s.eye);
    std::memcpy(s.focal, v->focal, sizeof s.focal);
    std::memcpy(s.extents, cur_settings->extents, sizeof s.extents);
    std::memcpy(s.current_point, app->current_point, sizeof s.current_point);
    s.width = v->width;
    s.height = v->height;
    s.projection = v->projection;
    s.grid3d_filter = cur_settings->grid3d_filter;
    s.mode_3d = app->mode_3d;
    std::memcpy(s.combined, v->combined, sizeof s.combined);
    s.dc = v->dc;
    return s;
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
    // A 3D symbol file of a cube of six faces, 4000 on a side with a corner at the
    // insertion point; the faces it was made of are removed.
    void make_cube(const char* name) {
        constexpr int32_t a = 4000;
        const std::array<std::array<int32_t, 3>, 8> c = {{{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0},
                                                          {0, 0, a}, {a, 0, a}, {a, a, a}, {0, a, a}}};
        const int sides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        std::vector<object_id> faces;
        for (const auto& f : sides) {
            ASSERT_EQ(face3d_begin(c[f[0]].data(), c[f[1]].data(), kPenDraw), 0);
            // The face under construction answers its temporary id.
            ASSERT_NE(face3d_add_vertex(kPenDraw, c[f[2]].data()), kStoreOff);
            ASSERT_NE(face3d_add_vertex(kPenDraw, c[f[3]].data()), kStoreOff);
            const object_id id = face3d_end(1);
            ASSERT_GT(id, 0);
            faces.push_back(id);
        }
        const int32_t base[3] = {0, 0, 0};
        ASSERT_EQ(sym3_make_file(faces, base, folder_.c_str(), name), 0);
        for (object_id id : faces) obj_remove(id);
    }
    // 3D mode with an isometric view of the drawing.
    void look_isometric(int16_t projection) {
        app->mode_3d = 1;
        cur_krd->mode_3d = 1;
        krv* v = cur_krv;
        const int32_t eye[3] = {100000, -100000, 100000}, focal[3] = {0, 0, 0};
        const double up[3] = {0, 0, 1};
        for (int i = 0; i < 3; ++i) v->eye[i] = eye[i], v->focal[i] = focal[i], v->up[i] = up[i];
        v->cone = 60;
        v->plane_adjust = 1;
        ASSERT_EQ(view_look_at(eye, focal, up, 0), 0);
        v->projection = -1;
        view_set_projection_kind(projection, 1);
    }
    // The box of the picture's pixels that differ from the background: left, top, right,
    // bottom (right < left when there are none).
    std::array<int, 4> drawn_box() {
        std::array<int, 4> box{kWidth, kHeight, -1, -1};
        each_pixel([&](int x, int y, bool drawn) {
            if (!drawn) return;
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        });
        return box;
    }
    // The pixels of the picture the control shows that differ from the background.
    int drawn_pixels() {
        int n = 0;
        return each_pixel([&](int, int, bool drawn) { n += drawn; }) ? n : -1;
    }
    // Calls f(x, y, differs from the background) for each pixel of the picture; false
    // when the control shows none.
    template <typename F>
    bool each_pixel(F f) {
        HWND control = GetDlgItem(host_, kControl);
        const HBITMAP picture(static_cast<uint32_t>(SendMessage(control, STM_GETIMAGE, 0, 0)));
        if (!picture) return false;
        BITMAP info{};
        GetObject(picture, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, kWidth);
        EXPECT_EQ(info.bmHeight, kHeight);
        HDC dc = CreateCompatibleDC(HDC());
        const HGDIOBJ old = SelectObject(dc, picture);
        const COLORREF background = GetPixel(dc, 0, 0);
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) f(x, y, GetPixel(dc, x, y) != background);
        SelectObject(dc, old);
        DeleteDC(dc);
        return true;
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

TEST_F(SymbolPreview, A3dSymbolIsDrawnInTheViewAndLeavesNothing) {
    make_cube("CUBE.S3D");
    undo_begin_group();
    create_line(1, 0, 0, 50, 50);
    undo_end_group();
    cur_krd->modified = 0;
    for (int16_t projection : {1, 0}) {  // axonometric, perspective
        SCOPED_TRACE(projection);
        look_isometric(projection);
        cur_settings->grid3d_filter = 1;  // a 3D grid box far from where the preview places
        const drawing_state before = state_now();
        const view_state view_before = view_now();
        const pages_state pages_before = pages_now();
        EXPECT_EQ(preview_symbol_3d(host_, kControl, (folder_ + "/CUBE.S3D").c_str()), 0);
        // Seen from a corner, the cube's edges make a hexagon: drawn inside the picture
        // (nothing cut at its edges), about its middle, and over a good part of it.
        const std::array<int, 4> box = drawn_box();
        EXPECT_GT(drawn_pixels(), 100);
        EXPECT_GE(box[0], 2);
        EXPECT_GE(box[1], 2);
        EXPECT_LE(box[2], kWidth - 3);
        EXPECT_LE(box[3], kHeight - 3);
        EXPECT_NEAR((box[0] + box[2]) / 2, kWidth / 2, 4);
        EXPECT_NEAR((box[1] + box[3]) / 2, kHeight / 2, 4);
        EXPECT_GT(box[3] - box[1], kHeight / 3);
        EXPECT_EQ(state_now(), before);
        EXPECT_TRUE(view_now() == view_before);
        EXPECT_EQ(pages_now(), pages_before);
        object_header* r = nullptr;
        EXPECT_NE(sym3_find_master(PAGE_SYMBOLS_3D, 0, "CUBE.S3D", &r), 0);
        EXPECT_TRUE(shown_boxes().empty());
    }
    const int32_t next = cur_settings->id_counter;
    EXPECT_EQ(objid_seq(add_line(1, 0, 0, 10, 10)), next);
}

TEST_F(SymbolPreview, AnUnreadable3dSymbolLeavesNothing) {
    look_isometric(1);
    make_cube("GOOD.S3D");
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"JUNK.S3D", std::vector<uint8_t>(100, 'x')},
        {"MISSING.S3D", {}},
    };
    for (const auto& c : cases) {
        if (!c.bytes.empty()) {
            std::ofstream out(folder_ + "/" + c.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        const drawing_state before = state_now();
        const pages_state pages_before = pages_now();
        EXPECT_EQ(preview_symbol_3d(host_, kControl, (folder_ + "/" + c.name).c_str()), -99) << c.name;
        EXPECT_EQ(drawn_pixels(), 0) << c.name;
        EXPECT_EQ(state_now(), before) << c.name;
        EXPECT_EQ(pages_now(), pages_before) << c.name;
    }
    // A 2D symbol file is not a 3D one.
    make_symbol("FLAT.SYM");
    const drawing_state before = state_now();
    EXPECT_EQ(preview_symbol_3d(host_, kControl, (folder_ + "/FLAT.SYM").c_str()), -99);
    EXPECT_EQ(state_now(), before);
}

// When the active layer's pages are full, a preview's instance takes a new page of the
// largest size, which page choice never takes again for its class: each preview would keep
// one more page entry. The pages a preview took are given back.
TEST_F(SymbolPreview, PreviewsGiveBackThePagesTheyTook) {
    make_symbol("PAGE.SYM");
    auto layer_pages_full = [] {
        int n = 0;
        for (int p = 0; p < kMaxPages; ++p) {
            const page_entry& e = cur_krd->pages[p];
            if (e.layer != 1 || e.kind != 0) continue;
            ++n;
            if (e.capacity - e.used >= 140) return false;  // an instance of PAGE.SYM fits
        }
        return n >= 2;
    };
    for (int i = 0; i < 5000 && !layer_pages_full(); ++i) add_line(1, i, 0, i, 1000);
    ASSERT_TRUE(layer_pages_full());
    const pages_state before = pages_now();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(preview_symbol_2d(host_, kControl, (folder_ + "/PAGE.SYM").c_str()), 0);
        EXPECT_EQ(pages_now(), before) << i;
    }
    // The drawing's next page is the one it would have had without the previews.
    object_id next = 0;
    for (int i = 0; i < 100 && (next == 0 || objid_page(next) <= before.highest_page); ++i)
        next = add_line(1, 0, 0, 10, 10);
    EXPECT_EQ(objid_page(next), before.highest_page + 1);
}

TEST(SymbolPreview3dScale, OneScaleFitsTheSymbolIntoHalfThePicture) {
    const struct {
        int32_t width, height;
        double x, y, z, scale;
    } cases[] = {
        {1000, 1000, 10, 10, 10, 50},      // a cube
        {2000, 1000, 10, 10, 5, 50},       // the height bounds it
        {2000, 1000, 10, 10, 20, 25},      // ... and its depth more
        {1000, 2000, 10, 10, 5, 50},       // the width bounds it
        {1000, 2000, 10, 10, 40, 12.5},    // ... and its depth more
        {1000, 1000, 10, 20, 40, 12.5},    // the depth across and up
        {1000, 1000, 0, 0, 0, 500},        // a point: each size at least 1
        {1000, 1000, -5, 10, 0, 50},
    };
    for (const auto& c : cases) {
        const double size[3] = {c.x, c.y, c.z};
        EXPECT_DOUBLE_EQ(preview_symbol_3d_scale(c.width, c.height, size), c.scale)
            << c.width << "x" << c.height << " " << c.x << "," << c.y << "," << c.z;
    }
}

// A line texture's preview: a post 2000 units right of its insertion point and 5000 high
// repeats every 2000 units (about four pixels) across the control, each copy a column of
// its own, and the drawing is left as it was.
TEST_F(SymbolPreview, ALineTextureSymbolShowsAsARowOfCopies) {
    const object_id post = add_line(2, 2000, 1000, 2000, 6000);
    ASSERT_EQ(sym_make_file({post}, 0, 1000, folder_.c_str(), "POST.SYM"), 0);
    obj_remove(post);
    const drawing_state before = state_now();
    ASSERT_EQ(preview_symbol_2d_row(host_, kControl, (folder_ + "/POST.SYM").c_str()), 0);
    EXPECT_EQ(state_now(), before);
    const symbol_row row = symbol_row_layout(kWidth * 512, kHeight * 512, 2000, 5000);
    ASSERT_EQ(row.count, 30);
    // The runs of drawn pixels along the middle row, one a copy.
    int runs = 0;
    bool in_run = false;
    each_pixel([&](int, int y, bool drawn) {
        if (y != kHeight / 2) return;
        if (drawn && !in_run) ++runs;
        in_run = drawn;
    });
    EXPECT_EQ(runs, row.count);
    // The row is centred on the middle line, the posts at their own size (about ten
    // pixels high).
    const auto box = drawn_box();
    EXPECT_NEAR((box[1] + box[3]) / 2.0, kHeight / 2.0, 2.0) << box[1] << ".." << box[3];
    EXPECT_NEAR(box[3] - box[1], 9, 2) << box[1] << ".." << box[3];
    EXPECT_EQ(preview_symbol_2d_row(host_, kControl, (folder_ + "/NONE.SYM").c_str()), -99);
}

TEST(SymbolRowLayout, CopiesAtTheirSizeWhereTheyFitAndAtMostAHundred) {
    const struct {
        int32_t width, height, w, h;
        double scale;
        int32_t step, first_left, count;
    } cases[] = {
        // At its own size, the 1440 the whole steps leave shared by the two ends.
        {61440, 46080, 2000, 5000, 1.0, 2000, 720, 30},
        // Taller than the control: shrunk to its height, then halved to leave room.
        {46080, 46080, 1000, 92160, 0.25, 250, 40, 100},
        // Wider than the control: shrunk to its width and halved; two copies fill it.
        {61440, 46080, 122880, 1000, 0.25, 30720, 0, 2},
        // A symbol more than half the control's width: halved, three copies.
        {61440, 46080, 40000, 1000, 0.5, 20000, 720, 3},
        // A tiny symbol: the row ends at the hundredth copy.
        {61440, 46080, 10, 10, 1.0, 10, 0, 100},
        // A symbol without extent is taken as one unit.
        {61440, 46080, 0, 0, 1.0, 1, 0, 100},
    };
    for (const auto& c : cases) {
        const symbol_row row = symbol_row_layout(c.width, c.height, c.w, c.h);
        EXPECT_DOUBLE_EQ(row.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(row.step, c.step) << c.w << "x" << c.h;
        EXPECT_EQ(row.first_left, c.first_left) << c.w << "x" << c.h;
        EXPECT_EQ(row.count, c.count) << c.w << "x" << c.h;
    }
}

}  // namespace
