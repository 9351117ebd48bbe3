// Geometry of a joined tile.
#include "tile_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double FAR = 1e6;

// One of the nine regions of the plane around a cell's core: column and
// row 0 (west or north of the core), 1 (the core's span) or 2 (beyond).
struct region {
    double x0, x1, y0, y1;
    bool filled;
};

// Whether a region of the core is filled: the centre always, a side
// region when that side joins, a corner region when both sides join and
// the corner is filled.
bool region_filled(const tile_shape &s, int col, int row) {
    auto side = [&](uint8_t bit) { return (s.sides & bit) != 0; };
    if (col == 1 && row == 1) {
        return true;
    }
    if (col == 1) {
        return side(row == 0 ? SIDE_N : SIDE_S);
    }
    if (row == 1) {
        return side(col == 0 ? SIDE_W : SIDE_E);
    }
    uint8_t sides = uint8_t((row == 0 ? SIDE_N : SIDE_S) | (col == 0 ? SIDE_W : SIDE_E));
    uint8_t corner =
        row == 0 ? (col == 0 ? CORNER_NW : CORNER_NE) : (col == 0 ? CORNER_SW : CORNER_SE);
    return (s.sides & sides) == sides && (s.corners & corner) != 0;
}

double length(const tile_shape &s, double dx, double dy) {
    return s.square ? std::max(std::fabs(dx), std::fabs(dy)) : std::hypot(dx, dy);
}

} // namespace

shape_point shape_at(const tile_shape &s, double u, double v) {
    // The core is the shape shrunk by the corner radius; the shape is every
    // point within `radius` of the core, which rounds the outer corners.
    double a = s.margin + s.radius;
    double b = 16.0 - a;
    if (a > b) {
        a = b = 8.0;
    }
    const double lo[3] = {-FAR, a, b};
    const double hi[3] = {a, b, FAR};
    region regions[9];
    for (int col = 0; col < 3; col++) {
        for (int row = 0; row < 3; row++) {
            regions[col * 3 + row] = {lo[col], hi[col], lo[row], hi[row],
                                      region_filled(s, col, row)};
        }
    }
    // Inside the core: the nearest empty region gives the depth; outside
    // it: the nearest filled region.
    bool in_core = false;
    for (const region &r : regions) {
        if (r.filled && u >= r.x0 && u <= r.x1 && v >= r.y0 && v <= r.y1) {
            in_core = true;
        }
    }
    double best = std::numeric_limits<double>::max();
    double best_dx = 0, best_dy = 0;
    for (const region &r : regions) {
        if (r.filled == in_core) {
            continue;
        }
        double dx = std::clamp(u, r.x0, r.x1) - u;
        double dy = std::clamp(v, r.y0, r.y1) - v;
        double d = length(s, dx, dy);
        if (d < best) {
            best = d;
            best_dx = dx;
            best_dy = dy;
        }
    }
    if (in_core) {
        if (best == std::numeric_limits<double>::max()) {
            return {FAR, 0, 0}; // nothing empty anywhere near
        }
        return {best + s.radius, best_dx, best_dy};
    }
    return {s.radius - best, -best_dx, -best_dy};
}
