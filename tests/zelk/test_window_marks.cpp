// Test that a bevel marks every pixel it draws, so all of it reaches the screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "lists.h"
#include "pictures.h"
#include "test_view_sheet.h"
#include "window.h"

namespace {

constexpr int LITE = 0xF1, NORM = 0xF2, DARK = 0xF3;

// The smallest rectangle holding every pixel of buffer that is not NORM;
// empty (w, h 0) when there is none.
struct box {
    int x, y, w, h;
};

box drawn_box() {
    int x0 = WINDOW_W, y0 = WINDOW_H, x1 = -1, y1 = -1;
    for (int y = 0; y < WINDOW_H; y++) {
        for (int x = 0; x < WINDOW_W; x++) {
            if (getpixel(buffer, x, y) != NORM) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? box{0, 0, 0, 0} : box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(BevelMarks, TheMarkedRectangleIsExactlyWhatTheBevelDrew) {
    start_drawing();
    lite_bevel = LITE;
    norm_bevel = NORM;
    dark_bevel = DARK;
    // A button raised and sunken, and the four panels of the window.
    const struct {
        int x, y, w, h;
        unsigned char sunken;
    } bevels[] = {{20, 16, 46, 42, 0},   {20, 116, 46, 42, 1},  {20, 271, 471, 34, 1},
                  {79, 16, 242, 242, 1}, {334, 16, 89, 242, 1}, {437, 16, 54, 242, 1}};
    for (const auto &b : bevels) {
        SCOPED_TRACE(testing::Message() << b.x << ", " << b.y << ", " << b.w << ", " << b.h);
        clear_to_color(buffer, NORM);
        destroy_dirty();
        draw_bevel(b.x, b.y, b.w, b.h, b.sunken);
        box drawn = drawn_box();
        // Outer corners (x - 4, y - 4) and (x + w + 4, y + h + 4), both drawn.
        EXPECT_EQ(drawn.x, b.x - 4);
        EXPECT_EQ(drawn.y, b.y - 4);
        EXPECT_EQ(drawn.w, b.w + 9);
        EXPECT_EQ(drawn.h, b.h + 9);
        ASSERT_NE(dirty.head, nullptr);
        ASSERT_EQ(dirty.head, dirty.tail) << "one rectangle";
        EXPECT_EQ(dirty.head->x, drawn.x);
        EXPECT_EQ(dirty.head->y, drawn.y);
        EXPECT_EQ(dirty.head->width, drawn.w);
        EXPECT_EQ(dirty.head->height, drawn.h);
    }
    destroy_dirty();
}

} // namespace
