// A recursive-descent parser that writes bytecode as it goes. Statements are line
// based; after a fault the rest of the line is skipped and compiling goes on, so one
// compile reports every fault it can.
#include "compiler.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

namespace zml {

// The codes accepted here are those call_native can compile an argument for, so a code added to
// one needs a case in the other. Record codes form the half-open range that starts at
// kNativeRecord; native_types() puts them there by adding a record's index to that base.
bool native_arg_supported(int32_t code) {
    switch (code) {
        case 0x180: case 0x181: case 0x182: case 0x183:  // numbers by value
        case 0x80: case 0x81: case 0x82: case 0x83:      // addresses of numeric variables
        case 0x104: case 4: case 13:                     // texts, string variables, records
            return true;
        default:  // a record of one registered type
            return code >= kNativeRecord && code < kNativeRecord + kMaxRecords;
    }
}

std::string format_diagnostic(const Diagnostic& d, const std::vector<std::string>& files) {
    std::string name = d.file < files.size() ? files[d.file] : "?";
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name + ":" + std::to_string(d.line) + ":" + std::to_string(d.col) + ": " +
           (d.warning ? "warning: " : "") + d.text;
}

namespace {

// The kinds a compiled expression can leave on the run-time stacks: integers and doubles share the
// number stack, strings have their own. E_NONE stands for a call that leaves nothing.
enum Et { E_INT, E_DBL, E_STR, E_NONE };

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* et_name(Et t) { return t == E_INT ? "an integer" : t == E_DBL ? "a number" : t == E_STR ? "a string" : "nothing"; }

// Storage types narrow to three value kinds. Everything that is not one of the four number types
// ends up as E_STR, records included, so callers must turn records away first, as load() does.
Et et_of_vt(uint8_t vt) {
    return vt == VT_SHORT || vt == VT_LONG ? E_INT : vt == VT_FLOAT || vt == VT_DOUBLE ? E_DBL : E_STR;
}

// It carries no data because the message is recorded by error_at() before the throw. The handlers
// in run(), procedure() and block() answer it with sync(), which moves on to the next line.
struct Fault {};  // thrown to abandon the statement being compiled

// A place that can be read, written or passed by address.
struct Place {
    uint8_t scope = SCOPE_GLOBAL;
    uint8_t vt = VT_LONG;
    int32_t record = -1;
    uint32_t offset = 0;
    bool indexed = false;
    // A count of 0 means a plain variable. An array dimensioned with bound 0 has count 1, so it
    // still counts as an array and needs an index.
    uint32_t count = 0, stride = 0;
    uint32_t size = 0;       // bytes (numbers, records, character arrays)
    bool whole_array = false;  // an array named without an index
    // The records that begin where this member does ("object1.sid" begins object1): a
    // function taking such a record is given it, as recorded macros pass their objects.
    std::vector<int32_t> heads;
};

// First filled by prescan(), so calls can be checked before the definition is reached, then
// replaced by procedure() when the body is compiled.
struct Signature {
    std::string name;
    bool is_function = false;
    uint8_t result_vt = VT_LONG;
    std::vector<uint8_t> params;
    // Stays -1 until procedure() gives the body a number. Afterwards it is the position in both
    // p_.procs and codes_, and a value that is already set is how a second definition is noticed.
    int index = -1;
    size_t at = 0;  // the token where it was first declared
};

// The exits are operand positions of forward jumps that leave the loop. They are patched together
// once the closing word has been compiled and the address behind the loop is known.
struct Loop {
    bool is_for;
    std::vector<size_t> exits;
};

// Each procedure is compiled into its own buffer with jump targets counted from the buffer's
// start. Only link() knows where a buffer lands in the final block, and it needs the jumps list to
// find the operands to shift.
struct Code {
    std::vector<uint8_t> bytes;
    std::vector<size_t> jumps;  // operand positions of jumps inside this procedure
};

// Turns the token list into a Program in one forward pass, after prescan() has gathered the
// signatures. Statement methods drive the expression methods, which emit code while they parse and
// return the kind of value left on the stack. Names resolve through maps keyed in upper case, and
// code goes to the buffer chosen by cur_. Forward jumps are patched within a procedure, call
// numbers by finish_calls(), and absolute addresses last by link(). An instance serves one run(),
// since its tables are not reset.
class Compiler {
public:
    Compiler(const Registry& reg, std::vector<Token> toks, CompileResult& r)
        : reg_(reg), t_(std::move(toks)), r_(r), p_(r.program) {}

    // The order matters. Types must be mapped before prescan(), because signatures may name them,
    // and module code must hold index 0 before a procedure is added. finish_calls() has to come
    // before link(), which copies the buffers and shifts their jumps.
    void run() {
        map_types();
        index_registry();
        prescan();
        // Procedure 0: the module's own statements.
        p_.procs.push_back({"(module)", 0, 0, {}, 0, 0, 0, 0, 0});
        // codes_ and p_.procs grow in step, so one index serves both. An entry added to only one
        // of them would send code to the wrong procedure.
        codes_.emplace_back();
        cur_ = 0;
        while (peek().kind != T_END) {
            if (failed_) break;
            try {
                module_line();
            } catch (const Fault&) {
                sync();
            }
        }
        // The module's statements end by running main.
        cur_ = 0;
        auto it = procs_.find("MAIN");
        // Index 0 is the module itself and -1 means declared but not defined, so only a positive
        // index is a body that can be called. The body is already numbered here, so the call gets
        // its operand directly and needs no pending entry.
        if (it != procs_.end() && it->second.index > 0) {
            if (!it->second.params.empty()) error_at(t_.back(), "main takes no arguments");
            p_.main_proc = it->second.index;
            emit(OP_CALL);
            emit32(static_cast<uint32_t>(it->second.index));
            // A result nobody uses is dropped from the stack it lies on, strings from one and
            // numbers from the other, so the module ends with its stacks as they were.
            if (it->second.is_function) emit(it->second.result_vt == VT_STRING ? OP_POPS : OP_POPN);
        }
        emit(OP_RET);
        if (failed_) return;
        for (auto& [key, sig] : procs_)
            if (sig.index < 0) error_at(t_[sig.at], "'" + sig.name + "' is declared but never defined");
        finish_calls();
        link();
    }

private:
    // The registry is held by reference and the name indexes store pointers to its entries, so it
    // has to outlive the compiler and stay unchanged during the run.
    const Registry& reg_;
    // The tokens do not change after construction. That is why methods may keep a reference from
    // peek() across calls to next().
    std::vector<Token> t_;
    size_t i_ = 0;
    CompileResult& r_;
    Program& p_;
    std::vector<Code> codes_;
    int cur_ = 0;  // the procedure being compiled
    std::map<std::string, int> types_;      // record type names to record indexes
    std::map<int32_t, int> type_ids_;       // registry type ids to record indexes
    std::map<std::string, Signature> procs_;
    // Globals, locals, constants and procedures are all keyed by the upper-case name, which makes
    // names case-insensitive. Looking one up with unconverted text would miss it.
    std::map<std::string, int> globals_;
    std::map<std::string, int> locals_;
    std::map<std::string, int> natives_;
    // The token is kept because it holds the value, with the sign already folded in by
    // const_statement().
    std::map<std::string, std::pair<Et, Token>> consts_;
    std::vector<Loop> loops_;
    std::vector<size_t> returns_;  // jumps to the end of the procedure
    // Index in p_.variables of the current function's result, or -1 in a sub and in module code.
    // Reading or assigning the function's own name goes through it.
    int result_var_ = -1;
    // Numbers the hidden loop variables. It is not reset between procedures, so their "#0", "#1"
    // names do not meet in a table.
    int hidden_ = 0;
    bool failed_ = false;  // an error is reported: the rest is not compiled
    // Expressions and blocks are compiled by recursion, so these depths bound how much of the
    // compiler's own call stack a source text can use.
    int expr_depth_ = 0, block_depth_ = 0;

    // One level of nesting, held while the level is compiled; a level past the limit is
    // an error at `at`.
    struct Nest {
        int& depth;
        Nest(Compiler& c, int& d, const Token& at, const char* what) : depth(d) {
            if (++depth > kMaxNesting) {
                // The constructor is about to throw, and a constructor that throws gets no
                // destructor call, so the count must be taken back by hand.
                --depth;
                c.fail_at(at, std::string(what) + " nested deeper than the limit of " + std::to_string(kMaxNesting));
            }
        }
        ~Nest() { --depth; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
    };

    // ---- tokens -------------------------------------------------------------
    const Token& peek(size_t k = 0) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
    // The position never moves past the last token, so reading on at the end returns that token
    // again. This and peek() need a token list with at least one entry.
    const Token& next() {
        const Token& t = t_[i_];
        if (i_ + 1 < t_.size()) ++i_;
        return t;
    }
    // The word must be given in upper case. Comparing lengths first avoids building an upper-case
    // copy for most tokens that cannot match.
    bool is_word(const Token& t, const char* w) const {
        return t.kind == T_NAME && t.text.size() == std::strlen(w) && upper(t.text) == w;
    }
    bool is_op(const Token& t, const char* o) const { return t.kind == T_OP && t.text == o; }
    bool accept_word(const char* w) {
        if (!is_word(peek(), w)) return false;
        next();
        return true;
    }
    bool accept_op(const char* o) {
        if (!is_op(peek(), o)) return false;
        next();
        return true;
    }
    void expect_op(const char* o) {
        if (!accept_op(o)) fail(std::string("'") + o + "' expected");
    }
    void expect_word(const char* w) {
        if (!accept_word(w)) fail(std::string("'") + w + "' expected");
    }
    // ELSE counts as an end so that a print or return in a one-line if stops before it: in "if a
    // then return else x = 1" the return sees no value.
    bool at_line_end() const {
        return peek().kind == T_EOL || peek().kind == T_END || is_op(peek(), ":") || is_word(peek(), "ELSE");
    }
    // The end of the file is accepted but not consumed, which lets the callers' loops still see
    // it. ELSE is not accepted here; the one-line if has to take it before the line is closed.
    void end_statement() {
        if (peek().kind == T_EOL) {
            next();
            return;
        }
        if (peek().kind == T_END) return;
        if (accept_op(":")) return;
        fail("end of statement expected, found " + describe(peek()));
    }
    std::string describe(const Token& t) const {
        switch (t.kind) {
            case T_END: return "the end of the file";
            case T_EOL: return "the end of the line";
            case T_TEXT: return "a text";
            case T_INT: case T_REAL: return "'" + t.text + "'";
            default: return "'" + t.text + "'";
        }
    }
    // A ':' does not stop the skipping, so other statements on the faulty line are passed over
    // too. The line end is consumed, and the next read starts on a fresh line.
    void sync() {
        while (peek().kind != T_EOL && peek().kind != T_END) next();
        if (peek().kind == T_EOL) next();
    }

    // ---- faults -------------------------------------------------------------
    // Only the first error is kept: later ones are mostly that one seen again.
    void error_at(const Token& t, const std::string& text) {
        if (failed_) return;
        r_.diagnostics.push_back({t.file, t.line, t.col, text, false});
        failed_ = true;
    }
    // It throws even when error_at() drops the text because an error is already recorded. The
    // calling code relies on not continuing from a token it could not use.
    [[noreturn]] void fail(const std::string& text) {
        error_at(peek(), text);
        throw Fault{};
    }
    [[noreturn]] void fail_at(const Token& t, const std::string& text) {
        error_at(t, text);
        throw Fault{};
    }

    // ---- code ---------------------------------------------------------------
    Code& code() { return codes_[cur_]; }
    size_t here() { return code().bytes.size(); }
    void emit(uint8_t b) { code().bytes.push_back(b); }
    void emit16(uint16_t v) {
        emit(v & 0xff);
        emit(v >> 8);
    }
    // Multi-byte operands are written low byte first, whatever the machine. For example, 300
    // (0x12C) becomes the bytes 2C 01 00 00.
    void emit32(uint32_t v) {
        for (int k = 0; k < 4; ++k) emit(static_cast<uint8_t>(v >> (8 * k)));
    }
    void emitd(double d) {
        // The bit pattern is copied rather than the value converted, so the double reaches the
        // code unchanged.
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int k = 0; k < 8; ++k) emit(static_cast<uint8_t>(v >> (8 * k)));
    }
    // Returns the position of the operand, not of the opcode, which is what patch() wants.
    // Backward jumps pass their target at once; forward jumps leave 0 there until patched. Either
    // way the position is listed for link().
    size_t emit_jump(uint8_t op, size_t target = 0) {
        emit(op);
        const size_t at = here();
        code().jumps.push_back(at);
        emit32(static_cast<uint32_t>(target));
        return at;
    }
    // Points an earlier forward jump at the next byte to be emitted. It must be called while the
    // jump's own procedure is current, because both positions are counted in that buffer.
    void patch(size_t at) { patch_to(at, here()); }
    void patch_to(size_t at, size_t target) {
        for (int k = 0; k < 4; ++k) code().bytes[at + k] = static_cast<uint8_t>(target >> (8 * k));
    }
    void line(const Token& t) {
        emit(OP_LINE);
        // The operand has 16 bits, so later lines are all marked as 65535 instead of wrapping
        // round to small numbers.
        emit16(static_cast<uint16_t>(std::min<uint32_t>(t.line, 65535)));
        emit16(t.file);
    }
    void push_text(const std::string& s) {
        // Equal texts share one entry in the string table, found by a plain search. When the
        // search runs to the end, k is already the index the new entry will get.
        uint32_t k = 0;
        for (; k < p_.strings.size(); ++k)
            if (p_.strings[k] == s) break;
        if (k == p_.strings.size()) p_.strings.push_back(s);
        emit(OP_PUSHS);
        emit32(k);
    }
    void push_int(int64_t v) {
        // OP_PUSHI carries four bytes, so a value outside the 32-bit range is pushed as a double
        // and turned back into an integer at run time.
        if (v >= INT32_MIN && v <= INT32_MAX) {
            emit(OP_PUSHI);
            emit32(static_cast<uint32_t>(static_cast<int32_t>(v)));
        } else {
            emit(OP_PUSHD);
            emitd(static_cast<double>(v));
            emit(OP_D2I);
        }
    }

    // Joins the procedures' code into one block and makes their jumps absolute.
    void link() {
        p_.code.clear();
        for (size_t k = 0; k < codes_.size(); ++k) {
            const uint32_t base = static_cast<uint32_t>(p_.code.size());
            Code& c = codes_[k];
            // Targets shift by the place where the buffer lands: if it starts at 40, a jump to 12
            // becomes a jump to 52. Call operands hold procedure numbers, not addresses, and must
            // stay out of this list. The memcpy reads in the machine's own byte order and so
            // matches emit32() on a little-endian machine.
            for (size_t at : c.jumps) {
                uint32_t v;
                std::memcpy(&v, c.bytes.data() + at, 4);
                v += base;
                std::memcpy(c.bytes.data() + at, &v, 4);
            }
            p_.procs[k].code_start = base;
            p_.code.insert(p_.code.end(), c.bytes.begin(), c.bytes.end());
        }
    }

    // ---- types --------------------------------------------------------------
    // The registered record types, laid out packed in member order.
    void map_types() {
        for (const TypeDef& t : reg_.types) {
            RecordType rt;
            rt.name = t.name;
            uint32_t at = 0;
            bool ok = true;
            for (const ZML_MEMBER& m : t.members) {
                Member mm;
                // strnlen bounds the read, since a name that fills the whole field has no
                // terminating zero.
                mm.name = std::string(m.name, strnlen(m.name, sizeof m.name));
                mm.offset = at;
                mm.record = -1;
                switch (m.type) {
                    case 0x80: mm.vt = VT_SHORT, mm.size = 2; break;
                    case 0x81: mm.vt = VT_LONG, mm.size = 4; break;
                    case 0x82: mm.vt = VT_FLOAT, mm.size = 4; break;
                    case 0x83: mm.vt = VT_DOUBLE, mm.size = 8; break;
                    // A dimension of zero or less still takes one byte, so the member never has
                    // size 0.
                    case ZML_CHARS: mm.vt = VT_CHARS, mm.size = m.dim > 0 ? static_cast<uint32_t>(m.dim) : 1; break;
                    default: {
                        auto it = type_ids_.find(m.type);
                        if (it == type_ids_.end()) {
                            ok = false;  // a member of a type the engine was never told of
                            mm.vt = VT_RECORD, mm.size = 0;
                        } else {
                            mm.vt = VT_RECORD, mm.record = it->second, mm.size = p_.records[it->second].size;
                        }
                    }
                }
                if (!ok) break;
                at += mm.size;
                rt.members.push_back(std::move(mm));
            }
            rt.size = at;
            if (!ok) continue;  // such a type cannot be laid out and is left unknown
            // The index is taken only after the whole layout has succeeded, so skipped types leave
            // no gaps in p_.records. A later type with the same name replaces the earlier one in
            // the name map.
            const int index = static_cast<int>(p_.records.size());
            p_.records.push_back(std::move(rt));
            types_[upper(t.name)] = index;
            type_ids_[t.id] = index;
        }
    }

    // A type after "as": a storage type and, for a record, its index.
    bool parse_type(uint8_t& vt, int32_t& record, uint32_t& size) {
        const Token& t = peek();
        if (t.kind != T_NAME) return false;
        const std::string u = upper(t.text);
        record = -1;
        // INTEGER is the short type here, the same as SHORT. Whole numbers of the wider kind are
        // declared LONG.
        if (u == "SHORT" || u == "INTEGER") vt = VT_SHORT;
        else if (u == "LONG") vt = VT_LONG;
        else if (u == "FLOAT" || u == "SINGLE") vt = VT_FLOAT;
        else if (u == "DOUBLE") vt = VT_DOUBLE;
        else if (u == "STRING") vt = VT_STRING;
        else {
            auto it = types_.find(u);
            if (it == types_.end()) return false;
            vt = VT_RECORD;
            record = it->second;
        }
        next();
        // A string counts as 1 because strings are measured in slots of their own area, not in
        // bytes.
        size = vt == VT_RECORD ? p_.records[record].size : vt == VT_STRING ? 1 : vt_size(vt);
        return true;
    }
    void expect_type(uint8_t& vt, int32_t& record, uint32_t& size) {
        if (peek().kind != T_NAME) fail("type expected");
        if (!parse_type(vt, record, size)) fail("unknown type '" + peek().text + "'");
    }

    // The signatures of every sub and function, so calls may come before them.
    void prescan() {
        bool line_start = true;
        for (size_t k = 0; k < t_.size(); ++k) {
            const Token& t = t_[k];
            if (t.kind == T_EOL || is_op(t, ":")) {
                line_start = true;
                continue;
            }
            if (line_start && (is_word(t, "SUB") || is_word(t, "FUNCTION") || is_word(t, "DECLARE"))) {
                if (k > 0 && is_word(t_[k - 1], "END")) {
                    line_start = false;
                    continue;
                }
                const size_t save = i_;
                i_ = k;
                try {
                    Signature s = signature(true);
                    s.at = k;
                    auto it = procs_.find(upper(s.name));
                    // The first signature of a name is kept, be it a declare or a definition.
                    // Calls are checked against it until procedure() stores the signature of the
                    // definition.
                    if (it == procs_.end()) procs_[upper(s.name)] = s;
                } catch (const Fault&) {
                }
                i_ = save;
            }
            line_start = false;
        }
        // Faults found here are found again, in place, by the real pass.
        r_.diagnostics.clear();
    }

    // Reads the head of a declare, sub or function and stops behind it, leaving the line end to
    // the caller. It touches neither variables nor code, which is why prescan(), module_line() and
    // procedure() can all use it on the same tokens.
    Signature signature(bool quiet) {
        (void)quiet;
        accept_word("DECLARE");
        Signature s;
        if (accept_word("FUNCTION")) s.is_function = true;
        else expect_word("SUB");
        const Token& name = peek();
        if (name.kind != T_NAME) fail("name expected");
        s.name = name.text;
        next();
        if (s.is_function) {
            // The suffix of the name gives the result type, and without one the result is a long.
            // An "as" clause read further down overrides either.
            const char last = s.name.back();
            if (last == '$') s.result_vt = VT_STRING;
            else if (last == '%') s.result_vt = VT_SHORT;
            else if (last == '!') s.result_vt = VT_FLOAT;
            else if (last == '#') s.result_vt = VT_DOUBLE;
        }
        if (accept_op("(")) {
            if (!accept_op(")")) {
                do {
                    // BYVAL is read and has no effect on the signature.
                    accept_word("BYVAL");
                    if (peek().kind != T_NAME) fail("parameter name expected");
                    next();
                    // A parameter without "as" is a long; a suffix on its name is not looked at.
                    uint8_t vt = VT_LONG;
                    int32_t rec;
                    uint32_t size;
                    if (accept_word("AS")) {
                        expect_type(vt, rec, size);
                        if (vt == VT_RECORD) fail("records cannot be parameters: use a global variable");
                    }
                    s.params.push_back(vt);
                } while (accept_op(","));
                expect_op(")");
            }
        }
        // Only a function may have a result type. After a sub the "as" stays unread, and the
        // caller's end_statement() refuses it.
        if (s.is_function && accept_word("AS")) {
            int32_t rec;
            uint32_t size;
            uint8_t vt;
            expect_type(vt, rec, size);
            if (vt == VT_RECORD) fail("a function cannot return a record");
            s.result_vt = vt;
        }
        return s;
    }

    // ---- variables ----------------------------------------------------------
    bool local_scope() const { return cur_ != 0; }

    // Reserves storage for a name in the current scope and returns its index in p_.variables.
    // Numbers and records take bytes, strings take slots, and each scope has a separate counter
    // for the two. The index stays valid, since variables are only appended; references into the
    // vector do not.
    int declare(const Token& at, const std::string& name, uint8_t vt, int32_t record, uint32_t count) {
        auto& table = local_scope() ? locals_ : globals_;
        const std::string key = upper(name);
        if (table.count(key)) fail_at(at, "'" + name + "' is already declared");
        // Hidden variables start with '#' and skip the clash checks, having no name of the program
        // to clash with.
        if (name[0] != '#') {
            // Inside a function its own name is allowed, because procedure() declares the result
            // variable under it.
            if (procs_.count(key) && !(local_scope() && key == upper(p_.procs[cur_].name)))
                fail_at(at, "'" + name + "' is the name of a sub or function");
            if (consts_.count(key) || find_constant(key)) fail_at(at, "'" + name + "' is the name of a constant");
        }
        Variable v;
        v.name = name;
        v.scope = local_scope() ? SCOPE_LOCAL : SCOPE_GLOBAL;
        v.vt = vt;
        v.record = record;
        v.proc = local_scope() ? cur_ : -1;
        v.count = count;
        const uint64_t elem = vt == VT_RECORD ? p_.records[record].size : vt == VT_STRING ? 1 : vt_size(vt);
        v.elem_size = static_cast<uint32_t>(elem);
        // The product is formed in 64 bits, so a large array of large records cannot wrap round
        // and slip under the limit checked below.
        const uint64_t total = elem * (count ? count : 1);
        uint32_t& used = vt == VT_STRING ? (local_scope() ? p_.procs[cur_].string_slots : p_.global_strings)
                                         : (local_scope() ? p_.procs[cur_].locals_size : p_.globals_size);
        // Numbers sit at offsets of their own size, so the address a registered function
        // gets for a variable is aligned for its type.
        if (vt != VT_STRING && vt != VT_RECORD && (elem == 2 || elem == 4 || elem == 8))
            used = static_cast<uint32_t>((used + elem - 1) / elem * elem);
        if (used + total > (1u << 24)) fail_at(at, "too much data: '" + name + "' does not fit");
        v.offset = used;
        used += static_cast<uint32_t>(total);
        const int index = static_cast<int>(p_.variables.size());
        p_.variables.push_back(std::move(v));
        table[key] = index;
        return index;
    }

    // The variable lands in the scope being compiled, so a loop in a procedure keeps its limit
    // among that procedure's locals.
    int hidden(uint8_t vt) { return declare(peek(), "#" + std::to_string(hidden_++), vt, -1, 0); }

    // The registered names, upper case; a name defined twice means its last definition.
    std::unordered_map<std::string, const ConstantDef*> constant_index_;
    std::unordered_map<std::string, const FunctionDef*> function_index_;
    void index_registry() {
        for (const ConstantDef& c : reg_.constants) constant_index_[upper(c.name)] = &c;
        for (const FunctionDef& f : reg_.functions) function_index_[upper(f.name)] = &f;
    }

    // The value is copied out bytewise, so its address needs no alignment. A short is widened with
    // its sign, so the bytes FF FF give -1 and not 65535. A missing value counts as 0.
    static int32_t registered_value(const ConstantDef& c) {
        int32_t v = 0;
        if (c.value) {
            if (c.type == ZML_SHORT) {
                int16_t s;
                std::memcpy(&s, c.value, 2);
                v = s;
            } else {
                std::memcpy(&v, c.value, 4);
            }
        }
        return v;
    }

    const ConstantDef* find_constant(const std::string& key) const {
        auto it = constant_index_.find(key);
        return it == constant_index_.end() ? nullptr : it->second;
    }

    // Locals come first, so a local hides a global of the same name. Module code looks only at the
    // globals. The key must already be in upper case.
    int find_variable(const std::string& key) const {
        if (local_scope()) {
            auto it = locals_.find(key);
            if (it != locals_.end()) return it->second;
        }
        auto it = globals_.find(key);
        return it == globals_.end() ? -1 : it->second;
    }

    // Returns a copy of the variable's data, which stays usable when later declarations make
    // p_.variables grow.
    Place place_of(int var) {
        // A function whose declaration failed has no result variable.
        if (var < 0 || static_cast<size_t>(var) >= p_.variables.size()) fail("no such variable here");
        const Variable& v = p_.variables[var];
        Place pl;
        pl.scope = v.scope;
        pl.vt = v.vt;
        pl.record = v.record;
        pl.offset = v.offset;
        pl.size = v.elem_size;
        pl.count = v.count;
        pl.stride = v.elem_size;
        return pl;
    }

    // The rest of a place after its variable's name: an index, then members.
    Place place_rest(int var, const Token& name) {
        Place pl = place_of(var);
        if (pl.count) {
            if (accept_op("(")) {
                const Token& at = peek();
                expr_as(E_INT, at);
                expect_op(")");
                pl.indexed = true;
            } else {
                // No error yet, since a registered function may take an array whole. Callers that
                // need one element test this flag.
                pl.whole_array = true;
            }
        } else if (is_op(peek(), "(")) {
            fail("'" + name.text + "' is not an array");
        }
        while (accept_op(".")) {
            if (pl.vt != VT_RECORD) fail("'.' after something that is not a record");
            if (pl.whole_array) fail("array '" + name.text + "' needs an index");
            const Token& m = peek();
            if (m.kind != T_NAME) fail("member name expected");
            next();
            const RecordType& rt = p_.records[pl.record];
            const Member* found = nullptr;
            // The search does not stop at the first match, so of two members with the same name
            // the last is taken.
            for (const Member& mm : rt.members)
                if (upper(mm.name) == upper(m.text)) found = &mm;
            if (!found) fail_at(m, "'" + m.text + "' is not a member of " + rt.name);
            // At offset 0 the member's address is also the address of the record around it, so
            // that record is remembered. One step to a later member breaks this and empties the
            // list.
            if (found->offset == 0) pl.heads.push_back(pl.record);
            else pl.heads.clear();
            pl.offset += found->offset;
            pl.vt = found->vt;
            pl.record = found->record;
            pl.size = found->size;
        }
        return pl;
    }

    // The operands are the scope, the indexed flag, the offset, then count and stride for an
    // indexed place only, and the size. That makes 11 bytes for a plain place and 19 for an
    // indexed one. Whatever reads the code must follow the same layout.
    void emit_place(uint8_t op, const Place& pl) {
        emit(op);
        emit(pl.scope);
        emit(pl.indexed ? 1 : 0);
        emit32(pl.offset);
        if (pl.indexed) {
            emit32(pl.count);
            emit32(pl.stride);
        }
        emit32(pl.size);
    }

    void emit_scalar(bool load, const Place& pl) {
        const int type = pl.vt;  // VT_SHORT..VT_STRING line up with the opcode order
        int kind = load ? (pl.scope == SCOPE_GLOBAL ? 0 : 1) : (pl.scope == SCOPE_GLOBAL ? 2 : 3);
        // Opcodes come in groups of five types, in the order global load, local load, global
        // store, local store, with the indexed forms 20 further on. An indexed local load thus
        // starts at 20 + 1 * 5 = 25 above the base. Character arrays and records have no opcode
        // here and must be handled by the caller.
        emit(static_cast<uint8_t>(OP_LDG_S16 + (pl.indexed ? 20 : 0) + kind * 5 + type));
        emit32(pl.offset);
        if (pl.indexed) {
            emit32(pl.count);
            emit32(pl.vt == VT_STRING ? 1 : pl.stride);
        }
    }

    // Compiles the read of a place and tells which kind of value it leaves. Character arrays come
    // out as strings through an instruction of their own.
    Et load(const Place& pl, const Token& at) {
        if (pl.whole_array) fail_at(at, "an array needs an index here");
        if (pl.vt == VT_RECORD) fail_at(at, "a record cannot be used as a value");
        if (pl.vt == VT_CHARS) {
            emit_place(OP_LD_CHARS, pl);
            return E_STR;
        }
        emit_scalar(true, pl);
        return et_of_vt(pl.vt);
    }

    // Converts only the value on top of the stack, so it has to run before anything else is
    // pushed. Numbers go either way; a string never becomes a number or the reverse.
    void convert(Et from, Et to, const Token& at) {
        if (from == to) return;
        if (from == E_INT && to == E_DBL) emit(OP_I2D);
        else if (from == E_DBL && to == E_INT) emit(OP_D2I);
        else fail_at(at, std::string("type mismatch: ") + et_name(to) + " expected, found " + et_name(from));
    }

    // Stores the value on the stack (already of the place's kind) into the place.
    void store(const Place& pl) {
        if (pl.vt == VT_CHARS) emit_place(OP_ST_CHARS, pl);
        else emit_scalar(false, pl);
    }

    Et want_of(const Place& pl) { return pl.vt == VT_CHARS ? E_STR : et_of_vt(pl.vt); }

    // ---- expressions --------------------------------------------------------
    Et expr_as(Et want, const Token& at) {
        Et t = expr();
        convert(t, want, at);
        return want;
    }

    // The way into the precedence chain: or/xor, and, not, comparison, add, multiply, sign, power,
    // value. Brackets, indexes and arguments come back through here, so each of them costs one
    // nesting level.
    Et expr() {
        const Nest level(*this, expr_depth_, peek(), "expression");
        return expr_or();
    }

    Et to_int(Et t, const Token& at) {
        if (t == E_DBL) emit(OP_D2I);
        else if (t != E_INT) fail_at(at, std::string("type mismatch: a number expected, found ") + et_name(t));
        return E_INT;
    }

    Et expr_or() {
        Et l = expr_and();
        for (;;) {
            const Token op = peek();
            uint8_t code;
            if (is_word(op, "OR")) code = OP_OR;
            else if (is_word(op, "XOR")) code = OP_XOR;
            else return l;
            next();
            // The left operand is made whole before the right one is compiled. Afterwards it would
            // lie under the right operand, where OP_D2I cannot reach it.
            to_int(l, op);
            to_int(expr_and(), op);
            emit(code);
            l = E_INT;
        }
    }

    Et expr_and() {
        Et l = expr_not();
        while (is_word(peek(), "AND")) {
            const Token op = next();
            to_int(l, op);
            to_int(expr_not(), op);
            emit(OP_AND);
            l = E_INT;
        }
        return l;
    }

    Et expr_not() {
        if (is_word(peek(), "NOT")) {
            const Token op = next();
            // NOT calls itself without passing through expr(), so it holds a nesting level of its
            // own. The same is done for signs and for '^'. As NOT stands above comparison in the
            // chain, "not a = b" means "not (a = b)".
            const Nest level(*this, expr_depth_, op, "expression");
            to_int(expr_not(), op);
            emit(OP_NOT);
            return E_INT;
        }
        return expr_cmp();
    }

    Et expr_cmp() {
        Et l = expr_add();
        // The position in this table is added to the first opcode of each comparison group, so the
        // order here and the order of the opcodes must stay the same.
        static const char* const ops[] = {"=", "<>", "<", "<=", ">", ">="};
        for (;;) {
            const Token op = peek();
            int k = -1;
            for (int j = 0; j < 6; ++j)
                if (is_op(op, ops[j])) k = j;
            if (k < 0) return l;
            next();
            Et r = expr_add();
            if (l == E_STR || r == E_STR) {
                if (l != r) fail_at(op, "type mismatch: a string compared with a number");
                emit(static_cast<uint8_t>(OP_EQS + k));
            } else if (l == E_DBL || r == E_DBL) {
                // OP_I2D2 widens the value under the top and OP_I2D the top itself. In "1 < 2.5"
                // the integer 1 lies below the double, so only the first is emitted.
                if (l == E_INT) emit(OP_I2D2);
                if (r == E_INT) emit(OP_I2D);
                emit(static_cast<uint8_t>(OP_EQD + k));
            } else {
                emit(static_cast<uint8_t>(OP_EQI + k));
            }
            // A comparison yields an integer whatever it compared, so in "a < b < c" the outcome
            // of the first test is compared with c.
            l = E_INT;
        }
    }

    // Brings two numeric operands to one kind.
    Et numeric_pair(Et l, Et r, const Token& op) {
        if (l == E_STR || r == E_STR || l == E_NONE || r == E_NONE)
            fail_at(op, "type mismatch: '" + op.text + "' needs numbers");
        if (l == E_INT && r == E_INT) return E_INT;
        if (l == E_INT) emit(OP_I2D2);
        if (r == E_INT) emit(OP_I2D);
        return E_DBL;
    }

    Et expr_add() {
        Et l = expr_mul();
        for (;;) {
            const Token op = peek();
            if (!is_op(op, "+") && !is_op(op, "-") && !is_op(op, "&")) return l;
            next();
            Et r = expr_mul();
            // '&' joins strings only, and '+' joins when either side is a string. In both cases
            // the other side must be a string too, so a number needs str$() first.
            if (is_op(op, "&") || (is_op(op, "+") && (l == E_STR || r == E_STR))) {
                if (l != E_STR || r != E_STR) fail_at(op, "type mismatch: a string joined with a number");
                emit(OP_CONCAT);
                l = E_STR;
                continue;
            }
            const Et k = numeric_pair(l, r, op);
            emit(is_op(op, "+") ? (k == E_INT ? OP_ADDI : OP_ADDD) : (k == E_INT ? OP_SUBI : OP_SUBD));
            l = k;
        }
    }

    Et expr_mul() {
        Et l = expr_unary();
        for (;;) {
            const Token op = peek();
            if (is_op(op, "*")) {
                next();
                const Et k = numeric_pair(l, expr_unary(), op);
                emit(k == E_INT ? OP_MULI : OP_MULD);
                l = k;
            } else if (is_op(op, "/")) {
                next();
                Et r = expr_unary();
                numeric_pair(l, r, op);
                // Division always works on doubles, so 7 / 2 gives 3.5. numeric_pair() leaves two
                // integers alone, so both are widened here.
                if (l == E_INT && r == E_INT) {
                    emit(OP_I2D2);
                    emit(OP_I2D);
                }
                emit(OP_DIVD);
                l = E_DBL;
            } else if (is_op(op, "\\") || is_word(op, "MOD")) {
                next();
                to_int(l, op);
                to_int(expr_unary(), op);
                emit(is_op(op, "\\") ? OP_IDIV : OP_MOD);
                l = E_INT;
            } else {
                return l;
            }
        }
    }

    Et expr_unary() {
        if (is_op(peek(), "-")) {
            const Token op = next();
            // A minus before a whole number becomes part of the literal, so -2147483648 fits
            // OP_PUSHI although 2147483648 does not. A following '^' prevents this, because "-2 ^
            // 2" must be -(2 ^ 2) = -4.
            if (peek().kind == T_INT && !is_op(peek(1), "^")) {
                const int64_t v = next().ival;
                push_int(-v);
                return E_INT;
            }
            const Nest level(*this, expr_depth_, op, "expression");
            Et t = expr_unary();
            if (t == E_STR) fail_at(op, "type mismatch: '-' needs a number");
            emit(t == E_INT ? OP_NEGI : OP_NEGD);
            return t;
        }
        if (is_op(peek(), "+")) {
            const Token op = next();
            const Nest level(*this, expr_depth_, op, "expression");
            return expr_unary();
        }
        return expr_pow();
    }

    Et expr_pow() {
        Et l = primary();
        while (is_op(peek(), "^")) {
            const Token op = next();
            const Nest level(*this, expr_depth_, op, "expression");
            // The exponent is read by expr_unary(), which allows a sign as in "2 ^ -1" and takes
            // in any further '^' itself. Powers therefore group from the right: "2 ^ 3 ^ 2" is 2 ^
            // 9 = 512. The result is always a double.
            if (numeric_pair(l, expr_unary(), op) == E_INT) {
                emit(OP_I2D2);
                emit(OP_I2D);
            }
            l = E_DBL;
            emit(OP_POWD);
        }
        return l;
    }

    Et primary() {
        const Token t = peek();
        switch (t.kind) {
            case T_INT: next(); push_int(t.ival); return E_INT;
            case T_REAL: next(); emit(OP_PUSHD); emitd(t.dval); return E_DBL;
            case T_TEXT: next(); push_text(t.text); return E_STR;
            case T_OP:
                if (accept_op("(")) {
                    Et e = expr();
                    expect_op(")");
                    return e;
                }
                fail("value expected, found " + describe(t));
            case T_NAME: return name_value();
            default: fail("value expected, found " + describe(t));
        }
    }

    // The order of the lookups decides what a name means: the function's own result, variables,
    // the program's constants, registered constants, built-ins, procedures, and registered
    // functions last. Moving a step changes which of two equal names wins.
    Et name_value() {
        const Token t = next();
        const std::string key = upper(t.text);
        // A function's own name inside it is its result.
        if (result_var_ >= 0 && key == upper(p_.procs[cur_].name) && !is_op(peek(), "(")) {
            return load(place_of(result_var_), t);
        }
        const int var = find_variable(key);
        if (var >= 0 && !(var == result_var_ && is_op(peek(), "("))) return load(place_rest(var, t), t);
        if (auto c = consts_.find(key); c != consts_.end()) {
            const Token& v = c->second.second;
            if (c->second.first == E_STR) push_text(v.text);
            else if (c->second.first == E_DBL) emit(OP_PUSHD), emitd(v.dval);
            else push_int(v.ival);
            return c->second.first;
        }
        if (const ConstantDef* c = find_constant(key)) {
            push_int(registered_value(*c));
            return E_INT;
        }
        if (auto b = builtin(t)) return *b;
        if (auto it = procs_.find(key); it != procs_.end()) {
            if (!it->second.is_function) fail_at(t, "sub '" + t.text + "' has no value");
            return call_user(it->second, t);
        }
        if (const FunctionDef* f = find_native(key)) {
            // The first entry of a registered function's type list is its result and the rest are
            // the arguments. An empty list is treated as having no result.
            if (f->types.empty() || f->types[0] == ZML_VOID) fail_at(t, "'" + t.text + "' has no value");
            return call_native(*f, t);
        }
        fail_at(t, "unknown name '" + t.text + "'");
    }

    // ---- calls --------------------------------------------------------------
    // The arguments in parentheses (or none): each compiled by `each`.
    bool bare_args_ = false;  // a call statement may give its arguments without parentheses

    template <typename F>
    size_t arguments(F each) {
        // Returns how many arguments were compiled, and the callers compare that with what they
        // expect. Empty brackets and no brackets both give 0.
        size_t n = 0;
        if (bare_args_ && !is_op(peek(), "(") && !at_line_end()) {
            // Cleared before the first argument is compiled, so that calls inside the arguments
            // still need their brackets. Otherwise an inner call would take the commas of the
            // outer one.
            bare_args_ = false;
            do {
                each(n++);
            } while (accept_op(","));
            return n;
        }
        // A '(' right after the name always opens the argument list, in a call statement too, and
        // is not read as the start of a bracketed first argument.
        bare_args_ = false;
        if (accept_op("(")) {
            if (accept_op(")")) return 0;
            do {
                each(n++);
            } while (accept_op(","));
            expect_op(")");
        }
        return n;
    }

    Et call_user(const Signature& s, const Token& at) {
        size_t n = arguments([&](size_t k) {
            const Token a = peek();
            if (k >= s.params.size()) fail_at(a, "too many arguments for '" + s.name + "'");
            // Each value is converted while it is still on top, before the next argument is pushed
            // over it.
            expr_as(et_of_vt(s.params[k]), a);
        });
        if (n != s.params.size())
            fail_at(at, "'" + s.name + "' takes " + std::to_string(s.params.size()) + " argument(s), not " + std::to_string(n));
        // Procedures are numbered as they are defined; a call before the definition
        // names the signature and is mended when linking.
        emit(OP_CALL);
        // The position is noted after the opcode is out, so it marks the four operand bytes that
        // follow. finish_calls() writes the procedure's number there.
        pending_calls_.push_back({cur_, here(), upper(s.name)});
        emit32(0);
        if (!s.is_function) return E_NONE;
        return et_of_vt(s.result_vt);
    }

    struct PendingCall {
        int proc;
        size_t at;
        std::string key;
    };
    // The entries refer to positions in the unlinked buffers, so code that is cut back must take
    // its entries with it, as try_place() does.
    std::vector<PendingCall> pending_calls_;

    const FunctionDef* find_native(const std::string& key) const {
        auto it = function_index_.find(key);
        return it == function_index_.end() ? nullptr : it->second;
    }

    // Whether a record of type `r` begins with the members of type `t` (same names, kinds
    // and sizes in the same places), so a function taking a `t` reads an `r` as one: a 3D
    // point where a 2D point is taken, as recorded macros pass their points.
    bool record_begins_with(int r, int t) const {
        if (r == t) return true;
        if (r < 0 || t < 0) return false;
        const RecordType& rt = p_.records[static_cast<size_t>(r)];
        const RecordType& tt = p_.records[static_cast<size_t>(t)];
        // A type without members matches nothing but itself; otherwise it would count as the
        // beginning of every record.
        if (tt.members.empty() || tt.members.size() > rt.members.size() || tt.size > rt.size) return false;
        for (size_t k = 0; k < tt.members.size(); ++k) {
            const Member& a = rt.members[k];
            const Member& b = tt.members[k];
            if (upper(a.name) != upper(b.name) || a.vt != b.vt || a.size != b.size || a.offset != b.offset ||
                a.record != b.record)
                return false;
        }
        return true;
    }

    // The program's codes of a registered function: a record of one registered type is
    // named by its index among the program's records (type ids are the engine's own).
    std::vector<int32_t> native_types(const FunctionDef& f) const {
        std::vector<int32_t> types = f.types;
        // Starts at 1 because entry 0 is the result. An id that maps to record 2 becomes
        // kNativeRecord + 2, and an id with no mapped record keeps its number for call_native() to
        // check.
        for (size_t k = 1; k < types.size(); ++k) {
            auto it = type_ids_.find(types[k]);
            if (it != type_ids_.end()) types[k] = kNativeRecord + it->second;
        }
        return types;
    }

    // A function enters the program's table at its first call, and later calls reuse that index,
    // so the table lists only functions the program calls.
    int native_index(const FunctionDef& f) {
        const std::string key = upper(f.name);
        auto it = natives_.find(key);
        if (it != natives_.end()) return it->second;
        const int k = static_cast<int>(p_.natives.size());
        p_.natives.push_back({f.name, f.library, f.ordinal, native_types(f)});
        natives_[key] = k;
        return k;
    }

    // A place given as an argument, or false when the argument is not a place.
    bool try_place(Place& pl) {
        const Token& t = peek();
        if (t.kind != T_NAME) return false;
        const int var = find_variable(upper(t.text));
        if (var < 0) return false;
        // Only a bare place counts: "a + 1" is a value.
        const size_t save = i_;
        const size_t code_size = here();
        const size_t jumps = code().jumps.size();
        const size_t calls = pending_calls_.size();
        next();
        pl = place_rest(var, t);
        if (is_op(peek(), ",") || is_op(peek(), ")")) return true;
        i_ = save;
        code().bytes.resize(code_size);
        code().jumps.resize(jumps);
        pending_calls_.resize(calls);
        return false;
    }

    // Compiles the arguments by their registered codes, then the call, then the return of the
    // texts. The whole signature is checked first, so an argument kind that cannot be passed is
    // reported at the function's name before any argument is compiled.
    Et call_native(const FunctionDef& f, const Token& at) {
        const size_t want = f.types.size() > 0 ? f.types.size() - 1 : 0;
        const std::vector<int32_t> types = native_types(f);
        for (size_t k = 1; k < types.size(); ++k)
            if (!native_arg_supported(types[k]))
                fail_at(at, "'" + f.name + "' has an argument of a kind macros cannot pass");
        const int32_t result = f.types.empty() ? ZML_VOID : f.types[0];
        if (result != 0x80 && result != 0x81 && result != 0x82 && result != 0x83 && result != ZML_VOID)
            fail_at(at, "'" + f.name + "' has a result of a kind macros cannot take");
        // Text arguments come back from the call, in order: where each goes.
        struct Back {
            // One entry per text argument, in argument order. A text that came from an expression
            // has no place to go back to, but it still needs an entry because it must be taken off
            // the stack.
            bool keep;
            Place pl;
        };
        std::vector<Back> backs;
        size_t n = arguments([&](size_t k) {
            const Token a = peek();
            if (k >= want) fail_at(a, "too many arguments for '" + f.name + "'");
            const int32_t code = types[k + 1];
            const std::string which = "argument " + std::to_string(k + 1) + " of '" + f.name + "'";
            Place pl;
            if (code >= kNativeRecord) {
                // A record of one type: a variable (or array) of that type, nothing else,
                // since the function reads and writes the whole record.
                const int record = code - kNativeRecord;
                bool fits = try_place(pl) && pl.vt == VT_RECORD && record_begins_with(pl.record, record);
                for (const int32_t head : pl.heads) fits = fits || record_begins_with(head, record);
                if (!fits) fail_at(a, which + " must be a variable of type " + p_.records[record].name);
                // A whole array is passed by the address of its first element, with the size of
                // the full block: ten records of 24 bytes give 240.
                if (pl.whole_array) pl.size = pl.stride * pl.count;
                emit_place(OP_ADDR, pl);
                return;
            }
            switch (code) {
                case 0x180: case 0x181: expr_as(E_INT, a); break;
                case 0x182: case 0x183: expr_as(E_DBL, a); break;
                case 0x80: case 0x81: case 0x82: case 0x83: {
                    // The four codes follow the order of the storage types from short to double,
                    // so the difference is the storage type. The types must match exactly and
                    // nothing is converted, since the function gets the variable's own address.
                    const uint8_t vt = static_cast<uint8_t>(code - 0x80);
                    static const char* const names[] = {"short", "long", "float", "double"};
                    if (!try_place(pl) || pl.whole_array || pl.vt != vt)
                        fail_at(a, which + " must be a variable of type " + names[vt]);
                    emit_place(OP_ADDR, pl);
                    break;
                }
                case 13:
                    // Strings are refused because they live in string slots and not in the byte
                    // area an address points into.
                    if (!try_place(pl) || pl.vt == VT_STRING) fail_at(a, which + " must be a record variable");
                    if (pl.whole_array) pl.size = pl.stride * pl.count;
                    emit_place(OP_ADDR, pl);
                    break;
                case 0x104:
                    // A place is tried first, because only a place can receive the changed text. A
                    // numeric variable is an error here and is not tried again as an expression.
                    if (try_place(pl)) {
                        if (pl.whole_array || (pl.vt != VT_STRING && pl.vt != VT_CHARS))
                            fail_at(a, "type mismatch: " + which + " must be a text");
                        load(pl, a);
                        // What the function leaves in the text goes back into the place.
                        backs.push_back({true, pl});
                    } else {
                        expr_as(E_STR, a);
                        backs.push_back({false, pl});
                    }
                    break;
                case 4:
                    // Unlike the text code above, this one takes only a string variable: no
                    // expression and no character array.
                    if (!try_place(pl) || pl.whole_array || pl.vt != VT_STRING)
                        fail_at(a, which + " must be a string variable");
                    load(pl, a);
                    backs.push_back({true, pl});
                    break;
            }
        });
        if (n != want)
            fail_at(at, "'" + f.name + "' takes " + std::to_string(want) + " argument(s), not " + std::to_string(n));
        emit(OP_NATIVE);
        emit32(static_cast<uint32_t>(native_index(f)));
        // The texts come back on the string stack, the last on top; the result stays on
        // the number stack. Indexed places cannot be written back (their index is gone).
        for (size_t k = backs.size(); k-- > 0;) {
            if (backs[k].keep && !backs[k].pl.indexed) store(backs[k].pl);
            else emit(OP_POPS);
        }
        if (result == ZML_VOID) return E_NONE;
        return result == 0x82 || result == 0x83 ? E_DBL : E_INT;
    }

    // Gives no value when the name is not a built-in, and consumes nothing in that case, so
    // name_value() can go on with its other lookups.
    std::optional<Et> builtin(const Token& t) {
        const std::string k = upper(t.text);
        struct B {
            const char* name;
            const char* args;  // n number, s string, per argument; forms by count
        };
        // Where each argument starts, for the messages: kept here, since an argument may
        // call a built-in of its own.
        std::vector<Token> starts;
        auto argn = [&](std::vector<Et>& kinds) {
            arguments([&](size_t) {
                const Token a = peek();
                kinds.push_back(expr());
                starts.push_back(a);
            });
        };
        auto bi = [&](uint8_t id) {
            emit(OP_BUILTIN);
            emit(id);
        };
        static const char* const names[] = {"CHR$", "ASC", "LEN", "LEFT$", "RIGHT$", "MID$", "INSTR", "STR$", "VAL",
                                            "UCASE$", "LCASE$", "TRIM$", "LTRIM$", "RTRIM$", "SPACE$", "STRING$",
                                            "HEX$", "ABS", "INT", "SQR", "SIN", "COS", "TAN", "ATN", "FIX"};
        bool known = false;
        for (const char* n : names)
            if (k == n) known = true;
        if (!known) return std::nullopt;
        if (!is_op(peek(), "(")) fail_at(t, "'" + t.text + "' needs its arguments in parentheses");
        // Each argument is compiled, then checked against the form.
        std::vector<Et> kinds;
        argn(kinds);
        auto form = [&](const char* want) {
            // The form has one letter per argument, 'n' for a number and 's' for a string, and its
            // length is the argument count. The check comes after the arguments are compiled, so a
            // wrong count is reported at the function's name.
            if (kinds.size() != std::strlen(want))
                fail_at(t, "'" + t.text + "' takes " + std::to_string(std::strlen(want)) + " argument(s)");
            // Conversions apply to the top of the stack only, so numbers that need
            // one must come last; the forms are written that way.
            for (size_t j = 0; j < kinds.size(); ++j) {
                const bool num = want[j] == 'n' || want[j] == 'd';
                if (num && kinds[j] == E_STR) fail_at(starts[j], "type mismatch: a number expected");
                if (!num && kinds[j] != E_STR) fail_at(starts[j], "type mismatch: a string expected");
            }
        };
        // Converts the number argument j (only the last is on top).
        auto int_arg = [&](size_t j) {
            if (kinds[j] == E_DBL) {
                if (j + 1 != kinds.size()) {
                    // a double below the top: only the forms with one number after a string reach here
                    fail_at(starts[j], "use int() to make this number whole");
                }
                emit(OP_D2I);
            }
        };
        if (k == "CHR$") { form("n"); int_arg(0); bi(BI_CHR); return E_STR; }
        if (k == "ASC") { form("s"); bi(BI_ASC); return E_INT; }
        if (k == "LEN") { form("s"); bi(BI_LEN); return E_INT; }
        if (k == "LEFT$") { form("sn"); int_arg(1); bi(BI_LEFT); return E_STR; }
        if (k == "RIGHT$") { form("sn"); int_arg(1); bi(BI_RIGHT); return E_STR; }
        if (k == "MID$") {
            if (kinds.size() == 2) { form("sn"); int_arg(1); bi(BI_MID2); }
            else {
                form("snn");
                // The start position lies under the length on the number stack, out of reach of a
                // conversion, so it must be whole already. The length is on top and can be
                // converted.
                if (kinds[1] == E_DBL) fail_at(starts[1], "use int() to make this number whole");
                int_arg(2);
                bi(BI_MID3);
            }
            return E_STR;
        }
        if (k == "INSTR") {
            if (kinds.size() == 2) { form("ss"); bi(BI_INSTR2); }
            else {
                form("nss");
                // The number is the first argument yet can still be converted: the two strings
                // after it went to the string stack, so it is on top of the number stack.
                if (kinds[0] == E_DBL) emit(OP_D2I);
                bi(BI_INSTR3);
            }
            return E_INT;
        }
        // Integers and doubles are turned into text by separate routines, so the kind known at
        // compile time picks the one to call.
        if (k == "STR$") { form("n"); bi(kinds[0] == E_INT ? BI_STRI : BI_STRD); return E_STR; }
        if (k == "VAL") { form("s"); bi(BI_VAL); return E_DBL; }
        if (k == "UCASE$") { form("s"); bi(BI_UCASE); return E_STR; }
        if (k == "LCASE$") { form("s"); bi(BI_LCASE); return E_STR; }
        if (k == "TRIM$") { form("s"); bi(BI_TRIM); return E_STR; }
        if (k == "LTRIM$") { form("s"); bi(BI_LTRIM); return E_STR; }
        if (k == "RTRIM$") { form("s"); bi(BI_RTRIM); return E_STR; }
        if (k == "SPACE$") { form("n"); int_arg(0); bi(BI_SPACE); return E_STR; }
        if (k == "STRING$") {
            form("nn");
            if (kinds[0] == E_DBL) fail_at(starts[0], "use int() to make this number whole");
            int_arg(1);
            bi(BI_STRING);
            return E_STR;
        }
        if (k == "HEX$") { form("n"); int_arg(0); bi(BI_HEX); return E_STR; }
        if (k == "ABS") { form("n"); bi(kinds[0] == E_INT ? BI_ABSI : BI_ABSD); return kinds[0]; }
        if (k == "INT" || k == "FIX") {
            form("n");
            // A number that is already whole needs no code, and the call keeps its integer kind. A
            // double stays a double.
            if (kinds[0] == E_INT) return E_INT;
            bi(BI_INT);
            return E_DBL;
        }
        form("n");
        if (kinds[0] == E_INT) emit(OP_I2D);
        // Reached by the names without a branch above, and the last choice serves whatever is
        // left. A name added to the list without its own branch would end up as BI_ATN.
        bi(k == "SQR" ? BI_SQR : k == "SIN" ? BI_SIN : k == "COS" ? BI_COS : k == "TAN" ? BI_TAN : BI_ATN);
        return E_DBL;
    }

    // ---- statements ---------------------------------------------------------
    void module_line() {
        const Token& t = peek();
        if (t.kind == T_EOL) {
            next();
            return;
        }
        if (is_word(t, "SUB") || is_word(t, "FUNCTION")) {
            procedure();
            return;
        }
        if (is_word(t, "DECLARE")) {
            // The signature was stored by prescan(), so here it is read only to move past it and
            // to report faults at their place.
            signature(false);
            end_statement();
            return;
        }
        statement();
    }

    // Compiles one body into a new buffer: head, parameters, result variable, then statements up
    // to the matching end. Locals, return jumps and the result variable belong to the procedure
    // and are reset on the way in and out. Only module_line() calls it, so procedures do not nest.
    void procedure() {
        const Token head = peek();
        const size_t head_at = i_;
        Signature s = signature(false);
        const std::string key = upper(s.name);
        Signature& known = procs_[key];
        if (known.index >= 0) fail_at(head, "'" + s.name + "' is defined twice");
        if (find_native(key)) fail_at(head, "'" + s.name + "' is the name of a registered function");
        if (find_variable(key) >= 0) fail_at(head, "'" + s.name + "' is the name of a variable");
        // The definition's signature replaces the one from prescan(), but the token of the first
        // mention is kept for messages.
        const size_t first_at = known.at;
        known = s;
        known.at = first_at;
        const int index = static_cast<int>(p_.procs.size());
        // The number is set before the body is compiled, so it is known while the body still runs
        // through the compiler. Calls inside the body go through the pending list all the same.
        known.index = index;
        Procedure pr{s.name, static_cast<uint8_t>(s.is_function), s.result_vt, {}, 0, 0, 0, 0, 0};
        p_.procs.push_back(pr);
        codes_.emplace_back();
        const int outer = cur_;
        cur_ = index;
        locals_.clear();
        returns_.clear();
        result_var_ = -1;
        // Parameters, declared again to take their names.
        size_t save = i_;
        // The head is read a second time, now with cur_ on the new procedure so that the
        // parameters become its locals. The position then returns to the end of the head.
        i_ = head_at;
        next_params(s);
        i_ = save;
        if (s.is_function) result_var_ = declare(head, s.name, s.result_vt, -1, 0);
        end_statement();
        std::vector<Loop> outer_loops;
        // Loops are set aside while the body is compiled, so an exit inside it cannot reach a loop
        // of another buffer, whose jump positions would mean nothing here.
        outer_loops.swap(loops_);
        for (;;) {
            if (peek().kind == T_END) fail_at(head, std::string("'end ") + (s.is_function ? "function" : "sub") + "' missing");
            if (is_word(peek(), "END") && (is_word(peek(1), "SUB") || is_word(peek(1), "FUNCTION"))) {
                const Token e = next();
                if (!accept_word(s.is_function ? "FUNCTION" : "SUB"))
                    fail_at(e, std::string("'end ") + (s.is_function ? "function" : "sub") + "' expected");
                line(e);
                break;
            }
            if (is_word(peek(), "SUB") || is_word(peek(), "FUNCTION"))
                fail_at(peek(), std::string("'end ") + (s.is_function ? "function" : "sub") + "' missing before this");
            try {
                statement();
            } catch (const Fault&) {
                sync();
            }
        }
        // Every return and exit leads to this point, where a function loads its result variable
        // before the one OP_RET. A function that runs to its end without a return hands back
        // whatever that variable holds.
        for (size_t at : returns_) patch(at);
        if (s.is_function) load(place_of(result_var_), head);
        emit(OP_RET);
        loops_.swap(outer_loops);
        result_var_ = -1;
        locals_.clear();
        cur_ = outer;
        end_statement();
    }

    // The head has already passed signature(), so names, types and commas are taken here without
    // checks. It must be called with the position on the keyword and with the signature read from
    // the same tokens.
    void next_params(const Signature& s) {
        accept_word("SUB") || accept_word("FUNCTION");
        next();  // the name
        if (!accept_op("(") || accept_op(")")) return;
        size_t k = 0;
        do {
            accept_word("BYVAL");
            const Token name = next();
            uint8_t vt = s.params[k];
            // The type's name is skipped, since its meaning is already in the signature.
            if (accept_word("AS")) next();
            const int var = declare(name, name.text, vt, -1, 0);
            // The offsets are recorded in argument order, with string parameters given in slots
            // and the others in bytes.
            p_.procs[cur_].params.push_back({vt, p_.variables[var].offset});
            ++k;
        } while (accept_op(","));
        expect_op(")");
    }

    // Compiles one statement together with its line end. Compound statements mark their own lines,
    // while assignments and calls are marked here, so each gets its line instruction before any of
    // its code.
    void statement() {
        const Token t = peek();
        if (t.kind == T_EOL) {
            next();
            return;
        }
        if (accept_op(":")) return;
        if (t.kind != T_NAME) fail("statement expected, found " + describe(t));
        const std::string k = upper(t.text);
        if (k == "DIM" || k == "GLOBAL" || k == "STATIC") return dim_statement();
        if (k == "CONST") return const_statement();
        if (k == "IF") return if_statement();
        if (k == "FOR") return for_statement();
        if (k == "WHILE") return while_statement();
        if (k == "EXIT") return exit_statement();
        if (k == "RETURN") return return_statement();
        if (k == "PRINT") return print_statement();
        if (k == "CALL") {
            next();
            line(t);
            call_statement(peek());
            return end_statement();
        }
        if (k == "SUB" || k == "FUNCTION") fail("a sub or function cannot stand inside another");
        // Closing words are consumed by the statement they belong to. One that arrives here has no
        // open statement, or stands where that statement does not accept it.
        if (k == "END" || k == "ELSE" || k == "ELSEIF" || k == "NEXT" || k == "WEND")
            fail("'" + t.text + "' without the statement it closes");
        if (k == "LET") next();
        line(t);
        simple_statement();
        end_statement();
    }

    // An assignment or a call, the statement's line already marked.
    void simple_statement() {
        const Token name = peek();
        if (name.kind != T_NAME) fail("statement expected");
        const std::string key = upper(name.text);
        // A function's own name takes its result.
        if (result_var_ >= 0 && key == upper(p_.procs[cur_].name) && is_op(peek(1), "=")) {
            next();
            next();
            const Place pl = place_of(result_var_);
            expr_as(want_of(pl), peek());
            store(pl);
            return;
        }
        const int var = find_variable(key);
        if (var >= 0 && var != result_var_) {
            next();
            // Handles the left side in full, with any index compiled, before the value. The store
            // then finds the value on top and the index beneath it.
            Place pl = place_rest(var, name);
            const Token eq = peek();
            expect_op("=");
            assign(pl, name, eq);
            return;
        }
        call_statement(name);
    }

    void assign(const Place& pl, const Token& name, const Token& eq) {
        if (pl.whole_array) fail_at(name, "array '" + name.text + "' needs an index");
        if (pl.vt == VT_RECORD) {
            // A record takes a record of the same type.
            Place src;
            const Token s = peek();
            // The types must be the same record, not merely begin alike as for registered
            // functions, because the copy writes the whole destination.
            if (!try_place_any(src) || src.vt != VT_RECORD || src.record != pl.record || src.whole_array)
                fail_at(s, "type mismatch: a record of type " + p_.records[pl.record].name + " expected");
            emit_place(OP_ADDR, src);
            emit_place(OP_COPY, pl);
            return;
        }
        const Token v = peek();
        Et t = expr();
        if (t == E_NONE) fail_at(v, "that has no value");
        convert(t, want_of(pl), v);
        (void)eq;
        store(pl);
    }

    // Unlike try_place() it neither looks at what follows nor goes back. In an assignment the
    // place must be the whole right side, and end_statement() refuses anything after it.
    bool try_place_any(Place& pl) {
        const Token& t = peek();
        if (t.kind != T_NAME) return false;
        const int var = find_variable(upper(t.text));
        if (var < 0) return false;
        next();
        pl = place_rest(var, t);
        return true;
    }

    void call_statement(const Token& name) {
        if (name.kind != T_NAME) fail("name of a sub or function expected");
        const std::string key = upper(name.text);
        next();
        Et r;
        // The program's own procedures are looked up before the registered functions. The flag for
        // bare arguments is set just before the call is compiled, so that no other code sees it.
        if (auto it = procs_.find(key); it != procs_.end()) {
            bare_args_ = true;
            r = call_user(it->second, name);
        } else if (const FunctionDef* f = find_native(key)) {
            bare_args_ = true;
            r = call_native(*f, name);
        } else if (find_variable(key) >= 0 && find_variable(key) != result_var_) {
            fail_at(name, "'=' expected after '" + name.text + "'");
        } else {
            fail_at(name, "unknown name '" + name.text + "'");
        }
        // A call used as a statement leaves its result unused. Without this pop the stack would
        // grow by one value each time the line runs.
        if (r == E_STR) emit(OP_POPS);
        else if (r != E_NONE) emit(OP_POPN);
    }

    void dim_statement() {
        next();
        do {
            const Token name = peek();
            if (name.kind != T_NAME) fail("variable name expected");
            next();
            uint32_t count = 0;
            if (accept_op("(")) {
                const Token n = peek();
                if (n.kind != T_INT) fail("the array's upper bound must be a whole number");
                next();
                // Checked before the addition below, so the count cannot overflow. The bound is
                // the last index: "dim a(10)" has 11 elements, numbered 0 to 10.
                if (n.ival < 0 || n.ival > 1000000) fail_at(n, "array bound out of range (0 to 1000000)");
                count = static_cast<uint32_t>(n.ival) + 1;
                expect_op(")");
            }
            uint8_t vt = VT_LONG;
            int32_t record = -1;
            uint32_t size;
            const char last = name.text.back();
            // The suffix sets a first type, with long as the default, and an "as" clause
            // afterwards overrides it.
            if (last == '$') vt = VT_STRING;
            else if (last == '%') vt = VT_SHORT;
            else if (last == '!') vt = VT_FLOAT;
            else if (last == '#') vt = VT_DOUBLE;
            if (accept_word("AS")) expect_type(vt, record, size);
            declare(name, name.text, vt, record, count);
        } while (accept_op(","));
        end_statement();
    }

    void const_statement() {
        next();
        const Token name = peek();
        if (name.kind != T_NAME) fail("constant name expected");
        next();
        expect_op("=");
        bool neg = accept_op("-");
        // A copy, because a minus sign is folded into the value and the token list must stay
        // unchanged.
        Token v = peek();
        Et kind;
        if (v.kind == T_INT) kind = E_INT, v.ival = neg ? -v.ival : v.ival;
        else if (v.kind == T_REAL) kind = E_DBL, v.dval = neg ? -v.dval : v.dval;
        else if (v.kind == T_TEXT && !neg) kind = E_STR;
        else fail("a constant takes a number or a text");
        next();
        const std::string key = upper(name.text);
        // Repeating a registered constant with the same whole value is accepted and stores
        // nothing. With another value, or as a real number or text, it falls through to the error
        // below.
        if (const ConstantDef* c = find_constant(key); c != nullptr && kind == E_INT && registered_value(*c) == v.ival) {
            // The declaration file of the interface repeats the registered constants.
            end_statement();
            return;
        }
        if (consts_.count(key) || find_variable(key) >= 0 || procs_.count(key) || find_constant(key))
            fail_at(name, "'" + name.text + "' is already declared");
        // Constants take no storage; each use pushes the value again. They are not cleared at the
        // end of a procedure, so one defined inside a sub is known from there on.
        consts_[key] = {kind, v};
        end_statement();
    }

    // A condition: a number, true when not 0.
    void condition() {
        const Token c = peek();
        Et t = expr();
        if (t == E_DBL) emit(OP_D2I);
        else if (t != E_INT) fail_at(c, "a condition must be a number or a comparison");
    }

    // Runs statements until one of the closing words stands at the start of a line.
    void block(std::initializer_list<const char*> closers) {
        const Nest level(*this, block_depth_, peek(), "blocks");
        for (;;) {
            if (failed_) return;
            const Token& t = peek();
            if (t.kind == T_END) return;
            for (const char* w : closers) {
                if (std::strcmp(w, "END IF") == 0) {
                    if ((is_word(t, "END") && is_word(peek(1), "IF")) || is_word(t, "ENDIF")) return;
                } else if (std::strcmp(w, "END WHILE") == 0) {
                    if (is_word(t, "END") && is_word(peek(1), "WHILE")) return;
                } else if (is_word(t, w)) {
                    return;
                }
            }
            // The end of a procedure stops the block as well. The open statement can then report
            // its missing closing word, and its block does not run on past the procedure.
            if (is_word(t, "END") && (is_word(peek(1), "SUB") || is_word(peek(1), "FUNCTION"))) return;
            try {
                statement();
            } catch (const Fault&) {
                sync();
            }
        }
    }

    void if_statement() {
        const Token t = next();
        line(t);
        condition();
        expect_word("THEN");
        std::vector<size_t> ends;
        if (peek().kind != T_EOL && peek().kind != T_END) {
            // One line: if c then statement [else statement]
            const size_t skip = emit_jump(OP_JZ);
            single_statement();
            if (accept_word("ELSE")) {
                ends.push_back(emit_jump(OP_JMP));
                patch(skip);
                single_statement();
            } else {
                patch(skip);
            }
            for (size_t e : ends) patch(e);
            return end_statement();
        }
        end_statement();
        // Holds the false jump of the latest condition, still without a target. The list of ends
        // collects the jumps that leave each finished branch, and both are patched at the end.
        size_t skip = emit_jump(OP_JZ);
        block({"ELSEIF", "ELSE", "END IF"});
        for (;;) {
            // A block stops at its first fault, wherever it stands: what follows is not
            // read as more of this statement (a second "else" would have no jump to patch).
            if (failed_) throw Fault{};
            const Token w = peek();
            if (is_word(w, "ELSEIF")) {
                next();
                // The jump over the remaining branches is emitted before the patch, so that a
                // false condition lands behind it. In the other order the false path would run
                // into the jump and skip the next branch.
                ends.push_back(emit_jump(OP_JMP));
                patch(skip);
                line(w);
                condition();
                expect_word("THEN");
                end_statement();
                skip = emit_jump(OP_JZ);
                block({"ELSEIF", "ELSE", "END IF"});
            } else if (is_word(w, "ELSE")) {
                next();
                ends.push_back(emit_jump(OP_JMP));
                patch(skip);
                // After ELSE no condition is waiting for a target, and this value stops the end of
                // the statement from patching one.
                skip = SIZE_MAX;
                end_statement();
                // Only the end is accepted as a closer now, so a further else or elseif reaches
                // statement() and is refused there.
                block({"END IF"});
            } else if (is_word(w, "ENDIF") || (is_word(w, "END") && is_word(peek(1), "IF"))) {
                next();
                if (!is_word(w, "ENDIF")) next();
                if (skip != SIZE_MAX) patch(skip);
                for (size_t e : ends) patch(e);
                return end_statement();
            } else {
                error_at(t, "'end if' missing");
                return;
            }
        }
    }

    // The statement after "then" or "else" on the same line.
    void single_statement() {
        const Token t = peek();
        // These statements read past the line end or close it themselves, which would break the
        // one-line form, whose line is closed by if_statement().
        if (is_word(t, "IF") || is_word(t, "FOR") || is_word(t, "WHILE") || is_word(t, "DIM"))
            fail("this statement cannot follow 'then' on the same line");
        statement_inline();
    }

    void statement_inline() {
        // statement() ends the line; here the line goes on (else, or the end).
        const Token t = peek();
        const std::string k = upper(t.text);
        // The argument keeps the statement from closing the line, because an else may still follow
        // it.
        if (k == "EXIT") return exit_statement(false);
        if (k == "RETURN") return return_statement(false);
        if (k == "PRINT") return print_statement(false);
        if (k == "CALL") {
            next();
            line(t);
            return call_statement(peek());
        }
        line(t);
        simple_statement();
    }

    // Code comes out in this order: start value, limit, step, test, body, increment, jump to the
    // test. The limit and a computed step go into hidden variables and are worked out once. After
    // "for i = 1 to 10 step 3" the body has run with 1, 4, 7 and 10, and i is left at 13.
    void for_statement() {
        const Token t = next();
        line(t);
        const Token name = peek();
        if (name.kind != T_NAME) fail("loop variable expected");
        next();
        const int var = find_variable(upper(name.text));
        if (var < 0) fail_at(name, "unknown name '" + name.text + "'");
        const Place v = place_of(var);
        if (v.count || (v.vt != VT_SHORT && v.vt != VT_LONG && v.vt != VT_FLOAT && v.vt != VT_DOUBLE))
            fail_at(name, "the loop variable must be a number variable");
        const Et ve = et_of_vt(v.vt);
        expect_op("=");
        expr_as(ve, peek());
        // The start is stored before the limit is compiled, so a limit that uses the loop variable
        // sees the new value: "for i = 1 to i + 5" runs up to 6.
        store(v);
        expect_word("TO");
        // The limit gets the wide type of its kind, so a short or float loop does not narrow it.
        const Place limit = place_of(hidden(ve == E_INT ? VT_LONG : VT_DOUBLE));
        expr_as(ve, peek());
        store(limit);
        // A constant step decides the comparison now; any other is tested each turn.
        int sign = 1;
        Place step{};
        bool step_var = false;
        int64_t step_int = 1;
        double step_dbl = 1;
        if (accept_word("STEP")) {
            const bool neg = is_op(peek(), "-");
            const Token& n = peek(neg ? 1 : 0);
            const Token& after = peek(neg ? 2 : 1);
            // The step counts as constant only if the literal is all there is up to the end of the
            // statement. In "step 2 * k" the token after the 2 is an operator, so the whole
            // expression is computed at run time.
            const bool simple = (n.kind == T_INT || n.kind == T_REAL) && (after.kind == T_EOL || after.kind == T_END || is_op(after, ":"));
            if (simple) {
                if (neg) next();
                next();
                double d = n.kind == T_INT ? static_cast<double>(n.ival) : n.dval;
                if (neg) d = -d;
                if (d == 0) fail_at(n, "a step of 0 never ends the loop");
                if (ve == E_INT && n.kind == T_REAL) fail_at(n, "the step of a whole-number loop must be whole");
                sign = d < 0 ? -1 : 1;
                step_int = n.kind == T_INT ? (neg ? -n.ival : n.ival) : 0;
                step_dbl = d;
            } else {
                // The sign of such a step is unknown until the program runs, so its value is kept
                // and the test at the top of the loop chooses the direction on each turn.
                step_var = true;
                step = place_of(hidden(ve == E_INT ? VT_LONG : VT_DOUBLE));
                expr_as(ve, peek());
                store(step);
            }
        }
        end_statement();
        // The jump back comes here, behind the code for the limit and the step, which is why a
        // change to their variables inside the loop does not affect them.
        const size_t top = here();
        auto compare = [&](bool down) {
            emit_scalar(true, v);
            emit_scalar(true, limit);
            emit(ve == E_INT ? (down ? OP_GEI : OP_LEI) : (down ? OP_GED : OP_LED));
        };
        size_t exit_jump;
        // A negative step takes the jump to the ">=" test, and other steps, 0 included, use "<=".
        // Both paths leave one integer and meet before the exit jump.
        if (step_var) {
            emit_scalar(true, step);
            if (ve == E_INT) push_int(0), emit(OP_LTI);
            else emit(OP_PUSHD), emitd(0), emit(OP_LTD);
            const size_t down = emit_jump(OP_JNZ);
            compare(false);
            const size_t joined = emit_jump(OP_JMP);
            patch(down);
            compare(true);
            patch(joined);
        } else {
            compare(sign < 0);
        }
        exit_jump = emit_jump(OP_JZ);
        // The jump of the failed test is the first entry in the exits, so it is patched together
        // with those of "exit for".
        loops_.push_back({true, {exit_jump}});
        block({"NEXT"});
        if (!accept_word("NEXT")) {
            error_at(t, "'next' missing");
            loops_.pop_back();
            return;
        }
        if (peek().kind == T_NAME && !is_op(peek(), ":")) {
            const Token n = next();
            if (upper(n.text) != upper(name.text)) fail_at(n, "'next " + name.text + "' expected");
        }
        // Marks the for line again, so the increment is attributed to it and not to the last line
        // of the body.
        line(t);
        emit_scalar(true, v);
        if (step_var) emit_scalar(true, step);
        else if (ve == E_INT) push_int(step_int);
        else emit(OP_PUSHD), emitd(step_dbl);
        emit(ve == E_INT ? OP_ADDI : OP_ADDD);
        store(v);
        emit_jump(OP_JMP, top);
        // Taken after the body, because statements inside it may have added exits. Patching comes
        // after the jump back is emitted, so leaving the loop lands behind that jump.
        Loop done = loops_.back();
        loops_.pop_back();
        for (size_t e : done.exits) patch(e);
        end_statement();
    }

    void while_statement() {
        const Token t = next();
        // Recorded before the line mark, so each turn marks the line again and evaluates the
        // condition afresh.
        const size_t top = here();
        line(t);
        condition();
        const size_t exit_jump = emit_jump(OP_JZ);
        end_statement();
        loops_.push_back({false, {exit_jump}});
        block({"WEND", "END WHILE"});
        if (is_word(peek(), "END") && is_word(peek(1), "WHILE")) {
            next();
            next();
        } else if (!accept_word("WEND")) {
            error_at(t, "'wend' missing");
            loops_.pop_back();
            return;
        }
        emit_jump(OP_JMP, top);
        Loop done = loops_.back();
        loops_.pop_back();
        for (size_t e : done.exits) patch(e);
        end_statement();
    }

    void exit_statement(bool ends = true) {
        const Token t = next();
        line(t);
        const Token w = peek();
        if (accept_word("FOR") || accept_word("WHILE")) {
            const bool is_for = is_word(w, "FOR");
            // Searches from the innermost loop outwards for one of the right kind. An "exit for"
            // in a while inside a for therefore leaves both loops.
            for (size_t k = loops_.size(); k-- > 0;)
                if (loops_[k].is_for == is_for) {
                    loops_[k].exits.push_back(emit_jump(OP_JMP));
                    if (ends) end_statement();
                    return;
                }
            fail_at(w, std::string("'exit ") + (is_for ? "for" : "while") + "' outside such a loop");
        }
        if (accept_word("SUB") || accept_word("FUNCTION")) {
            if (cur_ == 0) fail_at(w, "'exit' outside a sub or function");
            // Both sides equal means the word does not fit the procedure: "sub" in a function, or
            // "function" in a sub.
            if (is_word(w, "SUB") == static_cast<bool>(p_.procs[cur_].is_function))
                fail_at(w, std::string("'exit ") + (p_.procs[cur_].is_function ? "function" : "sub") + "' expected");
            returns_.push_back(emit_jump(OP_JMP));
            if (ends) end_statement();
            return;
        }
        fail("'for', 'while', 'sub' or 'function' expected after 'exit'");
    }

    void return_statement(bool ends = true) {
        const Token t = next();
        line(t);
        if (cur_ == 0) fail_at(t, "'return' outside a sub or function");
        if (p_.procs[cur_].is_function) {
            const Place pl = place_of(result_var_);
            if (at_line_end()) fail("'return' in a function needs its value");
            // The value goes into the result variable and not directly to the caller. The shared
            // end of the procedure loads it from there.
            expr_as(want_of(pl), peek());
            store(pl);
        } else if (!at_line_end()) {
            fail("a sub returns no value");
        }
        returns_.push_back(emit_jump(OP_JMP));
        if (ends) end_statement();
    }

    void print_statement(bool ends = true) {
        const Token t = next();
        line(t);
        // A first text is pushed so that each item can simply be joined to what is already there.
        // It also gives a print without items something to print.
        push_text("");
        while (!at_line_end()) {
            const Token a = peek();
            Et e = expr();
            // Numbers become text before joining, because OP_CONCAT takes two strings.
            if (e == E_INT) emit(OP_BUILTIN), emit(BI_STRI);
            else if (e == E_DBL) emit(OP_BUILTIN), emit(BI_STRD);
            else if (e != E_STR) fail_at(a, "that has no value to print");
            emit(OP_CONCAT);
            // A ';' joins the items directly and a ',' puts a separate text between them. Either
            // may stand last, as the loop tests for the line end before it reads another item.
            if (accept_op(";")) continue;
            if (accept_op(",")) {
                push_text(" ");
                emit(OP_CONCAT);
                continue;
            }
            break;
        }
        emit(OP_PRINT);
        if (ends) end_statement();
    }

public:
    // Runs when all bodies are numbered and before link(), since the noted positions count from
    // the start of each procedure's own buffer.
    void finish_calls() {
        for (const PendingCall& c : pending_calls_) {
            const int index = procs_[c.key].index;
            // A procedure without a body has been reported by run() already, so its calls keep
            // their placeholder.
            if (index < 0) continue;
            Code& cd = codes_[c.proc];
            const uint32_t v = static_cast<uint32_t>(index);
            std::memcpy(cd.bytes.data() + c.at, &v, 4);
        }
    }
};

}  // namespace

// The text is tokenized, compiled into the result, its diagnostics are put in order, and the
// finished program is verified. Callers must look at ok first: after an error the program in the
// result may be only partly filled.
CompileResult compile(const std::string& text, const std::string& name, const Registry& registry,
                      const IncludeReader& reader, const std::string& identity) {
    CompileResult r;
    std::vector<Diagnostic> lex_diags;
    std::vector<Token> toks = tokenize(text, name, reader, r.program.files, lex_diags, identity);
    Compiler c(registry, std::move(toks), r);
    c.run();
    // Lexical faults take their places among the others; of the errors, the first in the
    // source is the one reported (a fault of the text is found by the lexer before the
    // compiler stumbles over it later on).
    r.diagnostics.insert(r.diagnostics.begin(), lex_diags.begin(), lex_diags.end());
    // The sort is stable and the lexer's entries were put in front, so at the same position a
    // lexical fault comes before one of the compiler.
    std::stable_sort(r.diagnostics.begin(), r.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.file != b.file ? a.file < b.file : a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    // Warnings ahead of the first error are kept and everything behind it is dropped. Without an
    // error the list stays whole, warnings included.
    const auto first_error =
        std::find_if(r.diagnostics.begin(), r.diagnostics.end(), [](const Diagnostic& d) { return !d.warning; });
    if (first_error != r.diagnostics.end()) {
        std::vector<Diagnostic> kept;
        for (auto d = r.diagnostics.begin(); d != first_error; ++d) kept.push_back(*d);
        kept.push_back(*first_error);
        r.diagnostics.swap(kept);
    }
    r.ok = std::none_of(r.diagnostics.begin(), r.diagnostics.end(), [](const Diagnostic& d) { return !d.warning; });
    // Only a program without errors goes on to verification, because run() returns before linking
    // once an error is recorded.
    if (!r.ok) return r;
    const std::string why = verify(r.program);
    if (!why.empty()) {
        r.ok = false;
        // A failed check has no place in the source, so it is reported at the start of the first
        // file.
        r.diagnostics.push_back({0, 1, 1, "internal fault of the compiler: " + why, false});
    }
    return r;
}

}  // namespace zml
