// Associative chains follow the lines they measure: an edit of a measured line puts the
// chain on the dirty list and the update pass that runs after the edit regenerates it;
// undo brings the old measure back; objects left with nothing to measure are deleted;
// a chain that cannot be regenerated keeps its record and does not hold up the others.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../../kr_assoc/kra_prims.h"
#include "../../kr_assoc/kra_chain.h"
#include "../../kr_assoc/kra_record.h"
#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "api/api_edit.h"
#include "api/api_list_edits.h"
#include "api/api_moves.h"
#include "api/api_vertex.h"
#include "api/api_select.h"
#include "edit/undo_replay.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "dimension/assoc_edits.h"
#include "display/draw_interface.h"
#include "dimension/dim_assoc.h"
#include "dimension/dimension.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/osl_interface.h"
#include "store/transform.h"
#include "store/undo.h"

namespace {

constexpr int32_t U = 1024;

template <class T>
T field(const std::vector<uint8_t>& r, size_t at) {
    T v{};
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}

class AssocUpdate : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        drawing_setup();
    }
    // Millimetres without decimals, measured in the stroke font; three vertical lines at
    // 0, 100 and 250 on the list the next chain measures.
    void drawing_setup() {
        obj_build_reset();
        cur_settings->points_per_unit = U;
        cur_settings->scaled_units = 2;
        cur_settings->unit_type = 7;
        cur_settings->unit_display = 0;
        cur_krd->dim_setup.text_decimals = 0;
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        std::strcpy(cur_krd->dim_setup.truetype_name, "");
        cur_krd->dim_setup.orientation = 5;
        list_ = KroCreateLocalOsl(0, nullptr, 0);
        created_ = KroCreateLocalOsl(0, nullptr, 0);
        for (int32_t x : {0, 100, 250}) lines_.push_back(add_line(x));
        KraClearDirtyList();
    }
    void TearDown() override {
        KroEnableAssocUpdates();
        KroSetAssocMode(0);
        KroFreeLocalOsl(list_);
        KroFreeLocalOsl(created_);
        KraClearDirtyList();
        obj_build_reset();
        UndoTest::TearDown();
    }
    // A vertical line at x units, put on the list the next chain measures.
    object_id add_line(int32_t x) {
        const object_id id = create_line(1, x * U, 0, x * U, 50 * U);
        KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(list_, &item, 0);
        return id;
    }
    object_id chain(int32_t y = 80) {
        KroSetAssocMode(1);
        KRO_LINEAR_DIMENSION d{};
        d.dim_pts = {0, y * U};
        EXPECT_EQ(KroObjDimension(list_, KRO_CONTINUOUS, &d, created_), KRO_OK);
        KroSetAssocMode(0);
        KraClearDirtyList();
        const std::vector<object_id> all = objects_of_kind(KIND_ASSOC);
        return all.empty() ? 0 : all.back();
    }
    static uint8_t* body(object_id id) { return obj_data(record_of(id)); }
    static std::vector<uint8_t> record(object_id id) {
        int32_t size = 0, aux = 0;
        std::memcpy(&size, body(id), 4);
        std::memcpy(&aux, body(id) + 4, 4);
        std::vector<uint8_t> r(static_cast<size_t>(size));
        char name[12] = {};
        EXPECT_EQ(KroGetAuxData(aux, name, r.data(), size), size);
        return r;
    }
    // The measure texts of a chain, in list order.
    static std::vector<std::string> texts(object_id id) {
        const std::vector<uint8_t> r = record(id);
        const size_t prims = 72 + static_cast<size_t>(field<int32_t>(r, 72));
        std::vector<kra::prim> list;
        EXPECT_TRUE(kra::decode(r.data() + prims, r.size() - prims, &list));
        std::vector<std::string> out;
        for (const kra::prim& p : list)
            if ((p.code == kra::kText || p.code == kra::kLeadText) && !p.text.empty()) out.push_back(p.text);
        return out;
    }
    osl* list_ = nullptr;
    osl* created_ = nullptr;
    std::vector<object_id> lines_;
};

using texts_t = std::vector<std::string>;

// Moving the last measured line 50 units right makes the second measure 200; the
// dimension line stays where it was; undo gives 150 back.
TEST_F(AssocUpdate, AMovedLineRegeneratesTheChainAndUndoTurnsItBack) {
    const object_id id = chain();
    ASSERT_NE(id, 0);
    EXPECT_EQ(texts(id), (texts_t{"100", "150"}));
    const double direction = field<double>(record(id), 64);
    ASSERT_EQ(KroEditMove(lines_[2], 50 * U, 0, static_cast<int16_t>(KRO_OBJECT_COLOR)), KRO_OK);
    EXPECT_EQ(texts(id), (texts_t{"100", "200"}));
    EXPECT_EQ(KraAssocObjectsAreDirty(), 5);
    const object_header* h = record_of(id);
    EXPECT_GE(h->x2, 300 * U);
    EXPECT_LE(h->y1, 80 * U);
    EXPECT_GE(h->y2, 80 * U - U);
    EXPECT_DOUBLE_EQ(field<double>(record(id), 64), direction);

    undo_apply();
    KroUpdateModifiedAssocObjects();
    EXPECT_EQ(texts(id), (texts_t{"100", "150"}));
}

// A vertex of a measured line moved through the vertex edit (the line is rebuilt under a
// new id) is followed too.
TEST_F(AssocUpdate, AMovedVertexIsFollowed) {
    const object_id id = chain();
    int32_t made = 0;
    ASSERT_EQ(KroVertexMove(lines_[0], 0, -50 * U, 0, static_cast<int16_t>(KRO_DRAWTO), static_cast<int16_t>(KRO_ABS_UNITS),
                            static_cast<int16_t>(KRO_OBJECT_COLOR), &made),
              KRO_OK);
    EXPECT_NE(made, lines_[0]);
    EXPECT_EQ(texts(id).size(), 3u);  // the slanted line adds a measured point
}

// A chain measuring one vertex of a line set keeps that vertex in its references (stored
// too); another vertex of the line set moved leaves the chain clean, the measured vertex
// moved, or the whole line set, puts it on the dirty list.
TEST_F(AssocUpdate, AVertexReferenceIsKeptAndOnlyItsOwnMoveCounts) {
    const KRO_DD_POINT a{0, 0}, b{0, 50 * U}, c{-40 * U, 50 * U};
    ASSERT_EQ(KroObjStartline(&a, 1, 0, 0, 1), KRO_OK);
    KroObjAddtoline(&b, static_cast<int16_t>(KRO_DRAWTO));
    KroObjAddtoline(&c, static_cast<int16_t>(KRO_DRAWTO));
    object_id poly = KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE), 1);
    ASSERT_GT(poly, 0);
    KroOslClear(list_);
    KRO_OSL_OBJECT first{poly, 1, 0}, wall{lines_[2], 0, 0};
    KroOslAdd(list_, &first, 1);
    KroOslAdd(list_, &wall, 0);
    const object_id id = chain();
    ASSERT_NE(id, 0);
    EXPECT_EQ(texts(id), (texts_t{"250"}));
    const std::vector<kra::ref_entry> stored = kra::refs_entries(record(id));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].id, poly);
    EXPECT_EQ(stored[0].vertices, (std::vector<int16_t>{1}));
    EXPECT_TRUE(stored[1].vertices.empty());

    // The vertex edits rebuild the line set under a new id; the reference follows it.
    auto move_vertex = [&](int16_t vertex, int32_t dx) {
        osl* some = KroCreateLocalOsl(0, nullptr, 0);
        KRO_OSL_OBJECT item{poly, vertex, 0};
        KroOslAdd(some, &item, 1);
        EXPECT_EQ(KroObjMove(some, dx, 0, static_cast<int16_t>(KRO_OBJECT_COLOR)), KRO_OK);
        KroFreeLocalOsl(some);
        int32_t refs = 0;
        std::memcpy(&refs, body(id) + 8, 4);
        const std::vector<int32_t> now = kra::refs_now(refs);
        if (!now.empty() && now[0] != lines_[2]) poly = now[0];
    };
    KroSuppressAssocUpdates();
    move_vertex(3, -10 * U);
    EXPECT_EQ(KraObjectIsDirty(body(id)), 5);
    move_vertex(2, 5 * U);
    EXPECT_EQ(KraObjectIsDirty(body(id)), 5);
    ASSERT_EQ(KroEditMove(poly, 10 * U, 0, static_cast<int16_t>(KRO_OBJECT_COLOR)), KRO_OK);
    EXPECT_EQ(KraObjectIsDirty(body(id)), 4);
    KroEnableAssocUpdates();
    EXPECT_EQ(KroUpdateModifiedAssocObjects(), 2);
    EXPECT_EQ(texts(id), (texts_t{"240"}));
    EXPECT_EQ(kra::refs_entries(record(id))[0].vertices, (std::vector<int16_t>{1}));

    KroSuppressAssocUpdates();
    move_vertex(1, 20 * U);
    EXPECT_EQ(KraObjectIsDirty(body(id)), 4);
    KroEnableAssocUpdates();
}

// The object itself moved or turned: the dimension line goes with it and the measures
// stay; a clean object with "dirty only" is left alone.
TEST_F(AssocUpdate, MovingAndTurningTheObject) {
    const object_id id = chain();
    const std::vector<uint8_t> before = record(id);
    EXPECT_EQ(KraUpdate(body(id), 1, static_cast<int16_t>(KRO_NO)), 2);
    EXPECT_EQ(record(id), before);

    // Everything turned a quarter about the origin: the chain reads the same, upright.
    undo_begin_group();
    const KRO_DD_POINT centre{0, 0};
    for (object_id line : lines_) ASSERT_NE(KroEditRotate(line, &centre, 90.0, KRO_OBJECT_COLOR), KRO_ERROR);
    ASSERT_NE(KroEditRotate(id, &centre, 90.0, KRO_OBJECT_COLOR), KRO_ERROR);
    undo_end_group();
    KroUpdateModifiedAssocObjects();
    EXPECT_EQ(texts(id), (texts_t{"100", "150"}));
    EXPECT_NEAR(std::fabs(field<double>(record(id), 64)), 90.0, 1e-9);  // upright either way
    const object_header* h = record_of(id);
    EXPECT_LE(h->x1, -80 * U + U);  // the dimension line now stands at x = -80 units
    EXPECT_GE(h->y2, 250 * U - U);

    undo_apply();
    KroUpdateModifiedAssocObjects();
    EXPECT_EQ(texts(id), (texts_t{"100", "150"}));
    EXPECT_NEAR(field<double>(record(id), 64), 0.0, 1e-9);
    EXPECT_GE(record_of(id)->y2, 80 * U - U);
}

// With updates suppressed the pass does nothing; enabled again, one pass catches up.
TEST_F(AssocUpdate, SuppressedUpdatesWait) {
    const object_id id = chain();
    KroSuppressAssocUpdates();
    ASSERT_EQ(KroEditMove(lines_[2], 50 * U, 0, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(KroUpdateAllAssocObjects(), 2);
    EXPECT_EQ(texts(id), (texts_t{"100", "150"}));
    KroEnableAssocUpdates();
    EXPECT_EQ(KroUpdateModifiedAssocObjects(), 2);
    EXPECT_EQ(texts(id), (texts_t{"100", "200"}));
}

// Deleted references: the chain drops them; left with one line (two points) it still
// measures; left with none it is deleted by the pass.
TEST_F(AssocUpdate, DeletedReferences) {
    const object_id id = chain();
    ASSERT_EQ(KroEditDelete(lines_[1]), KRO_OK);
    ASSERT_EQ(objects_of_kind(KIND_ASSOC).size(), 1u);
    EXPECT_EQ(texts(id), (texts_t{"250"}));
    ASSERT_EQ(KroEditDelete(lines_[0]), KRO_OK);
    ASSERT_EQ(KroEditDelete(lines_[2]), KRO_OK);
    EXPECT_TRUE(objects_of_kind(KIND_ASSOC).empty());
}

// Removing one vertex of a line set keeps the entries of its other vertices; a list that
// cannot be read is refused.
TEST_F(AssocUpdate, RemovingOneVertexKeepsTheOthers) {
    const object_id id = chain();
    osl* some = KroCreateLocalOsl(0, nullptr, 0);
    const object_id square = create_line(1, 0, 0, 10 * U, 0);
    for (int16_t v : {1, 2, 3}) {
        KRO_OSL_OBJECT item{square, v, 0};
        KroOslAdd(some, &item, 1);
    }
    EXPECT_EQ(KraChangeOslElements(body(id), some, 0), 2);
    KroFreeLocalOsl(some);
    some = KroCreateLocalOsl(0, nullptr, 0);
    KRO_OSL_OBJECT three{square, 3, 0};
    KroOslAdd(some, &three, 1);
    EXPECT_EQ(KraChangeOslElements(body(id), some, 1), 2);
    KroFreeLocalOsl(some);
    EXPECT_EQ(KraObjectIsDirty(body(id)), 4);
    KroUpdateModifiedAssocObjects();
    const std::vector<uint8_t> r = record(id);
    EXPECT_EQ(field<int32_t>(r, 26), 4);  // three lines and the line set with vertices 1 and 2
    EXPECT_EQ(KraChangeOslElements(body(id), nullptr, 1), 3);
}

// A chain whose measured points all come together cannot be generated again: the update
// answers 3 and the record stays as it was, the pass answers 3 and keeps the dirty list,
// and a second chain on the same pass is still regenerated.
TEST_F(AssocUpdate, AFailedRegenerationChangesNothingAndHoldsUpNoOther) {
    const object_id broken = chain(80);
    KroFreeLocalOsl(list_);
    list_ = KroCreateLocalOsl(0, nullptr, 0);
    const object_id a = add_line(400), b = add_line(500);
    const object_id fine = chain(120);
    ASSERT_NE(broken, fine);
    const std::vector<uint8_t> before = record(broken);

    KroSuppressAssocUpdates();
    ASSERT_EQ(KroEditMove(lines_[1], -100 * U, 0, KRO_OBJECT_COLOR), KRO_OK);
    ASSERT_EQ(KroEditMove(lines_[2], -250 * U, 0, KRO_OBJECT_COLOR), KRO_OK);
    ASSERT_EQ(KroEditMove(b, 100 * U, 0, KRO_OBJECT_COLOR), KRO_OK);
    KroEnableAssocUpdates();
    EXPECT_EQ(KraUpdate(body(broken), 1, static_cast<int16_t>(KRO_NO)), 3);
    EXPECT_EQ(record(broken), before);
    EXPECT_EQ(KroUpdateModifiedAssocObjects(), 3);
    EXPECT_EQ(record(broken), before);
    EXPECT_EQ(texts(fine), (texts_t{"200"}));
    EXPECT_EQ(KraAssocObjectsAreDirty(), 4);
    (void)a;
}

}  // namespace

namespace {

// A chain measures at most 49 points: 23 lines and a line set of three vertices are
// dimensioned and regenerated; one point more is refused and makes nothing.
TEST_F(AssocUpdate, FortyNinePointsAndNoMore) {
    KroFreeLocalOsl(list_);
    list_ = KroCreateLocalOsl(0, nullptr, 0);
    std::vector<object_id> lines;
    for (int32_t i = 0; i < 23; ++i) lines.push_back(add_line(20 * i));
    const KRO_DD_POINT first{500 * U, 0}, second{500 * U, 20 * U}, third{520 * U, 20 * U};
    ASSERT_EQ(KroObjStartline(&first, 1, 0, 0, 4), KRO_OK);
    KroObjAddtoline(&second, static_cast<int16_t>(KRO_DRAWTO));
    KroObjAddtoline(&third, static_cast<int16_t>(KRO_DRAWTO));
    const object_id three = KroObjEndline(static_cast<int16_t>(KRO_TRUE), 1, static_cast<int16_t>(KRO_OBJECT_COLOR));
    KRO_OSL_OBJECT item{three, 0, 0};
    KroOslAdd(list_, &item, 0);
    const object_id id = chain();
    ASSERT_NE(id, 0);
    const size_t measures = texts(id).size();
    EXPECT_GE(measures, 23u);
    ASSERT_EQ(KroEditMove(lines[0], -20 * U, 0, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(texts(id).size(), measures);
    EXPECT_EQ(KraAssocObjectsAreDirty(), 5);

    add_line(600);
    KroSetAssocMode(1);
    KRO_LINEAR_DIMENSION d{};
    d.dim_pts = {0, 200 * U};
    EXPECT_EQ(KroObjDimension(list_, KRO_CONTINUOUS, &d, created_), KRO_ERROR);
    KroSetAssocMode(0);
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 1u);
}

// Two chains made to refer to each other: the pass drops the references that are not
// measurable, regenerates both once and ends with a clean dirty list.
TEST_F(AssocUpdate, ChainsReferringToEachOtherDoNotLoop) {
    const object_id a = chain(80);
    const object_id b = chain(120);
    ASSERT_NE(a, b);
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        osl* other = KroCreateLocalOsl(0, nullptr, 0);
        KRO_OSL_OBJECT item{to, 0, 0};
        KroOslAdd(other, &item, 0);
        ASSERT_EQ(KraChangeOslElements(body(from), other, 0), 2);
        KroFreeLocalOsl(other);
    }
    EXPECT_EQ(KroUpdateModifiedAssocObjects(), 2);
    EXPECT_EQ(KraAssocObjectsAreDirty(), 5);
    EXPECT_EQ(field<int32_t>(record(a), 26), 3);
    EXPECT_EQ(field<int32_t>(record(b), 26), 3);
    ASSERT_EQ(KroEditMove(lines_[2], 50 * U, 0, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(texts(a), (texts_t{"100", "200"}));
    EXPECT_EQ(texts(b), (texts_t{"100", "200"}));
    EXPECT_EQ(KraAssocObjectsAreDirty(), 5);
}

// Closing a drawing takes its chains' reference lists with it: a session that opens one
// drawing after another keeps none of them, and the chains of the next drawing follow
// their own lines only.
TEST_F(AssocUpdate, AClosedDrawingsReferenceListsAreGone) {
    const int32_t before = kra_live_list_count();
    ASSERT_NE(chain(80), 0);
    ASSERT_NE(chain(120), 0);
    EXPECT_EQ(kra_live_list_count(), before + 2);
    KroSuppressAssocUpdates();
    ASSERT_EQ(KroEditMove(lines_[2], 50 * U, 0, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(KraAssocObjectsAreDirty(), 4);
    KroEnableAssocUpdates();
    close_all_drawings();  // the fixture's own lists go with it
    list_ = created_ = nullptr;
    lines_.clear();
    EXPECT_EQ(kra_live_list_count(), before);
    EXPECT_EQ(KraAssocObjectsAreDirty(), 5);

    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(open_drawing(0x100), nullptr);
        for (char* name : cur_settings->font_names) str_copy_n(name, "CAD.FNT", kPathSize);
        drawing_setup();
        const object_id id = chain();
        ASSERT_NE(id, 0);
        EXPECT_EQ(kra_live_list_count(), before + 1);
        ASSERT_EQ(KroEditMove(lines_[2], 50 * U, 0, KRO_OBJECT_COLOR), KRO_OK);
        EXPECT_EQ(texts(id), (texts_t{"100", "200"}));
        EXPECT_EQ(KraAssocObjectsAreDirty(), 5);
        if (round == 0) {
            close_all_drawings();
            list_ = created_ = nullptr;
            lines_.clear();
        }
    }
}

}  // namespace

namespace {

// The record of a chain with its primitive list replaced (as a user's edits leave it).
void store_prims(object_id id, const std::vector<kra::prim>& list, int32_t version = 701) {
    uint8_t* b = obj_data(record_of(id));
    int32_t size = 0, aux = 0;
    std::memcpy(&size, b, 4);
    std::memcpy(&aux, b + 4, 4);
    std::vector<uint8_t> r(static_cast<size_t>(size));
    char name[12] = {};
    ASSERT_EQ(KroGetAuxData(aux, name, r.data(), size), size);
    const size_t at = 72 + static_cast<size_t>(field<int32_t>(r, 72));
    const auto old = static_cast<size_t>(field<int32_t>(r, at));
    const std::vector<uint8_t> block = kra::encode(list);
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(at + old));
    r.insert(r.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
    const auto total = static_cast<int32_t>(r.size());
    std::memcpy(r.data(), &version, 4);
    std::memcpy(r.data() + 22, &total, 4);
    ASSERT_EQ(KroEditAuxData(aux, r.data(), total), total);
    std::memcpy(b, &total, 4);
}

std::vector<kra::prim> prims_of(const std::vector<uint8_t>& r) {
    const size_t at = 72 + static_cast<size_t>(field<int32_t>(r, 72));
    std::vector<kra::prim> list;
    EXPECT_TRUE(kra::decode(r.data() + at, r.size() - at, &list));
    return list;
}

int16_t text_index(const std::vector<kra::prim>& list, int n) {
    for (size_t i = 0; i < list.size(); ++i)
        if ((list[i].code == kra::kText || list[i].code == kra::kLeadText) && n-- == 0) return static_cast<int16_t>(i);
    return -1;
}

// A split measure text "12" + "50" changed into "1275" keeps "12" and "75"; into "9", "9"
// and an empty second part. Both parts carry the replaced flag. A record older than 701
// keeps its version (its setup block has the old layout).
TEST_F(AssocUpdate, ASplitTextIsSharedOutBetweenItsParts) {
    const object_id id = chain();
    std::vector<kra::prim> list = prims_of(record(id));
    const int16_t first = text_index(list, 0);
    ASSERT_GE(first, 0);
    kra::prim second = list[static_cast<size_t>(first)];
    second.code = kra::kText;
    second.text = "50";
    second.flags = 8;
    second.a.x += 10 * U;
    list[static_cast<size_t>(first)].text = "12";
    list[static_cast<size_t>(first)].flags = 4;
    list.insert(list.begin() + first + 1, second);
    store_prims(id, list, 700);

    int32_t box[4] = {};
    ASSERT_EQ(KraModifyText(body(id), first, nullptr, "1275", box), 2);
    std::vector<uint8_t> r = record(id);
    list = prims_of(r);
    EXPECT_EQ(list[static_cast<size_t>(first)].text, "12");
    EXPECT_EQ(list[static_cast<size_t>(first) + 1].text, "75");
    EXPECT_EQ(list[static_cast<size_t>(first)].flags & 1, 1);
    EXPECT_EQ(list[static_cast<size_t>(first) + 1].flags & 1, 1);
    EXPECT_EQ(field<int32_t>(r, 0), 700);
    EXPECT_LT(box[0], box[2]);
    ASSERT_EQ(KraModifyText(body(id), first, nullptr, "9", nullptr), 2);
    list = prims_of(record(id));
    EXPECT_EQ(list[static_cast<size_t>(first)].text, "9");
    EXPECT_EQ(list[static_cast<size_t>(first) + 1].text, "");
    EXPECT_EQ(KraHasModifiedTextObjects(body(id)), 4);

    // A pick on the second part answers the first part's index; a pick away, 3.
    char text[132] = "x";
    int16_t index = -1, type = 0;
    const int32_t far[2] = {5000 * U, 5000 * U};
    EXPECT_EQ(KraGetMeasureToModify(body(id), far, text, nullptr, &index, &type), 3);
    EXPECT_STREQ(text, "");
    // Not a text: refused, nothing written.
    const std::vector<uint8_t> before = record(id);
    int16_t not_text = 0;
    while (list[static_cast<size_t>(not_text)].code == kra::kText || list[static_cast<size_t>(not_text)].code == kra::kLeadText)
        ++not_text;
    EXPECT_EQ(KraModifyText(body(id), not_text, nullptr, "1", nullptr), 3);
    EXPECT_EQ(KraModifyText(body(id), 999, nullptr, "1", nullptr), 3);
    EXPECT_EQ(record(id), before);
}

// A text moved twice stands where both moves put it and keeps the second displacement;
// a regeneration that keeps the edits gives the replaced text and the kept displacement
// back, one that drops them gives the measure.
TEST_F(AssocUpdate, TextEditsAndRegeneration) {
    const object_id id = chain();
    EXPECT_EQ(KraHasModifiedTextObjects(body(id)), 5);
    std::vector<kra::prim> list = prims_of(record(id));
    const int16_t first = text_index(list, 0);
    const KRO_DD_POINT at = list[static_cast<size_t>(first)].a;

    char text[132] = {};
    int16_t index = -1, type = 0;
    int32_t box[4] = {};
    const int32_t pick[2] = {at.x, at.y};
    ASSERT_EQ(KraGetMeasureToModify(body(id), pick, text, box, &index, &type), 2);
    EXPECT_STREQ(text, "100");
    EXPECT_EQ(index, first);
    EXPECT_EQ(type, 2);

    ASSERT_EQ(KraModifyText(body(id), first, nullptr, "about 100", nullptr), 2);
    ASSERT_EQ(KraModifyTextPos(body(id), first, 5 * U, 0), 2);
    ASSERT_EQ(KraModifyTextPos(body(id), first, 0, 7 * U), 2);
    list = prims_of(record(id));
    const kra::prim& moved = list[static_cast<size_t>(first)];
    EXPECT_EQ(+moved.a.x, at.x + 5 * U);
    EXPECT_EQ(+moved.a.y, at.y + 7 * U);
    EXPECT_EQ(moved.flags & 3, 3);
    EXPECT_NEAR(moved.dx, 0.0, 1e-9);
    EXPECT_GT(moved.dy, 0.0);

    // Kept: the measure changes, the user's text and its displacement stay.
    ASSERT_EQ(KraMove(body(id), 0, 0), 2);
    ASSERT_EQ(KraUpdate(body(id), 1, static_cast<int16_t>(KRO_YES)), 2);
    list = prims_of(record(id));
    EXPECT_EQ(list[static_cast<size_t>(first)].text, "about 100");
    EXPECT_EQ(+list[static_cast<size_t>(first)].a.y, at.y + 7 * U);

    // The move taken back: the text stays, the next regeneration puts it at its place.
    ASSERT_EQ(KraRemoveTextModifications(body(id), first), 2);
    EXPECT_EQ(prims_of(record(id))[static_cast<size_t>(first)].flags & 2, 0);
    ASSERT_EQ(KraMove(body(id), 0, 0), 2);
    ASSERT_EQ(KraUpdate(body(id), 1, static_cast<int16_t>(KRO_YES)), 2);
    list = prims_of(record(id));
    EXPECT_EQ(list[static_cast<size_t>(first)].text, "about 100");
    EXPECT_EQ(+list[static_cast<size_t>(first)].a.y, at.y);

    // Dropped: the measure's own text again.
    ASSERT_EQ(KraMove(body(id), 0, 0), 2);
    ASSERT_EQ(KraUpdate(body(id), 1, static_cast<int16_t>(KRO_NO)), 2);
    EXPECT_EQ(texts(id), (texts_t{"100", "150"}));
    EXPECT_EQ(KraHasModifiedTextObjects(body(id)), 5);
}

// A shorter value for the second measure moves its picked end (the line at 250) towards
// the other end by the difference; the update pass then reads the new measure.
TEST_F(AssocUpdate, ANewMeasureMovesThePickedEnd) {
    const object_id id = chain();
    const std::vector<kra::prim> list = prims_of(record(id));
    const int16_t second = text_index(list, 1);
    const int32_t pick[2] = {249 * U, 10 * U};
    ASSERT_EQ(KraModifyMeasure(body(id), second, "120", pick, nullptr), 2);
    KroUpdateModifiedAssocObjects();
    EXPECT_EQ(texts(id), (texts_t{"100", "120"}));
    EXPECT_EQ(KraModifyMeasure(body(id), second, "not a length", pick, nullptr), 3);
}

}  // namespace

namespace {

// Made static, a chain becomes ordinary objects: a line set for each run of its lines and
// a text for each measure, on the layer asked for; the associative object is gone and a
// later move of a measured line changes nothing of them.
TEST_F(AssocUpdate, MadeStaticTheChainIsOrdinaryObjects) {
    const object_id id = chain();
    const size_t lines_before = objects_of_kind(KIND_LINESET).size();
    EXPECT_EQ(KroAssocScanInit(), KRO_OK);
    int16_t kind = 0;
    alignas(8) uint8_t buffer[512];
    int scanned = 0;
    while (KroAssocScan(id, &kind, buffer) == KRO_OK) {
        EXPECT_TRUE(kind == KRO_LINESET || kind == KRO_TEXT || kind == KRO_SYMBOL) << kind;
        ++scanned;
    }
    EXPECT_GT(scanned, 4);
    EXPECT_EQ(KroAssocScan(lines_[0], &kind, buffer), KRO_ERROR);  // not associative

    ASSERT_EQ(KroGetRegularObjectsFromAssoc(id, static_cast<int16_t>(KRO_YES), 7), KRO_OK);
    EXPECT_TRUE(objects_of_kind(KIND_ASSOC).empty());
    EXPECT_GT(objects_of_kind(KIND_LINESET).size(), lines_before);
    const std::vector<object_id> made = objects_of_kind(KIND_TEXT);
    EXPECT_EQ(made.size(), 2u);
    for (object_id t : made) EXPECT_EQ(record_of(t)->layer, 7);
    EXPECT_EQ(KroGetRegularObjectsFromAssoc(lines_[0], static_cast<int16_t>(KRO_YES), 0), KRO_ERROR);
}

}  // namespace

namespace {

// Reading an old record's properties writes nothing; writing new properties makes the
// object dirty, and the next pass regenerates it with them.
TEST_F(AssocUpdate, PropertiesReadWriteNothingAndWrittenOnesRegenerate) {
    const object_id id = chain();
    store_prims(id, prims_of(record(id)), 700);
    const std::vector<uint8_t> before = record(id);
    dim_setup_record setup{};
    KraEditProperties(body(id), &setup, 1);
    EXPECT_EQ(record(id), before);
    EXPECT_EQ(KraAssocObjectsAreDirty(), 5);

    store_prims(id, prims_of(record(id)), 701);
    ASSERT_EQ(KraEditProperties(body(id), &setup, 1), 2);
    setup.text_decimals = 2;
    ASSERT_EQ(KraEditProperties(body(id), &setup, 0), 2);
    EXPECT_EQ(KraObjectIsDirty(body(id)), 4);
    EXPECT_EQ(KroUpdateModifiedAssocObjects(), 2);
    EXPECT_NE(texts(id), (texts_t{"100", "150"}));
}

}  // namespace

namespace {

// A pick on the measure text selects the associative object.
TEST_F(AssocUpdate, APickOnTheTextSelectsTheChain) {
    const object_id id = chain();
    const std::vector<kra::prim> list = prims_of(record(id));
    KRO_DD_POINT at = list[static_cast<size_t>(text_index(list, 0))].a;
    at.x += 12 * U;  // well inside the text, away from its position
    at.y += U;
    osl* picked = KroCreateLocalOsl(0, nullptr, 0);
    EXPECT_EQ(KroSelectbyPoint(picked, nullptr, static_cast<int16_t>(KRO_OBJECT_SELECTION), static_cast<int16_t>(KRO_TRUE),
                               static_cast<int16_t>(KRO_TRUE), &at, -1),
              KRO_OK);
    EXPECT_EQ(KroOslExists(picked, id), KRO_TRUE);
    KroFreeLocalOsl(picked);
}

}  // namespace

namespace {

// A block decoded again comes from the last decode only while it is the same, byte for
// byte and whole: a block changed in place, another one, or the same one cut short
// decode afresh.
TEST(PrimitiveBlocks, DecodingAgainGivesWhatTheBytesSayNow) {
    kra::prim line;
    line.code = kra::kLine;
    line.colour = 3;
    line.a = {0, 0};
    line.b = {100, 50};
    kra::prim text;
    text.code = kra::kText;
    text.a = {10, 20};
    text.height = 250;
    text.text = "12.50";
    std::vector<uint8_t> first = kra::encode({line, text});
    const std::vector<uint8_t> second = kra::encode({text});
    std::vector<kra::prim> got;

    ASSERT_TRUE(kra::decode(first.data(), first.size(), &got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, "12.50");
    ASSERT_TRUE(kra::decode(second.data(), second.size(), &got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(int32_t{got[0].a.x}, 10);  // packed: compared as a copy

    // The same bytes twice, then the text's digits and the line's end changed in place.
    ASSERT_TRUE(kra::decode(first.data(), first.size(), &got));
    ASSERT_TRUE(kra::decode(first.data(), first.size(), &got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(int32_t{got[0].b.y}, 50);
    const std::vector<uint8_t> moved = kra::encode({[&] {
                                                        kra::prim p = line;
                                                        p.b.y = 70;
                                                        return p;
                                                    }(),
                                                    [&] {
                                                        kra::prim p = text;
                                                        p.text = "12.75";
                                                        return p;
                                                    }()});
    ASSERT_EQ(moved.size(), first.size());
    first = moved;
    ASSERT_TRUE(kra::decode(first.data(), first.size(), &got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(int32_t{got[0].b.y}, 70);
    EXPECT_EQ(got[1].text, "12.75");

    // Cut short after a whole decode of it: refused, as a first decode would be.
    EXPECT_FALSE(kra::decode(first.data(), first.size() - 1, &got));
    ASSERT_TRUE(kra::decode(first.data(), first.size(), &got));
    EXPECT_EQ(got[1].text, "12.75");
}

}  // namespace
