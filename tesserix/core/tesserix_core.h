// The symbol translator's conversion, shared by the command-line program and any front
// end that offers the same run (a file dialog with the unit fields): symbol library
// files of older layouts brought to the current one and stamped with the smallest unit
// and the design unit the symbol was drawn in.
//
// Nothing here keeps state between calls: a front end holds the two unit values and
// passes them with every file. A file is either replaced whole by its converted form or
// left exactly as it was; the converted bytes are written to a temporary file beside it
// and renamed over it only when complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kTxSmallestUnitMin = 1;
inline constexpr int32_t kTxSmallestUnitMax = 100000;
inline constexpr int kTxDesignUnits = 7;

// The units a converted file is stamped with: drawing units per design unit, and the
// design unit index (0 ft-in, 1 inch, 2 foot, 3 metre, 4 centimetre, 5 millimetre, 6 unit).
struct translator_units {
    int32_t smallest_unit = 1024;
    int16_t design_unit = 1;
};

// What became of one file; every value but TX_CONVERTED left the file untouched.
enum translator_result {
    TX_CONVERTED = 0,
    TX_NOT_FOUND,          // no such file, or a folder
    TX_CANNOT_OPEN,        // not readable, or not a plain file
    TX_NO_MEMORY,
    TX_CANNOT_READ,
    TX_NOT_SYMBOL_FILE,    // the first byte is not "V"
    TX_BAD_VERSION,        // version value outside 500 to 2000
    TX_ALREADY_CONVERTED,  // version 20.0 with these very units
    TX_NOT_PROPER,         // an unknown tag
    TX_NOT_CONVERTED,      // damaged contents, or the file could not be replaced
};

// The design unit's name as its button says it, without the access key ("ft-in", "inch",
// "foot", "meter", "centimeter", "millimeter", "unit"); nullptr outside 0-6.
const char* translator_design_unit_name(int index);
// The index of a design unit given by that name (any letter case) or by its digit; -1
// when it is neither.
int translator_design_unit_from_text(const char* text);
// A smallest unit typed as a signed whole number (blanks around it allowed): true and
// the value when it is one from 1 to 100000.
bool translator_smallest_unit_from_text(const char* text, int32_t* out);

// Checks and converts the file at `path` in place. `detail`, when given, receives a
// short reason for TX_NOT_CONVERTED and the other refusals where the message alone
// would leave the user guessing (empty otherwise).
translator_result translator_convert_file(const char* path, const translator_units& units, std::string* detail);

// The same checks and conversion on a file's bytes in memory: TX_CONVERTED with the
// converted bytes in `out`, or a refusal (then `out` is left empty).
translator_result translator_convert_image(const uint8_t* bytes, size_t size, const translator_units& units,
                                           std::vector<uint8_t>* out, std::string* detail);

// The text shown for a result, with the file's path in it. A run over several files
// shows TX_CONVERTED not per file but in one list: kTxConvertedListHead, then
// "\n   " and the path of each converted file.
std::string translator_message(translator_result result, const char* path);
extern const char* const kTxInvalidSmallestUnit;  // a smallest unit that is no number or out of range
extern const char* const kTxConvertedListHead;
extern const char* const kTxTitle;                // the title of the translator's window
