// Geometry of a joined tile: where in a 16 x 16 cell a terrain lies, given
// the sides on which it continues into the neighbouring cells.
#pragma once

#include <cstdint>

// Side bits, as the game's tile choice numbers them.
constexpr uint8_t SIDE_N = 1, SIDE_E = 2, SIDE_S = 4, SIDE_W = 8;
// Corner bits.
constexpr uint8_t CORNER_NE = 1, CORNER_SE = 2, CORNER_SW = 4, CORNER_NW = 8;
constexpr uint8_t ALL_CORNERS = 15;

// A terrain's shape in its cell: it fills the cell, less a band of
// `margin` pixels along each side that does not join, with its outer
// corners rounded by `radius`. Where two joined sides meet, the corner
// square is filled when its corner bit is set and left as a notch when
// not (the inner corner of an L). The neighbours are taken to continue
// the same shape, so edges line up across cell borders.
struct tile_shape {
    uint8_t sides = 0;   // joined sides
    uint8_t corners = 0; // filled corners, where both of their sides join
    double margin = 0;
    double radius = 0;
    bool square = false; // square distances (crisp edges) instead of round
};

// Where a point stands against a shape.
struct shape_point {
    double depth; // distance to the shape's edge: > 0 inside, < 0 outside
    double out_x; // direction from the point towards the outside of the
    double out_y; // shape (for a point outside: away from the shape)
};

// The point (u, v) in pixels from the cell's top-left corner; a pixel's
// centre is (x + 0.5, y + 0.5).
shape_point shape_at(const tile_shape &s, double u, double v);

// The side bits across from the given ones (N and S, E and W swapped).
inline uint8_t opposite_sides(uint8_t sides) {
    return uint8_t(((sides << 2) | (sides >> 2)) & 15);
}
