// The seed corpora of the fuzz targets.
//
//   fuzz_seeds write CORPUS
//       writes the constructed seeds into CORPUS/<target>/: one small file
//       for each way the readers refuse a file, and a few whole files that
//       load and play (their sources are the functions below).
//   fuzz_seeds gather CORPUS OUT VARPO2_DIR ZELK_MAP
//       makes OUT/<target>/ afresh from CORPUS/<target>/ and the shipped
//       levels and campaign of VARPO2_DIR and the map ZELK_MAP.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

namespace {

const char *const LEVEL = "fuzz_varpo2_level";
const char *const CAMPAIGN = "fuzz_varpo2_campaign";
const char *const MAP = "fuzz_zelk_map";

void save(const fs::path &file, const bytes &b) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
    if (!out) {
        fprintf(stderr, "cannot write %s\n", file.c_str());
        exit(1);
    }
}

bytes load(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fprintf(stderr, "cannot read %s\n", file.c_str());
        exit(1);
    }
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bytes text(const std::string &s) {
    return bytes(s.begin(), s.end());
}

// ---- Levels: 100 x 100 cell codes, 300 enemy records, then key bytes.

struct level {
    int32_t cells[100 * 100] = {};
    int32_t enemies[300][16] = {};
    bytes keys;

    void set(int col, int row, int32_t code) {
        cells[row * 100 + col] = code;
    }
    void fill_row(int row, int from, int to, int32_t code) {
        for (int c = from; c <= to; c++) {
            set(c, row, code);
        }
    }
    // Fields: x, y, axis, x_turn1, x_turn2, y_turn1, y_turn2, 5 reserved, alive, type, dir, spare.
    void enemy(int i, int32_t x, int32_t y, int32_t axis, int32_t t1, int32_t t2, int32_t type,
               int32_t dir, int32_t alive = 1) {
        int32_t *e = enemies[i];
        e[0] = x;
        e[1] = y;
        e[2] = axis;
        if (axis == 2) {
            e[5] = t1;
            e[6] = t2;
        } else {
            e[3] = t1;
            e[4] = t2;
        }
        e[12] = alive;
        e[13] = type;
        e[14] = dir;
    }
    bytes file() const {
        bytes b;
        auto put = [&b](int32_t v) {
            uint32_t u = uint32_t(v);
            for (int k = 0; k < 4; k++) {
                b.push_back(uint8_t(u >> (8 * k)));
            }
        };
        for (int32_t v : cells) {
            put(v);
        }
        for (const auto &e : enemies) {
            for (int32_t v : e) {
                put(v);
            }
        }
        b.insert(b.end(), keys.begin(), keys.end());
        return b;
    }
};

// Key bytes: low four bits held (1 left, 2 right, 4 up, 8 space), high four
// bits the frames held minus one.
uint8_t hold(int keys, int frames) {
    return uint8_t(((frames - 1) << 4) | keys);
}

// A floor along row 20 with walls at both ends, the start near its left.
level walled_room() {
    level l;
    l.fill_row(20, 0, 99, 1);
    for (int r = 0; r < 20; r++) {
        l.set(0, r, 2);
        l.set(99, r, 3);
    }
    l.set(2, 19, 9);
    return l;
}

// Every kind of cell on the way to the exit: keys before their doors,
// ammunition, a turret each way, spikes, patrolling enemies.
level tour() {
    level l = walled_room();
    const int32_t codes[] = {160, 150, 153, 151, 154, 152, 155, 156, 160, 200, 100, 101};
    for (int i = 0; i < 12; i++) {
        l.set(6 + 3 * i, 19, codes[i]);
    }
    l.set(10, 17, 4); // a hidden wall overhead
    l.set(45, 19, 10);
    l.enemy(0, 20 * 16, 19 * 16 + 1, 1, 18 * 16, 26 * 16, 1, 1);
    l.enemy(1, 30 * 16, 15 * 16, 2, 14 * 16, 19 * 16 + 1, 2, 0);
    l.enemy(2, 40 * 16, 19 * 16 + 1, 0, 0, 0, 3, 1);
    l.keys = {hold(2, 16),     hold(2 | 8, 16), hold(2 | 4, 16), hold(2, 16), hold(8, 4),
              hold(2 | 4, 16), hold(1, 8),      hold(2 | 8, 16), hold(2, 16), hold(2 | 4, 16)};
    return l;
}

// More spike cells than the spike table holds.
level many_spikes() {
    level l = walled_room();
    for (int c = 1; c < 99; c++) {
        l.set(c, 21, 200);
        l.set(c, 22, 200);
    }
    l.set(4, 19, 200);
    l.keys = {hold(2, 16), hold(1 | 4, 16)};
    return l;
}

// Two start cells: the one in the later column wins.
level two_starts() {
    level l;
    l.set(3, 40, 9);
    l.set(7, 2, 9);
    l.fill_row(3, 0, 99, 2);
    return l;
}

// Cell codes from -5 to 300 over the map, enemies far outside it and with
// odd fields, the start in the last column.
level every_code() {
    level l;
    for (int i = 0; i < 100 * 100; i++) {
        l.cells[i] = -5 + i % 306;
    }
    l.set(99, 50, 9);
    const int32_t far[] = {-100000, -1601, 1601, 100000, 1 << 24, -(1 << 24)};
    for (int i = 0; i < 300; i++) {
        int32_t x = far[i % 6];
        int32_t y = far[(i / 6) % 6];
        l.enemy(i, x, y, i % 4, x - 5, x + 5, i % 5, i % 3, i % 7 == 0 ? 2 : 1);
    }
    l.keys = {hold(2 | 4 | 8, 16), hold(1 | 4, 16)};
    return l;
}

// The player in the top-left corner with the view at the map's edge.
level corner_start() {
    level l;
    l.set(0, 0, 9);
    l.fill_row(1, 0, 99, 1);
    l.set(5, 0, 10);
    l.keys = {hold(1, 16), hold(4, 16), hold(2, 16)};
    return l;
}

// Regression seeds: one enemy whose coordinate lies at the edge of the
// 32-bit range, each reaching one place where the game code computes past
// it. The file's other fields are ordinary.
constexpr int32_t INT32_TOP = 2147483647;
constexpr int32_t INT32_BOTTOM = -2147483647 - 1;

// A horizontal patroller at the largest x, moving right: its first step.
level patrol_past_top() {
    level l = walled_room();
    l.enemy(0, INT32_TOP, 19 * 16 + 1, 1, 0, 0, 1, 1);
    return l;
}

// A standing enemy at the largest x: the touch test with the player's box.
level touch_past_top() {
    level l = walled_room();
    l.enemy(0, INT32_TOP, 19 * 16 + 1, 0, 0, 0, 1, 1);
    return l;
}

// A standing enemy at the smallest x while the view has scrolled right:
// its place on the screen.
level draw_past_bottom() {
    level l;
    l.fill_row(60, 0, 99, 1);
    l.set(50, 59, 9);
    l.enemy(0, INT32_BOTTOM, 59 * 16 + 1, 0, 0, 0, 1, 1);
    return l;
}

void write_levels(const fs::path &dir) {
    save(dir / "missing.maz", bytes{});                    // cannot be opened
    save(dir / "short.maz", bytes{9, 0, 0, 0, 200, 0, 0}); // too short
    level l;
    bytes cells_only = l.file();
    cells_only.resize(40000); // the cells without the enemy records: too short
    save(dir / "cells-only.maz", cells_only);
    save(dir / "tour.maz", tour().file());
    save(dir / "many-spikes.maz", many_spikes().file());
    save(dir / "two-starts.maz", two_starts().file());
    save(dir / "every-code.maz", every_code().file());
    save(dir / "corner-start.maz", corner_start().file());
    save(dir / "regress-enemy-patrol-past-int-max.maz", patrol_past_top().file());
    save(dir / "regress-enemy-touch-past-int-max.maz", touch_past_top().file());
    save(dir / "regress-enemy-draw-past-int-min.maz", draw_past_bottom().file());
}

// ---- Campaigns: a flags byte (bit 0: the file is missing), the chosen
// name, a line end, then the campaign's contents.

bytes campaign(bool missing, const std::string &name, const std::string &body) {
    bytes b{uint8_t(missing ? 1 : 0)};
    bytes rest = text(name + "\n" + body);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

void write_campaigns(const fs::path &dir) {
    save(dir / "neither", campaign(false, "notes.txt", ""));
    save(dir / "mixed-case", campaign(false, "LEVEL.Maz", ""));
    save(dir / "level", campaign(false, "level.maz", ""));
    save(dir / "missing", campaign(true, "gone.cpn", ""));
    save(dir / "no-word", campaign(false, "empty.cpn", ""));
    save(dir / "blank", campaign(false, "blank.CPN", " \n\t \r\n"));
    save(dir / "only-end", campaign(false, "end.cpn", "-end\n"));
    save(dir / "long-first-word", campaign(false, "long.cpn", std::string(150, 'a') + " -end\n"));
    save(dir / "longest-word", campaign(false, "fits.cpn", std::string(149, 'b') + ".maz -end\n"));
    save(dir / "long-later-word",
         campaign(false, "later.cpn", "a.maz\n" + std::string(5000, 'c') + "\n-end\n"));
    save(dir / "no-end", campaign(false, "noend.cpn", "a.maz b.maz\n"));
    save(dir / "level-and-campaign", campaign(false, "old.maz_x.cpn", "a.maz\t-end"));
    save(dir / "nul-in-word", campaign(false, "nul.cpn", std::string("a.m\0az b.maz -end", 17)));
    std::string many;
    for (int i = 0; i < 300; i++) {
        many += "level" + std::to_string(i) + ".maz ";
    }
    save(dir / "many-words", campaign(false, "many.cpn", many + "-end"));
    save(dir / "long-name", campaign(false, std::string(200, 'n') + ".cpn", "a.maz -end"));
}

// ---- Maps: "BMAPZELK", reserved byte, counts, records, runs, end record,
// then key bytes.

struct map_file {
    bytes pills, bases, starts, runs, keys;
    int num_pills = 0, num_bases = 0, num_starts = 0;

    void pill(int x, int y, int owner, int state) {
        pills.insert(pills.end(), {uint8_t(x), uint8_t(y), uint8_t(owner), uint8_t(state), 0});
        num_pills++;
    }
    void base(int x, int y, int owner) {
        bases.insert(bases.end(), {uint8_t(x), uint8_t(y), uint8_t(owner), 0, 0, 0});
        num_bases++;
    }
    void start(int x, int y, int dir) {
        starts.insert(starts.end(), {uint8_t(x), uint8_t(y), uint8_t(dir)});
        num_starts++;
    }
    void run(const bytes &record) {
        runs.insert(runs.end(), record.begin(), record.end());
    }
    // A run of `count` cells of one file code from column x0 of row y.
    void fill(int y, int x0, int count, int code) {
        while (count > 0) {
            int n = count >= 9 ? 9 : count;
            if (n == 1) {
                run({5, uint8_t(y), uint8_t(x0), uint8_t(x0 + 1), uint8_t(code)});
            } else {
                run({5, uint8_t(y), uint8_t(x0), uint8_t(x0 + 1), uint8_t(((n + 6) << 4) | code)});
            }
            x0 += n;
            count -= n;
        }
    }
    bytes file(bool end_record = true) const {
        bytes b = text("BMAPZELK");
        b.insert(b.end(), {0, uint8_t(num_pills), uint8_t(num_bases), uint8_t(num_starts)});
        b.insert(b.end(), pills.begin(), pills.end());
        b.insert(b.end(), bases.begin(), bases.end());
        b.insert(b.end(), starts.begin(), starts.end());
        b.insert(b.end(), runs.begin(), runs.end());
        if (end_record) {
            b.insert(b.end(), {4, 0xFF, 0xFF, 0xFF});
        }
        b.insert(b.end(), keys.begin(), keys.end());
        return b;
    }
};

bytes magic_and(const bytes &tail) {
    bytes b = text("BMAPZELK");
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// One of each record and the runs of the reader's own examples.
map_file small_map() {
    map_file m;
    m.pill(32, 20, 0, 15);
    m.base(30, 20, 0xFF);
    m.start(31, 22, 4);
    m.run({0x07, 0x14, 0x1E, 0x23, 0x94, 0x17, 0x50}); // road, road, road, grass, forest
    m.run({0x05, 0x15, 0x1E, 0x1F, 0xF7});             // nine grass cells past x_end
    m.run({0x04, 0xFF, 0xFF, 0xFE});                   // writes nothing
    m.run({0x05, 0x16, 0x1E, 0x1F, 0x0C});             // one road cell with a mine
    m.fill(22, 20, 20, 4);                             // a road to drive on
    m.fill(23, 20, 20, 1);                             // a river beside it
    m.fill(24, 20, 20, 10);                            // mined swamp
    return m;
}

// The tank beside the mined frame on a mined road: one mine sets off the frame.
map_file frame_chain() {
    map_file m;
    m.pill(200, 200, 1, 3);
    m.base(201, 200, 0);
    m.start(12, 100, 8); // facing west
    m.fill(100, 10, 2, 12);
    m.fill(100, 12, 8, 4);
    m.fill(99, 10, 10, 1);
    m.keys = {0x04, 0x04, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00};
    return m;
}

void write_maps(const fs::path &dir) {
    map_file ok = small_map();
    ok.keys = {0x04, 0x04, 0x04, 0x14, 0x01, 0x04, 0x24, 0x44, 0x08, 0xC0, 0x02, 0x04};
    save(dir / "missing.map", bytes{});          // cannot be opened
    save(dir / "short-magic.map", text("BMAP")); // not a valid map
    bytes bad = text("BMAPZELX");
    bad.insert(bad.end(), {0, 1, 1, 1});
    save(dir / "bad-magic.map", bad);                                      // not a valid map
    save(dir / "no-preamble.map", text("BMAPZELK"));                       // preamble
    save(dir / "part-preamble.map", magic_and({0, 1}));                    // pill data
    save(dir / "no-pills.map", magic_and({0, 0, 1, 1, 1, 1, 1, 1, 1, 1})); // pill data
    save(dir / "too-many-pills.map", magic_and({0, 17, 1, 1}));            // pill data
    save(dir / "no-bases.map", magic_and({0, 1, 0, 1, 1, 1, 0, 0, 0}));    // base data
    save(dir / "no-starts.map",
         magic_and({0, 1, 1, 0, 1, 1, 0, 0, 0, 2, 2, 0, 0, 0, 0})); // start points
    bytes head = {0, 1, 1, 5, 1, 1, 0, 0, 0, 2, 2, 0, 0, 0, 0};
    bytes four = head;
    four.insert(four.end(), {20, 20, 0, 21});
    save(dir / "starts-cut-short.map", magic_and(four)); // start points
    bytes seven = head;
    seven.insert(seven.end(), {20, 20, 0, 21, 21, 0, 22});
    save(dir / "starts-then-nothing.map", magic_and(seven));  // header
    save(dir / "no-end-record.map", small_map().file(false)); // header
    map_file one = small_map();
    one.runs = {0x01};
    save(dir / "run-of-one-byte.map", one.file(false)); // run
    for (int len : {0, 2, 3}) {
        map_file m = small_map();
        m.runs = {uint8_t(len), 20, 20, 20};
        save(dir / ("run-length-" + std::to_string(len) + ".map"), m.file());
    }
    map_file cut = small_map();
    cut.runs = {0x40, 20, 20, 40, 0x94};
    save(dir / "run-cut-off.map", cut.file(false));
    map_file wrap = small_map();
    wrap.run({0x05, 30, 250, 252, 0xF7}); // nine cells from 250: past column 255
    save(dir / "run-past-edge.map", wrap.file());
    map_file hungry = small_map();
    hungry.run({0x05, 30, 40, 60, 0x37}); // four literals, only one nibble left
    save(dir / "run-out-of-nibbles.map", hungry.file());
    save(dir / "small.map", ok.file());
    save(dir / "frame-chain.map", frame_chain().file());
    map_file full = small_map();
    for (int i = 1; i < 16; i++) {
        full.pill(40 + i, 20, i % 3, i);
        full.base(40 + i, 21, i % 2 ? 0xFF : 0);
        full.start(40 + i, 22, i * 17);
    }
    full.keys = {0x04, 0x04, 0x44, 0xC0, 0x10, 0x20};
    save(dir / "sixteen-of-each.map", full.file());
}

void copy_all(const fs::path &from, const fs::path &to) {
    if (!fs::is_directory(from)) {
        return;
    }
    for (const auto &entry : fs::directory_iterator(from)) {
        if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), to / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
}

void gather(const fs::path &corpus, const fs::path &out, const fs::path &varpo2_dir,
            const fs::path &zelk_map) {
    fs::remove_all(out);
    for (const char *t : {LEVEL, CAMPAIGN, MAP}) {
        fs::create_directories(out / t);
        copy_all(corpus / t, out / t);
    }
    int levels = 0;
    for (const auto &entry : fs::directory_iterator(varpo2_dir)) {
        if (entry.path().extension() == ".maz") {
            fs::copy_file(entry.path(),
                          out / LEVEL / ("shipped-" + entry.path().filename().string()));
            levels++;
        }
    }
    bytes cpn = load(varpo2_dir / "varpo2.cpn");
    bytes shipped = campaign(false, "varpo2.cpn", "");
    shipped.insert(shipped.end(), cpn.begin(), cpn.end());
    save(out / CAMPAIGN / "shipped-varpo2.cpn", shipped);
    fs::copy_file(zelk_map, out / MAP / "shipped-default.map");
    if (levels == 0) {
        fprintf(stderr, "no shipped levels in %s\n", varpo2_dir.c_str());
        exit(1);
    }
}

} // namespace

int main(int argc, char **argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "write" && argc == 3) {
        fs::path corpus = argv[2];
        write_levels(corpus / LEVEL);
        write_campaigns(corpus / CAMPAIGN);
        write_maps(corpus / MAP);
        return 0;
    }
    if (cmd == "gather" && argc == 6) {
        gather(argv[2], argv[3], argv[4], argv[5]);
        return 0;
    }
    fprintf(stderr, "usage: %s write CORPUS | gather CORPUS OUT VARPO2_DIR ZELK_MAP\n", argv[0]);
    return 2;
}
