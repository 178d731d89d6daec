// Class names and class identifiers as the program's registry file pairs them.
#include <string>

#include "ole_internal.h"

// Looks up class pairings under the registry's classes root: program id to class id, the reverse,
// and file extension through program id to class id. Every lookup reads a key's default value
// here, where a missing key, a failed read and an empty value all come back as an empty string.
// The callers turn that into their own error codes, with the output already cleared.
std::string kr_reg_default(const std::string& key_path) {
    HKEY key;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    char text[260] = "";
    DWORD size = sizeof text, type = 0;
    const LONG got = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (got != ERROR_SUCCESS) return {};
    // The stored value may lack a terminator. The buffer starts zeroed, so only one filling all
    // 260 bytes loses its last character; a longer one fails the query.
    text[sizeof text - 1] = '\0';
    return text;
}

HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = GUID_NULL;
    if (progid == nullptr || progid[0] == 0) return CO_E_CLASSSTRING;
    const std::string name = kr_narrow(progid);
    // A program id is one key name: a separator would reach another key.
    if (name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
    const std::string text = kr_reg_default(name + "\\CLSID");
    if (text.empty() || !kr_guid_parse(text.c_str(), out)) {
        *out = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    const std::string progid = kr_reg_default("CLSID\\" + kr_guid_text(clsid) + "\\ProgID");
    if (progid.empty()) return REGDB_E_CLASSNOTREG;
    *out = kr_wide_task(progid.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT kr_class_of_file(const std::string& path, CLSID* out) {
    *out = GUID_NULL;
    const size_t dot = path.find_last_of('.');
    const size_t sep = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder: in C:\a.b\file the dot is at 4 and the
    // separator at 6, so there is no extension.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return MK_E_NOOBJECT;
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext.find('\\') != std::string::npos) return MK_E_NOOBJECT;
    const std::string progid = kr_reg_default(ext);
    if (progid.empty()) return MK_E_NOOBJECT;
    const std::u16string wide = kr_wide(progid.c_str());
    return SUCCEEDED(CLSIDFromProgID(wide.c_str(), out)) ? S_OK : MK_E_NOOBJECT;
}
