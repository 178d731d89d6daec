// The texts the translator shows, and the unit names and values a user types.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "tesserix_core.h"

// Turns user-typed units into checked values and conversion results into sentences. The command
// line and the dialog both take their messages and smallest-unit check from here, so the two
// accept the same numbers. Nothing is kept between calls, and bad input is answered with -1, false
// or nullptr.
const char* const kTxInvalidSmallestUnit = "Invalid smallest unit, Please renter";
const char* const kTxConvertedListHead = "Symbol files Converted:";
const char* const kTxTitle = "KORVELIN Symbol Translator";

namespace {

// The position in this table is the design unit's number, so reordering it changes what a typed
// digit or a chosen index means.
const char* const kDesignUnits[kTxDesignUnits] = {"ft-in", "inch", "foot", "meter", "centimeter", "millimeter",
                                                  "unit"};

const char* message_format(translator_result result) {
    switch (result) {
        case TX_CONVERTED: return "file %s has been converted, please select another";
        case TX_NOT_FOUND: return "file %s not found, please reselect";
        case TX_CANNOT_OPEN: return "file %s cannot be opened, please reselect";
        case TX_NO_MEMORY: return "Memory can not be allocated for file %s, please reselect";
        case TX_CANNOT_READ: return "file %s cannot be read, please reselect";
        case TX_NOT_SYMBOL_FILE: return "file %s is not a symbol file, please reselect";
        case TX_BAD_VERSION: return "file %s is not a valid symbol file version, please reselect";
        case TX_ALREADY_CONVERTED: return "file %s has already been converted, please reselect";
        case TX_NOT_PROPER: return "file %s is not a proper symbol file, please reselect";
        case TX_NOT_CONVERTED: break;
    }
    return "file %s was NOT converted, please try another";
}

}  // namespace

// Splices the path in at "%s" instead of formatting, so a percent sign in a file name stays
// literal. Every format must therefore contain "%s"; a null path becomes empty text.
std::string translator_message(translator_result result, const char* path) {
    const std::string format = message_format(result);
    const size_t at = format.find("%s");
    return format.substr(0, at) + (path ? path : "") + format.substr(at + 2);
}

const char* translator_design_unit_name(int index) {
    return index >= 0 && index < kTxDesignUnits ? kDesignUnits[index] : nullptr;
}

int translator_design_unit_from_text(const char* text) {
    if (text == nullptr) return -1;
    // A lone digit is taken as the index: "6" gives 6, while "12" goes on to the name comparison
    // and ends as -1.
    if (text[0] >= '0' && text[0] < '0' + kTxDesignUnits && text[1] == '\0') return text[0] - '0';
    for (int i = 0; i < kTxDesignUnits; ++i)
        if (strcasecmp(text, kDesignUnits[i]) == 0) return i;
    return -1;
}

// Writes *out only on success, so a caller's earlier value survives a refusal.
bool translator_smallest_unit_from_text(const char* text, int32_t* out) {
    if (text == nullptr) return false;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || ((*p == '-' || *p == '+') &&
                                                           std::isdigit(static_cast<unsigned char>(p[1])))))
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Trailing blanks pass, but "2.5" stops at the point and is refused.
    if (*end != '\0' || errno == ERANGE || v < kTxSmallestUnitMin || v > kTxSmallestUnitMax) return false;
    *out = static_cast<int32_t>(v);
    return true;
}
