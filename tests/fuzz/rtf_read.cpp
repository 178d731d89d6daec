// TrueType texts carry rich text from drawings, the clipboard and macros: the reader and
// the layout on it must end with a result for any bytes, never read past them, and keep
// every run within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/rtf.h"
#include "text/ttext_layout.h"

namespace {

int32_t check_run(void*, const rtf_run_info& r) {
    if (r.length < 0 || r.length > kRtfRunMax) std::abort();
    if (std::strlen(r.font->face) > static_cast<size_t>(kRtfFaceMax)) std::abort();
    return kRtfOk;
}

int32_t check_line(void*, const ttext_line& l) {
    if (l.count < 0 || l.count > kTtextRuns) std::abort();
    for (int32_t i = 0; i < l.count; ++i)
        if (l.runs[i].length < 0 || l.runs[i].length > kTtextRunText) std::abort();
    return kRtfOk;
}

HDC screen() {
    static HDC dc = GetDC(HWND());
    return dc;
}

}  // namespace

// fontconfig keeps its font sets through offsets, not pointers: the leak checker cannot
// follow them from the program's configuration and takes them for leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The font system is made once, before the inputs: what fontconfig keeps on its first
// matches of each kind (faces it knows, faces it does not, each family and style) is not
// theirs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "No Such Face", ""})
        for (int family : {0, 16, 32, 48, 64, 80})
            for (int style = 0; style < 16; ++style) {
                ttext_run run{};
                std::strcpy(run.face, face);
                run.family = static_cast<int16_t>(family);
                run.bold = style & 1;
                run.italic = (style >> 1) & 1;
                run.underline = (style >> 2) & 1;
                run.strike = (style >> 3) & 1;
                HFONT f = ttext_run_font(run, -16, 0);
                HGDIOBJ old = SelectObject(screen(), f);
                SIZE sz;
                GetTextExtentPoint32A(screen(), "x", 1, &sz);
                SelectObject(screen(), old);
                DeleteObject(f);
            }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);  // exact size, no terminator: any overrun is seen
    std::string plain;
    rtf_read_env env{};
    env.plain = &plain;
    rtf_first_format first{};
    env.first = &first;
    rtf_read(kRtfPlain, bytes.data(), bytes.size(), env);
    env.plain = nullptr;
    env.run = check_run;
    rtf_read(kRtfLayout, bytes.data(), bytes.size(), env);

    ttext_env layout{};
    layout.dc = screen();
    layout.units_per_inch = 96;
    std::strcpy(layout.start.face, "Arial");
    layout.line = check_line;
    double out[2];
    ttext_layout_rtf(kRtfDraw, bytes.data(), bytes.size(), layout, out, nullptr);
    if (size > 0 && size < 2048) {
        // The same bytes as a plain text: written, then read back.
        KRO_TRUETYPE_DEFN d{};
        std::strcpy(d.fontname, "Arial");
        d.fontsize = static_cast<int16_t>(1 + data[0] % 40);
        d.fontstyle = static_cast<int16_t>(data[0] & 15);
        std::string rtf;
        if (rtf_write(bytes.data(), bytes.size(), d, layout, rtf) == kRtfOk) {
            std::string back;
            rtf_read_env again{};
            again.plain = &back;
            if (rtf_read(kRtfPlain, rtf.data(), rtf.size(), again) != kRtfOk) std::abort();
        }
    }
    return 0;
}
