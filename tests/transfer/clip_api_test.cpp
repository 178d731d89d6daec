// The clipboard calls of the developer interface and the lines that copy, cut, paste,
// layer switches and file loads hand the macro recorder.
#include <cstdlib>
#include <cstring>
#include <string>

#include "../store/drawing_fixture.h"
#include "clipboard/clip_commands.h"
#include "core/app_record.h"
#include "files/file_load_save.h"
#include "core/recording.h"
#include "core/settings_record.h"
#include "input/nested.h"
#include "ole/ole_clipboard.h"
#include "shell/nested_commands.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "macro/recording.h"
#include "recorder_probe.h"
#include "clipboard/clip_api.h"
#include "clipboard/clip_block.h"
#include "store/layer_file.h"
#include "files/file_commands.h"

namespace {

using strs = std::vector<std::string>;

class ClipApi : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        clip_register_formats();
        macro_rec = macro_rec_record{};
        macro_rec.recording = 1;
        macro_rec.recording_on = 1;
        recorded_lines().clear();
        layer_dialog_answers().clear();
    }
    void TearDown() override {
        macro_rec = macro_rec_record{};
        DrawingTest::TearDown();
    }
    // A rectangle 20 x 10 at (100, 100) and a circle of radius 4 at (130, 105), selected.
    std::vector<int32_t> selected_shapes() {
        const object_id rect = add_lineset(2, {{100, 100}, {120, 100}, {120, 110}, {100, 110}, {100, 100}});
        const int32_t radius = 4;
        const object_id circle = add_object(KIND_CIRCLE, 2, 0, 130, 105, &radius, 4);
        for (object_id id : {rect, circle}) {
            const KRO_OSL_OBJECT item{id, 0, 0};
            osl_add(cur_krd->selection, &item, 0);
        }
        return {rect, circle};
    }
    static std::vector<object_header*> live() {
        std::vector<object_header*> out;
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0) out.push_back(r);
        return out;
    }
};

TEST_F(ClipApi, CopyPasteIntoABoxAndCutRecordOneLineEach) {
    macro_rec.verbose = 1;
    const std::vector<int32_t> originals = selected_shapes();
    ASSERT_EQ(KroEditCopy(nullptr), KRO_OK);
    EXPECT_EQ(recorded_lines(), (strs{"' Copying all objects on the OSL to the Clipboard via a call to",
                                      "' KroEditCopy( the OSL)", "   i_ret = KroEditCopy(kr_osl)\n"}));

    // The 34 x 10 block placed at (1000, 2000) and stretched to twice its width.
    recorded_lines().clear();
    macro_rec.verbose = 0;
    osl_clear(cur_krd->selection);
    const KRO_DDD_POINT c1{1000, 2000, 0}, c2{1068, 2010, 0};
    ASSERT_EQ(KroEditPaste(&c1, &c2), KRO_OK);
    EXPECT_EQ(recorded_lines(), (strs{"   c1.x = 1000\n", "   c1.y = 2000\n", "   c2.x = 1068\n", "   c2.y = 2010\n",
                                      "   i_ret = KroEditPasteSpecial(\"\", c1, c2)\n"}));
    ASSERT_EQ(live().size(), 4u);
    EXPECT_EQ(cur_krd->selection->count, 2);
    for (const object_header* r : live()) {
        if (r->type != KIND_LINESET || r->x1 < 1000) continue;
        EXPECT_EQ(+r->x1, 1000);
        EXPECT_EQ(+r->y1, 2000);
        EXPECT_EQ(+r->x2, 1040);  // 20 wide, twice
        EXPECT_EQ(+r->y2, 2010);
    }

    // Relative recording writes the corners from the recording's starting point.
    recorded_lines().clear();
    macro_rec.relative = 1;
    macro_rec.start_x = 900;
    macro_rec.start_y = 1900;
    const KRO_DDD_POINT d1{3000, 3000, 0}, d2{3000, 3000, 0};
    ASSERT_EQ(KroEditPaste(&d1, &d2), KRO_OK);  // an empty box keeps the block's size
    EXPECT_EQ(recorded_lines(),
              (strs{"   c1.x = 2100 + starting_coords.x\n", "   c1.y = 1100 + starting_coords.y\n",
                    "   c2.x = 2134 + starting_coords.x\n", "   c2.y = 1110 + starting_coords.y\n",
                    "   i_ret = KroEditPasteSpecial(\"\", c1, c2)\n"}));
    macro_rec.relative = 0;

    // Cut: the originals go, and only the cut's own line is recorded.
    recorded_lines().clear();
    osl_clear(cur_krd->selection);
    for (object_id id : originals) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        osl_add(cur_krd->selection, &item, 0);
    }
    ASSERT_EQ(KroEditCut(nullptr), KRO_OK);
    EXPECT_EQ(recorded_lines(), (strs{"   i_ret = KroEditCut(kr_osl)\n"}));
    EXPECT_EQ(live().size(), 4u);
    for (const object_header* r : live()) EXPECT_GE(+r->x1, 1000);
}

// A copy or cut of a list other than the selection is done, but not recorded: the line
// would name the selection.
TEST_F(ClipApi, CopyOfAnotherListRecordsNothing) {
    const std::vector<int32_t> shapes = selected_shapes();
    osl* other = osl_new(0);
    ASSERT_NE(other, nullptr);
    const KRO_OSL_OBJECT item{shapes[0], 0, 0};
    osl_add(other, &item, 0);
    EXPECT_EQ(KroEditCopy(other), KRO_OK);
    EXPECT_TRUE(recorded_lines().empty());
    EXPECT_EQ(KroEditCopy(cur_krd->selection), KRO_OK);
    EXPECT_EQ(recorded_lines(), (strs{"   i_ret = KroEditCopy(kr_osl)\n"}));
    recorded_lines().clear();
    EXPECT_EQ(KroEditCut(other), KRO_OK);
    EXPECT_TRUE(recorded_lines().empty());
    EXPECT_EQ(live().size(), 1u);
    osl_delete(other);
}

// When nothing reaches the clipboard, the copy says so and a cut deletes nothing.
TEST_F(ClipApi, ACutThatReachesNoClipboardDeletesNothing) {
    selected_shapes();
    const HWND frame = app->frame_window;
    app->frame_window.v = 0x7FFF0001;  // no window: the clipboard cannot be opened for it
    EXPECT_EQ(KroEditCopy(nullptr), KRO_ERROR);
    EXPECT_EQ(KroEditCut(nullptr), KRO_ERROR);
    app->frame_window = frame;
    EXPECT_EQ(live().size(), 2u);
    EXPECT_TRUE(recorded_lines().empty());
}

TEST_F(ClipApi, RefusalsRecordNothing) {
    // An empty selection copies and cuts nothing.
    EXPECT_EQ(KroEditCopy(nullptr), KRO_ERROR);
    EXPECT_EQ(KroEditCut(nullptr), KRO_ERROR);
    const KRO_DDD_POINT c1{0, 0, 0}, c2{10, 10, 0};
    EXPECT_EQ(KroEditPasteLink(&c1, &c2), KRO_ERROR);  // no program offers links here
    EXPECT_EQ(KroEditPasteSpecial("Text", &c1, &c2), KRO_ERROR);
    EXPECT_EQ(KroEditInsert("x.bmp", &c1, &c2), KRO_ERROR);
    app->mode_3d = 1;
    EXPECT_EQ(KroEditPasteLink(&c1, &c2), KRO_ERROR);
    app->mode_3d = 0;
    EXPECT_TRUE(recorded_lines().empty());
}

TEST_F(ClipApi, LayerSwitchesRecordFourLinesAndCancelNone) {
    cur_settings->active_layer = 1;
    struct Case {
        int16_t id;
        int32_t answer;
        int16_t visible;
        strs lines;
    };
    const strs off = {"   i_ret = KroGetLayer(layer_buffer, 7)\n", "   layer_buffer.selectable = KRO_OFF\n",
                      "   layer_buffer.visible = KRO_OFF\n", "   i_ret = KroSetLayer(layer_buffer, 7)\n"};
    const strs on = {"   i_ret = KroGetLayer(layer_buffer, 7)\n", "   layer_buffer.selectable = KRO_ON\n",
                     "   layer_buffer.visible = KRO_ON\n", "   i_ret = KroSetLayer(layer_buffer, 7)\n"};
    const Case cases[] = {{586, 7, 0, off}, {585, 7, 1, on}, {808, 7, 0, off}, {807, 7, 1, on}, {586, 0, 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        recorded_lines().clear();
        layer_dialog_answers() = {c.answer};
        ASSERT_EQ(layer_view_command(c.id), 0);
        EXPECT_EQ(cur_krd->layers[7].visible, c.visible);
        EXPECT_EQ(recorded_lines(), c.lines);
    }
}

TEST_F(ClipApi, LoadsRecordTheirTypeAndNoOptions) {
    const char* dir = std::getenv("TEST_TMPDIR");
    const std::string path = std::string(dir ? dir : "/tmp") + "/Layers.lyr";
    ASSERT_EQ(layer_file_write(path.c_str()), 0);
    recorded_lines().clear();
    ASSERT_EQ(file_load_by_type(0, KRO_FILE_LYR, path.c_str(), nullptr), 0);
    EXPECT_EQ(recorded_lines(), (strs{"   i_ret = KroLoadFile(\"" + path + "\", KRO_FILE_LYR, null_ptr)\n"}));
    // A failed load records nothing.
    recorded_lines().clear();
    EXPECT_NE(file_load_by_type(0, KRO_FILE_LYR, (path + ".missing.lyr").c_str(), nullptr), 0);
    EXPECT_TRUE(recorded_lines().empty());
}

// Paste and Paste Special follow what the clipboard holds: in 2D any format this program
// pastes (text too: it is offered, and its paste says plainly that it cannot be made
// yet), but never a block of 3D objects alone; in 3D Paste alone, for a 3D block.
TEST_F(ClipApi, PasteEntriesFollowWhatTheClipboardHolds) {
    std::vector<uint8_t> block;
    const std::vector<int32_t> ids = selected_shapes();
    int32_t ext[6];
    ASSERT_TRUE(clip_native_bytes(nullptr, &ids, &block, ext));
    std::vector<uint8_t> block3d = block;
    block3d[2] = 1;  // the mode word
    auto global = [](const void* bytes, size_t n) {
        const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, n);
        std::memcpy(GlobalLock(mem), bytes, n);
        GlobalUnlock(mem);
        return mem;
    };
    const UINT native = static_cast<UINT>(app->clipboard_formats[0]);
    struct holding {
        const char* what;
        UINT format;
        const std::vector<uint8_t>* bytes;
        bool paste_2d, paste_3d;
    };
    const std::vector<uint8_t> text = {'p', 'l', 'a', 'i', 'n', 0};
    const holding cases[] = {
        {"nothing", 0, nullptr, false, false},
        {"text alone", CF_TEXT, &text, true, false},
        {"a 2D block", native, &block, true, false},
        {"a 3D block", native, &block3d, false, true},
    };
    for (const holding& c : cases) {
        ASSERT_TRUE(OpenClipboard(HWND()));
        EmptyClipboard();
        if (c.bytes != nullptr) SetClipboardData(c.format, global(c.bytes->data(), c.bytes->size()));
        CloseClipboard();
        for (int16_t mode : {0, 1}) {
            app->mode_3d = mode;
            bool paste = !c.paste_2d, special = true;
            clip_paste_menu_state(&paste, &special);
            EXPECT_EQ(paste, mode ? c.paste_3d : c.paste_2d) << c.what << " in mode " << mode;
            EXPECT_EQ(special, mode ? false : c.paste_2d) << c.what << " in mode " << mode;
        }
        app->mode_3d = 0;
    }
    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace
