// Every command a person runs is within reach: an item of the shipped menu file, a tool of
// the shipped tool bars or an entry of an object's context menu. The menu file and the
// tool bars are read by Quillan's own readers, so a name it cannot resolve, a command in
// the bar of the wrong mode, an item without an underlined letter or a clash of them shows
// here by name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kr/resources.h"
#include "quillan.h"
#include "tbr_state.h"
#include "win32.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kData = std::string(KR_SOURCE_DIR) + "/data/";

// Commands that are no menu item, tool or context entry, each with its reason.
const std::map<int, const char*> kNotItems = {
    {407, "DDE notice: a client changed an object; the DDE library sends it"},
    {408, "DDE notice: a client changed vertices; the DDE library sends it"},
    {1264, "DDE notice of a new drawing, sent to the DDE library"},
    {1265, "DDE event code the notices are passed on with"},
    {2799, "add-on debugging hook: does nothing"},
    {3000, "context switch notice of the OLE server"},
    {3001, "files dropped on the frame"},
    {3003, "double click on an embedded object activates it"},
    {1244, "server settings dialog: no handler, nothing to set"},
    {2214, "3D server settings dialog: no handler, nothing to set"},
    {1282, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1283, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1284, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1285, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1286, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1287, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1288, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1289, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1290, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1291, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1292, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
    {1293, "wall object command without a handler: walls are double lines, joined by Alter > Walls"},
};

// The library's own command names besides the table (the pop-up, list and selection-tool
// names are no commands of their own).
const char* kLibraryCommands[] = {
    "IDM_ALIGN_CENTER_HOR",  "IDM_ALIGN_CENTER_VER", "IDM_ALIGN_ORIGIN_HOR",        "IDM_ALIGN_ORIGIN_VER",
    "IDM_ALTER_BULGE",       "IDM_CLIP_OBJECT",      "IDM_DRAW_CIRCLE_3POINTS",     "IDM_UTIL_CONVERT_LOG2CSV",
    "IDM_3DTARNET_START",    "IDM_3DTARNET_EXPORT",  "IDM_3DTARNET_IMPORT",         "IDM_SYMBOL_ATTRIBUTES_TABLE",
    "IDM_EDIT_SYMBOL_ATTRIBUTES_TABLE",
};

// Every command a person could run: the table's IDM_ names and the library's own, less
// the add-on slots, the drawing list and the object verbs, which the program fills in.
std::map<int, std::string> commands() {
    std::map<int, std::string> out;
    std::istringstream table(slurp(std::string(KR_SOURCE_DIR) + "/strings/data/constants.tbl"));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::string name;
        long id = 0;
        if (!(words >> name >> id) || name.rfind("IDM_", 0) != 0) continue;
        out.emplace(static_cast<int>(id), name);
    }
    for (const char* name : kLibraryCommands) {
        const int16_t id = CTbrGetIDMValue(name);
        EXPECT_NE(id, -1) << name;
        out.emplace(id, name);
    }
    std::erase_if(out, [](const auto& c) {
        const int id = c.first;
        return (id >= 2800 && id <= 2999) || (id >= 1820 && id <= 1829) || (id >= 1270 && id <= 1279);
    });
    return out;
}

// 2D-only commands are 1000-1799, 3D-only ones 2000-2799: the other mode refuses them.
// Exit (1203) is the main loop's own, taken before the dispatcher looks at the mode.
bool usable_in(int id, bool three_d) {
    if (id == 1203) return true;
    return three_d ? !(id >= 1000 && id <= 1799) : !(id >= 2000 && id <= 2799);
}

struct MenuFile {
    std::set<int> items;
    std::vector<std::string> faults;
};

MenuFile read_menu_file() {
    MenuFile m;
    EXPECT_EQ(tbr_menu_text_read(slurp(kData + "KORVELIN.MNU")), 0);
    bool three_d = false;
    // Texts by the band that holds them: each band is one pop-up (or a bar).
    std::map<int, std::map<char, std::string>> letters;
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        const menu_record& r = tbr.menus[i];
        if (r.type == 4) three_d = r.id == kMode3D;
        if (r.type != 2 && r.type != 3) continue;
        const std::string text = r.text;
        if (r.type == 2) {
            if (r.id == -1) m.faults.push_back("an unknown command name at \"" + text + "\"");
            if (r.id <= 0 || r.id == 199) continue;
            m.items.insert(r.id);
            if (!usable_in(r.id, three_d)) {
                m.faults.push_back(std::string(three_d ? "3D" : "2D") + " bar: \"" + text + "\" (" + std::to_string(r.id) +
                                   ") is refused in that mode");
            }
        }
        const size_t amp = text.find('&');
        if (amp == std::string::npos || amp + 1 >= text.size()) {
            m.faults.push_back("\"" + text + "\" has no underlined letter");
            continue;
        }
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
        auto [at, fresh] = letters[r.parent].emplace(letter, text);
        if (!fresh) m.faults.push_back("\"" + at->second + "\" and \"" + text + "\" share their underlined letter");
    }
    return m;
}

// The commands of the [Tool Bar] section of the shipped INI file, read with the library's
// token reader; a box whose picture is missing is a fault.
std::set<int> tool_bar_commands(std::vector<std::string>* faults) {
    std::set<int> out;
    std::istringstream ini(slurp(kData + "korvelin.ini"));
    std::string line;
    bool in_section = false;
    while (std::getline(ini, line)) {
        if (!line.empty() && line[0] == '[') in_section = line.rfind("[Tool Bar]", 0) == 0;
        if (!in_section || line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        tbr.token_next = nullptr;
        for (char* t = tbr_next_token(text.data()); t != nullptr; t = tbr_next_token(nullptr)) {
            const std::string token = t;
            if (strncasecmp(t, "IDM", 3) == 0) {
                const int16_t id = CTbrGetIDMValue(t);
                if (id == -1) faults->push_back("tool bar: unknown command " + token);
                out.insert(id);
            } else if (token.size() > 4 && strcasecmp(token.c_str() + token.size() - 4, ".BMP") == 0) {
                std::ifstream picture(kData + "BITMAPS/" + token);
                if (!picture.good()) faults->push_back("tool bar: no picture " + token);
            }
        }
    }
    return out;
}

void collect(const kr::MenuItem* items, uint16_t count, std::set<int>& out) {
    for (uint16_t i = 0; i < count; ++i) {
        if (items[i].flags & MF_POPUP) collect(items[i].items, items[i].item_count, out);
        else if (!(items[i].flags & MF_SEPARATOR)) out.insert(items[i].id);
    }
}

std::set<int> context_menu_commands() {
    std::set<int> out;
    const kr::ResourceTable* host = kr::module_resources_by_name("KORVELIN");
    EXPECT_NE(host, nullptr);
    for (const char* name : {"B2MENUS", "B2MENUS3D"}) {
        const kr::MenuTemplate* m = host ? kr::find_menu(host, name) : nullptr;
        EXPECT_NE(m, nullptr) << name;
        if (m != nullptr) collect(m->items, m->item_count, out);
    }
    return out;
}

TEST(Reach, EveryCommandIsAMenuItemAToolOrAContextEntry) {
    MenuFile menu = read_menu_file();
    std::vector<std::string> faults = menu.faults;
    std::set<int> reached = menu.items;
    reached.merge(tool_bar_commands(&faults));
    reached.merge(context_menu_commands());
    for (const std::string& f : faults) ADD_FAILURE() << f;

    EXPECT_LE(kNotItems.size(), 30u);
    const std::map<int, std::string> all = commands();
    std::string unreached, listed_but_reached;
    for (const auto& [id, name] : all) {
        const bool listed = kNotItems.count(id) != 0;
        if (!reached.count(id) && !listed) unreached += " " + std::to_string(id) + " " + name + ";";
        if (reached.count(id) && listed) listed_but_reached += " " + std::to_string(id) + " " + name + ";";
    }
    EXPECT_EQ(unreached, "") << "commands nothing reaches";
    // The list only shrinks: a command that became an item leaves it.
    EXPECT_EQ(listed_but_reached, "") << "listed as no item, yet reached";
    for (const auto& [id, reason] : kNotItems) EXPECT_TRUE(all.count(id)) << id << " is no command of the table";
}

}  // namespace

namespace {

// The pages the Help items open lie in the guide folder beside the program, read-only,
// and every page a page links to is there too.
TEST(Reach, HelpPagesAreInstalledReadOnly) {
    const std::string guide = std::string(KR_PROGRAM_DIR) + "/guide/";
    std::set<std::string> pages = {"index.html", "keyboard.html", "using-help.html", "macros.html"};
    std::set<std::string> seen;
    while (!pages.empty()) {
        const std::string page = *pages.begin();
        pages.erase(pages.begin());
        if (!seen.insert(page).second) continue;
        struct stat st {};
        ASSERT_EQ(stat((guide + page).c_str(), &st), 0) << page;
        EXPECT_EQ(st.st_mode & 0222, 0u) << page << " is writable";
        const std::string html = slurp(guide + page);
        EXPECT_NE(html.find("<h1"), std::string::npos) << page;
        for (size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
            const std::string target = html.substr(at + 6, html.find('"', at + 6) - at - 6);
            if (target.find(':') == std::string::npos) pages.insert(target.substr(0, target.find('#')));
        }
    }
    EXPECT_TRUE(seen.count("zml.html")) << "the macro language reference is linked";
    // Context help's index beside them, read-only too: every page it names is there, and
    // every part it names is a heading of that page.
    struct stat st {};
    ASSERT_EQ(stat((guide + "commands.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "commands.txt is writable";
    std::istringstream index(slurp(guide + "commands.txt"));
    int lines = 0;
    for (std::string number, page, part; index >> number >> page >> part; ++lines) {
        const std::string html = slurp(guide + page);
        ASSERT_FALSE(html.empty()) << page;
        if (part != "-") EXPECT_NE(html.find("id=\"" + part + "\""), std::string::npos) << page << "#" << part;
    }
    EXPECT_GT(lines, 100);
}

}  // namespace
