// Fonts through FreeType, chosen by fontconfig from the program's own configuration
// (fonts.conf in the program folder), which names the exact files: text looks the same
// whatever else a machine has installed.
#include <dlfcn.h>
#include <sys/stat.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <list>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <string>

#include "font_internal.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "kr/fonts.h"
#include "kr/paths.h"

namespace kr::gdi {
namespace {

constexpr size_t kCacheSize = 256;

struct FontSystem {
    bool tried = false;
    FT_Library library = nullptr;
    FcConfig* config = nullptr;         // the program's own, NULL when it has no font
    FcConfig* system = nullptr;         // the machine's, made when the own one cannot serve
    bool system_tried = false;
    std::vector<std::string> meant;     // families the configuration maps faces onto
    std::vector<std::string> same;      // faces it declares the same font as one of its own
    std::vector<std::string> present;   // families of the files it could add
    std::vector<std::string> missing;   // files it names that are not there
    FcFontSet* faces = nullptr;         // the faces of those files (own), what `config` matches in
};

std::string& config_override() {
    static std::string path;
    return path;
}

struct CacheEntry {
    std::string key;
    std::unique_ptr<RealFont> font;
};

std::string program_folder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&font_realize), &info) == 0 || info.dli_fname == nullptr) return ".";
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string read_text(const std::string& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

// The texts between `open` and `close`: each one, or (with `after`) those right after it.
std::vector<std::string> elements(const std::string& text, const char* after, const char* open, const char* close) {
    std::vector<std::string> out;
    const std::string lead = std::string(after) + open;
    for (size_t at = 0; (at = text.find(lead, at)) != std::string::npos;) {
        const size_t start = at + lead.size();
        const size_t end = text.find(close, start);
        if (end == std::string::npos) break;
        out.push_back(text.substr(start, end - start));
        at = end;
    }
    return out;
}

bool listed(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// ---- The record of the faces -------------------------------------------------------
// Reading a font file's description (its names, styles and the characters it has) takes
// a quarter of a millisecond a file, every start. What fontconfig made of each file is
// kept in the per-user folder, beside the file's identity and the library's version, and
// taken from there while every file named is as it was. Only descriptions that read back
// exactly as they were written are kept; anything else and the files are read again.

constexpr char kFacesRecord[] = "korvelin.fonts";
constexpr char kFacesHeader[] = "Korvelin font faces 1";

// A file's identity: it is read again when any of these changes.
std::string file_identity(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    char id[160];
    std::snprintf(id, sizeof id, "%llu %llu %lld %lld.%09ld", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    return id;
}

// The record's first lines: what it is, the library's version, the files named.
std::string faces_heading(const std::vector<std::string>& named) {
    std::string h = std::string(kFacesHeader) + "\nfontconfig " + std::to_string(FcGetVersion()) + "\n";
    for (const std::string& path : named) h += "file " + path + "\t" + file_identity(path) + "\n";
    return h;
}

// The faces the record holds for `named`, or nullptr when it holds no trusted answer.
FcFontSet* faces_from_record(const std::vector<std::string>& named) {
    const std::string home = home_path();
    if (home.empty()) return nullptr;
    const std::string text = read_text(home + "/" + kFacesRecord);
    const std::string heading = faces_heading(named);
    if (text.size() <= heading.size() || text.compare(0, heading.size(), heading) != 0) return nullptr;
    // The record ends with the count of its faces: one cut short is not taken.
    const size_t last = text.rfind("end ");
    if (last == std::string::npos || last < heading.size() || text[last - 1] != '\n' || text.back() != '\n')
        return nullptr;
    const std::string count = text.substr(last + 4, text.size() - last - 5);
    FcFontSet* set = FcFontSetCreate();
    std::vector<std::string> unread = named;  // every file named gives a face at least
    for (size_t at = heading.size(); set != nullptr && at < last;) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        FcChar8* file = nullptr;
        FcPattern* face = line.compare(0, 5, "face ") == 0
                              ? FcNameParse(reinterpret_cast<const FcChar8*>(line.c_str() + 5))
                              : nullptr;
        // Each face names one of the files named, as a face read from it would.
        const bool sound = face != nullptr && FcPatternGetString(face, FC_FILE, 0, &file) == FcResultMatch &&
                           listed(named, reinterpret_cast<const char*>(file));
        if (!sound || !FcFontSetAdd(set, face)) {
            if (face) FcPatternDestroy(face);
            FcFontSetDestroy(set);
            set = nullptr;
            break;
        }
        unread.erase(std::remove(unread.begin(), unread.end(), reinterpret_cast<const char*>(file)), unread.end());
    }
    if (set != nullptr && (set->nfont == 0 || !unread.empty() || count != std::to_string(set->nfont))) {
        FcFontSetDestroy(set);
        set = nullptr;
    }
    return set;
}

// Keeps the faces read from the files named, when every file was there and every face
// reads back from its text as it is.
void record_faces(const std::vector<std::string>& named, const FcFontSet* set) {
    std::string text = faces_heading(named);
    if (text.find("\t\n") != std::string::npos) return;  // a file without an identity
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* line = FcNameUnparse(set->fonts[i]);
        if (line == nullptr) return;
        FcPattern* back = FcNameParse(line);
        const bool same = back != nullptr && FcPatternEqual(back, set->fonts[i]) &&
                          std::strchr(reinterpret_cast<const char*>(line), '\n') == nullptr;
        if (back) FcPatternDestroy(back);
        if (same) text += "face " + std::string(reinterpret_cast<const char*>(line)) + "\n";
        FcStrFree(line);
        if (!same) return;
    }
    text += "end " + std::to_string(set->nfont) + "\n";
    const std::string home = home_dir();
    if (home.empty()) return;
    // Private like the rest of the folder; a link planted under the name is replaced.
    HANDLE h = rewrite_begin_with((path_from_native(home) + "/" + kFacesRecord).c_str(),
                                  RewriteOptions{AtLink::Replace, 0600, nullptr});
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    if (WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) && done == text.size())
        rewrite_commit(h);
    else
        CloseHandle(h);
}

// The faces of the font files the configuration names (the absolute paths of its <glob>
// elements): from the record when it still holds, else read from the files (fontconfig
// then neither scans a folder nor writes a cache of its own). Files that cannot be added
// are kept as missing.
void add_named_files(FontSystem& fs, FcConfig* cfg, const std::string& text) {
    std::vector<std::string> named;
    for (const std::string& path : elements(text, "", "<glob>", "</glob>"))
        if (!path.empty() && path[0] == '/' && path.find('*') == std::string::npos &&
            path.find_first_of("\t\n") == std::string::npos && !listed(named, path))
            named.push_back(path);
    FcFontSet* set = faces_from_record(named);
    if (set == nullptr) {
        for (const std::string& path : named)
            if (!FcConfigAppFontAddFile(cfg, reinterpret_cast<const FcChar8*>(path.c_str()))) fs.missing.push_back(path);
        const FcFontSet* added = FcConfigGetFonts(cfg, FcSetApplication);
        set = FcFontSetCreate();
        for (int i = 0; set != nullptr && added != nullptr && i < added->nfont; ++i) {
            FcPatternReference(added->fonts[i]);
            if (!FcFontSetAdd(set, added->fonts[i])) FcPatternDestroy(added->fonts[i]);
        }
        if (set != nullptr && fs.missing.empty() && set->nfont > 0) record_faces(named, set);
    }
    fs.faces = set;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* fam = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch &&
            !listed(fs.present, reinterpret_cast<const char*>(fam)))
            fs.present.push_back(reinterpret_cast<const char*>(fam));
    }
}

FontSystem& fonts() {
    static FontSystem fs;
    if (!fs.tried) {
        fs.tried = true;
        if (fs.library == nullptr && FT_Init_FreeType(&fs.library) != 0) fs.library = nullptr;
        std::string conf = config_override().empty() ? program_folder() + "/fonts.conf" : config_override();
        const std::string text = read_text(conf);
        for (const char* tag : {"<accept>", "<prefer>"})
            for (const std::string& fam : elements(text, tag, "<family>", "</family>"))
                if (!listed(fs.meant, fam)) fs.meant.push_back(fam);
        fs.same = elements(text, "<alias binding=\"same\">", "<family>", "</family>");
        FcConfig* cfg = FcConfigCreate();
        if (cfg && FcConfigParseAndLoad(cfg, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue)) {
            add_named_files(fs, cfg, text);
            fs.config = cfg;  // kept without fonts too: its substitutions name what is wanted
            cfg = nullptr;
        }
        if (cfg) FcConfigDestroy(cfg);
    }
    return fs;
}

// The machine's own fonts: the last resort when the program's are missing.
FcConfig* system_fonts(FontSystem& fs) {
    if (!fs.system_tried) {
        fs.system_tried = true;
        fs.system = FcInitLoadConfigAndFonts();
    }
    return fs.system;
}

std::list<CacheEntry>& cache() {
    static std::list<CacheEntry> c;
    return c;
}

// The cache's entries by key: a redraw selects a font for every text it lays out, so the
// lookup must not walk the list.
std::unordered_map<std::string, std::list<CacheEntry>::iterator>& cache_index() {
    static std::unordered_map<std::string, std::list<CacheEntry>::iterator> index;
    return index;
}

void free_font(RealFont* f) {
    if (f->face) FT_Done_Face(static_cast<FT_Face>(f->face));
}

const char* generic_family(BYTE pitch_and_family) {
    switch (pitch_and_family & 0xF0) {
        case FF_ROMAN: return "serif";
        case FF_MODERN: return "monospace";
        default: break;
    }
    if ((pitch_and_family & 3) == FIXED_PITCH) return "monospace";
    return "sans-serif";
}

// The file of the face that best matches the LOGFONT in one configuration; `wanted`
// receives the first family asked for (after the configuration's substitutions) that the
// configuration means to have.
bool match_in(FcConfig* cfg, FcFontSet* faces, const LOGFONTA& lf, const std::vector<std::string>& meant,
              FontMatch& m, std::string* wanted) {
    FcPattern* pat = FcPatternCreate();
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    if (face[0]) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic_family(lf.lfPitchAndFamily)));
    FcPatternAddInteger(pat, FC_WEIGHT, lf.lfWeight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    if (wanted != nullptr) {
        FcChar8* fam = nullptr;
        for (int i = 0; FcPatternGetString(pat, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
            if (listed(meant, reinterpret_cast<const char*>(fam))) {
                *wanted = reinterpret_cast<const char*>(fam);
                break;
            }
    }
    FcResult result;
    // The program's faces are matched as the configuration would match them among its
    // own fonts (the same scoring and the same preparation of the answer).
    FcPattern* found = faces ? FcFontSetMatch(cfg, &faces, 1, pat, &result) : FcFontMatch(cfg, pat, &result);
    FcPatternDestroy(pat);
    if (found == nullptr) return false;
    FcChar8* f = nullptr;
    FcChar8* fam = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &f) == FcResultMatch;
    if (ok) {
        m.file = reinterpret_cast<const char*>(f);
        m.index = 0;
        FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
        if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch) m.family = reinterpret_cast<const char*>(fam);
    }
    FcPatternDestroy(found);
    return ok;
}

int32_t round_px(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// Sizes the face and fills the metrics.
bool prepare(RealFont& rf, const LOGFONTA& lf, double scale_x, double scale_y) {
    FT_Face face = static_cast<FT_Face>(rf.face);
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double upem = face->units_per_EM;
    double win_ascent = os2 ? os2->usWinAscent : face->ascender;
    double win_descent = os2 ? os2->usWinDescent : -face->descender;
    // lfHeight < 0 is the character height (the em), > 0 the cell height, 0 a default.
    double height = std::fabs(lf.lfHeight * scale_y);
    double ppem;
    if (lf.lfHeight < 0)
        ppem = height;
    else
        ppem = (lf.lfHeight == 0 ? 16.0 : height) * upem / (win_ascent + win_descent);
    if (ppem < 1) ppem = 1;
    if (ppem > 4096) ppem = 4096;
    double s = ppem / upem;
    double avg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    double ppem_x = ppem;
    if (lf.lfWidth > 0) {
        double want = std::fabs(lf.lfWidth * scale_x);
        ppem_x = ppem * want / (avg * s);
        if (ppem_x < 1) ppem_x = 1;
        if (ppem_x > 4096) ppem_x = 4096;
    }
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::floor(ppem_x * 64 + 0.5)),
                         static_cast<FT_F26Dot6>(std::floor(ppem * 64 + 0.5)), 72, 72) != 0)
        return false;
    double sx = ppem_x / upem;
    TEXTMETRICA& tm = rf.tm;
    tm.tmAscent = round_px(win_ascent * s);
    tm.tmDescent = round_px(win_descent * s);
    if (lf.lfHeight > 0) tm.tmDescent = round_px(height) - tm.tmAscent;
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - round_px(ppem);
    if (tm.tmInternalLeading < 0) tm.tmInternalLeading = 0;
    tm.tmExternalLeading = hhea ? std::max(0, round_px(hhea->Line_Gap * s)) : 0;
    tm.tmAveCharWidth = std::max(1, round_px(avg * sx));
    tm.tmMaxCharWidth = std::max(1, round_px((face->bbox.xMax - face->bbox.xMin) * sx));
    bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = screen_dpi();
    tm.tmFirstChar = 32;
    tm.tmLastChar = 255;
    tm.tmDefaultChar = 31;
    tm.tmBreakChar = 32;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    bool fixed = FT_IS_FIXED_WIDTH(face);
    BYTE fam = fixed ? FF_MODERN : (rf.family.find("Serif") != std::string::npos ? FF_ROMAN : FF_SWISS);
    tm.tmPitchAndFamily = static_cast<BYTE>(fam | TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = ANSI_CHARSET;
    TT_Postscript* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    if (post) {
        rf.underline_size = std::max(1, round_px(post->underlineThickness * s));
        rf.underline_pos = std::max(1, round_px(-post->underlinePosition * s));
    } else {
        rf.underline_pos = std::max(1, tm.tmDescent / 2);
    }
    if (os2 && os2->yStrikeoutSize > 0) {
        rf.strike_size = std::max(1, round_px(os2->yStrikeoutSize * s));
        rf.strike_pos = round_px(os2->yStrikeoutPosition * s);
    } else {
        rf.strike_size = rf.underline_size;
        rf.strike_pos = tm.tmAscent / 3;
    }
    return true;
}

}  // namespace

uint32_t cp1252_to_unicode(uint8_t c) {
    static const uint16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c;
}

namespace {

// The answers of font_match by what it looks at (face, pitch and family, weight, slant):
// asking fontconfig takes the better part of a millisecond, and a print asks for every
// text. Kept until the configuration is changed (fonts_reset).
struct MatchMemo {
    std::mutex lock;
    std::unordered_map<std::string, std::pair<bool, FontMatch>> answers;
};

MatchMemo& match_memo() {
    static MatchMemo memo;
    return memo;
}

bool font_match_asked(const LOGFONTA& lf, FontMatch& m);

}  // namespace

bool font_match(const LOGFONTA& lf, FontMatch& m) {
    std::string key(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    key += '\0';
    key += static_cast<char>(lf.lfPitchAndFamily);
    key += lf.lfWeight >= 600 ? 'b' : 'r';
    key += lf.lfItalic ? 'i' : 'r';
    MatchMemo& memo = match_memo();
    {
        std::lock_guard<std::mutex> hold(memo.lock);
        if (const auto it = memo.answers.find(key); it != memo.answers.end()) {
            m = it->second.second;
            return it->second.first;
        }
    }
    const bool found = font_match_asked(lf, m);
    std::lock_guard<std::mutex> hold(memo.lock);
    memo.answers.emplace(std::move(key), std::make_pair(found, m));
    return found;
}

namespace {

bool font_match_asked(const LOGFONTA& lf, FontMatch& m) {
    FontSystem& fs = fonts();
    m = FontMatch{};
    std::string wanted;
    if (fs.config != nullptr && match_in(fs.config, fs.faces, lf, fs.meant, m, &wanted) && !fs.present.empty()) {
        if (!wanted.empty() && wanted != m.family && !listed(fs.present, wanted)) {
            m.substituted = true;
            m.wanted = wanted;
        }
        return true;
    }
    FcConfig* sys = system_fonts(fs);
    if (sys == nullptr) return false;
    std::vector<std::string> none;
    if (!match_in(sys, nullptr, lf, none, m, nullptr)) return false;
    m.substituted = true;
    m.wanted = wanted;
    return true;
}

}  // namespace

std::vector<std::string> font_families() {
    FontSystem& fs = fonts();
    if (!fs.present.empty()) return fs.present;
    std::vector<std::string> out;
    FcConfig* sys = system_fonts(fs);
    FcFontSet* set = sys ? FcConfigGetFonts(sys, FcSetSystem) : nullptr;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* fam = nullptr;
        FcChar8* format = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
            continue;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch &&
            !listed(out, reinterpret_cast<const char*>(fam)))
            out.push_back(reinterpret_cast<const char*>(fam));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> fonts_missing() { return fonts().missing; }

void config_path_set(const std::string& path) { config_override() = path; }

void fonts_reset() {
    {
        MatchMemo& memo = match_memo();
        std::lock_guard<std::mutex> hold(memo.lock);
        memo.answers.clear();
    }
    FontSystem& fs = fonts();
    for (CacheEntry& e : cache()) free_font(e.font.get());
    cache().clear();
    cache_index().clear();
    if (fs.faces) FcFontSetDestroy(fs.faces);
    if (fs.config) FcConfigDestroy(fs.config);
    FT_Library lib = fs.library;
    FcConfig* sys = fs.system;
    bool sys_tried = fs.system_tried;
    fs = FontSystem{};
    fs.library = lib;
    fs.system = sys;
    fs.system_tried = sys_tried;
}

RealFont* font_realize(const LOGFONTA& lf, double scale_x, double scale_y, bool rotated) {
    std::string family;
    // The key names the LOGFONT itself, so matching runs once a font.
    int32_t esc = rotated ? ((lf.lfEscapement % 3600) + 3600) % 3600 : 0;
    LOGFONTA norm = lf;
    norm.lfEscapement = esc;
    norm.lfOrientation = 0;
    size_t name_len = strnlen(lf.lfFaceName, LF_FACESIZE);
    std::memset(norm.lfFaceName + name_len, 0, LF_FACESIZE - name_len);
    std::string key(reinterpret_cast<const char*>(&norm), sizeof(LOGFONTA));
    key.append(reinterpret_cast<const char*>(&scale_x), sizeof(double));
    key.append(reinterpret_cast<const char*>(&scale_y), sizeof(double));
    key.append(reinterpret_cast<const char*>(&esc), sizeof(esc));
    auto& c = cache();
    auto& index = cache_index();
    if (auto found = index.find(key); found != index.end()) {
        c.splice(c.begin(), c, found->second);
        return c.front().font.get();
    }
    FontSystem& fs = fonts();
    FontMatch m;
    if (fs.library == nullptr || !font_match(norm, m)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(fs.library, m.file.c_str(), m.index, &face) != 0) return nullptr;
    family = m.family;
    auto rf = std::make_unique<RealFont>();
    rf->face = face;
    rf->family = family;
    rf->escapement = esc;
    if (!prepare(*rf, lf, scale_x, scale_y)) {
        free_font(rf.get());
        return nullptr;
    }
    if (esc != 0) {
        double a = esc * M_PI / 1800.0;
        FT_Matrix m;
        m.xx = static_cast<FT_Fixed>(std::floor(std::cos(a) * 65536 + 0.5));
        m.xy = static_cast<FT_Fixed>(std::floor(-std::sin(a) * 65536 + 0.5));
        m.yx = static_cast<FT_Fixed>(std::floor(std::sin(a) * 65536 + 0.5));
        m.yy = m.xx;
        FT_Set_Transform(face, &m, nullptr);
    }
    c.push_front(CacheEntry{key, std::move(rf)});
    index[key] = c.begin();
    if (c.size() > kCacheSize) {
        free_font(c.back().font.get());
        index.erase(c.back().key);
        c.pop_back();
    }
    return c.front().font.get();
}

const Glyph& font_glyph(RealFont& font, uint8_t ch) {
    Glyph& g = font.glyphs[ch];
    if (g.ready) return g;
    g.ready = true;
    FT_Face face = static_cast<FT_Face>(font.face);
    FT_UInt gi = FT_Get_Char_Index(face, cp1252_to_unicode(ch));
    if (FT_Load_Glyph(face, gi, FT_LOAD_TARGET_MONO) != 0) return g;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    g.adv_x = slot->advance.x;
    g.adv_y = slot->advance.y;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int32_t>(slot->bitmap.width);
    g.rows = static_cast<int32_t>(slot->bitmap.rows);
    int pitch = slot->bitmap.pitch < 0 ? -slot->bitmap.pitch : slot->bitmap.pitch;
    g.pitch = pitch;
    g.bits.resize(static_cast<size_t>(pitch) * static_cast<size_t>(g.rows));
    for (int32_t r = 0; r < g.rows; ++r) {
        const uint8_t* src = slot->bitmap.pitch < 0 ? slot->bitmap.buffer + (g.rows - 1 - r) * pitch
                                                    : slot->bitmap.buffer + r * pitch;
        std::memcpy(&g.bits[static_cast<size_t>(r) * pitch], src, static_cast<size_t>(pitch));
    }
    return g;
}

}  // namespace kr::gdi

namespace kr {

bool font_report(const LOGFONTA& lf, FontReport* out) {
    gdi::FontMatch m;
    if (!gdi::font_match(lf, m)) return false;
    if (out != nullptr) *out = FontReport{m.family, m.file, m.substituted, m.wanted};
    return true;
}

std::vector<std::string> font_files_missing() { return gdi::fonts_missing(); }

bool font_face_is_the_same(const char* face) {
    if (face == nullptr || face[0] == '\0') return false;
    LOGFONTA lf{};
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    FontReport r;
    if (!font_report(lf, &r) || r.substituted) return false;
    for (const std::string& f : gdi::fonts().same)
        if (strcasecmp(f.c_str(), face) == 0) return true;
    return false;
}

void font_config_use(const char* path) {
    gdi::fonts_reset();
    gdi::config_path_set(path != nullptr ? path : "");
}

}  // namespace kr

using namespace kr::gdi;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (lf == nullptr) return HFONT();
    Font* f = new Font;
    f->kind = HandleKind::Font;
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    uint32_t h = object_new(f);
    if (h == 0) delete f;
    return HFONT(h);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(strike_out ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(charset);
    lf.lfOutPrecision = static_cast<BYTE>(out_precision);
    lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}
