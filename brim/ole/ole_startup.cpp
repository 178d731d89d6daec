// The embedding runtime started and stopped with the program, the system's classes in
// the registry, and the start as an embedding server.
#include "ole/ole_startup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_record.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "kr/ini.h"
#include "lumerk.h"
#include "ole/ole_drop_target.h"
#include "ole/ole_server_document.h"

// The same identifier goes into the registry as text and to CoRegisterClassObject as a value. Both
// must agree, or a container would start the program from its registry entry and never find the
// class it asked for.
const CLSID CLSID_KorvelinDrawing = {0x6E3A1C52, 0x9B47, 0x4F0D, {0xA2, 0xE8, 0x5C, 0x1D, 0x7B, 0x90, 0x34, 0xF1}};
const IID IID_KrContainerObject = {0x2D90B7E4, 0x61C3, 0x4A58, {0x8F, 0x0B, 0x93, 0x7E, 0x25, 0xD1, 0x4C, 0x6A}};
const IID IID_KrServerObject = {0xB84F2A19, 0x3E06, 0x47D2, {0x9C, 0x71, 0x0A, 0x5B, 0xE3, 0x28, 0xF6, 0x9D}};

// These four stay null until ole_container_objects_create fills them. A null one means "still to
// be made", so a later call makes just those.
IOleClientSite* ole_client_site = nullptr;
IAdviseSink* ole_advise_sink = nullptr;
IOleUILinkContainer* ole_link_container = nullptr;
IDropTarget* ole_drop_target = nullptr;

IDropTarget* ole_drop_target_new() { return ole_drop_target_object(); }

namespace {

// Meaningful only while g_factory_registered is true; the flag, not the cookie's value, tells
// whether there is something to revoke.
DWORD g_factory_cookie = 0;
bool g_factory_registered = false;

void reg_default(const std::string& key_path, const std::string& value) {
    HKEY key;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;  // a failing write leaves the others in place
    // A null value name writes the key's default value. The byte count includes the closing zero,
    // so "17" is stored as 3 bytes.
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

std::string message(int id) { return std::string(get_string(id)); }

// The program's own file as the module layer knows it (its real name, whatever the
// program file is called).
std::string program_path() {
    // Starts as an empty string, so a lookup that writes nothing gives an empty path rather than
    // stray bytes.
    char path[kPathSize] = "";
    GetModuleFileName(GetModuleHandle("KORVELIN"), path, sizeof path);
    return path;
}

// The spelling engine's texts and the messages they come from.
struct spelling_text {
    const char* value;
    int id;
};
// Each row carries its own message number because the numbers have a gap: 1933 is followed by
// 1935. Computing them from the row's position would shift every text from PolishStr on.
const spelling_text kSpellingTexts[] = {
    {"AmericanEnglishStr", 1900},
    {"AnyLangStr", 1901},
    {"AutoChangeActionStr", 1902},
    {"AutoChangePreserveCaseActionStr", 1903},
    {"BritishEnglishStr", 1904},
    {"CapitalizationStr", 1905},
    {"CatalanStr", 1906},
    {"CheckSpellingStr", 1907},
    {"ConditionalChangeActionStr", 1908},
    {"ConditionalChangePreserveCaseActionStr", 1909},
    {"ConsiderReplacingStr", 1910},
    {"CzechStr", 1911},
    {"DanishStr", 1912},
    {"DeleteStr", 1913},
    {"DoubledWordStr", 1914},
    {"DutchStr", 1915},
    {"EditLexiconStr", 1916},
    {"ErrorOpeningLexStr", 1917},
    {"ErrorReplacingWordStr", 1918},
    {"ExcludeActionStr", 1919},
    {"ExportFileStr", 1920},
    {"FinnishStr", 1921},
    {"FrenchStr", 1922},
    {"GermanStr", 1923},
    {"HungarianStr", 1924},
    {"IgnoreActionStr", 1925},
    {"ImportFileFilterStr", 1926},
    {"ImportFileStr", 1927},
    {"ItalianStr", 1928},
    {"LexFileFilterStr", 1929},
    {"MisspelledWordStr", 1930},
    {"NewLexFileStr", 1931},
    {"NorwegianBokmalStr", 1932},
    {"NorwegianNynorskStr", 1933},
    {"PolishStr", 1935},
    {"PortugueseBrazilStr", 1936},
    {"PortugueseIberianStr", 1937},
    {"ReplaceStr", 1938},
    {"RussianStr", 1939},
    {"SpanishStr", 1940},
    {"SwedishStr", 1941},
};

void register_spelling_texts() {
    HKEY key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Wintertree\\SSCE\\Strings", 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    for (const spelling_text& t : kSpellingTexts) {
        const std::string text = message(t.id);
        RegSetValueEx(key, t.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
    }
    RegCloseKey(key);
}

// Asks a new object for the private identifier and keeps the answer (count 1).
template <typename T>
bool keep_object(T* made, T** global) {
    if (made == nullptr) return false;
    void* kept = nullptr;
    // The answer comes back as a bare pointer and is cast to T unchecked, so the object must
    // answer this identifier with its T interface. On failure the global keeps its former value.
    if (FAILED(made->QueryInterface(IID_KrContainerObject, &kept)) || kept == nullptr) return false;
    *global = static_cast<T*>(kept);
    return true;
}

}  // namespace

// Runs at every start and overwrites what is there, so a moved program file corrects its own
// paths. Failed writes are not reported to the caller.
void ole_register_server() {
    // One rewrite of the registry file for the whole registration.
    kr::profile_batch_begin();
    const std::string program = program_path();
    const std::string doc = kr_guid_text(CLSID_KorvelinDrawing);
    const std::string clsid_key = "CLSID\\" + doc;
    const std::string product = message(1149);
    const std::string company = product + " from M.Q.R., Inc.";
    const char* kCurrent = "MQR.KORVELIN.2000";

    reg_default("KORVELIN", product + " drawing package");
    reg_default("KORVELIN\\CLSID", doc);
    reg_default("KORVELIN\\CurVer", kCurrent);
    reg_default("KORVELIN\\NotInsertable", "");
    // The older names lead to the same class and name the current version, but are marked
    // NotInsertable, so that only the current name is offered for inserting new objects.
    for (const char* progid : {"MQR.KORVELIN", "MQR.KORVELIN.99"}) {
        const std::string p = progid;
        reg_default(p, company);
        reg_default(p + "\\CLSID", doc);
        reg_default(p + "\\CurVer", kCurrent);
        reg_default(p + "\\NotInsertable", "");
    }
    const std::string cur = kCurrent;
    reg_default(cur, product + " Version 2000");
    reg_default(cur + "\\CLSID", doc);
    reg_default(cur + "\\Insertable", "");
    reg_default(cur + "\\shell\\open\\command", program + " %1");
    reg_default(cur + "\\protocol\\StdFileEditing\\server", program);
    reg_default(cur + "\\protocol\\StdFileEditing\\verb\\0", "&Edit");
    // The runtime starts this command with an embedding switch added, which olesrv_check_embedding
    // looks for.
    reg_default(clsid_key + "\\LocalServer32", program);
    reg_default(clsid_key + "\\InProcHandler32", "ole32.dll");
    reg_default(clsid_key + "\\ProgID", kCurrent);
    reg_default(clsid_key + "\\VersionIndependentProgID", "MQR.KORVELIN");
    reg_default(clsid_key + "\\Insertable", "");
    reg_default(clsid_key + "\\DataFormats\\GetSet\\0", "Korvelin Object,1,1,3");
    reg_default(clsid_key + "\\DataFormats\\GetSet\\1", "Embed Source,1,8,1");
    // The fields are format, aspect, medium and direction: here a metafile picture (3), as content
    // (1), in a metafile handle (32), for reading only (1).
    reg_default(clsid_key + "\\DataFormats\\GetSet\\2", "3,1,32,1");
    reg_default(clsid_key + "\\DataFormats\\GetSet\\3", "2,1,16,1");
    reg_default(clsid_key + "\\DefaultIcon", program + ",0");
    // After the name come the menu flags and the verb's attributes. The 2 puts Edit on the
    // container's menu; the negative verbs below are OLE's predefined ones and lack that bit.
    reg_default(clsid_key + "\\verb\\0", "&Edit,0,2");
    reg_default(clsid_key + "\\verb\\-1", "Show,0,0");
    reg_default(clsid_key + "\\verb\\-2", "Open,0,0");
    reg_default(clsid_key + "\\verb\\-3", "Hide,0,1");
    reg_default(clsid_key + "\\AuxUserType\\2", "Korvelin");
    reg_default(clsid_key + "\\AuxUserType\\3", "Korvelin Version 2000 ");
    // The bits add up: 17 is 1 (recompose on resize) plus 16 (cannot be linked from inside). The
    // subkey 4 overrides this for the icon aspect, where just the 16 remains.
    reg_default(clsid_key + "\\MiscStatus", "17");
    reg_default(clsid_key + "\\MiscStatus\\4", "16");
    // The data transfer object is the runtime's own here, served in this process: no
    // outside library is named for it.
    reg_default(".zrd", kCurrent);
    reg_default(".zml", kCurrent);
    register_spelling_texts();
    // The helpers above return quietly on a failed write, so one bad key still lets the batch
    // reach its end.
    kr::profile_batch_end();
}

int ole_container_objects_create() {
    if (ole_client_site != nullptr && ole_advise_sink != nullptr && ole_link_container != nullptr &&
        ole_drop_target != nullptr)
        return 1;
    // A null local can mean "already there" or "could not be made"; the second test tells them
    // apart by looking at the global. No global is set until every missing object has been made.
    IOleClientSite* site = ole_client_site != nullptr ? nullptr : ole_client_site_new();
    if (ole_client_site == nullptr && site == nullptr) return 0;
    IAdviseSink* sink = ole_advise_sink != nullptr ? nullptr : ole_advise_sink_new();
    if (ole_advise_sink == nullptr && sink == nullptr) return 0;
    IOleUILinkContainer* links = ole_link_container != nullptr ? nullptr : ole_link_container_new();
    if (ole_link_container == nullptr && links == nullptr) return 0;
    IDropTarget* drop = ole_drop_target != nullptr ? nullptr : ole_drop_target_new();
    if (ole_drop_target == nullptr && drop == nullptr) return 0;
    bool all = true;
    // The call stands before "&& all" so that it still runs after an earlier failure. If the sink
    // fails, the links and the drop target are kept all the same, the result is 0, and a later
    // call retries the sink alone.
    if (site != nullptr) all = keep_object(site, &ole_client_site) && all;
    if (sink != nullptr) all = keep_object(sink, &ole_advise_sink) && all;
    if (links != nullptr) all = keep_object(links, &ole_link_container) && all;
    if (drop != nullptr) all = keep_object(drop, &ole_drop_target) && all;
    return all ? 1 : 0;
}

int olesrv_factory_register() {
    if (g_factory_registered) return 1;
    IClassFactory* factory = olesrv_class_factory_get();
    if (factory == nullptr) return 0;
    void* kept = nullptr;
    // The query adds a reference for us, which is given back after the registration attempt
    // whether that succeeded or not.
    if (FAILED(factory->QueryInterface(IID_KrServerObject, &kept))) return 0;
    IUnknown* unknown = static_cast<IClassFactory*>(kept);
    const HRESULT hr =
        CoRegisterClassObject(CLSID_KorvelinDrawing, unknown, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &g_factory_cookie);
    unknown->Release();  // the registration holds it now
    if (FAILED(hr)) return 0;
    // Set only after success, so a failed attempt can be repeated and the revoke never uses an
    // invalid cookie.
    g_factory_registered = true;
    return 1;
}

void olesrv_factory_revoke() {
    if (!g_factory_registered) return;
    CoRevokeClassObject(g_factory_cookie);
    g_factory_registered = false;
    g_factory_cookie = 0;
}

// OLE must be initialized before any class is registered with it. The result is that of the
// factory alone; a failure to make the container objects does not show in it.
int ole_startup() {
    OleInitialize(nullptr);
    ole_register_server();
    ole_container_objects_create();
    // The old-style object stream is read through the aux stream by the container; its
    // reader needs nothing set up here.
    return olesrv_factory_register();
}

void ole_shutdown() {
    // Must come before OleUninitialize, since revoking needs the runtime still running.
    olesrv_factory_revoke();
    OleUninitialize();
}

int16_t str_contains(const char* text, const char* part) {
    // A null argument counts as "not contained". The comparison is case-sensitive, and an empty
    // part is found in any text.
    if (text == nullptr || part == nullptr) return 0;
    return std::strstr(text, part) != nullptr ? 1 : 0;
}

namespace {

// Where the switch starts as a word of its own: at the line's start or after a blank,
// and ended by a blank or the line's end (a folder named "dwg" ends no switch).
const char* find_switch(const char* line) {
    for (const char* p = line; *p != '\0'; ++p) {
        if (p != line && p[-1] != ' ' && p[-1] != '\t') continue;
        // The comparison stops at the line's end, and p[10] is read only after all nine letters
        // matched, so a short line is never overrun. In "/Embedding x" p[10] is the blank, and the
        // result points to it.
        if ((*p != '-' && *p != '/') || std::strncmp(p + 1, "Embedding", 9) != 0) continue;
        if (p[10] == '\0' || p[10] == ' ' || p[10] == '\t') return p + 10;
    }
    return nullptr;
}

}  // namespace

// Returns 0 only when the switch names a file that is too long or missing; embedded is already 1
// by then. No switch, or a switch without a file, gives 1. A non-null path must have room for
// kPathSize characters.
int16_t olesrv_check_embedding(const char* command_line, char* path) {
    app->embedded = 0;
    if (path != nullptr) path[0] = '\0';
    if (command_line == nullptr) return 1;
    const char* after = find_switch(command_line);
    if (after == nullptr) return 1;
    app->embedded = 1;
    while (*after == ' ' || *after == '\t') ++after;
    // All the rest of the line is one name, so inner blanks survive: -Embedding "C:\my plan.zrd"
    // yields C:\my plan.zrd once the outer blanks and quotes are gone.
    std::string name = after;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty()) return 1;
    // A name of exactly kPathSize characters is refused too, as the closing zero would have no
    // room. Checking before the copies leaves pending_drawing_path untouched on failure.
    if (name.size() >= static_cast<size_t>(kPathSize) || !file_exists(name.c_str())) return 0;
    str_copy_n(app->pending_drawing_path, name.c_str(), sizeof app->pending_drawing_path);
    if (path != nullptr) str_copy_n(path, name.c_str(), kPathSize);
    return 1;
}
