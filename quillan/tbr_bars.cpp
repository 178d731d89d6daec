// The toolbar definition file and the tool bars built from it: boxes (buttons with a
// command, an image, a macro and texts) and bars (rows of boxes and gaps for 2D or 3D
// mode). One tool bar shows at a time; with the toolbar switch on it follows the mode.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kro_constants.h"
#include "quillan.h"
#include "tbr_state.h"

namespace {

std::string profile(const char* key, const std::string& file) {
    char value[2048] = "";
    GetPrivateProfileString("Tool Bar", key, "", value, sizeof value, file.c_str());
    return value;
}

bool has_key(const char* key, const std::string& file) {
    char value[2048] = "";
    return GetPrivateProfileString("Tool Bar", key, "\x01", value, sizeof value, file.c_str()) != 1 ||
           value[0] != '\x01';
}

// Where the definition lies: [Tool Bar] File of the INI file, in the INI file's folder
// when it names no folder; the INI file itself without the key.
std::string definition_file() {
    std::string name = profile("File", tbr.ini_path);
    if (name.empty()) return tbr.ini_path;
    if (name.find('\\') == std::string::npos && name.find('/') == std::string::npos) {
        std::string folder = tbr.ini_path;
        const size_t cut = folder.find_last_of("\\/");
        folder = cut == std::string::npos ? "." : folder.substr(0, cut);
        name = folder + "\\" + name;
    }
    return name;
}

void copy_text(char* out, const char* text, size_t limit) {
    std::strncpy(out, text, limit);
    out[limit] = '\0';
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool contains(const char* token, const char* what) { return std::strstr(token, what) != nullptr; }

// Reads Bar1..BarR into bars b0..; the message of a fault, or 0.
int32_t read_bars(const std::string& file, int16_t bars, int16_t boxes, int16_t b0, int16_t x0) {
    for (int16_t k = 1; k <= bars; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "Bar%hd", k);
        if (!has_key(key, file)) return 1021;
        std::string line = profile(key, file);
        bar_record& bar = tbr.bars[b0 + k - 1];
        bar = bar_record{};
        int16_t n = 0;
        bool cut = false;
        tbr.token_next = nullptr;
        for (char* t = tbr_next_token(line.data()); t != nullptr; t = tbr_next_token(nullptr)) {
            if (t[0] == '"') {
                copy_text(bar.caption, t + 1, kMenuText);
            } else if (strncasecmp(t, "2D", 2) == 0) {
                bar.mode = kMode2D;
            } else if (strncasecmp(t, "3D", 2) == 0) {
                bar.mode = kMode3D;
            } else {
                int16_t entry;
                if (t[0] == 'g' || t[0] == 'G') {
                    entry = -99;
                } else {
                    char* end = nullptr;
                    const long m = std::strtol(t, &end, 10);
                    if (*end != '\0' || m < 1 || m > boxes) return 1020;
                    entry = static_cast<int16_t>(m + x0);
                }
                // A bar holds at most as many entries as there are boxes, and never more
                // than its record has room for.
                if (n >= x0 + boxes || n >= kBarEntries) {
                    cut = true;
                    break;
                }
                bar.entries[n++] = entry;
            }
        }
        bar.entries[n] = -1;
        bar.count = n;
        if (cut) tbr_error_box((std::string(bar.caption) + tbr_message(4408)).c_str());
    }
    return 0;
}

// Reads boxes 1..B into x0..; the message of a fault, or 0.
int32_t read_boxes(const std::string& file, int16_t boxes, int16_t x0) {
    for (int16_t k = 1; k <= boxes; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "%hd", k);
        if (!has_key(key, file)) return 1023;
        std::string line = profile(key, file);
        const int16_t index = static_cast<int16_t>(x0 + k - 1);
        box_record& box = tbr.boxes[index];
        box = box_record{};
        box.icon = 1;
        int texts = 0;
        std::string written;  // the image's name as the file writes it
        tbr.token_next = nullptr;
        for (char* t = tbr_next_token(line.data()); t != nullptr; t = tbr_next_token(nullptr)) {
            if (t[0] == '"') {
                if (texts < 4) {
                    copy_text(box.text[texts], t + 1, kMenuText);
                    box.flags = static_cast<int16_t>(box.flags | (16 << texts));
                    ++texts;
                }
            } else if (strncasecmp(t, "IDM", 3) == 0) {
                box.id = CTbrGetIDMValue(t);
            } else if (contains(t, ".BMP") || contains(t, ".bmp") || contains(t, ".ICO") || contains(t, ".ico")) {
                std::string name = t;
                if (contains(t, ".ICO") || contains(t, ".ico")) {
                    box.flags |= 2;
                    const size_t bracket = name.find('[');
                    if (bracket != std::string::npos) {
                        box.icon = static_cast<int16_t>(std::atoi(name.c_str() + bracket + 1));
                        name.resize(bracket);
                    }
                } else {
                    box.flags |= 1;
                }
                written = name;
                // Upper case as the file names are kept; the file layer finds them
                // without regard to case.
                copy_text(box.image, upper(name).c_str(), sizeof box.image - 1);
            } else if (contains(t, ".ZMX") || contains(t, ".zmx")) {
                copy_text(box.macro, upper(t).c_str(), kMenuText);
                box.flags |= 4;
                box.id = static_cast<int16_t>(8000 + index);
            }
        }
        if (box.image[0] == '\0') continue;
        const std::string places[] = {tbr_path(KRO_SCREEN_BITMAP_PATH) + "\\" + box.image,
                                      tbr_path(KRO_USR_PATH) + "\\BITMAPS\\" + box.image, written};
        for (const std::string& place : places) {
            if (!tbr_file_exists(place)) continue;
            tbr_image_load(place.c_str(), &box.bitmap, box.icon, static_cast<int16_t>(tbr.modification & 1));
            break;
        }
    }
    return 0;
}

void show_band(int16_t bar, bool visible) {
    if (tbar::Band* b = tbr_control().band(tbr.first_bar_band + bar)) b->visible = visible;
}

int16_t& last_of(int16_t mode) { return mode == kMode3D ? tbr.last_bar_3d : tbr.last_bar_2d; }

// The first bar of `mode` from `from` on, else from 0, else bar 0.
int16_t bar_of_mode(int16_t mode, int16_t from) {
    for (int16_t i = std::max<int16_t>(from, 0); i < tbr.bar_count; ++i)
        if (tbr.bars[i].mode == mode) return i;
    for (int16_t i = 0; i < tbr.bar_count; ++i)
        if (tbr.bars[i].mode == mode) return i;
    return 0;
}

void show_bar(int16_t bar, int16_t mode) {
    show_band(bar, true);
    tbr_control().recalc_layout();
    tbr.current_bar = bar;
    last_of(mode) = bar;
}

}  // namespace

void tbr_free_tables() {
    for (int16_t i = 0; tbr.boxes != nullptr && i < tbr.box_count; ++i) delete tbr.boxes[i].bitmap;
    tbr_free(tbr.boxes);
    tbr_free(tbr.bars);
    tbr.boxes = nullptr;
    tbr.bars = nullptr;
    tbr.box_count = tbr.bar_count = 0;
}

int16_t tbr_toolbar_file_read(int16_t* box_base, int16_t* bar_base) {
    const std::string file = definition_file();
    if (file == tbr.definition_path) return 0;
    copy_text(tbr.definition_path, file.c_str(), sizeof tbr.definition_path - 1);
    const int boxes = std::atoi(profile("BoxCount", file).c_str());
    const int bars = std::atoi(profile("BarCount", file).c_str());
    if (has_key("Modification", file)) tbr.modification = static_cast<int16_t>(std::atoi(profile("Modification", file).c_str()));
    if (boxes < 1) {
        tbr_error_box(tbr_message(1018).c_str());
        return 0;
    }
    if (bars < 2) {
        tbr_error_box(tbr_message(1019).c_str());
        return 0;
    }
    const int16_t x0 = tbr.box_count, b0 = tbr.bar_count;
    if (boxes > 2000 || bars > 200) {
        tbr_error_box(tbr_message(1018).c_str());
        return 0;
    }
    auto* grown_boxes = static_cast<box_record*>(
        tbr_grow(tbr.boxes, sizeof(box_record) * static_cast<size_t>(x0), sizeof(box_record) * static_cast<size_t>(x0 + boxes)));
    if (grown_boxes != nullptr) tbr.boxes = grown_boxes;
    auto* grown_bars = static_cast<bar_record*>(
        tbr_grow(tbr.bars, sizeof(bar_record) * static_cast<size_t>(b0), sizeof(bar_record) * static_cast<size_t>(b0 + bars)));
    if (grown_bars != nullptr) tbr.bars = grown_bars;
    if (grown_boxes == nullptr || grown_bars == nullptr) {
        tbr_free_tables();
        return 0;
    }
    tbr.box_count = static_cast<int16_t>(x0 + boxes);
    tbr.bar_count = static_cast<int16_t>(b0 + bars);
    int32_t message = read_bars(file, static_cast<int16_t>(bars), static_cast<int16_t>(boxes), b0, x0);
    if (message == 0 && b0 == 0) {
        bool has_2d = false, has_3d = false;
        for (int16_t i = 0; i < bars; ++i) {
            has_2d |= tbr.bars[i].mode == kMode2D;
            has_3d |= tbr.bars[i].mode == kMode3D;
        }
        if (!has_2d || !has_3d) message = 1022;
    }
    if (message == 0) message = read_boxes(file, static_cast<int16_t>(boxes), x0);
    if (message != 0) {
        tbr_error_box(tbr_message(message).c_str());
        return 0;
    }
    *box_base = x0;
    *bar_base = b0;
    return 1;
}

void tbr_build_bars(int16_t x0, int16_t b0, int16_t mode) {
    tbar::Control& c = tbr_control();
    for (int16_t j = x0; j < tbr.box_count; ++j) {
        const box_record& box = tbr.boxes[j];
        char name[16];
        std::snprintf(name, sizeof name, "Name%hd", j);
        tbar::Tool* t = c.tool(c.add_tool(box.id, name));
        t->flags = box.flags;
        if (box.flags & 4) t->macro = box.macro;
        t->caption = box.text[0][0] ? box.text[0] : name;
        t->text49 = box.text[1][0] ? box.text[1] : tbr_message(4404);
        t->text30 = box.text[2][0] ? box.text[2] : t->caption;
        t->description = box.text[3][0] ? box.text[3] : t->caption;
        t->style = tbar::kButton;
        if (box.bitmap != nullptr) {
            t->picture = *box.bitmap;
            t->picture.mask = 0xC0C0C0;
        }
    }
    for (int16_t i = b0; i < tbr.bar_count; ++i) {
        const bar_record& bar = tbr.bars[i];
        char name[32];
        if (strcasecmp(bar.caption, "SELECTION") == 0) std::snprintf(name, sizeof name, "SELECTION");
        else std::snprintf(name, sizeof name, "BAR  %d", i + 1);
        const int band = c.add_band(name);
        tbar::Band* b = c.band(band);
        b->caption = bar.caption[0] ? bar.caption : name;
        b->values[16] = 1;
        b->visible = false;
        b->kind = tbar::Kind::ToolBar;
        b->values[1] = 127;
        b->mode = bar.mode == kMode2D ? 1 : 2;
        for (int k = 0; k < bar.count; ++k) {
            const int16_t entry = bar.entries[k];
            if (entry == -99) {
                // A gap: a copy of the first tool made a separator.
                if (c.band_append(band, 0)) {
                    tbar::Tool& gap = c.band(band)->tools.back();
                    gap.style = tbar::kSeparator;
                    gap.description = tbr_message(4405);
                }
            } else {
                c.band_append(band, entry - 1);
            }
        }
    }
    // The bars just read were counted; classifying counts them again from the bands.
    const int16_t read_bars = tbr.bar_count;
    tbr_classify_bands(false);
    tbr.bar_count = read_bars;
    if (tbr.current_bar >= 0) show_band(tbr.current_bar, false);
    tbr.current_bar = tbr.last_bar_2d = tbr.last_bar_3d = static_cast<int16_t>(b0 - 1);
    c.recalc_layout();
    tbr.created = 1;
    if (tbr.toolbar_switch) {
        const int16_t bar = bar_of_mode(mode, static_cast<int16_t>(tbr.current_bar + 1));
        show_band(bar, true);
        if (tbar::Band* m = c.band(c.find_band(mode == kMode2D ? "MENU 2D" : "MENU 3D"))) m->visible = true;
        show_bar(bar, mode);
    }
}

int16_t tbr_show_remembered_bar(int16_t mode) {
    if (!tbr.created || tbr.bar_count <= 0 || tbr.bars == nullptr) return 3;
    const int16_t start = last_of(mode) >= 0 ? last_of(mode) : 0;
    show_bar(bar_of_mode(mode, start), mode);
    return 1;
}

extern "C" int16_t CTbrChangeToolbar() {
    if (!tbr.toolbar_switch || !tbr.created || tbr.bars == nullptr || tbr.bar_count <= 0) return 1;
    const int16_t shown = tbr.current_bar;
    if (shown >= 0) show_band(shown, false);
    const int16_t mode = tbr_prog_mode();
    const int16_t last = last_of(mode);
    int16_t bar = -1;
    if (last >= 0 && last == shown) {
        for (int16_t i = static_cast<int16_t>(last + 1); i < tbr.bar_count; ++i)
            if (tbr.bars[i].mode == mode) {
                bar = i;
                break;
            }
    } else if (last >= 0) {
        bar = last;
    }
    if (bar < 0) bar = bar_of_mode(mode, 0);
    show_bar(bar, mode);
    return 1;
}

extern "C" int16_t CTbrToolbarHide() {
    if (tbr.created && tbr.current_bar >= 0) {
        show_band(tbr.current_bar, false);
        tbr_control().recalc_layout();
    }
    return 1;
}

extern "C" int16_t CTbrRunToolbarMacro(int16_t id) {
    tbar::Control& c = tbr_control();
    for (int i = 0; i < c.tool_count(); ++i) {
        const tbar::Tool* t = c.tool(i);
        if (t->id != id) continue;
        if (!(t->flags & 4)) return 3;
        char path[201];
        copy_text(path, t->macro.c_str(), 200);
        tbr_run_macro(path);
        return 1;
    }
    return 3;
}
