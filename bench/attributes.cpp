// The attribute library: keying 100,000 objects in one command (one handle, one commit:
// for each object an empty record, three fields and a put with its relation), and an SQL
// selection that gives 10,000 of 100,000 keyed objects (the relation table joined to the
// records, every row fetched), repeated (the library keeps its SQL connection and its
// page cache between requests on one database) and as a first request (a new connection
// reading the files through the system's cache). Wall time per run; KR_BENCH_SMALL keys
// 2,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "kro_constants.h"
#include "pellor/pellor.h"

namespace {

int records() { return bench_small() ? 2000 : 100000; }

// A folder with an empty relation database PLAN and attribute database ROOMS.
std::string fresh_folder(int run) {
    const std::string dir = bench_scratch_folder() + "/attr" + std::to_string(run) + "/";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    PELLOR_FIELD_DEF fields[3] = {};
    std::snprintf(fields[0].name, sizeof fields[0].name, "ROOM");
    fields[0].type = 'C';
    fields[0].width = 12;
    fields[0].flag = KRO_DB_KEY;
    std::snprintf(fields[1].name, sizeof fields[1].name, "AREA");
    fields[1].type = 'N';
    fields[1].width = 8;
    fields[1].decimals = 1;
    std::snprintf(fields[2].name, sizeof fields[2].name, "OWNER");
    fields[2].type = 'C';
    fields[2].width = 20;
    PellorCreateDatabase(dir.c_str(), "PLAN", 12, nullptr, 0);
    PellorCreateDatabase(dir.c_str(), "ROOMS", 12, fields, 3);
    return dir;
}

// Keys `n` objects in one command; true when every put succeeded and the commit held.
bool key_objects(const std::string& dir, int n) {
    int16_t key_length = 0;
    const int32_t h = KroDbOpen("PLAN", dir.c_str(), "BENCH", &key_length, nullptr);
    if (h == 0) return false;
    bool ok = true;
    char key[16];
    char area[16];
    for (int i = 0; i < n && ok; ++i) {
        int16_t count = 0;
        std::snprintf(key, sizeof key, "BENCH%06d", i);
        std::snprintf(area, sizeof area, "%d.5", i % 100);
        ok = KroDbInit(h, "ROOMS", &count) == KRO_OK && KroDbPutField(h, 1, key) == KRO_OK &&
             KroDbPutField(h, 2, area) == KRO_OK && KroDbPutField(h, 3, "Owner") == KRO_OK &&
             KroDbPut(h, key, "ROOMS", 1000 + i, KRO_DB_NEW) == KRO_OK;
    }
    return KroDbClose(h) == KRO_OK && ok;
}

void BM_KeyObjects(benchmark::State& state) {
    const int n = records();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = fresh_folder(run++);
        state.ResumeTiming();
        if (!bench_check(state, key_objects(dir, n), "keying failed")) break;
    }
    state.counters["records"] = n;
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

void sql_select(benchmark::State& state, bool first) {
    const int n = records();
    const std::string dir = fresh_folder(1000);
    if (!bench_check(state, key_objects(dir, n), "keying failed")) return;
    const std::string other = fresh_folder(1001);
    int16_t key_length = 0;
    const int32_t h = KroDbOpen("PLAN", dir.c_str(), "BENCH", &key_length, nullptr);
    const int32_t g = KroDbOpen("PLAN", other.c_str(), "BENCH", &key_length, nullptr);
    const char* statement =
        "SELECT PLAN.OBJID FROM PLAN, ROOMS WHERE PLAN.DWGNAME = 'BENCH' AND PLAN.DBKEY = ROOMS.DBKEY "
        "AND ROOMS.AREA < 10";
    int rows = 0;
    for (auto _ : state) {
        if (first) {
            // A request on another database lets the kept connection go.
            state.PauseTiming();
            KroDbSqlMakeRequest(g, "SELECT 1");
            KroDbSqlCancel(g);
            state.ResumeTiming();
        }
        rows = 0;
        if (!bench_check(state, KroDbSqlMakeRequest(h, statement) == KRO_OK, "the request failed")) break;
        char text[41];
        int16_t more = 0;
        while (KroDbSqlGetResults(h, text, &more) == KRO_OK) ++rows;
        KroDbSqlCancel(h);
    }
    KroDbClose(h);
    KroDbClose(g);
    bench_check(state, rows == n / 10, "a tenth of the records is selected, not " + std::to_string(rows));
    state.counters["records"] = n;
    state.counters["selected"] = rows;
}

void BM_SqlSelectTenth(benchmark::State& state) { sql_select(state, false); }
void BM_SqlSelectTenthFirst(benchmark::State& state) { sql_select(state, true); }

BENCHMARK(BM_KeyObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlSelectTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlSelectTenthFirst)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN();
