// The spelling engine on Hunspell, loaded at the first dictionary opened rather than with
// the program: few runs check spelling, and every start paid for the library's loading
// and relocation.
#include "spell.h"

#include <dlfcn.h>
#include <hunspell.h>

#include "kr/codepage.h"

#include <cctype>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Hunspell's C interface, looked up in the library when it is first needed.
#define KR_HUNSPELL_FUNCTIONS(X) X(create) X(destroy) X(spell) X(suggest) X(free_list) X(get_dic_encoding)
struct HunspellLibrary {
#define KR_HUNSPELL_FIELD(name) decltype(&::Hunspell_##name) name;
    KR_HUNSPELL_FUNCTIONS(KR_HUNSPELL_FIELD)
#undef KR_HUNSPELL_FIELD
};
HunspellLibrary g_lib{};

bool library_loaded() {
    static int state = 0;  // 1 loaded, -1 refused (said once on the standard error)
    if (state != 0) return state > 0;
    // The run-time name of the library, as its package installs it.
    void* library = dlopen("libhunspell-1.7.so.0", RTLD_NOW | RTLD_LOCAL);
    HunspellLibrary l{};
    std::string missing;
    if (library == nullptr) {
        const char* why = dlerror();
        missing = why ? why : "libhunspell-1.7.so.0 not found";
    } else {
#define KR_HUNSPELL_TAKE(name)                                                               \
        l.name = reinterpret_cast<decltype(l.name)>(dlsym(library, "Hunspell_" #name));      \
        if (l.name == nullptr && missing.empty()) missing = "it has no Hunspell_" #name;
        KR_HUNSPELL_FUNCTIONS(KR_HUNSPELL_TAKE)
#undef KR_HUNSPELL_TAKE
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "korvelin: cannot load Hunspell: %s\n", missing.c_str());
        if (library != nullptr) dlclose(library);
        state = -1;
        return false;
    }
    g_lib = l;
    state = 1;
    return true;
}

Hunhandle* g_engine = nullptr;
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
        if (!library_loaded()) return false;
        Hunhandle* engine = g_lib.create((base + ".aff").c_str(), (base + ".dic").c_str());
        if (engine == nullptr) return false;
        if (g_engine != nullptr) g_lib.destroy(g_engine);
        g_engine = engine;
        g_name = name;
        const char* dictionary_encoding = g_lib.get_dic_encoding(g_engine);
        const std::string encoding = dictionary_encoding ? dictionary_encoding : "";
        g_utf8 = encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8";
        return true;
    }
    return false;
}

bool spell_engine_known(const std::string& word) {
    return g_engine == nullptr || g_lib.spell(g_engine, to_dictionary(word).c_str()) != 0;
}

std::vector<std::string> spell_engine_suggest(const std::string& word) {
    if (!g_engine) return {};
    std::vector<std::string> out;
    char** list = nullptr;
    const int n = g_lib.suggest(g_engine, &list, to_dictionary(word).c_str());
    for (int i = 0; i < n; ++i)
        if (std::string w = from_dictionary(list[i]); !w.empty()) out.push_back(w);
    if (list != nullptr) g_lib.free_list(g_engine, &list, n);
    return out;
}
