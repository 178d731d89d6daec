// The double-line wall edits through the interface: a corner, a cross and both T
// junctions fixed, a door opening cut and closed again, each one undo step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../undo/undo_fixture.h"
#include "api/api_accessors.h"
#include "api/api_list_edits.h"
#include "edit/edit_interface.h"
#include "edit/undo_replay.h"
#include "core/file_layer.h"
#include "core/recording.h"
#include "store/symbol_masters.h"
#include "store/vertex_layout.h"
#include "symbols/symbol_interface.h"

namespace {

class WallEdits : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        cur_settings->active_layer = 1;
        cur_settings->current_color = 1;
    }
};

using points = std::vector<std::array<int32_t, 2>>;

points vertices(object_id id) {
    object_header* h = nullptr;
    points out;
    if (obj_get(id, &h) != 0) return out;
    int32_t x, y;
    int16_t pen;
    for (int i = 1; lineset_get_vertex(h, i, &x, &y, &pen) == 0; ++i) out.push_back({x, y});
    return out;
}

// The live line sets as sorted vertex lists: the drawing's lines whatever their ids.
std::vector<points> live_lines() {
    std::vector<points> out;
    app->walk_restart = 1;
    object_header* r = nullptr;
    std::vector<object_id> ids;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_LINESET) ids.push_back(r->segid);
    for (object_id id : ids) out.push_back(vertices(id));
    std::sort(out.begin(), out.end());
    return out;
}

int live_of_kind(int kind) {
    int n = 0;
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == kind) ++n;
    return n;
}

// A list holding the first segment of each line, as a segment selection does.
osl* segments_of(const std::vector<object_id>& ids) {
    osl* l = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    for (object_id id : ids) {
        const KRO_OSL_OBJECT item{id, 1, 0};
        osl_add(l, &item, 0);
    }
    return l;
}

std::vector<points> sorted(std::vector<points> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A right-angled corner whose horizontal wall overruns: the outer lines meet at the
// outer corner, the inner lines at the inner corner.
TEST_F(WallEdits, CornerIsJoined) {
    const std::vector<object_id> ids = {create_line(1, 0, 0, 1100, 0), create_line(1, 0, 200, 1100, 200),
                                        create_line(1, 1000, -1000, 1000, 250), create_line(1, 1200, -1000, 1200, 250)};
    const auto before = live_lines();
    osl* l = segments_of(ids);
    const KRO_DD_POINT c1{900, -100}, c2{1300, 300};
    ASSERT_EQ(KroObjFixParLines(l, KRO_FIX_CORNER, &c1, &c2, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(live_lines(), sorted({{{0, 0}, {1000, 0}},
                                    {{0, 200}, {1200, 200}},
                                    {{1000, -1000}, {1000, 0}},
                                    {{1200, -1000}, {1200, 200}}}));
    undo_apply();
    EXPECT_EQ(live_lines(), before);
    KroFreeLocalOsl(l);
}

// Two walls crossing are opened into an open square: every line is cut between its two
// crossings.
TEST_F(WallEdits, CrossIsOpened) {
    const std::vector<object_id> ids = {create_line(1, -1000, 0, 1000, 0), create_line(1, -1000, 100, 1000, 100),
                                        create_line(1, 0, -1000, 0, 1000), create_line(1, 100, -1000, 100, 1000)};
    const auto before = live_lines();
    osl* l = segments_of(ids);
    const KRO_DD_POINT c1{-200, -200}, c2{300, 300};
    ASSERT_EQ(KroObjFixParLines(l, KRO_FIX_CROSS, &c1, &c2, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(live_lines(), sorted({{{-1000, 0}, {0, 0}},
                                    {{100, 0}, {1000, 0}},
                                    {{-1000, 100}, {0, 100}},
                                    {{100, 100}, {1000, 100}},
                                    {{0, -1000}, {0, 0}},
                                    {{0, 100}, {0, 1000}},
                                    {{100, -1000}, {100, 0}},
                                    {{100, 100}, {100, 1000}}}));
    undo_apply();
    EXPECT_EQ(live_lines(), before);
    KroFreeLocalOsl(l);
}

// A wall that falls short of a through wall: the closed T ends the stem on the through
// wall's near line; the open T also cuts that line between the stem's lines.
TEST_F(WallEdits, OpenAndClosedT) {
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        const std::vector<object_id> ids = {create_line(1, -1000, 150, 1000, 150), create_line(1, -1000, 350, 1000, 350),
                                            create_line(1, 0, -1000, 0, 100), create_line(1, 100, -1000, 100, 100)};
        osl* l = segments_of(ids);
        const KRO_DD_POINT c1{-200, 0}, c2{300, 400};
        ASSERT_EQ(KroObjFixParLines(l, open ? KRO_FIX_OPENT : KRO_FIX_CLOSEDT, &c1, &c2, KRO_OBJECT_COLOR), KRO_OK);
        std::vector<points> expected = {{{-1000, 350}, {1000, 350}}, {{0, -1000}, {0, 150}}, {{100, -1000}, {100, 150}}};
        if (open) {
            expected.push_back({{-1000, 150}, {0, 150}});
            expected.push_back({{100, 150}, {1000, 150}});
        } else {
            expected.push_back({{-1000, 150}, {1000, 150}});
        }
        EXPECT_EQ(live_lines(), sorted(expected));
        undo_apply();
        EXPECT_EQ(live_lines().size(), 4u);
        for (object_id id : ids) ASSERT_EQ(KroEditDelete(id), KRO_OK);
        KroFreeLocalOsl(l);
    }
}

// Refusals change nothing and leave no undo group open: an operation outside 1..5, a
// window holding both ends of a line, walls that do not cross.
TEST_F(WallEdits, RefusedFixesChangeNothing) {
    const std::vector<object_id> ids = {create_line(1, 0, 0, 1100, 0), create_line(1, 0, 200, 1100, 200),
                                        create_line(1, 1000, -1000, 1000, 250), create_line(1, 1200, -1000, 1200, 250)};
    const auto before = live_lines();
    osl* l = segments_of(ids);
    const KRO_DD_POINT c1{900, -100}, c2{1300, 300}, all1{-5000, -5000}, all2{5000, 5000};
    EXPECT_EQ(KroObjFixParLines(l, 6, &c1, &c2, KRO_OBJECT_COLOR), KRO_ERROR);
    EXPECT_EQ(KroObjFixParLines(l, 0, &c1, &c2, KRO_OBJECT_COLOR), KRO_ERROR);
    EXPECT_EQ(KroObjFixParLines(l, KRO_FIX_CORNER, &all1, &all2, KRO_OBJECT_COLOR), KRO_ERROR);
    EXPECT_EQ(KroObjFixParLines(l, KRO_FIX_CROSS, &c1, &c2, KRO_OBJECT_COLOR), KRO_ERROR);
    EXPECT_EQ(KroObjFixParLines(l, KRO_FIX_CORNER, &c1, &c2, 999), KRO_ERROR);
    EXPECT_EQ(undo_group_depth(), 0);
    EXPECT_EQ(live_lines(), before);
    KroFreeLocalOsl(l);
}

// A door symbol whose node lies 900 units along its x axis: the opening in a double
// wall is 900 units long, with its jambs, and the door sits midway between the lines;
// closing it brings back the two whole lines and removes the jambs and the door.
TEST_F(WallEdits, OpeningCutAndClosed) {
    const object_id leaf = create_line(2, 0, 0, 0, 900);
    const object_id node = add_node(2, 900, 0);
    undo_log_create(node);
    const KRO_OSL_OBJECT a{leaf, 0, 0}, b{node, 0, 0};
    KroOslAdd(nullptr, &a, KRO_FALSE);
    KroOslAdd(nullptr, &b, KRO_FALSE);
    const KRO_DDD_POINT base{0, 0, 0};
    ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, work_.c_str(), "DOOR.SYM"), KRO_OK);
    const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, work_.c_str(), "DOOR.SYM", KRO_FALSE);
    ASSERT_GT(master, 0);
    cur_settings->symbol_scale_2d[0] = cur_settings->symbol_scale_2d[1] = 1.0;

    const object_id outer = create_line(1, 0, 0, 3000, 0);
    const object_id inner = create_line(1, 0, 200, 3000, 200);
    const auto before = live_lines();
    osl* l = segments_of({outer, inner});
    KRO_DD_POINT pick{1000, 0}, towards{2000, 100};
    ASSERT_EQ(KroObjOpenSegment(l, master, &pick, &towards, KRO_CENTER), KRO_OK) << KroGetKrErrno();
    EXPECT_EQ(towards.x, 1000);
    EXPECT_EQ(towards.y, 100);
    EXPECT_EQ(live_lines(), sorted({{{0, 0}, {1000, 0}},
                                    {{1900, 0}, {3000, 0}},
                                    {{0, 200}, {1000, 200}},
                                    {{1900, 200}, {3000, 200}},
                                    {{1000, 0}, {1000, 200}},
                                    {{1900, 0}, {1900, 200}}}));
    EXPECT_EQ(live_of_kind(KIND_SYMBOL), 1);

    // Close: the four pieces, the two jambs and the door selected.
    osl* c = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    app->walk_restart = 1;
    object_header* r = nullptr;
    std::vector<KRO_OSL_OBJECT> items;
    while (obj_walk_next(&r, 0) == 0)
        if (r->type == KIND_LINESET || r->type == KIND_SYMBOL)
            items.push_back({r->segid, static_cast<int16_t>(r->type == KIND_LINESET ? 1 : 0), 0});
    for (const auto& item : items) osl_add(c, &item, 0);
    ASSERT_EQ(KroObjCloseSegment(c, KRO_OBJECT_COLOR), KRO_OK);
    EXPECT_EQ(live_lines(), before);
    EXPECT_EQ(live_of_kind(KIND_SYMBOL), 0);
    undo_apply();
    EXPECT_EQ(live_lines().size(), 6u);
    EXPECT_EQ(live_of_kind(KIND_SYMBOL), 1);
    KroFreeLocalOsl(c);
    KroFreeLocalOsl(l);
}

// Nothing selected and no list: the error number says so.
TEST_F(WallEdits, OpeningWithNothingSelected) {
    KRO_DD_POINT pick{0, 0}, towards{10, 0};
    EXPECT_EQ(KroObjOpenSegment(nullptr, 1, &pick, &towards, KRO_CENTER), KRO_ERROR);
    EXPECT_EQ(KroGetKrErrno(), -947);
}

}  // namespace

namespace {

// A symbol of a line and a circle placed turned by 90 degrees at (1000, 0) explodes into
// a line and a circle where the instance showed them; undo brings the instance back.
TEST_F(WallEdits, InstanceExplodes) {
    const object_id line = create_line(2, 0, 0, 100, 0);
    const object_id circle = add_circle(3, 100, 0, 20);
    undo_log_create(circle);
    const KRO_OSL_OBJECT a{line, 0, 0}, b{circle, 0, 0};
    KroOslAdd(nullptr, &a, KRO_FALSE);
    KroOslAdd(nullptr, &b, KRO_FALSE);
    const KRO_DDD_POINT base{0, 0, 0};
    ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, work_.c_str(), "LAMP.SYM"), KRO_OK);
    const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, work_.c_str(), "LAMP.SYM", KRO_FALSE);
    ASSERT_GT(master, 0);
    const KRO_DDD_POINT at{1000, 0, 0};
    const int32_t inst = KroPutInstance(master, &at, 2.0, 2.0, 1.0, 90.0, 0.0, 0.0, KRO_FALSE);
    ASSERT_GT(inst, 0);
    EXPECT_EQ(KroEditExpand(inst, 7), KRO_ERROR);
    EXPECT_EQ(KroEditExpand(line + 999999, KRO_TOP_LEVEL), KRO_ERROR);
    // Recorded: the kind as a comment line, the call with the object and the level only.
    const std::string path = work_ + "/expand.zml";
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[512];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_rec.relative = macro_rec.verbose = 0;
    const int16_t expanded = KroEditExpand(inst, KRO_TOP_LEVEL);
    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = 0;
    ASSERT_EQ(expanded, KRO_OK);
    std::ifstream in(path);
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_EQ(recorded.str(), "   ' KRO_SYMBOL\r\n   i_ret = KroEditExpand(object1.sid, KRO_TOP_LEVEL)\r\n");
    EXPECT_EQ(live_of_kind(KIND_SYMBOL), 0);
    EXPECT_EQ(live_lines(), (std::vector<points>{{{1000, 0}, {1000, 200}}}));
    app->walk_restart = 1;
    object_header* r = nullptr;
    int circles = 0;
    while (obj_walk_next(&r, 0) == 0) {
        if (r->type != KIND_CIRCLE) continue;
        ++circles;
        EXPECT_EQ(r->pos_x, 1000);
        EXPECT_EQ(r->pos_y, 200);
        EXPECT_EQ(r->layer, 3);
    }
    EXPECT_EQ(circles, 1);
    undo_apply();
    EXPECT_EQ(live_of_kind(KIND_SYMBOL), 1);
    EXPECT_TRUE(live_lines().empty());
}

}  // namespace

namespace {

// A recorded opening replays where it was made: the pick stays the point of the
// selection and of the opening, the symbol comes from the file it was loaded from (as
// named, in its own folder), and the call names the master the replay loaded.
TEST_F(WallEdits, OpeningRecordedAsMade) {
    const object_id leaf = create_line(2, 0, 0, 0, 900);
    const object_id node = add_node(2, 900, 0);
    undo_log_create(node);
    const KRO_OSL_OBJECT a{leaf, 0, 0}, b{node, 0, 0};
    KroOslAdd(nullptr, &a, KRO_FALSE);
    KroOslAdd(nullptr, &b, KRO_FALSE);
    const KRO_DDD_POINT base{0, 0, 0};
    const std::string doors = work_ + "/doors";
    ASSERT_EQ(mkdir(doors.c_str(), 0700), 0);
    ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, doors.c_str(), "door.sym"), KRO_OK);
    const int32_t master = KroLoadSymFile(KRO_2D_SYMBOL, doors.c_str(), "door.sym", KRO_FALSE);
    ASSERT_GT(master, 0);
    cur_settings->symbol_scale_2d[0] = cur_settings->symbol_scale_2d[1] = 1.0;
    cur_settings->two_line_separation = 200;
    osl* l = segments_of({create_line(1, 0, 0, 3000, 0), create_line(1, 0, 200, 3000, 200)});
    const std::string path = work_ + "/opening.zml";
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[512];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    macro_rec.recording = macro_rec.recording_on = 1;
    macro_rec.relative = macro_rec.verbose = 0;
    KRO_DD_POINT pick{1000, 0}, towards{2000, 100};
    const int16_t opened = KroObjOpenSegment(l, master, &pick, &towards, KRO_CENTER);
    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = 0;
    ASSERT_EQ(opened, KRO_OK) << KroGetKrErrno();
    std::ifstream in(path);
    std::string recorded, line;
    while (std::getline(in, line)) {
        if (line.find("' ") != std::string::npos) continue;  // the comment lines
        recorded += line + "\n";
    }
    EXPECT_EQ(recorded.find("c1.x = c1.x"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("c1.y = c1.y"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("master_id = KroLoadSymFile(KRO_2D_SYMBOL, \"" + doors + "\", \"door.sym\", KRO_TRUE)"),
              std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("i_ret = KroObjOpenSegment(kr_osl, master_id, c1, c2, KRO_CENTER)"), std::string::npos)
        << recorded;
    KroFreeLocalOsl(l);
}

// The list's instances of one symbol, named in any case, become instances of another
// symbol file placed as they were; a name the list does not hold is refused.
TEST_F(WallEdits, SymbolsReplaced) {
    const KRO_DDD_POINT base{0, 0, 0};
    for (const char* name : {"LAMP.SYM", "CHAIR.SYM"}) {
        const object_id line = create_line(2, 0, 0, 100, 0);
        const KRO_OSL_OBJECT a{line, 0, 0};
        KroOslAdd(nullptr, &a, KRO_FALSE);
        ASSERT_EQ(KroMakeSym(nullptr, KRO_2D_SYMBOL, &base, work_.c_str(), name), KRO_OK);
    }
    const int32_t lamp = KroLoadSymFile(KRO_2D_SYMBOL, work_.c_str(), "LAMP.SYM", KRO_FALSE);
    ASSERT_GT(lamp, 0);
    const KRO_DDD_POINT at{500, 700, 0};
    const int32_t inst = KroPutInstance(lamp, &at, 2.0, 3.0, 1.0, 30.0, 0.0, 0.0, KRO_FALSE);
    ASSERT_GT(inst, 0);
    osl* l = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    const KRO_OSL_OBJECT item{inst, 0, 0};
    osl_add(l, &item, 0);
    EXPECT_EQ(KroObjSymReplace(l, work_.c_str(), "SOFA.SYM", "CHAIR.SYM"), KRO_ERROR);
    EXPECT_EQ(KroObjSymReplace(l, work_.c_str(), "LAMP.SYM", "NONE.SYM"), KRO_ERROR);
    ASSERT_EQ(KroObjSymReplace(l, work_.c_str(), "LAMP.SYM", "CHAIR.SYM"), KRO_OK);
    KRO_OSL_OBJECT now{};
    ASSERT_EQ(KroOslItem(l, 0, &now), KRO_OK);
    EXPECT_NE(now.sid, inst);
    object_header* h = nullptr;
    ASSERT_EQ(obj_get(now.sid, &h), 0);
    EXPECT_STREQ(sym_instance_name(h), "CHAIR.SYM");
    EXPECT_EQ(h->pos_x, 500);
    EXPECT_EQ(h->pos_y, 700);
    double sx, sy, angle;
    std::memcpy(&sx, obj_data(h), 8);
    std::memcpy(&sy, obj_data(h) + 8, 8);
    std::memcpy(&angle, obj_data(h) + 24, 8);
    EXPECT_EQ(sx, 2.0);
    EXPECT_EQ(sy, 3.0);
    EXPECT_EQ(angle, 30.0);
    EXPECT_EQ(live_of_kind(KIND_SYMBOL), 1);
    undo_apply();
    ASSERT_EQ(obj_get(inst, &h), 0);
    EXPECT_EQ(live_of_kind(KIND_SYMBOL), 1);
    KroFreeLocalOsl(l);
}

}  // namespace
