// get_string: lookups in the compiled message table.
#include <algorithm>
#include <cstdio>

#include "kr/modules.h"
#include "lumerk.h"
#include "message_table.h"

namespace {
// One buffer for the whole process; every lookup overwrites it.
char g_text[kMessageBufferSize];
}  // namespace

extern "C" const char* get_string(int32_t arg) {
    const uint16_t id = static_cast<uint16_t>(static_cast<uint32_t>(arg) & 0xFFFFu);
    const MessageEntry* end = kMessageTable + kMessageCount;
    const MessageEntry* e = std::lower_bound(kMessageTable, end, id,
        [](const MessageEntry& m, uint16_t v) { return m.id < v; });
    if (e != end && e->id == id && e->text[0] != '\0') {
        std::snprintf(g_text, sizeof g_text, "%s", e->text);
    } else {
        std::snprintf(g_text, sizeof g_text, "%u - NO MSG", static_cast<unsigned>(id));
    }
    return g_text;
}

KR_ORDINAL_EXPORTS(lumerk) = {
    {1, "get_string", reinterpret_cast<void*>(&get_string)},
    {0, nullptr, nullptr},
};
