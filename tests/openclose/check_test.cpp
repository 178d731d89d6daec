// The drawing check (damaged objects asked about once, repaired or removed) and the
// purge marks.
#include "openclose_fixture.h"
#include "store/aux_records.h"
#include "store/purge.h"
#include "store/store.h"

namespace {

// Instance data: three scales, three angles, the master's id at 48.
bytes instance_data(object_id master) {
    bytes d(64, 0);
    put32(d, 48, master);
    return d;
}

// Master data: the member count at 6 and the ids from 8.
bytes master_data(const std::vector<object_id>& members) {
    bytes d(8, 0);
    put16(d, 6, static_cast<int16_t>(members.size()));
    for (object_id id : members) add32(d, id);
    return d;
}

class Check : public OpenCloseTest {
protected:
    object_id add_master(const std::vector<object_id>& members) {
        const bytes d = master_data(members);
        return add_object(KIND_MASTER, 0, PAGE_SYMBOLS, 0, 0, d.data(), static_cast<int>(d.size()));
    }
    object_id add_instance(int layer, object_id master) {
        const bytes d = instance_data(master);
        return add_object(KIND_SYMBOL, layer, PAGE_LAYER, 0, 0, d.data(), static_cast<int>(d.size()));
    }
    // Gives a stored record an id that names another page: the store cannot find it by
    // its own id any more.
    static object_id break_id(object_id id) {
        object_header* h = record_of(id);
        EXPECT_NE(h, nullptr);
        const object_id broken = objid_make(objid_seq(id), objid_page(id) + 40);
        h->segid = broken;
        page_table_changed();
        return broken;
    }
    // The ids of every record in the drawing's layer pages, deleted ones too.
    static std::vector<object_id> all_ids() {
        std::vector<object_id> out;
        for (int p = 0; p < kMaxPages; ++p) {
            const page_entry* pe = &cur_krd->pages[p];
            if (pe->layer == -1) break;
            if (pe->buffer == nullptr) continue;
            for (int at = 0; at + kObjHeaderBytes <= pe->used;) {
                const auto* h = reinterpret_cast<const object_header*>(pe->buffer + at);
                out.push_back(h->segid);
                at += h->bytecn;
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Check, ACleanDrawingAsksNothing) {
    add_line(1, 0, 0, 10, 10);
    const object_id member = add_object(KIND_NODE, 0, PAGE_SYMBOLS, 0, 0);
    add_instance(2, add_master({member}));
    const auto before = all_ids();
    EXPECT_EQ(drawing_check_objects(), 0);
    EXPECT_EQ(all_ids(), before);
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(Check, PenValuesOutOfRangeAreRepaired) {
    struct pen_case {
        int16_t colour, style, weight;
        int16_t want_colour, want_style, want_weight;
    } cases[] = {
        {300, 20, 200, 1, 0, 1},
        {-1, -1, -1, 1, 0, 1},
        {255, 15, 128, 255, 15, 128},  // the limits themselves stay
        {0, 0, 0, 0, 0, 0},
    };
    std::vector<object_id> ids;
    for (const pen_case& c : cases) {
        const object_id id = add_line(1, 0, 0, 5, 5);
        object_header* h = record_of(id);
        h->color = c.colour;
        h->style = c.style;
        h->weight = c.weight;
        ids.push_back(id);
    }
    cur_krd->modified = 0;
    EXPECT_EQ(drawing_check_objects(), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        const object_header* h = record_of(ids[i]);
        EXPECT_EQ(h->color, cases[i].want_colour) << i;
        EXPECT_EQ(h->style, cases[i].want_style) << i;
        EXPECT_EQ(h->weight, cases[i].want_weight) << i;
    }
    EXPECT_EQ(cur_krd->modified, 1);
    EXPECT_TRUE(box_texts().empty());
}

// Records whose own id does not find them are asked about once; Yes removes them (by
// their place), and every other record stays.
TEST_F(Check, ARecordLostToItsIdIsRemovedOnYes) {
    const object_id keep1 = add_line(1, 0, 0, 10, 10);
    const object_id bad1 = add_line(1, 0, 0, 20, 20);
    const object_id keep2 = add_circle(1, 5, 5, 5);
    const object_id bad2 = add_line(2, 1, 1, 2, 2);
    const object_id broken1 = break_id(bad1), broken2 = break_id(bad2);
    queue("answer yes \"found bad object\"");
    EXPECT_EQ(drawing_check_objects(), 0);
    EXPECT_EQ(box_texts().size(), 1u);
    std::vector<object_id> want = {keep1, keep2};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(all_ids(), want);
    EXPECT_NE(broken1, broken2);
    // The pages are still sound: objects can be added and found.
    const object_id after = add_line(1, 3, 3, 4, 4);
    EXPECT_NE(record_of(after), nullptr);
    EXPECT_NE(record_of(keep2), nullptr);
}

// No stops the check: nothing is removed, the answer is -98, and pen repairs made
// before the question stay.
TEST_F(Check, NoStopsTheCheckAndKeepsTheRepairs) {
    const object_id repaired = add_line(1, 0, 0, 10, 10);
    record_of(repaired)->weight = 500;
    const object_id bad = add_line(2, 0, 0, 20, 20);
    break_id(bad);
    const auto before = all_ids();
    queue("answer no");
    EXPECT_EQ(drawing_check_objects(), -98);
    EXPECT_EQ(all_ids(), before);
    EXPECT_EQ(record_of(repaired)->weight, 1);
}

// An instance whose master is missing is removed; a master with a missing member goes
// with all its members.
TEST_F(Check, BrokenInstancesAndDefinitions) {
    const object_id orphan = add_instance(1, objid_make(999, 3));
    const object_id good_member = add_object(KIND_NODE, 0, PAGE_SYMBOLS, 0, 0);
    const object_id broken_master = add_master({good_member, objid_make(998, 3)});
    const object_id user = add_instance(2, broken_master);
    const object_id sound_member = add_object(KIND_NODE, 0, PAGE_SYMBOLS, 1, 1);
    const object_id sound_master = add_master({sound_member});
    const object_id sound = add_instance(2, sound_master);
    queue("answer yes");
    EXPECT_EQ(drawing_check_objects(), 0);
    EXPECT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(record_of(orphan), nullptr);
    EXPECT_EQ(record_of(broken_master), nullptr);
    EXPECT_EQ(record_of(good_member), nullptr);
    EXPECT_EQ(record_of(user), nullptr) << "its last member was the bad one";
    EXPECT_NE(record_of(sound), nullptr);
    EXPECT_NE(record_of(sound_master), nullptr);
    EXPECT_NE(record_of(sound_member), nullptr);
}

// A definition that contains itself is broken, not a loop without end.
TEST_F(Check, ADefinitionThatContainsItself) {
    const bytes placeholder = master_data({0});
    const object_id master = add_object(KIND_MASTER, 0, PAGE_SYMBOLS, 0, 0, placeholder.data(),
                                        static_cast<int>(placeholder.size()));
    const bytes d = instance_data(master);
    const object_id inner = add_object(KIND_SYMBOL, 0, PAGE_SYMBOLS, 0, 0, d.data(), static_cast<int>(d.size()));
    std::memcpy(obj_data(record_of(master)) + 8, &inner, 4);
    const object_id placed = add_instance(1, master);
    queue("answer yes");
    EXPECT_EQ(drawing_check_objects(), 0);
    EXPECT_EQ(record_of(master), nullptr);
    EXPECT_EQ(record_of(placed), nullptr);
}

TEST_F(Check, PurgeMarks) {
    // A definition used only inside another placed one keeps no mark; one placed
    // nowhere keeps it.
    const object_id leaf_member = add_object(KIND_NODE, 0, PAGE_SYMBOLS, 0, 0);
    const object_id leaf = add_master({leaf_member});
    const bytes nested_data = instance_data(leaf);
    const object_id nested = add_object(KIND_SYMBOL, 0, PAGE_SYMBOLS, 0, 0, nested_data.data(), 64);
    const object_id outer = add_master({nested});
    add_instance(1, outer);
    const object_id unused_member = add_object(KIND_NODE, 0, PAGE_SYMBOLS, 0, 0);
    const object_id unused = add_master({unused_member});
    // Aux data: one named by an aux instance, one named by none, one that may not be
    // packed.
    const uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const object_id named = aux_create_object("CADAUX", payload, 8, 0, 10);
    const object_id lonely = aux_create_object("CADAUX", payload, 8, 0, 10);
    const object_id kept = aux_create_object("CADAUX", payload, 8, AUX_NOPACK, 10);
    ASSERT_GT(named, 0);
    const bytes aux_instance = instance_data(named);
    add_object(KIND_AUX, 1, PAGE_LAYER, 0, 0, aux_instance.data(), 64);
    const object_id line = add_line(1, 0, 0, 1, 1);

    purge_mark_unreferenced();
    struct mark_case {
        object_id id;
        bool marked;
    } cases[] = {
        {leaf_member, false}, {leaf, false},  {nested, false}, {outer, false}, {unused, true},
        {unused_member, true}, {named, false}, {lonely, true},  {kept, false},  {line, false},
    };
    for (const mark_case& c : cases) {
        object_header* h = nullptr;
        ASSERT_EQ(obj_locate(c.id, &h), 0) << c.id;
        EXPECT_EQ((h->flags & OBJ_PURGE) != 0, c.marked) << c.id;
    }
    // Pack with purge removes exactly the marked ones.
    obj_pack(OBJ_DELETED | OBJ_PURGE, 1);
    object_header* h = nullptr;
    EXPECT_NE(obj_locate(unused, &h), 0);
    EXPECT_NE(obj_locate(lonely, &h), 0);
    EXPECT_EQ(obj_locate(outer, &h), 0);
    EXPECT_EQ(obj_locate(kept, &h), 0);
}

TEST_F(Check, PurgeKeepsMastersPlacedOnHighLayers) {
    // Layers 256 to 999 lie outside the drawing's layer table; their instances still
    // use their masters.
    const object_id member300 = add_object(KIND_NODE, 0, PAGE_SYMBOLS, 0, 0);
    const object_id master300 = add_master({member300});
    const object_id member999 = add_object(KIND_NODE, 0, PAGE_SYMBOLS, 0, 0);
    const object_id master999 = add_master({member999});
    const object_id unused = add_master({});
    add_instance(300, master300);
    add_instance(999, master999);
    purge_mark_unreferenced();
    obj_pack(OBJ_DELETED | OBJ_PURGE, 1);
    for (object_id kept : {member300, master300, member999, master999}) EXPECT_NE(record_of(kept), nullptr) << kept;
    EXPECT_EQ(record_of(unused), nullptr);
}

}  // namespace
