// Binary DXF files: the same drawing written by an independent library as text and as
// binary reads the same, in both widths of group codes; damaged binary files name the
// byte where the fault lies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/dxf.h"
#include "exchange/dxf_binary.h"

namespace {

// Flattens each layer and entity to one line of text in the order received, so two readings can be
// compared as plain vectors. Numbers pass through a stream at its default six significant digits,
// so a difference beyond those does not show.
struct collect : dxf::sink {
    std::vector<std::string> seen;
    void layer(const dxf::layer_def& l) override { seen.push_back("layer " + l.name + " " + std::to_string(l.colour)); }
    bool add(const dxf::entity& e) override {
        std::ostringstream s;
        s << static_cast<int>(e.what) << " " << e.layer << " " << e.colour << " " << e.text << " r" << e.radius << " h"
          << e.height;
        for (const dxf::point& p : e.pts) s << " (" << p.x << "," << p.y << "," << p.z << ")";
        for (const double b : e.bulges) s << " b" << b;
        seen.push_back(s.str());
        return true;
    }
};

// Binary mode keeps line ends and control bytes as they are. A file that cannot be opened gives an
// empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The length goes along with the pointer because binary data holds zero bytes.
dxf::read_report read(const std::string& data, collect& c) { return dxf::read(data.data(), data.size(), c); }

// One drawing of each release, written as text and as binary by an independent library.
TEST(DxfBinary, ReadsAsTheTextFormOfEachRelease) {
    const std::string dir = ::testing::TempDir();
    // R12 has no lightweight polyline, so it gets the older kind; the later releases also carry a
    // bulge of 0.5 on the first vertex. R12 is also the release with one-byte group codes.
    const std::string script = R"(
import sys, ezdxf
for v in ["R12", "R2000", "R2018"]:
    doc = ezdxf.new(v)
    doc.layers.add("WALLS", color=1)
    m = doc.modelspace()
    m.add_line((0, 0), (10.125, 2.5), dxfattribs={"layer": "WALLS"})
    m.add_circle((1, 1), 3.75, dxfattribs={"color": 5})
    m.add_arc((2, 2), 1, 30, 120)
    m.add_text("Hall", dxfattribs={"height": 2.5, "layer": "WALLS"}).set_placement((4, 5))
    if v == "R12":
        m.add_polyline2d([(0, 0), (5, 0), (5, 5)], close=True)
    else:
        m.add_lwpolyline([(0, 0, 0, 0, 0.5), (5, 0), (5, 5)], close=True)
    b = doc.blocks.new("DOOR")
    b.add_line((0, 0), (0, 8))
    m.add_blockref("DOOR", (30, 0), dxfattribs={"rotation": 90})
    doc.saveas(sys.argv[1] + "/" + v + ".dxf")
    doc.saveas(sys.argv[1] + "/" + v + ".bin.dxf", fmt="bin")
)";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before Python runs it.
    std::ofstream(dir + "/make.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + dir + "/make.py " + dir).c_str()), 0);
    for (const char* v : {"R12", "R2000", "R2018"}) {
        collect text, binary;
        const dxf::read_report t = read(slurp(dir + "/" + v + ".dxf"), text);
        const std::string bin = slurp(dir + "/" + v + ".bin.dxf");
        // Two text readings would agree as well, so the second file must first prove to be binary.
        ASSERT_TRUE(dxf::is_binary(bin.data(), bin.size())) << v;
        const dxf::read_report b = read(bin, binary);
        ASSERT_TRUE(t.ok) << v << ": " << t.message;
        ASSERT_TRUE(b.ok) << v << ": byte " << b.byte << ": " << b.message;
        EXPECT_TRUE(b.binary);
        EXPECT_EQ(b.version, t.version) << v;
        EXPECT_EQ(binary.seen, text.seen) << v;
        EXPECT_EQ(b.entities, 6) << v;
        EXPECT_EQ(b.inserts, 1) << v;
    }
}

// A small binary file of one-byte group codes: the groups, then the file ends.
std::string binary_of(const std::string& groups) {
    // The explicit length keeps the closing zero byte: 18 letters and spaces, CR, LF, 0x1A and 0
    // make 22.
    return std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + groups;
}
std::string group_text(unsigned char code, const std::string& value) {
    return std::string(1, static_cast<char>(code)) + value + std::string(1, '\0');
}
// One code byte and the eight raw bytes of the double: nine bytes in all.
std::string group_real(unsigned char code, double v) {
    std::string s(1, static_cast<char>(code));
    s.append(reinterpret_cast<const char*>(&v), sizeof v);  // the machine is little-endian
    return s;
}

TEST(DxfBinary, DamagedFilesNameTheByte) {
    // The head is 9 + 10 + 6 = 25 bytes and leaves the LINE open, so groups appended to it belong
    // to that entity.
    const std::string head = group_text(0, "SECTION") + group_text(2, "ENTITIES") + group_text(0, "LINE");
    const std::string tail = group_text(0, "ENDSEC") + group_text(0, "EOF");
    const std::string line = head + group_real(10, 1) + group_real(20, 2) + group_real(11, 3) + group_real(21, 4);
    // The expected byte is where the faulty group's code stands, not where its value breaks. The
    // full line is 25 + 4 * 9 = 61 bytes, so cutting three off its end gives 22 + 61 - 9 = 74.
    struct damaged {
        std::string data;
        long byte;
        const char* words;
    } cases[] = {
        {binary_of(line.substr(0, line.size() - 3)), static_cast<long>(22 + line.size() - 9), "ends inside the value"},
        {binary_of(head + std::string(1, '\x50')), static_cast<long>(22 + head.size()), "bad group code 80"},
        {binary_of(head + group_real(10, 1.0 / 0.0) + tail), static_cast<long>(22 + head.size()), "bad number"},
        {binary_of(line), -2, "EOF"},
        {std::string("AutoCAD Binary DXF\r\n\x1a"), 21, "ends"},
    };
    for (const damaged& d : cases) {
        collect c;
        const dxf::read_report r = read(d.data, c);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.binary);
        EXPECT_NE(r.message.find(d.words), std::string::npos) << r.message;
        // A negative byte in the table means the position is not checked, only the words.
        if (d.byte >= 0) {
            EXPECT_EQ(r.byte, d.byte) << r.message;
        }
    }
    // The same groups with their tail intact must read, which shows that the failures above come
    // from the damage alone.
    collect c;
    const dxf::read_report r = read(binary_of(line + tail), c);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(c.seen.size(), 1u);
    // With no layer, colour or text group given, the entity reports layer 0, colour 256 and an
    // empty text, hence the two spaces before r0.
    EXPECT_EQ(c.seen[0], "0 0 256  r0 h0 (1,2,0) (3,4,0)");
}

}  // namespace
