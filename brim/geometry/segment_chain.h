// The chain offset: one parallel copy of line sets and arcs that meet end to end, the
// pieces joined where they cross and gaps bridged with arcs. Pure computation; the
// chain offset command makes the pieces.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/segment_engine.h"

inline constexpr int kChainMax = 50;

struct chain_member {
    int16_t kind = 1;                // 1 line set, 4 arc
    std::vector<seg_point> verts;    // line set vertices in stored order
    seg_point centre{}, start{}, end{};  // arc, counter-clockwise
    int32_t radius = 0;
    int16_t link = 0;                // 0 taken in its own direction, 1 reversed
};

struct chain_arc {
    seg_point centre;
    int32_t radius;
    seg_point start, end;  // counter-clockwise
};

struct chain_output {
    std::vector<std::vector<seg_point>> lines;
    std::vector<chain_arc> arcs;       // arcs of members and bridges, in making order
    int refused_arcs = 0;              // arc pieces whose radius was 0 or less, or too large
};

// The two ends of a member (a line set's first and last vertex, an arc's start and end).
void chain_member_ends(const chain_member& m, seg_point* e1, seg_point* e2);
// Links the members in list order (the first may be reversed once), setting their link
// flags: 0, or -99 when a member does not link.
int16_t chain_link_members(std::vector<chain_member>& members);
// Offsets a linked chain by side x distance (side +1 or -1; for a line set +1 is to the
// left of its direction of travel, for a first arc +1 grows it). bridge is asked before
// a bridging arc is made (true makes it); max_radius bounds every arc's radius.
void chain_offset(const std::vector<chain_member>& members, int16_t side, int32_t distance, int32_t max_radius,
                  const std::function<bool(seg_point, seg_point)>& bridge, chain_output* out);
