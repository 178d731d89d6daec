// The interpreter: one loop over the bytecode of a verified program. Everything a run
// needs is in its context, so runs nest (a registered function may run a macro).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine.h"
#include "natives.h"
#include "kr/clock.h"

namespace zml {

namespace {

// The runs active on this thread, innermost last. execute pushes its context and pops it at the
// end, and the size is the nesting depth tested against kMaxRunDepth.
thread_local std::vector<Context*> t_running;

// The driver's clock: real under the window driver, virtual in headless runs.
uint64_t now_ms() { return kr::clock_ms(); }

// Operands are unaligned in the code, so this and the other readers copy bytes instead of casting
// the pointer.
inline uint32_t rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint16_t rd16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
template <typename T>
inline T ld(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Copies the bytes in, so that a record member at an odd offset can be written as well.
template <typename T>
inline void st(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Rounds to the nearest whole number, with halves going to the even one in the default rounding
// mode: 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and values from 9.2e18 outwards become the
// integer limits, because casting a double outside the range is undefined.
int64_t to_int(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(std::nearbyint(d));
}

// Works byte by byte; the cast to unsigned char is needed because toupper and tolower are
// undefined for negative values other than EOF.
std::string up(std::string s, bool upper) {
    for (char& c : s) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A string built-in's length argument: never below 0, never above the limit.
size_t clamp_len(int64_t n, size_t limit) { return n < 0 ? 0 : static_cast<size_t>(n) > limit ? limit : static_cast<size_t>(n); }

// The longest text that concatenation, space$ and string$ may build, 16777216 bytes; a longer one
// ends the run with ERR_NO_MEMORY.
constexpr size_t kMaxString = 16u << 20;

}  // namespace

std::string number_text(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-Inf" : "Inf";
    char b[48];
    if (d == 0) return "0";  // -0 too
    // Whole numbers below 1e21 are written without an exponent; the 21 digits and a sign fit in
    // the buffer.
    if (d == std::trunc(d) && std::fabs(d) < 1e21) {
        std::snprintf(b, sizeof b, "%.0f", d);
        return b;
    }
    // Tries growing precision until the text reads back as the same value, so 0.1 stays "0.1" and
    // a third needs 16 digits. Seventeen digits are enough for any double, so the last round
    // always succeeds.
    for (int prec = 6; prec <= 17; ++prec) {
        std::snprintf(b, sizeof b, "%.*g", prec, d);
        if (std::strtod(b, nullptr) == d) break;
    }
    return b;
}

// A float gets its own search because, widened to a double, 0.1f would print as
// 0.10000000149011612. The text has to read back as the same float, which at most 9 digits
// achieve.
std::string number_text(float f) {
    if (!std::isfinite(f) || (f == std::trunc(f) && std::fabs(f) < 1e21f)) return number_text(static_cast<double>(f));
    char b[48];
    for (int prec = 6; prec <= 9; ++prec) {
        std::snprintf(b, sizeof b, "%.*g", prec, static_cast<double>(f));
        if (std::strtof(b, nullptr) == f) break;
    }
    return b;
}

// The innermost run on the calling thread, or null when none is active there.
Context* current_context() { return t_running.empty() ? nullptr : t_running.back(); }

// The limits in these texts are literals, while execute tests kMaxCallDepth and kMaxRunDepth; a
// change to either constant must be carried over here.
const char* error_text(int32_t code) {
    switch (code) {
        case 0: return "No error";
        case ERR_STOPPED: return "Run stopped";
        case ERR_SUSPENDED: return "Macro suspended";
        case ERR_BREAK: return "Stopped at a breakpoint";
        case ERR_NO_MEMORY: return "Out of memory";
        case ERR_DIVIDE: return "Division by zero";
        case ERR_INDEX: return "Array index out of range";
        case ERR_DEPTH: return "Calls nested deeper than the limit of 256";
        case ERR_STEPS: return "Statement limit reached";
        case ERR_UNBOUND: return "Function not available";
        case ERR_TIME: return "Time limit reached";
        case ERR_INTERRUPTED: return "Run interrupted";
        case ERR_ROOM: return "Variable too small for the function's argument";
        case ERR_PROTOTYPE: return "Compiled for other function prototypes: compile the macro again";
        case ERR_READ: return "Cannot read the compiled macro";
        case ERR_NOT_ZMX: return "Not a compiled macro";
        case ERR_VERSION: return "Compiled by another version: compile the macro again";
        case ERR_DAMAGED: return "Compiled macro damaged";
        case ERR_CONTEXT: return "No such run";
        case ERR_NESTED: return "Macros nested deeper than the limit of 16";
        case ERR_NOTHING: return "Nothing to continue";
        case ERR_HANDLE: return "No such engine";
        default: return "Unknown error";
    }
}

namespace {

// The slow part of a statement's start: limits, abort, breakpoints and the callback.
// Answers 0 to go on, else the error that ends the run.
int32_t statement_check(Context& c, const std::vector<Breakpoint>& bps) {
    Engine& e = *c.engine;
    if (c.abort.load(std::memory_order_relaxed)) return ERR_STOPPED;
    // The current statement is already counted, so a limit of 10 lets ten statements run and stops
    // at the start of the eleventh. A limit of 0 means none.
    if (e.max_statements && c.statements > e.max_statements) return ERR_STEPS;
    if (e.max_millis && now_ms() - c.started_ms >= e.max_millis) return ERR_TIME;
    // interrupt_every must not be 0 while interrupt is set, as it is the divisor here and in
    // reset_countdown.
    if (e.interrupt && c.statements % static_cast<uint64_t>(e.interrupt_every) == 0 && e.interrupt(e.interrupt_user) != 0)
        return ERR_INTERRUPTED;
    int32_t code = -1;
    if (e.callback) {
        // Breakpoints carry a module and a line but no file, so they are matched only while the
        // run is in file 0.
        if (c.file == 0)
            for (const Breakpoint& b : bps)
                if (b.module == c.module && b.line == c.line) code = ERR_BREAK;
        if (code < 0 && e.frequency > 0 && c.statements % static_cast<uint64_t>(e.frequency) == 0) code = 0;
    }
    if (code >= 0 || code == ERR_BREAK) {
        if (e.callback(code) == ZML_STOPPED) return ERR_STOPPED;
        // The callback may itself have asked for the run to stop, so the flag is read again after
        // it returns.
        if (c.abort.load(std::memory_order_relaxed)) return ERR_STOPPED;
    }
    return 0;
}

}  // namespace

std::vector<Breakpoint>& breakpoint_table();

namespace {

// Sets how many statements may pass before the next statement_check, as the smallest distance to
// something that needs one. This keeps the usual statement start to a decrement and a test.
// statement_check tests its conditions again, so coming too early is harmless, while coming too
// late would miss an event.
void reset_countdown(Context& c) {
    Engine& e = *c.engine;
    int64_t n = 4096;  // abort and time are looked at this often anyway
    if (e.callback) {
        // With breakpoints set, every statement is checked. Otherwise the distance to the next
        // multiple of frequency counts: at frequency 100 and statement 250 it is 50, which leads
        // to statement 300.
        if (!breakpoint_table().empty()) n = 1;
        else if (e.frequency > 0) n = std::min<int64_t>(n, e.frequency - static_cast<int64_t>(c.statements % e.frequency));
    }
    if (e.interrupt)
        n = std::min<int64_t>(n, e.interrupt_every - static_cast<int64_t>(c.statements % e.interrupt_every));
    // The extra 1 reaches the first statement over the limit: with a limit of 10 and none run, the
    // countdown is 11. The inner min keeps the unsigned subtraction from wrapping once the limit
    // has been passed.
    if (e.max_statements) n = std::min<int64_t>(n, static_cast<int64_t>(e.max_statements - std::min(e.max_statements, c.statements)) + 1);
    if (n < 1) n = 1;
    c.countdown = n;
}

}  // namespace

int32_t execute(Context& c, std::shared_ptr<Program> program) {
    // The context shares ownership, so the program stays alive for the reference that the run
    // holds into it.
    c.program = std::move(program);
    return execute(c);
}

// Runs the context's program from the start of procedure 0 until that returns or a fault occurs.
// The program must have passed verify: the loop relies on its checks of stack depths, jump targets
// and variable ranges and does not repeat them. Answers 0 or the error, which is also left in the
// context.
int32_t execute(Context& c) {
    if (!c.program) return ERR_NOTHING;
    // Tested before the context is reset or pushed, so a refused run leaves the list of active
    // runs unchanged.
    if (t_running.size() >= static_cast<size_t>(kMaxRunDepth)) {
        // This run never starts: the fault is at the statement of the run that asked for it.
        const Context& asking = *t_running.back();
        c.error = ERR_NESTED;
        c.error_module = asking.module;
        c.error_proc = asking.frames.empty() ? 0 : asking.frames.back().proc;
        c.error_line = asking.line;
        return ERR_NESTED;
    }
    const Program& p = *c.program;
    c.error = 0;
    c.error_line = 0;
    c.error_proc = 0;
    c.error_module = c.module;
    // Every run begins anew: the abort flag, the counters, the variables and the frames of an
    // earlier run are cleared, so a stop requested before this line has no effect.
    c.abort.store(false);
    c.statements = 0;
    c.started_ms = now_ms();
    c.globals.assign(p.globals_size, 0);
    c.global_strings.assign(p.global_strings, std::string());
    c.locals.clear();
    c.local_strings.clear();
    c.frames.clear();
    // The stacks start with spare room, so shallow calls need no resize; OP_CALL grows them when
    // it has to.
    c.numbers.assign(256 + p.procs[0].max_numbers, Cell{});
    c.texts.assign(64 + p.procs[0].max_strings, std::string());
    reset_natives(c, p.natives.size());
    // The module code gets a frame too, so its return is recognised by the frame list becoming
    // empty.
    c.frames.push_back({0, 0, 0, 0});
    c.running = true;
    t_running.push_back(&c);
    // Comes after the statement count is zeroed, because the countdown is worked out from it.
    reset_countdown(c);
    const std::vector<Breakpoint>& bps = breakpoint_table();

    // The run works on raw pointers into the context's vectors. Whoever resizes one of these
    // vectors must set the pointers again, as OP_CALL and OP_NATIVE do.
    const uint8_t* const code = p.code.data();
    const uint8_t* ip = code + p.procs[0].code_start;
    Cell* nb = c.numbers.data();
    Cell* sp = nb;  // the next free number
    std::string* tb = c.texts.data();
    std::string* ss = tb;  // the next free string
    uint8_t* G = c.globals.data();
    std::string* GS = c.global_strings.data();
    uint8_t* L = nullptr;
    std::string* LS = nullptr;
    int32_t err = 0;

// Must be used before ip moves on, since the fault label takes the position of the failing
// instruction from it.
#define FAIL(e)     \
    do {            \
        err = (e);  \
        goto fault; \
    } while (0)

    for (;;) {
        switch (static_cast<Op>(*ip)) {
            case OP_LINE:
                c.line = rd16(ip + 1);
                c.file = rd16(ip + 3);
                ++c.statements;
                // c.pc is written only on the slow path, so that the callbacks can find the
                // current instruction; the countdown is then set afresh, even if the run is about
                // to end.
                if (--c.countdown <= 0) {
                    c.pc = static_cast<uint32_t>(ip - code);
                    const int32_t r = statement_check(c, bps);
                    reset_countdown(c);
                    if (r) FAIL(r);
                }
                ip += 5;
                break;
            // The operand is sign-extended from 32 to 64 bits, so FFFFFFFF becomes -1.
            case OP_PUSHI: sp->i = static_cast<int32_t>(rd32(ip + 1)); ++sp; ip += 5; break;
            case OP_PUSHD: sp->d = ld<double>(ip + 1); ++sp; ip += 9; break;
            case OP_PUSHS: *ss++ = p.strings[rd32(ip + 1)]; ip += 5; break;
            case OP_POPN: --sp; ++ip; break;
            // Popped texts are cleared so that their slots do not keep old contents.
            case OP_POPS: (--ss)->clear(); ++ip; break;

// Integers are widened to 64 bits on the stack and cut back to the variable's width when stored,
// so 70000 stored as 16 bits becomes 4464. Floats are widened to doubles in the same way. A text
// store swaps instead of copying, then clears the old value that lands in the stack slot.
#define SCALAR_OPS(SUFFIX, BASE, STRS)                                                                        \
    case OP_LD##SUFFIX##_S16: sp->i = ld<int16_t>(BASE + rd32(ip + 1)); ++sp; ip += 5; break;                  \
    case OP_LD##SUFFIX##_I32: sp->i = ld<int32_t>(BASE + rd32(ip + 1)); ++sp; ip += 5; break;                  \
    case OP_LD##SUFFIX##_F32: sp->d = ld<float>(BASE + rd32(ip + 1)); ++sp; ip += 5; break;                    \
    case OP_LD##SUFFIX##_F64: sp->d = ld<double>(BASE + rd32(ip + 1)); ++sp; ip += 5; break;                   \
    case OP_LD##SUFFIX##_STR: *ss++ = STRS[rd32(ip + 1)]; ip += 5; break;                                      \
    case OP_ST##SUFFIX##_S16: --sp; st<int16_t>(BASE + rd32(ip + 1), static_cast<int16_t>(sp->i)); ip += 5; break; \
    case OP_ST##SUFFIX##_I32: --sp; st<int32_t>(BASE + rd32(ip + 1), static_cast<int32_t>(sp->i)); ip += 5; break; \
    case OP_ST##SUFFIX##_F32: --sp; st<float>(BASE + rd32(ip + 1), static_cast<float>(sp->d)); ip += 5; break;  \
    case OP_ST##SUFFIX##_F64: --sp; st<double>(BASE + rd32(ip + 1), sp->d); ip += 5; break;                     \
    case OP_ST##SUFFIX##_STR: --ss; STRS[rd32(ip + 1)].swap(*ss); ss->clear(); ip += 5; break;
            SCALAR_OPS(G, G, GS)
            SCALAR_OPS(L, L, LS)
#undef SCALAR_OPS

// Indexed: the index under a stored value, on top for a load.
#define INDEX_AT(cell)                                                  \
    const int64_t ix = (cell).i;                                        \
    if (ix < 0 || ix >= static_cast<int64_t>(rd32(ip + 5))) FAIL(ERR_INDEX); \
    const uint32_t at = rd32(ip + 1) + static_cast<uint32_t>(ix) * rd32(ip + 9);
#define INDEXED_OPS(SUFFIX, BASE, STRS)                                                                              \
    case OP_LD##SUFFIX##X_S16: { INDEX_AT(sp[-1]) sp[-1].i = ld<int16_t>(BASE + at); ip += 13; break; }             \
    case OP_LD##SUFFIX##X_I32: { INDEX_AT(sp[-1]) sp[-1].i = ld<int32_t>(BASE + at); ip += 13; break; }             \
    case OP_LD##SUFFIX##X_F32: { INDEX_AT(sp[-1]) sp[-1].d = ld<float>(BASE + at); ip += 13; break; }               \
    case OP_LD##SUFFIX##X_F64: { INDEX_AT(sp[-1]) sp[-1].d = ld<double>(BASE + at); ip += 13; break; }              \
    case OP_LD##SUFFIX##X_STR: { INDEX_AT(sp[-1]) --sp; *ss++ = STRS[at]; ip += 13; break; }                        \
    case OP_ST##SUFFIX##X_S16: { INDEX_AT(sp[-2]) st<int16_t>(BASE + at, static_cast<int16_t>(sp[-1].i)); sp -= 2; ip += 13; break; } \
    case OP_ST##SUFFIX##X_I32: { INDEX_AT(sp[-2]) st<int32_t>(BASE + at, static_cast<int32_t>(sp[-1].i)); sp -= 2; ip += 13; break; } \
    case OP_ST##SUFFIX##X_F32: { INDEX_AT(sp[-2]) st<float>(BASE + at, static_cast<float>(sp[-1].d)); sp -= 2; ip += 13; break; }    \
    case OP_ST##SUFFIX##X_F64: { INDEX_AT(sp[-2]) st<double>(BASE + at, sp[-1].d); sp -= 2; ip += 13; break; }                        \
    case OP_ST##SUFFIX##X_STR: { INDEX_AT(sp[-1]) --sp; --ss; STRS[at].swap(*ss); ss->clear(); ip += 13; break; }
            INDEXED_OPS(G, G, GS)
            INDEXED_OPS(L, L, LS)
#undef INDEXED_OPS
#undef INDEX_AT

            case OP_LD_CHARS: case OP_ST_CHARS: case OP_ADDR: case OP_COPY: {
                const uint8_t op = *ip;
                const bool indexed = ip[2] != 0;
                uint8_t* base = ip[1] == SCOPE_GLOBAL ? G : L;
                uint32_t at = rd32(ip + 3);
                const uint32_t size = rd32(ip + (indexed ? 15 : 7));
                // The value comes off the stacks before the index under it.
                Cell source{};
                std::string text;
                // A copy has its address in the number cell above the index, while a text to store
                // is on the other stack. Taking the value first leaves the index on top of the
                // numbers in both cases.
                if (op == OP_COPY) source = *--sp;
                if (op == OP_ST_CHARS) text.swap(*--ss);
                if (indexed) {
                    const int64_t ix = (--sp)->i;
                    // The count sits at offset 7 and the stride at 11, as in place_of, whose bound
                    // holds only for indexes below the count. A negative index is caught before
                    // the conversion to unsigned.
                    if (ix < 0 || ix >= static_cast<int64_t>(rd32(ip + 7))) FAIL(ERR_INDEX);
                    at += static_cast<uint32_t>(ix) * rd32(ip + 11);
                }
                uint8_t* place = base + at;
                switch (op) {
                    // The text ends at the first zero byte, or at the field's full size when there
                    // is none, so a completely filled field is read without a terminator.
                    case OP_LD_CHARS: *ss++ = std::string(reinterpret_cast<char*>(place), strnlen(reinterpret_cast<char*>(place), size)); break;
                    case OP_ST_CHARS:
                        // Zeroing first removes the tail of a longer earlier value. "abc" in an
                        // 8-byte field is followed by five zeros; a 10-byte text is cut to 8 and
                        // has no terminator.
                        std::memset(place, 0, size);
                        std::memcpy(place, text.data(), std::min<size_t>(text.size(), size));
                        break;
                    case OP_ADDR: sp->i = reinterpret_cast<intptr_t>(place); ++sp; break;
                    case OP_COPY: {
                        // The source is an address the code pushed: it must be a variable
                        // of the run with room for the whole copy.
                        const void* from = reinterpret_cast<const void*>(static_cast<intptr_t>(source.i));
                        // The room is what remains from the address onward, negative included as a
                        // refusal. The verifier does not follow values, so a number that is not
                        // such an address can only be recognised here.
                        const int64_t room = address_room(c, from);
                        if (room < 0 || static_cast<uint64_t>(room) < size) FAIL(ERR_ROOM);
                        // memmove, because source and destination may overlap within the same
                        // variable.
                        std::memmove(place, from, size);
                        break;
                    }
                }
                ip += indexed ? 19 : 11;
                break;
            }

            // Sums, differences and products go through unsigned arithmetic, so overflow wraps
            // around instead of being undefined.
            case OP_ADDI: --sp; sp[-1].i = static_cast<int64_t>(static_cast<uint64_t>(sp[-1].i) + static_cast<uint64_t>(sp->i)); ++ip; break;
            case OP_SUBI: --sp; sp[-1].i = static_cast<int64_t>(static_cast<uint64_t>(sp[-1].i) - static_cast<uint64_t>(sp->i)); ++ip; break;
            case OP_MULI: --sp; sp[-1].i = static_cast<int64_t>(static_cast<uint64_t>(sp[-1].i) * static_cast<uint64_t>(sp->i)); ++ip; break;
            case OP_IDIV:
            case OP_MOD: {
                --sp;
                if (sp->i == 0) FAIL(ERR_DIVIDE);
                // Dividing the smallest integer by -1 overflows and can trap, so -1 is handled
                // apart: the quotient is a wrapping negation and the remainder 0. Otherwise C++
                // division applies, rounding toward zero: -7 and 2 give -3 with remainder -1.
                if (sp->i == -1) sp[-1].i = *ip == OP_IDIV ? static_cast<int64_t>(0 - static_cast<uint64_t>(sp[-1].i)) : 0;
                else sp[-1].i = *ip == OP_IDIV ? sp[-1].i / sp->i : sp[-1].i % sp->i;
                ++ip;
                break;
            }
            case OP_NEGI: sp[-1].i = static_cast<int64_t>(0 - static_cast<uint64_t>(sp[-1].i)); ++ip; break;
            case OP_AND: --sp; sp[-1].i &= sp->i; ++ip; break;
            case OP_OR: --sp; sp[-1].i |= sp->i; ++ip; break;
            case OP_XOR: --sp; sp[-1].i ^= sp->i; ++ip; break;
            case OP_NOT: sp[-1].i = ~sp[-1].i; ++ip; break;
            // Truth is -1, all bits set, so that the bitwise OP_NOT, OP_AND and OP_OR also work as
            // logical operators: ~-1 is 0.
            case OP_EQI: --sp; sp[-1].i = sp[-1].i == sp->i ? -1 : 0; ++ip; break;
            case OP_NEI: --sp; sp[-1].i = sp[-1].i != sp->i ? -1 : 0; ++ip; break;
            case OP_LTI: --sp; sp[-1].i = sp[-1].i < sp->i ? -1 : 0; ++ip; break;
            case OP_LEI: --sp; sp[-1].i = sp[-1].i <= sp->i ? -1 : 0; ++ip; break;
            case OP_GTI: --sp; sp[-1].i = sp[-1].i > sp->i ? -1 : 0; ++ip; break;
            case OP_GEI: --sp; sp[-1].i = sp[-1].i >= sp->i ? -1 : 0; ++ip; break;
            case OP_ADDD: --sp; sp[-1].d += sp->d; ++ip; break;
            case OP_SUBD: --sp; sp[-1].d -= sp->d; ++ip; break;
            case OP_MULD: --sp; sp[-1].d *= sp->d; ++ip; break;
            // Both 0 and -0 compare equal to 0 and end the run, rather than giving an infinity.
            case OP_DIVD: --sp; if (sp->d == 0) FAIL(ERR_DIVIDE); sp[-1].d /= sp->d; ++ip; break;
            case OP_POWD: --sp; sp[-1].d = std::pow(sp[-1].d, sp->d); ++ip; break;
            case OP_NEGD: sp[-1].d = -sp[-1].d; ++ip; break;
            // The cell changes from a double to an integer here. Comparisons with NaN give 0,
            // except for OP_NED, which gives -1.
            case OP_EQD: --sp; sp[-1].i = sp[-1].d == sp->d ? -1 : 0; ++ip; break;
            case OP_NED: --sp; sp[-1].i = sp[-1].d != sp->d ? -1 : 0; ++ip; break;
            case OP_LTD: --sp; sp[-1].i = sp[-1].d < sp->d ? -1 : 0; ++ip; break;
            case OP_LED: --sp; sp[-1].i = sp[-1].d <= sp->d ? -1 : 0; ++ip; break;
            case OP_GTD: --sp; sp[-1].i = sp[-1].d > sp->d ? -1 : 0; ++ip; break;
            case OP_GED: --sp; sp[-1].i = sp[-1].d >= sp->d ? -1 : 0; ++ip; break;
            case OP_EQS: case OP_NES: case OP_LTS: case OP_LES: case OP_GTS: case OP_GES: {
                // The left operand is the lower one. The order is by unsigned byte value, so "B"
                // comes before "a", and a text comes before a longer one that begins with it.
                ss -= 2;
                const int r = ss[0].compare(ss[1]);
                bool v = false;
                switch (*ip) {
                    case OP_EQS: v = r == 0; break;
                    case OP_NES: v = r != 0; break;
                    case OP_LTS: v = r < 0; break;
                    case OP_LES: v = r <= 0; break;
                    case OP_GTS: v = r > 0; break;
                    default: v = r >= 0; break;
                }
                ss[0].clear();
                ss[1].clear();
                sp->i = v ? -1 : 0;
                ++sp;
                ++ip;
                break;
            }
            case OP_CONCAT:
                --ss;
                // Checked before the texts are joined, so an oversized result is never allocated.
                if (ss[-1].size() + ss->size() > kMaxString) FAIL(ERR_NO_MEMORY);
                ss[-1] += *ss;
                ss->clear();
                ++ip;
                break;
            case OP_I2D: sp[-1].d = static_cast<double>(sp[-1].i); ++ip; break;
            case OP_D2I: sp[-1].i = to_int(sp[-1].d); ++ip; break;
            // Converts the number under the top one, for an integer left operand whose right
            // operand is already a double: 3 and 2.5 become 3.0 and 2.5.
            case OP_I2D2: sp[-2].d = static_cast<double>(sp[-2].i); ++ip; break;
            case OP_JMP: ip = code + rd32(ip + 1); break;
            case OP_JZ: --sp; ip = sp->i == 0 ? code + rd32(ip + 1) : ip + 5; break;
            case OP_JNZ: --sp; ip = sp->i != 0 ? code + rd32(ip + 1) : ip + 5; break;
            case OP_CALL: {
                const uint32_t k = rd32(ip + 1);
                const Procedure& callee = p.procs[k];
                // The module's frame is counted in the size but is not a call, so kMaxCallDepth
                // calls may be open at once.
                if (c.frames.size() > static_cast<size_t>(kMaxCallDepth)) FAIL(ERR_DEPTH);
                // Room on the stacks for the callee.
                const size_t nused = static_cast<size_t>(sp - nb), sused = static_cast<size_t>(ss - tb);
                // Growing may move the cells, so the used count is kept and both pointers are
                // rebuilt from it. With 258 cells, 250 in use and a callee needing 10, 250 + 10 +
                // 8 is over 258, so the stack grows to 526.
                if (nused + callee.max_numbers + 8 > c.numbers.size()) {
                    c.numbers.resize(c.numbers.size() * 2 + callee.max_numbers);
                    nb = c.numbers.data();
                    sp = nb + nused;
                }
                if (sused + callee.max_strings + 8 > c.texts.size()) {
                    c.texts.resize(c.texts.size() * 2 + callee.max_strings);
                    tb = c.texts.data();
                    ss = tb + sused;
                }
                // This reference goes into c.frames, so it must not be used after the push_back
                // below.
                const Frame& caller = c.frames.back();
                const Procedure& cp = p.procs[caller.proc];
                Frame f{static_cast<int32_t>(k), static_cast<uint32_t>(ip + 5 - code),
                        // each frame starts on 8 bytes, so its numbers stay aligned
                        (caller.locals + (caller.proc == 0 ? 0 : cp.locals_size) + 7u) & ~7u,
                        caller.strings + (caller.proc == 0 ? 0 : cp.string_slots)};
                // The frames share one block for numbers and one for texts, laid end to end. If
                // the caller's locals start at 16 and take 13 bytes, the callee's start at 32.
                // Resizing may move the blocks, so L and LS are set afterwards.
                if (f.locals + callee.locals_size > c.locals.size()) c.locals.resize((f.locals + callee.locals_size) * 2);
                if (f.strings + callee.string_slots > c.local_strings.size())
                    c.local_strings.resize((f.strings + callee.string_slots) * 2);
                L = c.locals.data() + f.locals;
                LS = c.local_strings.data() + f.strings;
                // The space may hold values of an earlier call that has returned, so numbers are
                // zeroed and texts cleared before the arguments go in.
                if (callee.locals_size > 0) std::memset(L, 0, callee.locals_size);
                for (uint32_t s = 0; s < callee.string_slots; ++s) LS[s].clear();
                // Arguments were pushed from left to right, so the last one is on top of its stack
                // and the parameters are filled backwards.
                for (size_t a = callee.params.size(); a-- > 0;) {
                    const Param& pa = callee.params[a];
                    switch (pa.vt) {
                        case VT_SHORT: st<int16_t>(L + pa.offset, static_cast<int16_t>((--sp)->i)); break;
                        case VT_LONG: st<int32_t>(L + pa.offset, static_cast<int32_t>((--sp)->i)); break;
                        case VT_FLOAT: st<float>(L + pa.offset, static_cast<float>((--sp)->d)); break;
                        case VT_DOUBLE: st<double>(L + pa.offset, (--sp)->d); break;
                        default: LS[pa.offset].swap(*--ss); ss->clear(); break;
                    }
                }
                c.frames.push_back(f);
                ip = code + callee.code_start;
                break;
            }
            case OP_RET: {
                // Copied before the pop, because the return position is still needed. A function's
                // result needs no handling: it is already on top of its stack, where the caller
                // expects it.
                const Frame f = c.frames.back();
                c.frames.pop_back();
                if (c.frames.empty()) goto done;
                const Frame& back = c.frames.back();
                L = c.locals.data() + back.locals;
                LS = c.local_strings.data() + back.strings;
                ip = code + f.return_pc;
                break;
            }
            case OP_NATIVE: {
                const uint32_t k = rd32(ip + 1);
                // Recorded before the call, so that the context shows the calling instruction
                // while the function runs.
                c.pc = static_cast<uint32_t>(ip - code);
                const int32_t r = call_native(c, k, sp, ss);
                // A macro run inside the call may have moved nothing of ours, but the
                // locals of this context are reread to be safe.
                nb = c.numbers.data();
                tb = c.texts.data();
                G = c.globals.data();
                GS = c.global_strings.data();
                // With one frame left the module code is running, and the bases are the starts of
                // the blocks. The pointers are refreshed before the result is tested, since the
                // cleanup after a fault uses tb.
                L = c.locals.data() + (c.frames.size() > 1 ? c.frames.back().locals : 0);
                LS = c.local_strings.data() + (c.frames.size() > 1 ? c.frames.back().strings : 0);
                if (r) FAIL(r);
                ip += 5;
                break;
            }
            case OP_BUILTIN: {
                switch (static_cast<Builtin>(ip[1])) {
                    // Just the low byte is kept: 321 gives the same character as 65.
                    case BI_CHR: *ss++ = std::string(1, static_cast<char>((--sp)->i)); break;
                    // An empty text gives 0. Through unsigned char the result lies between 0 and
                    // 255, not below zero for high bytes.
                    case BI_ASC: --ss; sp->i = ss->empty() ? 0 : static_cast<unsigned char>((*ss)[0]); ++sp; ss->clear(); break;
                    case BI_LEN: --ss; sp->i = static_cast<int64_t>(ss->size()); ++sp; ss->clear(); break;
                    // The length is clamped to the text, so resize can shorten it but never pad
                    // it.
                    case BI_LEFT: { const size_t n = clamp_len((--sp)->i, ss[-1].size()); ss[-1].resize(n); break; }
                    case BI_RIGHT: {
                        // For "hello" and 2 the copy starts at 5 - 2 = 3 and gives "lo"; a length
                        // past the text gives the whole of it.
                        const size_t n = clamp_len((--sp)->i, ss[-1].size());
                        ss[-1] = ss[-1].substr(ss[-1].size() - n);
                        break;
                    }
                    case BI_MID2: case BI_MID3: {
                        int64_t n = INT64_MAX;
                        // The length was pushed last and is popped first; without one, INT64_MAX
                        // is clamped to the rest of the text.
                        if (ip[1] == BI_MID3) n = (--sp)->i;
                        const int64_t start = (--sp)->i;
                        std::string& s = ss[-1];
                        // Positions count from 1: "hello" from 2 for 3 gives "ell". A start below
                        // 1 or past the end, or a negative length, gives an empty text instead of
                        // an error.
                        if (start < 1 || n < 0 || static_cast<uint64_t>(start) > s.size()) s.clear();
                        else s = s.substr(static_cast<size_t>(start - 1), clamp_len(n, s.size()));
                        break;
                    }
                    case BI_INSTR2: case BI_INSTR3: {
                        int64_t start = 1;
                        ss -= 2;
                        if (ip[1] == BI_INSTR3) start = (--sp)->i;
                        int64_t r = 0;
                        // A start just past the end is allowed, where an empty search text is
                        // still found. For "banana", "an" and start 3 the search begins at offset
                        // 2, finds offset 3 and gives 4; 0 means not found.
                        if (start >= 1 && static_cast<uint64_t>(start) <= ss[0].size() + 1) {
                            const size_t at = ss[0].find(ss[1], static_cast<size_t>(start - 1));
                            r = at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1;
                        }
                        ss[0].clear();
                        ss[1].clear();
                        sp->i = r;
                        ++sp;
                        break;
                    }
                    case BI_STRI: *ss++ = std::to_string((--sp)->i); break;
                    case BI_STRD: *ss++ = number_text((--sp)->d); break;
                    // Reads the number at the front and ignores what follows: "12abc" gives 12,
                    // and a text without a number gives 0.
                    case BI_VAL: --ss; sp->d = std::strtod(ss->c_str(), nullptr); ++sp; ss->clear(); break;
                    case BI_UCASE: ss[-1] = up(ss[-1], true); break;
                    case BI_LCASE: ss[-1] = up(ss[-1], false); break;
                    case BI_TRIM: case BI_LTRIM: case BI_RTRIM: {
                        std::string& s = ss[-1];
                        // When the text is blank throughout, find_last_not_of gives npos and
                        // adding 1 wraps to 0, so everything is erased. Spaces and tabs are what
                        // counts as blank.
                        if (ip[1] != BI_LTRIM) s.erase(s.find_last_not_of(" \t") + 1);
                        // For a text with nothing but blanks the search gives npos, which min
                        // turns into the full size.
                        if (ip[1] != BI_RTRIM) s.erase(0, std::min(s.size(), s.find_first_not_of(" \t")));
                        break;
                    }
                    case BI_SPACE: {
                        const int64_t n = (--sp)->i;
                        // Too large a count is an error, while a negative one becomes 0 through
                        // clamp_len and gives an empty text.
                        if (n > static_cast<int64_t>(kMaxString)) FAIL(ERR_NO_MEMORY);
                        *ss++ = std::string(clamp_len(n, kMaxString), ' ');
                        break;
                    }
                    case BI_STRING: {
                        // The character code is on top and the count under it.
                        const int64_t ch = (--sp)->i;
                        const int64_t n = (--sp)->i;
                        if (n > static_cast<int64_t>(kMaxString)) FAIL(ERR_NO_MEMORY);
                        *ss++ = std::string(clamp_len(n, kMaxString), static_cast<char>(ch));
                        break;
                    }
                    case BI_HEX: {
                        char b[20];
                        // Only the low 32 bits are shown: 255 gives "FF" and -1 gives "FFFFFFFF".
                        std::snprintf(b, sizeof b, "%X", static_cast<uint32_t>((--sp)->i));
                        *ss++ = b;
                        break;
                    }
                    // The negation wraps, so the smallest integer stays as it is.
                    case BI_ABSI: sp[-1].i = sp[-1].i < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(sp[-1].i)) : sp[-1].i; break;
                    case BI_ABSD: sp[-1].d = std::fabs(sp[-1].d); break;
                    // Rounds down, so -1.5 gives -2, unlike OP_D2I, which rounds to the nearest.
                    case BI_INT: sp[-1].d = std::floor(sp[-1].d); break;
                    // A negative argument gives NaN and does not stop the run.
                    case BI_SQR: sp[-1].d = std::sqrt(sp[-1].d); break;
                    case BI_SIN: sp[-1].d = std::sin(sp[-1].d); break;
                    case BI_COS: sp[-1].d = std::cos(sp[-1].d); break;
                    case BI_TAN: sp[-1].d = std::tan(sp[-1].d); break;
                    case BI_ATN: sp[-1].d = std::atan(sp[-1].d); break;
                    case BI_COUNT: break;
                }
                ip += 2;
                break;
            }
            case OP_PRINT:
                --ss;
                // The text is cleared right after the call, so the receiver must copy what it
                // wants to keep.
                if (c.engine->output) c.engine->output(ss->c_str(), c.engine->output_user);
                ss->clear();
                ++ip;
                break;
            default: FAIL(ERR_DAMAGED);  // the verifier lets no other byte through
        }
    }
#undef FAIL

// Reached only through FAIL. The procedure has to be read from the frames before the cleanup
// empties them, and control then runs on into done.
fault:
    c.error = err;
    c.error_line = c.line;
    c.error_proc = c.frames.empty() ? 0 : c.frames.back().proc;
    c.pc = static_cast<uint32_t>(ip - code);
done:
    // What the stacks still hold is dropped.
    for (std::string* s = tb; s < ss; ++s) s->clear();
    // A normal end arrives here directly with err still 0. The pop takes this run off the list,
    // making the run that asked for it the current one again.
    c.frames.clear();
    c.running = false;
    t_running.pop_back();
    if (err == ERR_STOPPED) return ERR_STOPPED;
    return err;
}

}  // namespace zml
