// Linked lists and two-sided cell queues of the tank game: dirty
// rectangles, running explosions, and the mine and flood queues with the
// marks of the cells that wait in them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world.h"

struct dirty_node {
    int32_t x, y;          // top-left corner in window pixels
    int32_t height, width; // size
    dirty_node *next;
};

struct dirty_list {
    dirty_node *head; // oldest rectangle
    dirty_node *tail; // newest rectangle
};

struct boom_node {
    uint8_t x, y;  // grid cell of the explosion
    uint8_t frame; // animation frame 0 .. 49
    boom_node *next;
};

struct boom_list {
    boom_node *head;
    boom_node *tail;
};

struct cell_node {
    uint8_t x, y; // grid cell
    cell_node *next;
};

// Cells served in the running tick (active) and cells queued for the next
// tick (pending).
struct cell_queue {
    cell_node *active_head;
    cell_node *active_tail;
    cell_node *pending_head;
    cell_node *pending_tail;
};

extern dirty_list dirty;
extern boom_list explodes;
extern cell_queue mines;
extern cell_queue water;

// Allocates a list node of size bytes; when none can be had, prints one line
// naming what failed on stderr and exits with status 1.
void *alloc_node(size_t size, const char *what);

void add_dirty_rect(int32_t x, int32_t y, int32_t width, int32_t height);
void destroy_dirty();
void draw_screen();

void add_explosion(int x, int y);
void destroy_explodes();

void add_mine(int x, int y);
void destroy_mines();
void add_water(int x, int y);
void destroy_water();

// Moves a queue's pending side onto its active side at the start of a tick;
// false when nothing was pending (the tick then does nothing).
bool queue_begin_tick(cell_queue *q);
// Unlinks and frees the first active node; false when the active side is empty.
bool queue_take(cell_queue *q, uint8_t *x, uint8_t *y);

// Marks of the cells that wait in a queue, so no cell waits twice.
constexpr uint8_t WAIT_MINE = 0x01;
constexpr uint8_t WAIT_WATER = 0x02;
extern uint8_t cell_waiting[MAP_SIZE][MAP_SIZE];

// Queue a cell of the grid on mines (water) unless it already waits there.
void queue_mine(int x, int y);
void queue_water(int x, int y);
// Forgets every waiting mark, for queues that were emptied wholesale.
void clear_waiting();
