// The corpus of hand-written macros: each NAME.zml beside its NAME.out, the output it
// prints, or the compiler's reports, or the run's failure. KR_UPDATE_CORPUS=1 writes the
// .out files afresh (to be read over before they are committed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "zml_harness.h"

namespace fs = std::filesystem;

namespace {

std::string outcome(const fs::path& source) {
    zmltest::Harness h;
    fs::path zmx = h.dir / (source.stem().string() + ".zmx");
    fs::copy_file(source, h.dir / source.filename());
    if (h.compile_file(h.dir / source.filename(), zmx) != 0) return h.reports;
    const int32_t r = h.run(zmx);
    std::string out = h.output;
    if (r != 0) out += h.failure() + "\n";
    return out;
}

std::vector<fs::path> corpus() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(KR_SOURCE_DIR) / "tests/zml/corpus"))
        if (e.path().extension() == ".zml") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(ZmlCorpus, EveryMacroGivesItsExpectedOutput) {
    const bool update = std::getenv("KR_UPDATE_CORPUS") != nullptr;
    const auto files = corpus();
    ASSERT_GE(files.size(), 8u);
    for (const fs::path& f : files) {
        fs::path expected = f;
        expected.replace_extension(".out");
        const std::string got = outcome(f);
        if (update) zmltest::write_text(expected, got);
        ASSERT_TRUE(fs::exists(expected)) << expected;
        EXPECT_EQ(got, zmltest::read_text(expected)) << f.filename();
    }
}

// The examples of the macro authors' guide run as the guide says: every block marked
// zml is followed by a block marked output with what it prints.
TEST(ZmlCorpus, GuideExamplesPrintWhatTheGuideShows) {
    const std::string doc = zmltest::read_text(fs::path(KR_SOURCE_DIR) / "docs/zml.md");
    size_t at = 0, examples = 0;
    while ((at = doc.find("```zml\n", at)) != std::string::npos) {
        const size_t start = at + 7;
        const size_t end = doc.find("```", start);
        ASSERT_NE(end, std::string::npos);
        const std::string code = doc.substr(start, end - start);
        const size_t out_at = doc.find("```output\n", end + 3);
        ASSERT_NE(out_at, std::string::npos) << "example without output: " << code;
        const size_t out_end = doc.find("```", out_at + 10);
        const std::string want = doc.substr(out_at + 10, out_end - out_at - 10);
        zmltest::Harness h;
        // The guide's example of a macro that runs for ever meets this limit.
        ZmlSetLimits(h.engine, 100000, 0);
        fs::path zmx;
        std::string got;
        if (h.compile(code, zmx, "example.zml") != 0) {
            got = h.reports;
        } else {
            const int32_t r = h.run(zmx);
            got = h.output;
            if (r != 0) got += h.failure() + "\n";
        }
        EXPECT_EQ(got, want) << code;
        ++examples;
        at = out_end + 3;
    }
    EXPECT_GE(examples, 5u);
}
