// The drawing of the opening and saving scenarios, laid out from the format's tables
// (not by the program's writer), and the checks of what the program left:
//
//   zrd_fixture_tool make FILE       writes the drawing to FILE
//   zrd_fixture_tool same FILE       FILE is the drawing saved again: every byte as laid
//                                    out, but for the save's time stamps (the head's
//                                    update line, the update date text, the start of
//                                    the editing period)
//   zrd_fixture_tool identical FILE  FILE is the drawing exactly as it was made
//   zrd_fixture_tool make-long-names FILE   the drawing with layer names of 24 bytes
//   zrd_fixture_tool long-names FILE        FILE keeps 24-byte layer names, every one whole
//   zrd_fixture_tool make-bad-index FILE    a drawing of three pages whose second page has
//                                           a damaged size in the page index
//   zrd_fixture_tool records FILE           prints the ids of FILE's records, one a line
//
// The drawing is one a save leaves as it is: its settings already hold what opening it
// gives them (its title, the opened mark, a view the window can take), and its records'
// extents are right.
#include <cstdio>
#include <string>

#include "../../zrd/zrd_fixture.h"
#include "shell/drawing_context.h"

namespace {

constexpr int kUpdateText = 32;     // the settings string of the last update date
constexpr int kOpenTime = 2344;     // the start of the editing period, in the settings

bytes line_record(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    bytes data;
    add16(data, 1);  // one vertex after the first
    add16(data, 0);  // no pen flags
    add32(data, x2 - x1);
    add32(data, y2 - y1);
    add32(data, 0);
    bytes r = record_bytes(id, KIND_LINESET, 1, PAGE_LAYER, data, 3, 0, 2);
    auto* h = reinterpret_cast<object_header*>(r.data());
    h->x1 = std::min(x1, x2);
    h->y1 = std::min(y1, y2);
    h->x2 = std::max(x1, x2);
    h->y2 = std::max(y1, y2);
    h->pos_x = x1;
    h->pos_y = y1;
    return r;
}

void fixture_settings(settings_record* s);

// The names of layers 1 to 4 in the drawing of 24-byte names: 23 characters each.
constexpr const char* kLongNames[] = {"WALLS-EXTERIOR-BEARING1", "WALLS-INTERIOR-PARTITN2", "DOORS-AND-WINDOWS-LEVL3",
                                      "FURNITURE-LOOSE-ITEMS-4"};
constexpr int kLongNameSize = 24;

void open_fixture_drawing() {
    app_alloc_buffers();
    records_templates_reset();
    if (open_drawing(0x100) == nullptr) {
        std::fprintf(stderr, "no drawing context\n");
        std::exit(2);
    }
}

// The layer section of the current drawing with names of 24 bytes.
bytes long_name_layers() {
    bytes layers;
    const int n = cur_krd->layer_count;
    add16(layers, static_cast<int16_t>(n));
    add16(layers, kLongNameSize);
    add_bytes(layers, cur_krd->layers, 24u * n);
    for (int i = 0; i < n; ++i) {
        char name[kLongNameSize] = {};
        std::strncpy(name, i >= 1 && i <= 4 ? kLongNames[i - 1] : cur_krd->layer_names[i], kLongNameSize - 1);
        add_bytes(layers, name, kLongNameSize);
    }
    return layers;
}

bytes fixture(bool long_names = false) {
    open_fixture_drawing();
    fixture_settings(cur_settings);
    bytes page = line_record(1, 0, 0, 10000, 5000);
    const bytes second = line_record(2, -3000, 2000, 4000, -1500);
    page.insert(page.end(), second.begin(), second.end());
    zrd_image img = image_of_current({{static_cast<int32_t>(1 << 16), page}});
    if (long_names) img.sections[1] = long_name_layers();
    img.head_text = head_text("PLAN", 12, 3, 2025, 16, 40, "ABC");
    close_all_drawings();  // with their temporary files
    return img.build();
}

// Three pages on layers 1, 2 and 3; the index gives the second page a size no page has.
bytes bad_index_fixture() {
    open_fixture_drawing();
    fixture_settings(cur_settings);
    cur_settings->highest_page = 2;
    cur_settings->id_counter = 4;
    std::vector<page_image> pages;
    for (int p = 0; p < 3; ++p) {
        bytes r = line_record(objid_make(p + 1, p), 0, 1000 * p, 10000, 5000);
        auto* h = reinterpret_cast<object_header*>(r.data());
        h->layer = static_cast<int16_t>(p + 1);
        pages.push_back({static_cast<int32_t>((p + 1) << 16), r});
    }
    zrd_image img = image_of_current(pages);
    put32(img.sections[6], 8 * 1 + 4, 0x7FFF0000);
    img.head_text = head_text("PLAN", 12, 3, 2025, 16, 40, "ABC");
    close_all_drawings();
    return img.build();
}

void fixture_settings(settings_record* s) {
    std::strcpy(s->drawing_title, "PLAN");
    std::strcpy(s->drawing_info[0], "12/01/2025  10:15");
    std::strcpy(s->drawing_info[1], "12/03/2025  16:40");
    std::strcpy(s->drawing_info[2], "Drafter");
    s->open_time = 29410000;
    s->session_time = 75;
    s->open_mark = 1;
    s->active_layer = 1;  // the active layer is always shown and selectable
    s->symbol_save = 1;
    s->highest_page = 0;
    s->id_counter = 3;
    const int32_t scale = 100;
    std::memcpy(reinterpret_cast<uint8_t*>(s) + 2228, &scale, 4);  // the view's scale; centre 0, 0
}

// The head's text without its update line.
std::string head_without_update(const bytes& b) {
    std::string text(b.begin(), b.begin() + std::min<size_t>(b.size(), 319));
    text = text.substr(0, text.find('\0'));
    const size_t at = text.find("Update: ");
    if (at == std::string::npos) return text;
    const size_t end = text.find("\r\n", at);
    return text.substr(0, at) + (end == std::string::npos ? "" : text.substr(end));
}

struct sections {
    int32_t at[10], size[10];
};

bool directory(const bytes& b, sections* out) {
    if (b.size() < 404) return false;
    for (int s = 0; s < 10; ++s) {
        out->at[s] = get32(b, 324 + 8 * s);
        out->size[s] = get32(b, 328 + 8 * s);
        if (out->at[s] < 0 || out->size[s] < 0 || static_cast<size_t>(out->at[s]) + out->size[s] > b.size()) return false;
    }
    return true;
}

bytes section_bytes(const bytes& b, const sections& d, int s) {
    return bytes(b.begin() + d.at[s], b.begin() + d.at[s] + d.size[s]);
}

// The 41 strings of a strings section.
std::vector<std::string> strings_of(const bytes& section) {
    std::vector<std::string> out;
    for (int k = 0; k < 41 && section.size() >= 168; ++k) {
        const int32_t at = get32(section, 4 * k);
        if (at < 0 || static_cast<size_t>(at) >= section.size()) return {};
        out.emplace_back(reinterpret_cast<const char*>(section.data() + at));
    }
    return out;
}

int differ(const char* what) {
    std::fprintf(stderr, "zrd_fixture_tool: %s differs\n", what);
    return 1;
}

// The saved file against the fixture, but for the time stamps of the save.
int same_but_time(const bytes& saved, const bytes& made) {
    if (head_without_update(saved) != head_without_update(made)) return differ("the head");
    if (saved.size() < 324 || get32(saved, 320) != get32(made, 320)) return differ("the version");
    sections a, b;
    if (!directory(saved, &a) || !directory(made, &b)) return differ("the directory");
    for (int s = 0; s < 10; ++s) {
        if (a.size[s] != b.size[s]) {
            std::fprintf(stderr, "zrd_fixture_tool: section %d is %d bytes, not %d\n", s, a.size[s], b.size[s]);
            return 1;
        }
        bytes x = section_bytes(saved, a, s), y = section_bytes(made, b, s);
        if (s == 0 && x.size() >= kOpenTime + 4) {
            std::memset(x.data() + kOpenTime, 0, 4);
            std::memset(y.data() + kOpenTime, 0, 4);
        }
        if (s == 4) {
            std::vector<std::string> sx = strings_of(x), sy = strings_of(y);
            if (sx.size() != 41 || sy.size() != 41) return differ("the strings section");
            for (int k = 0; k < 41; ++k)
                if (k != kUpdateText && sx[k] != sy[k]) {
                    std::fprintf(stderr, "zrd_fixture_tool: string %d is \"%s\", not \"%s\"\n", k, sx[k].c_str(),
                                 sy[k].c_str());
                    return 1;
                }
            continue;
        }
        if (x != y) {
            std::fprintf(stderr, "zrd_fixture_tool: section %d: %s\n", s, first_difference(x, y).c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int write_out(const std::string& path, const bytes& made) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(made.data(), 1, made.size(), f) != made.size() || std::fclose(f) != 0) return 2;
    return 0;
}

// The saved file keeps names of 24 bytes, and layers 1 to 4 carry theirs whole.
int long_names_kept(const bytes& b) {
    sections d;
    if (!directory(b, &d)) return differ("the directory");
    const bytes layers = section_bytes(b, d, 1);
    if (layers.size() < 4) return differ("the layer section");
    int16_t n, m;
    std::memcpy(&n, layers.data(), 2);
    std::memcpy(&m, layers.data() + 2, 2);
    if (m != kLongNameSize) {
        std::fprintf(stderr, "zrd_fixture_tool: names of %d bytes, not %d\n", m, kLongNameSize);
        return 1;
    }
    for (int i = 1; i <= 4; ++i) {
        const size_t at = 4 + 24u * n + static_cast<size_t>(i) * m;
        if (at + m > layers.size()) return differ("the layer section");
        const std::string name(reinterpret_cast<const char*>(layers.data() + at));
        if (name != kLongNames[i - 1]) {
            std::fprintf(stderr, "zrd_fixture_tool: layer %d is \"%s\"\n", i, name.c_str());
            return 1;
        }
    }
    return 0;
}

// The ids of the records of every stored page.
int print_records(const bytes& b) {
    sections d;
    if (!directory(b, &d)) return differ("the directory");
    const bytes pages = section_bytes(b, d, 5);
    for (size_t at = 0; at + 72 <= pages.size();) {
        object_header h;
        std::memcpy(&h, pages.data() + at, sizeof h);
        if (h.bytecn < 72) return differ("the pages");
        std::printf("%d\n", h.segid);
        at += static_cast<size_t>(h.bytecn);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zrd_fixture_tool make|same|identical|make-long-names|long-names|make-bad-index|records FILE\n");
        return 2;
    }
    const std::string mode = argv[1], path = argv[2];
    if (mode == "make-long-names") return write_out(path, fixture(true));
    if (mode == "make-bad-index") return write_out(path, bad_index_fixture());
    if (mode == "long-names" || mode == "records") {
        const bytes found = file_bytes(path);
        if (found.empty()) return differ(path.c_str());
        return mode == "records" ? print_records(found) : long_names_kept(found);
    }
    const bytes made = fixture();
    if (mode == "make") return write_out(path, made);
    const bytes found = file_bytes(path);
    if (found.empty()) return differ(path.c_str());
    if (mode == "identical") return found == made ? 0 : differ(first_difference(found, made).c_str());
    if (mode == "same") return same_but_time(found, made);
    return 2;
}
