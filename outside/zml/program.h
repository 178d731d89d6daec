// A compiled macro: the bytecode, its tables and the debugging information, as the
// compiler makes it, the .zmx file holds it and the interpreter runs it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zml {

// Storage types of variables and record members.
enum Vt : uint8_t {
    VT_SHORT = 0,   // int16
    VT_LONG = 1,    // int32
    VT_FLOAT = 2,   // float
    VT_DOUBLE = 3,  // double
    VT_STRING = 4,  // a variable-length string (a slot of the scope's string table)
    VT_RECORD = 5,  // a packed record of a registered type
    VT_CHARS = 6,   // a character array member of a record
};
// Bytes a scalar of a numeric storage type takes.
inline uint32_t vt_size(uint8_t vt) { return vt == VT_SHORT ? 2 : vt == VT_DOUBLE ? 8 : 4; }

// Where a variable lives: the module's globals or the running procedure's locals.
enum Scope : uint8_t { SCOPE_GLOBAL = 0, SCOPE_LOCAL = 1 };

// The instructions. The interpreter keeps two stacks: numbers (64-bit integers or
// doubles, the compiler knows which) and strings.
enum Op : uint8_t {
    OP_LINE,   // u16 line, u16 file: a statement begins
    OP_PUSHI,  // i32
    OP_PUSHD,  // f64
    OP_PUSHS,  // u32 string pool index
    OP_POPN,
    OP_POPS,
    // Scalar loads and stores: u32 offset (numbers) or slot (strings). The X forms pop
    // an index first and take u32 count, u32 stride after the offset.
    OP_LDG_S16, OP_LDG_I32, OP_LDG_F32, OP_LDG_F64, OP_LDG_STR,
    OP_LDL_S16, OP_LDL_I32, OP_LDL_F32, OP_LDL_F64, OP_LDL_STR,
    OP_STG_S16, OP_STG_I32, OP_STG_F32, OP_STG_F64, OP_STG_STR,
    OP_STL_S16, OP_STL_I32, OP_STL_F32, OP_STL_F64, OP_STL_STR,
    OP_LDGX_S16, OP_LDGX_I32, OP_LDGX_F32, OP_LDGX_F64, OP_LDGX_STR,
    OP_LDLX_S16, OP_LDLX_I32, OP_LDLX_F32, OP_LDLX_F64, OP_LDLX_STR,
    OP_STGX_S16, OP_STGX_I32, OP_STGX_F32, OP_STGX_F64, OP_STGX_STR,
    OP_STLX_S16, OP_STLX_I32, OP_STLX_F32, OP_STLX_F64, OP_STLX_STR,
    // Operations on a place given by an address: u8 scope, u8 indexed, u32 offset,
    // [u32 count, u32 stride when indexed: the index is popped first], u32 size.
    OP_LD_CHARS,   // push the characters up to the first NUL
    OP_ST_CHARS,   // pop a string, store it NUL-padded (cut to the size)
    OP_ADDR,       // push the place's address (for a call of a registered function)
    OP_COPY,       // pops the source address, copies size bytes to the place
    // Integer arithmetic (64-bit, wrapped when stored), comparisons push -1 or 0.
    OP_ADDI, OP_SUBI, OP_MULI, OP_IDIV, OP_MOD, OP_NEGI, OP_AND, OP_OR, OP_XOR, OP_NOT,
    OP_EQI, OP_NEI, OP_LTI, OP_LEI, OP_GTI, OP_GEI,
    OP_ADDD, OP_SUBD, OP_MULD, OP_DIVD, OP_POWD, OP_NEGD,
    OP_EQD, OP_NED, OP_LTD, OP_LED, OP_GTD, OP_GED,
    OP_EQS, OP_NES, OP_LTS, OP_LES, OP_GTS, OP_GES, OP_CONCAT,
    OP_I2D, OP_D2I,       // conversions of the top number
    OP_I2D2,              // converts the number below the top
    OP_JMP,               // u32 target
    OP_JZ,                // u32 target: pop a number, jump when 0
    OP_JNZ,               // u32 target
    OP_CALL,              // u32 procedure
    OP_RET,
    OP_NATIVE,            // u32 registered function
    OP_BUILTIN,           // u8 built-in
    OP_PRINT,             // pop a string: one line of output
    OP_COUNT
};

// The built-in functions.
enum Builtin : uint8_t {
    BI_CHR, BI_ASC, BI_LEN, BI_LEFT, BI_RIGHT, BI_MID2, BI_MID3, BI_INSTR2, BI_INSTR3,
    BI_STRI, BI_STRD, BI_VAL, BI_UCASE, BI_LCASE, BI_TRIM, BI_LTRIM, BI_RTRIM, BI_SPACE,
    BI_STRING, BI_HEX, BI_ABSI, BI_ABSD, BI_INT, BI_SQR, BI_SIN, BI_COS, BI_TAN, BI_ATN,
    BI_COUNT
};

struct Member {
    std::string name;
    uint8_t vt;
    int32_t record;  // the record type's index for VT_RECORD, else -1
    uint32_t offset;
    uint32_t size;
};

struct RecordType {
    std::string name;
    uint32_t size;
    std::vector<Member> members;
};

struct Variable {
    std::string name;
    uint8_t scope;
    uint8_t vt;
    int32_t record;   // record type index for VT_RECORD, else -1
    int32_t proc;     // the procedure a local belongs to, -1 for a global
    uint32_t offset;  // byte offset, or the first string slot
    uint32_t count;   // elements of an array, 0 for a single value
    uint32_t elem_size;
};

struct Param {
    uint8_t vt;
    uint32_t offset;  // byte offset or string slot in the locals
};

struct Procedure {
    std::string name;
    uint8_t is_function;
    uint8_t result_vt;  // for a function: VT_LONG.. VT_STRING
    std::vector<Param> params;
    uint32_t locals_size;
    uint32_t string_slots;
    uint32_t code_start;
    uint32_t max_numbers;  // stack depths the verifier found
    uint32_t max_strings;
};

struct Native {
    std::string name;
    std::string library;
    int32_t ordinal;
    // The result's code, then one per argument: the prototype's codes, except that a
    // record of one registered type is kNativeRecord plus its index in the records.
    std::vector<int32_t> types;
};
constexpr int32_t kNativeRecord = 0x10000;
constexpr int32_t kMaxRecords = 0x8000;

// Where a statement of the code came from.
struct LineEntry {
    uint32_t pc;
    uint16_t line;
    uint16_t file;
};

struct Program {
    std::vector<std::string> files;  // the source file first, then its includes
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    std::vector<RecordType> records;
    std::vector<Variable> variables;
    std::vector<Procedure> procs;  // procedure 0 is the module's own statements
    std::vector<Native> natives;
    uint32_t globals_size = 0;
    uint32_t global_strings = 0;
    int32_t main_proc = -1;  // "main", run after the module's statements
};

// The procedure whose code holds `pc`, or -1.
int proc_at(const Program& p, uint32_t pc);

// The format of compiled files, and checks of a program read from one.
constexpr uint16_t kZmxVersion = 1;
// Writes `p` as a .zmx image.
std::vector<uint8_t> zmx_write(const Program& p);
// How a .zmx image was refused.
enum ZmxResult { ZMX_OK, ZMX_NOT_ZMX, ZMX_VERSION, ZMX_DAMAGED };
// Reads and verifies a .zmx image into `out`; `why` says what was wrong.
ZmxResult zmx_read(const uint8_t* data, size_t size, Program& out, std::string& why);
// Verifies the code of a program: every operand in range, every jump to an
// instruction, the stacks balanced. "" or the fault.
std::string verify(Program& p);

}  // namespace zml
