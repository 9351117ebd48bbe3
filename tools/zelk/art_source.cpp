// Reader of the sheet's text sources.
#include "art_source.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Marked noreturn because callers go on to use the tested values right after the call, as if it
// were a throw statement.
[[noreturn]] void fail(const std::string &path, int line, const std::string &what) {
    throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

// True for lines that carry nothing: blank or a comment.
bool is_blank(const std::string &line) {
    size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

std::vector<palette_entry> read_palette(const std::string &path) {
    std::ifstream in(path);
    if (!in) {
        fail(path, 0, "cannot open");
    }
    std::vector<palette_entry> entries;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (is_blank(line)) {
            continue;
        }
        std::istringstream fields(line);
        palette_entry e;
        std::string symbol, hex;
        if (!(fields >> e.index >> symbol >> e.name >> hex) || symbol.size() != 1 ||
            hex.size() != 7 || hex[0] != '#' || e.index < 0 || e.index > 255) {
            fail(path, number, "expected: index character name #rrggbb");
        }
        unsigned long rgb = std::stoul(hex.substr(1), nullptr, 16);
        e.symbol = symbol[0];
        // The casts keep the low byte of each shifted value: #3a7fc2 gives 0x3a, then 0x3a7f cut
        // to 0x7f, then 0xc2.
        e.r = uint8_t(rgb >> 16);
        e.g = uint8_t(rgb >> 8);
        e.b = uint8_t(rgb);
        for (const palette_entry &other : entries) {
            if (other.index == e.index || other.name == e.name ||
                (e.symbol != '-' && other.symbol == e.symbol)) {
                fail(path, number, "index, name or character used twice");
            }
        }
        entries.push_back(e);
    }
    return entries;
}

} // namespace

uint8_t art_source::colour(const std::string &name) const {
    for (const palette_entry &e : palette) {
        if (e.name == name) {
            // The cast loses nothing, because read_palette accepts only indices of 0 to 255.
            return uint8_t(e.index);
        }
    }
    throw std::runtime_error("no colour named " + name);
}

// Returns a reference into the map, so it is valid only while this art_source and the entry exist.
// find is used because operator[] would insert an empty picture for an unknown name and cannot be
// called on a const map.
const picture &art_source::pic(const std::string &name) const {
    auto it = pictures.find(name);
    if (it == pictures.end()) {
        throw std::runtime_error("no picture named " + name);
    }
    return it->second;
}

art_source load_art(const std::string &palette_path, const std::string &pictures_path) {
    art_source art;
    art.palette = read_palette(palette_path);
    int index_of[256];
    for (int &i : index_of) {
        i = -1;
    }
    for (const palette_entry &e : art.palette) {
        // Characters without a colour keep -1, and '-' is left out on purpose, so a '-' in a
        // picture row is reported as an error.
        if (e.symbol != '-') {
            index_of[uint8_t(e.symbol)] = e.index;
        }
    }

    std::ifstream in(pictures_path);
    if (!in) {
        fail(pictures_path, 0, "cannot open");
    }
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (is_blank(line)) {
            continue;
        }
        std::istringstream fields(line);
        std::string word, name;
        picture p;
        if (!(fields >> word >> name >> p.w >> p.h) || word != "picture" || p.w < 1 || p.h < 1) {
            fail(pictures_path, number, "expected: picture NAME WIDTH HEIGHT");
        }
        if (art.pictures.count(name)) {
            fail(pictures_path, number, "picture " + name + " drawn twice");
        }
        // Rows are read by this inner loop from the same stream, so it must advance number itself
        // to keep error messages on the right line. Rows do not pass through is_blank: one that
        // starts with '#' is pixel data, provided the palette gives '#' a colour.
        for (int y = 0; y < p.h; y++) {
            number++;
            if (!std::getline(in, line)) {
                fail(pictures_path, number, "picture " + name + " ends early");
            }
            while (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // With this width test and the row count of the loop, px ends up with exactly w * h
            // entries, which picture::at needs for its subscript.
            if (int(line.size()) != p.w) {
                fail(pictures_path, number,
                     "row of " + name + " is not " + std::to_string(p.w) + " characters wide");
            }
            for (char c : line) {
                int index = index_of[uint8_t(c)];
                if (index < 0) {
                    fail(pictures_path, number, std::string("no colour for character '") + c + "'");
                }
                p.px.push_back(uint8_t(index));
            }
        }
        // Stored only after its last row was accepted, so the map never holds a partly read
        // picture.
        art.pictures[name] = p;
    }
    return art;
}
