// The drawing's attribute database: attaching a relation database, keying objects and
// storing their records (screen mode 1, the drawing's own database), the failures that
// take a key back, the deletion of a record with its key, and the database carried in a
// drawing file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "attributes/attrdb.h"
#include "attributes/object_keys.h"
#include "attributes/record_assign.h"
#include "core/app_record.h"
#include "core/file_layer.h"
#include "input/select_by_key.h"
#include "kro_constants.h"
#include "kr/script.h"
#include "kro_records.h"
#include "lumerk.h"
#include "pellor/pellor.h"
#include "zrd/zrd.h"

// The boxes the code under test shows are recorded, not shown.
int error_box(const char* text) {
    shown_boxes().push_back(text ? text : "");
    return 1;
}

namespace {

PELLOR_FIELD_DEF field(const char* name, char type, int width, int flag = 0) {
    PELLOR_FIELD_DEF f{};
    std::strncpy(f.name, name, sizeof f.name - 1);
    f.type = type;
    f.width = static_cast<int16_t>(width);
    f.flag = static_cast<int16_t>(flag);
    return f;
}

int boxes_starting(int message) {
    const std::string text = get_string(message);
    int n = 0;
    for (const std::string& b : shown_boxes())
        if (b.compare(0, text.size(), text) == 0) ++n;
    return n;
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AttrDb : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        std::string pattern = ::testing::TempDir() + "attrdb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
        std::snprintf(app->database_folder, sizeof app->database_folder, "%s", dir_.c_str());
        std::snprintf(cur_krd->file_name, sizeof cur_krd->file_name, "%sPLAN.zrd", dir_.c_str());
        std::snprintf(cur_krd->short_name, sizeof cur_krd->short_name, "plan");
        cur_settings->db_key_length = 0;
        cur_settings->db_screen_mode = 1;
        cur_settings->db_key_assignment = 0;
        cur_settings->single_db = KRO_TRUE;
        cur_settings->last_db_key[0] = '\0';
    }
    void TearDown() override {
        DrawingTest::TearDown();
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    // The drawing's own database PLAN: a key field, a numeric field and the x position.
    void make_plan(int key_length = 20) {
        const PELLOR_FIELD_DEF fields[] = {field("ROOM", 'C', key_length, KRO_DB_KEY), field("AREA", 'N', 10),
                                           field("POSX", 'N', 11, KRO_DB_XPOS)};
        ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "PLAN", static_cast<int16_t>(key_length), fields, 3), KRO_OK);
        ASSERT_EQ(KroDbAttachRelationToDrawing("plan.dbf"), KRO_OK);
    }
    object_id rectangle(int32_t x) {
        const int32_t body[] = {1, 150, 0, 0};
        return add_object(KIND_LINESET, 1, 0, x, 100, body, sizeof body);
    }
    std::string key_of(object_id id) {
        char key[256] = {};
        return KroDbGetKey(id, key) == KRO_OK ? key : "";
    }
    // The newest live object: an assignment replaces the object it keys.
    object_id newest() {
        object_id last = 0;
        app->walk_restart = 1;
        walk_filter_all(1);
        object_header* h = nullptr;
        while (obj_walk_next(&h, 0) == 0) last = h->segid;
        walk_filter_all(0);
        return last;
    }
    int32_t assign(object_id id) {
        const int32_t h = attrdb_open();
        EXPECT_NE(h, 0);
        const int32_t rc = attr_assign_2d(h, id, 0);
        attrdb_close(h);
        return rc;
    }
    // The object a relation names, and a field of its record ("" when none).
    std::string record_field(const std::string& key, int16_t number, int32_t* owner = nullptr) {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
        char name[41] = {};
        int16_t count = 0;
        int32_t id = 0;
        std::string value;
        if (KroDbGet(h, key.c_str(), name, &count, &id) == KRO_OK) {
            KRO_DB_FLD f{};
            KroDbGetField(h, 0, number, &f);
            value = f.data;
        }
        if (owner != nullptr) *owner = id;
        KroDbClose(h);
        return value;
    }
    std::string dir_;
};

TEST(AttrKeys, TheNextKeyCountsUpTheTrailingNumber) {
    const struct {
        const char* last;
        const char* next;
    } cases[] = {
        {"A-009", "A-010"}, {"A-99", "A-100"}, {"AB", "AB1"}, {"7", "8"}, {"R12  ", "R13"},
        // A run longer than a machine word still goes up by one.
        {"K99999999999999999999", "K100000000000000000000"}, {"X0999999999", "X1000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(attr_next_key(c.last), c.next) << c.last;
}

TEST(AttrKeys, KeyFileLinesGiveTheKeyAndACheckedObjectNumber) {
    const struct {
        const char* line;
        bool valid;
        const char* key;
        int32_t object;
    } cases[] = {
        {"R1\n", true, "R1", 0},
        {"R1        \n", true, "R1", 0},
        {"R1         5000001\n", true, "R1", 5000001},
        {"ROOM-0001X 12\n", true, "ROOM-0001X", 12},
        {"R2         -2147000001\n", true, "R2", -2147000001},
        // A number that is no 32-bit id is refused, never wrapped.
        {"R3         99999999999999\n", false, "R3", 0},
        {"R4         12ab\n", false, "R4", 0},
    };
    for (const auto& c : cases) {
        char key[256] = {};
        int32_t object = -1;
        EXPECT_EQ(keyfile_line(c.line, 10, key, &object), c.valid) << c.line;
        EXPECT_STREQ(key, c.key) << c.line;
        if (c.valid) EXPECT_EQ(object, c.object) << c.line;
    }
}

TEST_F(AttrDb, AttachingTakesPlainNamesOnceAndTheExtensionHasFourCharacters) {
    for (const char* bad : {"../PLAN", "sub/PLAN", "/tmp/PLAN", "", "C:PLAN"})
        EXPECT_EQ(KroDbAttachRelationToDrawing(bad), KRO_ERROR) << bad;
    EXPECT_STREQ(cur_settings->db_name, "");
    attrdb_set_key_counter(17);
    ASSERT_EQ(KroDbAttachRelationToDrawing("plan.dbf"), KRO_OK);
    EXPECT_STREQ(cur_settings->db_name, "PLAN");
    EXPECT_STREQ(cur_settings->pp_file_name, "PLAN");
    EXPECT_EQ(attrdb_key_counter(), 0);
    EXPECT_EQ(KroDbAttachRelationToDrawing("OTHER"), KRO_ERROR);
    EXPECT_STREQ(cur_settings->db_name, "PLAN");

    char ext[8] = {};
    cur_settings->db_extension[0] = '\0';
    KroDbGetDbExtension(ext);
    EXPECT_STREQ(ext, ".DBF");
    EXPECT_EQ(KroDbSetDbExtension(".ABCD"), KRO_ERROR);
    EXPECT_EQ(KroDbSetDbExtension(".DAT"), KRO_OK);
    KroDbGetDbExtension(ext);
    EXPECT_STREQ(ext, ".DAT");
    EXPECT_EQ(KroDbSetDbExtension("XY"), KRO_OK);
    KroDbGetDbExtension(ext);
    EXPECT_STREQ(ext, ".DBF");
}

TEST_F(AttrDb, OpeningNeedsANamedDrawingAndAnAttachedRelation) {
    EXPECT_EQ(attrdb_open(), 0);
    EXPECT_EQ(boxes_starting(12089), 1);
    make_plan();
    cur_krd->short_name[0] = '\0';
    EXPECT_EQ(attrdb_open(), 0);
    EXPECT_EQ(boxes_starting(7070), 1);
}

TEST_F(AttrDb, AssignmentKeysObjectsAndStoresTheirRecords) {
    make_plan();
    const object_id ids[] = {rectangle(100), rectangle(350), rectangle(600)};
    std::vector<object_id> keyed;
    for (const object_id id : ids) {
        ASSERT_EQ(assign(id), 0);
        keyed.push_back(newest());
    }
    EXPECT_TRUE(shown_boxes().empty());
    EXPECT_EQ(attrdb_key_counter(), 3);
    EXPECT_EQ(cur_krd->attributes_changed, 1);
    const char* keys[] = {"PLAN    0", "PLAN    1", "PLAN    2"};
    const char* xs[] = {"100", "350", "600"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(keyed[i], ids[i]) << "the keyed object has a new id";
        EXPECT_EQ(key_of(keyed[i]), keys[i]);
        int32_t owner = 0;
        EXPECT_EQ(record_field(keys[i], 3, &owner), xs[i]);
        EXPECT_EQ(owner, keyed[i]);
        EXPECT_EQ(record_field(keys[i], 1), keys[i]);
    }
    // A keyed object assigned again keeps its key and record.
    ASSERT_EQ(assign(keyed[0]), 0);
    EXPECT_EQ(key_of(keyed[0]), keys[0]);
    EXPECT_EQ(attrdb_key_counter(), 3);
}

// Screen mode 0: the record editor shows the new record with the object's position, takes
// the values typed (a numeric field refuses a decimal comma and keeps the dialog), and
// Cancel leaves the object without key or record.
TEST_F(AttrDb, TheRecordEditorStoresWhatIsTypedAndCancelStoresNothing) {
    make_plan();
    cur_settings->db_screen_mode = 0;
    const object_id first = rectangle(100), second = rectangle(350);
    auto answers = [](const std::string& text) {
        std::vector<kr::ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(kr::script_parse(text, &commands, &error)) << error;
        for (kr::ScriptCommand& c : commands) kr::script_queue_answer(c);
    };
    answers("dialog 105\n expect cell 1002 3 2 POSX\n expect cell 1002 3 1 \" X \"\n"
            " cell 1002 2 4 \"2,5\"\n press 1\n"
            " cell 1002 2 4 22.5\n press 1\nend\n");
    ASSERT_EQ(assign(first), 0);
    const object_id keyed = newest();
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "Error in Field: 2 2,5");
    EXPECT_EQ(key_of(keyed), "PLAN    0");
    EXPECT_EQ(record_field("PLAN    0", 2), "22.5");
    EXPECT_EQ(record_field("PLAN    0", 3), "100");
    answers("dialog 105\n cell 1002 2 4 99\n press 2\nend\n");
    EXPECT_EQ(assign(second), KRO_ERROR);
    EXPECT_EQ(key_of(second), "");
    EXPECT_EQ(record_field("PLAN    1", 2), "");
    EXPECT_EQ(kr::script_answers_queued(), 0u);
}

// A key that some relation has already: an automatic key passes over it, so a drawing
// whose counter was lost is never offered a key the store refuses.
TEST_F(AttrDb, AnAutomaticKeyPassesOverAKeyTaken) {
    make_plan();
    {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(h, "PLAN", &count), KRO_OK);
        ASSERT_EQ(KroDbPut(h, "PLAN    0", "PLAN", 4242, KRO_DB_NEW), KRO_OK);
        ASSERT_EQ(KroDbPut(h, "PLAN    0", "PLAN", 4243, KRO_DB_NEW), KRO_DB_NOADD);
        ASSERT_EQ(KroDbPut(h, "OTHER", "PLAN", 4243, KRO_DB_OLD), KRO_DB_NOREC);
        KroDbClose(h);
    }
    const object_id id = rectangle(100);
    EXPECT_EQ(assign(id), 0);
    EXPECT_EQ(boxes_starting(7085), 0);
    EXPECT_EQ(key_of(newest()), "PLAN    1");
    EXPECT_EQ(attrdb_key_counter(), 2) << "the counter goes on past the key it passed over";
    int32_t owner = 0;
    record_field("PLAN    0", 1, &owner);
    EXPECT_EQ(owner, 4242) << "the other object's relation is untouched";
}

TEST_F(AttrDb, AutomaticKeysStayDistinctWhenTheDrawingNameFillsTheKey) {
    make_plan(6);
    ASSERT_EQ(assign(rectangle(100)), 0);
    const object_id first = newest();
    ASSERT_EQ(assign(rectangle(350)), 0);
    const object_id second = newest();
    EXPECT_EQ(key_of(first), "PLAN 0");
    EXPECT_EQ(key_of(second), "PLAN 1");
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(AttrDb, DeletingARecordTakesTheKeyOffInPlace) {
    make_plan();
    ASSERT_EQ(assign(rectangle(100)), 0);
    const object_id keyed = newest();
    const int32_t h = attrdb_open();
    ASSERT_NE(h, 0);
    EXPECT_EQ(KroDbDelete(h, keyed, "PLAN    0"), KRO_OK);
    EXPECT_EQ(KroDbDelete(h, keyed, "PLAN    0"), KRO_DB_NOREC);
    attrdb_close(h);
    EXPECT_EQ(newest(), keyed) << "the object keeps its id";
    EXPECT_EQ(key_of(keyed), "");
    EXPECT_EQ(record_field("PLAN    0", 1), "");
}

TEST_F(AttrDb, TheDatabaseTravelsInTheDrawingFileAndADamagedCopyIsLeftOut) {
    make_plan();
    ASSERT_EQ(assign(rectangle(100)), 0);
    const std::vector<uint8_t> original = file_bytes(dir_ + "PLAN.dbf");
    ASSERT_FALSE(original.empty());

    // Into a carrier file, then out of it into an empty folder.
    const std::string carrier = dir_ + "carrier.bin";
    char path[512];
    std::snprintf(path, sizeof path, "%s", carrier.c_str());
    int32_t file = kropen(path, kOpenCreate, kShareDenyNone, 0);
    ASSERT_GE(file, 0);
    int32_t size = 0;
    ASSERT_EQ(attrdb_copy_with_drawing(1, file, "PLAN", 16, &size), 0);
    EXPECT_EQ(size, static_cast<int32_t>(original.size()));
    const std::string elsewhere = dir_ + "elsewhere/";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    std::snprintf(app->database_folder, sizeof app->database_folder, "%s", elsewhere.c_str());
    ASSERT_EQ(attrdb_copy_with_drawing(0, file, "C:\\any\\PLAN.zrd", 16, &size), 0);
    EXPECT_EQ(file_bytes(elsewhere + "PLAN.dbf"), original);
    EXPECT_TRUE(shown_boxes().empty());

    // The same bytes again: the file there is the same, nothing is said.
    ASSERT_EQ(attrdb_copy_with_drawing(0, file, "PLAN", 16, &size), 0);
    EXPECT_TRUE(shown_boxes().empty());
    // Another file of that name stays as it is, and the user is told.
    ASSERT_EQ(std::system(("printf other > '" + elsewhere + "OTHER.dbf'").c_str()), 0);
    ASSERT_EQ(attrdb_copy_with_drawing(0, file, "OTHER", 16, &size), 0);
    EXPECT_EQ(boxes_starting(7302), 1);
    EXPECT_EQ(file_bytes(elsewhere + "OTHER.dbf"), std::vector<uint8_t>({'o', 't', 'h', 'e', 'r'}));
    file_close(file);

    // Damaged bytes are refused with a message and no database file is made.
    shown_boxes().clear();
    std::vector<uint8_t> damaged = original;
    for (size_t i = 0; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    {
        std::ofstream out(carrier, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    }
    file = kropen(path, kOpenRead, kShareDenyNone, 0);
    ASSERT_GE(file, 0);
    size = static_cast<int32_t>(damaged.size());
    EXPECT_EQ(attrdb_copy_with_drawing(0, file, "HALL", 0, &size), 0);
    file_close(file);
    EXPECT_EQ(boxes_starting(7301), 1);
    struct stat st;
    EXPECT_NE(stat((elsewhere + "HALL.dbf").c_str(), &st), 0);
    EXPECT_NE(stat((elsewhere + "~HALL.dbf").c_str(), &st), 0);
}

}  // namespace

namespace {

// A drawing saved carrying its database; its copy inside the file damaged, the drawing
// still opens with its objects and the damaged copy is left out with a message.
TEST_F(AttrDb, ADrawingWithADamagedDatabaseCopyOpensWithItsObjects) {
    make_plan();
    app->attached_combined = 1;
    setenv("PELLOR_SQL", "off", 1);
    ASSERT_EQ(assign(rectangle(100)), 0);
    rectangle(350);
    ASSERT_EQ(attrdb_single_matches(), 1);
    const std::string drawing = dir_ + "PLAN.zrd";
    ASSERT_EQ(zrd_write(drawing.c_str(), "PLAN.ZRD"), 0);
    std::vector<uint8_t> bytes = file_bytes(drawing);
    const std::string mark = "SQLite format 3";
    auto at = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end());
    ASSERT_NE(at, bytes.end()) << "the drawing file carries the database";
    for (auto p = at; p < at + 4096 && p < bytes.end(); ++p) *p = static_cast<uint8_t>(*p ^ 0xA5);
    {
        std::ofstream out(drawing, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::remove((dir_ + "PLAN.dbf").c_str());
    shown_boxes().clear();
    ASSERT_EQ(zrd_read(drawing.c_str(), 0), 0);
    unsetenv("PELLOR_SQL");
    EXPECT_EQ(boxes_starting(7301), 1);
    struct stat st;
    EXPECT_NE(stat((dir_ + "PLAN.dbf").c_str(), &st), 0) << "no database is made of the damaged copy";
    size_t objects = 0;
    app->walk_restart = 1;
    walk_filter_all(1);
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) ++objects;
    walk_filter_all(0);
    EXPECT_EQ(objects, 2u);
}

}  // namespace

// A keyed object renumbered outside an attribute command moves its relation in its own
// drawing's relation database, not in the one the process opened last (another drawing's).
TEST_F(AttrDb, ARelationMovesInTheDrawingsOwnDatabase) {
    make_plan();
    const PELLOR_FIELD_DEF fields[] = {field("ROOM", 'C', 20, KRO_DB_KEY)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "OTHER", 20, fields, 1), KRO_OK);
    for (const char* relation : {"PLAN", "OTHER"}) {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen(relation, dir_.c_str(), "PLAN", &key_length, nullptr);
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(h, relation, &count), KRO_OK);
        ASSERT_EQ(KroDbPut(h, "K1", relation, 500, KRO_DB_NEW), KRO_OK);
        KroDbClose(h);
    }
    EXPECT_EQ(pellor_alter_relation_id("K1", 500, 600), KRO_OK);
    int32_t owner = 0;
    record_field("K1", 1, &owner);
    EXPECT_EQ(owner, 600);
    int16_t key_length = 0;
    const int32_t h = KroDbOpen("OTHER", dir_.c_str(), "PLAN", &key_length, nullptr);
    char name[41] = {};
    ASSERT_EQ(KroDbGetRelation(h, "K1", name, &owner), KRO_OK);
    EXPECT_EQ(owner, 500) << "the other drawing's relation is untouched";
    KroDbClose(h);
}

// An attribute database that cannot be read (damaged here) is said to be so, with the
// reason; the object keeps its key and no conflict is offered to resolve.
TEST_F(AttrDb, AnUnreadableAttributeDatabaseLeavesTheKey) {
    make_plan();
    const PELLOR_FIELD_DEF fields[] = {field("ROOM", 'C', 20, KRO_DB_KEY), field("AREA", 'N', 10)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "ROOMS", 20, fields, 2), KRO_OK);
    attrdb_close(attrdb_open());  // the key length comes with the first open
    int32_t keyed = 0;
    ASSERT_EQ(KroDbAttachKeytoObject(rectangle(100), "R1", &keyed), KRO_OK);
    {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(h, "ROOMS", &count), KRO_OK);
        ASSERT_EQ(KroDbPutField(h, 1, "R1"), KRO_OK);
        ASSERT_EQ(KroDbPut(h, "R1", "ROOMS", keyed, KRO_DB_NEW), KRO_OK);
        KroDbClose(h);
    }
    std::ofstream(dir_ + "ROOMS.dbf", std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    EXPECT_EQ(assign(keyed), -99);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(boxes_starting(65536 + KRO_DB_NODBF), 1) << shown_boxes()[0];
    EXPECT_NE(shown_boxes()[0].find("ROOMS"), std::string::npos) << "the reason names the file";
    EXPECT_EQ(key_of(keyed), "R1") << "the object keeps its key";
}
