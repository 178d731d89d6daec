// Aux data objects: making them, their data inline or in the aux file, reading and
// editing, the events sent to their types, the save that rebuilds the aux file, and
// aux blocks.
#include <csignal>
#include <sys/resource.h>

#include "core/file_layer.h"
#include "kr/driver.h"
#include "kr/script.h"
#include "aux_fixture.h"

namespace {

class AuxRecords : public AuxTest {
protected:
    static const aux_record* head_of(object_id id) {
        object_header* h = record_of(id);
        return h != nullptr ? aux_head(h) : nullptr;
    }
    static bytes pattern(size_t n, int seed) {
        bytes b(n);
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + seed);
        return b;
    }
    static bytes data_of(object_id id) {
        bytes b(8000, 0);
        char name[9];
        const int32_t n = KroGetAuxData(id, name, b.data(), static_cast<int32_t>(b.size()));
        b.resize(static_cast<size_t>(n > 0 ? n : 0));
        return b;
    }
};

TEST_F(AuxRecords, DataInlineUpTo2048BytesOfRecord) {
    struct size_case {
        int32_t count;
        int32_t flags;
        bool made, inline_data;
    } cases[] = {
        {1940, 0, true, true},
        {1941, 0, true, false},
        {1941, AUX_DYNAMIC, false, false},
        {1941, AUX_DYNAMIC | AUX_NODWGPAGE, true, false},
        {10, AUX_NODWGPAGE, true, false},
        {0, 0, true, true},
        {10, AUX_DWGPAGE, true, true},  // the caller's bit is not taken: 10 bytes go inline anyway
        {-1, 0, false, false},
    };
    for (const size_case& c : cases) {
        const bytes data = pattern(c.count > 0 ? static_cast<size_t>(c.count) : 0, 3);
        const object_id id = aux_create_object("CADAUX", data.data(), c.count, c.flags, 10);
        EXPECT_EQ(id > 0, c.made) << c.count << " " << c.flags;
        if (!c.made) {
            EXPECT_EQ(id, KRO_ERROR);
            continue;
        }
        const aux_record* h = head_of(id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ((h->flags & AUX_DWGPAGE) != 0, c.inline_data) << c.count;
        EXPECT_EQ(record_of(id)->bytecn, (72 + 36 + (c.inline_data ? c.count : 0) + 7) / 8 * 8) << c.count;
        EXPECT_EQ(h->position >= 0, !c.inline_data) << c.count;
        EXPECT_EQ(data_of(id), data) << c.count;
        EXPECT_EQ(record_of(id)->pos_x, 0);
        EXPECT_EQ(record_of(id)->page_kind, PAGE_AUX);
    }
    const object_id three = aux_create_object("CADAUX", "abc", 3, AUX_TMPPAGE, 11);
    EXPECT_EQ(record_of(three)->page_kind, PAGE_AUX_TYPED_3D);
}

TEST_F(AuxRecords, CreationEventAndARefusedObject) {
    ASSERT_NE(install(), nullptr);
    const object_id first = aux_create_object("AUXTEST", "a", 1, 0, 10);
    ASSERT_GT(first, 0);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].event, AUX_EVENT_NEW);
    EXPECT_EQ(events()[0].id, first);
    EXPECT_EQ(events()[0].first, 'a');
    // The caller asks for no event once; the next call notifies again.
    aux_create_event = 0;
    ASSERT_GT(aux_create_object("AUXTEST", "b", 1, 0, 10), 0);
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(aux_create_event, AUX_EVENT_NEW);
    // A type that refuses the new object leaves nothing a walk sees.
    answer(AUX_EVENT_NEW, KRO_ERROR);
    const int32_t before = cur_settings->id_counter;
    EXPECT_EQ(aux_create_object("AUXTEST", "c", 1, AUX_NOPACK, 10), KRO_ERROR);
    const object_id refused = objid_make(before, objid_page(first));
    object_header* h = record_of(refused);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->flags & OBJ_PURGE);
    EXPECT_FALSE(aux_head(h)->flags & AUX_NOPACK);
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) EXPECT_NE(r->segid, refused);
    walk_filter_all(0);
}

TEST_F(AuxRecords, ReadingAndEditingData) {
    const bytes small = pattern(100, 1), large = pattern(3000, 2);
    const object_id in_record = aux_create_object("CADAUX", small.data(), 100, 0, 10);
    const object_id in_file = aux_create_object("CADAUX", large.data(), 3000, 0, 10);
    // A short buffer takes what fits.
    char name[9];
    uint8_t four[4];
    EXPECT_EQ(KroGetAuxData(in_file, name, four, 4), 4);
    EXPECT_EQ(std::memcmp(four, large.data(), 4), 0);
    EXPECT_STREQ(name, "CADAUX");
    // Longer data on an inline object is cut to the stored length.
    const bytes longer = pattern(200, 9);
    EXPECT_EQ(KroEditAuxData(in_record, longer.data(), 200), 100);
    EXPECT_EQ(head_of(in_record)->length, 100);
    EXPECT_EQ(data_of(in_record), bytes(longer.begin(), longer.begin() + 100));
    // File data that grows gets a new block; data that does not keeps its length.
    const bytes grown = pattern(4000, 5);
    EXPECT_EQ(KroEditAuxData(in_file, grown.data(), 4000), 4000);
    EXPECT_EQ(head_of(in_file)->length, 4000);
    const bytes shorter = pattern(10, 7);
    EXPECT_EQ(KroEditAuxData(in_file, shorter.data(), 10), 10);
    EXPECT_EQ(head_of(in_file)->length, 4000);
    // What was written lies in the aux file: read again from there.
    aux_free_data(record_of(in_file));
    bytes expect = grown;
    std::memcpy(expect.data(), shorter.data(), 10);
    EXPECT_EQ(data_of(in_file), expect);
    // Not aux data objects, or deleted ones.
    const object_id line = add_line(1, 0, 0, 5, 5);
    EXPECT_EQ(KroGetAuxData(line, name, four, 4), 0);
    EXPECT_EQ(KroEditAuxData(line, four, 4), 0);
    EXPECT_EQ(KroGetAuxData(123456789, name, four, 4), 0);
    ASSERT_EQ(obj_set_flag(in_record, OBJ_DELETED, 1), OBJ_DELETED);
    EXPECT_EQ(KroGetAuxData(in_record, name, four, 4), 0);
}

// A block the aux file no longer holds whole (cut short behind the program's back) is
// refused rather than read as what lies past the file's end.
TEST_F(AuxRecords, DataRunningPastTheFilesEndIsRefused) {
    const bytes large = pattern(3000, 3);
    const object_id first = aux_create_object("CADAUX", large.data(), 3000, 0, 10);
    const object_id last = aux_create_object("CADAUX", large.data(), 3000, 0, 10);
    ASSERT_GT(first, 0);
    ASSERT_GT(last, 0);
    const int32_t file = aux_file_handle();
    ASSERT_NE(file, kNoFile);
    file_truncate(file, static_cast<uint32_t>(head_of(last)->position + 2999));
    aux_free_data(record_of(first));
    aux_free_data(record_of(last));
    uint8_t* data = nullptr;
    EXPECT_EQ(aux_load_data(record_of(last), &data), -99);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(data_of(last), bytes{});
    // The block before it is whole.
    EXPECT_EQ(aux_load_data(record_of(first), &data), 0);
    EXPECT_EQ(data_of(first), large);
}

// Neighbouring blocks are read together; what is written to the file afterwards is what
// a later read finds, whether the record was rewritten, the file emptied or a type wrote.
TEST_F(AuxRecords, ReadsAfterWritesFindTheNewBytes) {
    std::vector<object_id> ids;
    for (int k = 0; k < 3; ++k) ids.push_back(aux_create_object("CADAUX", pattern(3000, k).data(), 3000, 0, 10));
    auto read_from_file = [&](object_id id) {
        aux_free_data(record_of(id));
        return data_of(id);
    };
    EXPECT_EQ(read_from_file(ids[0]), pattern(3000, 0));
    ASSERT_EQ(KroEditAuxData(ids[1], pattern(3000, 40).data(), 3000), 3000);
    EXPECT_EQ(read_from_file(ids[1]), pattern(3000, 40));
    aux_stream stream{0, aux_file_handle(), nullptr, nullptr};
    EXPECT_EQ(read_from_file(ids[2]), pattern(3000, 2));
    ASSERT_TRUE(file_seek(stream.file, head_of(ids[2])->position, 0) != 0xFFFFFFFFu);
    const bytes typed = pattern(3000, 41);
    ASSERT_EQ(aux_stream_write(&stream, typed.data(), 3000), 3000);
    EXPECT_EQ(read_from_file(ids[2]), typed);
    EXPECT_EQ(read_from_file(ids[0]), pattern(3000, 0));
}

// A type's write larger than the pieces it goes in lands whole and in order.
TEST_F(AuxRecords, ALargeStreamWriteLandsWhole) {
    aux_temp_file(1);
    aux_stream stream{0, aux_file_handle(), nullptr, nullptr};
    ASSERT_NE(stream.file, kNoFile);
    bytes large((17 << 20) + 123);
    uint32_t x = 7;
    for (uint8_t& b : large) x = x * 1664525u + 1013904223u, b = static_cast<uint8_t>(x >> 24);
    ASSERT_EQ(file_seek(stream.file, 5, 0), 5u);
    ASSERT_EQ(aux_stream_write(&stream, large.data(), static_cast<int32_t>(large.size())),
              static_cast<int32_t>(large.size()));
    bytes back(large.size() + 1);
    ASSERT_EQ(file_seek(stream.file, 5, 0), 5u);
    EXPECT_EQ(file_read(stream.file, back.data(), static_cast<uint32_t>(back.size())),
              static_cast<int32_t>(large.size()));
    back.resize(large.size());
    EXPECT_TRUE(back == large);
}

// Rewrites held back for a pass: every reader sees the new bytes at once; they reach the
// aux file by the release, or first when a record's loaded bytes are let go; a record
// that grows meanwhile gets its new block as before.
TEST_F(AuxRecords, HeldRewritesReachTheFileAtTheReleaseOrBeforeTheyAreNeededThere) {
    std::vector<object_id> ids;
    for (int k = 0; k < 3; ++k) ids.push_back(aux_create_object("CADAUX", pattern(3000, k).data(), 3000, 0, 10));
    auto read_from_file = [&](object_id id) {
        aux_free_data(record_of(id));
        return data_of(id);
    };
    aux_hold_writes();
    aux_hold_writes();  // nested: the outer release writes
    for (int k = 0; k < 3; ++k) ASSERT_EQ(KroEditAuxData(ids[k], pattern(3000, 10 + k).data(), 3000), 3000);
    EXPECT_EQ(data_of(ids[0]), pattern(3000, 10));
    EXPECT_EQ(aux_release_writes(), 0);
    EXPECT_EQ(read_from_file(ids[0]), pattern(3000, 10));  // let go: what waited is written first
    ASSERT_EQ(KroEditAuxData(ids[1], pattern(3000, 20).data(), 3000), 3000);
    ASSERT_EQ(KroEditAuxData(ids[2], pattern(5000, 21).data(), 5000), 5000);
    EXPECT_EQ(aux_release_writes(), 0);
    EXPECT_EQ(read_from_file(ids[1]), pattern(3000, 20));
    EXPECT_EQ(read_from_file(ids[2]), pattern(5000, 21));
    EXPECT_EQ(head_of(ids[2])->length, 5000);
    // Released, a rewrite goes straight to the file again.
    ASSERT_EQ(KroEditAuxData(ids[0], pattern(3000, 30).data(), 3000), 3000);
    EXPECT_EQ(read_from_file(ids[0]), pattern(3000, 30));
    EXPECT_EQ(aux_release_writes(), 0);  // nothing held: nothing to do
}

// A pass over a whole drawing holds back records lying one behind the other for far
// more bytes than one write takes, one of them larger than a write by itself: every
// byte reaches its own place.
TEST_F(AuxRecords, AHeldRunOfManyNeighboursReachesTheFileWhole) {
    std::vector<object_id> ids;
    std::vector<size_t> sizes;
    for (int k = 0; k < 70; ++k) {
        sizes.push_back(k == 30 ? 100000 : 2999 + static_cast<size_t>(k));
        ids.push_back(aux_create_object("CADAUX", pattern(sizes.back(), k).data(), static_cast<int32_t>(sizes.back()), 0, 10));
        ASSERT_GT(ids.back(), 0);
    }
    for (int k = 1; k < 70; ++k) ASSERT_EQ(head_of(ids[k])->position, head_of(ids[k - 1])->position + head_of(ids[k - 1])->length);
    aux_hold_writes();
    for (int k = 69; k >= 0; --k)
        ASSERT_EQ(KroEditAuxData(ids[k], pattern(sizes[k], 100 + k).data(), static_cast<int32_t>(sizes[k])),
                  static_cast<int32_t>(sizes[k]));
    EXPECT_EQ(aux_release_writes(), 0);
    for (int k = 0; k < 70; ++k) {
        aux_free_data(record_of(ids[k]));
        bytes b(sizes[k], 0);
        char name[9];
        ASSERT_EQ(KroGetAuxData(ids[k], name, b.data(), static_cast<int32_t>(b.size())), static_cast<int32_t>(sizes[k]));
        EXPECT_TRUE(b == pattern(sizes[k], 100 + k)) << k;
    }
}

// A rewrite with the bytes a record holds already may leave the file alone only while
// nothing else wrote to it: over bytes a type or a holder of the file put at the
// record's place, and after a save rebuilt the file, the record's bytes are written.
TEST_F(AuxRecords, ARewriteWithUnchangedBytesStillReplacesWhatOthersWroteThere) {
    const object_id id = aux_create_object("CADAUX", pattern(3000, 1).data(), 3000, 0, 10);
    ASSERT_GT(id, 0);
    auto read_from_file = [&] {
        aux_free_data(record_of(id));
        return data_of(id);
    };
    ASSERT_EQ(KroEditAuxData(id, pattern(3000, 1).data(), 3000), 3000);
    EXPECT_EQ(read_from_file(), pattern(3000, 1));
    ASSERT_EQ(data_of(id), pattern(3000, 1));  // loaded again
    const bytes other = pattern(3000, 50);
    for (bool through_stream : {true, false}) {
        const int32_t file = aux_file_handle();
        ASSERT_TRUE(file_seek(file, head_of(id)->position, 0) != 0xFFFFFFFFu);
        if (through_stream) {
            aux_stream stream{0, file, nullptr, nullptr};
            ASSERT_EQ(aux_stream_write(&stream, other.data(), 3000), 3000);
        } else {
            ASSERT_EQ(file_write(file, other.data(), 3000), 3000);
        }
        ASSERT_EQ(KroEditAuxData(id, pattern(3000, 1).data(), 3000), 3000);
        EXPECT_EQ(read_from_file(), pattern(3000, 1)) << through_stream;
    }
}

// A type's handler changes the loaded bytes in place and hands the same bytes to
// KroEditAuxData (as an image's events do): they differ from what the file holds, so
// they are written, and a copy equal to bytes changed in place is written too.
TEST_F(AuxRecords, BytesChangedInPlaceAreWrittenWhenHandedBack) {
    const object_id id = aux_create_object("CADAUX", pattern(3000, 1).data(), 3000, 0, 10);
    ASSERT_GT(id, 0);
    uint8_t* loaded = nullptr;
    ASSERT_EQ(aux_load_data(record_of(id), &loaded), 0);
    std::memcpy(loaded, pattern(3000, 2).data(), 3000);
    ASSERT_EQ(KroEditAuxData(id, loaded, 3000), 3000);
    aux_free_data(record_of(id));
    EXPECT_EQ(data_of(id), pattern(3000, 2));
    ASSERT_EQ(aux_load_data(record_of(id), &loaded), 0);
    std::memcpy(loaded, pattern(3000, 3).data(), 3000);
    ASSERT_EQ(KroEditAuxData(id, pattern(3000, 3).data(), 3000), 3000);
    aux_free_data(record_of(id));
    EXPECT_EQ(data_of(id), pattern(3000, 3));
}

TEST_F(AuxRecords, CloseQueryAndDroppedObjects) {
    ASSERT_NE(install(), nullptr);
    const object_id a = aux_create_object("AUXTEST", "a", 1, 0, 10);
    const object_id b = aux_create_object("AUXTEST", "b", 1, 0, 11);
    EXPECT_EQ(aux_broadcast(AUX_EVENT_CLOSE_QUERY), KRO_OK);
    EXPECT_EQ(events().size(), 4u);  // two creations, two queries
    reset();
    answer(AUX_EVENT_CLOSE_QUERY, KRO_ABORT);
    EXPECT_EQ(aux_broadcast(AUX_EVENT_CLOSE_QUERY), KRO_ABORT);
    EXPECT_EQ(events().size(), 1u);  // the first refusal ends the query
    // -953 on load drops the object.
    reset();
    answer(AUX_EVENT_LOAD, AUX_ANSWER_DROP);
    EXPECT_EQ(aux_broadcast(AUX_EVENT_LOAD), KRO_OK);
    EXPECT_TRUE(record_of(a)->flags & OBJ_PURGE);
    EXPECT_TRUE(record_of(b)->flags & OBJ_PURGE);
    // Dropped objects are not asked again.
    reset();
    aux_broadcast(AUX_EVENT_CLOSE_QUERY);
    EXPECT_TRUE(events().empty());
}

// The save rebuilds the aux file; a type that refuses it leaves every record's data
// where its position says, so nothing is lost by the cancelled save.
TEST_F(AuxRecords, RefusedSaveKeepsEveryBlock) {
    ASSERT_NE(install(), nullptr);
    std::vector<std::pair<object_id, bytes>> objects;
    for (int i = 0; i < 4; ++i) {
        bytes d = pattern(2500 + 100 * i, i);
        objects.push_back({aux_create_object(i == 1 ? "AUXTEST" : "CADAUX", d.data(), static_cast<int32_t>(d.size()), 0,
                                             10),
                           d});
        ASSERT_GT(objects.back().first, 0);
    }
    answer(AUX_EVENT_SAVE, KRO_ERROR);
    EXPECT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_ERROR);
    for (auto& [id, d] : objects) {
        aux_free_data(record_of(id));
        EXPECT_EQ(data_of(id), d) << id;
    }
    answer(AUX_EVENT_SAVE, KRO_OK);
    EXPECT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    // Rebuilt in record order with nothing between the blocks.
    int32_t expect = 0;
    for (auto& [id, d] : objects) {
        EXPECT_EQ(head_of(id)->position, expect);
        expect += static_cast<int32_t>(d.size());
        aux_free_data(record_of(id));
        EXPECT_EQ(data_of(id), d) << id;
    }
}

// A deleted object stays in its page until a pack and can be brought back (undo): its
// data in the aux file goes through the save with the rest.
TEST_F(AuxRecords, DeletedObjectsKeepTheirDataThroughASave) {
    const bytes d = pattern(2500, 8), e = pattern(2600, 9);
    const object_id gone = aux_create_object("CADAUX", d.data(), 2500, 0, 10);
    const object_id kept = aux_create_object("CADAUX", e.data(), 2600, 0, 10);
    ASSERT_EQ(obj_set_flag(gone, OBJ_DELETED, 1), OBJ_DELETED);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    ASSERT_EQ(obj_set_flag(gone, OBJ_DELETED, 0), 0);
    for (auto [id, want] : {std::pair{gone, d}, std::pair{kept, e}}) {
        aux_free_data(record_of(id));
        EXPECT_EQ(data_of(id), want) << id;
    }
}

// A dynamic type writes extra data of its own at save and reads it back at load; a
// drawing saved where the type is missing keeps that data for the next place that has it.
TEST_F(AuxRecords, DynamicExtraDataTravelsWithTheDrawing) {
    ASSERT_NE(install(), nullptr);
    write_extra(1);
    const object_id inline_dyn = aux_create_object("AUXTEST", "I", 1, AUX_DYNAMIC, 10);
    const bytes big = pattern(3000, 4);
    const object_id file_dyn = aux_create_object("AUXTEST", big.data(), 3000, AUX_DYNAMIC | AUX_NODWGPAGE, 10);
    ASSERT_GT(inline_dyn, 0);
    ASSERT_GT(file_dyn, 0);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    const std::string first = at("DYN.ZRD");
    ASSERT_EQ(zrd_write(first.c_str(), "DYN"), 0);

    // Elsewhere, without the type: loaded, saved again.
    aux_types_free();
    std::filesystem::remove(program_ + "/libauxtest.so");
    ASSERT_NE(open_drawing(0x600), nullptr);
    ASSERT_EQ(drawing_load(first.c_str(), 0), 0);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    const std::string second = at("DYN2.ZRD");
    ASSERT_EQ(zrd_write(second.c_str(), "DYN"), 0);

    // Back where the type is: it reads what it wrote.
    ASSERT_NE(install(), nullptr);
    write_extra(1);
    ASSERT_NE(open_drawing(0x601), nullptr);
    ASSERT_EQ(drawing_load(second.c_str(), 0), 0);
    int loads = 0;
    for (const seen& s : events()) {
        if (s.event != AUX_EVENT_LOAD) continue;
        ++loads;
        EXPECT_EQ(s.extra_read, 1) << s.id;
        EXPECT_EQ(s.extra[0], 'X');
        EXPECT_EQ(s.extra[1], s.id == inline_dyn ? 'I' : big[0]);
        EXPECT_EQ(s.extra[2], static_cast<uint8_t>(s.id & 0xFF));
        EXPECT_EQ(s.extra[3], '!');
    }
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(data_of(file_dyn), big);
}

// A save whose rebuilt aux file cannot be written (the disk full) fails and leaves every
// record's data, and what a dynamic type wrote, where it was: the next save that can
// write carries them all, whether the rebuild stopped at a record's bytes or at the
// extra data copied across for a type that keeps what it had.
TEST_F(AuxRecords, ASaveThatCannotWriteTheAuxFileLosesNothing) {
    ASSERT_NE(install(), nullptr);
    write_extra(1);
    const bytes big = pattern(3000, 4), plain = pattern(2600, 5);
    const object_id dyn = aux_create_object("AUXTEST", big.data(), 3000, AUX_DYNAMIC | AUX_NODWGPAGE, 10);
    const object_id inline_dyn = aux_create_object("AUXTEST", "I", 1, AUX_DYNAMIC, 10);
    const object_id kept = aux_create_object("CADAUX", plain.data(), 2600, 0, 10);
    ASSERT_GT(kept, 0);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    // A limit of none stops the first record's bytes; one just past them stops its extra
    // data: the type's own write of it, then the copy of what it had (two disk errors).
    struct full_case {
        rlim_t limit;
        size_t boxes;
    };
    for (const full_case c : {full_case{0, 1}, full_case{3000 + 2, 2}}) {
        const rlim_t limit = c.limit;
        SCOPED_TRACE(limit);
        answer(AUX_EVENT_SAVE, AUX_ANSWER_KEEP);  // what the type wrote is copied across
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto old_signal = signal(SIGXFSZ, SIG_IGN);
        kr::ScriptCommand ok;  // the disk error's box
        ok.op = kr::ScriptOp::Answer;
        ok.number = IDOK;
        kr::message_box_log_clear();
        for (size_t i = 0; i < c.boxes; ++i) kr::script_queue_answer(ok);
        rlimit small = before;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int32_t saved = aux_broadcast(AUX_EVENT_SAVE);
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, old_signal);
        EXPECT_EQ(saved, KRO_ERROR);
        EXPECT_EQ(kr::script_answers_queued(), 0u);
        ASSERT_EQ(kr::message_box_log().size(), c.boxes);
        for (const kr::MessageBoxRecord& b : kr::message_box_log()) EXPECT_EQ(b.caption, "KORVELIN Disk I/O Error");
        for (auto [id, want] : {std::pair{dyn, big}, std::pair{kept, plain}}) {
            aux_free_data(record_of(id));
            EXPECT_EQ(data_of(id), want) << id;
        }
    }
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    const std::string file = at("FULL.ZRD");
    ASSERT_EQ(zrd_write(file.c_str(), "FULL"), 0);
    reset();
    write_extra(1);
    ASSERT_NE(open_drawing(0x602), nullptr);
    ASSERT_EQ(drawing_load(file.c_str(), 0), 0);
    int loads = 0;
    for (const seen& s : events()) {
        if (s.event != AUX_EVENT_LOAD) continue;
        ++loads;
        EXPECT_EQ(s.extra_read, 1) << s.id;
        EXPECT_EQ(s.extra[1], s.id == inline_dyn ? 'I' : big[0]) << s.id;
    }
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(data_of(dyn), big);
}

TEST_F(AuxRecords, BlocksThroughFilesAndMemory) {
    ASSERT_NE(install(), nullptr);
    const bytes data = pattern(300, 6);
    const object_id source = aux_create_object("AUXTEST", data.data(), 300, AUX_NOCOLORS, 10);
    aux_head(record_of(source))->copy_index = 42;
    const std::string path = at("BLOCK.BIN");
    char name[kPathSize];
    std::strcpy(name, path.c_str());
    const int32_t file = kropen(name, kOpenCreate, kShareDenyNone, 0);
    ASSERT_NE(file, kNoFile);
    ASSERT_EQ(aux_write_block(file, source, record_of(source)), 0);
    file_seek(file, 0, 0);
    reset();
    aux_stream stream{0, file, nullptr, nullptr};
    const object_id from_file = aux_read_block(&stream, PAGE_AUX_TYPED);
    file_close(file);
    ASSERT_GT(from_file, 0);
    EXPECT_EQ(data_of(from_file), data);
    EXPECT_EQ(head_of(from_file)->copy_index, 42);
    EXPECT_TRUE(head_of(from_file)->flags & AUX_TMPPAGE);
    EXPECT_TRUE(head_of(from_file)->flags & AUX_NOCOLORS);
    EXPECT_EQ(record_of(from_file)->page_kind, PAGE_AUX_TYPED);
    ASSERT_EQ(events().size(), 1u);  // a block is announced as loaded, not as new
    EXPECT_EQ(events()[0].event, AUX_EVENT_LOAD);

    // From memory: the cursor moves past the block; a block cut short is refused.
    bytes block = file_bytes(path);
    ASSERT_EQ(block.size(), 336u);
    aux_stream mem{0, 0, block.data(), block.data() + block.size()};
    EXPECT_GT(aux_read_block(&mem, PAGE_AUX), 0);
    EXPECT_EQ(mem.cursor, block.data() + block.size());
    aux_stream cut{0, 0, block.data(), block.data() + 200};
    EXPECT_EQ(aux_read_block(&cut, PAGE_AUX), kStoreOff);
    aux_stream head_only{0, 0, block.data(), block.data() + 20};
    EXPECT_EQ(aux_read_block(&head_only, PAGE_AUX), kStoreOff);
}

}  // namespace
