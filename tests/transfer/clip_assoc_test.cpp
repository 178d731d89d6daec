// Associative dimensions in the native block: copied with their records, pasted as new
// objects that refer to the pasted objects (never to the originals), in one undo group;
// a dimension that cannot be linked undoes the whole paste, and one that cannot be scaled
// is left out of a scaled paste.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dimension/assoc_edits.h"
#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "store/osl_interface.h"
#include "edit/undo_replay.h"
#include "dimension/dim_assoc.h"
#include "dimension/dimension.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/symbol_masters.h"
#include "store/transform.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "clipboard/clip_block.h"
#include "store/undo.h"
#include "symbols/symbol_files.h"

namespace {

constexpr int32_t U = 1024;

template <class T>
T field(const std::vector<uint8_t>& r, size_t at) {
    T v{};
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}

struct body_words {
    int32_t size, aux, refs;
};

body_words body_of(object_id id) {
    const std::vector<uint8_t> b = data_of(id);
    EXPECT_GE(b.size(), 14u);
    if (b.size() < 14) return {};
    return {field<int32_t>(b, 0), field<int32_t>(b, 4), field<int32_t>(b, 8)};
}

// The "kr_assoc" record of an associative object.
std::vector<uint8_t> record_of_assoc(object_id id) {
    const body_words w = body_of(id);
    std::vector<uint8_t> r(static_cast<size_t>(std::max(w.size, 0)));
    char name[12] = {};
    EXPECT_EQ(KroGetAuxData(w.aux, name, r.data(), w.size), w.size);
    return r;
}

// The ids a chain record refers to, as stored.
std::vector<int32_t> stored_refs(object_id id) {
    const std::vector<uint8_t> r = record_of_assoc(id);
    if (r.size() < 80) return {};
    const size_t prims = 72 + static_cast<size_t>(field<int32_t>(r, 72));
    size_t at = prims + static_cast<size_t>(field<int32_t>(r, prims));
    const int32_t count = field<int32_t>(r, at + 4);
    EXPECT_EQ(field<int32_t>(r, 26), count);
    std::vector<int32_t> ids;
    at += 8;
    for (int32_t i = 0; i < count; ++i) {
        ids.push_back(field<int32_t>(r, at));
        at += 6 + 2 * static_cast<size_t>(field<int16_t>(r, at + 4));
    }
    return ids;
}

// Records of a kind on every page, definitions included.
size_t records_of_kind(int kind) {
    size_t n = 0;
    for (int p = 0; p < kMaxPages; ++p) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        if (page_get(p, &first, &end) == nullptr || first == nullptr) continue;
        for (uint8_t* q = first; q + kObjHeaderBytes <= end;) {
            auto* h = reinterpret_cast<object_header*>(q);
            if (h->bytecn < kObjHeaderBytes) break;
            if (!(h->flags & OBJ_DELETED) && h->type == kind) ++n;
            q += h->bytecn;
        }
    }
    return n;
}

bool dirty(object_id id) {
    object_header* h = record_of(id);
    return h != nullptr && KraObjectIsDirty(obj_data(h)) == 4;
}

class ClipAssoc : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        obj_build_reset();
        cur_settings->points_per_unit = U;
        cur_settings->scaled_units = 2;
        cur_settings->unit_type = 7;
        cur_krd->dim_setup.text_decimals = 0;
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        cur_krd->dim_setup.orientation = 5;
        ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    }
    void TearDown() override {
        KroSetAssocMode(0);
        KraClearDirtyList();
        obj_build_reset();
        UndoTest::TearDown();
    }
    // A horizontal chain over the lines, its dimension line 30 units above them: its id.
    static object_id dimension(const std::vector<object_id>& lines) {
        osl* list = KroCreateLocalOsl(0, nullptr, 0);
        osl* created = KroCreateLocalOsl(0, nullptr, 0);
        for (object_id id : lines) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslAdd(list, &item, 0);
        }
        KRO_LINEAR_DIMENSION d{};
        d.dim_pts = {0, 80 * U};
        const int16_t answer = KroObjDimension(list, KRO_CONTINUOUS, &d, created);
        KroFreeLocalOsl(list);
        KroFreeLocalOsl(created);
        EXPECT_EQ(answer, KRO_OK);
        const std::vector<object_id> assoc = objects_of_kind(KIND_ASSOC);
        return assoc.empty() ? 0 : assoc.back();
    }
    static std::vector<uint8_t> copy(const std::vector<int32_t>& ids) {
        std::vector<uint8_t> block;
        int32_t ext[6];
        EXPECT_TRUE(clip_native_bytes(nullptr, &ids, &block, ext));
        return block;
    }
    // Pastes with its lower corner moved by (dx, dy), at placement scale `scale`.
    static int32_t paste(const std::vector<uint8_t>& block, int32_t dx, int32_t dy, std::vector<int32_t>* made,
                         double scale = 1.0) {
        clip_head head;
        std::memcpy(&head, block.data(), sizeof head);
        double size[3];
        EXPECT_EQ(clip_native_size(block.data(), block.size(), size), 0);
        const int32_t origin[3] = {head.origin[0] + dx, head.origin[1] + dy, 0};
        const double scales[3] = {scale, scale, 1};
        return clip_paste_native(block.data(), block.size(), origin, size, scales, 0, made);
    }
    static object_id of_kind(const std::vector<int32_t>& ids, int kind) {
        for (int32_t id : ids)
            if (record_of(id) != nullptr && record_of(id)->type == kind) return id;
        return 0;
    }
};

// The pasted dimension has a record of its own, moved with the paste, that refers to the
// pasted line; a change of the pasted line reaches the pasted dimension and not the
// original, and the other way round. One Undo takes the whole paste away.
TEST_F(ClipAssoc, ThePastedDimensionFollowsThePastedLine) {
    const object_id line = create_line(1, 0, 0, 100 * U, 0);
    const object_id dim = dimension({line});
    ASSERT_GT(dim, 0);
    int32_t before[4];
    ASSERT_EQ(KraExtents(obj_data(record_of(dim)), before), 2);

    const std::vector<uint8_t> block = copy({line, dim});
    clip_head head;
    std::memcpy(&head, block.data(), sizeof head);
    EXPECT_EQ(+head.count, 2);
    std::vector<int32_t> made;
    ASSERT_EQ(paste(block, 0, 200 * U, &made), 1);
    ASSERT_EQ(made.size(), 2u);
    const object_id line2 = of_kind(made, KIND_LINESET), dim2 = of_kind(made, KIND_ASSOC);
    ASSERT_GT(line2, 0);
    ASSERT_GT(dim2, 0);

    EXPECT_NE(body_of(dim2).aux, body_of(dim).aux);
    EXPECT_NE(body_of(dim2).refs, 0);
    EXPECT_EQ(stored_refs(dim2), std::vector<int32_t>{line2});
    EXPECT_EQ(stored_refs(dim), std::vector<int32_t>{line});
    int32_t after[4];
    ASSERT_EQ(KraExtents(obj_data(record_of(dim2)), after), 2);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1] + 200 * U);
    EXPECT_EQ(after[3], before[3] + 200 * U);
    EXPECT_EQ(KraDraw(obj_data(record_of(dim2)), -3, -1, -1), 2);

    KraClearDirtyList();
    ASSERT_EQ(obj_move_2d(line2, 0, 10 * U), 0);
    EXPECT_TRUE(dirty(dim2));
    EXPECT_FALSE(dirty(dim));
    KraClearDirtyList();
    ASSERT_EQ(obj_move_2d(line, 0, 10 * U), 0);
    EXPECT_TRUE(dirty(dim));
    EXPECT_FALSE(dirty(dim2));

    // Read back as a drawing load does, the pasted dimension finds the pasted line.
    uint8_t body[14];
    std::memcpy(body, obj_data(record_of(dim2)), sizeof body);
    KraClear(body);
    ASSERT_EQ(KraLoad(body), 2);
    KraClearDirtyList();
    ASSERT_EQ(obj_move_2d(line2, 0, 10 * U), 0);
    EXPECT_EQ(KraObjectIsDirty(body), 4);
    KraClear(body);

    undo_apply();
    EXPECT_EQ(objects_of_kind(KIND_ASSOC), std::vector<object_id>{dim});
    EXPECT_EQ(objects_of_kind(KIND_LINESET), std::vector<object_id>{line});
    redo_apply();
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 2u);
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), 2u);
    EXPECT_EQ(KraDraw(obj_data(record_of(dim2)), -3, -1, -1), 2);
}

// A dimension copied without some of the objects it measures refers, pasted, only to the
// pasted ones: never to the originals that stayed behind in the drawing.
TEST_F(ClipAssoc, ReferencesOutsideTheBlockAreDropped) {
    std::vector<object_id> lines;
    for (int32_t x : {0, 100, 250}) lines.push_back(create_line(1, x * U, 0, x * U, 50 * U));
    const object_id dim = dimension(lines);
    ASSERT_GT(dim, 0);
    ASSERT_EQ(stored_refs(dim).size(), 3u);

    std::vector<int32_t> made;
    ASSERT_EQ(paste(copy({lines[0], dim}), 0, -300 * U, &made), 1);
    const object_id line2 = of_kind(made, KIND_LINESET), dim2 = of_kind(made, KIND_ASSOC);
    ASSERT_GT(dim2, 0);
    EXPECT_EQ(stored_refs(dim2), std::vector<int32_t>{line2});

    // The dimension alone refers to nothing pasted: measuring nothing, it is deleted by the
    // update pass that follows the paste.
    made.clear();
    ASSERT_EQ(paste(copy({dim}), 0, -600 * U, &made), 1);
    ASSERT_EQ(made.size(), 1u);
    object_header* gone = nullptr;
    EXPECT_NE(obj_get(made[0], &gone), 0);
    KraClearDirtyList();
    KroSuppressAssocUpdates();
    for (object_id id : lines) ASSERT_EQ(obj_move_2d(id, 0, U), 0);
    KroEnableAssocUpdates();
    EXPECT_FALSE(dirty(dim2));
    EXPECT_TRUE(dirty(dim));
    KraClearDirtyList();
}

// A record the associative library refuses to link, or aux data of another type in its
// place, fails the paste: nothing of it stays, not even the records made for its
// dimensions, and the original is untouched.
TEST_F(ClipAssoc, ARefusedLinkUndoesTheWholePaste) {
    const object_id line = create_line(1, 0, 0, 100 * U, 0);
    const object_id dim = dimension({line});
    ASSERT_GT(dim, 0);
    const std::vector<uint8_t> good = copy({line, dim});
    // The aux head's name (at 24 of its 36 bytes); the record follows the head.
    const char name[] = "kr_assoc";
    const auto at = std::search(good.begin(), good.end(), name, name + 8);
    ASSERT_NE(at, good.end());
    const size_t name_at = static_cast<size_t>(at - good.begin()), record = name_at + 12;
    struct spoil {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const std::vector<spoil> cases = {
        {"a type the library does not know", record + 4, {1, 0}},
        {"CADAUX data in place of the record", name_at, {'C', 'A', 'D', 'A', 'U', 'X', 0, 0}},
    };
    for (const spoil& c : cases) {
        std::vector<uint8_t> block = good;
        std::copy(c.bytes.begin(), c.bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(c.at));
        const size_t objects = stored_records();
        std::vector<int32_t> made;
        EXPECT_EQ(paste(block, 0, 200 * U, &made), 0) << c.what;
        EXPECT_TRUE(made.empty()) << c.what;
        EXPECT_EQ(stored_records(), objects) << c.what;
        EXPECT_EQ(objects_of_kind(KIND_ASSOC), std::vector<object_id>{dim}) << c.what;
        EXPECT_EQ(stored_refs(dim), std::vector<int32_t>{line}) << c.what;
    }
}

// Scaled into a drawing of other units, the line arrives scaled and the dimension, which
// cannot be scaled, is left out with its record; the lists learn that it went.
TEST_F(ClipAssoc, AScaledPasteLeavesTheDimensionOut) {
    const object_id line = create_line(1, 0, 0, 100 * U, 0);
    const object_id dim = dimension({line});
    ASSERT_GT(dim, 0);
    const std::vector<uint8_t> block = copy({line, dim});
    const size_t objects = stored_records();
    std::vector<int32_t> made;
    ASSERT_EQ(paste(block, 0, 200 * U, &made, 2.0), 1);
    ASSERT_EQ(made.size(), 1u);
    const object_header* r = record_of(made[0]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(+r->type, +KIND_LINESET);
    EXPECT_GT(r->x2 - r->x1, 150 * U);
    EXPECT_EQ(objects_of_kind(KIND_ASSOC), std::vector<object_id>{dim});
    EXPECT_EQ(stored_records(), objects + 1);
}

// A group definition holding an associative object (as a block from elsewhere may): the
// group is pasted with its other members and the associative object is read past.
TEST_F(ClipAssoc, InsideADefinitionTheDimensionIsLeftOut) {
    const object_id line = create_line(1, 0, 0, 100 * U, 0);
    const object_id dim = dimension({line});
    ASSERT_GT(dim, 0);
    // The members on the group page: a copy of the line and one of the dimension's body.
    const std::vector<uint8_t> body = data_of(dim), points = data_of(line);
    const object_id member_dim = add_object(KIND_ASSOC, 1, PAGE_GROUPS, 0, 0, body.data(), static_cast<int>(body.size()));
    const object_id group_line =
        add_object(KIND_LINESET, 1, PAGE_GROUPS, 0, 0, points.data(), static_cast<int>(points.size()));
    ASSERT_GT(member_dim, 0);
    ASSERT_GT(group_line, 0);
    // The master: head (no name, two members) and the member ids.
    std::vector<uint8_t> d(8 + 8, 0);
    const int16_t count = 2;
    std::memcpy(d.data() + 6, &count, 2);
    std::memcpy(d.data() + 8, &group_line, 4);
    std::memcpy(d.data() + 12, &member_dim, 4);
    const object_id master = add_object(KIND_MASTER, 0, PAGE_GROUPS, 0, 0, d.data(), static_cast<int>(d.size()));
    ASSERT_GT(master, 0);
    std::vector<uint8_t> placement(64, 0);
    const double unit[3] = {1.0, 1.0, 1.0};
    std::memcpy(placement.data(), unit, sizeof unit);
    std::memcpy(placement.data() + 48, &master, 4);
    const object_id group = add_object(KIND_GROUP, 1, 0, 0, 0, placement.data(), static_cast<int>(placement.size()));
    ASSERT_GT(group, 0);

    const std::vector<uint8_t> block = copy({group});
    const char name[] = "kr_assoc";
    ASSERT_NE(std::search(block.begin(), block.end(), name, name + 8), block.end());
    const size_t assoc_before = records_of_kind(KIND_ASSOC);
    std::vector<int32_t> made;
    ASSERT_EQ(paste(block, 0, 200 * U, &made), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(records_of_kind(KIND_ASSOC), assoc_before);
    object_header* pasted = record_of(made[0]);
    ASSERT_NE(pasted, nullptr);
    object_header* def = nullptr;
    ASSERT_EQ(obj_get(instance_master(pasted), &def), 0);
    master_view view;
    ASSERT_TRUE(master_of(def, &view));
    EXPECT_EQ(view.count, 1);
}

// A block of the older version (no scale and unit fields, its layer part at 442) still
// pastes, read in this drawing's units.
TEST_F(ClipAssoc, OldBlocksStillPaste) {
    const object_id a = create_line(1, 0, 0, 100 * U, 0), b = create_line(1, 0, 0, 0, 50 * U);
    std::vector<uint8_t> block = copy({a, b});
    clip_head head;
    std::memcpy(&head, block.data(), sizeof head);
    block.erase(block.begin() + kClipOldHeadBytes, block.begin() + kClipHeadBytes);
    const int16_t old_version = kClipOldVersion;
    const int32_t offset = head.data_offset - (kClipHeadBytes - kClipOldHeadBytes);
    std::memcpy(block.data(), &old_version, 2);
    std::memcpy(block.data() + 438, &offset, 4);
    std::vector<int32_t> made;
    double size[3];
    ASSERT_EQ(clip_native_size(block.data(), block.size(), size), 0);
    EXPECT_DOUBLE_EQ(size[0], 100.0 * U);
    const int32_t origin[3] = {0, 300 * U, 0};
    const double scales[3] = {1, 1, 1};
    ASSERT_EQ(clip_paste_native(block.data(), block.size(), origin, size, scales, 0, &made), 1);
    ASSERT_EQ(made.size(), 2u);
    const object_header* r = record_of(made[0]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(+r->y1, 300 * U);
    EXPECT_EQ(+r->x2, 100 * U);
}

}  // namespace
