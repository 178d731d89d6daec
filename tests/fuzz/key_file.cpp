// Key list files come from other programs and people: whatever a line holds, it gives a
// key of at most the key length and an object number only when it is a 32-bit number.
#include <cstdint>
#include <cstring>
#include <string>

#include "input/select_by_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int key_length = 1 + data[0] % 40;
    // Lines reach the reader as fgets gives them: at most 81 characters and a zero.
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1 < 81 ? size - 1 : 81);
    line = line.c_str();
    char key[256];
    std::memset(key, 'x', sizeof key);
    int32_t object = 0;
    keyfile_line(line.c_str(), key_length, key, &object);
    if (std::strlen(key) > static_cast<size_t>(key_length)) __builtin_trap();
    return 0;
}
