// The verbs of an object as menu items: the entry a container puts into its Edit menu
// (or a popup) for the selected object. The verbs come from the object's class in the
// registry file ("CLSID\{...}\verb\N" = "name,menu flags,attributes").
#include <cstdlib>
#include <string>
#include <vector>

#include "ole_internal.h"
#include "win/oledlg.h"
#include "win32.h"

namespace {

struct verb_entry {
    LONG number;
    std::string name;
    UINT flags;
};

// The verbs a container shows (0 and up, marked for its menu), by number.
std::vector<verb_entry> container_verbs(REFCLSID clsid, LONG last) {
    std::vector<verb_entry> out;
    const std::string key = "CLSID\\" + kr_guid_text(clsid) + "\\verb\\";
    for (LONG n = 0; n <= last; ++n) {
        const std::string value = kr_reg_default(key + std::to_string(n));
        if (value.empty()) continue;
        const size_t first = value.find(',');
        const size_t second = first == std::string::npos ? std::string::npos : value.find(',', first + 1);
        const std::string name = value.substr(0, first);
        const UINT flags =
            first == std::string::npos ? 0 : static_cast<UINT>(std::strtoul(value.c_str() + first + 1, nullptr, 10));
        const unsigned long attributes =
            second == std::string::npos ? OLEVERBATTRIB_ONCONTAINERMENU : std::strtoul(value.c_str() + second + 1, nullptr, 10);
        if (name.empty() || !(attributes & OLEVERBATTRIB_ONCONTAINERMENU)) continue;
        // Only the states a verb may carry into the menu; never a popup or separator.
        out.push_back({n, name, static_cast<UINT>(flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED))});
    }
    return out;
}

std::string short_type_of(IOleObject* object, REFCLSID clsid) {
    std::string type = kr_reg_default("CLSID\\" + kr_guid_text(clsid) + "\\AuxUserType\\2");
    if (!type.empty()) return type;
    LPOLESTR name = nullptr;
    if (SUCCEEDED(object->GetUserType(USERCLASSTYPE_SHORT, &name)) && name != nullptr) {
        type = kr_narrow(name);
        CoTaskMemFree(name);
    }
    return type;
}

}  // namespace

BOOL OleUIAddVerbMenu(IOleObject* object, LPCSTR short_type, HMENU menu, UINT position, UINT first_verb,
                      UINT last_verb, BOOL add_convert, UINT convert, HMENU* popup) {
    if (popup != nullptr) *popup = HMENU();
    if (!IsMenu(menu)) return FALSE;
    DeleteMenu(menu, position, MF_BYPOSITION);
    if (object == nullptr || last_verb < first_verb) {
        InsertMenu(menu, position, MF_BYPOSITION | MF_STRING | MF_GRAYED, first_verb, "&Object");
        return FALSE;
    }
    CLSID clsid = GUID_NULL;
    object->GetUserClassID(&clsid);
    const std::string type = short_type != nullptr ? std::string(short_type) : short_type_of(object, clsid);
    const std::string object_text = type.empty() ? "&Object" : type + " &Object";
    const std::vector<verb_entry> verbs = container_verbs(clsid, static_cast<LONG>(last_verb - first_verb));
    if (verbs.empty() && !add_convert) {
        // No verb of its own: the entry runs the object's primary verb.
        InsertMenu(menu, position, MF_BYPOSITION | MF_STRING, first_verb, object_text.c_str());
        return TRUE;
    }
    if (verbs.size() == 1 && !add_convert) {
        const std::string text = verbs[0].name + " " + object_text;
        InsertMenu(menu, position, MF_BYPOSITION | MF_STRING | verbs[0].flags,
                   first_verb + static_cast<UINT>(verbs[0].number), text.c_str());
        return TRUE;
    }
    HMENU sub = CreatePopupMenu();
    if (!sub) return FALSE;
    if (verbs.empty()) AppendMenu(sub, MF_STRING, first_verb, "&Open");
    for (const verb_entry& v : verbs)
        AppendMenu(sub, MF_STRING | v.flags, first_verb + static_cast<UINT>(v.number), v.name.c_str());
    if (add_convert) {
        AppendMenu(sub, MF_SEPARATOR, 0, nullptr);
        AppendMenu(sub, MF_STRING, convert, "&Convert...");
    }
    InsertMenu(menu, position, MF_BYPOSITION | MF_POPUP, sub.v, object_text.c_str());
    if (popup != nullptr) *popup = sub;
    return TRUE;
}
