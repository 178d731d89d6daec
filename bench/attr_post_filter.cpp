// Posting and the property filter on the 100,000-object benchmark drawing
// (bench/common/drawing_mix): a post without questions of a drawing whose objects all
// carry keys with sound relations (both passes, the database opened and committed), and
// the property filter adding the objects of one layer and one colour to an empty list.
// Wall time per run; KR_BENCH_SMALL runs a small drawing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "attributes/attr_post.h"
#include "attributes/attrdb.h"
#include "attributes/object_keys.h"
#include "attributes/propfilter.h"
#include "attributes/propfilter_file.h"
#include "common/bench_check.h"
#include "common/bench_view.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "pellor/pellor.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"

namespace {

// The mix, the key count check and the reported counters share this number, so they agree.
int objects() { return bench_small() ? 2000 : 100000; }

// Builds the keyed drawing in its constructor and removes the view and folder in its destructor,
// so the setup stays outside the timed loop. A failed step leaves `ok` false, which the benchmark
// must check before posting.
struct keyed_drawing {
    bench_view view;
    std::string dir;
    bool ok = true;
    keyed_drawing() {
        view = bench_view_open(1280, 1024);
        dir = bench_scratch_folder() + "/post/";
        // Emptied first, so that databases left by an earlier run cannot mix with the new ones.
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        std::snprintf(app->database_folder, sizeof app->database_folder, "%s", dir.c_str());
        // The drawing's folder and stem match the folder and name of the PLAN database created
        // below.
        std::snprintf(cur_krd->file_name, sizeof cur_krd->file_name, "%sPLAN.zrd", dir.c_str());
        std::snprintf(cur_krd->short_name, sizeof cur_krd->short_name, "plan");
        PELLOR_FIELD_DEF fields[1] = {};
        std::snprintf(fields[0].name, sizeof fields[0].name, "ROOM");
        fields[0].type = 'C';
        fields[0].width = 12;
        fields[0].flag = KRO_DB_KEY;
        PellorCreateDatabase(dir.c_str(), "PLAN", 12, nullptr, 0);
        PellorCreateDatabase(dir.c_str(), "ROOMS", 12, fields, 1);
        ok = KroDbAttachRelationToDrawing("PLAN") == KRO_OK;
        attrdb_close(attrdb_open());
        const std::vector<object_id> ids = bench_add_mix(objects(), 7);
        for (int i = 1; i <= 8; ++i) cur_krd->layers[i].visible = cur_krd->layers[i].selectable = 1;
        const int32_t h = attrdb_open();
        char key[16];
        for (size_t i = 0; i < ids.size() && ok; ++i) {
            std::snprintf(key, sizeof key, "K%06zu", i);
            int32_t made = 0;
            int16_t count = 0;
            // Object 42 gets the key K000042, seven characters in the twelve-wide ROOM field.
            // `made`, filled in by the attach, is handed on to the put of the same key; the &&
            // chain ends at the first failure, and `ok` then stops the loop.
            ok = KroDbAttachKeytoObject(ids[i], key, &made) == KRO_OK && KroDbInit(h, "ROOMS", &count) == KRO_OK &&
                 KroDbPutField(h, 1, key) == KRO_OK && KroDbPut(h, key, "ROOMS", made, KRO_DB_NEW) == KRO_OK;
        }
        attrdb_close(h);
    }
    ~keyed_drawing() {
        bench_view_close(view);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
};

// Each iteration posts the same drawing again. The walk after the loop counts the objects still
// flagged with a key, so a post that dropped keys fails the run even when it returned 0.
void BM_PostSoundDrawing(benchmark::State& state) {
    keyed_drawing d;
    if (!bench_check(state, d.ok, "keying failed")) return;
    for (auto _ : state)
        if (!bench_check(state, attr_post_run(1839, 0, nullptr) == 0, "posting failed")) break;
    int keyed = 0;
    app->walk_restart = 1;
    // Switched on for the count only and set back to 0 after the walk.
    walk_filter_all(1);
    object_header* h = nullptr;
    while (obj_walk_next(&h, 0) == 0)
        if (h->app_flags & APP_DB_KEY) ++keyed;
    walk_filter_all(0);
    bench_check(state, keyed == objects(), "every object keeps its key, not " + std::to_string(keyed));
    state.counters["objects"] = objects();
}

void BM_PropertyFilterAdd(benchmark::State& state) {
    bench_view view = bench_view_open(1280, 1024);
    bench_add_mix(objects(), 7);
    for (int i = 1; i <= 8; ++i) cur_krd->layers[i].visible = cur_krd->layers[i].selectable = 1;
    KRO_PROPERTY_FILTER* f = propfilter_current();
    f->prop_layer = KRO_TRUE;
    f->prop_layer_count = 1;
    f->prop_layer_list.field[0] = 2;
    osl* list = osl_current_selection();
    int32_t found = 0;
    for (auto _ : state) {
        // Clearing is part of the timed work; without it the second run would start with the first
        // run's objects already in the list.
        osl_clear(list);
        KroPropFilterAdd(list);
        found = KroOslCount(list);
    }
    // The selection is emptied and the filter freed before the view closes, which removes the
    // drawing.
    osl_clear(list);
    propfilter_free();
    bench_view_close(view);
    bench_check(state, found > 0, "the filter finds the objects of layer 3");
    state.counters["objects"] = objects();
    state.counters["selected"] = found;
}

BENCHMARK(BM_PostSoundDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PropertyFilterAdd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

KR_BENCH_MAIN();
