// Enumerating the font families text can be drawn in: the families of the program's own
// font configuration (or of the machine's fonts, when the program's are missing).
#include <strings.h>

#include <cstring>
#include <string>

#include "font_internal.h"

namespace kr::gdi {
namespace {

// Lists the drawable font families to a caller's callback. The older entry point packs its face
// name into a LOGFONT and forwards to the extended one, which walks the families and the style
// table in order. Each style is matched and realized to obtain real metrics, then handed to the
// callback as a pair of stack records. An empty face name asks for one entry per family, a given
// one for each style found in that family.
struct Style {
    const char* name;
    LONG weight;
    BYTE italic;
};
constexpr Style kStyles[] = {{"Regular", FW_NORMAL, 0}, {"Bold", FW_BOLD, 0}, {"Italic", FW_NORMAL, 1},
                             {"Bold Italic", FW_BOLD, 1}};

// Cuts the name to size - 1 bytes, so the zero fill leaves a terminator: a 32-byte field keeps at
// most 31 characters. The size must be at least 1, or the subtraction wraps.
void copy_name(void* dst, size_t size, const std::string& src) {
    std::memset(dst, 0, size);
    std::memcpy(dst, src.data(), std::min(src.size(), size - 1));
}

// Describes one style of a family at a 16-pixel em, as the screen would draw it; false
// when the family has no file of that style.
bool describe(const std::string& family, const Style& st, ENUMLOGFONTEXA& elf, NEWTEXTMETRICEXA& ntm) {
    LOGFONTA lf{};
    lf.lfHeight = -16;
    lf.lfWeight = st.weight;
    lf.lfItalic = st.italic;
    copy_name(lf.lfFaceName, sizeof lf.lfFaceName, family);
    FontMatch m;
    // Matching may succeed with another family's file, so the name is compared too, ignoring case.
    if (!font_match(lf, m) || strcasecmp(m.family.c_str(), family.c_str()) != 0) return false;
    RealFont* rf = font_realize(lf, 1.0, 1.0, false);
    if (rf == nullptr) return false;
    elf = ENUMLOGFONTEXA{};
    ntm = NEWTEXTMETRICEXA{};
    const TEXTMETRICA& tm = rf->tm;
    elf.elfLogFont = lf;
    elf.elfLogFont.lfHeight = tm.tmHeight;
    elf.elfLogFont.lfWidth = tm.tmAveCharWidth;
    elf.elfLogFont.lfCharSet = ANSI_CHARSET;
    elf.elfLogFont.lfOutPrecision = OUT_TT_PRECIS;
    elf.elfLogFont.lfQuality = DRAFT_QUALITY;
    // The flag's sense is the reverse of its name: a set TMPF_FIXED_PITCH bit means variable
    // pitch.
    const bool fixed = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    elf.elfLogFont.lfPitchAndFamily =
        static_cast<BYTE>((tm.tmPitchAndFamily & 0xF0) | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
    std::string full = family;
    if (std::strcmp(st.name, "Regular") != 0) full += std::string(" ") + st.name;
    copy_name(elf.elfFullName, sizeof elf.elfFullName, full);
    copy_name(elf.elfStyle, sizeof elf.elfStyle, st.name);
    copy_name(elf.elfScript, sizeof elf.elfScript, "Western");
    // Copied by value, because the cached font may be dropped once enough others are realized.
    ntm.ntmTm.tm = tm;
    ntm.ntmTm.tm.tmWeight = st.weight;
    ntm.ntmTm.tm.tmItalic = st.italic;
    ntm.ntmTm.ntmFlags = (st.weight >= FW_BOLD ? NTM_BOLD : 0) | (st.italic ? NTM_ITALIC : 0);
    if (ntm.ntmTm.ntmFlags == 0) ntm.ntmTm.ntmFlags = NTM_REGULAR;
    ntm.ntmTm.ntmSizeEM = 2048;
    ntm.ntmTm.ntmCellHeight = static_cast<UINT>(tm.tmHeight);
    ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(tm.tmAveCharWidth);
    ntm.ntmFontSig.fsCsb[0] = 1;  // Latin 1
    return true;
}

}  // namespace
}  // namespace kr::gdi

using namespace kr::gdi;

int EnumFontFamiliesExA(HDC, const LOGFONTA* font, FONTENUMPROCA proc, LPARAM data, DWORD) {
    if (proc == nullptr) return 0;
    // One byte longer than the field, so a name filling all of lfFaceName still ends in a zero.
    char face[LF_FACESIZE + 1] = {};
    if (font != nullptr) std::memcpy(face, font->lfFaceName, LF_FACESIZE);
    // Stays 1 when no family matches and the callback is never called.
    int answer = 1;
    for (const std::string& family : font_families()) {
        const bool all_styles = face[0] != '\0';
        if (all_styles && strcasecmp(face, family.c_str()) != 0) continue;
        for (const Style& st : kStyles) {
            ENUMLOGFONTEXA elf;
            NEWTEXTMETRICEXA ntm;
            if (!describe(family, st, elf, ntm)) continue;
            answer = proc(&elf.elfLogFont, &ntm.ntmTm.tm, TRUETYPE_FONTTYPE, data);
            if (answer == 0) return 0;
            // Reached only after a style was reported, so a family without Regular is listed by
            // its next available style.
            if (!all_styles) break;  // one entry a family
        }
    }
    return answer;
}

int EnumFontFamiliesA(HDC dc, LPCSTR face, FONTENUMPROCA proc, LPARAM data) {
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // A null face leaves the name empty, which selects the one-entry-per-family listing.
    if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return EnumFontFamiliesExA(dc, &lf, proc, data, 0);
}
