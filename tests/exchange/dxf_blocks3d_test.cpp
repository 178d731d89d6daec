// DXF objects off the ground plane read as 3D objects and written back in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "exchange/dxf_translator.h"
#include "exchange/trans_options.h"

namespace {

std::string temp_path(const char* name) { return ::testing::TempDir() + name; }

struct node_at {
    int16_t kind;
    int32_t pos[3];
    int32_t lo[3], hi[3];
};

// The drawing's nodes (2D and 3D) in walk order.
std::vector<node_at> nodes() {
    std::vector<node_at> out;
    for (const int mode : {0, 1}) {
        app->mode_3d = static_cast<int16_t>(mode);
        walk_filter_all(1);
        app->walk_restart = 1;
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0)
            if ((r->type == KIND_NODE && mode == 0) || (r->type == KIND_NODE_3D && mode == 1))
                out.push_back({r->type, {r->pos_x, r->pos_y, r->pos_z}, {r->x1, r->y1, r->z1}, {r->x2, r->y2, r->z2}});
        walk_filter_all(0);
    }
    app->mode_3d = 0;
    return out;
}

class DxfBlocks3d : public DrawingTest {};

// A point with a height becomes a 3D node whose box is the point itself; a flat point
// stays a 2D node. Exported and read again, every height comes back.
TEST_F(DxfBlocks3d, APointWithAHeightIsA3DNodeAndKeepsItThroughExport) {
    const std::string in = temp_path("points3d.dxf"), out = temp_path("points3d_out.dxf");
    std::ofstream(in, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n"
           "0\nPOINT\n8\nP\n10\n1\n20\n2\n30\n3\n"
           "0\nPOINT\n8\nP\n10\n4\n20\n5\n"
           "0\nENDSEC\n0\nEOF\n";
    ASSERT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
    const std::vector<node_at> first = nodes();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].kind, KIND_NODE);
    EXPECT_EQ(first[0].pos[2], 0);
    {
        const node_at& n = first[1];
        EXPECT_EQ(n.kind, KIND_NODE_3D);
        EXPECT_NE(n.pos[2], 0);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(n.lo[a], n.pos[a]) << "axis " << a;
            EXPECT_EQ(n.hi[a], n.pos[a]) << "axis " << a;
        }
    }
    // The raised point at (1, 2, 3) in drawing units.
    EXPECT_EQ(first[1].pos[1], 2 * first[1].pos[0]);
    EXPECT_EQ(first[1].pos[2], 3 * first[1].pos[0]);

    trans_translator_save.no_2d = 0;
    trans_translator_save.no_3d = 0;
    ASSERT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
    const std::string check = "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
                              "p = sorted(tuple(e.dxf.location) for e in d.modelspace().query('POINT')); "
                              "assert p == [(1, 2, 3), (4, 5, 0)], p\" " + out;
    EXPECT_EQ(std::system(check.c_str()), 0) << out;
    close_all_drawings();
    ASSERT_NE(open_drawing(0x200), nullptr);
    ASSERT_EQ(xzrdLoadDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
    const std::vector<node_at> again = nodes();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].kind, first[i].kind) << i;
        for (int a = 0; a < 3; ++a) EXPECT_EQ(again[i].pos[a], first[i].pos[a]) << i << " axis " << a;
    }
}

// A block of two 3D faces placed twice, once scaled and turned: one 3D group, two of its
// instances with the inserts' points, scales and turns. Written out, the members stand
// where the exploded block's faces stand.
TEST_F(DxfBlocks3d, ABlockOf3DFacesIsA3DGroupPlacedWhereItsInsertsSay) {
    const std::string in = temp_path("faces3d.dxf"), out = temp_path("faces3d_out.dxf");
    const char* make =
        "import sys, ezdxf\n"
        "doc = ezdxf.new('R2000')\n"
        "b = doc.blocks.new('ROOF', base_point=(1, 0, 0))\n"
        "b.add_3dface([(1, 0, 0), (3, 0, 0), (3, 2, 1), (1, 2, 1)], dxfattribs={'layer': 'R', 'color': 2})\n"
        "b.add_3dface([(1, 0, 0), (1, 2, 1), (0, 1, 4)], dxfattribs={'layer': 'R', 'color': 2})\n"
        "m = doc.modelspace()\n"
        "m.add_blockref('ROOF', (10, 0, 0), dxfattribs={'layer': 'R'})\n"
        "m.add_blockref('ROOF', (20, 5, 1), dxfattribs={'layer': 'R', 'xscale': 2, 'yscale': 0.5, 'zscale': 3, 'rotation': 30})\n"
        "doc.saveas(sys.argv[1])\n";
    const std::string script = temp_path("faces3d.py");
    std::ofstream(script) << make;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + in).c_str()), 0);
    ASSERT_EQ(xzrdLoadDXF(in.c_str()), kTransOk) << dxf_last_report().lines;
    EXPECT_NE(dxf_last_report().lines.find("block \"ROOF\" as a group"), std::string::npos) << dxf_last_report().lines;

    struct placed {
        int32_t at[3];
        double values[6];
    };
    std::vector<placed> seen;
    int faces = 0;
    app->mode_3d = 1;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) {
        if (r->type == KIND_FACE_3D) ++faces;
        if (r->type != KIND_GROUP_3D) continue;
        placed p{{r->pos_x, r->pos_y, r->pos_z}, {}};
        std::memcpy(p.values, obj_data(r), sizeof p.values);
        seen.push_back(p);
    }
    walk_filter_all(0);
    app->mode_3d = 0;
    EXPECT_EQ(faces, 0);  // the faces live in the group only
    ASSERT_EQ(seen.size(), 2u);
    const placed& plain = seen[0].at[0] < seen[1].at[0] ? seen[0] : seen[1];
    const placed& turned = seen[0].at[0] < seen[1].at[0] ? seen[1] : seen[0];
    const double plain_values[6] = {1, 1, 1, 0, 0, 0}, turned_values[6] = {2, 0.5, 3, 0, 0, 30};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(plain.values[i], plain_values[i]) << i;
        EXPECT_DOUBLE_EQ(turned.values[i], turned_values[i]) << i;
    }
    EXPECT_EQ(plain.at[1], 0);
    EXPECT_EQ(2 * turned.at[1], plain.at[0]);  // 5 against 10
    EXPECT_EQ(10 * turned.at[2], plain.at[0]);  // 1 against 10

    trans_translator_save.no_2d = 0;
    trans_translator_save.no_3d = 0;
    ASSERT_EQ(xzrdSaveDXF(out.c_str()), kTransOk) << dxf_last_report().lines;
    // The faces written equal the faces of the inserts exploded by ezdxf itself.
    const std::string check =
        "/usr/bin/python3 -c \"import sys, ezdxf\n"
        "def corners(es): return sorted(tuple(round(c, 3) for v in e.wcs_vertices() for c in v) for e in es if e.dxftype() == '3DFACE')\n"
        "a = ezdxf.readfile(sys.argv[1]); b = ezdxf.readfile(sys.argv[2])\n"
        "want = corners(e for i in a.modelspace().query('INSERT') for e in i.virtual_entities())\n"
        "got = corners(b.modelspace())\n"
        "assert len(want) == 4 and got == want, (got, want)\" " + in + " " + out;
    EXPECT_EQ(std::system(check.c_str()), 0) << out;
}

}  // namespace
