// Dimension setup files come from the user: any bytes must either be refused or give a
// setup whose texts are terminated and whose marker name is a plain file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dimension/dim_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dim_setup_record s;
    dim_setup_defaults(&s);
    if (dim_setup_parse(reinterpret_cast<const char*>(data), size, &s) != 0) return 0;
    if (strnlen(s.marker_symbol, sizeof s.marker_symbol) == sizeof s.marker_symbol) std::abort();
    if (std::strpbrk(s.marker_symbol, ":\\/") != nullptr || std::strstr(s.marker_symbol, "..") != nullptr) std::abort();
    if (strnlen(s.text_suffix, sizeof s.text_suffix) == sizeof s.text_suffix) std::abort();
    if (strnlen(s.au_suffix, sizeof s.au_suffix) == sizeof s.au_suffix) std::abort();
    if (strnlen(s.angular_suffix, sizeof s.angular_suffix) == sizeof s.angular_suffix) std::abort();
    char text[8192];
    if (dim_setup_format(&s, text, sizeof text) < 0) std::abort();
    return 0;
}
