// Reader of the sheet's text sources: the palette (index, pixel character,
// name, colour) and the pictures drawn with those characters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct palette_entry {
    int index;        // palette index, 0 .. 255
    char symbol;      // character that stands for it in pictures, '-' for none
    std::string name; // name the painting code uses
    uint8_t r, g, b;  // colour, 8 bits a channel
};

struct picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px; // palette indices, row by row

    uint8_t at(int x, int y) const {
        return px[size_t(y) * size_t(w) + size_t(x)];
    }
};

struct art_source {
    std::vector<palette_entry> palette;
    std::map<std::string, picture> pictures;

    // Palette index of a named colour; throws when the name is unknown.
    uint8_t colour(const std::string &name) const;
    // A named picture; throws when there is none.
    const picture &pic(const std::string &name) const;
};

// Reads the palette file and the picture file; throws std::runtime_error
// with the file and line of the first mistake.
art_source load_art(const std::string &palette_path, const std::string &pictures_path);
