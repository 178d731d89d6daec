// The atom table that window classes and registered window messages share, as in
// Win32: a name, compared without regard to case, always maps to the same number from
// 0xC000 up.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "user/window.h"

namespace kr {
namespace {

constexpr unsigned kFirstAtom = 0xC000;
constexpr unsigned kLastAtom = 0xFFFF;

std::string fold_case(const char* name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::unordered_map<std::string, ATOM>& atoms() {
    static std::unordered_map<std::string, ATOM> table;
    return table;
}

// Each atom's name as first spelled, by atom - 0xC000.
std::vector<std::string>& atom_names() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

ATOM atom_add(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    std::string key = fold_case(name);
    auto& table = atoms();
    auto found = table.find(key);
    if (found != table.end()) return found->second;
    unsigned next = kFirstAtom + static_cast<unsigned>(table.size());
    if (next > kLastAtom) return 0;  // the table is full
    table.emplace(std::move(key), static_cast<ATOM>(next));
    atom_names().emplace_back(name);
    return static_cast<ATOM>(next);
}

const char* atom_name(unsigned atom) {
    if (atom < kFirstAtom || atom - kFirstAtom >= atom_names().size()) return nullptr;
    return atom_names()[atom - kFirstAtom].c_str();
}

}  // namespace kr

UINT RegisterWindowMessage(LPCSTR name) {
    // A pointer below 0x10000 is an atom, not a name: there is nothing to register.
    if (reinterpret_cast<ULONG_PTR>(name) < 0x10000) return 0;
    return kr::atom_add(name);
}

int GetClipboardFormatName(UINT format, LPSTR name, int max) {
    const char* known = kr::atom_name(format);
    if (known == nullptr || name == nullptr || max <= 0) return 0;
    std::string text(known);
    if (text.size() >= static_cast<size_t>(max)) text.resize(static_cast<size_t>(max) - 1);
    std::memcpy(name, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}
