// The check of a program's code before it runs: a compiled file may come from
// anywhere, so nothing in it is trusted until every instruction has been looked at.
#include <cstring>
#include <vector>

#include "program.h"

namespace zml {

namespace {

// The copy goes through memcpy because an operand follows a one-byte opcode and may lie unaligned.
// The caller must already know that four bytes exist at this offset: decode asks need first, and
// place_of runs after decode has accepted the instruction.
uint32_t u32_at(const std::vector<uint8_t>& c, size_t at) {
    uint32_t v;
    std::memcpy(&v, c.data() + at, 4);
    return v;
}

// Numbers and strings a built-in takes and gives.
struct BuiltinEffect {
    uint8_t npop, spop, npush, spush;
};
// Rows are indexed by the built-in's code byte, so their order must follow the Builtin enum. The
// row {2, 1, 0, 1} takes two numbers and one text and gives one text, as mid$(s, start, n) does. A
// row that disagrees with execute makes the computed stack depths wrong.
constexpr BuiltinEffect kBuiltinEffects[BI_COUNT] = {
    {1, 0, 0, 1},  // chr$(n)
    {0, 1, 1, 0},  // asc(s)
    {0, 1, 1, 0},  // len(s)
    {1, 1, 0, 1},  // left$(s, n)
    {1, 1, 0, 1},  // right$(s, n)
    {1, 1, 0, 1},  // mid$(s, start)
    {2, 1, 0, 1},  // mid$(s, start, n)
    {0, 2, 1, 0},  // instr(s, t)
    {1, 2, 1, 0},  // instr(start, s, t)
    {1, 0, 0, 1},  // str$ of an integer
    {1, 0, 0, 1},  // str$ of a double
    {0, 1, 1, 0},  // val(s)
    {0, 1, 0, 1},  // ucase$
    {0, 1, 0, 1},  // lcase$
    {0, 1, 0, 1},  // trim$
    {0, 1, 0, 1},  // ltrim$
    {0, 1, 0, 1},  // rtrim$
    {1, 0, 0, 1},  // space$(n)
    {2, 0, 0, 1},  // string$(n, code)
    {1, 0, 0, 1},  // hex$(n)
    {1, 0, 1, 0},  // abs of an integer
    {1, 0, 1, 0},  // abs of a double
    {1, 0, 1, 0},  // int(d)
    {1, 0, 1, 0},  // sqr
    {1, 0, 1, 0},  // sin
    {1, 0, 1, 0},  // cos
    {1, 0, 1, 0},  // tan
    {1, 0, 1, 0},  // atn
};

// A depth of -1 marks an offset no path has reached yet; verify uses that to tell a first visit
// from a meeting of paths.
struct Depth {
    int32_t n = -1, s = -1;
};

}  // namespace

bool native_arg_supported(int32_t code);

// What one instruction does, as the verifier needs it. False when it is not an
// instruction of a well-formed program.
bool decode(const Program& p, size_t pc, size_t& length, int& npop, int& npush, int& spop, int& spush,
            int64_t& target, std::string& why) {
    const std::vector<uint8_t>& c = p.code;
    const uint8_t op = c[pc];
    // The effects start at zero, so each case sets just what differs. A target of -1 means the
    // instruction does not jump.
    npop = npush = spop = spush = 0;
    target = -1;
    // Checks that n bytes are left before operands are read, and records n as the length. Cases
    // that read operands must therefore call it first.
    auto need = [&](size_t n) {
        if (pc + n > c.size()) {
            why = "instruction cut short";
            return false;
        }
        length = n;
        return true;
    };
    if (op >= OP_COUNT) {
        why = "unknown instruction";
        return false;
    }
    switch (op) {
        case OP_LINE: return need(5);
        case OP_PUSHI: npush = 1; return need(5);
        case OP_PUSHD: npush = 1; return need(9);
        case OP_PUSHS:
            spush = 1;
            if (!need(5)) return false;
            // The index is checked here because execute uses it on the string table without
            // another test.
            if (u32_at(c, pc + 1) >= p.strings.size()) {
                why = "no such text";
                return false;
            }
            return true;
        case OP_POPN: npop = 1; return need(1);
        case OP_POPS: spop = 1; return need(1);
        case OP_LD_CHARS: case OP_ST_CHARS: case OP_ADDR: case OP_COPY: {
            // The form byte at offset 2 decides the full length, so three bytes are secured before
            // it is read. The plain form is opcode, scope, form, offset and size, 11 bytes; the
            // indexed form puts count and stride before the size, 19 bytes.
            if (!need(3)) return false;
            const bool indexed = c[pc + 2] != 0;
            if (!need(indexed ? 19 : 11)) return false;
            if (c[pc + 1] > SCOPE_LOCAL || c[pc + 2] > 1) {
                why = "bad place";
                return false;
            }
            if (indexed) npop = 1;
            if (op == OP_LD_CHARS) spush = 1;
            if (op == OP_ST_CHARS) spop = 1;
            if (op == OP_ADDR) npush = 1;
            // Added rather than set, because an indexed copy takes two numbers: the index and,
            // above it, the source address.
            if (op == OP_COPY) npop += 1;
            return true;
        }
        case OP_ADDI: case OP_SUBI: case OP_MULI: case OP_IDIV: case OP_MOD: case OP_AND: case OP_OR:
        case OP_XOR: case OP_EQI: case OP_NEI: case OP_LTI: case OP_LEI: case OP_GTI: case OP_GEI:
        case OP_ADDD: case OP_SUBD: case OP_MULD: case OP_DIVD: case OP_POWD: case OP_EQD: case OP_NED:
        case OP_LTD: case OP_LED: case OP_GTD: case OP_GED:
            npop = 2, npush = 1;
            return need(1);
        case OP_NEGI: case OP_NOT: case OP_NEGD: case OP_I2D: case OP_D2I:
            npop = 1, npush = 1;
            return need(1);
        case OP_I2D2: npop = 2, npush = 2; return need(1);
        case OP_EQS: case OP_NES: case OP_LTS: case OP_LES: case OP_GTS: case OP_GES:
            spop = 2, npush = 1;
            return need(1);
        case OP_CONCAT: spop = 2, spush = 1; return need(1);
        case OP_JMP: case OP_JZ: case OP_JNZ:
            if (!need(5)) return false;
            if (op != OP_JMP) npop = 1;
            // The target is an absolute offset in the code. Whether it stays in the procedure is
            // for verify to decide, since decode does not know the procedure's end.
            target = u32_at(c, pc + 1);
            return true;
        case OP_CALL: {
            if (!need(5)) return false;
            const uint32_t k = u32_at(c, pc + 1);
            // Procedure 0 is the module code that execute itself starts, so a call to it is
            // refused.
            if (k >= p.procs.size() || k == 0) {
                why = "no such procedure";
                return false;
            }
            const Procedure& callee = p.procs[k];
            // Numbers and texts live on separate stacks, so each parameter counts against the
            // stack of its type. A function taking one text and two numbers and giving a double
            // has spop 1, npop 2 and npush 1.
            for (const Param& a : callee.params) (a.vt == VT_STRING ? spop : npop) += 1;
            if (callee.is_function) (callee.result_vt == VT_STRING ? spush : npush) = 1;
            return true;
        }
        case OP_RET: return need(1);
        case OP_NATIVE: {
            if (!need(5)) return false;
            const uint32_t k = u32_at(c, pc + 1);
            if (k >= p.natives.size()) {
                why = "no such function";
                return false;
            }
            const Native& f = p.natives[k];
            // Entry 0 is the result, so 16 entries allow at most 15 arguments.
            if (f.types.empty() || f.types.size() > 16) {
                why = "bad function";
                return false;
            }
            for (size_t i = 1; i < f.types.size(); ++i) {
                const int32_t t = f.types[i];
                // Codes from kNativeRecord upward name a record by its distance from that base:
                // kNativeRecord + 2 needs at least three record types in the program.
                if (!native_arg_supported(t) ||
                    (t >= kNativeRecord && static_cast<size_t>(t - kNativeRecord) >= p.records.size())) {
                    why = "bad argument type";
                    return false;
                }
                // A text argument counts as both taken and given back, so the text stack has the
                // same depth after the call as before it. The other arguments are taken from the
                // number stack.
                if (t == 0x104 || t == 4) ++spop, ++spush;
                else ++npop;
            }
            // The four accepted result codes each leave one number; code 5 leaves nothing. Other
            // codes are refused, because the depth after the call would be unknown.
            if (f.types[0] == 0x80 || f.types[0] == 0x81 || f.types[0] == 0x82 || f.types[0] == 0x83) npush += 1;
            else if (f.types[0] != 5) {
                why = "bad result type";
                return false;
            }
            return true;
        }
        case OP_BUILTIN: {
            if (!need(2)) return false;
            if (c[pc + 1] >= BI_COUNT) {
                why = "no such built-in";
                return false;
            }
            const BuiltinEffect& e = kBuiltinEffects[c[pc + 1]];
            npop = e.npop, spop = e.spop, npush = e.npush, spush = e.spush;
            return true;
        }
        case OP_PRINT: spop = 1; return need(1);
        default: break;
    }
    // The scalar loads and stores.
    if (op >= OP_LDG_S16 && op <= OP_STLX_STR) {
        // The opcodes form a grid: two groups of 20 (plain, then indexed), each with four kinds of
        // five types. For k = 33 the form is indexed, the kind is (33 % 20) / 5 = 2, a global
        // store, and the type is 33 % 5 = 3, a number. Reordering the enum breaks this arithmetic
        // here and in place_of.
        const int k = op - OP_LDG_S16;
        const bool indexed = k >= 20;
        const int kind = (k % 20) / 5;  // 0 LDG 1 LDL 2 STG 3 STL
        const bool str = k % 5 == 4;
        // The plain form is an opcode and an offset; the indexed form adds the count and the
        // stride.
        if (!need(indexed ? 13 : 5)) return false;
        if (indexed) npop = 1;
        const bool load = kind < 2;
        if (str) (load ? spush : spop) += 1;
        else (load ? npush : npop) += 1;
        return true;
    }
    why = "unknown instruction";
    return false;
}

namespace {

// The range an instruction touches in its scope, for the bounds checks: [first, end).
bool place_of(const Program& p, size_t pc, uint8_t& scope, bool& strings, uint64_t& first, uint64_t& end) {
    // False means either that the instruction touches no variable or that its array shape is
    // unusable. verify tells the two apart by the opcode, so a new instruction that touches
    // variables must be added in both places.
    const std::vector<uint8_t>& c = p.code;
    const uint8_t op = c[pc];
    if (op >= OP_LDG_S16 && op <= OP_STLX_STR) {
        const int k = op - OP_LDG_S16;
        const int kind = (k % 20) / 5;
        const int type = k % 5;
        scope = (kind == 0 || kind == 2) ? SCOPE_GLOBAL : SCOPE_LOCAL;
        strings = type == 4;
        first = u32_at(c, pc + 1);
        // Texts are counted in slots, not bytes, so one text has size 1 and its array stride must
        // be 1 as well.
        const uint64_t size = strings ? 1 : vt_size(static_cast<uint8_t>(type));
        if (k >= 20) {
            // With first 8, count 10, stride 4 and size 4 the end is 8 + 9 * 4 + 4 = 48. The
            // 64-bit arithmetic cannot wrap, since the operands are 32 bits wide. execute then
            // only has to compare the index with the count.
            const uint64_t count = u32_at(c, pc + 5), stride = u32_at(c, pc + 9);
            if (count == 0 || (!strings && stride < size) || (strings && stride != 1)) return false;
            end = first + (count - 1) * stride + size;
        } else {
            end = first + size;
        }
        return true;
    }
    if (op == OP_LD_CHARS || op == OP_ST_CHARS || op == OP_ADDR || op == OP_COPY) {
        scope = c[pc + 1];
        strings = false;
        first = u32_at(c, pc + 3);
        const bool indexed = c[pc + 2] != 0;
        const uint64_t size = u32_at(c, pc + (indexed ? 15 : 7));
        // An empty place is refused, so first is always below end for what passes.
        if (size == 0) return false;
        if (indexed) {
            const uint64_t count = u32_at(c, pc + 7), stride = u32_at(c, pc + 11);
            if (count == 0) return false;
            end = first + (count - 1) * stride + size;
        } else {
            end = first + size;
        }
        return true;
    }
    return false;
}

}  // namespace

// Finds the procedure with the highest start at or before pc, whatever order the procedures are
// stored in; -1 means pc lies before all of them. With starts 0, 40 and 90, pc 60 gives the second
// one.
int proc_at(const Program& p, uint32_t pc) {
    int best = -1;
    for (size_t i = 0; i < p.procs.size(); ++i)
        if (p.procs[i].code_start <= pc && (best < 0 || p.procs[i].code_start >= p.procs[best].code_start))
            best = static_cast<int>(i);
    return best;
}

// Answers an empty text when the program passes, else the reason it was refused. It also fills
// max_numbers and max_strings of each procedure, which execute uses to size its stacks, so it has
// to succeed before a run.
std::string verify(Program& p) {
    if (p.procs.empty()) return "no module code";
    // A negative main_proc passes and means there is no main procedure; 0 is the module code and
    // cannot serve as one.
    if (p.main_proc >= static_cast<int32_t>(p.procs.size()) || p.main_proc == 0) return "bad main procedure";
    if (p.main_proc > 0 && !p.procs[p.main_proc].params.empty()) return "main takes no arguments";
    if (p.files.empty()) return "no source file";
    for (const RecordType& r : p.records)
        for (const Member& m : r.members)
            if (m.offset + static_cast<uint64_t>(m.size) > r.size ||
                m.record >= static_cast<int32_t>(p.records.size()))
                return "bad record type";
    // Every procedure's code runs from its start to the next procedure's start.
    std::vector<uint32_t> starts;
    for (const Procedure& pr : p.procs) {
        // Distinct starts inside the code give every procedure a range of at least one byte. Two
        // equal starts would make the end of a procedure ambiguous.
        if (pr.code_start >= p.code.size()) return "procedure outside the code";
        for (uint32_t s : starts)
            if (s == pr.code_start) return "procedures share code";
        starts.push_back(pr.code_start);
        if (pr.params.size() > 64) return "too many parameters";
        if (pr.locals_size > (1u << 24) || pr.string_slots > (1u << 20)) return "procedure too large";
        for (const Param& a : pr.params) {
            // For a text the offset is a slot number; for a number it is a byte offset whose full
            // width must fit in the locals. The sum is taken in 64 bits so that a huge offset
            // cannot wrap back into range.
            if (a.vt == VT_STRING ? a.offset >= pr.string_slots
                                  : (a.vt > VT_DOUBLE || a.offset + static_cast<uint64_t>(vt_size(a.vt)) > pr.locals_size))
                return "bad parameter";
        }
        if (pr.is_function && pr.result_vt > VT_STRING) return "bad result type";
    }
    if (p.globals_size > (1u << 26) || p.global_strings > (1u << 20)) return "module too large";
    if (p.code.size() > (1u << 28)) return "code too large";

    // One entry per code byte: the stack depth before the instruction there, whether an
    // instruction starts there, and whether the byte is an operand of one.
    std::vector<Depth> depth(p.code.size());
    std::vector<uint8_t> is_start(p.code.size(), 0), operand(p.code.size(), 0);
    for (size_t k = 0; k < p.procs.size(); ++k) {
        Procedure& pr = p.procs[k];
        // The end is the nearest higher start, or the end of the code for the last procedure.
        uint32_t end = static_cast<uint32_t>(p.code.size());
        for (const Procedure& o : p.procs)
            if (o.code_start > pr.code_start && o.code_start < end) end = o.code_start;
        // Follows each path from the procedure's entry. An offset is queued once, when its depth
        // is first set, so loops in the code come to an end.
        std::vector<size_t> work{pr.code_start};
        // Depths count from the procedure's own entry: its arguments have already been moved into
        // locals by OP_CALL, so it begins with nothing on either stack.
        depth[pr.code_start] = {0, 0};
        uint32_t max_n = 0, max_s = 0;
        while (!work.empty()) {
            const size_t pc = work.back();
            work.pop_back();
            size_t length = 0;
            int npop, npush, spop, spush;
            int64_t target;
            std::string why;
            if (!decode(p, pc, length, npop, npush, spop, spush, target, why)) return why;
            is_start[pc] = 1;
            if (pc + length > end) return "code runs past its procedure";
            for (size_t b = pc + 1; b < pc + length; ++b) operand[b] = 1;
            uint8_t scope;
            bool strings;
            uint64_t first, last;
            if (place_of(p, pc, scope, strings, first, last)) {
                const uint64_t limit = scope == SCOPE_GLOBAL ? (strings ? p.global_strings : p.globals_size)
                                                             : (strings ? pr.string_slots : pr.locals_size);
                if (last > limit || first >= last) return "place outside its variables";
            } else if (p.code[pc] >= OP_LDG_S16 && p.code[pc] <= OP_STLX_STR) {
                return "bad array";
            } else if (p.code[pc] == OP_LD_CHARS || p.code[pc] == OP_ST_CHARS || p.code[pc] == OP_ADDR ||
                       p.code[pc] == OP_COPY) {
                return "bad place";
            }
            Depth d = depth[pc];
            // Tested before the pops are applied, so a procedure cannot take values that belong to
            // its caller.
            if (d.n < npop || d.s < spop) return "stack used up";
            d.n += npush - npop;
            d.s += spush - spop;
            // For OP_ADDI at depth 2 the result is depth 1, and the peak is counted as 1 + 2 = 3,
            // which is more than the instruction uses.
            if (static_cast<uint32_t>(d.n) > max_n) max_n = d.n;
            if (static_cast<uint32_t>(d.s) > max_s) max_s = d.s;
            // Peak inside an instruction: its pushes before its pops are counted.
            if (static_cast<uint32_t>(d.n + npop) > max_n) max_n = d.n + npop;
            if (static_cast<uint32_t>(d.s + spop) > max_s) max_s = d.s + spop;
            if (d.n > 4096 || d.s > 4096) return "stack too deep";
            const uint8_t op = p.code[pc];
            if (op == OP_RET) {
                // A return must leave exactly the result, on the stack of its type, or nothing for
                // a plain procedure. The caller's depth was computed on that basis.
                const int want_n = pr.is_function && pr.result_vt != VT_STRING ? 1 : 0;
                const int want_s = pr.is_function && pr.result_vt == VT_STRING ? 1 : 0;
                if (d.n != want_n || d.s != want_s) return "unbalanced return";
                continue;
            }
            std::vector<size_t> next;
            if (target >= 0) {
                if (target < pr.code_start || target >= end) return "jump outside its procedure";
                next.push_back(static_cast<size_t>(target));
            }
            if (op != OP_JMP) {
                // Apart from a jump or a return, an instruction needs a successor in the same
                // procedure; otherwise control would run into the next one.
                if (pc + length >= end) return "code falls off its procedure";
                next.push_back(pc + length);
            }
            for (size_t n : next) {
                // The first arrival fixes the depth. A later arrival must bring the same one, so
                // the depth at an offset does not depend on the path; a loop that left one number
                // behind on each round is refused here.
                if (depth[n].n < 0) {
                    depth[n] = d;
                    work.push_back(n);
                } else if (depth[n].n != d.n || depth[n].s != d.s) {
                    return "stacks differ where paths meet";
                }
            }
        }
        // Two spare cells are added on top of the peak.
        pr.max_numbers = max_n + 2;
        pr.max_strings = max_s + 2;
    }
    // A jump must land on an instruction, not inside one.
    for (size_t pc = 0; pc < p.code.size(); ++pc)
        if (is_start[pc] && operand[pc]) return "jump into an instruction";
    return "";
}

}  // namespace zml
