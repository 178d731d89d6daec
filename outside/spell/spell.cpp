// The spelling engine on Hunspell.
#include "spell.h"

#include <hunspell.hxx>

#include "kr/codepage.h"

#include <cctype>
#include <memory>
#include <sys/stat.h>

namespace {

std::unique_ptr<Hunspell> g_engine;
std::string g_name;
bool g_utf8 = false;  // the dictionary's words are UTF-8 (else bytes of a Latin code page)

// A word of the system (Windows-1252) in the dictionary's encoding, and back; a word that
// has no Windows-1252 spelling comes back empty.
std::string to_dictionary(const std::string& word) { return g_utf8 ? kr::cp1252_to_utf8(word) : word; }
std::string from_dictionary(const std::string& word) {
    if (!g_utf8) return word;
    std::string out;
    return kr::utf8_to_cp1252(word, &out) ? out : std::string();
}

bool safe_name(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool spell_engine_open(const std::string& name) {
    if (g_engine && name == g_name) return true;
    if (!safe_name(name)) return false;
    for (const char* folder : {"/usr/share/hunspell/", "/usr/share/myspell/"}) {
        const std::string base = std::string(folder) + name;
        if (!exists(base + ".aff") || !exists(base + ".dic")) continue;
        g_engine = std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
        g_name = name;
        const std::string encoding = g_engine->get_dict_encoding();
        g_utf8 = encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8";
        return true;
    }
    return false;
}

bool spell_engine_known(const std::string& word) { return !g_engine || g_engine->spell(to_dictionary(word)); }

std::vector<std::string> spell_engine_suggest(const std::string& word) {
    if (!g_engine) return {};
    std::vector<std::string> out;
    for (const std::string& s : g_engine->suggest(to_dictionary(word)))
        if (std::string w = from_dictionary(s); !w.empty()) out.push_back(w);
    return out;
}
