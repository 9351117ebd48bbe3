// Linked lists and two-sided cell queues of the tank game, and the copy of
// the dirty rectangles to the screen.
#include "lists.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pictures.h"
#include "world.h"

dirty_list dirty = {nullptr, nullptr};
boom_list explodes = {nullptr, nullptr};
cell_queue mines = {nullptr, nullptr, nullptr, nullptr};
cell_queue water = {nullptr, nullptr, nullptr, nullptr};
uint8_t cell_waiting[MAP_SIZE][MAP_SIZE];

// Frees a chain of nodes from the given one along next.
template <typename Node> static void free_chain(Node *node) {
    while (node != nullptr) {
        Node *next = node->next;
        free(node);
        node = next;
    }
}

void *alloc_node(size_t size, const char *what) {
    void *node = malloc(size);
    if (node == nullptr) {
        fprintf(stderr, "Out of memory for a node of the %s\n", what);
        exit(1);
    }
    return node;
}

void add_dirty_rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    dirty_node *node =
        static_cast<dirty_node *>(alloc_node(sizeof(dirty_node), "dirty rectangle list"));
    node->x = x;
    node->y = y;
    node->height = height;
    node->width = width;
    node->next = nullptr;
    if (dirty.tail == nullptr) {
        dirty.head = node;
    } else {
        dirty.tail->next = node;
    }
    dirty.tail = node;
}

void destroy_dirty() {
    free_chain(dirty.head);
    dirty.head = nullptr;
    dirty.tail = nullptr;
}

// Copies each dirty rectangle, oldest first, from buffer to the same place
// on screen and empties the list; the library clips each copy.
void draw_screen() {
    dirty_node *node = dirty.head;
    acquire_screen();
    while (node != nullptr) {
        blit(buffer, screen, node->x, node->y, node->x, node->y, node->width, node->height);
        dirty_node *next = node->next;
        free(node);
        node = next;
    }
    dirty.head = nullptr;
    dirty.tail = nullptr;
    release_screen();
}

void add_explosion(int x, int y) {
    boom_node *node = static_cast<boom_node *>(alloc_node(sizeof(boom_node), "explosion list"));
    node->x = uint8_t(x);
    node->y = uint8_t(y);
    node->frame = 0;
    node->next = nullptr;
    if (explodes.head == nullptr) {
        explodes.head = node;
    } else {
        explodes.tail->next = node;
    }
    explodes.tail = node;
}

void destroy_explodes() {
    free_chain(explodes.head);
    explodes.head = nullptr;
    explodes.tail = nullptr;
}

// Appends a cell to the pending side of a queue: it is served next tick.
static void queue_add(cell_queue *q, int x, int y, const char *what) {
    cell_node *node = static_cast<cell_node *>(alloc_node(sizeof(cell_node), what));
    node->x = uint8_t(x);
    node->y = uint8_t(y);
    node->next = nullptr;
    if (q->pending_head == nullptr) {
        q->pending_head = node;
    } else {
        q->pending_tail->next = node;
    }
    q->pending_tail = node;
}

// Joins the pending side onto the active side.
static void queue_join(cell_queue *q) {
    if (q->active_head != nullptr) {
        q->active_tail->next = q->pending_head;
    } else {
        q->active_head = q->pending_head;
    }
}

// Frees both sides of a queue and leaves it empty.
static void queue_destroy(cell_queue *q) {
    queue_join(q);
    free_chain(q->active_head);
    *q = cell_queue{nullptr, nullptr, nullptr, nullptr};
}

void add_mine(int x, int y) {
    queue_add(&mines, x, y, "mine queue");
}

void destroy_mines() {
    queue_destroy(&mines);
}

void add_water(int x, int y) {
    queue_add(&water, x, y, "water queue");
}

void destroy_water() {
    queue_destroy(&water);
}

bool queue_begin_tick(cell_queue *q) {
    if (q->pending_head == nullptr) {
        return false;
    }
    queue_join(q);
    q->active_tail = q->pending_tail;
    q->pending_head = nullptr;
    q->pending_tail = nullptr;
    return true;
}

bool queue_take(cell_queue *q, uint8_t *x, uint8_t *y) {
    cell_node *node = q->active_head;
    if (node == nullptr) {
        return false;
    }
    *x = node->x;
    *y = node->y;
    q->active_head = node->next;
    free(node);
    return true;
}

void queue_mine(int x, int y) {
    if (in_grid(x, y) && !(cell_waiting[x][y] & WAIT_MINE)) {
        cell_waiting[x][y] |= WAIT_MINE;
        add_mine(x, y);
    }
}

void queue_water(int x, int y) {
    if (in_grid(x, y) && !(cell_waiting[x][y] & WAIT_WATER)) {
        cell_waiting[x][y] |= WAIT_WATER;
        add_water(x, y);
    }
}

void clear_waiting() {
    memset(cell_waiting, 0, sizeof cell_waiting);
}
