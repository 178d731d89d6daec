// Ellipses, splines and hatch boundaries as polylines.
#include "exchange/dxf_curves.h"

#include <algorithm>
#include <cmath>

namespace dxf::curves {
namespace {

// Curves arrive as ordered pairs of group code and value and leave as polylines of sampled points.
// Ellipses and splines pick their values by code, wherever they stand, while a hatch is read
// strictly in sequence through a cursor, because the same codes return for each path and edge.
// Elliptic arcs and B-splines are sampled by the same helpers for stand-alone entities and for
// hatch edges; bspline and de_boor index without checks, so knots_fit has to pass first. The
// colour table at the end is independent of the curves. This constant makes one chord per 5
// degrees of parameter.
constexpr int kStepsPerTurn = 72;
// Bounds the control points of a spline, and the knots, control points and fit points of a hatch
// edge, so a false count in a file cannot demand endless work.
constexpr int kMaxControl = 10000;

// With a repeated code the earliest pair wins; the fallback stands in for a group the file omits.
double first(const numbers& n, int code, double fallback) {
    for (const auto& [c, v] : n)
        if (c == code) return v;
    return fallback;
}

std::vector<double> all(const numbers& n, int code) {
    std::vector<double> v;
    for (const auto& [c, d] : n)
        if (c == code) v.push_back(d);
    return v;
}

// Points of an elliptic arc: centre, major axis (relative), ratio, parameters in radians.
void elliptic(std::vector<point>& pts, point c, double mx, double my, double ratio, double t0, double t1) {
    // The span is taken into (0, one turn].
    if (t1 <= t0) t1 = t0 + std::fmod(t1 - t0, 2 * M_PI) + 2 * M_PI;
    // The line above has already lifted an end that lies before the start: 350 to 10 degrees runs
    // to 370, and equal parameters become a whole turn. Here a longer span is cut to one turn, so
    // no part is drawn twice.
    if (t1 - t0 > 2 * M_PI) t1 = t0 + 2 * M_PI;
    // A quarter turn gets 18 steps; very short arcs still get 4.
    const int steps = std::max(4, static_cast<int>(std::ceil((t1 - t0) / (2 * M_PI) * kStepsPerTurn)));
    // Both ends are included, so there is one point more than there are steps.
    for (int i = 0; i <= steps; ++i) {
        const double t = t0 + (t1 - t0) * i / steps, ct = std::cos(t), st = std::sin(t);
        // The minor axis is the major one turned 90 degrees counter-clockwise and scaled by the
        // ratio. With major axis (2, 0) and ratio 0.5, the parameter at 90 degrees gives the
        // centre plus (0, 1).
        pts.push_back(point{c.x + ct * mx - st * ratio * my, c.y + ct * my + st * ratio * mx, c.z});
    }
}

void append(std::vector<point>& to, const std::vector<point>& from) {
    for (const point& p : from) {
        // Consecutive edges share an end point, which would otherwise appear twice. Only x and y
        // are compared, and only with the last point kept.
        if (!to.empty() && std::fabs(to.back().x - p.x) < 1e-9 && std::fabs(to.back().y - p.y) < 1e-9) continue;
        to.push_back(p);
    }
}

// Reads a hatch's pairs in order.
struct cursor {
    const numbers& n;
    size_t at = 0;
    bool ok = true;
    // Moves on only when the expected code is next. A mismatch clears ok for good and gives 0, so
    // callers can take several values in a row and test ok once afterwards.
    double take(int code) {
        if (at < n.size() && n[at].first == code) return n[at++].second;
        ok = false;
        return 0;
    }
    bool is(int code) const { return at < n.size() && n[at].first == code; }
    int count(int code, int most) {
        const double v = take(code);
        // A count out of range fails the whole read and is returned as 0, so the loop it would
        // have driven does not run.
        if (v < 0 || v > most) ok = false;
        return ok ? static_cast<int>(v) : 0;
    }
};

// The B-spline of `degree` at parameter t (de Boor), rational with weights.
point de_boor(int degree, const std::vector<double>& knots, const std::vector<point>& ctrl,
              const std::vector<double>& w, double t) {
    const int n = static_cast<int>(ctrl.size());
    // Finds the knot span that holds t. It stops at the last control point, so the end of the
    // curve, where t equals the final knot of the domain, is evaluated in the last span.
    int k = degree;
    while (k < n - 1 && t >= knots[k + 1]) ++k;
    std::vector<double> x(degree + 1), y(degree + 1), z(degree + 1), h(degree + 1);
    for (int j = 0; j <= degree; ++j) {
        const int i = k - degree + j;
        // Weights count only when there is one for each control point; otherwise the curve is
        // treated as non-rational. Coordinates are carried multiplied by their weight and divided
        // by the blended weight at the end.
        const double wi = w.size() == ctrl.size() ? w[i] : 1.0;
        x[j] = ctrl[i].x * wi;
        y[j] = ctrl[i].y * wi;
        z[j] = ctrl[i].z * wi;
        h[j] = wi;
    }
    for (int r = 1; r <= degree; ++r) {
        // Runs downwards because each entry needs its lower neighbour from the previous round;
        // upwards, that neighbour would already be overwritten.
        for (int j = degree; j >= r; --j) {
            const int i = k - degree + j;
            const double d = knots[i + degree - r + 1] - knots[i];
            // Repeated knots give a zero-length interval, where the division would be undefined;
            // the lower neighbour is taken then.
            const double a = d == 0 ? 0 : (t - knots[i]) / d;
            x[j] = (1 - a) * x[j - 1] + a * x[j];
            y[j] = (1 - a) * y[j - 1] + a * y[j];
            z[j] = (1 - a) * z[j - 1] + a * z[j];
            h[j] = (1 - a) * h[j - 1] + a * h[j];
        }
    }
    const double hw = h[degree] == 0 ? 1 : h[degree];
    return point{x[degree] / hw, y[degree] / hw, z[degree] / hw};
}

std::vector<point> bspline(int degree, const std::vector<double>& knots, const std::vector<point>& ctrl,
                           const std::vector<double>& w) {
    const int n = static_cast<int>(ctrl.size());
    // The curve is defined only between these two knots; the ones outside merely shape its ends.
    const double t0 = knots[degree], t1 = knots[n];
    // Eight steps per control point: 4 points give 32 steps, and from 500 points on the total
    // stays at 4000.
    const int steps = std::clamp(n * 8, 8, 4000);
    std::vector<point> pts;
    for (int i = 0; i <= steps; ++i) pts.push_back(de_boor(degree, knots, ctrl, w, t0 + (t1 - t0) * i / steps));
    return pts;
}

// Everything de_boor relies on: enough control points for the degree, the exact number of knots (8
// for a cubic with 4 points), no knot lower than the one before, and a domain longer than zero.
// The sizes are tested first because the last line indexes by them.
bool knots_fit(int degree, const std::vector<double>& knots, size_t controls) {
    if (degree < 1 || degree > 10 || controls < static_cast<size_t>(degree + 1)) return false;
    if (knots.size() != controls + degree + 1) return false;
    for (size_t i = 1; i < knots.size(); ++i)
        if (knots[i] < knots[i - 1]) return false;
    return knots[controls] > knots[degree];
}

std::vector<point> points_of(const numbers& n, int xcode) {
    std::vector<point> pts;
    for (const auto& [c, v] : n) {
        // An x value opens a new point; y and z go to the latest one and stay 0 when absent.
        if (c == xcode) pts.push_back(point{v, 0, 0});
        else if (c == xcode + 10 && !pts.empty()) pts.back().y = v;
        else if (c == xcode + 20 && !pts.empty()) pts.back().z = v;
    }
    return pts;
}

}  // namespace

bool ellipse(const numbers& n, entity& out) {
    const point c{first(n, 10, 0), first(n, 20, 0), first(n, 30, 0)};
    double mx = first(n, 11, 0), my = first(n, 21, 0);
    double ratio = first(n, 40, 1);
    double t0 = first(n, 41, 0), t1 = first(n, 42, 2 * M_PI);
    // A major axis without length has no direction, and the negated comparison also turns away a
    // ratio that is not a number.
    if (std::hypot(mx, my) == 0 || !(ratio > 0)) return false;
    // A ratio a rounding above 1 (a circle written as an ellipse, its ratio printed in a
    // few digits) is a circle.
    constexpr double kRatioRounding = 1e-6;
    if (ratio > 1 && ratio <= 1 + kRatioRounding) ratio = 1;
    if (ratio > 1) {
        // Writers that round the axes can leave the "minor" one the longer (a ratio of
        // 1.0095 for a near circle): the same ellipse with its axes swapped. The point at
        // parameter t lies at t - 90 degrees about the new major axis.
        const double nx = -my * ratio, ny = mx * ratio;
        // Both components were computed from the old axis before either is replaced. Axis (1, 0)
        // with ratio 2 becomes (0, 2) with ratio 0.5, and the old start at 0 degrees, now at -90,
        // is still (1, 0).
        mx = nx;
        my = ny;
        ratio = 1 / ratio;
        t0 -= M_PI / 2;
        t1 -= M_PI / 2;
    }
    // Parameters printed with few digits may miss a whole turn slightly; the tolerance closes such
    // an ellipse, and the next line makes the span exact.
    const bool full = std::fabs(std::fabs(t1 - t0) - 2 * M_PI) < 1e-9 || t1 == t0;
    if (full) t1 = t0 + 2 * M_PI;
    out.what = kind::polyline;
    out.pts.clear();
    elliptic(out.pts, c, mx, my, ratio, t0, t1);
    if (full) out.pts.pop_back();  // the last point is the first
    out.closed = full;
    out.bulges.assign(out.pts.size(), 0);
    return true;
}

bool spline(const numbers& n, entity& out) {
    const int flags = static_cast<int>(first(n, 70, 0)), degree = static_cast<int>(first(n, 71, 3));
    const std::vector<double> knots = all(n, 40), weights = all(n, 41);
    const std::vector<point> ctrl = points_of(n, 10), fit = points_of(n, 11);
    out.what = kind::polyline;
    // Control points come first because they define the curve. When they are too many or the knots
    // do not fit, the fit points are joined by straight segments instead.
    if (ctrl.size() <= static_cast<size_t>(kMaxControl) && knots_fit(degree, knots, ctrl.size()))
        out.pts = bspline(degree, knots, ctrl, weights);
    else if (fit.size() >= 2)
        out.pts = fit;
    else
        return false;
    out.closed = (flags & 1) != 0;
    out.bulges.assign(out.pts.size(), 0);
    return out.pts.size() >= 2;
}

void hatch_pattern(const numbers& n, bool* solid, double* angle, double* spacing) {
    *solid = false;
    *angle = 0;
    *spacing = 0;
    // A hatch repeats its codes, so only the first 70 sets the fill, and only the first pattern
    // line gives an angle and offset.
    bool have_line = false, seen_70 = false;
    double scale = 1, line_angle = 0, dx = 0, dy = 0;
    int offsets = 0;
    for (const auto& [code, value] : n) {
        if (code == 70 && !seen_70) {
            *solid = (static_cast<int>(value) & 1) != 0;
            seen_70 = true;
        } else if (code == 52) {
            *angle = value;
        } else if (code == 41) {
            scale = value;
        } else if (code == 53 && !have_line) {
            line_angle = value;
            have_line = true;
        } else if (have_line && offsets < 2 && (code == 45 || code == 46)) {
            (code == 45 ? dx : dy) = value;
            // Two values complete the first line's offset; those of later lines are then ignored.
            ++offsets;
        }
    }
    // The line's own angle replaces the general one. The spacing is the length of its offset, so
    // (3, 4) gives 5; without a usable offset the scale serves instead.
    if (have_line) *angle = line_angle;
    *spacing = have_line && (dx != 0 || dy != 0) ? std::hypot(dx, dy) : scale;
}

// Paths are appended without clearing the output, and a false return can follow paths already
// added, so the caller must not use them then.
bool hatch(const numbers& n, const entity& base, std::vector<entity>& out) {
    cursor k{n};
    while (k.at < n.size() && n[k.at].first != 91) ++k.at;
    // The loop above skips what precedes the path count, including any points placed there.
    // Without a count, take fails and no path is read.
    const int paths = k.count(91, 10000);
    for (int p = 0; p < paths && k.ok; ++p) {
        // Each path starts as a copy of the base entity and so inherits its layer, colour and
        // other properties.
        entity e = base;
        e.what = kind::polyline;
        e.closed = true;
        const int flags = static_cast<int>(k.take(92));
        if (flags & 2) {
            const bool bulged = k.take(72) != 0;
            if (k.is(73)) k.take(73);
            const int m = k.count(93, 100000);
            for (int i = 0; i < m && k.ok; ++i) {
                // Each take consumes a pair, so the calls must follow the file's order: x before
                // y.
                const double x = k.take(10), y = k.take(20);
                e.pts.push_back(point{x, y, 0});
                e.bulges.push_back(bulged && k.is(42) ? k.take(42) : 0);
            }
        } else {
            const int edges = k.count(93, 100000);
            for (int i = 0; i < edges && k.ok; ++i) {
                const int type = static_cast<int>(k.take(72));
                std::vector<point> pts;
                if (type == 1) {
                    const double x0 = k.take(10), y0 = k.take(20), x1 = k.take(11), y1 = k.take(21);
                    pts = {point{x0, y0, 0}, point{x1, y1, 0}};
                } else if (type == 2 || type == 3) {
                    const double cx = k.take(10), cy = k.take(20);
                    double mx = 0, my = 0, r = 0;
                    if (type == 3) {
                        mx = k.take(11);
                        my = k.take(21);
                    }
                    // For an elliptic edge this is the axis ratio, for a circular one the radius.
                    r = k.take(40);
                    double a0 = k.take(50) * M_PI / 180, a1 = k.take(51) * M_PI / 180;
                    const bool ccw = k.take(73) != 0;
                    if (type == 2) {
                        // A circular arc is handled as an ellipse with major axis (r, 0) and ratio
                        // 1.
                        mx = r;
                        r = 1;
                    }
                    if (!ccw) {  // clockwise edges keep their angles mirrored
                        // elliptic only runs with growing parameters. A clockwise arc from 0 to 90
                        // becomes -90 to 0, and its points are reversed afterwards so that it runs
                        // from 0 to -90 and joins its neighbours.
                        a0 = -a0;
                        a1 = -a1;
                        std::swap(a0, a1);
                    }
                    elliptic(pts, point{cx, cy, 0}, mx, my, r, a0, a1);
                    if (!ccw) std::reverse(pts.begin(), pts.end());
                } else if (type == 4) {
                    const int degree = static_cast<int>(k.take(94));
                    // These two values are read only to keep the cursor in step; weights are
                    // recognised by their own code below.
                    k.take(73);
                    k.take(74);
                    const int nk = k.count(95, kMaxControl), nc = k.count(96, kMaxControl);
                    std::vector<double> knots, w;
                    std::vector<point> ctrl;
                    for (int j = 0; j < nk && k.ok; ++j) knots.push_back(k.take(40));
                    for (int j = 0; j < nc && k.ok; ++j) {
                        const double x = k.take(10), y = k.take(20);
                        ctrl.push_back(point{x, y, 0});
                        if (k.is(42)) w.push_back(k.take(42));
                    }
                    if (k.is(97)) {
                        const int nf = k.count(97, kMaxControl);
                        for (int j = 0; j < nf && k.ok; ++j) {
                            k.take(11);
                            k.take(21);
                        }
                    }
                    while (k.is(12) || k.is(22) || k.is(13) || k.is(23)) ++k.at;
                    // One edge that cannot be evaluated rejects the hatch, since the boundary
                    // would be left with a gap.
                    if (!k.ok || !knots_fit(degree, knots, ctrl.size())) return false;
                    pts = bspline(degree, knots, ctrl, w);
                } else {
                    return false;
                }
                append(e.pts, pts);
            }
            // The closed flag already draws the last segment, so a final point equal to the first
            // would add one of zero length.
            if (e.pts.size() > 2 && std::fabs(e.pts.front().x - e.pts.back().x) < 1e-9 &&
                std::fabs(e.pts.front().y - e.pts.back().y) < 1e-9)
                e.pts.pop_back();
            e.bulges.assign(e.pts.size(), 0);
        }
        // The boundary's source objects (handles) are not kept.
        if (k.is(97)) k.take(97);
        if (!k.ok) return false;
        // A path with fewer than two points is dropped without failing the others.
        if (e.pts.size() >= 2) out.push_back(std::move(e));
    }
    return k.ok && !out.empty();
}

}  // namespace dxf::curves

namespace dxf {

void colour_rgb(int number, unsigned char rgb[3]) {
    static const unsigned char base[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                              {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {255, 255, 255},
                                              {128, 128, 128}, {192, 192, 192}};
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (number >= 1 && number <= 9) {
        for (int i = 0; i < 3; ++i) rgb[i] = base[number][i];
    } else if (number >= 250 && number <= 255) {
        static const unsigned char greys[6] = {51, 91, 132, 173, 214, 255};
        rgb[0] = rgb[1] = rgb[2] = greys[number - 250];
    } else if (number >= 10 && number <= 249) {
        // 24 hues 15 degrees apart; in each, five brightnesses, full and half saturated.
        static const double value[5] = {255, 165, 127, 76, 38};
        // The tens choose the hue and the units the brightness. Number 34 has hue 30 and value
        // 127.
        const double hue = (number / 10 - 1) * 15.0, v = value[(number % 10) / 2];
        const bool pale = number % 2 == 1;
        // The fraction tells how far the hue lies inside its 60-degree sector, where one part is
        // full, one is empty and one is rising or falling.
        const double h = hue / 60.0, f = h - std::floor(h);
        double r = 0, g = 0, b = 0;
        switch (static_cast<int>(h) % 6) {
            case 0: r = 1, g = f, b = 0; break;
            case 1: r = 1 - f, g = 1, b = 0; break;
            case 2: r = 0, g = 1, b = f; break;
            case 3: r = 0, g = 1 - f, b = 1; break;
            case 4: r = f, g = 0, b = 1; break;
            default: r = 1, g = 0, b = 1 - f; break;
        }
        const double low = pale ? 0.5 : 0.0;  // a half-saturated colour keeps half its value in each part
        const double parts[3] = {r, g, b};
        // Number 34 gives 127, 64, 0; its pale neighbour 35 gives 127, 95, 64.
        for (int i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>(std::lround(v * (low + (1 - low) * parts[i])));
    }
}

}  // namespace dxf
