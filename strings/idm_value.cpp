// get_idm_value: command ids by name.
#include <strings.h>

#include <string>
#include <unordered_map>

#include "constant_table.h"
#include "strings_lib.h"

namespace {

std::string folded(const char* name) {
    std::string s(name);
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// The leading IDM_ run of the table by name, letters folded to capitals: the menu file
// names some six hundred commands at start, each once a walk of the whole run. Where a
// name stood twice, the first stays, as the walk found it.
const std::unordered_map<std::string, uint16_t>& idm_names() {
    static const std::unordered_map<std::string, uint16_t> names = [] {
        std::unordered_map<std::string, uint16_t> m;
        // The run ends at the first name that does not begin with IDM, so KRO_ names are
        // never found here.
        for (unsigned i = 0; i < kShortConstantCount; ++i) {
            const ShortConstant& c = kShortConstants[i];
            if (strncasecmp(c.name, "IDM", 3) != 0) break;
            m.emplace(folded(c.name), static_cast<uint16_t>(c.value));
        }
        return m;
    }();
    return names;
}

}  // namespace

extern "C" int32_t get_idm_value(const char* name) {
    if (name == nullptr) return 0xFFFF;
    const auto& names = idm_names();
    const auto found = names.find(folded(name));
    return found == names.end() ? 0xFFFF : found->second;
}
