// Construction lines and Undo / Redo: the boundary rectangle goes with the undone use of
// the command and comes back with its redo.
#include <gtest/gtest.h>

#include <algorithm>

#include "../builders/builders_fixture.h"
#include "../undo/undo_fixture.h"
#include "api/api_builders.h"
#include "draw/construct_interface.h"
#include "api/api_settings.h"
#include "edit/undo_replay.h"
#include "geometry/curve_gen_construct.h"
#include "kro_constants.h"

namespace {

class ConstructionUndo : public UndoTest {};

bool deleted(int32_t id) {
    object_header* h = nullptr;
    return obj_lookup(id, &h) != 0 || (h->flags & OBJ_DELETED) != 0;
}

TEST_F(ConstructionUndo, RedoOfAUseBringsItsBoundaryBack) {
    obj_build_reset();
    KroSetActLayer(2);
    KroSetCurColor(5);
    KroSetStyle(0);
    KroSetWeight(0);
    const_state_rec& s = const_state();
    s.mask_x = s.mask_y = -1000;  // outside the rectangle: no cut
    s.mask_h = s.mask_v = s.base_id = 0;
    int32_t* edges = const_boundary_edges();
    // As the command makes them: the boundary without undo records, then one group with
    // the construction line and the settings record of the use.
    undo_off();
    edges[0] = const_line_create(0, 0, 1000, 0);
    edges[1] = const_line_create(0, 0, 0, 800);
    edges[2] = const_line_create(1000, 0, 1000, 800);
    edges[3] = const_line_create(0, 800, 1000, 800);
    undo_on();
    const int32_t boundary[4] = {edges[0], edges[1], edges[2], edges[3]};
    for (int32_t id : boundary) ASSERT_GT(id, 0);
    undo_begin_group();
    KRO_CONSTRUCTION c{};
    c.boundary1 = {0, 0};
    c.boundary2 = {1000, 800};
    c.point1 = {100, 100};
    c.point2 = {200, 200};
    ASSERT_EQ(KroGenerateConstruction(1, &c), static_cast<int16_t>(KRO_OK));
    const std::vector<object_id> lines = objects_of_kind(KIND_LINESET);
    const object_id line = *std::max_element(lines.begin(), lines.end());
    undo_log_settings(UNDO_CONSTRUCTION, edges, nullptr);
    undo_end_group();

    for (int round = 0; round < 2; ++round) {
        undo_apply();
        EXPECT_TRUE(deleted(line));
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(deleted(boundary[i])) << i;
            EXPECT_EQ(const_boundary_edges()[i], 0) << i;
        }
        redo_apply();
        EXPECT_FALSE(deleted(line));
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(deleted(boundary[i])) << i;
            EXPECT_EQ(const_boundary_edges()[i], boundary[i]) << i;
        }
    }
}

}  // namespace
