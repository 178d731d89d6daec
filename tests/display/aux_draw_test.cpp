// The drawing calls of aux types in views that draw into memory: bitmaps between corners
// given in any order, the background fill, frames, screen lines into the context of an
// aux draw, every view of a drawing, and device bitmap and metafile picture objects drawn
// through CADAUX.
#include <cstdio>
#include <cstring>

#include "display_fixture.h"
#include "display/aux_draw.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "core/settings_record.h"
#include "geometry/xform_stack.h"
#include "ole/cadaux.h"
#include "ole/raster_image.h"

namespace {

class AuxDraw : public DisplayTest {
protected:
    // A 4 x 2 device bitmap of 32 bits a pixel, all `c`.
    static HBITMAP solid_bitmap(COLORREF c) {
        uint32_t bits[8];
        for (uint32_t& b : bits) b = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        return CreateBitmap(4, 2, 1, 32, bits);
    }
};

TEST_F(AuxDraw, BitmapsFillTheRectangleOfTheirCornersInAnyOrder) {
    const COLORREF red = RGB(255, 0, 0);
    HBITMAP bitmap = solid_bitmap(red);
    int32_t a[2] = {20, 10}, b[2] = {60, 50};
    KroDrawBitmap(a, b, bitmap, 4, 2, SRCCOPY);
    const auto first = window().pixels();
    const auto first_box = window().ink_box(background());
    EXPECT_NE(first_box[0], -1);
    window().fill(background());
    int32_t c[2] = {60, 10}, d[2] = {20, 50};  // the other diagonal, the other way round
    KroDrawBitmap(c, d, bitmap, 4, 2, SRCCOPY);
    EXPECT_EQ(window().pixels(), first);
    EXPECT_EQ(c[0], 20);
    EXPECT_EQ(d[0], 60);
    // Without a bitmap the rectangle goes back to the background.
    KroDrawBitmap(c, d, HBITMAP(), 0, 0, SRCCOPY);
    EXPECT_EQ(window().count_not(background()), 0);
    DeleteObject(bitmap);
}

TEST_F(AuxDraw, FramesAndScreenLines) {
    window().fill(RGB(9, 9, 9));
    int32_t a[2] = {20, 20}, b[2] = {120, 100};
    KroDrawFrame(a, b, -1);  // the background colour
    EXPECT_GT(window().count(background()), 0);
    const auto frame = window().ink_box(RGB(9, 9, 9));
    int32_t sx1, sy1, sx2, sy2;
    world_to_screen(20, 20, &sx1, &sy1);
    world_to_screen(120, 100, &sx2, &sy2);
    EXPECT_EQ(frame[0], sx1 + 1);  // inset by 2 with a 2-pixel pen
    EXPECT_LT(frame[2], sx2);

    // Outside an aux draw no line is drawn; inside one a line from a point to itself sets
    // that one pixel.
    window().fill(background());
    EXPECT_EQ(AuxDrawScreenLine(5, 5, 5, 5), 0);
    EXPECT_EQ(window().count_not(background()), 0);
    set_draw_color(1);
    aux_each_image_view([](void*) { AuxDrawScreenLine(5, 5, 5, 5); }, nullptr);
    EXPECT_EQ(window().count_not(background()), 1);
    EXPECT_EQ(window().at(5, 5), colour(1));
    EXPECT_EQ(aux_draw_dc, HDC());
}

TEST_F(AuxDraw, EveryViewWhenTheDrawingDrawsInAllViews) {
    krv* first = cur_krv;
    krv* second = open_view(0x101, 200, 150, false);
    ASSERT_NE(second, nullptr);
    window_of(first).fill(background());
    int32_t a[2] = {20, 20}, b[2] = {120, 100};
    KroDrawFrame(a, b, 3);
    EXPECT_EQ(window_of(first).count_not(background()), 0);
    EXPECT_GT(window_of(second).count_not(background()), 0);
    EXPECT_EQ(cur_krv, second);
    window_of(second).fill(background());
    cur_krd->draw_all_views = 1;
    KroDrawFrame(a, b, 3);
    EXPECT_EQ(window_of(first).pixels(), window_of(second).pixels());
    EXPECT_GT(window_of(first).count_not(background()), 0);
    EXPECT_EQ(cur_krv, second);
    cur_krd->draw_all_views = 0;
}

TEST_F(AuxDraw, ADeviceBitmapObjectDrawsItsBits) {
    // 8 x 2 pixels of one bit: the first row set, the second clear; 2 bytes a row.
    std::vector<uint8_t> d(kBitmapHead + 4, 0);
    const int16_t head[] = {kCadauxBitmap, 0};
    std::memcpy(d.data(), head, 4);
    const int32_t size[] = {80, 20};
    std::memcpy(d.data() + kCadauxWidth, size, 8);
    const int16_t bm[] = {0, 8, 2, 2};
    std::memcpy(d.data() + 12, bm, 8);
    d[20] = 1;
    d[21] = 1;
    d[kBitmapHead] = 0xFF;
    d[kBitmapHead + 1] = 0xFF;
    // The draw reads the object's length from the call's context, as the store sets it.
    const object_id id = aux_create_object("CADAUX", d.data(), static_cast<int32_t>(d.size()), 34, 10);
    ASSERT_GT(id, 0);
    cadaux_set_call_context(1, nullptr, record_of(id));
    window().fill(RGB(9, 9, 9));
    EXPECT_EQ(cadaux_draw(0, d.data(), 1), KRO_OK);
    const auto box = window().ink_box(RGB(9, 9, 9));
    int32_t sx1, sy1, sx2, sy2;
    world_to_screen(0, 0, &sx1, &sy1);
    world_to_screen(80, 20, &sx2, &sy2);
    EXPECT_EQ(box[0], sx1);
    EXPECT_EQ(box[1], sy2);
    // Bits that do not fit their description draw nothing.
    const int16_t bad[] = {0, 8, 2, 400};
    std::memcpy(d.data() + 12, bad, 8);
    EXPECT_EQ(cadaux_draw(0, d.data(), 1), KRO_ERROR);
    cadaux_set_call_context(0, nullptr, nullptr);
}

// A metafile picture of 100 x 100 logical units (the left half a filled red rectangle, a
// blue line across the right half's middle) stored as a CADAUX picture of 80 x 60 drawing
// units: it is stretched over the object's box, in the view where the object lies.
TEST_F(AuxDraw, AMetafilePictureObjectPlaysIntoItsBox) {
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), ground = RGB(9, 9, 9);
    HDC meta = CreateMetaFile(nullptr);
    ASSERT_TRUE(meta);
    SetWindowExtEx(meta, 100, 100, nullptr);
    HPEN red_pen = CreatePen(PS_SOLID, 1, red), blue_pen = CreatePen(PS_SOLID, 1, blue);
    HBRUSH red_brush = CreateSolidBrush(red);
    SelectObject(meta, red_pen);
    SelectObject(meta, red_brush);
    Rectangle(meta, 0, 0, 50, 100);
    SelectObject(meta, blue_pen);
    MoveToEx(meta, 60, 50, nullptr);
    LineTo(meta, 100, 50);
    HMETAFILE mf = CloseMetaFile(meta);
    DeleteObject(red_pen);
    DeleteObject(blue_pen);
    DeleteObject(red_brush);
    ASSERT_TRUE(mf);
    const UINT count = GetMetaFileBitsEx(mf, 0, nullptr);
    ASSERT_GT(count, 0u);
    std::vector<uint8_t> d(kPictureHead + count, 0);
    ASSERT_EQ(GetMetaFileBitsEx(mf, count, d.data() + kPictureHead), count);
    DeleteMetaFile(mf);
    const int16_t head[] = {kCadauxPicture, 0};
    std::memcpy(d.data(), head, 4);
    const int32_t size[] = {80, 60};
    std::memcpy(d.data() + kCadauxWidth, size, 8);
    const int16_t pict[] = {MM_ANISOTROPIC, 0, 0};
    std::memcpy(d.data() + 12, pict, 6);
    const int32_t bytes = static_cast<int32_t>(count);
    std::memcpy(d.data() + 18, &bytes, 4);

    // The world origin in the middle of the window, so the box lies clear of its edges.
    show(1, 50, 40);
    const object_id id = aux_create_object("CADAUX", d.data(), static_cast<int32_t>(d.size()), 34, 10);
    ASSERT_GT(id, 0);
    cadaux_set_call_context(1, nullptr, record_of(id));
    window().fill(ground);
    EXPECT_EQ(cadaux_draw(0, d.data(), 1), KRO_OK);
    int32_t left, bottom, right, top;
    world_to_screen(0, 0, &left, &bottom);
    world_to_screen(80, 60, &right, &top);
    ASSERT_EQ(right - left, 80);
    ASSERT_EQ(bottom - top, 60);
    Canvas& w = window();
    // Red over the left half, nothing of it right of the box's middle.
    EXPECT_EQ(w.at(left + 2, top + 2), red);
    EXPECT_EQ(w.at(left + 38, bottom - 2), red);
    EXPECT_EQ(w.at(left + 60, top + 10), ground);
    // The line at the middle height of the right half.
    EXPECT_EQ(w.at(left + 60, top + 30), blue);
    EXPECT_EQ(w.at(left + 75, top + 30), blue);
    EXPECT_EQ(w.at(left + 60, top + 20), ground);
    // Nothing outside the box.
    const auto box = w.ink_box(ground);
    EXPECT_GE(box[0], left);
    EXPECT_GE(box[1], top);
    EXPECT_LE(box[2], right);
    EXPECT_LE(box[3], bottom);

    // Bits that are no metafile, and a count beyond the object's data, draw nothing.
    window().fill(ground);
    std::vector<uint8_t> junk = d;
    std::memset(junk.data() + kPictureHead, 0x5A, 18);
    EXPECT_EQ(cadaux_draw(0, junk.data(), 1), KRO_ERROR);
    const int32_t beyond = bytes + 1;
    std::memcpy(junk.data() + 18, &beyond, 4);
    EXPECT_EQ(cadaux_draw(0, junk.data(), 1), KRO_ERROR);
    EXPECT_EQ(window().count_not(ground), 0);
    cadaux_set_call_context(0, nullptr, nullptr);
}

}  // namespace

namespace {

// A scanned raster image turned a quarter: its picture stands on its left edge, hanging
// below and to the right of its reference point, each pixel where the turn puts it.
TEST_F(AuxDraw, ARasterImageDrawsTurnedByItsStoredRotation) {
    // 4 x 2 pixels of 24 bits: the left half red, the right half blue.
    std::vector<uint8_t> f = {'B', 'M'};
    auto add32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto add16 = [&](uint16_t v) {
        f.push_back(static_cast<uint8_t>(v));
        f.push_back(static_cast<uint8_t>(v >> 8));
    };
    add32(54 + 24), add32(0), add32(54), add32(40), add32(4), add32(2), add16(1), add16(24);
    for (int i = 0; i < 6; ++i) add32(0);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x) {
            const bool red = x < 2;
            f.push_back(red ? 0 : 255), f.push_back(0), f.push_back(red ? 255 : 0);  // blue, green, red
        }
    const std::string path = testing::TempDir() + "/turned_raster.bmp";
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(f.data(), 1, f.size(), out);
        std::fclose(out);
    }
    cur_settings->unit_type = 7;
    cur_settings->points_per_unit = 10;  // at 1 dpi and scale 1 a pixel is 10 units
    cur_settings->drawing_scale = 1.0;
    std::vector<uint8_t> d(kImageBytes, 0);
    const int16_t head[] = {kCadauxRasterImage, 1};
    std::memcpy(d.data(), head, 4);
    const double one = 1.0;
    for (int at : {kImageScaleX, kImageScaleY, kImageResX, kImageResY}) std::memcpy(d.data() + at, &one, 8);
    std::memcpy(d.data() + kImageName, path.c_str(), std::min<size_t>(path.size(), 63));
    ASSERT_LT(path.size(), 63u);
    const object_id id = aux_create_object("CADAUX", d.data(), kImageBytes, AUX_NOCOLORS, 10);
    ASSERT_GT(id, 0);
    cadaux_raster_rotate(id, 90.0);
    ASSERT_EQ(KroGetAuxData(id, nullptr, d.data(), kImageBytes), kImageBytes);

    if (xf2_stack_top() == nullptr) xf2_stack_init();
    const xform2d_placement at{1.0, 1.0, 0.0, 50, 100};
    ASSERT_EQ(xf2_stack_push_instance(&at), 0);
    window().fill(background());
    EXPECT_EQ(cadaux_draw(0, d.data(), 1), KRO_OK);
    xf2_stack_pop();
    // The box: 20 wide, 40 high, from (50,60) to (70,100) in the world.
    int32_t sx, sy;
    world_to_screen(60, 70, &sx, &sy);
    EXPECT_EQ(window().at(sx, sy), RGB(255, 0, 0));  // the picture's left half, now below
    world_to_screen(60, 90, &sx, &sy);
    EXPECT_EQ(window().at(sx, sy), RGB(0, 0, 255));  // its right half, now above
    const auto box = window().ink_box(background());
    int32_t left, top, right, bottom;
    world_to_screen(50, 100, &left, &top);
    world_to_screen(70, 60, &right, &bottom);
    EXPECT_EQ(box[0], left);
    EXPECT_EQ(box[1], top);
    EXPECT_NEAR(box[2], right, 1);
    EXPECT_NEAR(box[3], bottom, 1);
    cadaux_notify(AUX_EVENT_DELETED, id, d.data(), nullptr);
    std::remove(path.c_str());
}

}  // namespace
