// Associative chain dimensions: KroObjDimension over a selection makes one kind-14 object
// whose "kr_assoc" record holds the primitives, the setup and the references; it is drawn,
// measured, mirrored, and undone and redone in one step. The static chain ends with its
// last merged piece.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "store/osl_interface.h"
#include "edit/undo_replay.h"
#include "dimension/dim_assoc.h"
#include "dimension/dimension.h"
#include "display/transient_draw.h"
#include "text/text_settings.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/transform.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/undo.h"

namespace {

template <class T>
T val(T v) {
    return v;
}

constexpr int32_t U = 1024;

template <class T>
T field(const std::vector<uint8_t>& r, size_t at) {
    T v{};
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}

class DimAssoc : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        obj_build_reset();
        cur_settings->points_per_unit = U;
        cur_settings->scaled_units = 2;
        cur_settings->unit_type = 7;
        cur_settings->unit_display = 0;
        cur_krd->dim_setup.text_decimals = 0;
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        cur_krd->dim_setup.orientation = 5;
        list_ = KroCreateLocalOsl(0, nullptr, 0);
        created_ = KroCreateLocalOsl(0, nullptr, 0);
        // Three vertical lines at x 0, 100 and 250 units: a chain of two measures.
        for (int32_t x : {0, 100, 250}) {
            const object_id id = create_line(1, x * U, 0, x * U, 50 * U);
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslAdd(list_, &item, 0);
        }
    }
    void TearDown() override {
        KroSetAssocMode(0);
        KroFreeLocalOsl(list_);
        KroFreeLocalOsl(created_);
        obj_build_reset();
        UndoTest::TearDown();
    }
    int16_t chain(int16_t type) {
        KRO_LINEAR_DIMENSION d{};
        d.dim_pts = {0, 80 * U};
        return KroObjDimension(list_, type, &d, created_);
    }
    static std::vector<uint8_t> record_of_body(const object_id id) {
        const std::vector<uint8_t> body = data_of(id);
        int32_t size = 0, aux = 0;
        std::memcpy(&size, body.data(), 4);
        std::memcpy(&aux, body.data() + 4, 4);
        std::vector<uint8_t> r(static_cast<size_t>(size));
        char name[12] = {};
        EXPECT_EQ(KroGetAuxData(aux, name, r.data(), size), size);
        EXPECT_STREQ(name, "kr_assoc");
        return r;
    }
    osl* list_ = nullptr;
    osl* created_ = nullptr;
};

// The chain becomes one kind-14 object and no plain parts; its record is version 701,
// type 2, with a chain setup block (248 bytes with no face name), the chain's primitives
// and the three lines as references; its extents cover the dimension line.
TEST_F(DimAssoc, AnAssociativeChainIsOneStoredObject) {
    std::strcpy(cur_krd->dim_setup.truetype_name, "");
    ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    const size_t lines_before = objects_of_kind(KIND_LINESET).size();
    ASSERT_EQ(chain(KRO_CONTINUOUS), KRO_OK);
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), lines_before);
    EXPECT_TRUE(objects_of_kind(KIND_TEXT).empty());
    const std::vector<object_id> assoc = objects_of_kind(KIND_ASSOC);
    ASSERT_EQ(assoc.size(), 1u);
    EXPECT_EQ(KroOslCount(created_), 1);

    const std::vector<uint8_t> r = record_of_body(assoc[0]);
    EXPECT_EQ(field<int32_t>(r, 0), 701);
    EXPECT_EQ(field<int16_t>(r, 4), 2);
    EXPECT_EQ(field<int32_t>(r, 22), static_cast<int32_t>(r.size()));
    EXPECT_EQ(field<int32_t>(r, 26), 3);
    EXPECT_EQ(field<int16_t>(r, 30) & 1, 1);
    EXPECT_DOUBLE_EQ(field<double>(r, 64), 0.0);
    EXPECT_EQ(field<int32_t>(r, 72), 248);
    const size_t prims = 72 + 248;
    const int32_t prim_bytes = field<int32_t>(r, prims);
    // Two extension lines, a dimension line and a text per measure, two measures, and a
    // geometry primitive each.
    EXPECT_GE(field<int32_t>(r, prims + 4), 8);
    const size_t refs = prims + static_cast<size_t>(prim_bytes);
    EXPECT_EQ(field<int32_t>(r, refs), 8 + 3 * 6);
    EXPECT_EQ(field<int32_t>(r, refs + 4), 3);
    EXPECT_EQ(refs + 8 + 18, r.size());

    object_header* h = record_of(assoc[0]);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(val(h->layer), val(cur_krd->dim_setup.dimens_layer));
    EXPECT_LE(val(h->x1), 0);
    EXPECT_GE(val(h->x2), 250 * U);
    EXPECT_GE(val(h->y2), 80 * U);
    uint8_t body[14];
    std::memcpy(body, obj_data(h), sizeof body);
    EXPECT_EQ(KraDraw(body, -3, -1, -1), 2);
    int32_t size = 0;
    EXPECT_EQ(KraSize(body, &size), 2);
    EXPECT_EQ(size, static_cast<int32_t>(r.size()));

    // The object's setup reads back as the drawing's, lengths and all.
    dim_setup_record read{};
    EXPECT_EQ(KraEditProperties(body, &read, 1), 2);
    EXPECT_EQ(+read.text_size, +cur_krd->dim_setup.text_size);
    EXPECT_EQ(+read.extens_offset, +cur_krd->dim_setup.extens_offset);
    EXPECT_STREQ(read.text_suffix, cur_krd->dim_setup.text_suffix);
}

// A chain whose texts are TrueType: each measure is drawn in the setup's face, and each
// counts in the object's extents (what Fit shows) with the box the face gives it.
TEST_F(DimAssoc, TrueTypeMeasuresAreDrawnAndCounted) {
    std::strcpy(cur_krd->dim_setup.truetype_name, "DejaVu Sans");
    cur_krd->dim_setup.text_type = 1;
    cur_krd->dim_setup.text_size = 20 * U;
    ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    ASSERT_EQ(chain(KRO_CONTINUOUS), KRO_OK);
    const std::vector<object_id> assoc = objects_of_kind(KIND_ASSOC);
    ASSERT_EQ(assoc.size(), 1u);
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(assoc[0])), sizeof body);

    static std::vector<std::string> drawn;
    drawn.clear();
    const auto kept = transient_truetype_draw.answer_by;
    transient_truetype_draw.answer_by = [](const KRO_DD_POINT*, const char* text, const KRO_TRUETYPE_INFO* info,
                                           int16_t) -> int16_t {
        drawn.push_back(std::string(text) + " in " + info->fontname);
        return KRO_OK;
    };
    EXPECT_EQ(KraDraw(body, -3, -1, -1), 2);
    transient_truetype_draw.answer_by = kept;
    EXPECT_EQ(drawn, (std::vector<std::string>{"100 in DejaVu Sans", "150 in DejaVu Sans"}));

    int32_t box[4] = {};  // left, top, right, bottom
    ASSERT_EQ(KraExtents(body, box), 2);
    kra_piece pieces[32];
    int32_t count = 0;
    ASSERT_EQ(KraDimensionPieces(body, pieces, 32, &count), 2);
    int texts = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (pieces[i].code != 5) continue;
        ++texts;
        KRO_TRUETYPE_INFO face{};
        std::strcpy(face.fontname, "DejaVu Sans");
        face.fontsize = static_cast<int16_t>(pieces[i].height);
        face.vjus = 3;
        KRO_WORLD_RECT text{};
        ASSERT_EQ(KroGetTrueTypeExtents(&pieces[i].a, pieces[i].text, &face, &text), KRO_OK);
        EXPECT_GT(text.top - text.bottom, 10 * U) << pieces[i].text;
        EXPECT_LE(box[0], text.left) << pieces[i].text;
        EXPECT_GE(box[1], text.top) << pieces[i].text;
        EXPECT_GE(box[2], text.right) << pieces[i].text;
    }
    EXPECT_EQ(texts, 2);
}

// One Undo takes the whole associative chain away, and Redo brings it back drawable.
TEST_F(DimAssoc, UndoAndRedoTakeTheChainInOneStep) {
    ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    ASSERT_EQ(chain(KRO_BASELINE), KRO_OK);
    ASSERT_EQ(objects_of_kind(KIND_ASSOC).size(), 1u);
    undo_apply();
    EXPECT_TRUE(objects_of_kind(KIND_ASSOC).empty());
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), 3u);
    redo_apply();
    const std::vector<object_id> assoc = objects_of_kind(KIND_ASSOC);
    ASSERT_EQ(assoc.size(), 1u);
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(assoc[0])), sizeof body);
    EXPECT_EQ(KraDraw(body, -3, -1, -1), 2);
}

// Mirrored about the x axis, the stored primitives and extents follow; mirrored back they
// are where they were. A refused mirror line changes nothing.
TEST_F(DimAssoc, MirrorMapsTheStoredObject) {
    ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    ASSERT_EQ(chain(KRO_CONTINUOUS), KRO_OK);
    const object_id id = objects_of_kind(KIND_ASSOC).at(0);
    uint8_t* body = obj_data(record_of(id));
    int32_t before[4], after[4], back[4];
    ASSERT_EQ(KraExtents(body, before), 2);
    const int32_t p[2] = {0, 0}, q[2] = {100 * U, 0};
    ASSERT_EQ(KraMirror(body, p, q), 2);
    ASSERT_EQ(KraExtents(body, after), 2);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], -before[3]);  // top becomes minus the bottom
    EXPECT_EQ(after[3], -before[1]);
    const std::vector<uint8_t> r = record_of_body(id);
    EXPECT_DOUBLE_EQ(field<double>(r, 64), 0.0);
    ASSERT_EQ(KraMirror(body, p, q), 2);
    ASSERT_EQ(KraExtents(body, back), 2);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], before[i], 2) << i;
    EXPECT_EQ(KraMirror(body, p, p), 3);
    EXPECT_EQ(KraMove(body, 10 * U, 0), 2);
    ASSERT_EQ(KraExtents(body, after), 2);
    EXPECT_EQ(after[0], back[0] + 10 * U);
}

// A record that cannot be read whole is refused at load; a readable one gets its
// references back.
TEST_F(DimAssoc, LoadRefusesAnUnreadableRecord) {
    ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    ASSERT_EQ(chain(KRO_CONTINUOUS), KRO_OK);
    const object_id id = objects_of_kind(KIND_ASSOC).at(0);
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(id)), sizeof body);
    EXPECT_EQ(KraLoad(body), 2);
    EXPECT_EQ(KraClear(body), 2);
    uint8_t bad[14];
    std::memcpy(bad, body, sizeof bad);
    const int32_t wrong_size = 12;
    std::memcpy(bad, &wrong_size, 4);
    EXPECT_EQ(KraLoad(bad), 3);
    EXPECT_EQ(KraDraw(bad, -3, -1, -1), 3);

    // A refused record's body keeps no list number from the file it came from: clearing it
    // cannot free the list of a loaded object that happens to have that number.
    ASSERT_EQ(KraLoad(body), 2);
    std::memcpy(bad + 8, body + 8, 4);
    EXPECT_EQ(KraLoad(bad), 3);
    KraClear(bad);
    KraClearDirtyList();
    ASSERT_EQ(obj_move_2d(objects_of_kind(KIND_LINESET).at(0), U, 0), 0);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
    KraClear(body);
    KraClearDirtyList();
}

// Types the library does not make are refused with its message; ordinates wait for
// their geometry.
TEST_F(DimAssoc, WrongTypesAreRefused) {
    uint8_t body[14] = {};
    KRO_DD_POINT at{0, 0};
    for (int16_t type : {1, 6, 7}) EXPECT_EQ(KraCreate(body, type, nullptr, &at), 3) << type;
    ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    KRO_LINEAR_DIMENSION d{};
    EXPECT_EQ(KroObjDimension(list_, 1, &d, created_), KRO_ERROR);
    EXPECT_EQ(KroObjDimension(list_, 2, &d, nullptr), KRO_ERROR);
    EXPECT_TRUE(objects_of_kind(KIND_ASSOC).empty());
}

// In static mode the chain is made of plain parts, every one handed back, and its
// merged dimension line reaches the last measured point when the call ends.
TEST_F(DimAssoc, AStaticChainEndsWithItsLastPiece) {
    cur_krd->dim_setup.internal_pos = 2;  // text above the line: the line merges whole
    ASSERT_EQ(chain(KRO_CONTINUOUS), KRO_OK);
    EXPECT_TRUE(objects_of_kind(KIND_ASSOC).empty());
    EXPECT_GE(KroOslCount(created_), 6);
    int32_t right = INT32_MIN;
    for (object_id id : objects_of_kind(KIND_LINESET)) {
        const object_header* h = record_of(id);
        if (h->y1 == h->y2 && h->y1 == 80 * U) right = std::max(right, val(h->x2));
    }
    EXPECT_GE(right, 250 * U);
    EXPECT_EQ(cur_krd->dim_chain.mode, 0);
}

// After a paste the object refers to the new ids of the pasted objects it referred to,
// vertices kept, and to nothing else; it is marked dirty, stored so, and moved. A change
// of a referenced object marks it dirty once; deleting it does too.
TEST_F(DimAssoc, ClipboardRelinksStoresAndMoves) {
    ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    ASSERT_EQ(chain(KRO_CONTINUOUS), KRO_OK);
    const object_id id = objects_of_kind(KIND_ASSOC).at(0);
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(id)), sizeof body);
    std::vector<object_id> lines = objects_of_kind(KIND_LINESET);
    ASSERT_EQ(lines.size(), 3u);
    // The record's references become two vertices of the first line.
    std::vector<uint8_t> r = record_of_body(id);
    const size_t prims = 72 + static_cast<size_t>(field<int32_t>(r, 72));
    const size_t refs = prims + static_cast<size_t>(field<int32_t>(r, prims));
    r.resize(refs);
    for (int32_t w : {8 + 6 + 4, 1}) r.insert(r.end(), reinterpret_cast<uint8_t*>(&w), reinterpret_cast<uint8_t*>(&w) + 4);
    r.insert(r.end(), reinterpret_cast<uint8_t*>(&lines[0]), reinterpret_cast<uint8_t*>(&lines[0]) + 4);
    for (int16_t v : {2, 1, 2}) r.insert(r.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 2);
    const auto size = static_cast<int32_t>(r.size());
    std::memcpy(r.data() + 22, &size, 4);
    int32_t aux;
    std::memcpy(&aux, body + 4, 4);
    ASSERT_GE(KroEditAuxData(aux, r.data(), size), size);
    std::memcpy(body, &size, 4);
    int32_t before[4], after[4];
    ASSERT_EQ(KraExtents(body, before), 2);

    const object_id copy = create_line(1, 0, 500 * U, 0, 550 * U);
    const int32_t old_ids[] = {lines[1], lines[0]}, new_ids[] = {lines[2], copy};
    KraClearDirtyList();
    EXPECT_EQ(KraAssocObjectsAreDirty(), 5);
    ASSERT_EQ(KraClipboard(body, 2, old_ids, new_ids, 10 * U, 20 * U), 2);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
    EXPECT_EQ(KraAssocObjectsAreDirty(), 4);
    int32_t stored_size;
    std::memcpy(&stored_size, body, 4);
    std::vector<uint8_t> stored(static_cast<size_t>(stored_size));
    char name[12];
    ASSERT_EQ(KroGetAuxData(aux, name, stored.data(), stored_size), stored_size);
    ASSERT_EQ(stored.size(), refs + 8 + 6 + 4);
    EXPECT_EQ(field<int32_t>(stored, 26), 1);
    EXPECT_EQ(field<int32_t>(stored, refs + 4), 1);
    EXPECT_EQ(field<int32_t>(stored, refs + 8), copy);
    EXPECT_EQ(field<int16_t>(stored, refs + 12), 2);
    EXPECT_EQ(field<int16_t>(stored, refs + 14), 1);
    EXPECT_EQ(field<int16_t>(stored, refs + 16), 2);
    ASSERT_EQ(KraExtents(body, after), 2);
    EXPECT_EQ(after[0], before[0] + 10 * U);
    EXPECT_EQ(after[1], before[1] + 20 * U);

    // Only a change of the new reference marks it, and twice leaves one entry.
    KraClearDirtyList();
    ASSERT_EQ(obj_move_2d(lines[0], U, 0), 0);
    EXPECT_EQ(KraObjectIsDirty(body), 5);
    ASSERT_EQ(obj_move_2d(copy, U, 0), 0);
    ASSERT_EQ(obj_move_2d(copy, U, 0), 0);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
    KraClearDirtyList();
    EXPECT_EQ(KraDelete(body), 2);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
    KraClear(body);
    KraClearDirtyList();

    // Read back as a load does, the stored references are followed again.
    ASSERT_EQ(KraLoad(body), 2);
    ASSERT_EQ(obj_move_2d(copy, U, 0), 0);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
    KraClear(body);
    // A record that cannot be read is refused.
    uint8_t bad[14];
    std::memcpy(bad, body, sizeof bad);
    const int32_t wrong = 12;
    std::memcpy(bad, &wrong, 4);
    EXPECT_EQ(KraClipboard(bad, 1, &copy, &lines[1], 0, 0), 3);
    EXPECT_EQ(KraClipboard(body, 1, nullptr, &lines[1], 0, 0), 3);
}

// A row of ordinates of the selected lines' ends from the origin (0, 0), standing 40
// units below the axis: each end level with another is measured once.
TEST_F(DimAssoc, ARowOfOrdinatesFromTheSelection) {
    KRO_AUTO_ORDINATE_DIMENSION d{};
    d.dim_pts = {0, 0};
    d.dim_pts_a = {0, -40 * U};
    ASSERT_EQ(KroObjDimension(list_, KRO_ORDINATE, &d, created_), KRO_OK);
    EXPECT_EQ(val(d.info.num_points), 3);
    EXPECT_EQ(val(d.info.dline.y), -40 * U);
    EXPECT_NEAR(val(d.info.angle), 270, 1e-9);
    std::vector<std::string> texts;
    for (object_id id : objects_of_kind(KIND_TEXT)) {
        const std::vector<uint8_t> t = data_of(id);
        texts.emplace_back(reinterpret_cast<const char*>(t.data() + 18));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "100", "250"}));
    EXPECT_EQ(KroOslCount(created_), 6);  // three leads and three texts
    cur_krd->dim_setup.ord_dim_lines = 1;
    osl* more = KroCreateLocalOsl(0, nullptr, 0);
    ASSERT_EQ(KroObjDimension(list_, KRO_ORDINATE, &d, more), KRO_OK);
    EXPECT_EQ(KroOslCount(more), 8);  // and the dimension lines between them
    KroFreeLocalOsl(more);
    EXPECT_EQ(KroObjDimension(list_, KRO_ORDINATE, &d, nullptr), KRO_ERROR);
}

// Ends closer than their texts are wide: every other lead goes out by the stagger.
TEST_F(DimAssoc, CrowdedOrdinatesAlternateTheirLeads) {
    osl* close = KroCreateLocalOsl(0, nullptr, 0);
    for (int32_t x : {0, 5, 10, 15}) {
        const object_id id = create_line(1, x * U, 0, x * U, -1 * U);
        KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(close, &item, 0);
    }
    KRO_AUTO_ORDINATE_DIMENSION d{};
    d.dim_pts = {0, 0};
    d.dim_pts_a = {0, -40 * U};
    ASSERT_EQ(KroObjDimension(close, KRO_ORDINATE, &d, created_), KRO_OK);
    const int32_t out = -40 * U - cur_krd->dim_setup.stagger_dist;
    int plain = 0, staggered = 0;
    for (object_id id : objects_of_kind(KIND_LINESET)) {
        object_header* h = nullptr;
        ASSERT_EQ(obj_get(id, &h), 0);
        if (val(h->y1) == -40 * U) ++plain;
        if (val(h->y1) == out) ++staggered;
    }
    EXPECT_EQ(plain, 2);
    EXPECT_EQ(staggered, 2);
    KroFreeLocalOsl(close);
}

}  // namespace
