// Areas and volumes as texts, and outline areas.
#include "query/query_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/drawing_records.h"
#include "core/scale_text.h"
#include "core/settings_record.h"
#include "lumerk.h"

namespace {

bool paper_space() { return cur_krd != nullptr && cur_krd->paper_space == 1; }

// Never returns zero or a negative number, so callers may divide by it and take its logarithm.
double drawing_scale() {
    return cur_settings != nullptr && cur_settings->drawing_scale > 0 ? cur_settings->drawing_scale : 1.0;
}

// The decimals a scale adds to the length display in paper space: the integer part of
// its common logarithm, at most 10.
int32_t scale_decimals() {
    const double s = drawing_scale();
    if (s <= 1) return 0;
    // A scale of 50 has a logarithm of about 1.7 and adds 1 decimal; a scale of 100 adds 2.
    const double d = std::floor(std::log10(s));
    return d > 10 ? 10 : static_cast<int32_t>(d);
}

const char* unit_name(int16_t unit) {
    switch (unit) {
        case 2: return get_string(656);
        case 3: return get_string(657);
        case 4: return get_string(652);
        case 5: return get_string(655);
        case 6: return get_string(653);
        default: return get_string(654);
    }
}

constexpr double kPi = 3.14159265358979323846;

struct loop {
    std::vector<outline_vertex> v;
};

std::vector<loop> split_loops(const std::vector<outline_vertex>& outline) {
    std::vector<loop> loops;
    for (const outline_vertex& p : outline) {
        // The first vertex opens a loop even without a move mark, so back() is always valid; a
        // move vertex is itself the first point of its new loop.
        if (loops.empty() || p.move) loops.push_back({});
        loops.back().v.push_back(p);
    }
    return loops;
}

// The signed area of one closed loop: the shoelace terms of its chords plus, for each
// arc, its circular segment on the side the arc bulges to.
double loop_signed_area(const loop& l) {
    const size_t n = l.v.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const outline_vertex& a = l.v[i];
        // The remainder joins the last vertex to the first, so an outline need not repeat its
        // starting point.
        const outline_vertex& b = l.v[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
        if (a.bulge != 0 && std::isfinite(a.bulge)) {
            const double chord = std::hypot(b.x - a.x, b.y - a.y);
            // The bulge is the arc's angle in degrees, its sign the side. With a chord of 2 and a
            // bulge of 180 the radius is 1 and the segment about 1.571, half a disc. It is added
            // twice because the sum is halved at the end.
            const double t = std::fabs(a.bulge) * kPi / 180.0;
            const double s = std::sin(t / 2);
            if (chord > 0 && s != 0) {
                const double r = chord / (2 * s);
                const double segment = r * r * 0.5 * (t - std::sin(t));
                sum += 2 * (a.bulge > 0 ? segment : -segment);
            }
        }
    }
    return sum * 0.5;
}

// Even-odd test of a point against a loop's chords.
bool inside(const loop& l, double x, double y) {
    bool in = false;
    const size_t n = l.v.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const outline_vertex& a = l.v[i];
        const outline_vertex& b = l.v[j];
        // An edge counts only if its ends lie on different sides of y, so horizontal edges drop
        // out and the division never meets a zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

}  // namespace

query_paper_lengths::query_paper_lengths() {
    if (!paper_space() || cur_settings == nullptr) return;
    raised = true;
    precision = cur_settings->display_precision;
    denominator = cur_settings->display_denominator;
    cur_settings->display_precision = precision + scale_decimals();
    // A denominator of 16 at scale 50 becomes 800. The limits keep the result between 1 and
    // 1000000000, so the conversion to 32 bits cannot overflow.
    const double d = denominator * drawing_scale();
    cur_settings->display_denominator = d < 1 ? 1 : d > 1e9 ? 1000000000 : static_cast<int32_t>(d);
}

// Restores only what the constructor changed; outside paper space nothing was saved and nothing is
// written.
query_paper_lengths::~query_paper_lengths() {
    if (!raised || cur_settings == nullptr) return;
    cur_settings->display_precision = precision;
    cur_settings->display_denominator = denominator;
}

// The buffer must hold at least 80 bytes. Without settings the text comes back empty.
void query_format_value(double v, int16_t power, char* text) {
    text[0] = '\0';
    if (cur_settings == nullptr) return;
    const bool paper = paper_space();
    int32_t decimals = cur_settings->display_precision < 0 ? 0 : cur_settings->display_precision;
    if (paper) {
        decimals += scale_decimals();
        v /= std::pow(drawing_scale(), power);
    }
    if (decimals > 20) decimals = 20;
    double feet = 1;
    const double per_unit = cur_settings->points_per_unit > 0 ? cur_settings->points_per_unit : 1;
    // Divides once per dimension, while feet grows to 144 for an area or 1728 for a volume, the
    // number of square or cubic inches in a foot.
    for (int i = 0; i < power; ++i) {
        v /= per_unit;
        feet *= 12;
    }
    char format[32];
    // The doubled percent signs survive into the built format: 3 decimals give a format with
    // precision 3, in exponent form for values above about 4.29 billion.
    std::snprintf(format, sizeof format, v > 4.294966e9 ? "%%.%dle %%s " : "%%.%dlf %%s ", static_cast<int>(decimals));
    const char* label = get_string(power == 3 ? 3246 : 3245);
    int16_t unit = cur_settings->unit_type;
    if (unit == 1 && !paper) {
        // Unit type 1 picks feet or inches by size: 288 square inches become 2 square feet, while
        // 100 stay in inches.
        if (v >= feet) {
            v /= feet;
            unit = 3;
        } else {
            unit = 2;
        }
    } else if (unit == 1) {
        unit = 2;
    }
    std::snprintf(text, 80, format, v, label);
    if (cur_settings->unit_display) {
        const char* name = paper ? get_string(cur_settings->paper_units == 2 ? 656 : 655) : unit_name(unit);
        // Leaves room for the terminating zero within 80 bytes; a long unit name is cut.
        std::strncat(text, name, 79 - std::strlen(text));
    }
}

void query_units_lines(char* units, char* scale) {
    std::snprintf(units, 64, "%s", get_string(paper_space() ? 12101 : 12102));
    KroDwgScaletoString(drawing_scale(), scale);
}

double outline_area(const std::vector<outline_vertex>& outline) {
    std::vector<loop> loops = split_loops(outline);
    double total = 0;
    for (size_t i = 0; i < loops.size(); ++i) {
        const loop& l = loops[i];
        // Two points are enough, since arcs between them can enclose an area.
        if (l.v.size() < 2) continue;
        const double a = std::fabs(loop_signed_area(l));
        if (a == 0) continue;
        // A point of this loop just off its first chord's middle decides which loops
        // hold it; a loop touching another's outline from inside still counts as inside.
        const outline_vertex& p = l.v[0];
        const outline_vertex& q = l.v[1 % l.v.size()];
        const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
        int depth = 0;
        for (size_t k = 0; k < loops.size(); ++k)
            if (k != i && loops[k].v.size() >= 3 && inside(loops[k], mx, my)) ++depth;
        // Loops at even depth add and those at odd depth subtract: an outline of 100 with a hole
        // of 30 and an island of 5 in it gives 75. Drawing direction plays no part, as the areas
        // are taken without sign.
        total += depth % 2 == 0 ? a : -a;
    }
    return std::fabs(total);
}
