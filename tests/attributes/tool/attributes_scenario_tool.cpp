// The drawings of the attribute scenarios and what a saved drawing holds of them:
//
//   attributes_scenario_tool make FILE [single]  three rectangles 150 x 100 with their
//                                                reference points at (100,100), (350,100)
//                                                and (600,100), the view one world unit a
//                                                pixel centred on (400, 300); "single"
//                                                switches the drawing's single-database
//                                                switch on
//   attributes_scenario_tool keys FILE           one line per live object: its id, its
//                                                reference point and its database key
//   attributes_scenario_tool record FOLDER RELATION DB KEY [OBJECT]
//                                                a record of DB under KEY (its first field),
//                                                with a relation of the drawing PLAN naming
//                                                OBJECT when one is given
//   attributes_scenario_tool records FOLDER RELATION DB COUNT
//                                                COUNT records K1, K2, ... of DB with
//                                                relations of PLAN naming objects 1, 2, ...
//   attributes_scenario_tool unpack FILE FOLDER  reads the drawing with FOLDER as the
//                                                database folder, so that the database it
//                                                carries is written there
//   attributes_scenario_tool pack FILE FOLDER    writes the drawing again carrying the file
//                                                NAME.dbf of FOLDER as its single database
//                                                (NAME the drawing's name, whatever the
//                                                file holds)
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../objects/tool/scratch_drawing.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "pellor/pellor.h"
#include "store/transform.h"
#include "store/store.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "attributes_scenario_tool: %s\n", text.c_str());
    return 1;
}

bool rectangle(int32_t x, int32_t y) {
    app->current_point[0] = x;
    app->current_point[1] = y;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(KIND_LINESET, 2, 0);
    if (t == kStoreOff) return false;
    const std::vector<int32_t> words = {150, 0, 0, 150, 100, 0, 0, 100, 0, 0, 0, 0};
    std::vector<uint8_t> body = {4, 0, 0, 0};
    for (const int32_t w : words)
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    if (obj_add_data(t, body.data(), static_cast<int>(body.size())) != static_cast<int>(body.size())) return false;
    const object_id id = obj_end(t, 1, 0, 0);
    return id > 0 && obj_recalc_extents(id) == 0;
}

int make(const char* path, bool single) {
    scratch s("krattrtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->single_db = single ? KRO_TRUE : KRO_FALSE;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    if (!rectangle(100, 100) || !rectangle(350, 100) || !rectangle(600, 100)) return fail("no rectangles");
    const int result = zrd_write(path, "PLAN.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

int read(const char* path, const char* folder) {
    if (folder != nullptr) std::snprintf(app->database_folder, sizeof app->database_folder, "%s", folder);
    const int result = zrd_read(path, 0);
    return result == 0 ? 0 : fail("the reader gave " + std::to_string(result));
}

int keys(const char* path) {
    scratch s("krattrtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    if (read(path, nullptr) != 0) return 1;
    app->walk_restart = 1;
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        char key[256] = {};
        if (h->app_flags & APP_DB_KEY) obj_db_key_copy(h, key);
        std::printf("%d %d,%d \"%s\"\n", h->segid, h->pos_x, h->pos_y, key);
    }
    return 0;
}

int unpack(const char* path, const char* folder) {
    scratch s("krattrtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    // The database carried takes the drawing file's name, as when the program opens it.
    std::snprintf(cur_krd->file_name, sizeof cur_krd->file_name, "%s", path);
    return read(path, folder);
}

int record(const char* folder, const char* relation, const char* db, const char* key, const char* object) {
    std::string dir = std::string(folder) + "/";
    int16_t key_length = 0;
    const int32_t h = KroDbOpen(relation, dir.c_str(), "PLAN", &key_length, nullptr);
    if (h == 0) return fail("cannot open " + std::string(relation));
    int16_t count = 0;
    int16_t rc = KroDbInit(h, db, &count);
    if (rc == KRO_OK) rc = KroDbPutField(h, 1, key);
    if (rc == KRO_OK)
        rc = object != nullptr ? KroDbPut(h, key, db, std::atoi(object), KRO_DB_NEW) : KroDbPutDataRecord(h, KRO_DB_NEW);
    KroDbClose(h);
    return rc == KRO_OK ? 0 : fail("the record was refused: " + std::to_string(rc));
}

int records(const char* folder, const char* relation, const char* db, int count) {
    std::string dir = std::string(folder) + "/";
    int16_t key_length = 0;
    const int32_t h = KroDbOpen(relation, dir.c_str(), "PLAN", &key_length, nullptr);
    if (h == 0) return fail("cannot open " + std::string(relation));
    int16_t rc = KRO_OK;
    for (int i = 1; i <= count && rc == KRO_OK; ++i) {
        const std::string key = "K" + std::to_string(i);
        int16_t fields = 0;
        rc = KroDbInit(h, db, &fields);
        if (rc == KRO_OK) rc = KroDbPutField(h, 1, key.c_str());
        if (rc == KRO_OK) rc = KroDbPut(h, key.c_str(), db, i, KRO_DB_NEW);
    }
    if (KroDbClose(h) != KRO_OK) rc = KRO_DB_BADREC;
    return rc == KRO_OK ? 0 : fail("the records were refused: " + std::to_string(rc));
}

int pack(const char* path, const char* folder) {
    scratch s("krattrtool");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    if (read(path, nullptr) != 0) return 1;
    // The drawing keeps its own database: the program switch on, SQL off, and the
    // relation database named as the drawing.
    setenv("PELLOR_SQL", "off", 1);
    app->attached_combined = 1;
    std::snprintf(app->database_folder, sizeof app->database_folder, "%s/", folder);
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    cur_settings->single_db = KRO_TRUE;
    std::snprintf(cur_settings->db_name, sizeof cur_settings->db_name, "%s", name.c_str());
    std::snprintf(cur_settings->pp_file_name, sizeof cur_settings->pp_file_name, "%s", name.c_str());
    std::snprintf(cur_krd->short_name, sizeof cur_krd->short_name, "%s", name.c_str());
    const int result = zrd_write(path, (name + ".ZRD").c_str());
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "make") == 0)
        return make(argv[2], argc == 4 && std::strcmp(argv[3], "single") == 0);
    if (argc == 3 && std::strcmp(argv[1], "keys") == 0) return keys(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "unpack") == 0) return unpack(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0) return pack(argv[2], argv[3]);
    if (argc == 6 && std::strcmp(argv[1], "records") == 0) return records(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "record") == 0)
        return record(argv[2], argv[3], argv[4], argv[5], argc == 7 ? argv[6] : nullptr);
    return fail("usage: make FILE [single] | keys FILE | unpack FILE FOLDER | pack FILE FOLDER | record ... | records ...");
}
