// The script reader takes any bytes (a file, standard input): it answers commands or an
// error naming a line, and never fails otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kr/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<kr::ScriptCommand> commands;
    std::string error;
    if (!kr::script_parse(text, &commands, &error) && error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
}
