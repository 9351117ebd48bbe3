// Reads pixels of an X window dump and colours of the games' palettes, for
// the end-to-end tests that check what a game window shows.
//   shotcheck pixel SHOT.xwd X Y          prints "R G B" of a pixel
//   shotcheck colours SHOT.xwd X0 Y0 X1 Y1 prints the number of distinct colours
//   shotcheck palette FILE INDEX           prints "R G B" (0..255) of a palette entry
//                                          of a BMP file or of object 11 of a datafile
//   shotcheck index FILE.bmp X Y           prints the palette index of a BMP pixel
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// read_xwd fills this and pixel_at reads it. Rows in pixels start bytes_per_line apart, which can
// be more than width * 4, so a pixel is found through bytes_per_line and never through width
// alone.
struct xwd_image {
    uint32_t width = 0, height = 0, bytes_per_line = 0, bits_per_pixel = 0, byte_order = 0;
    uint32_t masks[3] = {0, 0, 0};
    std::vector<uint8_t> pixels;
};

uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The header is taken as 25 big-endian 32-bit words, hence the least size of 100 bytes. A file
// that cannot be opened gives no bytes and fails the same test.
bool read_xwd(const char *path, xwd_image *img) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 100) {
        return false;
    }
    const uint8_t *h = bytes.data();
    uint32_t header_size = be32(h);
    img->width = be32(h + 16);
    img->height = be32(h + 20);
    img->byte_order = be32(h + 28);
    img->bits_per_pixel = be32(h + 44);
    img->bytes_per_line = be32(h + 48);
    img->masks[0] = be32(h + 56);
    img->masks[1] = be32(h + 60);
    img->masks[2] = be32(h + 64);
    uint32_t ncolors = be32(h + 76);
    // The pixels follow the header and a colour table of 12 bytes an entry. A header of 107 bytes
    // with 256 colours puts the first pixel at 107 + 3072 = 3179.
    size_t start = size_t(header_size) + size_t(ncolors) * 12;
    size_t size = size_t(img->bytes_per_line) * img->height;
    // pixel_at steps four bytes a pixel, so other depths are refused. The size test keeps the copy
    // below within the bytes that were read.
    if (img->bits_per_pixel != 32 || start + size > bytes.size()) {
        return false;
    }
    img->pixels.assign(bytes.begin() + long(start), bytes.begin() + long(start + size));
    return true;
}

// Shifts value and mask down together until the mask starts at bit 0: value 0x123456 with mask
// 0xFF00 gives 0x34, printed as 52. The result is not scaled, so a five-bit mask gives 0..31.
int channel(uint32_t value, uint32_t mask) {
    // A mask without a set bit would keep the loop below running for ever.
    if (mask == 0) {
        return 0;
    }
    while ((mask & 1) == 0) {
        mask >>= 1;
        value >>= 1;
    }
    return int(value & mask);
}

// Does no range check of its own; both callers compare x and y with the image's size first.
uint32_t pixel_at(const xwd_image &img, uint32_t x, uint32_t y) {
    const uint8_t *p = img.pixels.data() + size_t(y) * img.bytes_per_line + size_t(x) * 4;
    if (img.byte_order == 0) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return be32(p);
}

int print_pixel(const xwd_image &img, uint32_t x, uint32_t y) {
    // The coordinates are unsigned, so an argument of -1 arrives as 4294967295 and fails here too.
    if (x >= img.width || y >= img.height) {
        std::cerr << "pixel outside the image\n";
        return 1;
    }
    uint32_t v = pixel_at(img, x, y);
    std::cout << channel(v, img.masks[0]) << ' ' << channel(v, img.masks[1]) << ' '
              << channel(v, img.masks[2]) << '\n';
    return 0;
}

// Both corners belong to the area, and the part outside the image is left out. An area wholly
// outside prints 0 and still succeeds.
int count_colours(const xwd_image &img, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    std::set<uint32_t> seen;
    for (uint32_t y = y0; y <= y1 && y < img.height; y++) {
        for (uint32_t x = x0; x <= x1 && x < img.width; x++) {
            // Bits outside the three masks are dropped, so two pixels that differ only in their
            // unused byte count as one colour.
            seen.insert(pixel_at(img, x, y) & (img.masks[0] | img.masks[1] | img.masks[2]));
        }
    }
    std::cout << seen.size() << '\n';
    return 0;
}

int print_index(const char *path, int x, int y) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // At a depth of 8 getpixel returns the palette index itself rather than a packed colour.
    set_color_depth(8);
    PALETTE pal;
    BITMAP *b = load_bmp(path, pal);
    if (!b || x < 0 || y < 0 || x >= b->w || y >= b->h) {
        std::cerr << "cannot read pixel of " << path << '\n';
        return 1;
    }
    std::cout << getpixel(b, x, y) << '\n';
    return 0;
}

int print_palette(const char *path, int index) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(8);
    PALETTE pal;
    std::string name = path;
    // The ending is compared exactly, so a name in .DAT is read as a BMP file.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) {
        DATAFILE *d = load_datafile(path);
        if (!d) {
            std::cerr << "cannot load " << path << '\n';
            return 1;
        }
        memcpy(pal, d[11].dat, sizeof(PALETTE));
    } else {
        BITMAP *b = load_bmp(path, pal);
        if (!b) {
            std::cerr << "cannot load " << path << '\n';
            return 1;
        }
    }
    if (index < 0 || index > 255) {
        return 1;
    }
    // Allegro keeps palette parts as 0..63; the table widens them to 0..255, so 63 prints as 255.
    std::cout << _rgb_scale_6[pal[index].r] << ' ' << _rgb_scale_6[pal[index].g] << ' '
              << _rgb_scale_6[pal[index].b] << '\n';
    return 0;
}

} // namespace

// Exits with 0 after printing an answer, 1 when the file, pixel or index cannot be used, and 2 for
// a wrong command line. argc counts the program and the command, so "pixel" with its three
// arguments needs 5.
int main(int argc, char **argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "palette" && argc == 4) {
        return print_palette(argv[2], atoi(argv[3]));
    }
    if (cmd == "index" && argc == 5) {
        return print_index(argv[2], atoi(argv[3]), atoi(argv[4]));
    }
    xwd_image img;
    if ((cmd == "pixel" && argc == 5) || (cmd == "colours" && argc == 7)) {
        if (!read_xwd(argv[2], &img)) {
            std::cerr << "cannot read window dump " << argv[2] << '\n';
            return 1;
        }
        if (cmd == "pixel") {
            return print_pixel(img, uint32_t(atoi(argv[3])), uint32_t(atoi(argv[4])));
        }
        return count_colours(img, uint32_t(atoi(argv[3])), uint32_t(atoi(argv[4])),
                             uint32_t(atoi(argv[5])), uint32_t(atoi(argv[6])));
    }
    std::cerr << "usage: shotcheck pixel|colours|palette ...\n";
    return 2;
}
// Allegro needs this macro after main on platforms where it supplies the real entry point.
END_OF_MAIN()
