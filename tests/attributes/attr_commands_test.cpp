// The commands of the Attributes menu over a drawing with its own database PLAN: Assign
// to records that exist, Copy of one record to other objects, Delete, View and Text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "attributes/attr_link_copy.h"
#include "attributes/attr_view_delete.h"
#include "attributes/attrdb.h"
#include "attributes/attribute_commands.h"
#include "attributes/object_keys.h"
#include "attributes/record_assign.h"
#include "edit/trim_commands.h"
#include "core/app_record.h"
#include "kr/script.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "macro/macro_host.h"
#include "macro/macro_run.h"
#include "pellor/pellor.h"
#include "store/osl.h"
#include "symbols/symbol_attr_list.h"
#include "symbols/symbol_interface.h"

namespace {

PELLOR_FIELD_DEF field(const char* name, char type, int width, int flag = 0) {
    PELLOR_FIELD_DEF f{};
    std::strncpy(f.name, name, sizeof f.name - 1);
    f.type = type;
    f.width = static_cast<int16_t>(width);
    f.flag = static_cast<int16_t>(flag);
    return f;
}

void answers(const std::string& text) {
    std::vector<kr::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(kr::script_parse(text, &commands, &error)) << error;
    for (kr::ScriptCommand& c : commands) kr::script_queue_answer(c);
}

int boxes_of(int message) {
    const std::string text = get_string(message);
    int n = 0;
    for (const std::string& b : shown_boxes())
        if (b.compare(0, text.size(), text) == 0) ++n;
    return n;
}

class AttrCommands : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        std::string pattern = ::testing::TempDir() + "attrcmd-XXXXXX";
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
        const PELLOR_FIELD_DEF fields[] = {field("ROOM", 'C', 20, KRO_DB_KEY), field("AREA", 'N', 10),
                                           field("POSX", 'N', 11, KRO_DB_XPOS), field("NOTE", 'C', 10)};
        ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "PLAN", 20, fields, 4), KRO_OK);
        ASSERT_EQ(KroDbAttachRelationToDrawing("plan.dbf"), KRO_OK);
        // Opening takes the key length from the database.
        attrdb_close(attrdb_open());
        ASSERT_EQ(cur_settings->db_key_length, 20);
    }
    void TearDown() override {
        EXPECT_EQ(kr::script_answers_queued(), 0u);
        DrawingTest::TearDown();
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    object_id rectangle(int32_t x) {
        const int32_t body[] = {1, 150, 0, 0};
        return add_object(KIND_LINESET, 1, 0, x, 100, body, sizeof body);
    }
    std::string key_of(object_id id) {
        char key[256] = {};
        return KroDbGetKey(id, key) == KRO_OK ? key : "";
    }
    object_id newest() {
        object_id last = 0;
        app->walk_restart = 1;
        walk_filter_all(1);
        object_header* h = nullptr;
        while (obj_walk_next(&h, 0) == 0) last = h->segid;
        walk_filter_all(0);
        return last;
    }
    // A record stored straight into PLAN, with its relation naming `owner`.
    void put_record(const char* key, int32_t owner, const char* area) {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(h, "PLAN", &count), KRO_OK);
        KroDbPutField(h, 1, key);
        KroDbPutField(h, 2, area);
        ASSERT_EQ(KroDbPut(h, key, "PLAN", owner, KRO_DB_NEW), KRO_OK);
        KroDbClose(h);
    }
    // A keyed object whose record is in PLAN.
    object_id keyed_rectangle(int32_t x, const char* key, const char* area) {
        int32_t made = 0;
        EXPECT_EQ(KroDbAttachKeytoObject(rectangle(x), key, &made), KRO_OK);
        put_record(key, made, area);
        return made;
    }
    // The object a relation names (-1 without relation) and a field of its record.
    int32_t owner_of(const std::string& key, int16_t number = 0, std::string* value = nullptr) {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
        char name[41] = {};
        int16_t count = 0;
        int32_t id = -1;
        if (KroDbGet(h, key.c_str(), name, &count, &id) == KRO_OK && value != nullptr) {
            KRO_DB_FLD f{};
            KroDbGetField(h, 0, number, &f);
            *value = f.data;
        } else if (KroDbGetRelation(h, key.c_str(), name, &id) != KRO_OK) {
            id = -1;
        }
        KroDbClose(h);
        return id;
    }
    void select(const std::vector<object_id>& ids) {
        osl* list = osl_current_selection();
        osl_clear(list);
        for (const object_id id : ids) {
            KRO_OSL_OBJECT item{};
            item.sid = id;
            osl_add(list, &item, 1);
        }
    }
    std::string dir_;
};

TEST_F(AttrCommands, AssignWithEveryObjectKeyedSaysSo) {
    select({keyed_rectangle(50, "K1", "1")});
    answers("answer ok \"All selected objects already have attributes.\"\n");
    EXPECT_EQ(attr_command(1217), 0);
}

// Copy: the source's values go to each keyless target under an automatic key of its own,
// with the target's position; a keyed target keeps its key and record.
TEST_F(AttrCommands, CopyGivesEachKeylessTargetTheSourcesRecord) {
    const object_id source = keyed_rectangle(50, "SRC", "42");
    const object_id keyed = keyed_rectangle(80, "OWN", "7");
    const int32_t h = attrdb_open();
    ASSERT_NE(h, 0);
    int32_t owner = 0;
    ASSERT_EQ(pellor_db_get(h, "SRC", &owner), KRO_OK);
    const int16_t count = attr_work().field_count;
    std::vector<int32_t> targets = {rectangle(300), keyed, rectangle(600), source};
    EXPECT_EQ(attr_copy_pass(h, source, count, targets, false), 2);
    attrdb_close(h);
    for (const std::string& b : shown_boxes()) ADD_FAILURE() << b;
    for (const char* key : {"PLAN    0", "PLAN    1"}) {
        std::string area, x;
        const int32_t who = owner_of(key, 2, &area);
        ASSERT_GT(who, 0) << key;
        EXPECT_EQ(key_of(who), key);
        EXPECT_EQ(area, "42");
        owner_of(key, 3, &x);
        EXPECT_EQ(x, std::string(key) == "PLAN    0" ? "300" : "600");
    }
    EXPECT_EQ(key_of(keyed), "OWN");
    std::string own;
    EXPECT_EQ(owner_of("OWN", 2, &own), keyed);
    EXPECT_EQ(own, "7");
}

// A symbol whose library file names its attribute database (the first entry "ATTRIBDB"
// of its list) is assigned to that database without asking, and a new record's fields
// named in the list take their values.
TEST_F(AttrCommands, ASymbolWhoseFileNamesItsDatabaseIsAssignedWithoutAsking) {
    const PELLOR_FIELD_DEF rooms[] = {field("ROOM", 'C', 20, KRO_DB_KEY), field("NOTE", 'C', 10)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "ROOMS", 20, rooms, 2), KRO_OK);
    cur_settings->single_db = KRO_FALSE;
    std::snprintf(app->symbol_folders[0], sizeof app->symbol_folders[0], "%s", dir_.c_str());
    cur_settings->symbol_folder = 0;
    select({rectangle(0)});
    const KRO_DDD_POINT base{0, 0, 0};
    ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, dir_.c_str(), "TAG.SYM"), KRO_OK);
    attr_def_cache list{};
    std::snprintf(list.names[0], sizeof list.names[0], "ATTRIBDB");
    std::snprintf(list.values[0], sizeof list.values[0], "ROOMS");
    std::snprintf(list.names[1], sizeof list.names[1], "NOTE");
    std::snprintf(list.values[1], sizeof list.values[1], "hello");
    ASSERT_EQ(symattr_defs_rewrite(dir_.c_str(), "TAG.SYM", list), 0);
    const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, dir_.c_str(), "TAG.SYM", KRO_FALSE);
    ASSERT_GT(master, 0);
    const KRO_DDD_POINT at{500, 100, 0};
    const int32_t instance = KroPutInstance(master, &at, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    ASSERT_GT(instance, 0);

    const int32_t h = attrdb_open();
    ASSERT_NE(h, 0);
    EXPECT_EQ(attr_assign_2d(h, instance, 0), 0);
    attrdb_close(h);
    for (const std::string& b : shown_boxes()) ADD_FAILURE() << b;
    const object_id keyed = newest();
    const std::string key = key_of(keyed);
    ASSERT_FALSE(key.empty());
    int16_t key_length = 0;
    const int32_t db = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
    char name[41] = {};
    int16_t count = 0;
    int32_t owner = 0;
    ASSERT_EQ(KroDbGet(db, key.c_str(), name, &count, &owner), KRO_OK);
    EXPECT_STREQ(name, "ROOMS");
    EXPECT_EQ(owner, keyed);
    KRO_DB_FLD f{};
    ASSERT_EQ(KroDbGetField(db, 0, 2, &f), KRO_OK);
    EXPECT_STREQ(f.data, "hello");
    KroDbClose(db);
}

TEST_F(AttrCommands, CopyNeedsExactlyOneKeyedSource) {
    select({rectangle(10), rectangle(20)});
    EXPECT_EQ(attr_command(1228), 0);
    EXPECT_EQ(boxes_of(7099), 1);
    shown_boxes().clear();
    select({rectangle(30)});
    EXPECT_EQ(attr_command(1228), 0);
    EXPECT_EQ(boxes_of(7075), 1);
}

TEST_F(AttrCommands, ACopyPassOfKeyedTargetsOnlySaysSo) {
    const object_id source = keyed_rectangle(50, "SRC", "42");
    const object_id keyed = keyed_rectangle(80, "OWN", "7");
    const int32_t h = attrdb_open();
    int32_t owner = 0;
    ASSERT_EQ(pellor_db_get(h, "SRC", &owner), KRO_OK);
    const int16_t count = attr_work().field_count;
    answers("answer ok \"Objects selected already have attributes.\"\n");
    EXPECT_EQ(attr_copy_pass(h, source, count, {keyed}, false), 0);
    EXPECT_EQ(attr_copy_pass(h, source, count, {keyed}, true), 0);
    EXPECT_EQ(boxes_of(7093), 1) << "3D shows an error box instead";
    attrdb_close(h);
}

// A copy in automatic mode passes over a key that a record has already: the target takes
// the next free key, and the record that had the key keeps it.
TEST_F(AttrCommands, ACopyPassesOverAKeyTaken) {
    const object_id source = keyed_rectangle(50, "SRC", "42");
    put_record("PLAN    0", 0, "1");
    const object_id target = rectangle(300);
    const int32_t h = attrdb_open();
    int32_t owner = 0;
    ASSERT_EQ(pellor_db_get(h, "SRC", &owner), KRO_OK);
    const int16_t count = attr_work().field_count;
    EXPECT_EQ(attr_copy_pass(h, source, count, {target}, false), 1);
    attrdb_close(h);
    EXPECT_EQ(boxes_of(7085), 0);
    EXPECT_EQ(key_of(newest()), "PLAN    1");
    EXPECT_EQ(owner_of("PLAN    0"), 0) << "the record that had the key keeps it";
    EXPECT_EQ(owner_of("PLAN    1"), newest());
}

// Delete: Yes takes the record, the relation and the key (the object keeps its id, in 2D
// as in 3D); No keeps them; Cancel stops before the later objects.
TEST_F(AttrCommands, DeleteTakesRecordsOffInPlaceUntilCancel) {
    for (const bool in_3d : {false, true}) {
        SCOPED_TRACE(in_3d ? "3D" : "2D");
        const object_id a = keyed_rectangle(10, "A", "1"), b = keyed_rectangle(20, "B", "2"),
                        c = keyed_rectangle(30, "C", "3"), d = keyed_rectangle(40, "D", "4");
        select({a, rectangle(5), b, c, d});
        answers("answer yes \"OK to delete attributes:\"\nanswer no\nanswer yes\nanswer cancel\n");
        EXPECT_EQ(in_3d ? attr_command_3d(2161) : attr_command(1208), 0);
        EXPECT_EQ(key_of(a), "") << "the object keeps its id";
        EXPECT_EQ(owner_of("A"), -1);
        EXPECT_EQ(key_of(b), "B");
        EXPECT_EQ(owner_of("B"), b);
        EXPECT_EQ(key_of(c), "");
        EXPECT_EQ(owner_of("C"), -1);
        EXPECT_EQ(key_of(d), "D");
        EXPECT_EQ(owner_of("D"), d);
        for (const char* k : {"B", "D"}) {
            const int32_t h = attrdb_open();
            int32_t id = 0;
            char name[41] = {};
            int16_t n = 0;
            if (KroDbGet(h, k, name, &n, &id) == KRO_OK) KroDbDelete(h, id, k);
            attrdb_close(h);
        }
    }
}

TEST_F(AttrCommands, ViewAndTextOfKeylessObjectsSaySo) {
    select({rectangle(10)});
    EXPECT_EQ(attr_command(1211), 0);
    EXPECT_EQ(boxes_of(7075), 1);
    answers("answer ok \"Objects selected do not have attributes.\"\n");
    EXPECT_EQ(attr_command(1227), 0);
}

// A relation naming another object stops View with 7082 before the browser opens.
TEST_F(AttrCommands, ViewOfAKeyWhoseRelationNamesAnotherObjectStops) {
    int32_t made = 0;
    ASSERT_EQ(KroDbAttachKeytoObject(rectangle(10), "X", &made), KRO_OK);
    put_record("X", made + 1000, "1");
    select({made});
    EXPECT_EQ(attr_command(1211), 0);
    EXPECT_EQ(boxes_of(7082), 1);
}

}  // namespace

// ---- Posting ------------------------------------------------------------------------

#include "attributes/attr_post.h"

namespace {

// A drawing with one sound object and one conflict of each kind: a relation without
// object, a relation of a deleted object, keys that differ, and a keyed object without
// relation.
class Posting : public AttrCommands {
protected:
    void SetUp() override {
        AttrCommands::SetUp();
        sound_ = keyed_rectangle(10, "SOUND", "1");
        put_record("GONE", 999999, "2");
        deleted_ = keyed_rectangle(20, "DEAD", "3");
        ASSERT_EQ(obj_set_flag(deleted_, OBJ_DELETED, 1), OBJ_DELETED);
        int32_t made = 0;
        ASSERT_EQ(KroDbAttachKeytoObject(rectangle(30), "MINE", &made), KRO_OK);
        put_record("THEIRS", made, "4");
        differ_ = made;
        ASSERT_EQ(KroDbAttachKeytoObject(rectangle(40), "LONE", &made), KRO_OK);
        lone_ = made;
    }
    object_id sound_ = 0, deleted_ = 0, differ_ = 0, lone_ = 0;
};

std::string after_header(const std::string& report) {
    const std::string mark = "Relation data base name: PLAN\n";
    const size_t at = report.find(mark);
    return at == std::string::npos ? "" : report.substr(at + mark.size());
}

TEST_F(Posting, AReportNamesEveryConflictAndChangesNothing) {
    std::string report = post_report_header();
    cur_krd->modified = 0;
    ASSERT_EQ(attr_post_run(1840, 1, &report), 0);
    EXPECT_EQ(report.rfind("CONFLICT REPORT\n\nCurrent drawing name: ", 0), 0u) << report;
    EXPECT_EQ(after_header(report),
              "Deleted object has relation \"DEAD\"\n"
              "No object for relation \"GONE\"\n"
              "Obj/Rel keys not equal \"THEIRS\", \"MINE\"\n"
              "\nNumber of relations: 2\n\n"
              "No relation for object \"MINE\"\n"
              "No relation for object \"LONE\"\n");
    EXPECT_EQ(cur_krd->modified, 0) << "a report leaves the drawing unmodified";
    EXPECT_EQ(owner_of("GONE"), 999999);
    EXPECT_EQ(key_of(lone_), "LONE");
}

TEST_F(Posting, PostingRepairsEveryConflictWithOrWithoutQuestions) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        if (mode == 2) {
            TearDown();
            SetUp();
            answers("answer yes \"Deleted object has relation\"\nanswer yes \"No object for relation\"\n"
                    "answer yes \"Obj/Rel keys not equal\"\n"
                    "answer yes \"No relation for object \\\"LONE\"\n");
        }
        ASSERT_EQ(attr_post_run(1839, mode, nullptr), 0);
        EXPECT_EQ(owner_of("GONE"), -1);
        EXPECT_EQ(owner_of("DEAD"), -1);
        EXPECT_EQ(owner_of("THEIRS"), -1);
        EXPECT_EQ(owner_of("SOUND"), sound_);
        EXPECT_EQ(key_of(sound_), "SOUND");
        int keyed = 0;
        app->walk_restart = 1;
        walk_filter_all(1);
        object_header* h = nullptr;
        while (obj_walk_next(&h, 0) == 0)
            if (h->app_flags & APP_DB_KEY) ++keyed;
        walk_filter_all(0);
        EXPECT_EQ(keyed, 1) << "only the sound object keeps its key";
        EXPECT_EQ(cur_krd->attributes_changed, 1);
    }
}

TEST_F(Posting, AnsweringNoKeepsTheConflicts) {
    answers("answer no\nanswer no\nanswer no\nanswer no\nanswer no\n");
    ASSERT_EQ(attr_post_run(1839, 2, nullptr), 0);
    EXPECT_EQ(owner_of("GONE"), 999999);
    EXPECT_EQ(key_of(lone_), "LONE");
}

// Hidden layers are not visited by the object pass, and a later post, after the relation
// of a hidden object is gone, still finds that object without relation.
TEST_F(Posting, HiddenObjectsAreLeftAndFoundAgainLater) {
    const int32_t body[] = {1, 150, 0, 0};
    int32_t hidden = 0;
    ASSERT_EQ(KroDbAttachKeytoObject(add_object(KIND_LINESET, 5, 0, 70, 100, body, sizeof body), "HID", &hidden),
              KRO_OK);
    put_record("HID", hidden, "9");
    cur_krd->layers[5].visible = 0;
    std::string report;
    ASSERT_EQ(attr_post_run(1840, 1, &report), 0);
    EXPECT_EQ(report.find("HID"), std::string::npos);
    // The relation goes; shown again, the object is found without relation.
    {
        const int32_t h = attrdb_open();
        KroDbDeleteRelation(h, "HID");
        attrdb_close(h);
    }
    cur_krd->layers[5].visible = 1;
    report.clear();
    ASSERT_EQ(attr_post_run(1840, 1, &report), 0);
    EXPECT_NE(report.find("No relation for object \"HID\""), std::string::npos) << report;
}

TEST(PostReport, TheExtensionOfTheFileNameOnlyIsReplaced) {
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {
        {"/home/u/plan.txt", "/home/u/plan.rpt"},
        {"/home/u/v1.2/plan", "/home/u/v1.2/plan.rpt"},
        {"/home/u/Mixed/Plan.Rpt", "/home/u/Mixed/Plan.rpt"},
        {"plan", "plan.rpt"},
        {"a.b.c", "a.b.rpt"},
    };
    for (const auto& c : cases) EXPECT_EQ(post_report_path(c.chosen), c.path) << c.chosen;
}

}  // namespace

// ---- The record editor --------------------------------------------------------------

#include "attributes/record_assign.h"

namespace {

// A refused field keeps every field as it was, the earlier ones too, and a Cancel after
// it writes nothing, the refreshed position neither; OK writes all of them.
TEST_F(AttrCommands, TheRecordEditorWritesAllFieldsOrNone) {
    const PELLOR_FIELD_DEF fields[] = {field("NOTE", 'C', 10), field("AREA", 'N', 10),
                                       field("POSX", 'N', 11, KRO_DB_XPOS)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "ROOMS", 20, fields, 3), KRO_OK);
    const object_id id = rectangle(250);
    const int32_t h = attrdb_open();
    int16_t count = 0;
    ASSERT_EQ(KroDbInit(h, "ROOMS", &count), KRO_OK);
    auto value = [&](int16_t n) {
        KRO_DB_FLD f{};
        EXPECT_EQ(KroDbGetField(h, 0, n, &f), KRO_OK);
        return std::string(f.data);
    };
    answers("dialog 105\n cell 1002 1 4 hello\n cell 1002 2 4 \"2,5\"\n press 1\n"
            " press 2\nend\n");
    EXPECT_EQ(attr_record_dialog(count, h, id, 0, 1210, 0), 2);
    EXPECT_EQ(value(1), "") << "the field before the refused one is not written";
    EXPECT_EQ(value(3), "") << "the position is not written on Cancel";
    answers("dialog 105\n cell 1002 1 4 hello\n cell 1002 2 4 2.5\n press 1\nend\n");
    EXPECT_EQ(attr_record_dialog(count, h, id, 0, 1210, 0), 1);
    EXPECT_EQ(value(1), "hello");
    EXPECT_EQ(value(2), "2.5");
    EXPECT_EQ(value(3), "250");
    attrdb_close(h);
}

}  // namespace

namespace {

// Browsing writes nothing: a position that no longer matches its object stays as stored.
// Two attribute databases give two pages.
TEST_F(AttrCommands, TheBrowserPagesAndWritesNothing) {
    const object_id a = keyed_rectangle(10, "A", "1");
    const PELLOR_FIELD_DEF fields[] = {field("NOTE", 'C', 10)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "ROOMS", 20, fields, 1), KRO_OK);
    int32_t b = 0;
    ASSERT_EQ(KroDbAttachKeytoObject(rectangle(20), "B", &b), KRO_OK);
    {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(h, "ROOMS", &count), KRO_OK);
        KroDbPutField(h, 1, "hall");
        ASSERT_EQ(KroDbPut(h, "B", "ROOMS", b, KRO_DB_NEW), KRO_OK);
        KroDbClose(h);
    }
    select({a, b});
    answers("dialog 104\n expect cell 1002 1 2 1\n click 1003\nend\n"
            "dialog 104\n expect cell 1002 1 1 hall\n press 1\nend\n");
    EXPECT_EQ(attr_command(1211), 0);
    std::string x;
    owner_of("A", 3, &x);
    EXPECT_EQ(x, "") << "the position is not written while browsing";
}

}  // namespace

namespace {

// A copy whose record lacks a required value stops with 7081 and takes the key it had
// attached off the target again: no keyed object is left without relation.
TEST_F(AttrCommands, ACopyStoppedForARequiredFieldTakesTheKeyOffAgain) {
    // No key field: the key is the relation's only, and the required field stays empty.
    const PELLOR_FIELD_DEF fields[] = {field("NEED", 'C', 5, KRO_DB_REQ)};
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "REQS", 20, fields, 1), KRO_OK);
    int32_t source = 0;
    ASSERT_EQ(KroDbAttachKeytoObject(rectangle(50), "SRC", &source), KRO_OK);
    {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
        int16_t count = 0;
        ASSERT_EQ(KroDbInit(h, "REQS", &count), KRO_OK);
        ASSERT_EQ(KroDbPut(h, "SRC", "REQS", source, KRO_DB_NEW), KRO_OK);
        KroDbClose(h);
    }
    const object_id target = rectangle(300);
    const int32_t h = attrdb_open();
    int32_t owner = 0;
    ASSERT_EQ(pellor_db_get(h, "SRC", &owner), KRO_OK);
    EXPECT_EQ(attr_copy_pass(h, source, attr_work().field_count, {target}, false), -1);
    attrdb_close(h);
    EXPECT_EQ(boxes_of(7081), 1);
    EXPECT_EQ(key_of(newest()), "") << "the key attached is taken off again";
    EXPECT_EQ(owner_of("PLAN    0"), -1);
    EXPECT_EQ(attrdb_key_counter(), 0);
}

std::string& macro_printed() {
    static std::string all;
    return all;
}

// A macro reads the form of an attribute database, field by field, without a record:
// the count, each field's name, width, class, type and decimals; a field past the last
// answers KRO_DB_BADFIELD and a database that is not there KRO_DB_NODBF.
TEST_F(AttrCommands, AMacroReadsTheFormOfADatabase) {
    const PELLOR_FIELD_DEF fields[] = {field("ROOM", 'C', 20, KRO_DB_KEY), field("AREA", 'N', 10)};
    PELLOR_FIELD_DEF rooms[2] = {fields[0], fields[1]};
    rooms[1].decimals = 2;
    ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "ROOMS", 20, rooms, 2), KRO_OK);
    const std::string source = dir_ + "form.zml";
    std::ofstream(source) << "dim h as long, klen as short, n as short, dec as short, f as KRO_DB_FLD, r as short\n"
                             "dim work as string\n"
                             "sub main\n"
                             "   h = KroDbOpen(\"PLAN\", \"" << dir_ << "\", \"plan\", klen, work)\n"
                             "   r = KroDbGetFormat(h, \"ROOMS\", 0, n, dec, f)\n"
                             "   print str$(r) + \" \" + str$(n)\n"
                             "   r = KroDbGetFormat(h, \"ROOMS\", 1, n, dec, f)\n"
                             "   print str$(r) + \" \" + f.name + \" \" + str$(f.maxlen) + \" \" + str$(f.flag) + \" \" + f.type\n"
                             "   r = KroDbGetFormat(h, \"ROOMS\", 2, n, dec, f)\n"
                             "   print str$(r) + \" \" + f.name + \" \" + str$(f.maxlen) + \" \" + f.type + \" \" + str$(dec)\n"
                             "   r = KroDbGetFormat(h, \"ROOMS\", 3, n, dec, f)\n"
                             "   print str$(r) + \" \" + str$(n)\n"
                             "   r = KroDbGetFormat(h, \"NOSUCH\", 1, n, dec, f)\n"
                             "   print str$(r)\n"
                             "   r = KroDbGetFormat(0, \"ROOMS\", 1, n, dec, f)\n"
                             "   print str$(r)\n"
                             "   h = KroDbClose(h)\n"
                             "end sub\n";
    ASSERT_EQ(KroCompileMacro(source.c_str()), KRO_OK);
    macro_printed().clear();
    macro_set_print_sink([](const char* line) { macro_printed() += std::string(line) + "\n"; });
    EXPECT_EQ(KroRunMacro((dir_ + "form.zmx").c_str()), KRO_OK);
    macro_set_print_sink(nullptr);
    EXPECT_EQ(macro_printed(), "-998 2\n-998 ROOM 20 1 C\n-998 AREA 10 N 2\n-971 2\n-964\n-997\n");
}

}  // namespace

// ---- Undo and redo of keyings ----------------------------------------------------------

#include <algorithm>
#include <functional>

#include "edit/undo_replay.h"
#include "core/memory.h"
#include "store/undo.h"

namespace {

class AttrUndo : public AttrCommands {
protected:
    void SetUp() override {
        AttrCommands::SetUp();
        app->undo_switch = 1;
        app->redo_switch = 1;
        str_copy_n(app->work_folder, dir_.c_str(), sizeof app->work_folder);
        str_copy_n(app->user_id, "ABC", sizeof app->user_id);
        ASSERT_EQ(undo_open_log(), 1);
        ASSERT_NE(cur_krd->redo, nullptr);
    }
    void TearDown() override {
        AttrCommands::TearDown();
        app->undo_switch = 0;
        app->redo_switch = 0;
        app->work_folder[0] = '\0';
        app->user_id[0] = '\0';
    }
    // The live objects that carry a key.
    std::vector<object_id> keyed_objects() {
        std::vector<object_id> out;
        app->walk_restart = 1;
        walk_filter_all(1);
        object_header* h = nullptr;
        while (obj_walk_next(&h, 0) == 0)
            if (h->app_flags & APP_DB_KEY) out.push_back(h->segid);
        walk_filter_all(0);
        return out;
    }
    // The records of PLAN, as keys and the NOTE of each.
    std::vector<std::string> records() {
        std::vector<std::string> out;
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), "PLAN", &key_length, nullptr);
        std::vector<std::string> keys = {"FREE"};
        for (int n = 0; n < 10; ++n) keys.push_back("PLAN    " + std::to_string(n));
        for (const std::string& key : keys) {
            int16_t count = 0;
            if (KroDbGetDataRecord(h, key.c_str(), "PLAN", &count) != KRO_OK) continue;
            KRO_DB_FLD f{};
            KroDbGetField(h, 0, 4, &f);
            out.push_back(key.rfind("PLAN", 0) == 0 ? std::string("made=") + f.data : key + "=" + f.data);
        }
        KroDbClose(h);
        return out;
    }
};

// Undoing a keying takes out of the database what the command put there for the key and
// Redo puts it back, record values and all: Edit's and Copy's relation and record, so a
// later Edit of the object keys it anew and leaves no record of the first behind. (Assign,
// whose record was there before, is undone in the attr_commands scenario.)
TEST_F(AttrUndo, UndoOfAKeyingTakesWhatItMadeAndRedoGivesItBack) {
    struct keying {
        const char* what;
        std::function<void(object_id target)> run;
        std::vector<std::string> undone;  // the records left after the undo
    };
    const keying cases[] = {
        {"Edit",
         [&](object_id target) {
             cur_settings->db_screen_mode = 0;
             select({target});
             answers("dialog 105\n cell 1002 4 4 SMITH\n press 1\nend\n");
             attr_command(1210);
         },
         {}},
        {"Copy",
         [&](object_id target) {
             const object_id source = keyed_rectangle(50, "FREE", "5");
             const int32_t h = attrdb_open();
             int32_t owner = 0;
             ASSERT_EQ(pellor_db_get(h, "FREE", &owner), KRO_OK);
             KroDbPutField(h, 4, "SMITH");
             ASSERT_EQ(KroDbPutDataRecord(h, KRO_DB_OLD), KRO_OK);
             EXPECT_EQ(attr_copy_pass(h, source, attr_work().field_count, {target}, false), 1);
             attrdb_close(h);
         },
         {"FREE=SMITH"}},
    };
    for (const keying& c : cases) {
        SCOPED_TRACE(c.what);
        const object_id target = rectangle(300);
        const std::vector<object_id> before = keyed_objects();
        c.run(target);
        for (const std::string& b : shown_boxes()) ADD_FAILURE() << b;
        object_id keyed = 0;
        for (const object_id id : keyed_objects())
            if (std::find(before.begin(), before.end(), id) == before.end() && owner_of(key_of(id)) == id) keyed = id;
        ASSERT_NE(keyed, 0);
        const std::string key = key_of(keyed);
        ASSERT_EQ(key.rfind("PLAN", 0), 0u) << key;
        ASSERT_EQ(owner_of(key), keyed);
        const std::vector<std::string> made = records();

        undo_apply();
        EXPECT_EQ(key_of(target), "") << "the keyless object is back";
        EXPECT_EQ(records(), c.undone);
        EXPECT_EQ(owner_of(key), -1);

        redo_apply();
        EXPECT_EQ(key_of(keyed), key);
        EXPECT_EQ(owner_of(key), keyed);
        EXPECT_EQ(records(), made);
        for (const std::string& b : shown_boxes()) ADD_FAILURE() << b;

        // Undone again, the object keyed anew by Edit: its one record is the new one.
        undo_apply();
        cur_settings->db_screen_mode = 0;
        select({target});
        answers("dialog 105\n cell 1002 4 4 JONES\n press 1\nend\n");
        attr_command(1210);
        std::vector<std::string> now = records();
        std::erase_if(now, [](const std::string& r) { return r.rfind("FREE", 0) == 0; });
        EXPECT_EQ(now, std::vector<std::string>{"made=JONES"});

        // The next case starts from an empty database.
        const int32_t h = attrdb_open();
        for (int n = 0; n < 10; ++n) {
            const std::string k = "PLAN    " + std::to_string(n);
            KroDbDeleteRecord(h, k.c_str());
            KroDbDeleteRelation(h, k.c_str());
        }
        KroDbDeleteRecord(h, "FREE");
        KroDbDeleteRelation(h, "FREE");
        attrdb_close(h);
        cur_settings->db_screen_mode = 1;
        shown_boxes().clear();
    }
}

// The database's commits, as SQLite counts them in the file's header (bytes 24-27, big
// endian): one more for every write transaction that reached the file.
uint32_t commits_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[28] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    return uint32_t{b[24]} << 24 | uint32_t{b[25]} << 16 | uint32_t{b[26]} << 8 | b[27];
}

// Undo and redo of a keying, and the release of the records of the objects a trim cut,
// each write what they take out or put back for all the objects in one transaction: one
// commit, not one (and its sync) per object.
TEST_F(AttrUndo, UndoRedoAndReleaseOfManyKeyingsCommitOnce) {
    const std::string file = dir_ + "PLAN.dbf";
    select({rectangle(100), rectangle(300), rectangle(500)});
    attr_command(1210);
    const std::vector<object_id> keyed = keyed_objects();
    ASSERT_EQ(keyed.size(), 3u);
    std::vector<std::string> keys;
    for (const object_id id : keyed) keys.push_back(key_of(id));

    uint32_t before = commits_of(file);
    undo_apply();
    EXPECT_EQ(commits_of(file), before + 1) << "undo";
    EXPECT_TRUE(keyed_objects().empty());
    for (const std::string& key : keys) EXPECT_EQ(owner_of(key), -1) << key;

    before = commits_of(file);
    redo_apply();
    EXPECT_EQ(commits_of(file), before + 1) << "redo";
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(owner_of(keys[i]), keyed[i]) << keys[i];

    before = commits_of(file);
    seg_release_db_records(keyed);
    EXPECT_EQ(commits_of(file), before + 1) << "release";
    for (const std::string& key : keys) EXPECT_EQ(owner_of(key), -1) << key;
    for (const std::string& b : shown_boxes()) ADD_FAILURE() << b;
}

// An undo whose transaction cannot be committed (another program reads the database at
// that moment) leaves the database as it was, and with it what the undo notes of the
// keying: a redo then finds the relations in place and adds nothing, and a later undo
// still takes them out.
TEST_F(AttrUndo, AnUndoThatCannotCommitLeavesTheKeyingAsItWas) {
    const std::string file = dir_ + "PLAN.dbf";
    select({rectangle(100), rectangle(300), rectangle(500)});
    attr_command(1210);
    const std::vector<object_id> keyed = keyed_objects();
    ASSERT_EQ(keyed.size(), 3u);
    std::vector<std::string> keys;
    for (const object_id id : keyed) keys.push_back(key_of(id));

    // A reader in another process: SQLite's shared lock on the database file, which keeps
    // a writer from committing (after the library's wait for it).
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        const int fd = open(file.c_str(), O_RDONLY);
        struct flock shared {};
        shared.l_type = F_RDLCK;
        shared.l_whence = SEEK_SET;
        shared.l_start = 0x40000002;  // SQLite's range of shared locks
        shared.l_len = 510;
        const char ok = fd >= 0 && fcntl(fd, F_SETLK, &shared) == 0 ? 1 : 0;
        char c = 0;
        if (write(ready[1], &ok, 1) != 1 || read(release[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    char locked = 0;
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    undo_apply();
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    waitpid(reader, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);

    EXPECT_EQ(boxes_of(65536 + KRO_DB_BADREC), 1) << "the failed commit is told once";
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(owner_of(keys[i]), keyed[i]) << keys[i];
    shown_boxes().clear();

    redo_apply();
    for (const std::string& b : shown_boxes()) ADD_FAILURE() << b;
    EXPECT_EQ(keyed_objects(), keyed);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(owner_of(keys[i]), keyed[i]) << keys[i];

    undo_apply();
    for (const std::string& b : shown_boxes()) ADD_FAILURE() << b;
    for (const std::string& key : keys) EXPECT_EQ(owner_of(key), -1) << key;
}

}  // namespace
