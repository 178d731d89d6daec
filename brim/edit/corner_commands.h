// Fillet and chamfer of two line-set segments; fillets also between a segment and a
// circle or arc and between two circles or arcs.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "draw/segment_objects.h"

struct corner_params {
    bool chamfer = false;
    int32_t radius = 0;    // fillet
    int32_t first = 0;     // chamfer distances
    int32_t second = 0;
    double angle = 45.0;   // chamfer angle (mode 1)
    int16_t mode = 0;      // chamfer: 0 two distances, 1 distance and angle
};

// Chamfer settings: program-wide, edited by the chamfer dialog.
struct chamfer_settings_rec {
    int32_t first = 100;
    int32_t second = 100;
    double angle = 45.0;
    int16_t mode = 0;
};
extern chamfer_settings_rec chamfer_settings;

// Asks for a point (the quadrant or side): 0 with the point, -98 Esc, -97 a command.
using corner_ask = std::function<int16_t(const char* prompt, seg_point* p)>;

// The pieces a line set becomes when segment k (from vertex k) is cut: the near end
// (vertex k + 1 with keep, else vertex k) replaced by t; parts of one vertex dropped.
std::vector<std::vector<trim_vertex>> lineset_cut_at_segment(const std::vector<trim_vertex>& v, int k, bool keep,
                                                             seg_point t);

// Fillet or chamfer of segment ka of a and segment kb of b (a and b may be one line
// set): 0 done, -99 failed (nothing changed), -98 Esc, -97 a command at the question.
int16_t corner_lines(const seg_object& a, int ka, const seg_object& b, int kb, const corner_params& params,
                     const corner_ask& ask);
// Fillets by kinds: two line sets, a line set and a circle or arc, two circles or arcs.
// ka and kb are segment numbers for line sets; pa and pb the picks.
int16_t fillet_by_kinds(const seg_object& a, int ka, const seg_object& b, int kb, int32_t radius,
                        const corner_ask& ask);

int32_t cmd_fillet(int16_t id);
int32_t cmd_chamfer(int16_t id);
