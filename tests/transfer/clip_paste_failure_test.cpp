// A paste that fails at any point leaves the drawing as it found it: no object, symbol or
// group definition, aux data or associative record of it stays, the layer tables and
// settings are as they were, the id counter is back, and the undo and redo logs are
// untouched. A paste that succeeds is one undo group, and links copied with a record
// never reach the objects of the drawing pasted into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "edit/undo_replay.h"
#include "dimension/dim_assoc.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "store/transform.h"
#include "kra.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "clipboard/clip_block.h"
#include "clipboard/clip_pictures.h"
#include "store/layer_file.h"
#include "store/undo.h"
#include "win32.h"

namespace {

constexpr int32_t U = 1024;

// Everything a failed paste must leave as it was.
struct drawing_state {
    std::vector<std::vector<uint8_t>> pages;  // page entry words, then the used bytes
    std::vector<uint8_t> settings;
    int layer_count = 0;
    int name_stride = 0;
    std::vector<uint8_t> layers;
    std::vector<uint8_t> names;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> undo, redo;
    int32_t lists = 0;
    int16_t modified = 0;

    static drawing_state now() {
        drawing_state s;
        const krd* d = cur_krd;
        for (int p = 0; p < kMaxPages; ++p) {
            const page_entry& pe = d->pages[p];
            std::vector<uint8_t> bytes;
            for (int32_t w : {static_cast<int32_t>(pe.layer), static_cast<int32_t>(pe.kind),
                              static_cast<int32_t>(pe.used), static_cast<int32_t>(pe.count)})
                bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&w), reinterpret_cast<const uint8_t*>(&w) + 4);
            if (pe.buffer != nullptr) bytes.insert(bytes.end(), pe.buffer, pe.buffer + pe.used);
            s.pages.push_back(std::move(bytes));
        }
        const auto* set = reinterpret_cast<const uint8_t*>(cur_settings);
        s.settings.assign(set, set + sizeof(settings_record));
        s.layer_count = d->layer_count;
        s.name_stride = d->layer_names.stride;
        const auto* l = reinterpret_cast<const uint8_t*>(d->layers);
        s.layers.assign(l, l + sizeof(layer_entry) * static_cast<size_t>(d->layer_count));
        const auto* n = reinterpret_cast<const uint8_t*>(d->layer_names.bytes);
        s.names.assign(n, n + static_cast<size_t>(d->layer_count) * static_cast<size_t>(d->layer_names.stride));
        s.palette.assign(&d->palette[0][0], &d->palette[0][0] + sizeof d->palette);
        const auto* u = reinterpret_cast<const uint8_t*>(d->undo);
        const auto* r = reinterpret_cast<const uint8_t*>(d->redo);
        s.undo.assign(u, u + sizeof(undo_log));
        s.redo.assign(r, r + sizeof(undo_log));
        s.lists = kra_live_list_count();
        s.modified = d->modified;
        return s;
    }
    static void expect_same(const drawing_state& a, const drawing_state& b, const char* what) {
        SCOPED_TRACE(what);
        for (int p = 0; p < kMaxPages; ++p) EXPECT_EQ(a.pages[p], b.pages[p]) << "page " << p;
        EXPECT_EQ(a.settings, b.settings) << "settings (id counter, extents, units)";
        EXPECT_EQ(a.layer_count, b.layer_count);
        EXPECT_EQ(a.name_stride, b.name_stride);
        EXPECT_EQ(a.layers, b.layers);
        EXPECT_EQ(a.names, b.names);
        EXPECT_EQ(a.palette, b.palette);
        EXPECT_EQ(a.undo, b.undo) << "undo log";
        EXPECT_EQ(a.redo, b.redo) << "redo log";
        EXPECT_EQ(a.lists, b.lists) << "reference lists";
        EXPECT_EQ(a.modified, b.modified);
    }
};

// Live records of a kind on every page, definitions included.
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

class ClipPasteFailure : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        obj_build_reset();
        prepare_drawing();
        ASSERT_EQ(KroSetAssocMode(1), KRO_OK);
    }
    void TearDown() override {
        KroSetAssocMode(0);
        KraClearDirtyList();
        obj_build_reset();
        UndoTest::TearDown();
    }
    static void prepare_drawing() {
        cur_settings->points_per_unit = U;
        cur_settings->scaled_units = 2;
        cur_settings->unit_type = 7;
        cur_krd->dim_setup.text_decimals = 0;
        std::strcpy(cur_krd->dim_setup.marker_symbol, "NULL");
        cur_krd->dim_setup.orientation = 5;
    }
    static object_id dimension(object_id line) {
        osl* list = KroCreateLocalOsl(0, nullptr, 0);
        osl* created = KroCreateLocalOsl(0, nullptr, 0);
        KRO_OSL_OBJECT item{line, 0, 0};
        KroOslAdd(list, &item, 0);
        KRO_LINEAR_DIMENSION d{};
        d.dim_pts = {0, 80 * U};
        const int16_t answer = KroObjDimension(list, KRO_CONTINUOUS, &d, created);
        KroFreeLocalOsl(list);
        KroFreeLocalOsl(created);
        EXPECT_EQ(answer, KRO_OK);
        const std::vector<object_id> assoc = objects_of_kind(KIND_ASSOC);
        return assoc.empty() ? 0 : assoc.back();
    }
    // A master on `page`: head (a name area of 16 for symbols), the name, the member ids.
    static object_id master(int page, const char* name, const std::vector<object_id>& members) {
        const bool named = name != nullptr;
        const size_t head = named ? 8 + 16 : 8;
        std::vector<uint8_t> d(head + 4 * members.size(), 0);
        const int16_t area = named ? 16 : 0, count = static_cast<int16_t>(members.size());
        std::memcpy(d.data() + 4, &area, 2);
        std::memcpy(d.data() + 6, &count, 2);
        if (named) std::memcpy(d.data() + 8, name, std::strlen(name));
        std::memcpy(d.data() + head, members.data(), 4 * members.size());
        return add_object(KIND_MASTER, 0, page, 0, 0, d.data(), static_cast<int>(d.size()));
    }
    static object_id instance(int kind, object_id of, int32_t x, int32_t y) {
        std::vector<uint8_t> d(64, 0);
        const double unit[3] = {1.0, 1.0, 1.0};
        std::memcpy(d.data(), unit, sizeof unit);
        std::memcpy(d.data() + 48, &of, 4);
        return add_object(kind, 1, 0, x, y, d.data(), static_cast<int>(d.size()));
    }
    // A line, its associative dimension, an instance of symbol "BOX" (two members), a
    // group instance and a bitmap (an aux instance and its CADAUX data): the block of them.
    static std::vector<uint8_t> source_block() {
        const object_id line = create_line(1, 0, 0, 100 * U, 0);
        const object_id dim = dimension(line);
        EXPECT_GT(dim, 0);
        const auto square = lineset_bytes({{10 * U, 0, 0}, {10 * U, 10 * U, 0}, {0, 10 * U, 0}, {0, 0, 0}});
        const object_id m1 =
            add_object(KIND_LINESET, 1, PAGE_SYMBOLS, 0, 0, square.data(), static_cast<int>(square.size()));
        const int32_t radius = 3 * U;
        const object_id m2 = add_object(KIND_CIRCLE, 1, PAGE_SYMBOLS, 5 * U, 5 * U, &radius, 4);
        const object_id box = master(PAGE_SYMBOLS, "BOX", {m1, m2});
        const auto tick = lineset_bytes({{0, 4 * U, 0}});
        const object_id g1 = add_object(KIND_LINESET, 1, PAGE_GROUPS, 0, 0, tick.data(), static_cast<int>(tick.size()));
        const object_id group = master(PAGE_GROUPS, nullptr, {g1});
        std::vector<uint32_t> pixels(6, 0x00FF8040u);
        const HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, pixels.data());
        const int32_t at[3] = {60 * U, 20 * U, 0};
        const double size[2] = {6.0 * U, 4.0 * U}, scales[2] = {1.0, 1.0};
        const object_id picture = aux_create_bitmap(bitmap, at, size, scales);
        DeleteObject(bitmap);
        const std::vector<int32_t> ids = {line, dim, instance(KIND_SYMBOL, box, 20 * U, 20 * U),
                                          instance(KIND_GROUP, group, 40 * U, 20 * U), picture};
        for (int32_t id : ids) EXPECT_GT(id, 0);
        std::vector<uint8_t> block;
        int32_t ext[6];
        EXPECT_TRUE(clip_native_bytes(nullptr, &ids, &block, ext));
        return block;
    }
    static int32_t paste(const std::vector<uint8_t>& block, int16_t with_layers = 0,
                         std::vector<int32_t>* made = nullptr) {
        double size[3];
        EXPECT_EQ(clip_native_size(block.data(), block.size(), size), 0);
        const int32_t origin[3] = {0, 300 * U, 0};
        const double scales[3] = {1, 1, 1};
        return clip_paste_native(block.data(), block.size(), origin, size, scales, with_layers, made);
    }
    // A target drawing holding a line of its own, with an undone line in its redo log.
    static object_id target(uint32_t window) {
        EXPECT_NE(open_drawing(window), nullptr);
        prepare_drawing();
        const object_id own = create_line(2, 0, 0, 0, 50 * U);
        undo_begin_group();
        create_line(2, 5 * U, 0, 5 * U, 50 * U);
        undo_end_group();
        undo_apply();
        return own;
    }
};

// A paste failing at every point at which the drawing can be full (each record it makes
// in turn refused), on a damaged symbol definition, and on an associative record its
// library refuses to link: nothing of it stays, and the logs and settings are as before.
TEST_F(ClipPasteFailure, EveryFailurePointLeavesTheDrawingAsItWas) {
    const std::vector<uint8_t> good = source_block();

    // How many records a whole paste makes, in a drawing of its own.
    target(0x200);
    const int32_t first = cur_settings->id_counter;
    std::vector<int32_t> made;
    ASSERT_EQ(paste(good, 0, &made), 1);
    ASSERT_EQ(made.size(), 5u);
    const int records = cur_settings->id_counter - first;
    ASSERT_GE(records, 12);  // five objects, three definitions with four members, two aux records

    target(0x300);
    const size_t masters = records_of_kind(KIND_MASTER), aux = records_of_kind(KIND_AUX_DATA);
    for (int allowed = 0; allowed < records; ++allowed) {
        cur_settings->id_counter = kIdSeqLimit - allowed;
        const drawing_state before = drawing_state::now();
        std::vector<int32_t> none;
        EXPECT_EQ(paste(good, 0, &none), 0) << allowed;
        EXPECT_TRUE(none.empty());
        drawing_state::expect_same(before, drawing_state::now(), ("full after " + std::to_string(allowed)).c_str());
        EXPECT_EQ(records_of_kind(KIND_MASTER), masters);
        EXPECT_EQ(records_of_kind(KIND_AUX_DATA), aux);
    }
    cur_settings->id_counter = first;

    // The symbol's second member record claims more bytes than the block holds, so the
    // paste fails after its first member was made; the record the library refuses comes
    // after everything else was made.
    const char box[] = "BOX";
    const size_t name_at = static_cast<size_t>(std::search(good.begin(), good.end(), box, box + 4) - good.begin());
    ASSERT_LT(name_at, good.size());
    int16_t first_member_bytes;
    std::memcpy(&first_member_bytes, good.data() + name_at + 4 + 50, 2);
    const size_t second_member = name_at + 4 + static_cast<size_t>(first_member_bytes);
    const char assoc_name[] = "kr_assoc";
    const size_t assoc_at =
        static_cast<size_t>(std::search(good.begin(), good.end(), assoc_name, assoc_name + 8) - good.begin());
    ASSERT_LT(assoc_at, good.size());
    struct spoil {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const std::vector<spoil> cases = {
        {"a damaged member of a definition", [&](std::vector<uint8_t>& b) { b[second_member + 50] = 0xFF; b[second_member + 51] = 0x7F; }},
        {"an associative record of a type the library does not know", [&](std::vector<uint8_t>& b) { b[assoc_at + 12 + 4] = 1; }},
    };
    for (const spoil& c : cases) {
        std::vector<uint8_t> block = good;
        c.apply(block);
        const drawing_state before = drawing_state::now();
        EXPECT_EQ(paste(block), 0) << c.what;
        drawing_state::expect_same(before, drawing_state::now(), c.what);
    }

    // The redo log kept through all this still brings its line back; then a whole paste
    // is one undo group.
    const size_t lines = objects_of_kind(KIND_LINESET).size();
    redo_apply();
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), lines + 1);
    const size_t objects = stored_records();
    made.clear();
    ASSERT_EQ(paste(good, 0, &made), 1);
    EXPECT_EQ(made.size(), 5u);
    undo_apply();
    EXPECT_EQ(objects_of_kind(KIND_LINESET).size(), lines + 1);
    EXPECT_TRUE(objects_of_kind(KIND_ASSOC).empty());
    redo_apply();
    EXPECT_EQ(objects_of_kind(KIND_ASSOC).size(), 1u);
    EXPECT_GT(stored_records(), objects);
}

// A block whose objects lie on layers the target lacks, pasted with its layers: the
// tables grow and take the block's names and colours, and when the paste then fails
// they shrink back to what they were, with the target's own names, colours and units.
TEST_F(ClipPasteFailure, LayersAndSettingsComeBackWhenAPasteWithLayersFails) {
    ASSERT_TRUE(layer_tables_grow(cur_krd, 301, 25));
    std::strcpy(cur_krd->layer_names[300], "A LAYER NAME OF 24 CHARS");
    std::strcpy(cur_krd->layer_names[2], "SOURCE TWO");
    cur_krd->layers[2].color = 9;
    cur_krd->palette[3][0] = 17;
    cur_settings->unit_type = 2;
    const object_id line = add_line(300, 0, 0, 10 * U, 0);
    const object_id other = add_line(2, 0, 5 * U, 10 * U, 5 * U);
    const std::vector<int32_t> ids = {line, other};
    std::vector<uint8_t> block;
    int32_t ext[6];
    ASSERT_TRUE(clip_native_bytes(nullptr, &ids, &block, ext));

    target(0x200);
    std::strcpy(cur_krd->layer_names[2], "TARGET TWO");
    const int32_t first = cur_settings->id_counter;
    for (int allowed : {0, 1}) {
        cur_settings->id_counter = kIdSeqLimit - allowed;
        const drawing_state before = drawing_state::now();
        EXPECT_EQ(before.layer_count, 256);
        EXPECT_EQ(paste(block, 1), 0);
        drawing_state::expect_same(before, drawing_state::now(), allowed == 0 ? "first refused" : "second refused");
        EXPECT_STREQ(cur_krd->layer_names[2], "TARGET TWO");
    }
    cur_settings->id_counter = first;
    ASSERT_EQ(paste(block, 1), 1);
    EXPECT_EQ(cur_krd->layer_count, 301);
    EXPECT_STREQ(cur_krd->layer_names[2], "SOURCE TWO");
}

// A record copied with a link word names an object of the drawing it came from; pasted,
// it links to nothing, so deleting the pasted object leaves the target's objects alone.
TEST_F(ClipPasteFailure, LinksOfCopiedRecordsStayBehind) {
    const object_id linked = add_line(1, 0, 0, 10 * U, 0);
    const object_id carrier = add_line(1, 0, 5 * U, 10 * U, 5 * U);
    record_of(carrier)->attr_segid = linked;
    const std::vector<int32_t> ids = {carrier};
    std::vector<uint8_t> block;
    int32_t ext[6];
    ASSERT_TRUE(clip_native_bytes(nullptr, &ids, &block, ext));

    std::vector<int32_t> made;
    ASSERT_EQ(paste(block, 0, &made), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(record_of(made[0])->attr_segid, 0);
    ASSERT_EQ(KroEditDelete(made[0]), KRO_OK);
    ASSERT_NE(record_of(linked), nullptr);
    EXPECT_FALSE(record_of(linked)->flags & OBJ_DELETED);
    EXPECT_EQ(record_of(carrier)->attr_segid, linked);
}

// A deleted dimension brought back (KroEditDeleteUndo, as undelete does) keeps its one
// reference list (made when it was created), which still follows the line; no second
// list is made and none is lost.
TEST_F(ClipPasteFailure, ABroughtBackDimensionKeepsItsOneList) {
    const object_id line = create_line(1, 0, 0, 100 * U, 0);
    const object_id dim = dimension(line);
    ASSERT_GT(dim, 0);
    const int32_t lists = kra_live_list_count();
    int32_t refs;
    std::memcpy(&refs, obj_data(record_of(dim)) + 8, 4);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(KroEditDelete(dim), KRO_OK);
        ASSERT_EQ(KroEditDeleteUndo(dim), KRO_OK);
        ASSERT_NE(record_of(dim), nullptr);
        EXPECT_FALSE(record_of(dim)->flags & OBJ_DELETED);
        EXPECT_EQ(kra_live_list_count(), lists) << round;
        int32_t now;
        std::memcpy(&now, obj_data(record_of(dim)) + 8, 4);
        EXPECT_EQ(now, refs);
    }
    KraClearDirtyList();
    ASSERT_EQ(obj_move_2d(line, 0, U), 0);
    EXPECT_EQ(KraObjectIsDirty(obj_data(record_of(dim))), 4);
    // A body naming that list but another record (as one read from a file may) gets a
    // list of its own and leaves this one alone.
    uint8_t stranger[14];
    std::memcpy(stranger, obj_data(record_of(dim)), sizeof stranger);
    const int32_t other_aux = refs + 12345;
    std::memcpy(stranger + 4, &other_aux, 4);
    EXPECT_EQ(KraLoad(stranger), 3);  // no such record
    int32_t kept;
    std::memcpy(&kept, stranger + 8, 4);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(kra_live_list_count(), lists);
}

}  // namespace
