// Old symbol files reach the translator from anywhere: whatever the bytes, it must
// refuse them or convert them without reading outside the file, and what it writes must
// be a current file that it then takes as converted already.
#include <cstdint>
#include <string>
#include <vector>

#include "tesserix_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    translator_units units;
    std::vector<uint8_t> out;
    std::string detail;
    const translator_result r = translator_convert_image(data, size, units, &out, &detail);
    if (r != TX_CONVERTED) {
        if (!out.empty()) __builtin_trap();  // a refusal hands back nothing
        return 0;
    }
    // The header is always 32 bytes: "Vers:2D 20.0 " or "Vers:3D 20.0 ", the fields, CR LF
    // and a last byte.
    if (out.size() < 32) __builtin_trap();
    const std::string head(out.begin(), out.begin() + 32);
    if ((head.compare(0, 13, "Vers:2D 20.0 ") != 0 && head.compare(0, 13, "Vers:3D 20.0 ") != 0) ||
        head.compare(29, 2, "\r\n") != 0)
        __builtin_trap();
    std::vector<uint8_t> again;
    if (translator_convert_image(out.data(), out.size(), units, &again, &detail) != TX_ALREADY_CONVERTED)
        __builtin_trap();
    return 0;
}
