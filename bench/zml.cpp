// The macro engine: a tight loop of simple statements beside a plain C++ loop of the
// same work, and a macro of recorded object-creation lines. KR_BENCH_SMALL=1 shrinks
// both for the test run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "strings_lib.h"
#include "zml/compiler.h"
#include "zml/engine.h"
#include "zml/zml.h"

namespace {

bool small() { return std::getenv("KR_BENCH_SMALL") != nullptr; }

// What the engine compiled, ready to run.
std::shared_ptr<zml::Program> build(uint32_t engine, const std::string& text) {
    zml::CompileResult r = zml::compile(text, "bench.zml", zml::registry(engine),
                                        [](const std::string&, const std::string&, std::string&, std::string&) {
                                            return false;
                                        });
    if (!r.ok) {
        std::fprintf(stderr, "bench macro does not compile: %s\n",
                     r.diagnostics.empty() ? "?" : zml::format_diagnostic(r.diagnostics[0], r.program.files).c_str());
        std::abort();
    }
    return std::make_shared<zml::Program>(std::move(r.program));
}

// Ten million statements: each turn of the loop is its body (integer arithmetic) and
// the loop's own step and comparison, two statements.
void BM_ZmlTightLoop(benchmark::State& state) {
    const long turns = small() ? 50000 : 5000000;
    uint32_t engine;
    ZmlCreate(&engine, nullptr);
    auto program = build(engine, "dim i as long, s as long\nsub main\n   for i = 1 to " + std::to_string(turns) +
                                     "\n      s = s + i mod 7\n   next\nend sub\n");
    uint32_t context;
    ZmlCreateContext(engine, &context);
    zml::Context& c = *zml::find_context(context);
    for (auto _ : state) {
        if (zml::execute(c, program) != 0) state.SkipWithError("run failed");
    }
    state.counters["statements"] = static_cast<double>(c.statements);
    state.counters["statements_per_s"] =
        benchmark::Counter(static_cast<double>(c.statements), benchmark::Counter::kIsIterationInvariantRate);
    ZmlDestroyContext(context);
    ZmlDestroy(engine);
}
BENCHMARK(BM_ZmlTightLoop)->Unit(benchmark::kMillisecond);

// The same work in C++, for the ratio.
void BM_CppTightLoop(benchmark::State& state) {
    const long turns = small() ? 50000 : 5000000;
    for (auto _ : state) {
        int32_t s = 0;
        for (long i = 1; i <= turns; ++i) {
            s = static_cast<int32_t>(s + i % 7);
            benchmark::DoNotOptimize(s);
        }
    }
}
BENCHMARK(BM_CppTightLoop)->Unit(benchmark::kMillisecond);

// The object-creation call of recorded macros, answering as a quick creation would.
int32_t g_created = 0;
int32_t fake_create(int16_t, void* record, int16_t) {
    benchmark::DoNotOptimize(record);
    return ++g_created;
}
void* resolve(const zml::Native&) { return reinterpret_cast<void*>(&fake_create); }

// A recorded macro of object-creation lines, each with the coordinate assignments that
// recording writes before it (the assignments are not counted as lines).
void BM_ZmlRecordedLines(benchmark::State& state) {
    const int lines = small() ? 1000 : 100000;
    uint32_t engine;
    ZmlCreate(&engine, nullptr);
    zml_constants(engine);
    zml_types(engine);
    zml_prototypes(engine);
    zml::find_engine(engine)->resolver = &resolve;
    std::string text = "dim circle_defn as KRO_CIRCLE_DEFN\ndim l_ret as long\nsub main\n";
    for (int k = 0; k < lines; ++k)
        text += "   circle_defn.position.x = " + std::to_string(k) + "\n   circle_defn.radius = 50\n" +
                "   l_ret = KroObjCreate(KRO_2D_CIRCLE, circle_defn, KRO_TRUE)\n";
    text += "end sub\n";
    auto program = build(engine, text);
    uint32_t context;
    ZmlCreateContext(engine, &context);
    zml::Context& c = *zml::find_context(context);
    for (auto _ : state) {
        g_created = 0;
        if (zml::execute(c, program) != 0) state.SkipWithError("run failed");
        if (g_created != lines) state.SkipWithError("not every line ran");
    }
    state.counters["lines"] = lines;
    ZmlDestroyContext(context);
    ZmlDestroy(engine);
}
BENCHMARK(BM_ZmlRecordedLines)->Unit(benchmark::kMillisecond);

// Compiling that macro, which a run of a changed macro pays once.
void BM_ZmlCompileRecorded(benchmark::State& state) {
    const int lines = small() ? 1000 : 100000;
    uint32_t engine;
    ZmlCreate(&engine, nullptr);
    zml_constants(engine);
    zml_types(engine);
    zml_prototypes(engine);
    std::string text = "dim circle_defn as KRO_CIRCLE_DEFN\ndim l_ret as long\nsub main\n";
    for (int k = 0; k < lines; ++k)
        text += "   circle_defn.position.x = " + std::to_string(k) +
                "\n   l_ret = KroObjCreate(KRO_2D_CIRCLE, circle_defn, KRO_TRUE)\n";
    text += "end sub\n";
    for (auto _ : state) benchmark::DoNotOptimize(build(engine, text));
    ZmlDestroy(engine);
}
BENCHMARK(BM_ZmlCompileRecorded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
