// pixelart: turns the platform game's text pictures into 8-bit BMP files.
//
//   pixelart palette PALETTE.txt OUT.bmp
//       writes a 16 x 16 picture of the 256 colours (pixel i is colour i)
//       whose colour table is the palette, for the datafile's palette object
//   pixelart picture PALETTE.txt IN.pix OUT.bmp
//       writes one picture
//   pixelart sheet PALETTE.txt SCALE OUT.bmp [--tile] IN.pix ...
//       writes a contact sheet for looking at the pictures: each one scaled
//       up, colour 0 shown as the play-field colour 50, and pictures marked
//       --tile repeated 3 x 3 to show their seams
//
// Palette source: one colour a line, "INDEX RED GREEN BLUE [CHAR]", the
// components in the library's range 0 to 63, CHAR the letter that stands for
// the colour in pictures. Colours not listed are black. '#' starts a comment.
//
// Picture source: '#' lines are comments; "size W H" comes first, then
// exactly H rows of exactly W letters of the palette's legend.

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// PALETTE is an array type, so wrapping it in a struct lets read_palette return it by value
// together with the letter table. legend turns picture letters into indices; pal goes into the
// colour table of the saved file.
struct palette_source {
    PALETTE pal;
    // Subscripted by the letter's unsigned char value. Index 0 is a real colour, so tests for a
    // free entry must compare with "below 0", not with 0.
    int legend[256]; // palette index of each letter, -1 when unused
};

// Pixel (x, y) is pixels[y * w + x]. read_picture returns only pictures with exactly w * h indices
// of 0 to 255, and the drawing code relies on that without checks of its own.
struct picture {
    std::string path;
    int w = 0;
    int h = 0;
    std::vector<int> pixels; // row by row
};

// Raised with a message that names the file and line.
std::runtime_error source_error(const std::string &path, int line, const std::string &what) {
    return std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> read_lines(const std::string &path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error(path + ": cannot open");
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // A file with CR LF line ends keeps its CR where text mode does not remove it. Left in
        // place, it would count as one more letter and make a picture row too wide.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool is_blank_or_comment(const std::string &line) {
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

palette_source read_palette(const std::string &path) {
    palette_source src;
    for (int i = 0; i < PAL_SIZE; i++) {
        src.pal[i].r = src.pal[i].g = src.pal[i].b = 0;
        src.pal[i].filler = 0;
    }
    for (int &index : src.legend) {
        index = -1;
    }
    // Listed indices are tracked apart from their colours, since a line may give 0 0 0, which
    // looks the same as an unlisted entry.
    bool seen[PAL_SIZE] = {};
    std::vector<std::string> lines = read_lines(path);
    for (size_t n = 0; n < lines.size(); n++) {
        int line_no = static_cast<int>(n) + 1;
        // Everything from '#' on is dropped, so a comment may follow the fields, and '#' itself
        // cannot be a legend letter. Without a '#', find gives npos and substr keeps the whole
        // line.
        std::string text = lines[n].substr(0, lines[n].find('#'));
        std::istringstream fields(text);
        int index, r, g, b;
        if (!(fields >> index)) {
            continue; // blank or comment
        }
        if (!(fields >> r >> g >> b)) {
            throw source_error(path, line_no, "expected INDEX RED GREEN BLUE [CHAR]");
        }
        if (index < 0 || index >= PAL_SIZE) {
            throw source_error(path, line_no, "index outside 0..255");
        }
        if (r < 0 || r > 63 || g < 0 || g > 63 || b < 0 || b > 63) {
            throw source_error(path, line_no, "colour component outside 0..63");
        }
        if (seen[index]) {
            throw source_error(path, line_no, "index " + std::to_string(index) + " given twice");
        }
        seen[index] = true;
        src.pal[index].r = static_cast<unsigned char>(r);
        src.pal[index].g = static_cast<unsigned char>(g);
        src.pal[index].b = static_cast<unsigned char>(b);
        std::string letter;
        if (fields >> letter) {
            unsigned char c = static_cast<unsigned char>(letter[0]);
            if (letter.size() != 1 || c <= ' ' || c > '~') {
                throw source_error(path, line_no, "legend letter must be one printable character");
            }
            // One letter must mean one colour. The reverse holds too, as an index may have only
            // one line and a line at most one letter.
            if (src.legend[c] >= 0) {
                throw source_error(path, line_no,
                                   std::string("letter '") + letter + "' given twice");
            }
            src.legend[c] = index;
            std::string rest;
            if (fields >> rest) {
                throw source_error(path, line_no, "unexpected text after the legend letter");
            }
        }
    }
    return src;
}

picture read_picture(const std::string &path, const palette_source &src) {
    picture pic;
    pic.path = path;
    std::vector<std::string> lines = read_lines(path);
    size_t n = 0;
    while (n < lines.size() && is_blank_or_comment(lines[n])) {
        n++;
    }
    // When only blank and comment lines were found, an empty string is parsed instead; the
    // extraction fails and the error names the line after the last one.
    std::istringstream size_line(n < lines.size() ? lines[n] : "");
    std::string word, rest;
    if (!(size_line >> word >> pic.w >> pic.h) || word != "size" || (size_line >> rest)) {
        throw source_error(path, static_cast<int>(n) + 1, "expected \"size W H\"");
    }
    if (pic.w < 1 || pic.h < 1 || pic.w > 320 || pic.h > 200) {
        throw source_error(path, static_cast<int>(n) + 1, "size outside 1x1..320x200");
    }
    n++;
    // row counts picture rows while n counts file lines, and both advance together. Nothing is
    // skipped between rows: a blank or comment line there is taken as a row and fails the width or
    // the letter test.
    for (int row = 0; row < pic.h; row++, n++) {
        int line_no = static_cast<int>(n) + 1;
        if (n >= lines.size()) {
            throw source_error(path, line_no,
                               "expected " + std::to_string(pic.h) + " rows, found " +
                                   std::to_string(row));
        }
        const std::string &line = lines[n];
        if (static_cast<int>(line.size()) != pic.w) {
            throw source_error(path, line_no,
                               "row of " + std::to_string(line.size()) + " letters, expected " +
                                   std::to_string(pic.w));
        }
        for (int col = 0; col < pic.w; col++) {
            // The cast keeps bytes above 127 from becoming negative subscripts where char is
            // signed. Such bytes find -1, because the legend accepts nothing above '~'.
            int index = src.legend[static_cast<unsigned char>(line[col])];
            if (index < 0) {
                throw source_error(path, line_no,
                                   std::string("letter '") + line[col] +
                                       "' is not in the palette's legend");
            }
            pic.pixels.push_back(index);
        }
    }
    for (; n < lines.size(); n++) {
        if (!is_blank_or_comment(lines[n])) {
            throw source_error(path, static_cast<int>(n) + 1,
                               "more rows than the size says (" + std::to_string(pic.h) + ")");
        }
    }
    return pic;
}

// The caller owns the bitmap until it passes it to save. The clear is needed because a new
// bitmap's memory starts with undefined contents.
BITMAP *make_bitmap(int w, int h) {
    BITMAP *bmp = create_bitmap_ex(8, w, h);
    if (!bmp) {
        throw std::runtime_error("out of memory");
    }
    clear_to_color(bmp, 0);
    return bmp;
}

void save(BITMAP *bmp, const std::string &out, const palette_source &src) {
    int failed = save_bmp(out.c_str(), bmp, src.pal);
    // Freed before the result is tested, so a failed write does not leak the bitmap. Callers must
    // not use bmp after save, whether it returns or throws.
    destroy_bitmap(bmp);
    if (failed) {
        throw std::runtime_error(out + ": cannot write");
    }
}

void write_palette(const palette_source &src, const std::string &out) {
    BITMAP *bmp = make_bitmap(16, 16);
    for (int i = 0; i < PAL_SIZE; i++) {
        // In an 8-bit bitmap the pixel value is the palette index itself. Colour 37 lands at x 5,
        // y 2, as 37 % 16 is 5 and 37 / 16 is 2.
        putpixel(bmp, i % 16, i / 16, i);
    }
    save(bmp, out, src);
}

void write_picture(const picture &pic, const std::string &out, const palette_source &src) {
    BITMAP *bmp = make_bitmap(pic.w, pic.h);
    for (int y = 0; y < pic.h; y++) {
        for (int x = 0; x < pic.w; x++) {
            putpixel(bmp, x, y, pic.pixels[y * pic.w + x]);
        }
    }
    save(bmp, out, src);
}

// Draws pic scaled at (x, y); colour 0 shows the play field's colour.
void draw_scaled(BITMAP *bmp, const picture &pic, int x, int y, int scale) {
    for (int py = 0; py < pic.h; py++) {
        for (int px = 0; px < pic.w; px++) {
            int c = pic.pixels[py * pic.w + px];
            // rectfill includes both corners, hence the - 1. With x 8 and scale 4, the pixel at px
            // 2 covers columns 16 to 19 and the next one starts at 20.
            rectfill(bmp, x + px * scale, y + py * scale, x + (px + 1) * scale - 1,
                     y + (py + 1) * scale - 1, c == 0 ? 50 : c);
        }
    }
}

// Works in two passes: the first places the pictures from left to right in rows, the second draws
// them. The bitmap's height is known only once the last row is placed, so it cannot be created
// earlier. At scale 4 the gap is 8 and an untiled 32 x 32 picture takes 128 pixels, so eight fit
// in a row and the ninth starts the next one at y 144.
void write_sheet(const std::vector<std::pair<picture, bool>> &pics, int scale,
                 const std::string &out, const palette_source &src) {
    const int gap = 2 * scale;
    const int width = 1200;
    int x = gap, y = gap, row_h = 0;
    std::vector<std::pair<int, int>> places;
    for (const auto &[pic, tiled] : pics) {
        int w = pic.w * scale * (tiled ? 3 : 1);
        int h = pic.h * scale * (tiled ? 3 : 1);
        // The second condition stops a picture wider than the sheet from wrapping when it is
        // already first in its row, which would only add an empty row. Such a picture is cut off
        // at the right edge.
        if (x + w + gap > width && x > gap) {
            x = gap;
            y += row_h + gap;
            row_h = 0;
        }
        places.emplace_back(x, y);
        x += w + gap;
        row_h = std::max(row_h, h);
    }
    BITMAP *bmp = make_bitmap(width, y + row_h + gap);
    clear_to_color(bmp, 0);
    for (size_t i = 0; i < pics.size(); i++) {
        const auto &[pic, tiled] = pics[i];
        int copies = tiled ? 3 : 1;
        for (int ty = 0; ty < copies; ty++) {
            for (int tx = 0; tx < copies; tx++) {
                // Copies are set exactly one scaled picture apart, with no gap, so that opposite
                // edges touch. A 16-pixel-wide tile at scale 4 is drawn at offsets 0, 64 and 128.
                draw_scaled(bmp, pic, places[i].first + tx * pic.w * scale,
                            places[i].second + ty * pic.h * scale, scale);
            }
        }
    }
    save(bmp, out, src);
}

int usage() {
    std::fprintf(stderr, "usage: pixelart palette PALETTE.txt OUT.bmp\n"
                         "       pixelart picture PALETTE.txt IN.pix OUT.bmp\n"
                         "       pixelart sheet PALETTE.txt SCALE OUT.bmp [--tile] IN.pix ...\n");
    return 2;
}

int run(int argc, char **argv) {
    if (argc < 4) {
        return usage();
    }
    std::string command = argv[1];
    // Read before the command is looked at, so a mistake in the palette is reported ahead of an
    // unknown command word.
    palette_source src = read_palette(argv[2]);
    if (command == "palette" && argc == 4) {
        write_palette(src, argv[3]);
    } else if (command == "picture" && argc == 5) {
        write_picture(read_picture(argv[3], src), argv[4], src);
    } else if (command == "sheet" && argc >= 6) {
        std::vector<std::pair<picture, bool>> pics;
        bool tiled = false;
        for (int i = 5; i < argc; i++) {
            if (std::string(argv[i]) == "--tile") {
                tiled = true;
                continue;
            }
            pics.emplace_back(read_picture(argv[i], src), tiled);
            // The flag covers just the next picture, so each tiled one needs its own --tile in
            // front.
            tiled = false;
        }
        // atoi gives 0 for text that is not a number, and the lower bound turns that, like a
        // negative scale, into 1.
        write_sheet(pics, std::max(1, std::atoi(argv[3])), argv[4], src);
    } else {
        return usage();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // SYSTEM_NONE starts the library without a display or input drivers, which is enough for
    // memory bitmaps and file output. Passing atexit lets the library register its own shutdown.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "pixelart: cannot start the library\n");
        return 1;
    }
    set_color_depth(8);
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pixelart: %s\n", e.what());
        return 1;
    }
}
// Allegro needs this macro after main on platforms where it supplies the real entry point.
END_OF_MAIN()
