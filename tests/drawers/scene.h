// Drawings for the drawer tests, built the way the program builds them: line sets, 3D
// line sets and faces through the object builders, the other kinds through the object
// store's begin, append and commit, each with a pen (layer, colour, style, weight).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/object_header.h"
#include "store/objid.h"

namespace scene {

struct pen {
    int16_t layer = 1;
    int16_t colour = 1;
    int16_t style = 0;
    int16_t weight = 0;
};

using xy = std::array<int32_t, 2>;
using xyz = std::array<int32_t, 3>;

// 2D objects on layer pages (page kind 0), or, with `page_kind` 2000, members of a
// symbol master.
object_id lineset(const pen& p, const std::vector<xy>& points, bool filled = false);
// A line set whose vertex i (from 1) is moved to when moves[i - 1] is true.
object_id lineset_moves(const pen& p, const std::vector<xy>& points, const std::vector<bool>& moves);
object_id circle(const pen& p, int32_t cx, int32_t cy, int32_t r, bool filled = false, int page_kind = 0);
// Counter-clockwise from the start to the end point.
object_id arc(const pen& p, int32_t cx, int32_t cy, int32_t r, xy start, xy end, bool filled = false,
              int page_kind = 0);
object_id ellipse(const pen& p, int32_t cx, int32_t cy, xy axis1, xy axis2, xy start, xy end, int page_kind = 0);
// Size in world units, angle in tenths, justification 4 left / 2 bottom by default.
object_id text(const pen& p, int32_t x, int32_t y, const std::string& s, int32_t size, int16_t angle = 0,
               int16_t hjust = 4, int16_t vjust = 2, int page_kind = 0);
object_id node(const pen& p, int32_t x, int32_t y);
// A line set made in a master's page kind, from its points.
object_id member_lineset(const pen& p, const std::vector<xy>& points, int page_kind = 2000);

// A symbol master (page kind 2000) or group master (1000) holding the members.
object_id master(int page_kind, const std::string& name, const std::vector<object_id>& members);
// An instance of a master: kind 6 (symbol) or 7 (group), on a layer page or, with page
// kind 2000, as the member of another master. Its extents are its master's box placed.
object_id instance(const pen& p, int16_t kind, object_id master_id, int32_t x, int32_t y, double sx, double sy,
                   double angle, int page_kind = 0);

// 3D objects on 3D layer pages.
object_id lineset3d(const pen& p, const std::vector<xyz>& points);
object_id face(const pen& p, const std::vector<xyz>& points, int16_t face_type = 0);

object_header* record(object_id id);

}  // namespace scene
