// Bitmaps on the clipboard (a copy renders the selection pixel for pixel as the view
// shows it; a pasted bitmap becomes a CADAUX device bitmap and one instance; damaged
// bitmaps are refused whole), texts that cannot be pasted yet, and Copy, Cut and Paste
// handed to the edit control holding the keyboard focus.
#include <cstring>
#include <string>
#include <vector>

#include "../display/display_fixture.h"
#include "api/api_builders.h"
#include "clipboard/clip_paste_special.h"
#include "core/recording.h"
#include "display/drawers.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "display/vector_capture.h"
#include "ole/ole_clipboard.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "store/object_queries.h"
#include "macro/recording.h"
#include "recorder_probe.h"
#include "store/aux_records.h"
#include "clipboard/clip_api.h"
#include "clipboard/clip_pictures.h"
#include "clipboard/clip_vectors.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "clipboard/clip_commands.h"

namespace {

class ClipBitmap : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        clip_register_formats();
        empty_clipboard();
    }
    void TearDown() override {
        macro_rec = macro_rec_record{};
        empty_clipboard();
        DisplayTest::TearDown();
    }
    static void empty_clipboard() {
        ASSERT_TRUE(OpenClipboard(HWND()));
        EmptyClipboard();
        CloseClipboard();
    }
    static void put(UINT format, HGLOBAL data) {
        ASSERT_TRUE(OpenClipboard(HWND()));
        EmptyClipboard();
        SetClipboardData(format, data);
        CloseClipboard();
    }
    static void select(object_id id) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(cur_krd->selection, &item, 0);
    }
    static std::vector<object_header*> live() {
        std::vector<object_header*> out;
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0) out.push_back(r);
        return out;
    }
    // The clipboard's bitmap as rows of RGB pixels, top first.
    static std::vector<std::vector<uint32_t>> clipboard_pixels() {
        std::vector<std::vector<uint32_t>> rows;
        if (!OpenClipboard(HWND())) return rows;
        const HBITMAP bitmap(GetClipboardData(CF_BITMAP));
        if (const kr::Surface* s = bitmap ? kr::bitmap_surface(bitmap) : nullptr)
            for (int y = 0; y < s->height; ++y) {
                rows.emplace_back();
                for (int x = 0; x < s->width; ++x) rows.back().push_back(s->at(x, y) & 0xFFFFFF);
            }
        CloseClipboard();
        return rows;
    }
};

// The view shows one unit a pixel, world (0, 0) at its bottom left. A copied rectangle
// from (20, 20) to (80, 60) in colour 4 gives a bitmap of its 61 x 41 screen pixels, equal
// to what the view itself shows there, on the background colour; the view is as it was
// after.
TEST_F(ClipBitmap, CopyRendersTheSelectionAsTheViewShowsIt) {
    const object_id rect = add_lineset(2, {{20, 20}, {80, 20}, {80, 60}, {20, 60}, {20, 20}});
    record_of(rect)->color = 4;
    select(rect);
    const krv before = *cur_krv;
    ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    EXPECT_EQ(std::memcmp(before.world, cur_krv->world, sizeof before.world), 0) << "the view record is restored";
    EXPECT_EQ(before.dc, cur_krv->dc);
    EXPECT_EQ(before.dc2, cur_krv->dc2);
    EXPECT_EQ(before.width, cur_krv->width);
    EXPECT_EQ(before.height, cur_krv->height);
    EXPECT_EQ(before.scale, cur_krv->scale);
    EXPECT_EQ(cur_krd->output_mode, 0);
    EXPECT_EQ(gdi_output_units_per_inch(), 0);
    EXPECT_FALSE(clip_rendering_active());
    const auto rows = clipboard_pixels();
    ASSERT_EQ(rows.size(), 41u);
    ASSERT_EQ(rows[0].size(), 61u);

    window().fill(colour(0));
    draw_obj_2d_by_id(rect, -1);
    int ink = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 61; ++x) {
            ASSERT_EQ(rows[y][x], window().surface().at(20 + x, 90 + y) & 0xFFFFFF) << x << "," << y;
            ink += rows[y][x] != kr::pixel_of(colour(0));
        }
    EXPECT_EQ(ink, 2 * 61 + 2 * 39);  // the outline, and nothing inside
    EXPECT_EQ(rows[20][30], kr::pixel_of(colour(0)));
}

// Line weights are one pixel a step in the bitmap, whatever the screen shows.
TEST_F(ClipBitmap, WeightsAreOnePixelAStep) {
    add_line(2, 20, 20, 80, 20);
    const object_id heavy = add_line(2, 50, 30, 50, 100);
    object_header* h = record_of(heavy);
    ASSERT_NE(h, nullptr);
    h->weight = 3;
    for (object_id id : {heavy, heavy - 1}) select(id);
    ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    const auto rows = clipboard_pixels();
    ASSERT_GT(rows.size(), 40u);
    int wide = 0;
    for (uint32_t px : rows[20]) wide += px != kr::pixel_of(colour(0));
    EXPECT_EQ(wide, 3);
}

// A bitmap of 4 x 3 pixels is 4 x 3 view pixels large: 8 x 6 units at scale 2. Pasted
// into a box it becomes one aux data object holding the device bitmap (subtype 2) and one
// selected instance, and the paste records the format's name.
TEST_F(ClipBitmap, PastedBitmapBecomesADeviceBitmapAndOneInstance) {
    show(2, 200, 150);
    cur_settings->active_layer = 2;
    std::vector<uint32_t> pixels(12);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x102030u * static_cast<uint32_t>(i + 1);
    put(CF_BITMAP, HGLOBAL(CreateBitmap(4, 3, 1, 32, pixels.data())));
    double size[3];
    ASSERT_EQ(clip_content_size(3, size), 0);
    EXPECT_EQ(size[0], 8.0);
    EXPECT_EQ(size[1], 6.0);
    EXPECT_EQ(clip_best_format(), static_cast<UINT>(CF_BITMAP));

    macro_rec = macro_rec_record{};
    macro_rec.recording = macro_rec.recording_on = 1;
    recorded_lines().clear();
    const KRO_DDD_POINT c1{100, 100, 0}, c2{116, 112, 0};  // twice its size
    ASSERT_EQ(KroEditPaste(&c1, &c2), KRO_OK);
    ASSERT_FALSE(recorded_lines().empty());
    EXPECT_EQ(recorded_lines().back(), "   i_ret = KroEditPasteSpecial(\"Bitmap\", c1, c2)\n");
    ASSERT_EQ(cur_krd->selection->count, 1);
    const std::vector<object_header*> objects = live();
    ASSERT_EQ(objects.size(), 1u);
    const object_header* instance = objects[0];
    EXPECT_EQ(+instance->type, KIND_AUX);
    EXPECT_EQ(+instance->pos_x, 100);
    EXPECT_EQ(+instance->pos_y, 100);
    double scales[2];
    std::memcpy(scales, obj_data(instance) + kInstanceScaleX, sizeof scales);
    EXPECT_EQ(scales[0], 2.0);
    EXPECT_EQ(scales[1], 2.0);
    int32_t master;
    std::memcpy(&master, obj_data(instance) + kInstanceMasterId, 4);
    char name[16] = {};
    std::vector<uint8_t> data(26 + 48);
    ASSERT_EQ(KroGetAuxData(master, name, data.data(), static_cast<int32_t>(data.size())), 74);
    EXPECT_STREQ(name, "CADAUX");
    int16_t w16[2];
    int32_t box[2];
    int16_t bm[4];
    std::memcpy(w16, data.data(), 4);
    std::memcpy(box, data.data() + 4, 8);
    std::memcpy(bm, data.data() + 12, 8);
    EXPECT_EQ(w16[0], 2);
    EXPECT_EQ(box[0], 8);
    EXPECT_EQ(box[1], 6);
    EXPECT_EQ(bm[1], 4);   // pixels wide
    EXPECT_EQ(bm[2], 3);   // pixels high
    EXPECT_EQ(bm[3], 16);  // bytes a row
    EXPECT_EQ(data[20], 1);
    EXPECT_EQ(data[21], 32);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t px;
        std::memcpy(&px, data.data() + 26 + 4 * i, 4);
        EXPECT_EQ(px, pixels[i]) << i;
    }
}

// What cannot be a bitmap object is refused before anything is made, and Paste says so.
TEST_F(ClipBitmap, DamagedBitmapsAreRefusedWhole) {
    const HBITMAP gone = CreateBitmap(2, 2, 1, 32, nullptr);
    DeleteObject(gone);
    struct Case {
        const char* what;
        HGLOBAL handle;
    };
    const Case cases[] = {
        {"a bitmap that is gone", HGLOBAL(gone)},
        {"a bitmap too wide for the object's 16-bit row length", HGLOBAL(CreateBitmap(9000, 1, 1, 32, nullptr))},
        {"memory that is no bitmap", GlobalAlloc(GMEM_MOVEABLE, 64)},
    };
    for (const Case& c : cases) {
        put(CF_BITMAP, c.handle);
        double size[3];
        EXPECT_EQ(clip_content_size(3, size), -99) << c.what;
        const KRO_DDD_POINT c1{100, 100, 0}, c2{110, 110, 0};
        EXPECT_EQ(KroEditPaste(&c1, &c2), KRO_ERROR) << c.what;
        shown_boxes().clear();
        edit_paste_cmd(static_cast<int16_t>(IDM_CLIP_PASTE));
        EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Unable to Paste Data from Clipboard"}) << c.what;
        EXPECT_EQ(live().size(), 0u) << c.what;
        EXPECT_EQ(cur_krd->selection->count, 0) << c.what;
        empty_clipboard();  // frees what the case put there
    }
}

// Text on the clipboard is pasted as one TrueType text at the first corner, measured in
// the current TrueType font.
TEST_F(ClipBitmap, TextIsPastedAsATrueTypeText) {
    cur_settings->active_layer = 2;
    const HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(text), "plain", 6);
    GlobalUnlock(text);
    put(CF_TEXT, text);
    EXPECT_EQ(clip_best_format(), static_cast<UINT>(CF_TEXT));
    double size[3] = {0, 0, 0};
    EXPECT_EQ(clip_content_size(5, size), 0);
    EXPECT_GT(size[0], 0);
    EXPECT_GT(size[1], 0);
    const KRO_DDD_POINT c1{100, 100, 0}, c2{110, 110, 0};
    EXPECT_NE(KroEditPaste(&c1, &c2), KRO_ERROR);
    const std::vector<object_header*> objects = live();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(+objects[0]->type, KIND_AUX);
    int16_t kind = 0, layer = 0;
    ASSERT_EQ(KroObjType(objects[0]->segid, &kind, &layer), KRO_OK);
    EXPECT_EQ(kind, KRO_TRUETYPE);
}

// While an edit box holds the keyboard focus, Copy, Cut and Paste work on its text: the
// drawing's selection is neither copied nor cut, and nothing is pasted into the drawing.
TEST_F(ClipBitmap, CopyCutAndPasteGoToTheFocusedEditBox) {
    const object_id line = add_line(2, 20, 20, 80, 20);
    select(line);
    const HWND edit = CreateWindow("EDIT", "hello world", WS_POPUP | WS_VISIBLE, 0, 0, 200, 20, HWND(), HMENU(),
                                   HINSTANCE(), nullptr);
    ASSERT_TRUE(edit);
    SetFocus(edit);
    ASSERT_EQ(clip_focus_edit_control(), edit);
    auto text = [&] {
        char buffer[64] = {};
        GetWindowText(edit, buffer, sizeof buffer);
        return std::string(buffer);
    };
    auto clipboard_text = [] {
        std::string out;
        if (!OpenClipboard(HWND())) return out;
        if (const char* p = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)))) out = p;
        CloseClipboard();
        return out;
    };
    SendMessage(edit, EM_SETSEL, 0, 5);
    EXPECT_EQ(edit_copy_cut_cmd(static_cast<int16_t>(IDM_CLIP_COPY)), 0);
    EXPECT_EQ(clipboard_text(), "hello");
    EXPECT_FALSE(IsClipboardFormatAvailable(static_cast<UINT>(app->clipboard_formats[0])));

    SendMessage(edit, EM_SETSEL, 11, 11);
    EXPECT_EQ(edit_paste_cmd(static_cast<int16_t>(IDM_CLIP_PASTE)), 0);
    EXPECT_EQ(text(), "hello worldhello");

    SendMessage(edit, EM_SETSEL, 0, 6);
    EXPECT_EQ(edit_copy_cut_cmd(static_cast<int16_t>(IDM_CLIP_CUT)), 0);
    EXPECT_EQ(text(), "worldhello");
    EXPECT_EQ(clipboard_text(), "hello ");
    EXPECT_EQ(live().size(), 1u) << "the drawing's line is not cut";
    EXPECT_TRUE(shown_boxes().empty());
    DestroyWindow(edit);
    EXPECT_EQ(clip_focus_edit_control(), HWND());
}

// The edit control's own clipboard handling under its styles.
TEST_F(ClipBitmap, EditControlsPasteTextAsTyped) {
    struct Case {
        const char* what;
        DWORD style;
        const char* clipboard;
        const char* expect;
    };
    const Case cases[] = {
        {"one line keeps the first line", 0, "first\nsecond", "abfirst"},
        {"many lines end in CR LF", ES_MULTILINE, "first\nsecond", "abfirst\r\nsecond"},
        {"a number field refuses letters", ES_NUMBER, "12x", "ab"},
        {"a number field takes digits", ES_NUMBER, "12", "ab12"},
        {"upper case", ES_UPPERCASE, "xy", "abXY"},
        {"read-only takes nothing", ES_READONLY, "xy", "ab"},
    };
    for (const Case& c : cases) {
        const HWND edit = CreateWindow("EDIT", "ab", WS_POPUP | c.style, 0, 0, 200, 20, HWND(), HMENU(), HINSTANCE(),
                                       nullptr);
        ASSERT_TRUE(edit) << c.what;
        const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::strlen(c.clipboard) + 1);
        std::memcpy(GlobalLock(mem), c.clipboard, std::strlen(c.clipboard) + 1);
        GlobalUnlock(mem);
        put(CF_TEXT, mem);
        SendMessage(edit, EM_SETSEL, 2, 2);
        SendMessage(edit, WM_PASTE, 0, 0);
        char buffer[64] = {};
        GetWindowText(edit, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expect) << c.what;
        DestroyWindow(edit);
    }
    // A password field gives nothing away.
    const HWND secret = CreateWindow("EDIT", "secret", WS_POPUP | ES_PASSWORD, 0, 0, 200, 20, HWND(), HMENU(),
                                     HINSTANCE(), nullptr);
    empty_clipboard();
    SendMessage(secret, EM_SETSEL, 0, -1);
    SendMessage(secret, WM_COPY, 0, 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    DestroyWindow(secret);
}

}  // namespace
