// Area textures: hatching a 1,000-vertex outline with 50 holes at a row spacing that
// gives about 10,000 hatch lines, through KroObjTexture into the drawing. The goal:
// under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "api/api_builders.h"
#include "api/api_vertex.h"
#include "kra.h"
#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "kro_constants.h"
#include "store/osl_interface.h"
#include "textures/texture_generate.h"
#include "textures/texture_interface.h"
#include "textures/texture_objects.h"
#include "textures/texture_tables.h"

namespace {

// Outlines are built as closed line sets through the drawing interface, gathered in a local list
// and handed to KroObjTexture. The first benchmark repeats the whole hatch in a new drawing each
// pass and afterwards generates the rows once more just to count them. The second hatches once in
// associative mode, then moves a vertex with the timer paused and times the update alone.
constexpr int32_t kRadius = 1000000;

// Starts at the first point, draws to the others and then back to the first, so four points make
// four sides. pts must not be empty. Returns 0 if the start is refused, otherwise what
// KroObjEndline returns.
int32_t make_lineset(const std::vector<KRO_DD_POINT>& pts) {
    if (KroObjStartline(&pts[0], 1, 0, 1, 7) != static_cast<int16_t>(KRO_OK)) return 0;
    for (size_t i = 1; i < pts.size(); ++i) KroObjAddtoline(&pts[i], static_cast<int16_t>(KRO_DRAWTO));
    KroObjAddtoline(&pts[0], static_cast<int16_t>(KRO_DRAWTO));
    return KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_FALSE),
                         static_cast<int16_t>(KRO_OBJECT_COLOR));
}

// The outline (1,000 vertices on a circle) and 50 tall holes in a 10 by 5 grid, so that
// most rows cross ten holes.
osl* boundary() {
    // The list is handed to the caller, who has to release it with KroFreeLocalOsl.
    osl* list = KroCreateLocalOsl(0, nullptr, 0);
    std::vector<KRO_DD_POINT> outer;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2 * M_PI * i / 1000;
        outer.push_back({static_cast<int32_t>(kRadius * std::cos(a)), static_cast<int32_t>(kRadius * std::sin(a))});
    }
    std::vector<int32_t> ids{make_lineset(outer)};
    for (int i = 0; i < 50; ++i) {
        // i % 10 is the column and i / 10 the row: i = 23 gives column 3, row 2, with its lower
        // left corner at (-250000, -150000). Neighbouring holes are 120000 apart sideways and
        // 30000 apart upwards.
        const int32_t x = -700000 + (i % 10) * 150000, y = -750000 + (i / 10) * 300000, w = 30000, h = 270000;
        ids.push_back(make_lineset({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}));
    }
    for (int32_t id : ids) {
        KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(list, &item, 0);
    }
    return list;
}

void BM_HatchOutlineWithHoles(benchmark::State& state) {
    bench_scratch_folder();
    // About 10,000 segments: 1,330 rows across the outline, most crossing ten holes.
    const int32_t spacing = bench_small() ? 20000 : 1500;
    int64_t segments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        obj_build_reset();
        osl* list = boundary();
        // Read after the boundary is built, so that a later rise of the counter comes from the
        // hatch and not from the outlines.
        const int32_t before = cur_settings->id_counter;
        state.ResumeTiming();
        const KRO_DD_POINT origin{0, 0}, dense{0, 0};
        const bool made = KroObjTexture(list, 0, 0, spacing, 0.0, &origin, &dense) == KRO_OK;
        state.PauseTiming();
        bench_check(state, made && cur_settings->id_counter > before, "the hatch was refused");
        KroFreeLocalOsl(list);
        bench_drawing_close(d);
        state.ResumeTiming();
    }
    // The hatch lines of one run, counted apart from the timing.
    krdlist* d = bench_drawing_open();
    // The boundary is built again because the passes closed their drawings. This time its ids are
    // turned into a region and hatched directly, with a callback that counts the segments and adds
    // nothing to the drawing.
    osl* list = boundary();
    std::vector<object_id> ids;
    KroOslScanInit(list);
    int32_t id = 0;
    int16_t vcount = 0;
    while (KroOslScan(list, &id, &vcount) == KRO_OK) ids.push_back(id);
    const region r = texture_region_of(ids);
    hatch_region(r, {0, spacing, {0, 0}, {0, 0}}, [&](int32_t, int32_t, int32_t) {
        ++segments;
        return 0;
    });
    KroFreeLocalOsl(list);
    bench_drawing_close(d);
    state.counters["hatch_lines"] = static_cast<double>(segments);
}
BENCHMARK(BM_HatchOutlineWithHoles)->Unit(benchmark::kMillisecond);

// An associative hatch of a 100-vertex outline (about 400 hatch lines) regenerated after
// one of its vertices moved. The goal: under 10 ms.
void BM_AssocTextureAfterMove(benchmark::State& state) {
    bench_scratch_folder();
    krdlist* d = bench_drawing_open();
    obj_build_reset();
    // Has to be on before KroObjTexture is called for the hatch to be made as an associative one;
    // it is put back to 0 at the end.
    cur_settings->assoc_mode = 1;
    std::vector<KRO_DD_POINT> outer;
    for (int i = 0; i < 100; ++i) {
        const double a = 2 * M_PI * i / 100;
        outer.push_back({static_cast<int32_t>(100000 * std::cos(a)), static_cast<int32_t>(100000 * std::sin(a))});
    }
    const int32_t outline = make_lineset(outer);
    osl* list = KroCreateLocalOsl(0, nullptr, 0);
    KRO_OSL_OBJECT item{outline, 0, 0};
    KroOslAdd(list, &item, 0);
    const KRO_DD_POINT origin{0, 0};
    const bool made = KroObjTexture(list, 0, 0, 500, 30.0, &origin, &origin) == KRO_OK;
    // The list is needed only to make the hatch; the updates in the loop are called without it.
    KroFreeLocalOsl(list);
    if (!bench_check(state, made, "the associative hatch was refused")) return;
    int32_t id = outline, step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int32_t moved = 0;
        // The target x alternates between 100000 and 105000 with step, so from one pass to the
        // next the vertex really changes place and the outline does not drift.
        KroVertexMove(id, 1, 100000 + (step++ % 2) * 5000, 0, 2, static_cast<int16_t>(KRO_ABS_UNITS),
                      static_cast<int16_t>(KRO_OBJECT_COLOR), &moved);
        // A move can report a new id for the outline. Following it makes the next pass move the
        // current object instead of the earlier one.
        if (moved > 0) id = moved;
        state.ResumeTiming();
        KraUpdateTextures();
    }
    cur_settings->assoc_mode = 0;
    bench_drawing_close(d);
}
BENCHMARK(BM_AssocTextureAfterMove)->Unit(benchmark::kMillisecond);

}  // namespace

KR_BENCH_MAIN()
