// The spelling engine on Hunspell.
#include "spell.h"

#include <hunspell.hxx>

#include <cctype>
#include <memory>
#include <sys/stat.h>

namespace {

std::unique_ptr<Hunspell> g_engine;
std::string g_name;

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
        return true;
    }
    return false;
}

bool spell_engine_known(const std::string& word) { return !g_engine || g_engine->spell(word); }

std::vector<std::string> spell_engine_suggest(const std::string& word) {
    if (!g_engine) return {};
    return g_engine->suggest(word);
}
