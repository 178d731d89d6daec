// The triangle file as the visibility pass leaves it: each component's planes in its
// slots and its link in its head, every other byte as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/hidden_line.h"
#include "render/render_files.h"
#include "render/tri_file.h"

namespace {

void put32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A file of n components, each a square in two triangles with its four edges, every
// seventh a line (edges and no triangles). Returns the bytes and each component's record
// position.
std::vector<uint8_t> triangle_file(int n, std::vector<uint32_t>& at) {
    std::vector<uint8_t> b(kTriHeadBytes + size_t(n) * kCompHeadBytes, 0);
    tri_head h{};
    h.count = n;
    h.scale = 1.0;
    tri_head_put(h, b.data());
    for (int i = 0; i < n; ++i) {
        const double x = (i % 100) * 30.0, y = (i / 100) * 30.0, d = (i % 13) * 7.0;
        comp_head c{};
        c.layer = 1, c.colour = int16_t(1 + i % 9);
        c.min[0] = d, c.max[0] = d + 5, c.min[1] = x, c.max[1] = x + 20, c.min[2] = y, c.max[2] = y + 20;
        comp_head_put(c, b.data() + kTriHeadBytes + size_t(i) * kCompHeadBytes);
        const int32_t tris = i % 7 == 0 ? 0 : 2, edges = 4;
        at.push_back(uint32_t(b.size()));
        const size_t start = b.size();
        b.resize(start + kCountRecBytes + edges * kEdgeBytes + tris * (kTriBytes + kPlaneBytes), 0);
        put32(b, start, i), put32(b, start + 4, tris), put32(b, start + 8, edges);
        size_t p = start + kCountRecBytes;
        const double cx[4] = {x, x + 20, x + 20, x}, cy[4] = {y, y, y + 20, y + 20};
        for (int k = 0; k < edges; ++k, p += kEdgeBytes)
            edge_put(hl_edge{d, d + 5, cx[k], cx[(k + 1) % 4], cy[k], cy[(k + 1) % 4], 0}, b.data() + p);
        for (int k = 0; k < tris; ++k, p += kTriBytes) {
            hl_tri t{};
            const int corner[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int v = 0; v < 3; ++v)
                t.d[v] = d + v, t.x[v] = cx[corner[k][v]], t.y[v] = cy[corner[k][v]];
            tri_put(t, b.data() + p);
        }
    }
    return b;
}

TEST(HiddenPlanes, EachComponentsPlanesLandInItsSlots) {
    struct file_case {
        const char* name;
        int components;
        bool last_slots_missing;  // the file ends before the last component's planes
    };
    const file_case cases[] = {
        {"a few components", 5, false},
        {"a file of several spans", 6000, false},
        {"the last slots missing", 3000, true},
    };
    const std::string path = (std::filesystem::temp_directory_path() / "kr_hidden_planes.tri").string();
    for (const file_case& fc : cases) {
        SCOPED_TRACE(fc.name);
        std::vector<uint32_t> at;
        std::vector<uint8_t> want = triangle_file(fc.components, at);
        std::vector<uint8_t> bytes = want;
        if (fc.last_slots_missing) bytes.resize(bytes.size() - 2 * kPlaneBytes);

        // What the pass must leave: the planes of each component's triangles in its
        // slots, the position of its record as its link.
        hl_scene expected;
        for (int i = 0; i < fc.components; ++i) {
            hl_component c;
            comp_head_get(want.data() + kTriHeadBytes + size_t(i) * kCompHeadBytes, c.head);
            int32_t tris, edges;
            std::memcpy(&tris, want.data() + at[size_t(i)] + 4, 4);
            std::memcpy(&edges, want.data() + at[size_t(i)] + 8, 4);
            const size_t first_tri = at[size_t(i)] + kCountRecBytes + size_t(edges) * kEdgeBytes;
            c.tris.resize(size_t(tris));
            for (int32_t k = 0; k < tris; ++k) tri_get(want.data() + first_tri + size_t(k) * kTriBytes, c.tris[size_t(k)]);
            expected.comps.push_back(c);
        }
        scene_planes(expected);
        for (int i = 0; i < fc.components; ++i) {
            hl_component& c = expected.comps[size_t(i)];
            c.head.link = int32_t(at[size_t(i)]);
            c.head.spare = -1;
            comp_head_put(c.head, want.data() + kTriHeadBytes + size_t(i) * kCompHeadBytes);
            const size_t slots = at[size_t(i)] + kCountRecBytes + 4 * kEdgeBytes + c.tris.size() * kTriBytes;
            for (size_t k = 0; k < c.planes.size(); ++k) plane_put(c.planes[k], want.data() + slots + k * kPlaneBytes);
        }

        scratch_file f;
        ASSERT_TRUE(scratch_open(f, path));
        ASSERT_TRUE(scratch_write(f, bytes.data(), bytes.size()));
        ASSERT_TRUE(scratch_flush(f));
        hl_scene scene;
        ASSERT_EQ(hidden_planes_read(f, scene), 0);
        ASSERT_EQ(scene.comps.size(), size_t(fc.components));
        std::vector<uint8_t> left(want.size() + 1);
        ASSERT_TRUE(scratch_seek(f, 0));
        EXPECT_FALSE(scratch_read(f, left.data(), left.size()));  // no byte more than wanted
        ASSERT_TRUE(scratch_seek(f, 0));
        left.resize(want.size());
        ASSERT_TRUE(scratch_read(f, left.data(), left.size()));
        EXPECT_TRUE(left == want);
        scratch_close_remove(f);
    }
}

}  // namespace
