// Rich text of outline texts: reading a 4,000-character text of many runs (fonts, sizes,
// styles, paragraphs, tabs) for its plain text, and laying it out into lines measured in
// the program's fonts on the screen. Goal: the layout under 1 ms. Wall time; each
// pass checks the size and the text it got.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/bench_check.h"
#include "text/rtf.h"
#include "text/ttext_layout.h"
#include "win32.h"

namespace {

// About 4,000 characters of text: sentences in runs of changing format, a paragraph
// every few sentences, tabs now and then.
std::string rich_text(std::string* plain) {
    static const char* words[] = {"drawing", "layer", "symbol", "dimension", "wall", "door", "window",
                                  "the", "of", "and", "north", "elevation", "scale", "detail"};
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
                      "{\\f2\\fmodern Courier New;}}\\paperw8640\\margl0\\margr0 ";
    uint32_t seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    size_t chars = 0;
    for (int sentence = 0; chars < 4000; ++sentence) {
        const char* fmt[] = {"{\\b ", "{\\i ", "{\\f1\\fs28 ", "{\\f2\\fs20 ", "{\\ul ", "{"};
        rtf += fmt[next() % 6];
        for (int w = 0; w < 8; ++w) {
            std::string word = words[next() % 14];
            if (w > 0) word = " " + word;
            rtf += word;
            plain->append(word);
            chars += word.size();
        }
        rtf += ".} ";
        plain->append(". ");
        chars += 2;
        if (sentence % 5 == 4) {
            rtf += "\\tab ";
            plain->append("\t");
        }
        if (sentence % 7 == 6) {
            rtf += "\\par ";
            plain->append("\r\n");
        }
    }
    rtf += "}";
    return rtf;
}

void BM_ReadPlain(benchmark::State& state) {
    std::string want;
    const std::string rtf = rich_text(&want);
    std::string got;
    rtf_read_env env{};
    env.plain = &got;
    for (auto _ : state) {
        got.clear();
        if (!bench_check(state, rtf_read(kRtfPlain, rtf.data(), rtf.size(), env) == kRtfOk && got == want,
                         "the plain text differs"))
            break;
    }
    state.counters["chars"] = static_cast<double>(want.size());
}

void BM_Layout(benchmark::State& state) {
    std::string plain;
    const std::string rtf = rich_text(&plain);
    HDC screen = GetDC(HWND());
    ttext_env env{};
    env.dc = screen;
    env.logpixelsx = GetDeviceCaps(screen, LOGPIXELSX);
    env.logpixelsy = GetDeviceCaps(screen, LOGPIXELSY);
    env.units_per_inch = 1000;
    env.start.size = 24;
    std::strcpy(env.start.face, "Arial");
    int lines = 0;
    env.line = [](void* c, const ttext_line&) -> int32_t {
        ++*static_cast<int*>(c);
        return kRtfOk;
    };
    env.line_context = &lines;
    double size[2] = {0, 0};
    for (auto _ : state) {
        lines = 0;
        if (!bench_check(state, ttext_layout_rtf(kRtfLayout, rtf.data(), rtf.size(), env, size, nullptr) == kRtfOk,
                         "the layout failed"))
            break;
    }
    // Six inches of paper: every line is at most that wide, and there are many of them.
    bench_check(state, size[0] > 0 && size[0] <= 6000 && lines > 40, "the size or the line count is wrong");
    state.counters["lines"] = lines;
    ReleaseDC(HWND(), screen);
}

}  // namespace

BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond)->UseRealTime();
KR_BENCH_MAIN()
