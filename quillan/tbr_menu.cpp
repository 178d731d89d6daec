// The menu file KORVELIN.MNU and the menu bands built from it: one menu bar for 2D mode,
// one for 3D mode and a pop-up band per pop-up menu. When the file is missing or cannot
// be read the program says so and builds the menus it carries inside (the shipped file).
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kro_constants.h"
#include "quillan.h"
#include "strings_lib.h"
#include "tbr_state.h"

extern const char kBuiltinMenuFile[];  // the shipped menu file (generated)

namespace {

// Line ends are not in the list, so callers turn them into spaces first. The terminator is, so a
// loop that skips separators must test for it separately or it would run past the text.
bool is_separator(char c) { return c == ' ' || c == ',' || c == '=' || c == '\t' || c == '\0'; }

// Only the start of the token is compared, regardless of case, so a longer word that begins with
// the keyword matches as well.
bool begins(const char* token, const char* keyword) { return strncasecmp(token, keyword, std::strlen(keyword)) == 0; }

// The command names the library knows besides the command ids of the macro language.
struct CommandName {
    const char* name;
    int16_t id;
};
// Two ids have two names each: 170 and 172 stand for a menu and also for a list. Id 199 makes
// tbr_build_menu_bands turn the item into the window list.
constexpr CommandName kMoreNames[] = {
    {"IDM_ALIGN_CENTER_HOR", 1173}, {"IDM_ALIGN_CENTER_VER", 1174}, {"IDM_ALIGN_ORIGIN_HOR", 1175},
    {"IDM_ALIGN_ORIGIN_VER", 1176}, {"IDM_ALTER_BULGE", 1192},
    {"IDM_SYMBOL_ATTRIBUTES_TABLE", 1177}, {"IDM_EDIT_SYMBOL_ATTRIBUTES_TABLE", 1178}, {"IDM_CLIP_OBJECT", 1269},
    {"IDM_DRAW_CIRCLE_3POINTS", 1007}, {"IDM_UTIL_CONVERT_LOG2CSV", 1843}, {"IDM_3DTARNET_START", 1860},
    {"IDM_3DTARNET_EXPORT", 1861}, {"IDM_3DTARNET_IMPORT", 1862}, {"IDM_POINT", 155}, {"IDM_WINDOW", 156},
    {"IDM_WINDOWX", 157}, {"IDM_POLYGON", 158}, {"IDM_POLYCUT", 159}, {"IDM_VOLUME", 160}, {"IDM_KEY", 161},
    {"IDM_FILE", 162}, {"IDM_SQL", 163}, {"IDM_PROPERTIES", 164}, {"IDM_LAST", 165}, {"IDM_CLEAR", 166},
    {"IDM_RESET", 167}, {"IDM_ALL", 168}, {"IDM_FILE_MENU", 170}, {"IDM_FILEREFERENCE_MENU", 171},
    {"IDM_FILESEND_MENU", 172}, {"IDM_EDIT_MENU", 173}, {"IDM_EDITALIGN_MENU", 174},
    {"IDM_EDITDUPLICATE_MENU", 175}, {"IDM_EDITTEXT_MENU", 176}, {"IDM_EDITASSOC_MENU", 177},
    {"IDM_ALTER_MENU", 178}, {"IDM_DRAW_MENU", 179}, {"IDM_SYMBOL_MENU", 180}, {"IDM_SYMBOLEXPAND_MENU", 181},
    {"IDM_SYMBOLEXPANDG_MENU", 182}, {"IDM_UTILITY_MENU", 183}, {"IDM_UTILITYMACRO_MENU", 184},
    {"IDM_UTILITYQUERY_MENU", 185}, {"IDM_UTILITYDDE_MENU", 186}, {"IDM_UTILITYATTRIBUTES_MENU", 187},
    {"IDM_UTILITYPOST_MENU", 188}, {"IDM_UTILITYRENDER_MENU", 189}, {"IDM_UTILITYDIGITIZER_MENU", 190},
    {"IDM_OPTIONS_MENU", 191}, {"IDM_GRID_MENU", 192}, {"IDM_VIEW_MENU", 193}, {"IDM_WINDOW_MENU", 194},
    {"IDM_HELP_MENU", 195}, {"IDM_3DTARNET_MENU", 196}, {"IDM_FILESENDLIST", 172}, {"IDM_DEFDWGLIST", 170},
    {"IDM_WINDOWLIST", 199},
};

// Reads the menu text into records; false with the message to show.
bool parse_menu_text(char* text, int16_t entries, int32_t* message) {
    *message = 4407;
    // One open menu or pop-up: the number of its band and the position its next item will take.
    // Bands are numbered in the order of MENU and POPUP, the same order in which
    // tbr_build_menu_bands adds them, so the numbers serve as band indices as long as these are
    // the control's first bands.
    struct Level {
        int16_t band, items;
    };
    std::vector<Level> levels;
    int16_t bands = 0, depth = 0;
    // The record added last. Text, id, SEP and 2D/3D tokens carry no item of their own and fill in
    // this one.
    menu_record* current = nullptr;
    int16_t count = 0;
    auto add = [&](menu_record r) -> bool {
        // More records than the file announced are an error, never written past the table.
        if (count >= entries) return false;
        tbr.menus[count] = r;
        current = &tbr.menus[count++];
        return true;
    };
    tbr.token_next = nullptr;
    for (char* token = tbr_next_token(text); token != nullptr; token = tbr_next_token(nullptr)) {
        // The keywords are matched by their beginning, so the order of the tests counts: MENUSTYLE
        // and MENUITEM have to come before MENU. Tokens that match nothing, such as the ENTRIES
        // head, are passed over.
        if (token[0] == '"') {
            if (current) {
                // The tokenizer leaves the opening quote in place, hence token + 1. Longer texts
                // are cut to kMenuText characters.
                std::strncpy(current->text, token + 1, kMenuText);
                current->text[kMenuText] = '\0';
            }
        } else if (begins(token, "MENUSTYLE")) {
            char* value = tbr_next_token(nullptr);
            const long style = value ? std::strtol(value, nullptr, 10) : 0;
            // A style outside 0 to 3, or a missing one, becomes 0.
            tbr.menu_style = static_cast<int16_t>(style >= 0 && style <= 3 ? style : 0);
        } else if (begins(token, "2D")) {
            if (current) current->id = kMode2D;
        } else if (begins(token, "3D")) {
            if (current) current->id = kMode3D;
        } else if (begins(token, "IDM")) {
            if (current) current->id = CTbrGetIDMValue(token);
        } else if (begins(token, "SEP")) {
            // A separator starts as a MENUITEM record and just changes its type, so it keeps its
            // position among the items.
            if (current) current->type = 1;
        } else if (begins(token, "MENUITEM")) {
            if (levels.empty()) return false;
            Level& l = levels.back();
            if (!add(menu_record{2, -1, 0, l.band, 0, l.items++, ""})) return false;
        } else if (begins(token, "MENU")) {
            // The END of the previous menu has taken depth to -1; without this reset the next
            // menu's pop-ups would be one level too low. Pop-ups directly in a menu bar have level
            // 1, which CTbrSwitchMacroMenu looks for.
            depth = 0;
            if (levels.size() >= static_cast<size_t>(kBandStack)) return false;
            if (!add(menu_record{4, 0, 0, 0, 0, 0, ""})) return false;
            levels.push_back(Level{bands++, 0});
        } else if (begins(token, "POPUP")) {
            if (levels.empty() || levels.size() >= static_cast<size_t>(kBandStack)) return false;
            ++depth;
            Level& l = levels.back();
            // The record stores the number of the band about to be opened, the same one that the
            // next line pushes and then counts up.
            if (!add(menu_record{3, depth, 0, l.band, bands, l.items++, ""})) return false;
            levels.push_back(Level{bands++, 0});
        } else if (begins(token, "BEGIN")) {
            if (!add(menu_record{5, -2, 0, 0, 0, 0, ""})) return false;
        } else if (begins(token, "END")) {
            // An END with nothing open is an error, but levels still open when the text runs out
            // are accepted.
            if (levels.empty()) return false;
            if (!add(menu_record{6, -3, 0, 0, 0, 0, ""})) return false;
            --depth;
            levels.pop_back();
        }
    }
    tbr.menu_count = count;
    return true;
}

// The file's whole text, or false.
bool read_file(const std::string& path, std::string* text, bool* missing) {
    *missing = false;
    HANDLE f = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    // Any failure to open counts as missing, whatever the cause; a file that opens but cannot be
    // read through, or passes 16 MB, returns false with missing left false.
    if (f == INVALID_HANDLE_VALUE) {
        *missing = true;
        return false;
    }
    char buffer[8192];
    DWORD got = 0;
    bool ok = true;
    for (;;) {
        if (!ReadFile(f, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        text->append(buffer, got);
        if (text->size() > (16u << 20)) {
            ok = false;
            break;
        }
    }
    CloseHandle(f);
    return ok;
}

}  // namespace

// Takes the text by value because the tokenizer writes terminators into it; the head is a separate
// copy for the same reason. Returns 0 on success, else the number of the message to show.
int32_t tbr_menu_text_read(std::string text) {
    // The head names the number of records.
    std::string head = text.substr(0, 260);
    for (char& c : head)
        if (c == '\r' || c == '\n') c = ' ';
    tbr.token_next = nullptr;
    char* first = tbr_next_token(head.data());
    char* count = first ? tbr_next_token(nullptr) : nullptr;
    const long n = count ? std::strtol(count, nullptr, 10) : 0;
    // The limit of 30000 keeps the count within int16_t. The announced number has to cover the
    // BEGIN and END records too, as each takes a place in the table.
    if (first == nullptr || !begins(first, "ENTRIES") || n <= 0 || n > 30000) return 4407;
    // The whole file is read, however long: a long file is not cut short.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    const int16_t entries = static_cast<int16_t>(n);
    // A table from an earlier read is resized and, with an old size of 0, cleared completely. This
    // also happens when the built-in menus are read after a file that failed halfway.
    if (tbr.menus == nullptr) tbr.menus = static_cast<menu_record*>(tbr_alloc(sizeof(menu_record) * static_cast<size_t>(entries)));
    else tbr.menus = static_cast<menu_record*>(tbr_grow(tbr.menus, 0, sizeof(menu_record) * static_cast<size_t>(entries)));
    if (tbr.menus == nullptr) return 4407;
    int32_t message = 0;
    if (!parse_menu_text(text.data(), entries, &message)) {
        // The table stays allocated, but with a count of 0 the update functions treat it as having
        // no menus.
        tbr.menu_count = 0;
        return message;
    }
    return 0;
}

extern "C" int16_t CTbrGetIDMValue(const char* name) {
    if (name == nullptr) return -1;
    const int32_t shared = get_idm_value(name);
    // The shared lookup goes first, so its ids win over kMoreNames; 0xFFFF in the low word is its
    // sign for an unknown name.
    if ((shared & 0xFFFF) != 0xFFFF) return static_cast<int16_t>(shared & 0xFFFF);
    for (const CommandName& c : kMoreNames)
        if (strcasecmp(c.name, name) == 0) return c.id;
    return -1;
}

// Works like strtok: a text starts the scan, null continues it, and each token is ended in place
// with a terminator. The position is kept in tbr.token_next, so one text can be scanned at a time.
// MENUITEM "Open, all", IDM_KEY gives MENUITEM, then "Open, all with its opening quote, then
// IDM_KEY.
char* tbr_next_token(char* text) {
    char* p = text != nullptr ? text : tbr.token_next;
    if (p == nullptr) return nullptr;
    while (*p != '\0' && is_separator(*p)) ++p;
    if (*p == '\0') {
        tbr.token_next = nullptr;
        return nullptr;
    }
    char* start = p;
    // Separators inside quotes belong to the text. The opening quote stays as the parser's sign
    // that this is a caption, not a keyword. A quote that is never closed ends the scan.
    if (*p == '"') {
        char* close = std::strchr(p + 1, '"');
        if (close == nullptr) {
            tbr.token_next = nullptr;
            return nullptr;
        }
        *close = '\0';
        tbr.token_next = close + 1;
        return start;
    }
    while (*p != '\0' && !is_separator(*p)) ++p;
    if (*p != '\0') {
        *p = '\0';
        tbr.token_next = p + 1;
    } else {
        // Left on the terminator, so that the next call finds nothing and returns null.
        tbr.token_next = p;
    }
    return start;
}

// A file without the menu bar of 2D mode, the mode the program starts in, would leave
// the frame with none: 0 when it has one, else the message that says so.
static int32_t menu_bar_missing() {
    for (int16_t i = 0; i < tbr.menu_count; ++i)
        if (tbr.menus[i].type == 4 && tbr.menus[i].id == kMode2D) return 0;
    return 4409;
}

// Returns 1 whenever there are menus to build, from the file or from the program; the error box
// for a bad file does not make it fail.
int16_t tbr_menu_file_read() {
    const std::string path = tbr_path(KRO_USR_PATH) + "\\KORVELIN.MNU";
    std::string text;
    bool missing = false;
    int32_t message = 0, reason = 0;
    if (!read_file(path, &text, &missing)) message = missing ? 4406 : 4407;
    else message = tbr_menu_text_read(text);
    // A file that parsed but has no 2D menu bar is refused as well. The user then sees message
    // 4407 with 4409 added as the reason.
    if (message == 0 && (reason = menu_bar_missing()) != 0) message = 4407;
    if (message == 0) return 1;
    tbr_error_box((tbr_message(message) + (reason != 0 ? tbr_message(reason) : std::string())).c_str());
    // The menus the program carries stand in for the file.
    tbr.menu_style = 0;
    // The style was set back because a MENUSTYLE in the refused file may already have changed it;
    // the built-in text can still set its own.
    if (tbr_menu_text_read(kBuiltinMenuFile) != 0) return 0;
    return 1;
}

// Replays the records in order, with a stack of open bands in place of the nesting. Every record
// of type 1, 2 or 3 adds one tool to the innermost open band, which is what makes the positions
// counted by the parser match the tools.
void tbr_build_menu_bands() {
    tbar::Control& c = tbr_control();
    int stack[kBandStack];
    int level = -1;
    // Pop-ups and separators have no command id in the control, so they draw from this one
    // counter. A pop-up's menu id, such as 170, stays in its record.
    int32_t next_id = 8800;
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        const menu_record& r = tbr.menus[i];
        const int current = level >= 0 ? stack[level] : -1;
        switch (r.type) {
            case 4: {
                const bool is_2d = r.id == kMode2D;
                const int band = c.add_band(is_2d ? "MENU 2D" : "MENU 3D");
                (is_2d ? tbr.menu_band_2d : tbr.menu_band_3d) = static_cast<int16_t>(band);
                tbar::Band* b = c.band(band);
                b->caption = r.text;
                b->values[16] = 1;
                // Both menu bars start hidden; CTbrSwitchMenu shows the one that is wanted.
                b->visible = false;
                b->kind = tbar::Kind::MenuBar;
                if (level + 1 < kBandStack) stack[++level] = band;
                break;
            }
            case 3: {
                char name[32];
                std::snprintf(name, sizeof name, "Popup#%ld", static_cast<long>(next_id));
                if (tbar::Tool* t = c.band_add_tool(current, next_id, name)) {
                    // The name ties the two halves together: the tool in the parent band opens the
                    // band added below under the same name, for example Popup#8800.
                    t->popup = name;
                    t->caption = r.text;
                }
                const int band = c.add_band(name);
                tbar::Band* b = c.band(band);
                b->caption = r.text;
                b->values[16] = 1;
                b->visible = true;
                b->kind = tbar::Kind::Popup;
                if (level + 1 < kBandStack) stack[++level] = band;
                ++next_id;
                break;
            }
            case 2:
                if (tbar::Tool* t = c.band_add_tool(current, r.id, r.text)) {
                    // The window list keeps the name it was added with and gets a style instead of
                    // a caption.
                    if (r.id == 199) t->style = tbar::kWindowList;
                    else t->caption = r.text;
                }
                break;
            case 1:
                if (tbar::Tool* t = c.band_add_tool(current, next_id, "SEPARATOR")) {
                    t->style = tbar::kSeparator;
                    t->caption = r.text;
                }
                ++next_id;
                break;
            case 6:
                if (level >= 0) --level;
                break;
            default: break;
        }
    }
}
