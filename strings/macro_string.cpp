// get_macro_string: the macro-recording templates by id.
#include <algorithm>
#include <cstring>

#include "strings_lib.h"
#include "template_table.h"

namespace {

// Shared by every caller: a template stays valid until the next call.
char g_buffer[150];
const char kNoTemplate[] = "NO MSG\n";

}  // namespace

extern "C" const char* get_macro_string(int32_t id) {
    const uint16_t key = static_cast<uint16_t>(static_cast<uint32_t>(id) & 0xFFFF);
    const MacroTemplate* end = kMacroTemplates + kMacroTemplateCount;
    const MacroTemplate* t =
        std::lower_bound(kMacroTemplates, end, key, [](const MacroTemplate& m, uint16_t k) { return m.id < k; });
    if (t == end || t->id != key || t->text[0] == '\0') return kNoTemplate;
    std::strncpy(g_buffer, t->text, sizeof g_buffer - 1);
    g_buffer[sizeof g_buffer - 1] = '\0';
    return g_buffer;
}
