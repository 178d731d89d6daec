// The .ico/.cur decoder on arbitrary bytes: it must refuse or decode, never read outside
// what it is given, and a decoded image must hold exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kr/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kr::IconGroup group;
    std::string error;
    if (!kr::decode_icon_file(data, size, &group, &error)) return 0;
    for (const kr::IconImage& img : group.images) {
        size_t n = static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
        if (img.pixels.size() != n || (!img.invert.empty() && img.invert.size() != n)) std::abort();
    }
    kr::icon_best_image(group, 32, 32);
    return 0;
}
