// The translator's inside: the byte layouts of old and current symbol files and the
// functions that turn one into the other. Only the files of tesserix/core include it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tesserix_core.h"

// ---- Little-endian bytes -------------------------------------------------------------
inline int16_t get_i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int32_t get_i32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void put_i16(uint8_t* p, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
inline void put_i32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
inline void append_bytes(std::vector<uint8_t>* out, const uint8_t* p, size_t n) {
    if (n > 0) out->insert(out->end(), p, p + n);
}
inline void append_i16(std::vector<uint8_t>* out, int16_t v) {
    uint8_t b[2];
    put_i16(b, v);
    append_bytes(out, b, 2);
}
inline void append_i32(std::vector<uint8_t>* out, int32_t v) {
    uint8_t b[4];
    put_i32(b, v);
    append_bytes(out, b, 4);
}
// Sums of 32-bit coordinates wrap as the 32-bit arithmetic of the files' writers did.
inline int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// ---- Layouts ---------------------------------------------------------------------------
inline constexpr int kHeaderBytes = 32;        // the current text header
inline constexpr int kOldHeaderBytes = 22;     // the text header of files before 20.0
inline constexpr int kCurrentVersion = 2000;   // version x 100
inline constexpr int kOldestVersion = 500;
inline constexpr int kOldRecordHead2D = 56;
inline constexpr int kOldRecordHead3D = 72;
inline constexpr int kRecordHeadBytes = 72;    // the current object header
inline constexpr int kMasterHeadBytes = 8;     // the head of a list after its count
inline constexpr int kAuxHeadBytes = 36;       // an aux block's head, its data length at 12
inline constexpr int kOldInstanceBytes = 40;
inline constexpr int kInstanceBytes = 64;
inline constexpr int kMaxRecordBytes = 32767;  // a record's length is a 16-bit word
inline constexpr int kMaxNesting = 64;         // deeper nested lists are refused, not followed
inline constexpr int kMaxHeaderLength = 9999;  // the widest the header's %4hd field holds

// Object kinds the conversion looks at.
enum : int16_t {
    KIND_LINESET = 1,
    KIND_SYMBOL = 6,
    KIND_GROUP = 7,
    KIND_AUX = 12,
    KIND_LINESET_3D = 101,
    KIND_FACE_3D = 102,
    KIND_GROUP_3D = 107,
    KIND_AUX_3D = 112,
};

// Fields of the old object header (56 bytes; 72 in 3D files, the z values at 56 and 60).
enum : int {
    OLD_ID = 0, OLD_EXTENTS = 4, OLD_REF_X = 20, OLD_REF_Y = 24, OLD_LINKED = 28, OLD_LENGTH = 32,
    OLD_COLOUR = 34, OLD_KEY = 36, OLD_WORD38 = 38, OLD_FLAGS2 = 40, OLD_HEAD_SIZE = 42, OLD_MARK = 44,
    OLD_KIND = 46, OLD_WEIGHT = 48, OLD_STYLE = 50, OLD_FLAGS1 = 52, OLD_WORD54 = 54, OLD_REF_Z = 56, OLD_Z = 60,
};

// The current object header, as it lies in a file.
struct current_header {
    int32_t id;
    int32_t min_x, min_y, max_x, max_y, min_z, max_z;
    int32_t ref_x, ref_y, ref_z;
    int32_t linked;
    int32_t word44;
    int16_t kind;
    int16_t length;   // the whole record, header included
    int16_t flags1;
    int16_t flags2;   // 0x20 a database key ends the data, 0x40 converted with a further mark
    int16_t colour, style, weight, layer;
    int16_t page_kind;
    int16_t word66, word68, word70;
};
static_assert(sizeof(current_header) == kRecordHeadBytes);
inline constexpr int16_t kFlags2Key = 0x20;
inline constexpr int16_t kFlags2Mark = 0x40;

// One file in conversion: the values the checks find and the reader's place.
struct symbol_conversion {
    const uint8_t* image = nullptr;  // the file's bytes, followed by one zero byte
    size_t size = 0;                 // without that zero byte
    int16_t version = 0;             // version x 100, truncated
    bool has_header_length = false;
    long header_length = 0;          // as the header says
    bool three_d = false;
    size_t read_pos = 0;
    translator_units units;
    std::vector<uint8_t>* out = nullptr;
    std::string detail;              // why the conversion stopped
};

// Steps of the check: the first byte, the version, the units, the tag. TX_CONVERTED
// means "go on" (the checks passed).
translator_result symbol_check_image(symbol_conversion* c);
// Builds the whole converted file in `c->out`: false (with `c->detail`) when the
// contents are damaged or cut short.
bool convert_symbol_image(symbol_conversion* c);
// One list of the object area (with the leading word at the top level), converted;
// false when it does not lie wholly in the file or cannot be converted.
bool convert_symbol_records(symbol_conversion* c, bool top_level, int depth);
// Writes the current record for an old one (header, body, layer word): false when its
// body is damaged or the converted record would not fit a record's length word.
bool convert_object_header(symbol_conversion* c, const uint8_t* old_header, const uint8_t* old_body, int body_length,
                           int16_t layer);
// The current body of an old one for the header's kind and reference point, in `out`:
// false when the body is shorter than what it says it holds.
bool convert_object_body(const current_header& h, const uint8_t* body, int length, std::vector<uint8_t>* out);
// The 72 bytes of a header.
void header_bytes(const current_header& h, uint8_t out[kRecordHeadBytes]);

// The temporary file's path: the file name's extension (or none) replaced by "szz".
std::string temporary_path(const std::string& path);
// Converts the checked file at `path` and puts the result in its place through the
// temporary file: false (with `c->detail`) when the file is left as it was.
bool convert_symbol_file(symbol_conversion* c, const std::string& path);
