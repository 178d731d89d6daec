// Keying objects into the attribute database as a person does it: n lines selected, the
// Edit command (1210) run once over the selection with records stored without the editor
// (screen mode 1) and automatic keys, in the drawing's own database; each line is rebuilt
// under its key (one undo record each) and gets a relation and a record. Then the keying
// is undone (the lines keyless again, their relations and records out of the database)
// and redone (all of it back). Each benchmark times one of the three steps and checks
// what the step left: after the keying and after the redo every line carries a key of its
// own and the database holds one relation naming it, with its record holding the line's
// x; after the undo no line has a key and the database holds nothing. `peak_MiB` is the
// process's peak resident memory (a size run alone in its process gives its own peak).
// KR_BENCH_SMALL keys 200.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "attributes/attrdb.h"
#include "attributes/object_keys.h"
#include "attributes/record_assign.h"
#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "edit/undo_replay.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "pellor/pellor.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// The process's peak resident memory in KiB (run one size a process for the table).
long peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stol(line.substr(6));
    return 0;
}

PELLOR_FIELD_DEF field(const char* name, char type, int width, int flag = 0) {
    PELLOR_FIELD_DEF f{};
    std::snprintf(f.name, sizeof f.name, "%s", name);
    f.type = type;
    f.width = static_cast<int16_t>(width);
    f.flag = static_cast<int16_t>(flag);
    return f;
}

// A new drawing PLAN attached to its own database (a key field, a numeric field and the
// x position filled from the object), with `n` lines, all selected.
bool prepare(const std::string& dir, int n) {
    std::snprintf(app->database_folder, sizeof app->database_folder, "%s", dir.c_str());
    std::snprintf(cur_krd->file_name, sizeof cur_krd->file_name, "%sPLAN.zrd", dir.c_str());
    std::snprintf(cur_krd->short_name, sizeof cur_krd->short_name, "plan");
    cur_settings->db_key_length = 0;
    cur_settings->db_screen_mode = 1;
    cur_settings->db_key_assignment = 0;
    cur_settings->single_db = KRO_TRUE;
    cur_settings->last_db_key[0] = '\0';
    const PELLOR_FIELD_DEF fields[] = {field("ROOM", 'C', 20, KRO_DB_KEY), field("AREA", 'N', 10),
                                       field("POSX", 'N', 11, KRO_DB_XPOS)};
    if (PellorCreateDatabase(dir.c_str(), "PLAN", 20, fields, 3) != KRO_OK) return false;
    if (KroDbAttachRelationToDrawing("plan.dbf") != KRO_OK) return false;
    for (int i = 0; i < n; ++i) {
        const object_id id = bench_add_line(1, 1000 * i, 0, 1000 * i + 500, 500);
        if (id == 0) return false;
        KRO_OSL_OBJECT item{};
        item.sid = id;
        osl_add_fixed(cur_krd->selection, &item, 0);
    }
    return true;
}

// The keys the live lines carry (trimmed), by object id; "" for a line without one.
std::map<int32_t, std::string> line_keys(int* lines) {
    std::map<int32_t, std::string> keys;
    *lines = 0;
    app->walk_restart = 1;
    walk_filter_all(1);
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0) {
        ++*lines;
        char key[256] = {};
        std::string k = KroDbGetKey(h->segid, key) == KRO_OK ? key : "";
        while (!k.empty() && k.back() == ' ') k.pop_back();
        keys[h->segid] = k;
    }
    walk_filter_all(0);
    return keys;
}

// The relations of the drawing and the records under their keys, by key: the object a
// relation names and the record's POSX field ("-" without a record).
std::map<std::string, std::pair<int32_t, std::string>> database_rows(const std::string& dir, int limit) {
    std::map<std::string, std::pair<int32_t, std::string>> rows;
    int16_t key_length = 0;
    const int32_t db = KroDbOpen("PLAN", dir.c_str(), "PLAN", &key_length, nullptr);
    if (db == 0) return rows;
    char key[41] = {}, name[41] = {};
    int32_t owner = 0;
    for (int16_t step = 1; KroDbGetNextRelation(db, step, key, name, &owner) == KRO_OK && static_cast<int>(rows.size()) <= limit;
         step = 2) {
        int16_t count = 0;
        std::string posx = "-";
        KRO_DB_FLD f{};
        if (KroDbGetDataRecord(db, key, name, &count) == KRO_OK && KroDbGetField(db, 0, 3, &f) == KRO_OK) posx = f.data;
        rows[key] = {owner, posx};
    }
    KroDbGetNextRelation(db, 3, key, name, &owner);
    KroDbClose(db);
    return rows;
}

// After the keying (and after its redo): every line carries a key of its own, and the
// database holds exactly one relation for each, naming it, with its record, whose POSX
// field is the line's x.
std::string check_keyed(const std::string& dir, int n) {
    int lines = 0;
    const auto keys = line_keys(&lines);
    std::set<std::string> distinct;
    for (const auto& [id, key] : keys)
        if (!key.empty()) distinct.insert(key);
    if (lines != n || static_cast<int>(distinct.size()) != n) return "not every line has a key of its own";
    const auto rows = database_rows(dir, n);
    if (static_cast<int>(rows.size()) != n) return std::to_string(rows.size()) + " relations for " + std::to_string(n) + " lines";
    for (const auto& [id, key] : keys) {
        const auto row = rows.find(key);
        if (row == rows.end() || row->second.first != id) return "a relation does not name its line";
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || row->second.second != std::to_string(h->pos_x)) return "a record without the line's x";
    }
    return "";
}

// After the undo: every line is keyless again and the database holds nothing.
std::string check_undone(const std::string& dir, int n) {
    int lines = 0;
    for (const auto& [id, key] : line_keys(&lines))
        if (!key.empty()) return "a line keeps its key";
    if (lines != n) return std::to_string(lines) + " lines for " + std::to_string(n);
    if (!database_rows(dir, n).empty()) return "relations are left in the database";
    return "";
}

enum class step { key, undo, redo };

// Keys n lines by the Edit command, then undoes it, then redoes it, timing `timed` alone.
void run_keying(benchmark::State& state, step timed) {
    const int n = static_cast<int>(state.range(0));
    app->undo_switch = 1;
    app->redo_switch = 1;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = bench_scratch_folder() + "/keying" + std::to_string(run++) + "/";
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        bench_view view = bench_view_open(640, 480);
        undo_open_log();
        std::string why = prepare(dir, n) ? "" : "the drawing or its database could not be made";
        for (const step s : {step::key, step::undo, step::redo}) {
            if (!why.empty()) break;
            if (s == timed) state.ResumeTiming();
            if (s == step::key) attr_edit_command(1210);
            if (s == step::undo) undo_apply();
            if (s == step::redo) redo_apply();
            if (s == timed) state.PauseTiming();
            why = s == step::undo ? check_undone(dir, n) : check_keyed(dir, n);
            if (s == timed) break;
        }
        undo_close_log(cur_krd);
        bench_view_close(view);
        state.ResumeTiming();
        if (!bench_check(state, why.empty(), why)) break;
    }
    app->undo_switch = 0;
    app->redo_switch = 0;
    state.counters["objects"] = n;
    state.counters["peak_MiB"] = static_cast<double>(peak_kib()) / 1024.0;
}

void BM_KeyByEdit(benchmark::State& state) { run_keying(state, step::key); }
void BM_UndoKeying(benchmark::State& state) { run_keying(state, step::undo); }
void BM_RedoKeying(benchmark::State& state) { run_keying(state, step::redo); }

}  // namespace

// The sizes of the table in bench/README.md; a small run (KR_BENCH_SMALL) keys 200 once.
void sizes(benchmark::internal::Benchmark* b) {
    if (bench_small()) {
        b->Arg(200);
        return;
    }
    for (const int n : {1000, 2000, 5000, 10000, 20000}) b->Arg(n);
}
BENCHMARK(BM_KeyByEdit)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoKeying)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedoKeying)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
KR_BENCH_MAIN();
