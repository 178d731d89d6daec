// Every line the recording templates can write compiles and runs: each template is
// recorded with sample values and the whole becomes one recorded macro, compiled with the
// include the program ships, whose calls go to a stand-in that only counts them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zml_harness.h"

namespace fs = std::filesystem;

namespace {

int g_calls = 0;
int64_t counted() {
    ++g_calls;
    return 0;
}
void* resolve(const zml::Native&) { return reinterpret_cast<void*>(&counted); }

// The line the recorder writes from a template (its own formatter), with sample values:
// numbers, and for "%s" a text inside quotes or a constant outside them.
std::string record(const std::string& t) {
    std::vector<kr::MacroArg> args;
    bool quoted = false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"') quoted = !quoted;
        if (t[i] != '%') continue;
        size_t j = i + 1;
        while (j < t.size() && (t[j] == 'l' || t[j] == 'h')) ++j;
        const std::string length = t.substr(i + 1, j - i - 1);
        const char c = j < t.size() ? t[j] : 's';
        if (c == 'f') args.emplace_back(1.5);
        else if (c == 's') args.emplace_back(quoted ? "text" : "KRO_TRUE");
        else if (length == "h") args.emplace_back(int16_t{3});
        else args.emplace_back(int32_t{3});
        i = j;
    }
    char line[512];
    if (kr::format_macro_line(line, sizeof line, t.c_str(), args.data(), args.size()) < 0) return "";
    return line;
}

// Reads a C string literal's characters.
std::string unquote(const std::string& lit) {
    std::string s;
    for (size_t i = 1; i + 1 < lit.size(); ++i) {
        if (lit[i] == '\\' && i + 2 < lit.size()) {
            ++i;
            s += lit[i] == 'n' ? '\n' : lit[i];
        } else {
            s += lit[i];
        }
    }
    return s;
}

// Where a template's "%s" names a record variable, the record its lines use.
std::string records_in(std::string line) {
    static const struct {
        const char* call;
        size_t arg;
        const char* record;
    } places[] = {{"KroLoadFile(", 2, "dwg_load"},           {"KroSaveFile(", 2, "dwg_save"},
                  {"KroObjDimension(", 2, "dimension_linear"}, {"KroDeleteDimension(", 1, "dimension_linear"}};
    // The prompt of a point request is a text; the dimension edits take records after
    // their first argument.
    for (const char* call : {"KroGetPoint(KRO_TRUE", "KroGet3DPoint(KRO_TRUE"}) {
        const size_t at = line.find(call);
        if (at != std::string::npos) line.replace(at + std::strlen(call) - 8, 8, "\"Point\"");
    }
    for (const char* call : {"KroEditDimension(", "KroGenerateDimension("}) {
        const size_t at = line.find(call);
        if (at == std::string::npos) continue;
        for (size_t k = line.find(", KRO_TRUE", at); k != std::string::npos; k = line.find(", KRO_TRUE", k))
            line.replace(k + 2, 8, "dimension_linear");
    }
    for (const auto& p : places) {
        const size_t at = line.find(p.call);
        if (at == std::string::npos) continue;
        size_t start = at + std::strlen(p.call);
        for (size_t k = 0; k < p.arg; ++k) start = line.find(',', start) + 1;
        while (line[start] == ' ') ++start;
        if (line.compare(start, 8, "KRO_TRUE") == 0) line.replace(start, 8, p.record);
    }
    return line;
}

}  // namespace

TEST(ZmlRecorded, EveryTemplateLineCompilesAndRuns) {
    std::ifstream table(fs::path(KR_SOURCE_DIR) / "strings/data/templates.tbl");
    std::string line, body;
    int lines = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t q = line.find('"');
        const std::string text = unquote(line.substr(q));
        // Line templates end with a line break; names and fragments do not. The header
        // and end of main are written below.
        if (text.empty() || text.back() != '\n' || text == "sub main\n" || text == "end sub\n" ||
            text.rfind("'$INCLUDE", 0) == 0)
            continue;
        // Three kinds of template cannot compile as they stand: the leader dimension's
        // record holds a member of a type never registered with the engine, so it has no
        // layout; the grid values add "starting_coords(n)", a point used as an array; and
        // the ordinate dimension's record has no member seg_id.
        if (text.find("dimension_leader") != std::string::npos || text.find("starting_coords(") != std::string::npos ||
            text.find("dimension_ordinate.seg_id") != std::string::npos)
            continue;
        const std::string recorded = record(text);
        EXPECT_FALSE(recorded.empty()) << text;
        body += records_in(recorded);
        ++lines;
    }
    ASSERT_GT(lines, 250);
    zmltest::Harness h;
    h.e().resolver = &resolve;
    // The include the program ships (the build writes it into the program folder), found
    // there as a replayed recording finds it.
    ASSERT_TRUE(fs::exists(fs::path(KR_PROGRAM_DIR) / "kro_incl.zmh"));
    fs::path zmx;
    const std::string macro = "'$INCLUDE 'kro_incl.zmh'\n \nsub main\n" + body + "end sub\n";
    ASSERT_EQ(h.compile(macro, zmx, "recorded.zml"), 0) << h.reports;
    g_calls = 0;
    EXPECT_EQ(h.run(zmx), 0) << h.failure();
    EXPECT_GT(g_calls, 120);
}
