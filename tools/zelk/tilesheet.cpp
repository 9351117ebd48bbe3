// Sheet builder of the tank game: paints "tiles.bmp" from the palette and
// the pixel art in data/zelk. The textures and sprites come from the art;
// every joined terrain tile is cut out of its texture here, by the shape
// its joined sides give it, so that neighbouring tiles meet edge to edge.
//   tilesheet PALETTE PICTURES OUTPUT.bmp
#include <allegro.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "art_source.h"
#include "tile_shape.h"

namespace {

constexpr int SHEET_W = 257;
constexpr int SHEET_H = 322;
constexpr double PI = 3.14159265358979323846;

// Sheet rows of the game's tile codes (a code's low nibble).
enum terrain_row : int {
    ROW_BUILDING = 0,
    ROW_RIVER = 1,
    ROW_SWAMP = 2,
    ROW_CRATER = 3,
    ROW_ROAD = 4,
    ROW_FOREST = 5,
    ROW_MIXED = 6, // grass, mine mark, rubble, roads with a joined corner
    ROW_BUILDING_CORNERS = 7,
    ROW_BUILDING_FULL = 8, // half building, buildings joined all round
    ROW_BOAT = 9,
    ROW_SEA = 10,
    ROW_SHORE = 11, // bases, road ends, bridges
    ROW_OTHER_PILL = 12,
    ROW_OWN_PILL = 15,
};

struct tile {
    uint8_t px[16][16] = {}; // [y][x]
};

// The art and the colours the painting uses by name.
const art_source *art = nullptr;

uint8_t col(const char *name) {
    return art->colour(name);
}

// The pixel of a texture at a cell's pixel (x, y); textures repeat every
// 16 pixels, so every cell samples the same place.
uint8_t texture(const char *name, int x, int y) {
    const picture &p = art->pic(name);
    return p.at(x % p.w, y % p.h);
}

// Edge wobble along a side: a sum of waves that repeat every 16 pixels,
// one phase per side so that banks across a river differ.
double wobble(double t, int side_index, double bumps) {
    const double phase[4] = {0.3, 1.9, 4.1, 5.3};
    double p = phase[side_index];
    return 0.6 * std::sin(2 * PI * bumps * t / 16 + p) +
           0.4 * std::sin(2 * PI * (2 * bumps + 1) * t / 16 + 2 * p);
}

// The depth of a pixel in a shape, with the edge wobbled by `amount`
// pixels: straight edges wobble along their length, rounded corners blend
// the wobbles of their two sides.
double ragged_depth(const tile_shape &s, int x, int y, double amount, double bumps) {
    double u = x + 0.5, v = y + 0.5;
    shape_point p = shape_at(s, u, v);
    if (amount == 0 || p.depth > 4 || p.depth < -4) {
        return p.depth;
    }
    double wx = p.out_x * p.out_x, wy = p.out_y * p.out_y;
    double sum = wx + wy;
    if (sum == 0) {
        return p.depth;
    }
    double across = wobble(v, p.out_x < 0 ? 3 : 1, bumps);
    double along = wobble(u, p.out_y < 0 ? 0 : 2, bumps);
    return p.depth + amount * (wx * across + wy * along) / sum;
}

// True when the outside of a shape lies north or west of the point: edges
// on that side catch the light, which comes from the north-west.
bool faces_light(const shape_point &p) {
    return p.out_x + p.out_y < 0;
}

// ---- Terrain pixels, each for one pixel of a cell ----

uint8_t grass_at(int x, int y) {
    return texture("grass", x, y);
}

// Water with a bank on the sides that do not join: grass, earth, sand, a
// light rim, then open water.
uint8_t bank_ramp(double depth, int x, int y) {
    if (depth > 1.2) {
        return texture("water", x, y);
    }
    if (depth > 0.2) {
        return col("water_light");
    }
    if (depth > -0.8) {
        return col("sand");
    }
    if (depth > -1.8) {
        return col("earth");
    }
    return grass_at(x, y);
}

tile_shape river_shape(uint8_t sides) {
    return {sides, ALL_CORNERS, 4, 4, false};
}

uint8_t river_at(uint8_t sides, int x, int y) {
    return bank_ramp(ragged_depth(river_shape(sides), x, y, 0.7, 1), x, y);
}

uint8_t swamp_at(uint8_t sides, int x, int y) {
    double d = ragged_depth({sides, ALL_CORNERS, 2, 5, false}, x, y, 1.0, 2);
    if (d > 0.6) {
        return texture("swamp", x, y);
    }
    if (d > -0.4) {
        return col("swamp_mud");
    }
    return grass_at(x, y);
}

uint8_t crater_at(uint8_t sides, int x, int y) {
    tile_shape s{sides, ALL_CORNERS, 2, 5, false};
    shape_point p = shape_at(s, x + 0.5, y + 0.5);
    double d = ragged_depth(s, x, y, 0.5, 2);
    if (d > 2.5) {
        return texture("crater", x, y);
    }
    if (d > 0.5) {
        // The pit's far wall catches the light, its near wall is in shade.
        return faces_light(p) ? col("crater_deep") : col("crater_rim");
    }
    if (d > -0.8) {
        return col("scorch");
    }
    return grass_at(x, y);
}

uint8_t forest_at(uint8_t sides, int x, int y) {
    tile_shape s{sides, ALL_CORNERS, 1, 6, false};
    shape_point p = shape_at(s, x + 0.5, y + 0.5);
    double d = ragged_depth(s, x, y, 1.3, 3);
    if (d > 1) {
        return texture("forest", x, y);
    }
    if (d > 0) {
        return faces_light(p) ? col("forest_lit") : col("forest_dark");
    }
    if (d > -1.5 && !faces_light(p)) {
        return col("grass_shadow"); // the trees' shadow, cast south-east
    }
    return grass_at(x, y);
}

tile_shape road_shape(uint8_t sides, uint8_t corners) {
    return {sides, corners, 2, 0, true};
}

// Asphalt with a kerb, on a grass verge.
uint8_t road_at(uint8_t sides, uint8_t corners, int x, int y) {
    double d = shape_at(road_shape(sides, corners), x + 0.5, y + 0.5).depth;
    if (d > 1) {
        return texture("asphalt", x, y);
    }
    if (d > 0) {
        return col("kerb");
    }
    return grass_at(x, y);
}

// Roof with a lit or shaded eave and a dark outline, on grass with the
// building's shadow to the south-east.
uint8_t building_at(uint8_t sides, uint8_t corners, int x, int y) {
    shape_point p = shape_at({sides, corners, 2, 0, true}, x + 0.5, y + 0.5);
    if (p.depth > 2) {
        return texture("roof", x, y);
    }
    if (p.depth > 1) {
        return faces_light(p) ? col("roof_lit") : col("roof_dark");
    }
    if (p.depth > 0) {
        return col("ink");
    }
    if (p.depth > -2 && !faces_light(p)) {
        return col("grass_shadow");
    }
    return grass_at(x, y);
}

// ---- Whole tiles ----

tile paint(const std::function<uint8_t(int, int)> &pixel) {
    tile t;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            t.px[y][x] = pixel(x, y);
        }
    }
    return t;
}

// A picture turned a quarter clockwise: what faces up faces east.
picture quarter_turn(const picture &p) {
    picture q;
    q.w = p.h;
    q.h = p.w;
    q.px.resize(p.px.size());
    for (int y = 0; y < q.h; y++) {
        for (int x = 0; x < q.w; x++) {
            q.px[size_t(y) * size_t(q.w) + size_t(x)] = p.at(y, p.h - 1 - x);
        }
    }
    return q;
}

// Copies the non-zero pixels of a 16 x 16 picture over a tile, each first
// passed through `recolour`.
void overlay(tile &t, const picture &p, const std::function<uint8_t(uint8_t)> &recolour = nullptr) {
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            uint8_t c = p.at(x, y);
            if (c != 0) {
                t.px[y][x] = recolour ? recolour(c) : c;
            }
        }
    }
}

// Repaints the own colours of a picture as another owner's.
std::function<uint8_t(uint8_t)> owner_colours(const char *main, const char *light) {
    uint8_t own = col("own"), own_light = col("own_light");
    uint8_t to_main = col(main), to_light = col(light);
    return [=](uint8_t c) { return c == own ? to_main : c == own_light ? to_light : c; };
}

tile boat_tile(uint8_t sides) {
    tile t = paint([&](int x, int y) { return river_at(sides, x, y); });
    bool east_west = (sides & (SIDE_E | SIDE_W)) && !(sides & (SIDE_N | SIDE_S));
    const picture &boat = art->pic("moored_boat");
    overlay(t, east_west ? quarter_turn(boat) : boat);
    return t;
}

// A road that ends at the shore: the road comes in on `road_sides`, water
// lies on the sides across from them, and a jetty runs out into it.
tile road_end_tile(uint8_t road_sides) {
    uint8_t water = opposite_sides(road_sides);
    tile_shape land{uint8_t(~water & 15), ALL_CORNERS, 2, 3, false};
    tile t = paint([&](int x, int y) {
        double d = ragged_depth(land, x, y, 0.5, 1);
        if (d > 1.8 && shape_at(road_shape(road_sides, 0), x + 0.5, y + 0.5).depth > 0) {
            return road_at(road_sides, 0, x, y);
        }
        return bank_ramp(-d, x, y);
    });
    // Jetty planks from the road's end to the water's edge.
    for (int side = 0; side < 4; side++) {
        if (!(water & (1 << side))) {
            continue;
        }
        for (int along = 0; along < 5; along++) {
            for (int across = 5; across <= 10; across++) {
                bool edge = across == 5 || across == 10;
                uint8_t c = edge ? col("wood_dark") : along % 2 ? col("wood") : col("wood_light");
                int x = across, y = along; // north
                if (side == 1) {
                    x = 15 - along, y = across;
                } else if (side == 2) {
                    y = 15 - along;
                } else if (side == 3) {
                    x = along, y = across;
                }
                t.px[y][x] = c;
            }
        }
    }
    return t;
}

// A bridge over water on `water_sides`; the deck runs between the other
// two sides on stone abutments where the river's banks would be.
tile bridge_tile(uint8_t water_sides) {
    tile t = paint([&](int x, int y) {
        double d = ragged_depth(river_shape(water_sides), x, y, 0, 1);
        if (d > 1.2) {
            return texture("water", x, y);
        }
        if (d > 0.2) {
            return col("water_light");
        }
        // Masonry: the apron's joint lines, and a dark course at the water.
        bool joint = texture("apron", x, y) == col("stone_dark");
        return joint || d > -0.8 ? col("stone_dark") : col("stone");
    });
    const picture &deck = art->pic("deck");
    bool north_south = (water_sides & (SIDE_E | SIDE_W)) != 0;
    overlay(t, north_south ? deck : quarter_turn(deck));
    return t;
}

// A landing in open water: a square deck with a rail all round.
tile pontoon_tile() {
    tile t = paint([&](int x, int y) { return river_at(15, x, y); });
    const picture &deck = art->pic("deck");
    for (int y = 2; y <= 13; y++) {
        for (int x = 2; x <= 13; x++) {
            bool rail = y == 2 || y == 13 || x == 2 || x == 13;
            t.px[y][x] = rail ? col("wood_dark") : deck.at(x, y);
        }
    }
    return t;
}

// A base over its ground, moved `shift` pixels towards the south-east.
tile base_tile(tile ground, const char *main, const char *light, int shift) {
    const picture &base = art->pic("base");
    auto recolour = owner_colours(main, light);
    for (int y = 0; y + shift < 16; y++) {
        for (int x = 0; x + shift < 16; x++) {
            if (base.at(x, y) != 0) {
                ground.px[y + shift][x + shift] = recolour(base.at(x, y));
            }
        }
    }
    return ground;
}

// A pillbox of strength `state` (15 whole, 0 nearly gone), drawn masked:
// cracks come as it weakens, and the bar along its foot shows what is left.
tile pill_tile(int state, const char *main, const char *light) {
    tile t;
    overlay(t, art->pic("pillbox"), owner_colours(main, light));
    const char *cracks[3] = {"crack_1", "crack_2", "crack_3"};
    for (int k = 0; k < 3; k++) {
        if (state <= 11 - 4 * k) {
            const picture &crack = art->pic(cracks[k]);
            for (int y = 0; y < 16; y++) {
                for (int x = 0; x < 16; x++) {
                    if (crack.at(x, y) != 0 && t.px[y][x] != 0) {
                        t.px[y][x] = crack.at(x, y);
                    }
                }
            }
        }
    }
    for (int x = 0; x < 15; x++) {
        t.px[14][x + 1] = x < state ? col(light) : col("ink");
    }
    return t;
}

// The sides and corners of the building tiles of row 7, by column: four
// groups, each a two-sided building with its corner and then a
// three-sided one whose corners count 1 and 2.
struct building_key {
    uint8_t sides, corners;
};
building_key building_corner_tile(int column) {
    static const struct {
        uint8_t sides, one, two;
    } groups[4] = {{SIDE_N | SIDE_E | SIDE_S, CORNER_NE, CORNER_SE},
                   {SIDE_E | SIDE_S | SIDE_W, CORNER_SE, CORNER_SW},
                   {SIDE_N | SIDE_S | SIDE_W, CORNER_SW, CORNER_NW},
                   {SIDE_N | SIDE_E | SIDE_W, CORNER_NW, CORNER_NE}};
    static const uint8_t two_sided[4] = {SIDE_N | SIDE_E, SIDE_E | SIDE_S, SIDE_N | SIDE_W,
                                         SIDE_S | SIDE_W};
    static const uint8_t two_corner[4] = {CORNER_NE, CORNER_SE, CORNER_NW, CORNER_SW};
    int g = column / 4, k = column % 4;
    if (k == 0) {
        return {two_sided[g], two_corner[g]};
    }
    uint8_t corners = uint8_t(((k & 1) ? groups[g].one : 0) | ((k & 2) ? groups[g].two : 0));
    return {groups[g].sides, corners};
}

// ---- The sheet ----

struct sheet {
    std::vector<uint8_t> px = std::vector<uint8_t>(SHEET_W * SHEET_H, 0);

    void put(int x, int y, uint8_t c) {
        px[size_t(y) * SHEET_W + size_t(x)] = c;
    }
    uint8_t get(int x, int y) const {
        return px[size_t(y) * SHEET_W + size_t(x)];
    }
    // Places a tile at its code: column in the high nibble, row in the low.
    void place(int column, int row, const tile &t) {
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                put(16 * column + 1 + x, 16 * row + 1 + y, t.px[y][x]);
            }
        }
    }
    tile at_code(int column, int row) const {
        tile t;
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 16; x++) {
                t.px[y][x] = get(16 * column + 1 + x, 16 * row + 1 + y);
            }
        }
        return t;
    }
    void blit_picture(const picture &p, int left, int top) {
        for (int y = 0; y < p.h; y++) {
            for (int x = 0; x < p.w; x++) {
                put(left + x, top + y, p.at(x, y));
            }
        }
    }
};

void paint_terrain(sheet &s) {
    for (int m = 0; m < 16; m++) {
        uint8_t sides = uint8_t(m);
        s.place(m, ROW_BUILDING, paint([&](int x, int y) { return building_at(sides, 0, x, y); }));
        s.place(m, ROW_RIVER, paint([&](int x, int y) { return river_at(sides, x, y); }));
        s.place(m, ROW_SWAMP, paint([&](int x, int y) { return swamp_at(sides, x, y); }));
        s.place(m, ROW_CRATER, paint([&](int x, int y) { return crater_at(sides, x, y); }));
        s.place(m, ROW_ROAD, paint([&](int x, int y) { return road_at(sides, 0, x, y); }));
        s.place(m, ROW_FOREST, paint([&](int x, int y) { return forest_at(sides, x, y); }));
        s.place(m, ROW_BOAT, boat_tile(sides));
        building_key k = building_corner_tile(m);
        s.place(m, ROW_BUILDING_CORNERS,
                paint([&](int x, int y) { return building_at(k.sides, k.corners, x, y); }));
        if (m > 0) {
            s.place(m, ROW_BUILDING_FULL,
                    paint([&](int x, int y) { return building_at(15, uint8_t(m), x, y); }));
        }
    }
    // Row 6: roads that join at a corner fill the corner squares between
    // their joined sides; the other columns hold single pictures.
    for (int m : {3, 6, 7, 9, 11, 12, 13, 14, 15}) {
        uint8_t sides = uint8_t(m);
        s.place(m, ROW_MIXED,
                paint([&](int x, int y) { return road_at(sides, ALL_CORNERS, x, y); }));
    }
    s.place(0, ROW_MIXED, paint(grass_at));
    tile mine;
    overlay(mine, art->pic("mine"));
    s.place(4, ROW_MIXED, mine);
    tile rubble = paint(grass_at);
    overlay(rubble, art->pic("rubble"));
    s.place(8, ROW_MIXED, rubble);
    tile half = paint([](int x, int y) { return building_at(15, ALL_CORNERS, x, y); });
    overlay(half, art->pic("ruin"));
    s.place(0, ROW_BUILDING_FULL, half);
    s.place(0, ROW_SEA, paint([](int x, int y) { return texture("sea", x, y); }));
}

void paint_shore_row(sheet &s) {
    for (int road_sides : {1, 2, 3, 4, 6, 8, 9, 12}) {
        s.place(road_sides, ROW_SHORE, road_end_tile(uint8_t(road_sides)));
    }
    s.place(13, ROW_SHORE, pontoon_tile());
    s.place(14, ROW_SHORE, bridge_tile(SIDE_N | SIDE_S));
    s.place(15, ROW_SHORE, bridge_tile(SIDE_E | SIDE_W));
    tile apron = paint([](int x, int y) { return texture("apron", x, y); });
    s.place(0, ROW_SHORE, base_tile(apron, "light_grey", "white", 0));
    s.place(5, ROW_SHORE, base_tile(apron, "own", "own_light", 0));
    // Another player's base shares its place with the road that ends at
    // water to the north and west: a harbour base serves as both, set back
    // from the water so that the shore and the jetties show.
    s.place(6, ROW_SHORE, base_tile(road_end_tile(SIDE_E | SIDE_S), "other", "other_light", 1));
}

void paint_pills(sheet &s) {
    for (int state = 0; state < 16; state++) {
        s.place(state, ROW_OTHER_PILL, pill_tile(state, "other", "other_light"));
        s.place(state, ROW_OWN_PILL, pill_tile(state, "own", "own_light"));
    }
}

// A button icon: a tile picture doubled, framed, on black.
void paint_button(sheet &s, int left, const std::vector<tile> &layers) {
    const int top = 260, inset_x = 7, inset_y = 5;
    for (int y = -1; y <= 32; y++) {
        for (int x = -1; x <= 32; x++) {
            s.put(left + inset_x + x, top + inset_y + y, col("ink"));
        }
    }
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            uint8_t c = 0;
            for (const tile &t : layers) {
                if (t.px[y / 2][x / 2] != 0) {
                    c = t.px[y / 2][x / 2];
                }
            }
            s.put(left + inset_x + x, top + inset_y + y, c);
        }
    }
}

void paint_window_parts(sheet &s) {
    // Buttons, top to bottom: road, forest, building, pillbox, mine. Each
    // icon keeps to its own columns, so buttons 2 and 3, whose places share
    // columns 138 to 141, both show black there.
    tile grass = s.at_code(0, ROW_MIXED);
    paint_button(s, 0, {s.at_code(SIDE_N | SIDE_S, ROW_ROAD)});
    paint_button(s, 46, {s.at_code(0, ROW_FOREST)});
    paint_button(s, 96, {s.at_code(0, ROW_BUILDING)});
    paint_button(s, 138, {grass, s.at_code(15, ROW_OWN_PILL)});
    paint_button(s, 184, {grass, s.at_code(4, ROW_MIXED)});
    // The three bevel colours, read from (230, 262), (235, 262), (240, 262).
    const char *bevels[3] = {"bevel_lite", "bevel_norm", "bevel_dark"};
    for (int k = 0; k < 3; k++) {
        for (int y = 260; y < 265; y++) {
            for (int x = 0; x < 5; x++) {
                s.put(230 + 5 * k + x, y, col(bevels[k]));
            }
        }
    }
    s.blit_picture(art->pic("tank"), 1, 306);
    s.blit_picture(art->pic("boat"), 17, 306);
    const char *icons[4] = {"icon_shells", "icon_mines", "icon_armour", "icon_stock"};
    for (int i = 0; i < 4; i++) {
        s.blit_picture(art->pic(icons[i]), 36 + 12 * i, 306);
    }
}

int save_sheet(const sheet &s, const char *path) {
    PALETTE pal;
    for (int i = 0; i < 256; i++) {
        pal[i].r = pal[i].g = pal[i].b = 0;
    }
    for (const palette_entry &e : art->palette) {
        pal[e.index].r = uint8_t(e.r >> 2); // the library's palette has 6-bit channels
        pal[e.index].g = uint8_t(e.g >> 2);
        pal[e.index].b = uint8_t(e.b >> 2);
    }
    BITMAP *bmp = create_bitmap_ex(8, SHEET_W, SHEET_H);
    if (!bmp) {
        return -1;
    }
    for (int y = 0; y < SHEET_H; y++) {
        for (int x = 0; x < SHEET_W; x++) {
            putpixel(bmp, x, y, s.get(x, y));
        }
    }
    int result = save_bmp(path, bmp, pal);
    destroy_bitmap(bmp);
    return result;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tilesheet PALETTE PICTURES OUTPUT.bmp\n");
        return 2;
    }
    try {
        art_source source = load_art(argv[1], argv[2]);
        art = &source;
        sheet s;
        paint_terrain(s);
        paint_shore_row(s);
        paint_pills(s);
        paint_window_parts(s);
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
            std::fprintf(stderr, "tilesheet: cannot start the library\n");
            return 1;
        }
        if (save_sheet(s, argv[3]) != 0) {
            std::fprintf(stderr, "tilesheet: cannot write %s\n", argv[3]);
            return 1;
        }
        allegro_exit();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tilesheet: %s\n", e.what());
        return 1;
    }
    return 0;
}
