// 2D vectors on the clipboard: captured from a 3D view, pasted into a 2D drawing as line
// sets through the clipboard, damaged blocks refused, and nothing half-pasted.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "../store/drawing_fixture.h"
#include "api/api_builders.h"
#include "clipboard/clip_commands.h"
#include "ole/ole_clipboard.h"
#include "symbols/symbol_interface.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "display/vector_capture.h"
#include "store/aux_records.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "clipboard/clip_api.h"
#include "clipboard/clip_block.h"
#include "clipboard/clip_pictures.h"
#include "clipboard/clip_vectors.h"
#include "files/file_commands.h"
#include "store/symbol_masters.h"

namespace {

class ClipVectors : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        clip_register_formats();
    }
    void TearDown() override {
        app->mode_3d = 0;
        DrawingTest::TearDown();
    }
    // Two segments as a 3D view would hand them over: (10, 20)-(30, 20) on layer 4 in
    // colour 3, and (30, 20)-(30, 60) on layer 5 in colour 6, style 1, weight 2.
    static std::vector<uint8_t> captured() {
        app->mode_3d = 1;
        EXPECT_EQ(clipvec_begin(), 1);
        EXPECT_TRUE(clip_rendering_active());
        clipvec_set_pen(4);
        clipvec_add(10, 20, 30, 20, 3, 0, 0);
        clipvec_set_pen(5);
        clipvec_add(30, 20, 30, 60, 6, 1, 2);
        const HGLOBAL mem = clipvec_end();
        app->mode_3d = 0;
        EXPECT_FALSE(clip_rendering_active());
        std::vector<uint8_t> b;
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(mem))) {
            b.assign(p, p + GlobalSize(mem));
            GlobalUnlock(mem);
        }
        GlobalFree(mem);
        return b;
    }
    static void put_on_clipboard(const std::vector<uint8_t>& bytes, UINT format) {
        const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(mem), bytes.data(), bytes.size());
        GlobalUnlock(mem);
        ASSERT_TRUE(OpenClipboard(HWND()));
        EmptyClipboard();
        ASSERT_TRUE(SetClipboardData(format, mem));
        CloseClipboard();
    }
    static std::vector<object_header*> live() {
        std::vector<object_header*> out;
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0) out.push_back(r);
        return out;
    }
};

TEST_F(ClipVectors, CaptureWritesTheBlockLayout) {
    const std::vector<uint8_t> b = captured();
    ASSERT_EQ(b.size(), kClipvecHeadBytes + 2 * 26);
    int16_t version;
    int32_t head[5];
    std::memcpy(&version, b.data(), 2);
    std::memcpy(head, b.data() + 2, sizeof head);
    EXPECT_EQ(version, 500);
    EXPECT_EQ(head[0], 10);  // minimum x, y, maximum x, y, count
    EXPECT_EQ(head[1], 20);
    EXPECT_EQ(head[2], 30);
    EXPECT_EQ(head[3], 60);
    EXPECT_EQ(head[4], 2);
    int16_t words[5];
    std::memcpy(words, b.data() + kClipvecHeadBytes + 26 + 8, sizeof words);
    EXPECT_EQ(words[0], 5);  // layer, colour, style, weight, further points
    EXPECT_EQ(words[1], 6);
    EXPECT_EQ(words[2], 1);
    EXPECT_EQ(words[3], 2);
    EXPECT_EQ(words[4], 1);
    // In 2D there is nothing to capture; nothing captured gives no block.
    EXPECT_EQ(clipvec_begin(), 0);
    app->mode_3d = 1;
    ASSERT_EQ(clipvec_begin(), 1);
    EXPECT_EQ(clipvec_begin(), -1);  // one at a time
    EXPECT_FALSE(clipvec_end());
}

// Each format this program pastes, through the clipboard into a box twice as wide as it:
// the objects arrive in place, stretched, selected.
TEST_F(ClipVectors, EveryFormatRoundTripsThroughTheClipboard) {
    struct Case {
        const char* name;
        std::function<void()> copy;
        size_t objects;
        int32_t width;  // of the pasted objects' extents
    };
    const Case cases[] = {
        {"native objects",
         [] {
             const object_id id = add_lineset(2, {{100, 100}, {120, 100}, {120, 110}});
             const KRO_OSL_OBJECT item{id, 0, 0};
             osl_add(cur_krd->selection, &item, 0);
             ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
         },
         1, 40},
        {"2D vectors", [this] { put_on_clipboard(captured(), static_cast<UINT>(app->clipboard_formats[1])); }, 2, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        c.copy();
        const size_t before = live().size();
        osl_clear(cur_krd->selection);
        const KRO_DDD_POINT c1{1000, 2000, 0};
        const int32_t box_w = c.width;
        const KRO_DDD_POINT c2{1000 + box_w, 2000, 0};  // an empty height keeps the content's own
        ASSERT_EQ(KroEditPaste(&c1, &c2), KRO_OK);
        ASSERT_EQ(live().size(), before + c.objects);
        EXPECT_EQ(cur_krd->selection->count, static_cast<int32_t>(c.objects));
        int32_t min_x = INT32_MAX, max_x = INT32_MIN, min_y = INT32_MAX;
        for (const object_header* r : live()) {
            if (r->x1 < 1000) continue;
            min_x = std::min<int32_t>(min_x, r->x1);
            max_x = std::max<int32_t>(max_x, r->x2);
            min_y = std::min<int32_t>(min_y, r->y1);
        }
        EXPECT_EQ(min_x, 1000);
        EXPECT_EQ(min_y, 2000);
        EXPECT_EQ(max_x, 1000 + box_w);
    }
}

TEST_F(ClipVectors, PastedVectorsKeepTheirPens) {
    const std::vector<uint8_t> b = captured();
    const int32_t origin[3] = {500, 700, 0};
    const double scales[3] = {2.0, 1.0, 1.0};
    std::vector<int32_t> made;
    ASSERT_EQ(clipvec_paste(b.data(), b.size(), origin, scales, &made), KRO_OK);
    ASSERT_EQ(made.size(), 2u);
    object_header* r = nullptr;
    ASSERT_EQ(obj_get(made[1], &r), 0);
    EXPECT_EQ(+r->type, KIND_LINESET);
    EXPECT_EQ(+r->layer, 5);
    EXPECT_EQ(+r->color, 6);
    EXPECT_EQ(+r->x1, 500 + 40);  // x doubled from the insertion point
    EXPECT_EQ(+r->y1, 700);
    EXPECT_EQ(+r->y2, 740);
}

// Damaged or newer blocks are refused whole, and a block whose last line cannot be made
// leaves none of the others behind.
TEST_F(ClipVectors, DamagedBlocksAreRefusedAndNothingIsHalfPasted) {
    const std::vector<uint8_t> good = captured();
    struct Bad {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Bad cases[] = {
        {"version above 500", [](std::vector<uint8_t>& b) { b[0] = 0xF5; b[1] = 0x01; }},  // 501
        {"short head", [](std::vector<uint8_t>& b) { b.resize(21); }},
        {"cut record", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
        {"more records than bytes", [](std::vector<uint8_t>& b) { b[18] = 3; }},
        {"negative point count", [](std::vector<uint8_t>& b) { b[kClipvecHeadBytes + 16] = 0xFF; b[kClipvecHeadBytes + 17] = 0xFF; }},
        {"point count past the end", [](std::vector<uint8_t>& b) { b[kClipvecHeadBytes + 26 + 16] = 9; }},
        {"inverted extents", [](std::vector<uint8_t>& b) { b[2] = 0x7F; }},
    };
    const int32_t origin[3] = {0, 0, 0};
    const double scales[3] = {1, 1, 1};
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        c.spoil(b);
        double size[3];
        EXPECT_EQ(clipvec_size(b.data(), b.size(), size), -99);
        EXPECT_EQ(clipvec_paste(b.data(), b.size(), origin, scales, nullptr), KRO_ERROR);
        EXPECT_TRUE(live().empty());
    }
    // The second line lands outside the world when stretched: the first goes again.
    const double huge[3] = {1.0, 1e8, 1.0};
    std::vector<int32_t> made;
    EXPECT_EQ(clipvec_paste(good.data(), good.size(), origin, huge, &made), KRO_ERROR);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(live().empty());
    // Through the paste command the failure is a failure, not a half paste.
    put_on_clipboard(std::vector<uint8_t>(good.begin(), good.end() - 3), static_cast<UINT>(app->clipboard_formats[1]));
    const KRO_DDD_POINT c1{0, 0, 0}, c2{10, 10, 0};
    EXPECT_EQ(KroEditPaste(&c1, &c2), KRO_ERROR);
    EXPECT_TRUE(live().empty());
}

}  // namespace

namespace {

// A picture one inch by half an inch (a blue rectangle) on the clipboard.
HMETAFILE put_picture() {
    HDC meta = CreateMetaFile(nullptr);
    SetWindowExtEx(meta, 2540, 1270, nullptr);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(meta, blue);
    Rectangle(meta, 0, 0, 2540, 1270);
    DeleteObject(blue);
    const HMETAFILE mf = CloseMetaFile(meta);
    const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(mem));
    *pict = METAFILEPICT{MM_ANISOTROPIC, 2540, 1270, mf};
    GlobalUnlock(mem);
    EXPECT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    EXPECT_TRUE(SetClipboardData(CF_METAFILEPICT, mem));
    CloseClipboard();
    return mf;
}

}  // namespace

// A pasted picture becomes a CADAUX aux data object holding the picture's metafile and
// one instance of it, selected; the clipboard keeps its own picture.
TEST_F(ClipVectors, PastedPictureBecomesAnAuxObjectAndInstance) {
    cur_settings->active_layer = 2;  // instances go on the active layer
    const HMETAFILE mf = put_picture();
    std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
    EXPECT_EQ(clip_best_format(), static_cast<UINT>(CF_METAFILEPICT));
    const double unit = cur_settings->points_per_unit * cur_settings->drawing_scale;  // one inch
    const KRO_DDD_POINT c1{100, 200, 0}, c2{100, 200, 0};  // no box: the picture's own size
    ASSERT_EQ(KroEditPaste(&c1, &c2), KRO_OK);
    ASSERT_EQ(cur_krd->selection->count, 1);
    object_header* instance = nullptr;
    for (object_header* r : live())
        if (r->type == KIND_AUX) instance = r;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(+instance->pos_x, 100);
    EXPECT_EQ(+instance->pos_y, 200);
    int32_t master;
    std::memcpy(&master, obj_data(instance) + 48, 4);
    char name[16] = {};
    std::vector<uint8_t> data(22 + bits.size());
    ASSERT_EQ(KroGetAuxData(master, name, data.data(), static_cast<int32_t>(data.size())),
              static_cast<int32_t>(data.size()));
    EXPECT_STREQ(name, "CADAUX");
    int16_t words[2];
    int32_t box[2], count;
    int16_t mapping[3];
    std::memcpy(words, data.data(), 4);
    std::memcpy(box, data.data() + 4, 8);
    std::memcpy(mapping, data.data() + 12, 6);
    std::memcpy(&count, data.data() + 18, 4);
    EXPECT_EQ(words[0], 3);
    EXPECT_EQ(box[0], static_cast<int32_t>(std::lround(unit)));
    EXPECT_EQ(box[1], static_cast<int32_t>(std::lround(unit / 2)));
    EXPECT_EQ(mapping[0], MM_ANISOTROPIC);
    EXPECT_EQ(mapping[1], 2540);
    EXPECT_EQ(mapping[2], 1270);
    EXPECT_EQ(count, static_cast<int32_t>(bits.size()));
    EXPECT_TRUE(std::equal(bits.begin(), bits.end(), data.begin() + 22));
    // The clipboard's picture is still whole: it pastes again.
    ASSERT_EQ(KroEditPaste(&c1, &c2), KRO_OK);
}

// The picture size of a world rectangle: 600 x 300 at one unit per inch and scale 1 is
// capped at 12 inches keeping its proportion; a single point still gives a picture.
TEST_F(ClipVectors, PictureExtents) {
    cur_settings->points_per_unit = 1;
    cur_settings->drawing_scale = 1.0;
    int32_t w = 0, h = 0;
    clip_picture_extent(0, 0, 600, 300, &w, &h);
    EXPECT_EQ(w, 30480);
    EXPECT_EQ(h, 15240);
    cur_settings->points_per_unit = 2540;  // a world unit of a hundredth of a millimetre
    clip_picture_extent(10, 10, 2010, 1010, &w, &h);
    EXPECT_EQ(w, 2000);
    EXPECT_EQ(h, 1000);
    clip_picture_extent(5, 5, 5, 5, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
}

// Copy in 2D also puts a picture of the selection on the clipboard, which plays back the
// objects' lines. The picture shows what the view shows of the selection: here all of it.
TEST_F(ClipVectors, CopyInTwoDimensionsGivesAPicture) {
    cur_settings->points_per_unit = 2540;
    cur_settings->drawing_scale = 1.0;
    const int32_t shown[4] = {0, 0, 2000, 2000};
    std::memcpy(cur_krv->world, shown, sizeof shown);
    const object_id id = add_lineset(2, {{100, 100}, {1100, 100}, {1100, 600}, {100, 600}, {100, 100}});
    const KRO_OSL_OBJECT item{id, 0, 0};
    osl_add(cur_krd->selection, &item, 0);
    ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    ASSERT_TRUE(OpenClipboard(HWND()));
    const METAFILEPICT pict = *static_cast<const METAFILEPICT*>(GlobalLock(GetClipboardData(CF_METAFILEPICT)));
    EXPECT_EQ(pict.mm, MM_ANISOTROPIC);
    EXPECT_EQ(pict.xExt, 1000);
    EXPECT_EQ(pict.yExt, 500);
    HDC screen = GetDC(HWND());
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 120, 70);
    ReleaseDC(HWND(), screen);
    SelectObject(dc, bm);
    RECT all{0, 0, 120, 70};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrgEx(dc, 10, 10, nullptr);
    SetViewportExtEx(dc, 100, 50, nullptr);
    EXPECT_TRUE(PlayMetaFile(dc, pict.hMF));
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    int drawn = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 120; ++x) drawn += GetPixel(dc, x, y) != RGB(255, 255, 255);
    EXPECT_GT(drawn, 200);  // the outline of a 100 x 50 box
    CloseClipboard();
    DeleteDC(dc);
    DeleteObject(bm);
}

// Aux instances travel in the native block with their aux data: two instances of one
// picture are pasted as two instances of one new aux data object holding the same bytes.
TEST_F(ClipVectors, AuxInstancesAreCopiedWithTheirAuxData) {
    cur_settings->active_layer = 2;
    put_picture();
    const KRO_DDD_POINT c1{100, 200, 0};
    ASSERT_EQ(KroEditPaste(&c1, &c1), KRO_OK);
    auto master_of = [](int32_t id) {
        object_header* r = nullptr;
        int32_t m = 0;
        if (obj_get(id, &r) == 0) std::memcpy(&m, obj_data(r) + 48, 4);
        return m;
    };
    std::vector<int32_t> instances;
    for (object_header* r : live())
        if (r->type == KIND_AUX) instances.push_back(r->segid);
    ASSERT_EQ(instances.size(), 1u);
    const KRO_DDD_POINT c2{300, 200, 0};
    instances.push_back(KroPutInstance(master_of(instances[0]), &c2, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0,
                                       static_cast<int16_t>(KRO_FALSE)));
    ASSERT_TRUE(objid_is_stored(instances[1]));
    std::vector<uint8_t> block;
    int32_t ext[6];
    ASSERT_TRUE(clip_native_bytes(nullptr, &instances, &block, ext));
    const int32_t origin[3] = {1000, 1000, 0};
    const double size[3] = {0, 0, 0}, scales[3] = {1, 1, 1};
    std::vector<int32_t> made;
    ASSERT_EQ(clip_paste_native(block.data(), block.size(), origin, size, scales, 0, &made), 1);
    ASSERT_EQ(made.size(), 2u);
    const int32_t copy = master_of(made[0]);
    EXPECT_EQ(master_of(made[1]), copy);
    EXPECT_NE(copy, master_of(instances[0]));
    std::vector<uint8_t> a(4096), b(4096);
    char na[16], nb[16];
    const int32_t la = KroGetAuxData(master_of(instances[0]), na, a.data(), 4096);
    const int32_t lb = KroGetAuxData(copy, nb, b.data(), 4096);
    ASSERT_GT(la, 22);
    EXPECT_EQ(la, lb);
    EXPECT_STREQ(nb, "CADAUX");
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + la, b.begin()));
}

// A recorded paste replays by its format's name: the picture by "Picture", 2D vectors by
// their format's name; a format that is not on the clipboard is refused.
TEST_F(ClipVectors, RecordedPastesReplayByFormatName) {
    cur_settings->active_layer = 2;
    put_picture();
    const KRO_DDD_POINT c1{100, 200, 0}, c2{100, 200, 0};
    EXPECT_EQ(KroEditPasteSpecial("Korvelin 2D Vectors from 3D", &c1, &c2), KRO_ERROR);
    EXPECT_EQ(KroEditPasteSpecial("Picture", &c1, &c2), KRO_OK);
    put_on_clipboard(captured(), static_cast<UINT>(app->clipboard_formats[1]));
    EXPECT_EQ(KroEditPasteSpecial("Korvelin 2D Vectors from 3D", &c1, &c2), KRO_OK);
    EXPECT_EQ(KroEditPasteSpecial("Picture", &c1, &c2), KRO_ERROR);
    size_t aux = 0, lines = 0;
    for (const object_header* r : live()) {
        aux += r->type == KIND_AUX;
        lines += r->type == KIND_LINESET;
    }
    EXPECT_EQ(aux, 1u);
    EXPECT_EQ(lines, 2u);
}
