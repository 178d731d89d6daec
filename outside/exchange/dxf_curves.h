// Curve kinds the drawing holds as polylines: ellipses, splines and hatch boundaries are
// turned into points here, from the numeric pairs of their record in file order.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "exchange/dxf.h"

namespace dxf::curves {

using numbers = std::vector<std::pair<int, double>>;  // (group code, value) in file order

// The ellipse (or its part) as an open or closed polyline; false when it has no size.
bool ellipse(const numbers& n, entity& out);
// The spline through its control points (knots and weights) or, without them, its fit
// points; false when it has neither.
bool spline(const numbers& n, entity& out);
// Each boundary path of the hatch as a closed polyline (`base` gives layer and colour);
// false when the boundary cannot be read.
bool hatch(const numbers& n, const entity& base, std::vector<entity>& out);
// A hatch's pattern: solid fill (group 70), and for a pattern the angle and distance of
// its first line family (groups 53, 45, 46; else the pattern angle 52 and scale 41).
void hatch_pattern(const numbers& n, bool* solid, double* angle, double* spacing);

}  // namespace dxf::curves
