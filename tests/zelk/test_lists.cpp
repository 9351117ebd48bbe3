// Tests of the dirty-rectangle list, the explosion list and the cell queues.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lists.h"
#include "test_view_sheet.h"

// A request for more than the allocator can give must come back empty in
// the sanitizer build too, so the game's own failure path is what runs.
extern "C" const char *__asan_default_options() {
    // The sanitizer runtime finds this hook by its exact name, hence the C linkage. A build
    // without the sanitizer has nothing that calls it.
    return "allocator_may_return_null=1";
}

namespace {

// The lists, the back buffer and the screen are globals that outlive a test, so each test starts
// by emptying and repainting them. Otherwise nodes left by one test would show up in the next
// one's head, tail and count checks.
class Lists : public ::testing::Test {
  protected:
    void SetUp() override {
        start_drawing();
        destroy_dirty();
        destroy_explodes();
        destroy_mines();
        destroy_water();
        // The two bitmaps get different colours so that a screen pixel tells its own story: 5 was
        // copied from the back buffer, 0 was left alone.
        clear_to_color(buffer, 5);
        clear_to_color(screen, 0);
    }
};

// Counts by following next from the head and does not consult the tail, so tests check the tail
// pointer separately.
int dirty_count() {
    int n = 0;
    for (dirty_node *d = dirty.head; d != nullptr; d = d->next) {
        n++;
    }
    return n;
}

TEST_F(Lists, AddDirtyRectAppendsAtTheTail) {
    add_dirty_rect(10, 20, 30, 40);
    add_dirty_rect(1, 2, 3, 4);
    ASSERT_EQ(dirty_count(), 2);
    const dirty_node *first = dirty.head;
    EXPECT_EQ(first->x, 10);
    EXPECT_EQ(first->y, 20);
    EXPECT_EQ(first->width, 30);
    EXPECT_EQ(first->height, 40);
    EXPECT_EQ(first->next, dirty.tail);
    EXPECT_EQ(dirty.tail->x, 1);
    EXPECT_EQ(dirty.tail->next, nullptr);
}

TEST_F(Lists, DrawScreenCopiesExactlyTheMarkedArea) {
    add_dirty_rect(10, 20, 30, 40);
    draw_screen();
    EXPECT_TRUE(area_is(screen, 10, 20, 30, 40, 5));
    // The rectangle covers columns 10 to 39 and rows 20 to 59. These four points lie one pixel
    // outside its left, right, top and bottom edges, so a copy that is one too wide or too high is
    // caught.
    EXPECT_EQ(getpixel(screen, 9, 20), 0);
    EXPECT_EQ(getpixel(screen, 40, 20), 0);
    EXPECT_EQ(getpixel(screen, 10, 19), 0);
    EXPECT_EQ(getpixel(screen, 10, 60), 0);
    EXPECT_EQ(dirty.head, nullptr);
    EXPECT_EQ(dirty.tail, nullptr);
}

TEST_F(Lists, DrawScreenWithNothingMarkedCopiesNothing) {
    draw_screen();
    EXPECT_TRUE(area_is(screen, 0, 0, WINDOW_W, WINDOW_H, 0));
    EXPECT_EQ(dirty.head, nullptr);
    add_dirty_rect(0, 0, 4, 4);
    draw_screen();
    // Wiping the screen makes a second copy visible: a rectangle still in the list would turn (0,
    // 0) back to 5.
    clear_to_color(screen, 0);
    draw_screen(); // the list was emptied by the first copy
    EXPECT_EQ(getpixel(screen, 0, 0), 0);
}

TEST_F(Lists, OverlappingAndOversizedRectanglesAreEachCopiedAndClipped) {
    add_dirty_rect(100, 100, 20, 20);
    add_dirty_rect(110, 110, 20, 20);
    // Spans -10 to 9 on both axes, so only the 10 by 10 corner at the origin can appear on the
    // screen.
    add_dirty_rect(-10, -10, 20, 20);
    add_dirty_rect(500, 300, 100, 100);
    // An empty rectangle paints nothing, yet its node must still leave the list with the others.
    add_dirty_rect(50, 50, 0, 0);
    draw_screen();
    EXPECT_TRUE(area_is(screen, 100, 100, 20, 20, 5));
    EXPECT_TRUE(area_is(screen, 110, 110, 20, 20, 5));
    EXPECT_TRUE(area_is(screen, 0, 0, 10, 10, 5));
    EXPECT_TRUE(area_is(screen, 500, 300, 15, 20, 5));
    EXPECT_EQ(getpixel(screen, 50, 50), 0);
    EXPECT_EQ(dirty_count(), 0);
}

TEST_F(Lists, DestroyDirtyEmptiesTheList) {
    add_dirty_rect(1, 1, 1, 1);
    add_dirty_rect(2, 2, 2, 2);
    destroy_dirty();
    EXPECT_EQ(dirty.head, nullptr);
    EXPECT_EQ(dirty.tail, nullptr);
    draw_screen();
    EXPECT_EQ(getpixel(screen, 1, 1), 0);
}

TEST_F(Lists, AddExplosionAppendsFrameZeroWithByteCoordinates) {
    add_explosion(3, 4);
    // Coordinates are kept modulo 256, so -1 becomes 255 and 256 becomes 0.
    add_explosion(-1, 256);
    ASSERT_NE(explodes.head, nullptr);
    EXPECT_EQ(explodes.head->x, 3);
    EXPECT_EQ(explodes.head->y, 4);
    EXPECT_EQ(explodes.head->frame, 0);
    boom_node *second = explodes.head->next;
    ASSERT_EQ(second, explodes.tail);
    EXPECT_EQ(second->x, 255);
    EXPECT_EQ(second->y, 0);
    EXPECT_EQ(second->next, nullptr);
}

TEST_F(Lists, AfterDestroyExplodesANewExplosionIsHeadAndTail) {
    add_explosion(1, 1);
    add_explosion(2, 2);
    destroy_explodes();
    EXPECT_EQ(explodes.head, nullptr);
    EXPECT_EQ(explodes.tail, nullptr);
    // Appending after a destroy would go through a stale tail if only the head had been reset.
    add_explosion(9, 9);
    EXPECT_EQ(explodes.head, explodes.tail);
    EXPECT_EQ(explodes.head->x, 9);
}

// The mine and the flood queue behave alike.
struct queue_kind {
    const char *name;
    cell_queue *q;
    void (*add)(int, int);
    void (*destroy)();
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter in
// failure messages by name.
void PrintTo(const queue_kind &k, std::ostream *os) {
    *os << k.name;
}

// Deriving from Lists brings in its SetUp, so both queues are empty before each parameterised
// test.
class Queue : public Lists, public ::testing::WithParamInterface<queue_kind> {};

// Serves the active side to its end, as a tick does.
std::vector<std::pair<int, int>> serve(cell_queue *q) {
    std::vector<std::pair<int, int>> cells;
    uint8_t x, y;
    // The loop ends when the active side runs out. Cells added meanwhile go to the pending side
    // and do not prolong it.
    while (queue_take(q, &x, &y)) {
        cells.push_back({x, y});
    }
    return cells;
}

using cells = std::vector<std::pair<int, int>>;

TEST_P(Queue, StoresCoordinatesAsUnsignedBytes) {
    GetParam().add(-1, 5);
    GetParam().add(256, 300);
    ASSERT_TRUE(queue_begin_tick(GetParam().q));
    // As unsigned bytes, -1 is stored as 255, 256 as 0 and 300 as 300 - 256 = 44.
    EXPECT_EQ(serve(GetParam().q), (cells{{255, 5}, {0, 44}}));
}

TEST_P(Queue, ATickWithNothingPendingChangesNothing) {
    cell_queue *q = GetParam().q;
    cell_queue before = *q;
    EXPECT_FALSE(queue_begin_tick(q));
    EXPECT_EQ(q->active_head, before.active_head);
    EXPECT_EQ(q->pending_head, nullptr);
    uint8_t x, y;
    EXPECT_FALSE(queue_take(q, &x, &y));
}

TEST_P(Queue, CellsQueuedDuringATickWaitForTheNextTick) {
    cell_queue *q = GetParam().q;
    GetParam().add(1, 1);
    GetParam().add(2, 2);
    ASSERT_TRUE(queue_begin_tick(q));
    EXPECT_EQ(q->pending_head, nullptr);
    uint8_t x, y;
    ASSERT_TRUE(queue_take(q, &x, &y));
    EXPECT_EQ(x, 1);
    // Added while (2, 2) is still active, so the first serve must return (2, 2) alone and (3, 3)
    // must appear only after the next queue_begin_tick.
    GetParam().add(3, 3); // work done for the first cell queues another
    EXPECT_EQ(serve(q), (cells{{2, 2}}));
    EXPECT_EQ(q->active_head, nullptr);
    ASSERT_TRUE(queue_begin_tick(q));
    EXPECT_EQ(serve(q), (cells{{3, 3}}));
    EXPECT_FALSE(queue_begin_tick(q));
}

TEST_P(Queue, ACellQueuedTwiceIsServedTwice) {
    GetParam().add(7, 8);
    GetParam().add(7, 8);
    ASSERT_TRUE(queue_begin_tick(GetParam().q));
    EXPECT_EQ(serve(GetParam().q), (cells{{7, 8}, {7, 8}}));
}

TEST_P(Queue, DestroyFreesBothSidesAndAFreshPendingSideFollows) {
    cell_queue *q = GetParam().q;
    GetParam().add(1, 1);
    GetParam().add(2, 2);
    // Moves the first two cells to the active side. The next two adds fill the pending side, so
    // destroy has nodes to free on both.
    ASSERT_TRUE(queue_begin_tick(q));
    GetParam().add(3, 3);
    GetParam().add(4, 4);
    GetParam().destroy();
    EXPECT_EQ(q->active_head, nullptr);
    EXPECT_EQ(q->active_tail, nullptr);
    EXPECT_EQ(q->pending_head, nullptr);
    EXPECT_EQ(q->pending_tail, nullptr);
    GetParam().add(5, 5);
    EXPECT_EQ(q->pending_head, q->pending_tail);
    EXPECT_EQ(q->active_head, nullptr);
    ASSERT_TRUE(queue_begin_tick(q));
    EXPECT_EQ(serve(q), (cells{{5, 5}}));
}

INSTANTIATE_TEST_SUITE_P(Lists, Queue,
                         ::testing::Values(queue_kind{"mines", &mines, add_mine, destroy_mines},
                                           queue_kind{"water", &water, add_water, destroy_water}),
                         [](const ::testing::TestParamInfo<queue_kind> &info) {
                             // The returned name becomes the last part of the test's name, so it
                             // must be unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// The message is the last line on stderr (the sanitizer build warns first).
TEST(AllocNode, AFailedAllocationNamesWhatFailedAndExitsWithOne) {
    // The call ends the process, so it runs in a child whose status and stderr are checked. No
    // allocator can supply SIZE_MAX bytes, which makes the failure certain.
    EXPECT_EXIT(alloc_node(SIZE_MAX, "explosion list"), ::testing::ExitedWithCode(1),
                "(^|\n)Out of memory for a node of the explosion list\n$");
}

} // namespace
