// The dimension setup record and its ".dim" file: the defaults, the shipped CAD.DIM, the
// round trip, old and foreign files, bad files that change nothing, and writes that never
// leave a damaged file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../store/drawing_fixture.h"
#include "dimension/dim_setup.h"
#include "core/drawing_records.h"
#include "kr/files.h"

namespace {

// Packed records' fields are read by value: the test macros bind references.
template <class T>
T val(T v) {
    return v;
}

// Reads in binary mode so CR LF pairs reach the comparisons untouched. A file that cannot be
// opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const std::string& path, const std::string& text) {
    // Binary mode keeps the CR LF ends exactly as the caller wrote them, and trunc lets the cases
    // of a test reuse one file name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string formatted(const dim_setup_record& s) {
    char text[8192];
    // The formatter returns the length it wrote, or a negative number on failure. Failure becomes
    // an empty string here, so a comparison against real file text fails instead of reading an
    // unset buffer.
    const int n = dim_setup_format(&s, text, sizeof text);
    return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

// The file's lines, each without its line end.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The files end their lines with CR LF and getline removes only the LF. A line end after
        // the last line adds no empty entry, so a file of 60 lines gives 60.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Puts the CR LF back on every line it takes. A count below the number of lines cuts the file
// short after a whole line, which is how the old and truncated files are made.
std::string joined(const std::vector<std::string>& lines, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\r\n";
    return out;
}

class DimSetup : public DrawingTest {
protected:
    // The base set-up runs first because the tests use the current drawing it provides. The
    // process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    void SetUp() override {
        DrawingTest::SetUp();
        dir_ = ::testing::TempDir() + "dimsetup_" + std::to_string(::getpid()) + "/";
        std::string cmd = "mkdir -p " + dir_;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path(const char* name) const { return dir_ + name; }
    // A reference into the current drawing, not a copy: dim_setup_read and dim_setup_write take no
    // record and work on this one.
    dim_setup_record& setup() { return cur_krd->dim_setup; }
    std::string dir_;
};

// Looks at the record through raw bytes, so a field that is moved, resized or padded differently
// fails here even if all code using its name still compiles.
TEST_F(DimSetup, DefaultsLieAtTheirOffsets) {
    dim_setup_record d;
    dim_setup_defaults(&d);
    const auto* b = reinterpret_cast<const uint8_t*>(&d);
    EXPECT_STREQ(reinterpret_cast<const char*>(b), "SLASH.SYM");
    int16_t i16;
    int32_t i32;
    double f64;
    // Copied out with memcpy because the record is packed: the double at 172, for one, is not on a
    // multiple of 8.
    std::memcpy(&i16, b + 24, 2); EXPECT_EQ(i16, 5);
    std::memcpy(&i32, b + 52, 4); EXPECT_EQ(i32, 12288);
    std::memcpy(&i32, b + 64, 4); EXPECT_EQ(i32, 49152);
    std::memcpy(&i32, b + 144, 4); EXPECT_EQ(i32, 1024);
    std::memcpy(&f64, b + 172, 8); EXPECT_EQ(f64, 1.0);
    EXPECT_EQ(b[209], '|');
    EXPECT_EQ(b[210], 'R');
    std::memcpy(&i32, b + 288, 4); EXPECT_EQ(i32, 50000);
    std::memcpy(&i16, b + 298, 2); EXPECT_EQ(i16, 99);
    for (int i = 300; i < 318; ++i) EXPECT_EQ(b[i], 0) << i;
    // A new drawing starts with them.
    EXPECT_EQ(std::memcmp(&setup(), &d, sizeof d), 0);
}

TEST_F(DimSetup, TheShippedFileIsTheDefaultsAsTheWriterWritesThem) {
    dim_setup_record d;
    dim_setup_defaults(&d);
    // Compares bytes, line ends included, so a change to the defaults or to the format needs a new
    // CAD.DIM as well.
    EXPECT_EQ(slurp(std::string(KR_SOURCE_DIR) + "/data/CAD.DIM"), formatted(d));
}

TEST_F(DimSetup, AWrittenFileReadsBackByteForByte) {
    dim_setup_record& s = setup();
    std::strcpy(s.text_suffix, "mm");
    s.dia_prefix = 0;
    // Exactly 32 characters, so the field holds no terminating zero. Code that treats it as a C
    // string would read on into what follows.
    std::memcpy(s.truetype_name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);  // fills the field
    s.truetype_style = 7;
    s.rotation_angle = -12.5;
    s.toler_display = 9;
    s.max_stagger = 3;
    // Above 32767, so the value survives only if the 16-bit field is written and read as unsigned.
    s.spacing_factor = 60000;
    // A real copy: s refers to the live record, which is reset below before the file is read back.
    const dim_setup_record written = s;
    ASSERT_EQ(dim_setup_write(path("one.dim").c_str()), 0);
    // A successful write also makes the file the program's current setup file.
    EXPECT_STREQ(app->dimension_setup_file, path("one.dim").c_str());
    const std::string text = slurp(path("one.dim"));
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 60u);
    // The label takes the first 20 columns and the value starts right after it. A prefix of 0
    // therefore leaves a line of just the padded label.
    EXPECT_EQ(lines[0], "Orientation         5");
    EXPECT_EQ(lines[24], "Dia Prefix          ");
    EXPECT_EQ(lines[53], "TrueType Name       ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(lines[46], "Spacing factor      60000");
    // Without this reset the comparison would pass even if the read did nothing.
    dim_setup_defaults(&s);
    ASSERT_EQ(dim_setup_read(path("one.dim").c_str()), 0);
    EXPECT_EQ(std::memcmp(&s, &written, sizeof s), 0);
    EXPECT_EQ(val(s.truetype_style), 7);  // the full name did not run into the style
    // Writing the record that was read must give the same text, so repeated loading and saving
    // does not drift.
    ASSERT_EQ(dim_setup_write(path("two.dim").c_str()), 0);
    EXPECT_EQ(slurp(path("two.dim")), text);
}

TEST_F(DimSetup, ValuesAreReadAsTheFileHoldsThem) {
    dim_setup_record d;
    dim_setup_defaults(&d);
    auto lines = lines_of(formatted(d));
    struct Case {
        int line;
        const char* value;
        const char* why;
    } cases[] = {
        {47, "70000", "the low 16 bits of the spacing"},
        {13, "cm   ", "a suffix without its trailing blanks"},
        {25, " ", "a blank prefix is no prefix"},
        {2, "1.23456789", "a double with more decimals"},
        {12, "4   16", "a pair"},
    };
    // The cases count lines from 1 and the vector from 0. The first 20 characters, the label, are
    // kept and only the value is replaced.
    for (const Case& c : cases) lines[c.line - 1] = lines[c.line - 1].substr(0, 20) + c.value;
    lines[10] = "Anything at all     2.5";  // labels are never read
    spill(path("values.dim"), joined(lines, 60));
    ASSERT_EQ(dim_setup_read(path("values.dim").c_str()), 0);
    const dim_setup_record& s = setup();
    // 70000 - 65536 = 4464: the value wraps into 16 bits and the file is still accepted.
    EXPECT_EQ(val(s.spacing_factor), 4464);
    EXPECT_STREQ(s.text_suffix, "cm");
    EXPECT_EQ(val(s.dia_prefix), 0);
    EXPECT_DOUBLE_EQ(s.rotation_angle, 1.23456789);
    EXPECT_EQ(val(s.text_decimals), 4);
    EXPECT_EQ(val(s.text_denominator), 16);
    EXPECT_DOUBLE_EQ(s.text_scale, 2.5);
}

TEST_F(DimSetup, AnOlderFileOf51LinesLeavesTheLaterFieldsAlone) {
    dim_setup_record d;
    dim_setup_defaults(&d);
    d.text_offset = 777;
    d.orientation = 6;
    const auto lines = lines_of(formatted(d));
    setup().text_offset = 4242;
    setup().max_stagger = 5;
    spill(path("old.dim"), joined(lines, 51));
    ASSERT_EQ(dim_setup_read(path("old.dim").c_str()), 0);
    EXPECT_EQ(val(setup().orientation), 6);
    EXPECT_EQ(val(setup().text_offset), 4242);
    EXPECT_EQ(val(setup().max_stagger), 5);
}

TEST_F(DimSetup, ABadFileChangesNothingAndSaysSo) {
    dim_setup_record d;
    dim_setup_defaults(&d);
    d.orientation = 6;  // line 1: would change if lines were applied as read
    auto lines = lines_of(formatted(d));
    // Orientation differs between this copy and every bad text that has a first line, so a reader
    // that stored fields as it went would be caught by the memcmp.
    const dim_setup_record before = setup();
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"letters on line 30", [&] { auto l = lines; l[29] = l[29].substr(0, 20) + "abc"; return joined(l, 60); }()},
        {"a short number line", [&] { auto l = lines; l[3] = "Tolerance"; return joined(l, 60); }()},
        {"half a pair", [&] { auto l = lines; l[11] = l[11].substr(0, 20) + "3"; return joined(l, 60); }()},
        {"cut after 40 lines", joined(lines, 40)},
        {"line 51 without its line end", joined(lines, 50) + lines[50]},
        {"empty", ""},
        // Read as a number, but no layer of a drawing: dimensions made on it could not
        // be saved.
        {"a dimension layer of 30000", [&] { auto l = lines; l[38] = l[38].substr(0, 20) + "30000"; return joined(l, 60); }()},
        {"a dimension layer of 0", [&] { auto l = lines; l[38] = l[38].substr(0, 20) + "0"; return joined(l, 60); }()},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count of exactly one box belongs to this read alone.
        shown_boxes().clear();
        spill(path("bad.dim"), c.text);
        EXPECT_EQ(dim_setup_read(path("bad.dim").c_str()), -99) << c.name;
        EXPECT_EQ(std::memcmp(&setup(), &before, sizeof before), 0) << c.name;
        ASSERT_EQ(shown_boxes().size(), 1u) << c.name;
        // The box names the file and the line that is wrong.
        EXPECT_EQ(shown_boxes()[0].rfind("Error loading file " + path("bad.dim") + "\nLine ", 0), 0u)
            << c.name << ": " << shown_boxes()[0];
    }
    // A file that is not there has its own code, -98, apart from -99 for bad contents or an empty
    // name.
    EXPECT_EQ(dim_setup_read(path("missing.dim").c_str()), -98);
    EXPECT_EQ(dim_setup_read(""), -99);
    EXPECT_EQ(dim_setup_write(""), -99);
}

TEST_F(DimSetup, AFailedWriteKeepsTheOldFileWhole) {
    ASSERT_EQ(dim_setup_write(path("keep.dim").c_str()), 0);
    const std::string old = slurp(path("keep.dim"));
    // Makes the new text differ from the old, so a write that got through in part or whole would
    // show in the comparison.
    setup().orientation = 8;
    for (kr::RewriteStep step : {kr::RewriteStep::Write, kr::RewriteStep::Flush, kr::RewriteStep::Rename}) {
        shown_boxes().clear();
        // Set again before every write, so each pass fails at its own step: while writing,
        // flushing or renaming. In all three the old file must remain byte for byte.
        kr::rewrite_fail_next(step);
        EXPECT_EQ(dim_setup_write(path("keep.dim").c_str()), -99);
        EXPECT_EQ(slurp(path("keep.dim")), old);
        ASSERT_EQ(shown_boxes().size(), 1u);
        EXPECT_EQ(shown_boxes()[0], "Error saving file");
    }
}

TEST_F(DimSetup, AMarkerNameFromAFileCannotNameAPath) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"slash.sym", "SLASH.SYM"},
        {"arrow", "ARROW.SYM"},
        {"ABCDEFGHIJ", "ABCDEFGH.SYM"},
        {"ABCDEFGHI.X", "ABCDEFGH.X"},
        {"..\\..\\ETC", "NULL"},
        {"C:\\X\\ARROW", "CXARROW.SYM"},
        {"../../passwd", "NULL"},
        {"a/b.sym", "AB.SYM"},
        {"", "NULL"},
        {"null", "NULL"},
    };
    for (const Case& c : cases) {
        // Room for eight characters, a point, three for the extension and the terminating zero.
        // Longer base names are cut to fit: ABCDEFGHIJ becomes ABCDEFGH.SYM.
        char out[13];
        dim_marker_name_clean(c.in, out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    dim_setup_record d;
    dim_setup_defaults(&d);
    auto lines = lines_of(formatted(d));
    lines[47] = lines[47].substr(0, 20) + "..\\..\\X.SYM";
    spill(path("marker.dim"), joined(lines, 60));
    ASSERT_EQ(dim_setup_read(path("marker.dim").c_str()), 0);
    EXPECT_STREQ(setup().marker_symbol, "NULL");
}

TEST_F(DimSetup, NamesAreMadeDimFileNames) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"PLAN.TXT", "PLAN.dim"},
                 {"Plan", "Plan.dim"},
                 {"a.b.DIM", "a.b.DIM"},
                 {"x.dimension", "x.dimension.dim"},
                 {"/Home/Site Plans/Metric.txt", "/Home/Site Plans/Metric.dim"},
                 {"/Home/Sets.v1/m", "/Home/Sets.v1/m.dim"},
                 {"/Home/Sets.v/m", "/Home/Sets.v/m.dim"}};
    for (const Case& c : cases) {
        char name[64];
        std::strcpy(name, c.in);
        // Works in place and may lengthen the name, so the buffer needs spare room and its full
        // size is passed.
        dim_file_name_as_dim(name, sizeof name);
        EXPECT_STREQ(name, c.out) << c.in;
    }
}

// A setup file in a folder spelled with capitals is loaded from where it lies.
TEST_F(DimSetup, AFileInAFolderWithCapitalsLoads) {
    const std::string folder = path("Site Sets");
    // The quotes keep the folder name, which has a space, one argument for the shell.
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    setup().max_stagger = 4;
    const std::string file = folder + "/Metric.dim";
    ASSERT_EQ(dim_setup_write(file.c_str()), 0);
    setup().max_stagger = 1;
    char name[260];
    // The name is given as .txt on purpose: the load must first turn it into .dim in the caller's
    // buffer, which the comparison with file checks.
    std::snprintf(name, sizeof name, "%s/Metric.txt", folder.c_str());
    ASSERT_EQ(dimfile_load_as_dim(name, sizeof name), 0);
    EXPECT_EQ(file, name);
    EXPECT_EQ(val(setup().max_stagger), 4);
}

TEST_F(DimSetup, OtherModesOfTheDialogLibraryCallAreReturned) {
    // Both values come back unchanged as the result.
    EXPECT_EQ(XKroDimensionFile(3), 3);
    EXPECT_EQ(XKroDimensionFile(0), 0);
}

}  // namespace
