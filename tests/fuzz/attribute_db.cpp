// Attribute database files come from users, other programs and drawings: whatever bytes
// a database file holds, opening it as a relation database or as an attribute database,
// walking it and selecting from it must be refused or answered, with every text the
// library writes out ended within its 41 bytes.
//
// The input either is the file itself (first byte odd) or patches a sound database made
// here (first byte even: pairs of a position and a byte), so that the library's own
// checks are reached as well as SQLite's.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kro_constants.h"
#include "kro_records.h"
#include "pellor/pellor.h"

namespace {

std::string g_dir;
std::string g_plan;   // the bytes of a sound relation database with three relations
std::string g_rooms;  // and of a sound attribute database with their records

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void check_text(const char* text) {
    if (strnlen(text, 41) == 41) std::abort();
}

void setup() {
    char pattern[] = "/tmp/fuzz-attr-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    g_dir = std::string(pattern) + "/";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_dir, ignored);
    });
    PELLOR_FIELD_DEF f[2] = {};
    std::strcpy(f[0].name, "ROOM");
    f[0].type = 'C';
    f[0].width = 10;
    f[0].flag = KRO_DB_KEY;
    std::strcpy(f[1].name, "AREA");
    f[1].type = 'N';
    f[1].width = 8;
    f[1].decimals = 2;
    if (PellorCreateDatabase(g_dir.c_str(), "TPLAN", 10, nullptr, 0) != KRO_OK ||
        PellorCreateDatabase(g_dir.c_str(), "X", 10, f, 2) != KRO_OK)
        std::abort();
    int16_t key_length = 0;
    const int32_t h = KroDbOpen("TPLAN", g_dir.c_str(), "HOUSE", &key_length, nullptr);
    for (int i = 0; i < 3; ++i) {
        int16_t count = 0;
        const std::string key = "K" + std::to_string(i);
        KroDbInit(h, "X", &count);
        KroDbPutField(h, 1, key.c_str());
        KroDbPutField(h, 2, "12.5");
        KroDbPut(h, key.c_str(), "X", 100 + i, KRO_DB_NEW);
    }
    KroDbClose(h);
    g_plan = read_all(g_dir + "TPLAN.dbf");
    g_rooms = read_all(g_dir + "X.dbf");
    // The sound relation database that names X as its attribute database.
    std::rename((g_dir + "TPLAN.dbf").c_str(), (g_dir + "PLAN.dbf").c_str());
}

// Puts the file in place under a new inode, as a copy or a download would.
void put_file(const std::string& bytes) {
    const std::string temp = g_dir + "X.tmp";
    std::ofstream(temp, std::ios::binary) << bytes;
    std::rename(temp.c_str(), (g_dir + "X.dbf").c_str());
    std::remove((g_dir + "X.dbf-journal").c_str());
}

void walk(int32_t h) {
    char key[64];
    char name[64];
    int32_t id = 0;
    int steps = 0;
    for (int16_t rc = KroDbGetNextRelation(h, 1, key, name, &id); rc == KRO_OK && steps < 200;
         rc = KroDbGetNextRelation(h, 2, key, name, &id), ++steps) {
        check_text(key);
        check_text(name);
        int16_t count = -1;
        if (KroDbGet(h, key, name, &count, &id) == KRO_OK) {
            if (count < 0 || count > kPellorFieldsMax) std::abort();
            for (int16_t i = 1; i <= count; ++i) {
                KRO_DB_FLD f{};
                if (KroDbGetField(h, 0, i, &f) != KRO_OK) std::abort();
                check_text(f.name);
                check_text(f.data);
            }
        }
    }
    KroDbGetNextRelation(h, 3, key, name, &id);
}

void select_all(int32_t h, const char* statement) {
    if (KroDbSqlMakeRequest(h, statement) == KRO_OK) {
        char text[64];
        int16_t more = 0;
        for (int rows = 0; rows < 200 && KroDbSqlGetResults(h, text, &more) == KRO_OK; ++rows) check_text(text);
    }
    KroDbSqlCancel(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) setup();
    if (size == 0) return 0;
    std::string bytes;
    if (data[0] & 1) {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        bytes = (data[0] & 2) ? g_plan : g_rooms;
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) * 7 % bytes.size();
            bytes[at] = static_cast<char>(data[i + 2]);
        }
    }
    put_file(bytes);

    // As a relation database.
    int16_t key_length = 0;
    const int32_t h = KroDbOpen("X", g_dir.c_str(), "HOUSE", &key_length, nullptr);
    if (h != 0) {
        if (key_length < 1 || key_length > 40) std::abort();
        walk(h);
        int16_t count = 0;
        if (KroDbInit(h, "X", &count) == KRO_OK && KroDbPutField(h, 1, "Z1") == KRO_OK) {
            KroDbPut(h, "Z1", "X", 9, KRO_DB_NEW);
        }
        select_all(h, "SELECT OBJID FROM X");
        KroDbClose(h);
    }
    // As the attribute database of a sound relation database.
    const int32_t g = KroDbOpen("PLAN", g_dir.c_str(), "HOUSE", &key_length, nullptr);
    if (g == 0) std::abort();
    walk(g);
    select_all(g, "SELECT PLAN.OBJID FROM PLAN, X WHERE PLAN.DBKEY = X.DBKEY AND X.AREA > 1");
    KroDbClose(g);
    return 0;
}
