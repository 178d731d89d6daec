// The developer interface's single-object rotation turns what the Rotate command turns:
// texts and instances, an aux instance showing a raster image included, with undo.
#include <cstring>
#include <string>

#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "edit/undo_replay.h"
#include "aux_fixture.h"
#include "core/app_record.h"
#include "core/context_fields.h"
#include "core/settings_record.h"
#include "store/transform.h"
#include "ole/cadaux.h"
#include "ole/raster_image.h"
#include "store/undo.h"
#include "store/undo_internal.h"

namespace {

// Gives each test a drawing with undo running, known units and the program's own fonts. The tests
// turn something through the developer interface and compare it with the result of the Rotate
// command's engine, then step back and forth through undo.
class EditRotate : public AuxTest {
protected:
    // The undo switches must be on and the undo state reset before the drawing is opened, since
    // the drawing's undo storage is checked directly afterwards. The units go in last because they
    // belong to the drawing that is then current.
    void SetUp() override {
        AuxTest::SetUp();
        app->undo_switch = 1;
        app->redo_switch = 1;
        undo_state_reset_for_apply();
        ASSERT_NE(open_drawing(0xB00), nullptr);
        ASSERT_NE(cur_krd->undo, nullptr);
        cur_settings->points_per_unit = 1000;
        cur_settings->unit_type = 7;
        cur_settings->drawing_scale = 1.0;
        // Texts are measured with the program's stroke fonts.
        fonts_ = ctx_fonts_folder();
        ctx_set_fonts_folder(KR_PROGRAM_DIR "/FONTS");
    }
    void TearDown() override {
        ctx_set_fonts_folder(fonts_.c_str());
        raster_images_free();
        undo_state_reset_for_apply();
        app->undo_switch = 0;
        app->redo_switch = 0;
        AuxTest::TearDown();
    }
    // The whole record but its id, so that two twins compare.
    static bytes body_of(object_id id) {
        const object_header* h = record_of(id);
        const auto* b = reinterpret_cast<const uint8_t*>(h);
        // bytecn covers the header and the data behind it, so position, flags and contents are all
        // compared.
        bytes out(b, b + h->bytecn);
        // Clears the id at the very start of the record; this works only while segid is the
        // header's first field.
        std::memset(out.data(), 0, sizeof h->segid);
        return out;
    }
    static object_id add_words(int kind, int32_t x, int32_t y, const std::vector<int32_t>& words) {
        return add_object(kind, 1, 0, x, y, words.data(), static_cast<int>(words.size() * 4));
    }
    std::string fonts_;
};

std::vector<int32_t> instance_words(double sx, double sy, double angle) {
    // 14 words are 56 bytes. The four doubles fill the first 32, with the angle last, and the rest
    // stays zero.
    std::vector<int32_t> w(14, 0);
    const double v[4] = {sx, sy, 1.0, angle};
    std::memcpy(w.data(), v, sizeof v);
    return w;
}


// Texts, symbol and group instances: the same record as the Rotate command makes, and one
// Undo puts it back.
TEST_F(EditRotate, TurnsTextsAndInstancesAsTheRotateCommandDoes) {
    struct Case {
        const char* what;
        int kind;
        std::vector<int32_t> words;
    };
    const Case cases[] = {
        {"text", KIND_TEXT, {500, 0x00100002, 0x00050064, 0x00020001, 0x00000003, 0x00004241}},
        {"symbol instance", KIND_SYMBOL, instance_words(2.0, 3.0, 45.0)},
        {"group instance", KIND_GROUP, instance_words(1.0, 1.0, 0.0)},
    };
    // Away from the objects' position (400, 300), so that a turn has to change both the place and
    // the angle.
    const KRO_DD_POINT centre{100, 200};
    for (const Case& c : cases) {
        // Two twins with the same words and position: one is turned through the interface, the
        // other by the command's engine.
        const object_id macro = add_words(c.kind, 400, 300, c.words);
        const object_id command = add_words(c.kind, 400, 300, c.words);
        const bytes before = body_of(macro);
        // The command's turn is closed in its own group before KroEditRotate runs. The single
        // undo_apply() below therefore takes back the interface's turn, and the other twin stays
        // turned for the comparison after redo.
        undo_begin_group();
        ASSERT_GT(obj_rotate_2d(command, centre.x, centre.y, 30.0), 0) << c.what;
        undo_end_group();
        const int32_t turned = KroEditRotate(macro, &centre, 30.0, static_cast<int16_t>(KRO_OBJECT_COLOR));
        // The object is turned in place: the id returned is the one passed in, not that of a copy.
        ASSERT_EQ(turned, macro) << c.what;
        EXPECT_EQ(body_of(turned), body_of(command)) << c.what;
        EXPECT_NE(body_of(turned), before) << c.what;
        undo_apply();
        EXPECT_EQ(body_of(macro), before) << c.what;
        redo_apply();
        EXPECT_EQ(body_of(macro), body_of(command)) << c.what;
    }
}

// An aux instance showing a scanned raster image: the picture turns, as with the Rotate
// command, the instance's own angle stays; Undo turns it back, Redo again.
TEST_F(EditRotate, TurnsTheRasterImageOfAnAuxInstance) {
    const std::string bmp = at("turn.bmp");
    write_file(bmp, bmp_4x2(9));
    bytes d(kImageBytes, 0);
    put16(d, 0, kCadauxRasterImage);
    put16(d, 2, 1);
    const double one = 1.0;
    std::memcpy(d.data() + kImageScaleX, &one, 8);
    std::memcpy(d.data() + kImageScaleY, &one, 8);
    std::memcpy(d.data() + kImageResX, &one, 8);
    std::memcpy(d.data() + kImageResY, &one, 8);
    put16(d, kImageRaster, -1);
    std::memcpy(d.data() + kImageName, bmp.c_str(), std::min<size_t>(bmp.size(), 63));
    const object_id aux = aux_create_object("CADAUX", d.data(), kImageBytes, AUX_NOCOLORS, 10);
    ASSERT_GT(aux, 0);
    const object_id instance = add_aux_instance(KIND_AUX, 500, 500, 0, aux_instance(aux));
    ASSERT_GT(instance, 0);
    // Reads the stored angle afresh on every call, so the same lambda serves before and after undo
    // and redo.
    auto picture_turn = [&] {
        bytes b(kImageBytes, 0);
        EXPECT_EQ(KroGetAuxData(aux, nullptr, b.data(), kImageBytes), kImageBytes);
        double r;
        std::memcpy(&r, b.data() + kImageRotation, 8);
        return r;
    };
    auto instance_angle = [&] {
        double a;
        std::memcpy(&a, obj_data(record_of(instance)) + kInstanceRotation, 8);
        return a;
    };
    const int32_t x = record_of(instance)->pos_x;
    // The centre is 100 points left of the instance, so a quarter turn takes it from x = 500 to x
    // = 400. A centre on the instance would leave the position check with nothing to see.
    const KRO_DD_POINT centre{400, 500};
    EXPECT_EQ(KroEditRotate(instance, &centre, 90.0, static_cast<int16_t>(KRO_OBJECT_COLOR)), instance);
    EXPECT_DOUBLE_EQ(picture_turn(), 90.0);
    // Compared exactly: the angle must be untouched, since turning both the picture and its
    // instance would show the image turned twice.
    EXPECT_EQ(instance_angle(), 0.0);
    EXPECT_NE(record_of(instance)->pos_x, x);
    // One step brings back both the picture's angle and the instance's position, though they are
    // stored in two different objects. The test opens no group itself, so KroEditRotate has to tie
    // them together.
    undo_apply();
    EXPECT_DOUBLE_EQ(picture_turn(), 0.0);
    EXPECT_EQ(record_of(instance)->pos_x, x);
    redo_apply();
    EXPECT_DOUBLE_EQ(picture_turn(), 90.0);
    EXPECT_NE(record_of(instance)->pos_x, x);
}

}  // namespace
