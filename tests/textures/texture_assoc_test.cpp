// Associative area textures: one object over the generated primitives, a regeneration
// that leaves no object, and the hatch following its boundary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "texture_fixture.h"
#include "api/api_settings.h"
#include "api/api_vertex.h"
#include "core/message_boxes.h"
#include "kra.h"
#include "store/assoc_records.h"
#include "textures/texture_interface.h"

namespace {

class AssocTexture : public TextureDrawing {
protected:
    void SetUp() override {
        TextureDrawing::SetUp();
        cur_settings->assoc_mode = 1;
        assoc_update_switch = 1;
    }
    void TearDown() override {
        cur_settings->assoc_mode = 0;
        assoc_update_switch = 1;
        TextureDrawing::TearDown();
    }
    static std::vector<uint8_t> primitives() {
        std::vector<uint8_t> b(static_cast<size_t>(kra_prim_list_bytes(nullptr, 0)));
        kra_prim_list_bytes(b.data(), static_cast<int32_t>(b.size()));
        return b;
    }
    object_id assoc_object() {
        for (object_id id : made())
            if (record_of(id)->type == KIND_ASSOC) return id;
        return 0;
    }
};

TEST_F(AssocTexture, OneObjectOverTheHatch) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    mark();
    osl* l = list_of({square});
    const KRO_DD_POINT o{0, 5};
    ASSERT_EQ(KroObjTexture(l, 0, 0, 10, 0.0, &o, &o), KRO_OK);
    const auto ids = made();
    ASSERT_EQ(ids.size(), 1u);  // no plain hatch lines beside it
    const object_id assoc = ids[0];
    ASSERT_EQ(record_of(assoc)->type, KIND_ASSOC);
    int32_t box[4] = {};
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(assoc)), 14);
    ASSERT_EQ(KraExtents(body, box), 2);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[2], 100);
    KroFreeLocalOsl(l);
}

// While the associative library regenerates (update switch off) the call only fills the
// primitive list.
TEST_F(AssocTexture, RegeneratingMakesNoObject) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    mark();
    assoc_update_switch = 0;
    KraInit();
    const size_t empty = primitives().size();
    osl* l = list_of({square});
    const KRO_DD_POINT o{0, 5};
    ASSERT_EQ(KroObjTexture(l, 0, 0, 10, 0.0, &o, &o), KRO_OK);
    EXPECT_TRUE(made().empty());
    EXPECT_GT(primitives().size(), empty);
    KroFreeLocalOsl(l);
}

TEST_F(AssocTexture, TheHatchFollowsItsBoundary) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    mark();
    osl* l = list_of({square});
    const KRO_DD_POINT o{0, 5};
    ASSERT_EQ(KroObjTexture(l, 0, 0, 10, 0.0, &o, &o), KRO_OK);
    KroFreeLocalOsl(l);
    const object_id assoc = assoc_object();
    ASSERT_NE(assoc, 0);
    int32_t moved = 0;
    ASSERT_EQ(KroVertexMove(square, 2, 200, 100, 2, static_cast<int16_t>(KRO_ABS_UNITS), static_cast<int16_t>(KRO_OBJECT_COLOR), &moved),
              KRO_OK);
    EXPECT_EQ(KraUpdateTextures(), KRO_OK);
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(assoc)), 14);
    int32_t box[4] = {};
    ASSERT_EQ(KraExtents(body, box), 2);
    EXPECT_EQ(box[2], 195);  // the top row, at y 95, reaches the slanted right side
    // Moved: the origin follows and the object waits for its regeneration.
    EXPECT_EQ(KraMove(body, 10, 0), 2);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
}

// Turned by 90 degrees, the rows of a hatch of angle 0 stand upright at the next
// regeneration: they then span the square's full height instead of its rows' range.
TEST_F(AssocTexture, ARotatedHatchTurnsItsRows) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    mark();
    osl* l = list_of({square});
    const KRO_DD_POINT o{0, 5};
    ASSERT_EQ(KroObjTexture(l, 0, 0, 10, 0.0, &o, &o), KRO_OK);
    KroFreeLocalOsl(l);
    const object_id assoc = assoc_object();
    ASSERT_NE(assoc, 0);
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(assoc)), 14);
    int32_t box[4] = {};
    ASSERT_EQ(KraExtents(body, box), 2);
    EXPECT_EQ(box[1], 95);  // top, then bottom
    EXPECT_EQ(box[3], 5);
    const int32_t centre[2] = {50, 50};
    EXPECT_EQ(KraRotate(body, 90.0, centre), 2);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
    EXPECT_EQ(KraUpdateTextures(), KRO_OK);
    std::memcpy(body, obj_data(record_of(assoc)), 14);
    ASSERT_EQ(KraExtents(body, box), 2);
    EXPECT_EQ(box[1], 100);
    EXPECT_EQ(box[3], 0);
    EXPECT_EQ(KraRotate(body, 90.0, nullptr), 3);
}

// Duplicated with its boundary, a texture is made anew over the copy, with the same
// rows (the origin is not moved) and the copies' colour; a duplicate that copied none of
// its boundary makes nothing.
TEST_F(AssocTexture, ADuplicateHatchesTheCopyOfItsBoundary) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    osl* l = list_of({square});
    const KRO_DD_POINT o{0, 5};
    ASSERT_EQ(KroObjTexture(l, 0, 0, 10, 0.0, &o, &o), KRO_OK);
    KroFreeLocalOsl(l);
    const object_id assoc = assoc_object();
    ASSERT_NE(assoc, 0);
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(assoc)), 14);
    const object_id other = add_lineset(1, {{500, 500}, {600, 500}, {600, 600}, {500, 600}, {500, 500}});
    const object_id copy = add_lineset(1, {{200, 0}, {300, 0}, {300, 100}, {200, 100}, {200, 0}});
    mark();
    osl* originals = list_of({other, square});
    osl* copies = list_of({other, copy});
    EXPECT_EQ(KraDuplicate(body, originals, copies, 200, 0, 3), 2);
    const auto ids = made();
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_EQ(record_of(ids[0])->type, KIND_ASSOC);
    EXPECT_EQ(record_of(ids[0])->color, 3);
    uint8_t made_body[14];
    std::memcpy(made_body, obj_data(record_of(ids[0])), 14);
    int32_t box[4] = {};
    ASSERT_EQ(KraExtents(made_body, box), 2);
    EXPECT_EQ(box[0], 200);
    EXPECT_EQ(box[2], 300);
    EXPECT_EQ(box[1], 95);  // the rows at y 5 to 95, as the original's
    EXPECT_EQ(box[3], 5);
    KroFreeLocalOsl(originals);
    KroFreeLocalOsl(copies);

    mark();
    osl* none = list_of({other});
    EXPECT_EQ(KraDuplicate(body, none, none, 0, 0, 3), 2);
    EXPECT_TRUE(made().empty());
    KroFreeLocalOsl(none);
}

}  // namespace

namespace {

std::vector<std::string> g_logged;
void log_line(const char* text) { g_logged.emplace_back(text); }
const notice_fill<const char*> log_capture{error_log_line, log_line};

// The properties of a texture go through the drawing's texture settings (angle in
// hundredths, kind, value) and a master-name buffer; written ones show at the next
// regeneration, and a master that no folder holds leaves the texture as it was with a
// line in the error log.
TEST_F(AssocTexture, PropertiesGoThroughTheTextureSettings) {
    const object_id square = add_lineset(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    mark();
    osl* l = list_of({square});
    const KRO_DD_POINT o{0, 5};
    ASSERT_EQ(KroObjTexture(l, 0, 0, 10, 30.0, &o, &o), KRO_OK);
    KroFreeLocalOsl(l);
    const object_id assoc = assoc_object();
    ASSERT_NE(assoc, 0);
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(assoc)), 14);

    char name[16] = "junk";
    ASSERT_EQ(KraEditProperties(body, name, 1), 2);
    EXPECT_STREQ(name, "");
    KRO_TEXTURE_INFO info{};
    KroGetTextureInfo(&info);
    EXPECT_EQ(+info.angle, 3000);
    EXPECT_EQ(+info.aspacing, 0);
    EXPECT_EQ(+info.alspacing, 10);

    // Upright rows: they span the square's whole height at the next regeneration.
    info.angle = 9000;
    KroSetTextureInfo(&info);
    ASSERT_EQ(KraEditProperties(body, name, 0), 2);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
    EXPECT_EQ(KraUpdateTextures(), KRO_OK);
    std::memcpy(body, obj_data(record_of(assoc)), 14);
    int32_t box[4] = {};
    ASSERT_EQ(KraExtents(body, box), 2);
    EXPECT_EQ(box[1], 100);
    EXPECT_EQ(box[3], 0);

    g_logged.clear();
    char missing[16] = "NOSUCH.SYM";
    ASSERT_EQ(KraEditProperties(body, missing, 0), 2);
    EXPECT_EQ(KraTextureUpdate(body), 3);
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0], "Can't load master NOSUCH.SYM to create area texture!\n");
    int32_t again[4] = {};
    ASSERT_EQ(KraExtents(body, again), 2);
    EXPECT_EQ(std::vector<int32_t>(again, again + 4), std::vector<int32_t>(box, box + 4));
    // Without a buffer nothing is exchanged.
    EXPECT_EQ(KraEditProperties(body, nullptr, 1), 3);
}

}  // namespace
