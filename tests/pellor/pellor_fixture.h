// A database folder of the test's own with a relation database PLAN (key length 10, no
// fields) and an attribute database ROOMS, made through the library.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kro_constants.h"
#include "kro_records.h"
#include "pellor/pellor.h"

// Fills a definition that starts as all zeros. A name too long for its array is cut, and the last
// byte stays zero as its end. For example, field_def("AREA", 'N', 10, 2) gives a number ten wide
// with two decimals and flag 0.
inline PELLOR_FIELD_DEF field_def(const char* name, char type, int width, int decimals = 0, int flag = 0) {
    PELLOR_FIELD_DEF f{};
    std::strncpy(f.name, name, sizeof f.name - 1);
    f.type = type;
    f.width = static_cast<int16_t>(width);
    f.decimals = static_cast<int16_t>(decimals);
    f.flag = static_cast<int16_t>(flag);
    return f;
}

inline std::string last_error() {
    char text[512];
    PellorLastError(text, sizeof text);
    return text;
}

// Each test gets a new folder, so it may damage or delete files without touching another test. If
// an ASSERT in SetUp fails, the test body is skipped but TearDown still runs.
class PellorFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the six X's, so it needs the string's own writable
        // buffer.
        std::string pattern = ::testing::TempDir() + "pellor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
        ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "PLAN", 10, nullptr, 0), KRO_OK) << last_error();
        // A field's number is its place in this list, counted from 1: ROOM 1, AREA 2, OWNER 3, X
        // 4. The methods below and the SQL in the tests use these numbers, so a new field belongs
        // at the end.
        const PELLOR_FIELD_DEF rooms[] = {
            field_def("ROOM", 'C', 10, 0, KRO_DB_KEY),
            field_def("AREA", 'N', 10, 2),
            field_def("OWNER", 'C', 30),
            field_def("X", 'N', 11, 0, KRO_DB_XPOS),
        };
        ASSERT_EQ(PellorCreateDatabase(dir_.c_str(), "ROOMS", 10, rooms, 4), KRO_OK) << last_error();
    }
    // The handle is closed before its folder is removed. A test that closes h_ itself must set it
    // to 0, or it is closed again here.
    void TearDown() override {
        if (h_) KroDbClose(h_);
        KroDbSqlCancel(0);
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }

    // The handle is returned but not kept: a test stores it in h_ to have it closed. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    int32_t open(const char* drawing = "HOUSE") {
        int16_t key_length = 0;
        const int32_t h = KroDbOpen("PLAN", dir_.c_str(), drawing, &key_length, nullptr);
        EXPECT_NE(h, 0) << last_error();
        EXPECT_EQ(key_length, 10);
        return h;
    }
    // Stores a record of ROOMS with a relation to `id` under `key`.
    int16_t add(int32_t h, const char* key, int32_t id, const char* area = "", const char* owner = "") {
        // The key goes in twice, as field 1 and as the record's key. If ROOMS cannot be
        // initialised, that code is returned and nothing is put. X is not set here.
        int16_t count = 0;
        int16_t rc = KroDbInit(h, "ROOMS", &count);
        if (rc != KRO_OK) return rc;
        KroDbPutField(h, 1, key);
        KroDbPutField(h, 2, area);
        KroDbPutField(h, 3, owner);
        return KroDbPut(h, key, "ROOMS", id, KRO_DB_NEW);
    }
    std::string field(int32_t h, int16_t number) {
        KRO_DB_FLD f{};
        EXPECT_EQ(KroDbGetField(h, 0, number, &f), KRO_OK) << last_error();
        return f.data;
    }
    // Rows of a table of a database file, read beside the library.
    long long rows(const char* db, const char* table) {
        sqlite3* c = nullptr;
        // Stays -1 when the file does not open or the table cannot be read, which keeps a failure
        // apart from an empty table, whose count is 0.
        long long n = -1;
        if (sqlite3_open_v2((dir_ + db + ".dbf").c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(c, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &s, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close(c);
        return n;
    }
    // Every row of every table of a database file, as text, read beside the library.
    std::string dump(const char* db) {
        // The tables come in a fixed order and rows are sorted by their first column, so two dumps
        // can be compared as strings. A row holding 1 and NULL becomes "1|NULL|". A file that does
        // not open gives an empty string, and a table that cannot be read gives "unreadable".
        sqlite3* c = nullptr;
        std::string out;
        if (sqlite3_open_v2((dir_ + db + ".dbf").c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            for (const char* table : {"pellor_info", "pellor_fields", "pellor_relations", "pellor_records"}) {
                sqlite3_stmt* s = nullptr;
                out += std::string(table) + ":\n";
                if (sqlite3_prepare_v2(c, (std::string("SELECT * FROM ") + table + " ORDER BY 1").c_str(), -1, &s,
                                       nullptr) != SQLITE_OK)
                    out += "unreadable\n";
                // After a failed prepare the statement is null and the loop is passed over.
                while (s && sqlite3_step(s) == SQLITE_ROW) {
                    for (int i = 0; i < sqlite3_column_count(s); ++i) {
                        const unsigned char* t = sqlite3_column_text(s, i);
                        out += std::string(t ? reinterpret_cast<const char*>(t) : "NULL") + "|";
                    }
                    out += "\n";
                }
                sqlite3_finalize(s);
            }
        }
        sqlite3_close(c);
        return out;
    }
    // A missing file reads as an empty string, the same as an empty one.
    std::string bytes(const std::string& name) const {
        std::ifstream in(dir_ + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces what the file held. The stream is a temporary, so the file is flushed and closed
    // when the statement ends and SQLite can open it next.
    void write(const std::string& name, const std::string& data) const {
        std::ofstream(dir_ + name, std::ios::binary) << data;
    }

    // Ends in a slash, so file names are appended directly.
    std::string dir_;
    int32_t h_ = 0;
};
