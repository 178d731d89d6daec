// The engine beyond the corpus: calls of registered functions with every argument
// code, compiled files refused when damaged, stopping runs, debugging, nested runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "kr/clock.h"
#include "kr/modules.h"
#include "kro_records.h"
#include "zml/natives.h"
#include "zml_harness.h"

namespace fs = std::filesystem;

namespace {

// ---- registered functions of the tests -------------------------------------
int16_t t_add(int16_t a, int32_t b, double c) { return static_cast<int16_t>(a + b + static_cast<int>(c)); }
int32_t t_out(int16_t* h, int32_t* l, double* d) {
    *h = 7;
    *l = 70000;
    *d = 2.5;
    return 1;
}
int16_t t_rec(int32_t* p) {
    p[0] += 1;
    p[1] = 99;
    return 0;
}
int16_t t_text(char* s) {
    std::strcat(s, "!");
    return static_cast<int16_t>(std::strlen(s));
}
int16_t t_fill(uint32_t target) { return static_cast<int16_t>(ZmlCopyString(target, "filled")); }
double t_half(double v) { return v / 2; }
// Takes any record and reads it as numbers: it must be given them aligned.
int16_t t_aligned(int32_t* p) {
    const bool aligned = reinterpret_cast<uintptr_t>(p) % alignof(double) == 0;
    p[1] = 77;
    return aligned ? 1 : 0;
}
int g_point_calls = 0;
int16_t t_point(KRO_DD_POINT* p) {
    ++g_point_calls;
    return static_cast<int16_t>(p->x + p->y);
}
// Stands for the type id of KRO_DD_POINT, which the fixture knows once it is registered.
constexpr int32_t kPointCode = -7;
int g_void_calls = 0;
void t_void() { ++g_void_calls; }

// Runs a compiled macro on a context of its own, as a macro running a macro does.
uint32_t g_engine = 0;
int16_t t_run(const char* path) {
    uint32_t context = 0;
    ZmlCreateContext(g_engine, &context);
    const int32_t r = ZmlRun(context, path, "");
    ZmlDestroyContext(context);
    return static_cast<int16_t>(r);
}

struct Fake {
    const char* name;
    void* code;
    std::vector<int32_t> types;
};
const std::vector<Fake>& fakes() {
    static const std::vector<Fake> all = {
        {"TAdd", reinterpret_cast<void*>(&t_add), {0x80, 0x180, 0x181, 0x183}},
        {"TOut", reinterpret_cast<void*>(&t_out), {0x81, 0x80, 0x81, 0x83}},
        {"TRec", reinterpret_cast<void*>(&t_rec), {0x80, 13}},
        {"TText", reinterpret_cast<void*>(&t_text), {0x80, 0x104}},
        {"TFill", reinterpret_cast<void*>(&t_fill), {0x80, 4}},
        {"THalf", reinterpret_cast<void*>(&t_half), {0x83, 0x183}},
        {"TVoid", reinterpret_cast<void*>(&t_void), {5}},
        {"TRun", reinterpret_cast<void*>(&t_run), {0x80, 0x104}},
        {"TMissing", nullptr, {0x80}},
        {"TAligned", reinterpret_cast<void*>(&t_aligned), {0x80, 13}},
        {"TPoint", reinterpret_cast<void*>(&t_point), {0x80, kPointCode}},
    };
    return all;
}

void* resolve(const zml::Native& f) {
    for (const Fake& k : fakes())
        if (f.name == k.name) return k.code;
    return nullptr;
}

struct Fixture : zmltest::Harness {
    Fixture() {
        int32_t point = 0;
        for (const zml::TypeDef& t : zml::registry(engine).types)
            if (t.name == "KRO_DD_POINT") point = t.id;
        for (const Fake& k : fakes()) {
            std::vector<int32_t> types = k.types;
            for (int32_t& t : types)
                if (t == kPointCode) t = point;
            ZmlDefineFunction(engine, k.name, static_cast<int32_t>(types.size() - 1), types.data(), "test.dll", 1);
        }
        e().resolver = &resolve;
        g_engine = engine;
    }
};

}  // namespace

TEST(ZmlNatives, EveryArgumentCodeReachesTheFunctionAndComesBack) {
    Fixture h;
    const int32_t r = h.compile_and_run(R"(
dim h as short, l as long, d as double
dim p as KRO_DD_POINT
dim s as string, t as string
dim pts(2) as KRO_DD_POINT
sub main
   print "add "; TAdd(1, 100000 - 99990, 2.9)
   print "out "; TOut(h, l, d); " "; h; " "; l; " "; d
   p.x = 41
   print "rec "; TRec(p); " "; p.x; " "; p.y
   pts(1).x = 5
   TRec(pts(1))
   print "element "; pts(1).x; " "; pts(1).y; " "; pts(0).x
   s = "abc"
   print "text "; TText(s); " "; s; " "; TText("literal")
   print "fill "; TFill(t); " "; t
   print "half "; THalf(5)
   call TVoid()
   TVoid
   print "void calls done"
end sub
)");
    ASSERT_EQ(r, 0) << h.reports << h.failure();
    EXPECT_EQ(h.output,
              "add 13\n"
              "out 1 7 70000 2.5\n"
              "rec 0 42 99\n"
              "element 6 99 0\n"
              "text 4 abc! 8\n"
              "fill 0 filled\n"
              "half 2.5\n"
              "void calls done\n");
    EXPECT_EQ(g_void_calls, 2);
}

TEST(ZmlNatives, WrongArgumentsAreCompileErrorsAndMissingFunctionsRunErrors) {
    Fixture h;
    fs::path zmx;
    // Each wrong call alone: the compiler reports the first fault only.
    const struct {
        const char* call;
        const char* report;
    } wrong[] = {
        {"   TOut(1, l, 2)", "t.zml:3:9: argument 1 of 'TOut' must be a variable of type short\n"},
        {"   TRec(s)", "t.zml:3:9: argument 1 of 'TRec' must be a record variable\n"},
        {"   TFill(\"x\")", "t.zml:3:10: argument 1 of 'TFill' must be a string variable\n"},
        {"   TAdd(1, 2)", "t.zml:3:4: 'TAdd' takes 3 argument(s), not 2\n"},
        {"   TPoint(l)", "t.zml:3:11: argument 1 of 'TPoint' must be a variable of type KRO_DD_POINT\n"},
        {"   TPoint(b)", "t.zml:3:11: argument 1 of 'TPoint' must be a variable of type KRO_DD_POINT\n"},
        {"   l = TVoid()", "t.zml:3:8: 'TVoid' has no value\n"},
    };
    for (const auto& w : wrong) {
        EXPECT_NE(h.compile(std::string("dim s as string, l as long, b as KRO_BGRIDS\nsub main\n") + w.call + "\nend sub\n",
                            zmx),
                  0);
        EXPECT_EQ(h.reports, w.report);
    }
    EXPECT_EQ(h.compile_and_run("sub main\n   print \"a\"\n   print TMissing()\nend sub\n"), zml::ERR_UNBOUND);
    EXPECT_EQ(h.output, "a\n");
    EXPECT_EQ(h.failure(), "error 1005 in main line 3: Function not available");
}

// A function is handed only variables of the run with room for what its prototype says
// it takes, their numbers aligned, whatever the compiled file asks: a record of one type
// takes that type (an element of an array of it too), a record after a short reaches the
// function aligned, and a compiled file that passes a smaller variable, a made-up
// address, or was compiled for other prototypes stops at the call without making it.
TEST(ZmlNatives, AFunctionIsGivenOnlyVariablesWithRoomForWhatItTakes) {
    Fixture h;
    const char* source =
        "dim s as short, p as KRO_DD_POINT, pts(2) as KRO_DD_POINT\n"
        "sub main\n"
        "   p.x = 40 : p.y = 2 : pts(2).x = 5\n"
        "   print TPoint(p); \" \"; TPoint(pts(2)); \" \"; TAligned(p); \" \"; p.y\n"
        "end sub\n";
    ASSERT_EQ(h.compile_and_run(source), 0) << h.reports << h.failure();
    EXPECT_EQ(h.output, "42 5 1 77\n");

    fs::path zmx;
    ASSERT_EQ(h.compile(source, zmx), 0);
    const std::string good = zmltest::read_text(zmx);
    zml::Program base;
    std::string why;
    ASSERT_EQ(zml::zmx_read(reinterpret_cast<const uint8_t*>(good.data()), good.size(), base, why), zml::ZMX_OK);
    // The first place whose address is taken is p's, for the first TPoint.
    size_t addr = 0;
    while (addr < base.code.size() && base.code[addr] != zml::OP_ADDR) ++addr;
    ASSERT_LT(addr, base.code.size());
    int point_native = -1;
    for (size_t k = 0; k < base.natives.size(); ++k)
        if (base.natives[k].name == "TPoint") point_native = static_cast<int>(k);
    ASSERT_GE(point_native, 0);
    struct Case {
        const char* what;
        std::function<void(zml::Program&)> change;
        int32_t error;
    };
    const Case cases[] = {
        {"the short in place of the point",
         [&](zml::Program& p) {
             const uint32_t at = 0, size = 2;
             std::memcpy(&p.code[addr + 3], &at, 4);
             std::memcpy(&p.code[addr + 7], &size, 4);
         },
         zml::ERR_ROOM},
        {"a made-up address",
         [&](zml::Program& p) {
             // PUSHI 1, POPN, PUSHI 12345: as long as the place's address and as deep.
             uint8_t forged[11] = {zml::OP_PUSHI, 1, 0, 0, 0, zml::OP_POPN, zml::OP_PUSHI, 0x39, 0x30, 0, 0};
             std::memcpy(&p.code[addr], forged, sizeof forged);
         },
         zml::ERR_ROOM},
        {"compiled when the function took any record",
         [&](zml::Program& p) { p.natives[point_native].types[1] = 13; }, zml::ERR_PROTOTYPE},
        {"compiled with another layout of the point",
         [&](zml::Program& p) {
             for (auto& r : p.records)
                 if (r.name == "KRO_DD_POINT") r.name = "KRO_DDD_POINT_";
         },
         zml::ERR_PROTOTYPE},
    };
    for (const Case& c : cases) {
        zml::Program p = base;
        c.change(p);
        const auto bytes = zml::zmx_write(p);
        const fs::path bad = h.dir / "bad.zmx";
        zmltest::write_text(bad, std::string(bytes.begin(), bytes.end()));
        h.output.clear();
        g_point_calls = 0;
        EXPECT_EQ(h.run(bad), c.error) << c.what;
        EXPECT_EQ(g_point_calls, 0) << c.what;
        EXPECT_EQ(h.output, "") << c.what;
    }
    char text[128];
    ZmlErrorText(zml::ERR_ROOM, text, sizeof text);
    EXPECT_STREQ(text, "Variable too small for the function's argument");
}

TEST(ZmlFiles, DamagedOrForeignCompiledFilesAreRefused) {
    zmltest::Harness h;
    fs::path zmx;
    ASSERT_EQ(h.compile("dim n as long\nsub main\n   n = 2\n   print n * 21\nend sub\n", zmx), 0);
    const std::string good = zmltest::read_text(zmx);
    // What is read is what was written.
    zml::Program p;
    std::string why;
    ASSERT_EQ(zml::zmx_read(reinterpret_cast<const uint8_t*>(good.data()), good.size(), p, why), zml::ZMX_OK) << why;
    const auto again = zml::zmx_write(p);
    EXPECT_EQ(std::string(again.begin(), again.end()), good);

    struct Case {
        const char* what;
        std::string bytes;
        int32_t error;
    };
    std::string flipped = good, version = good, code_changed = good;
    flipped[good.size() / 2] ^= 0x20;
    version[4] = 9;
    const std::vector<Case> cases = {
        {"a byte changed", flipped, zml::ERR_DAMAGED},
        {"cut short", good.substr(0, good.size() - 3), zml::ERR_DAMAGED},
        {"longer", good + "x", zml::ERR_DAMAGED},
        {"another version", version, zml::ERR_VERSION},
        {"source text", "sub main\nend sub\n", zml::ERR_NOT_ZMX},
        {"empty", "", zml::ERR_NOT_ZMX},
    };
    for (const Case& c : cases) {
        const fs::path bad = h.dir / "bad.zmx";
        zmltest::write_text(bad, c.bytes);
        EXPECT_EQ(h.run(bad), c.error) << c.what;
        EXPECT_EQ(h.failure(), "no error") << c.what;  // nothing ran, so no place is told
    }
    EXPECT_EQ(h.run(h.dir / "missing.zmx"), zml::ERR_READ);
    EXPECT_EQ(h.run(zmx), 0);
    EXPECT_EQ(h.output, "42\n");
}

// A program whose checksum is right but whose code is not is refused by the checks
// of the code, whatever it holds.
TEST(ZmlFiles, CodeThatWouldRunAmokIsRefused) {
    zmltest::Harness h;
    fs::path zmx;
    ASSERT_EQ(h.compile("dim a(3) as long\nsub main\n   a(1) = 5\nend sub\n", zmx), 0);
    const std::string good = zmltest::read_text(zmx);
    zml::Program base;
    std::string why;
    ASSERT_EQ(zml::zmx_read(reinterpret_cast<const uint8_t*>(good.data()), good.size(), base, why), zml::ZMX_OK);
    struct Case {
        const char* what;
        void (*change)(zml::Program&);
    };
    const Case cases[] = {
        {"a store past the globals", [](zml::Program& p) { p.globals_size = 4; }},
        {"an unknown instruction", [](zml::Program& p) { p.code[p.procs[1].code_start] = 0xEE; }},
        {"a jump into the middle of an instruction",
         [](zml::Program& p) {
             p.code.insert(p.code.begin() + p.procs[1].code_start, {zml::OP_JMP, 0, 0, 0, 0});
             const uint32_t t = p.procs[1].code_start + 7;
             std::memcpy(&p.code[p.procs[1].code_start + 1], &t, 4);
         }},
        {"a pop of an empty stack", [](zml::Program& p) { p.code.insert(p.code.begin() + p.procs[1].code_start, zml::OP_POPN); }},
        {"a call of a procedure that is not there", [](zml::Program& p) { p.main_proc = 7; }},
        {"a variable outside its scope", [](zml::Program& p) { p.variables[0].count = 1000; }},
    };
    for (const Case& c : cases) {
        zml::Program p = base;
        c.change(p);
        const auto bytes = zml::zmx_write(p);
        zml::Program out;
        EXPECT_EQ(zml::zmx_read(bytes.data(), bytes.size(), out, why), zml::ZMX_DAMAGED) << c.what;
    }
}

namespace {
std::atomic<int> g_calls{0};
int32_t stop_after_fifty(int32_t code) {
    if (code != 0) return 0;
    return ++g_calls >= 50 ? ZML_STOPPED : 0;
}
}  // namespace

TEST(ZmlStopping, EndlessLoopsAreStoppedByTheCallbackAbortAndLimits) {
    const char* endless = "dim n as long\nsub main\n   while 1\n      n = n + 1\n   wend\nend sub\n";
    {
        zmltest::Harness h;
        ZmlSetCallback(h.engine, &stop_after_fifty, 100);
        g_calls = 0;
        EXPECT_EQ(h.compile_and_run(endless), ZML_STOPPED);
        EXPECT_EQ(g_calls.load(), 50);
    }
    {
        // Abort from another thread, as a person's Esc does.
        zmltest::Harness h;
        fs::path zmx;
        ASSERT_EQ(h.compile(endless, zmx), 0);
        ZmlCreateContext(h.engine, &h.context);
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ZmlAbort(h.context);
        });
        EXPECT_EQ(ZmlRun(h.context, zmx.string().c_str(), ""), ZML_STOPPED);
        stopper.join();
    }
    {
        zmltest::Harness h;
        ZmlSetLimits(h.engine, 1000, 0);
        EXPECT_EQ(h.compile_and_run(endless), zml::ERR_STEPS);
        EXPECT_EQ(h.failure(), "error 1004 in main line 3: Statement limit reached");
        // The time limit reads the driver's clock; here the real one.
        kr::clock_use_real(true);
        ZmlSetLimits(h.engine, 0, 30);
        EXPECT_EQ(h.compile_and_run(endless), zml::ERR_TIME);
        kr::clock_use_real(false);
    }
}

KR_ORDINAL_EXPORTS(zml);

// The host's interrupt check stays installed whatever the debugger's callback does: it
// is asked every N statements and stops the run with an error that names the place.
TEST(ZmlStopping, TheHostsInterruptCheckStopsARunWithAnError) {
    const char* endless = "dim n as long\nsub main\n   while 1\n      n = n + 1\n   wend\nend sub\n";
    struct Count {
        int asks = 0;
    } count;
    zmltest::Harness h;
    auto check = [](void* user) -> int32_t { return ++static_cast<Count*>(user)->asks >= 10 ? 1 : 0; };
    EXPECT_EQ(ZmlSetInterrupt(h.engine, check, &count, 0), zml::ERR_NOTHING);
    ASSERT_EQ(ZmlSetInterrupt(h.engine, check, &count, 50), 0);
    ZmlSetCallback(h.engine, &stop_after_fifty, 1000000);  // a debugger's, which would never stop it
    g_calls = 0;
    EXPECT_EQ(h.compile_and_run(endless), zml::ERR_INTERRUPTED);
    EXPECT_EQ(count.asks, 10);
    EXPECT_EQ(h.failure(), "error 1007 in main line 4: Run interrupted");
    ZmlSetCallback(h.engine, nullptr, 0);
    // A run that ends by itself is asked along the way and goes on while the check says so.
    count.asks = -1000000;
    EXPECT_EQ(h.compile_and_run("dim n as long\nsub main\n   for n = 1 to 1000\n   next\n   print n\nend sub\n"), 0);
    EXPECT_EQ(h.output, "1001\n");
    EXPECT_EQ(count.asks, -1000000 + 20);
    // Removed, it is asked no more.
    ASSERT_EQ(ZmlSetInterrupt(h.engine, nullptr, nullptr, 0), 0);
    ZmlSetLimits(h.engine, 5000, 0);
    EXPECT_EQ(h.compile_and_run(endless), zml::ERR_STEPS);
    EXPECT_EQ(count.asks, -1000000 + 20);
    // The entry is bound by ordinal like the others.
    bool found = false;
    for (const KrOrdinalExport* e = zml_ordinal_exports; e->ordinal != 0; ++e)
        found = found || (e->ordinal == ZML_ORD_SET_INTERRUPT && e->proc == reinterpret_cast<void*>(&ZmlSetInterrupt));
    EXPECT_TRUE(found);
}

// Numbers become text in full when they are whole (str$ and print alike), else in the
// fewest digits that read back as the same number.
TEST(ZmlNumbers, WholeNumbersAreShownInFull) {
    zmltest::Harness h;
    ASSERT_EQ(h.compile_and_run(R"(dim d as double, f as float
sub main
   d = 3628800
   print str$(d); " "; d; " "; str$(1e15); " "; str$(-2147483648.0); " "; str$(1e20)
   print str$(2.5); " "; str$(1234567.5); " "; str$(0.1); " "; str$(1 / 3); " "; str$(-0.0); " "; str$(1e21)
   f = 16777216
   print str$(f); " "; str$(1e300 * 1e300); " "; str$(-1e300 * 1e300)
end sub
)"), 0) << h.reports;
    EXPECT_EQ(h.output,
              "3628800 3628800 1000000000000000 -2147483648 100000000000000000000\n"
              "2.5 1234567.5 0.1 0.3333333333333333 0 1e+21\n"
              "16777216 Inf -Inf\n");
    EXPECT_EQ(zml::number_text(16777216.0f), "16777216");
    EXPECT_EQ(zml::number_text(0.1f), "0.1");
    EXPECT_EQ(zml::number_text(3628800.0f), "3628800");
}

namespace {
struct Debug {
    std::vector<std::string> events;
    std::string locals, globals;
    uint32_t module = 0;
};
Debug* g_debug = nullptr;
uint32_t g_debug_engine = 0;

std::string list(uint32_t context, int scope) {
    std::string out;
    ZmlVariables(context, scope, [](const char* n, const char* t, const char* v, void* u) {
        *static_cast<std::string*>(u) += std::string(n) + " " + t + " " + v + "; ";
    }, &out);
    return out;
}

int32_t debugger(int32_t code) {
    uint32_t context = 0;
    ZmlCurrentContext(&context);
    ZML_POSITION pos{};
    ZmlPosition(context, &pos, sizeof pos);
    g_debug->events.push_back(std::to_string(code) + "@" + std::to_string(pos.line));
    if (g_debug->events.size() == 1) {
        // Stopped at the first statement: set a breakpoint and continue at full speed.
        ZML_BREAKPOINT b{pos.module, 5, 0};
        EXPECT_EQ(ZmlBreakpoint(3, &b, sizeof b, 0), 0);
        ZmlSetCallback(g_debug_engine, &debugger, 1000000);
    } else if (code == ZML_BREAK) {
        g_debug->locals = list(context, 1);
        g_debug->globals = list(context, 0);
        ZmlBreakpoint(3, nullptr, 0, 1);
        ZmlSetCallback(g_debug_engine, &debugger, 1);  // one step
    } else {
        ZmlSetCallback(g_debug_engine, &debugger, 1000000);  // and on to the end
    }
    return 0;
}
}  // namespace

TEST(ZmlDebugging, BreakpointStepAndVariables) {
    zmltest::Harness h;
    Debug d;
    g_debug = &d;
    g_debug_engine = h.engine;
    ZmlSetCallback(h.engine, &debugger, 1);
    const int32_t r = h.compile_and_run(R"(dim g as long, pt as KRO_DD_POINT
sub work(n as long, name as string)
   dim k as long
   k = n * 2
   g = k + 1
end sub
sub main
   pt.y = 3
   work 5, "five"
   print g
end sub
)");
    ASSERT_EQ(r, 0) << h.reports;
    EXPECT_EQ(h.output, "11\n");
    // The first statement, the breakpoint, one step, and nothing after.
    ASSERT_EQ(d.events.size(), 3u);
    EXPECT_EQ(d.events[0], "0@8");
    EXPECT_EQ(d.events[1], "-1100@5");
    EXPECT_EQ(d.events[2], "0@6");
    EXPECT_EQ(d.locals, "n long 5; name string \"five\"; k long 10; ");
    EXPECT_EQ(d.globals, "g long 0; pt.x long 0; pt.y long 3; ");
    ZmlSetCallback(h.engine, nullptr, 0);
}

TEST(ZmlRuns, AMacroRunsAMacro) {
    Fixture h;
    fs::path inner, outer;
    ASSERT_EQ(h.compile("dim depth as long\nsub main\n   print \"inner runs\"\nend sub\n", inner, "inner.zml"), 0);
    ASSERT_EQ(h.compile("dim r as short\nsub main\n   print \"outer before\"\n   r = TRun(\"" + inner.string() +
                            "\")\n   print \"outer after \"; r\nend sub\n",
                        outer, "outer.zml"),
              0);
    EXPECT_EQ(h.run(outer), 0) << h.failure();
    EXPECT_EQ(h.output, "outer before\ninner runs\nouter after 0\n");
    // A macro that runs itself is stopped at the nesting limit, not by the stack.
    fs::path self = h.dir / "self.zmx";
    ASSERT_EQ(h.compile("dim r as short\nsub main\n   r = TRun(\"" + self.string() + "\")\n   print r\nend sub\n", self,
                        "self.zml"),
              0);
    h.output.clear();
    EXPECT_EQ(h.run(self), 0);
    EXPECT_EQ(h.output.substr(0, 5), "1015\n");
}

TEST(ZmlConstants, ARegisteredConstantMayBeRepeatedWithItsOwnValueOnly) {
    // The declaration file of the interface repeats the registered constants.
    Fixture h;
    fs::path zmx;
    EXPECT_EQ(h.compile("const KRO_TRUE = -993\nsub main\n   print KRO_TRUE\nend sub\n", zmx), 0) << h.reports;
    EXPECT_EQ(h.run(zmx), 0);
    EXPECT_EQ(h.output, "-993\n");
    EXPECT_NE(h.compile("const KRO_TRUE = 1\nsub main\nend sub\n", zmx), 0);
    EXPECT_EQ(h.reports, "t.zml:1:7: 'KRO_TRUE' is already declared\n");
}
