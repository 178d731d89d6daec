// Metafile pictures of a selection: pens by weight in the picture's own units (a quarter
// of a millimetre a weight step), the picture played back to scale, the view and the
// drawing's output state given back, and a picture started without the view.
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "../display/display_fixture.h"
#include "api/api_builders.h"
#include "clipboard/clip_commands.h"
#include "display/vector_capture.h"
#include "display/view3d_orient.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "ole/ole_clipboard.h"
#include "store/osl.h"
#include "kr/png.h"
#include "kro_constants.h"
#include "clipboard/clip_api.h"
#include "clipboard/clip_pictures.h"
#include "clipboard/clip_vectors.h"
#include "files/file_commands.h"

namespace {

class ClipPicture : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        clip_register_formats();
        // A world unit of a tenth of a millimetre: ten of the picture's units.
        cur_settings->points_per_unit = 254;
        cur_settings->drawing_scale = 1.0;
    }
    void TearDown() override {
        if (OpenClipboard(HWND())) {
            EmptyClipboard();
            CloseClipboard();
        }
        DisplayTest::TearDown();
    }
    static void select(object_id id) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(cur_krd->selection, &item, 0);
    }
    // Lines across 0 - 60 x 0 - 40 (a box, and three verticals of weight 0, 1 and 3),
    // selected and copied: the picture is 600 x 400 hundredths of a millimetre.
    void copy_weighted_lines() {
        select(add_lineset(2, {{0, 0}, {60, 0}, {60, 40}, {0, 40}, {0, 0}}));
        const int16_t weights[] = {0, 1, 3};
        for (int i = 0; i < 3; ++i) {
            const object_id id = add_line(2, 15 + 15 * i, 5, 15 + 15 * i, 35);
            record_of(id)->weight = weights[i];
            record_of(id)->color = static_cast<int16_t>(1 + i);
            select(id);
        }
        ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    }
    // The clipboard's picture block, and its metafile's bytes.
    static METAFILEPICT clipboard_picture(std::vector<uint8_t>* bits) {
        METAFILEPICT pict{};
        if (!OpenClipboard(HWND())) return pict;
        if (const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(GetClipboardData(CF_METAFILEPICT)))) {
            pict = *p;
            GlobalUnlock(GetClipboardData(CF_METAFILEPICT));
        }
        CloseClipboard();
        if (pict.hMF && bits != nullptr) {
            bits->resize(GetMetaFileBitsEx(pict.hMF, 0, nullptr));
            GetMetaFileBitsEx(pict.hMF, static_cast<UINT>(bits->size()), bits->data());
        }
        return pict;
    }
    // The widths of the pens the metafile draws with, by colour: the pen selected at
    // each line, polyline, arc or ellipse record.
    static std::map<COLORREF, std::set<int>> pen_widths(const std::vector<uint8_t>& m) {
        struct Object {
            bool used = false, pen = false;
            COLORREF colour = 0;
            int width = 0;
        };
        std::vector<Object> table;
        int selected = -1;
        std::map<COLORREF, std::set<int>> widths;
        size_t at = 18;
        while (at + 6 <= m.size()) {
            uint32_t words;
            uint16_t function;
            std::memcpy(&words, m.data() + at, 4);
            std::memcpy(&function, m.data() + at + 4, 2);
            if (words < 3 || function == 0) break;
            const uint8_t* q = m.data() + at + 6;
            uint16_t slot = 0;
            std::memcpy(&slot, q, 2);
            switch (function) {
                case 0x02FA:  // CreatePenIndirect
                case 0x02FB:  // CreateFontIndirect
                case 0x02FC: {  // CreateBrushIndirect: each takes the lowest free slot
                    size_t free_slot = 0;
                    while (free_slot < table.size() && table[free_slot].used) ++free_slot;
                    if (free_slot == table.size()) table.emplace_back();
                    Object o{true, function == 0x02FA, 0, 0};
                    if (o.pen) {
                        int16_t width;
                        std::memcpy(&width, q + 2, 2);
                        std::memcpy(&o.colour, q + 6, 4);
                        o.width = width;
                    }
                    table[free_slot] = o;
                    break;
                }
                case 0x01F0: if (slot < table.size()) table[slot] = Object{}; break;   // DeleteObject
                case 0x012D: if (slot < table.size() && table[slot].pen) selected = slot; break;  // SelectObject
                case 0x0213: case 0x0325: case 0x0324: case 0x0817: case 0x0418:  // lines and curves
                    if (selected >= 0 && table[static_cast<size_t>(selected)].used)
                        widths[table[static_cast<size_t>(selected)].colour].insert(
                            table[static_cast<size_t>(selected)].width);
                    break;
                default: break;
            }
            at += size_t{words} * 2;
        }
        return widths;
    }
};

// Weight 1 is a pen 25 hundredths of a millimetre wide and weight 3 one of 75, whatever
// the screen shows; weight 0 stays the thinnest pen. The view, its devices, the drawing's
// pen and output state and the weight resolution are as they were after.
TEST_F(ClipPicture, PensAreAQuarterMillimetreAWeightStep) {
    show(2, 100, 75);
    const krv before = *cur_krv;
    const HPEN pen = cur_krd->pen;
    copy_weighted_lines();
    EXPECT_EQ(std::memcmp(before.world, cur_krv->world, sizeof before.world), 0);
    EXPECT_EQ(before.dc, cur_krv->dc);
    EXPECT_EQ(before.dc2, cur_krv->dc2);
    EXPECT_EQ(before.width, cur_krv->width);
    EXPECT_EQ(before.height, cur_krv->height);
    EXPECT_EQ(before.scale, cur_krv->scale);
    EXPECT_EQ(before.int_scale, cur_krv->int_scale);
    EXPECT_EQ(pen, cur_krd->pen);
    EXPECT_EQ(cur_krd->output_mode, 0);
    EXPECT_EQ(gdi_output_units_per_inch(), 0);
    EXPECT_EQ(gdi_output_step_inches(), 0.0);
    EXPECT_FALSE(clip_rendering_active());

    std::vector<uint8_t> bits;
    const METAFILEPICT pict = clipboard_picture(&bits);
    EXPECT_EQ(pict.mm, MM_ANISOTROPIC);
    EXPECT_EQ(pict.xExt, 600);
    EXPECT_EQ(pict.yExt, 400);
    auto widths = pen_widths(bits);
    EXPECT_EQ(widths[colour(1)], std::set<int>{1});  // the box and the weight 0 line
    EXPECT_EQ(widths[colour(2)], std::set<int>{25});
    EXPECT_EQ(widths[colour(3)], std::set<int>{75});
    EXPECT_EQ(widths.size(), 3u);

    // The screen's own weights play no part.
    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    CloseClipboard();
    osl_clear(cur_krd->selection);
    cur_settings->default_weight = 7;
    copy_weighted_lines();
    clipboard_picture(&bits);
    widths = pen_widths(bits);
    EXPECT_EQ(widths[colour(2)], std::set<int>{25});
    EXPECT_EQ(widths[colour(3)], std::set<int>{75});
}

// Played into 300 x 200 pixels, half the picture's size, a weight step is 12.5 pixels
// wide, and the box's outline lies on the edges of the box it is played into.
TEST_F(ClipPicture, PlayedPictureDrawsWeightsToScale) {
    copy_weighted_lines();
    const METAFILEPICT pict = clipboard_picture(nullptr);
    ASSERT_TRUE(pict.hMF);
    Canvas c(320, 220);
    c.fill(RGB(255, 255, 255));
    const int saved = SaveDC(c.dc);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, pict.xExt, pict.yExt, nullptr);
    SetViewportOrgEx(c.dc, 10, 10, nullptr);
    SetViewportExtEx(c.dc, 300, 200, nullptr);
    ASSERT_TRUE(PlayMetaFile(c.dc, pict.hMF));
    RestoreDC(c.dc, saved);
    std::string message;
    EXPECT_TRUE(kr::matches_reference(c.surface(), std::string(KR_SOURCE_DIR) + "/tests/transfer/refs/clip_picture.png",
                                      &message))
        << message;
    // Across the middle row: the box's sides are thin, the verticals 1, 13 and 38 pixels.
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < 320; ++x) {
        if (c.at(x, 110) != RGB(255, 255, 255)) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_LE(runs[0], 2);
    EXPECT_EQ(runs[1], 1);
    EXPECT_EQ(runs[2], 13);
    EXPECT_EQ(runs[3], 38);
    EXPECT_LE(runs[4], 2);
    // The box fills the picture less the margin of one world unit around it (5 pixels
    // here) along y, and sits centred along x.
    const auto box = c.ink_box(RGB(255, 255, 255));
    EXPECT_NEAR(box[0], 17, 1);
    EXPECT_NEAR(box[1], 15, 1);
    EXPECT_NEAR(box[2], 302, 1);
    EXPECT_NEAR(box[3], 204, 1);
}

// Without the view, a picture is a metafile of the rectangle's size for the caller to
// draw in; the view is left alone, and a second picture waits for the first to end.
TEST_F(ClipPicture, APictureWithoutTheView) {
    const int32_t min[2] = {0, 0}, max[2] = {100, 50};
    const krv before = *cur_krv;
    HDC dc = clip_metafile_begin(false, min, max);
    ASSERT_TRUE(dc);
    EXPECT_EQ(cur_krv->dc, before.dc);
    EXPECT_EQ(cur_krd->output_mode, 0);
    EXPECT_FALSE(clip_metafile_begin(false, min, max)) << "one picture at a time";
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 1000, 500);
    const HGLOBAL mem = clip_metafile_end(false, dc);
    ASSERT_TRUE(mem);
    const METAFILEPICT pict = *static_cast<const METAFILEPICT*>(GlobalLock(mem));
    GlobalUnlock(mem);
    EXPECT_EQ(pict.mm, MM_ANISOTROPIC);
    EXPECT_EQ(pict.xExt, 1000);
    EXPECT_EQ(pict.yExt, 500);
    EXPECT_GT(GetMetaFileBitsEx(pict.hMF, 0, nullptr), 18u);
    DeleteMetaFile(pict.hMF);
    GlobalFree(mem);
    EXPECT_EQ(std::memcmp(before.world, cur_krv->world, sizeof before.world), 0);
    // The next one starts again.
    dc = clip_metafile_begin(true, min, max);
    ASSERT_TRUE(dc);
    const HGLOBAL again = clip_metafile_end(true, dc);
    ASSERT_TRUE(again);
    DeleteMetaFile(static_cast<const METAFILEPICT*>(GlobalLock(again))->hMF);
    GlobalUnlock(again);
    GlobalFree(again);
    EXPECT_EQ(cur_krv->dc, before.dc);
}

// In 3D a copy also holds a picture and a bitmap of the selection as the current view
// projects it (seen from above here: x and y as in plan), besides the 2D vectors; the
// picture's pens are by weight as in 2D, and the view is as it was after.
TEST_F(ClipPicture, ThreeDimensionalCopiesHoldAPictureAndABitmap) {
    app->mode_3d = 1;
    const int32_t eye[3] = {100, 75, 5000}, focal[3] = {100, 75, 0};
    const double up[3] = {0, 1, 0};
    ASSERT_EQ(view_look_at(eye, focal, up, 0), 0);
    cur_krv->projection = -1;
    view_set_projection_kind(1, 1);
    show(1, 100, 75);
    const KRO_DDD_POINT a{20, 20, 0}, b{80, 20, 0}, c{80, 60, 0};
    ASSERT_EQ(KroObjStart3Dline(&a, 2, 0, 2, 4), static_cast<int16_t>(KRO_OK));
    ASSERT_NE(KroObjAddto3Dline(&b, 2), KRO_ERROR);
    ASSERT_NE(KroObjAddto3Dline(&c, 2), KRO_ERROR);
    const int32_t line = KroObjEnd3Dline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE), -3);
    ASSERT_TRUE(objid_is_stored(line));
    select(line);
    const krv before = *cur_krv;
    ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    app->mode_3d = 0;
    EXPECT_EQ(std::memcmp(before.world, cur_krv->world, sizeof before.world), 0);
    EXPECT_EQ(before.dc, cur_krv->dc);
    EXPECT_EQ(cur_krd->output_mode, 0);
    EXPECT_EQ(gdi_output_units_per_inch(), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(static_cast<UINT>(app->clipboard_formats[1])));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

    // The picture: 60 x 40 units of a tenth of a millimetre, the line's pen 50 wide.
    std::vector<uint8_t> bits;
    const METAFILEPICT pict = clipboard_picture(&bits);
    EXPECT_EQ(pict.xExt, 600);
    EXPECT_EQ(pict.yExt, 400);
    const auto widths = pen_widths(bits);
    EXPECT_EQ(widths.size(), 1u);
    if (!widths.empty()) {
        EXPECT_EQ(widths.begin()->second, std::set<int>{50});
    }

    // The bitmap: the view's 61 x 41 pixels of the line's box, the line along its
    // bottom and right edges.
    ASSERT_TRUE(OpenClipboard(HWND()));
    const kr::Surface* s = kr::bitmap_surface(HBITMAP(GetClipboardData(CF_BITMAP)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 61);
    EXPECT_EQ(s->height, 41);
    const uint32_t background = kr::pixel_of(colour(0));
    EXPECT_NE(s->at(30, 40) & 0xFFFFFF, background & 0xFFFFFF);
    EXPECT_NE(s->at(60, 20) & 0xFFFFFF, background & 0xFFFFFF);
    EXPECT_EQ(s->at(20, 10) & 0xFFFFFF, background & 0xFFFFFF);
    CloseClipboard();
}

// The picture and the bitmap show what the view shows of the selection: a box reaching
// past the view's left edge is cut there; one the view does not show at all gives
// neither, while the objects are copied all the same.
TEST_F(ClipPicture, PicturesShowWhatTheViewShows) {
    show(1, 100, 75);  // the view shows 0 - 200 x 0 - 150
    const object_id wide = add_lineset(2, {{-50, 20}, {80, 20}, {80, 60}, {-50, 60}, {-50, 20}});
    select(wide);
    ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    const METAFILEPICT pict = clipboard_picture(nullptr);
    EXPECT_EQ(pict.xExt, 800);
    EXPECT_EQ(pict.yExt, 400);
    ASSERT_TRUE(OpenClipboard(HWND()));
    const kr::Surface* s = kr::bitmap_surface(HBITMAP(GetClipboardData(CF_BITMAP)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 81);
    EXPECT_EQ(s->height, 41);
    CloseClipboard();

    osl_clear(cur_krd->selection);
    select(add_lineset(2, {{500, 500}, {600, 500}}));
    ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    EXPECT_TRUE(IsClipboardFormatAvailable(static_cast<UINT>(app->clipboard_formats[0])));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
}

// Objects on a hidden layer may be selected and are copied, but the picture and the
// bitmap show what the view shows: they stay out of both.
TEST_F(ClipPicture, HiddenLayersStayOutOfThePictures) {
    show(1, 100, 75);
    cur_krd->layers[5].visible = 0;
    const object_id shown = add_line(2, 20, 20, 80, 20);
    record_of(shown)->color = 2;
    const object_id hidden = add_line(5, 20, 40, 80, 40);
    record_of(hidden)->color = 3;
    select(shown);
    select(hidden);
    ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    std::vector<uint8_t> bits;
    clipboard_picture(&bits);
    const auto widths = pen_widths(bits);
    EXPECT_EQ(widths.count(colour(2)), 1u);
    EXPECT_EQ(widths.count(colour(3)), 0u) << "the hidden line is not in the picture";
    ASSERT_TRUE(OpenClipboard(HWND()));
    const kr::Surface* s = kr::bitmap_surface(HBITMAP(GetClipboardData(CF_BITMAP)));
    ASSERT_NE(s, nullptr);
    int hidden_ink = 0;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) hidden_ink += (s->at(x, y) & 0xFFFFFF) == (kr::pixel_of(colour(3)) & 0xFFFFFF);
    CloseClipboard();
    EXPECT_EQ(hidden_ink, 0) << "nor in the bitmap";
}

}  // namespace
