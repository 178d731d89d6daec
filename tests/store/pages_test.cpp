#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "drawing_fixture.h"
#include "core/memory.h"
#include "kro_constants.h"
#include "store/store.h"
#include "store/store_internal.h"
#include "store/assoc_records.h"
#include "store/object_header.h"
#include "store/objid.h"

using Pages = DrawingTest;

namespace {

// A record of `size` bytes (a multiple of 8, header included) on a layer page.
object_id add_sized(int layer, int size, int page_kind = 0, int kind = 8) {
    std::vector<uint8_t> data(size - kObjHeaderBytes, 0x5A);
    return add_object(kind, layer, page_kind, 0, 0, data.data(), static_cast<int>(data.size()));
}

const page_entry& page_of(object_id id) { return cur_krd->pages[objid_page(id)]; }

// The page choice rule, read literally: a scan from entry 0.
int reference_choice(int length, int kind, int layer, int seq, bool* full) {
    int best = -1, bound = kPageMaxBytes, emptied = -1, i = 0;
    for (; i < kMaxPages && cur_krd->pages[i].layer != -1; ++i) {
        const page_entry& p = cur_krd->pages[i];
        if (seq > 0 && page_holds_seq(&p, seq)) continue;
        if (emptied < 0 && p.layer == 0 && p.kind == 0) emptied = i;
        const int room = p.capacity - p.used;
        if (p.kind == kind && p.layer == layer && room >= length && room < bound) {
            best = i;
            bound = room;
        }
    }
    *full = best < 0 && emptied < 0 && i == kMaxPages;
    if (best >= 0) return best;
    if (emptied >= 0) return emptied;
    return *full ? -1 : i;
}

}  // namespace

TEST_F(Pages, NewPagesAreSizedForTheirFirstRecord) {
    struct Case {
        int size;
        int capacity;
    };
    const Case cases[] = {{72, 4096}, {1016, 4096}, {1024, 6144}, {13304, 28672}, {13312, 30720}, {30720, 30720}};
    int layer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const object_id id = add_sized(layer++, c.size);
        ASSERT_GT(id, 0);
        EXPECT_EQ(page_of(id).capacity, c.capacity);
        EXPECT_EQ(page_of(id).used, c.size);
        EXPECT_EQ(page_of(id).count, 1);
    }
}

TEST_F(Pages, RecordsArePaddedToEightWithTheKeyKeptLast) {
    cur_settings->db_key_length = 4;
    app->current_point[0] = app->current_point[1] = 0;
    const int32_t t = obj_begin(1, 3, 0);
    const uint8_t data[7] = {1, 2, 3, 'K', 'E', 'Y', '5'};
    ASSERT_EQ(obj_add_data(t, data, 2), 2);
    ASSERT_EQ(obj_add_data(t, data + 2, 5), 5);  // 72 + 7 bytes, the key last
    record_of(t)->app_flags |= APP_DB_KEY;
    const object_id id = obj_end(t, 1, 0, 0);
    const object_header* r = record_of(id);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->bytecn, 80);
    const uint8_t* d = obj_data(r);
    const uint8_t want[8] = {1, 2, 3, 0, 'K', 'E', 'Y', '5'};
    EXPECT_EQ(0, std::memcmp(d, want, 8));
    char key[8];
    obj_db_key_copy(r, key);
    EXPECT_STREQ(key, "KEY5");
}

TEST_F(Pages, BestFitEmptiedPageAndNewPage) {
    const object_id a = add_sized(1, 13312);  // page A of layer 1: 30720, 17408 free
    const object_id b = add_sized(2, 1024);   // page B of layer 2: 6144
    const int pa = objid_page(a), pb = objid_page(b);
    EXPECT_NE(pa, pb);
    EXPECT_EQ(objid_page(add_sized(1, 17000)), pa);  // 408 left in A
    const object_id c = add_sized(1, 1024);          // A is too small: a new page C
    const int pc = objid_page(c);
    EXPECT_NE(pc, pa);
    EXPECT_NE(pc, pb);
    EXPECT_EQ(cur_krd->pages[pc].capacity, 28672);  // layer 1 filled a page: a large one
    EXPECT_EQ(objid_page(add_sized(1, 400)), pa);    // A (408) is a tighter fit than C
    EXPECT_EQ(objid_page(add_sized(1, 27648)), pc);  // exactly C's room

    // An emptied page takes a record of any class, grown for its used size plus it.
    ASSERT_EQ(obj_remove(b), 0);
    cur_krd->pages[pb].layer = 0;
    cur_krd->pages[pb].kind = 0;
    page_table_changed();
    const object_id f = add_sized(9, 6144);
    EXPECT_EQ(objid_page(f), pb);
    EXPECT_EQ(cur_krd->pages[pb].layer, 9);
    EXPECT_EQ(cur_krd->pages[pb].capacity, 2048 * (6144 / 1024 + 2));
    EXPECT_EQ(cur_settings->highest_page, pc);
}

// Records of one class committed one by one, as the builders do: the first page of the
// class is sized for its record, the next ones are large, so the page table holds far
// more than the pages' first sizes would allow (about 84,000 such faces).
TEST_F(Pages, OneClassCommittedOneByOneFillsLargePages) {
    constexpr int kLargePage = 28672;
    struct Case {
        int layer;
        int page_kind;
        int kind;
        int size;
        int count;
    };
    const Case cases[] = {{5, PAGE_LAYER_3D, KIND_FACE_3D, 128, 160000}, {6, 0, 8, 96, 200000}};
    // A four-vertex face: count, pad, then the vertices' offsets.
    std::vector<uint8_t> face(8 + 48, 0);
    const int16_t four = 4;
    std::memcpy(face.data(), &four, 2);
    const int32_t offsets[12] = {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0};
    std::memcpy(face.data() + 8, offsets, sizeof offsets);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        for (int i = 0; i < c.count; ++i) {
            const object_id id = c.kind == KIND_FACE_3D
                                     ? add_object(c.kind, c.layer, c.page_kind, i, 0, face.data(), 56)
                                     : add_sized(c.layer, c.size, c.page_kind, c.kind);
            ASSERT_GT(id, 0) << i;
        }
        EXPECT_EQ(cur_krd->drawing_full, 0);
        int pages = 0, records = 0, small = 0;
        for (int p = 0; p < kMaxPages && cur_krd->pages[p].layer != -1; ++p) {
            const page_entry& pe = cur_krd->pages[p];
            if (pe.layer != c.layer) continue;
            ++pages;
            records += pe.count;
            if (pe.capacity < kLargePage) ++small;
        }
        EXPECT_EQ(records, c.count);
        EXPECT_EQ(small, 1);  // only the first page of the class
        EXPECT_LE(pages, 2 + c.count / (kLargePage / c.size));
    }
}

TEST_F(Pages, AWholeEmptyPageIsNeverTheBestFit) {
    const object_id first = add_sized(4, 30720);  // a page of 30720 that it fills
    const int p = objid_page(first);
    ASSERT_EQ(obj_remove(first), 0);
    EXPECT_EQ(cur_krd->pages[p].used, 0);
    const object_id next = add_sized(4, 72);
    EXPECT_NE(objid_page(next), p);
}

TEST_F(Pages, ThreeDKindsGoToThe3DPagesOfTheirLayer) {
    const int32_t t = obj_begin(101, 5, 0);
    EXPECT_EQ(t, -5);
    const object_id id = obj_end(t, 1, 0, 0);
    EXPECT_EQ(page_of(id).kind, 10000);
    EXPECT_EQ(page_of(id).layer, 5);
    EXPECT_EQ(record_of(id)->page_kind, 10000);
}

TEST_F(Pages, ReuseKeepsTheSequenceOnAnotherPage) {
    const object_id id = add_node(6, 10, 20);
    const object_id copy = obj_duplicate(id, 0, 1);
    ASSERT_GT(copy, 0);
    EXPECT_NE(objid_page(copy), objid_page(id));
    EXPECT_EQ(objid_seq(copy), objid_seq(id));
    // Once the copy is gone, reuse would land on its page and repeat its id: a new
    // sequence number is taken instead.
    ASSERT_EQ(obj_remove(copy), 0);
    const int32_t t = obj_begin(8, 6, 0);
    const object_id again = obj_end(t, 1, 1, copy);
    EXPECT_EQ(objid_page(again), objid_page(copy));
    EXPECT_NE(again, copy);
    EXPECT_EQ(objid_seq(again), cur_settings->id_counter - 1);
}

TEST_F(Pages, PageChoiceMatchesTheScanRule) {
    std::mt19937 rng(7);
    std::vector<object_id> live;
    for (int step = 0; step < 3000; ++step) {
        const int layer = 1 + static_cast<int>(rng() % 4);
        const int size = 8 * (9 + static_cast<int>(rng() % 600));
        if (!live.empty() && rng() % 4 == 0) {
            const size_t k = rng() % live.size();
            ASSERT_EQ(obj_remove(live[k]), 0);
            live.erase(live.begin() + static_cast<long>(k));
            continue;
        }
        if (step % 500 == 250) {  // now and then a page is emptied for reuse
            for (int p = 0; p < kMaxPages && cur_krd->pages[p].layer != -1; ++p)
                if (cur_krd->pages[p].used == 0) {
                    cur_krd->pages[p].layer = 0;
                    cur_krd->pages[p].kind = 0;
                    page_table_changed();
                    break;
                }
        }
        bool full = false;
        const int want = reference_choice(size, 0, layer, 0, &full);
        const object_id id = add_sized(layer, size);
        ASSERT_GT(id, 0);
        ASSERT_EQ(objid_page(id), want) << "step " << step;
        live.push_back(id);
    }
}

// Copies that keep their original's sequence number (a layer change makes one per
// object) go to pages of their class that hold no record of that number; records cut out
// of a page make it usable again for their numbers.
TEST_F(Pages, CopiesKeepingTheirNumberChooseAsTheScanRule) {
    std::mt19937 rng(11);
    std::vector<object_id> originals, copies;
    for (int i = 0; i < 300; ++i) originals.push_back(add_sized(1, 8 * (9 + static_cast<int>(rng() % 40))));
    for (int step = 0; step < 4000; ++step) {
        if (!copies.empty() && rng() % 5 == 0) {
            const size_t k = rng() % copies.size();
            ASSERT_EQ(obj_remove(copies[k]), 0);
            copies.erase(copies.begin() + static_cast<long>(k));
            continue;
        }
        const object_id original = originals[rng() % originals.size()];
        const int layer = 2 + static_cast<int>(rng() % 2);
        const int size = 8 * (10 + static_cast<int>(rng() % 200));
        bool full = false;
        const int want = reference_choice(size, 0, layer, objid_seq(original), &full);
        app->current_point[0] = app->current_point[1] = 0;
        const int32_t t = obj_begin(8, layer, 0);
        std::vector<uint8_t> data(static_cast<size_t>(size - kObjHeaderBytes), 0x33);
        ASSERT_EQ(obj_add_data(t, data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
        const object_id id = obj_end(t, 1, 1, original);
        ASSERT_GT(id, 0);
        ASSERT_EQ(objid_page(id), want) << "step " << step;
        EXPECT_EQ(objid_seq(id), objid_seq(original)) << "step " << step;
        copies.push_back(id);
    }
    // The lookup map and its side table know every record sharing a number, without
    // the page scan.
    object_header* any = nullptr;
    ASSERT_EQ(obj_locate(originals[0], &any), 0);
    for (const std::vector<object_id>* ids : {&originals, &copies})
        for (object_id id : *ids) {
            const object_header* h = page_lookup_find(cur_krd, objid_page(id), id);
            ASSERT_NE(h, nullptr) << id;
            EXPECT_EQ(h->segid, id);
        }
}

TEST_F(Pages, AFullDrawingRaisesItsFlagAndLosesNothingStored) {
    // Every entry in use by another layer, none with room.
    for (int p = 0; p < kMaxPages; ++p) cur_krd->pages[p] = page_entry{7, 0, 0, 0, 0, nullptr};
    page_table_changed();
    app->current_point[0] = app->current_point[1] = 0;
    const int32_t t = obj_begin(8, 5, 0);
    object_id id = -1;
    EXPECT_EQ(obj_end_and_draw(t, &id, 1, 0), -99);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(cur_krd->drawing_full, 1);
    object_header* open = nullptr;
    EXPECT_EQ(obj_slot_first_open(&open), kStoreOff);  // the slot was released
}

TEST_F(Pages, TheIdCounterStopsAt999900AndLeavesNoRecord) {
    cur_settings->id_counter = 999899;
    const object_id last = add_node(3, 1, 1);
    EXPECT_EQ(objid_seq(last), 999899);
    const page_entry before = page_of(last);
    std::vector<uint8_t> bytes(cur_krd->pages[objid_page(last)].buffer,
                               cur_krd->pages[objid_page(last)].buffer + before.capacity);
    const int32_t t = obj_begin(8, 3, 0);
    EXPECT_EQ(obj_end(t, 1, 0, 0), kStoreOff);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "ID overflow, Copy drawing into blank file");
    const page_entry& after = page_of(last);
    EXPECT_EQ(after.used, before.used);
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(0, std::memcmp(bytes.data(), after.buffer, before.capacity));
    EXPECT_EQ(obj_begin(8, 3, 0), -3);  // the slot and its buffer are free again
}

TEST_F(Pages, BuildingLimitsAndSlots) {
    const int32_t t = obj_begin(1, 2, 0);
    std::vector<uint8_t> data(kPageMaxBytes, 1);
    EXPECT_EQ(obj_add_data(t, data.data(), kPageMaxBytes - 72 + 1), kStoreOff);  // past 30720
    EXPECT_EQ(obj_add_data(t, data.data(), 0), kStoreOff);
    EXPECT_EQ(obj_add_data(t, data.data(), kPageMaxBytes - 72), kPageMaxBytes - 72);
    EXPECT_EQ(obj_end(t, 0, 0, 0), 0);
    // Two build buffers: a third object cannot be begun while two are open.
    const int32_t a = obj_begin(1, 2, 0), b = obj_begin(1, 3, 0);
    EXPECT_EQ(obj_begin(1, 4, 0), kStoreOff);
    // Beginning again for the same layer abandons the first and gives back its buffer.
    EXPECT_EQ(obj_begin(1, 2, 0), a);
    EXPECT_EQ(obj_begin(1, 4, 0), kStoreOff);
    obj_end(a, 0, 0, 0);
    obj_end(b, 0, 0, 0);
    EXPECT_EQ(obj_begin(1, 4, 0), -4);
    // A trim moves the write position back; the next append honours it.
    const int32_t c = obj_begin(1, 5, 0);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    obj_add_data(c, bytes, 8);
    EXPECT_EQ(obj_slot_trim(c, -4, 1), 0);
    EXPECT_EQ(obj_slot_trim(c, -100, 1), kStoreOff);
    EXPECT_EQ(obj_slot_trim(c, -1, 2), kStoreOff);
    obj_add_data(c, bytes, 2);
    EXPECT_EQ(record_of(c)->bytecn, 72 + 6);
}

TEST_F(Pages, ABuildBufferIsZeroWhenTakenAgain) {
    std::vector<uint8_t> junk(5000, 0xAB);
    const int32_t t = obj_begin(1, 2, 0);
    obj_add_data(t, junk.data(), 5000);
    ASSERT_EQ(obj_slot_trim(t, -3000, 1), 0);  // written further than it ends
    obj_end(t, 0, 0, 0);
    const int32_t u = obj_begin(1, 2, 0);
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(record_of(u));
    for (int i = kObjHeaderBytes; i < kPageMaxBytes; ++i) ASSERT_EQ(rec[i], 0) << i;
    obj_end(u, 0, 0, 0);
    // Slots cleared without their objects ending: the buffers are cleared whole next time.
    const int32_t v = obj_begin(1, 3, 0);
    obj_add_data(v, junk.data(), 4000);
    obj_slots_reset();
    const int32_t w = obj_begin(1, 3, 0);
    rec = reinterpret_cast<const uint8_t*>(record_of(w));
    for (int i = kObjHeaderBytes; i < kPageMaxBytes; ++i) ASSERT_EQ(rec[i], 0) << i;
}

// A layer change copies each object to its new layer's page keeping its sequence number,
// so the old and the new record share one. Both must be found where they are, through
// the lookup map or its side table (never a page scan), while records before them are
// cut out and the records move.
TEST_F(Pages, RecordsSharingASequenceAreFoundThroughTheSideTable) {
    std::vector<object_id> old_ids;
    for (int i = 0; i < 300; ++i) old_ids.push_back(add_node(1, i, i));
    object_header* h = nullptr;
    ASSERT_EQ(obj_locate(old_ids[0], &h), 0);  // the map exists from the first lookup on
    std::vector<object_id> copies;
    for (object_id id : old_ids) {
        const object_id copy = obj_duplicate(id, 2, 1);
        ASSERT_GT(copy, 0);
        ASSERT_EQ(objid_seq(copy), objid_seq(id));
        copies.push_back(copy);
    }
    auto found_on = [](object_id id, int layer) {
        object_header* r = nullptr;
        return obj_locate(id, &r) == 0 && r->segid == id && r->layer == layer;
    };
    for (size_t i = 0; i < old_ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(found_on(old_ids[i], 1));
        EXPECT_TRUE(found_on(copies[i], 2));
        EXPECT_GE(page_lookup_shared(cur_krd->page_index, old_ids[i]), 0) << "the old record is in the side table";
    }
    // Cut out every third original and every fifth copy: the records behind move down.
    for (size_t i = 0; i < old_ids.size(); ++i) {
        if (i % 3 == 0) ASSERT_EQ(obj_remove(old_ids[i]), 0);
        if (i % 5 == 0) ASSERT_EQ(obj_remove(copies[i]), 0);
    }
    for (size_t i = 0; i < old_ids.size(); ++i) {
        SCOPED_TRACE(i);
        object_header* r = nullptr;
        if (i % 3 == 0)
            EXPECT_NE(obj_locate(old_ids[i], &r), 0);
        else
            EXPECT_TRUE(found_on(old_ids[i], 1));
        if (i % 5 == 0)
            EXPECT_NE(obj_locate(copies[i], &r), 0);
        else
            EXPECT_TRUE(found_on(copies[i], 2));
    }
    // A map made again from the pages knows both records of a shared number.
    page_index_rebuild(cur_krd);
    lookup_cache_drop();
    for (size_t i = 1; i < old_ids.size(); ++i) {
        if (i % 3 == 0 || i % 5 == 0) continue;
        SCOPED_TRACE(i);
        EXPECT_TRUE(found_on(old_ids[i], 1));
        EXPECT_TRUE(found_on(copies[i], 2));
        const bool old_shared = page_lookup_shared(cur_krd->page_index, old_ids[i]) >= 0;
        const bool copy_shared = page_lookup_shared(cur_krd->page_index, copies[i]) >= 0;
        EXPECT_NE(old_shared, copy_shared) << "one in the map, the other in the side table";
    }
}

// Letting a drawing go releases what every associative body holds, whether the page it
// lies on has its extents made (by a redraw's walk) or not; a drawing without one is not
// walked for them, and one added after the extents were made is found.
TEST_F(Pages, ClearingReachesEveryAssociativeBody) {
    static std::vector<uint8_t> cleared;
    const assoc_entries kept = assoc_library;
    assoc_library = assoc_entries{};  // the bodies below are marks only
    assoc_library.clear = [](void* body) {
        cleared.push_back(*static_cast<const uint8_t*>(body));
        return int32_t{2};
    };
    auto add_assoc = [](int layer, uint8_t mark) {
        std::vector<uint8_t> body(16, mark);
        const object_id id = add_object(KIND_ASSOC, layer, 0, 0, 0, body.data(), static_cast<int>(body.size()));
        EXPECT_GT(id, 0);
        return id;
    };
    auto extents_of_all_but = [](int skipped) {
        for (int page = 0; page < kMaxPages; ++page)
            if (cur_krd->pages[page].buffer != nullptr && page != skipped) page_extents_get(cur_krd, page);
    };
    auto clear_all = [] {
        cleared.clear();
        assoc_clear_all();
        std::sort(cleared.begin(), cleared.end());
        return cleared;
    };
    for (int layer = 1; layer <= 4; ++layer) add_node(layer, 10 * layer, 10);
    extents_of_all_but(-1);
    EXPECT_TRUE(clear_all().empty());
    // On a page whose extents are not made, beside pages whose extents are.
    const object_id unknown = add_assoc(5, 9);
    extents_of_all_but(objid_page(unknown));
    EXPECT_EQ(clear_all(), (std::vector<uint8_t>{9}));
    // On a page whose extents are made.
    add_assoc(6, 7);
    extents_of_all_but(-1);
    EXPECT_EQ(clear_all(), (std::vector<uint8_t>{7, 9}));
    // Added to a page after its extents were made.
    const object_id node = add_node(3, 40, 40);
    extents_of_all_but(-1);
    std::vector<uint8_t> body(16, 11);
    const int32_t t = obj_begin(KIND_ASSOC, 3, 0);
    obj_add_data(t, body.data(), static_cast<int>(body.size()));
    const object_id later = obj_end(t, 1, 0, 0);
    ASSERT_GT(later, 0);
    EXPECT_EQ(objid_page(later), objid_page(node));
    EXPECT_EQ(clear_all(), (std::vector<uint8_t>{7, 9, 11}));
    assoc_library = kept;
}
