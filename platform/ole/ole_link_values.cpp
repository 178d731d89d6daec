// The values the links dialogs name links by: a 32-bit value for each object handler the
// container asks about. Values count up and are never given twice, and an object that is
// gone loses its value, so a stale value finds nothing rather than another object.
#include <map>

#include "ole_internal.h"
#include "win/oledlg.h"

namespace {

struct link_values {
    std::map<DWORD, IUnknown*> by_value;  // not counted: a handler removes itself as it goes
    DWORD next = 1;
};

link_values& values() {
    static link_values v;
    return v;
}

}  // namespace

DWORD kr_ole_link_value(IUnknown* object) {
    IUnknown* identity = kr_handler_identity(object);
    if (identity == nullptr) return 0;
    link_values& v = values();
    for (const auto& [value, held] : v.by_value)
        if (held == identity) return value;
    if (v.next == 0) return 0;  // every value has been given once
    const DWORD value = v.next++;
    v.by_value[value] = identity;
    return value;
}

IUnknown* kr_ole_link_object(DWORD value) {
    auto it = values().by_value.find(value);
    return it == values().by_value.end() ? nullptr : it->second;
}

void kr_link_value_forget(IUnknown* identity) {
    auto& by_value = values().by_value;
    for (auto it = by_value.begin(); it != by_value.end();) {
        it = it->second == identity ? by_value.erase(it) : std::next(it);
    }
}
