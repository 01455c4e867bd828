// The body shared by the walking and jumping things of the world, its fall
// tables and the tile probes that stop it at solid tiles.
#pragma once
#include <cstdint>

struct ActorBody;
using ActorFn = void (*)(ActorBody* body);
using InputFn = void (*)(uint32_t* word);
using ProbeFn = uint32_t (*)(ActorBody* body);

struct ActorBody {
    int32_t alive;
    // Screen pixels; adding g_scroll_x and g_scroll_y gives the position on the tile grid.
    int32_t x, y;
    // Selects the y change of the next actor_step. Values above FALL_INDEX_MAX are clamped there,
    // but negative ones are not.
    int32_t fall_index;
    // Set to the body's own address, so a plain copy of the struct would still point to the
    // original.
    ActorBody* self;
    double vx;
    double ax;
    double vmax, vmin;
    // The probes count whole 32-pixel cells, so sizes should be multiples of 32.
    int32_t w, h;
    int32_t facing;
    int32_t hp;
    int32_t timer;
    int32_t anim_frame;
    // Direction and jump bits; actor_step clears the jump bit when it starts a jump.
    uint32_t input;
    InputFn input_fn;
    ActorFn move_fn;
    ActorFn state_fn;
    ActorFn draw_fn;
};

constexpr int32_t FALL_INDEX_JUMP = 0;
constexpr int32_t FALL_INDEX_SINKING = 9;
// The first entry of the fast part of the fall, used after landings and bumps and for new bodies.
constexpr int32_t FALL_INDEX_FALL = 11;
constexpr int32_t FALL_INDEX_MAX = 14;
constexpr int32_t FALL_TABLE_SIZE = 15;
constexpr int32_t DEBRIS_HOP_TABLE_SIZE = 14;

enum : int32_t { FACING_RIGHT = 1, FACING_LEFT = 2 };

// PROBE_WALL comes with a side, PROBE_STOP with landed or ceiling; PROBE_SINKING comes alone,
// since the body is not stopped.
enum : uint32_t {
    PROBE_WALL = 0x01,
    PROBE_STOP = 0x02,
    PROBE_RIGHT = 0x04,
    PROBE_LEFT = 0x08,
    PROBE_LANDED = 0x10,
    PROBE_CEILING = 0x20,
    PROBE_SINKING = 0x40,
    PROBE_ICE = 0x80,
    PROBE_GROUND = 0x100,
};

extern const int32_t g_fall_table[FALL_TABLE_SIZE];
extern const int32_t g_fall_table_mirrored[FALL_TABLE_SIZE];
extern const int32_t g_debris_hop_table[DEBRIS_HOP_TABLE_SIZE];
// [0] no move, [1] moving right, [2] moving left.
extern ProbeFn g_wall_probes[3];
// [0] stepping down, [1] stepping up or not at all.
extern ProbeFn g_floor_probes[2];

uint32_t probe_none(ActorBody* body);
uint32_t probe_right_wall(ActorBody* body);
uint32_t probe_left_wall(ActorBody* body);
uint32_t probe_floor(ActorBody* body);
uint32_t probe_ceiling(ActorBody* body);
uint32_t land_on_tile(ActorBody* body, int32_t code);
uint32_t bump_tile(ActorBody* body, int32_t code, int32_t cell);

int is_x_on_grid(int32_t x);
int is_y_on_grid(int32_t y);
int is_on_grid(int32_t x, int32_t y);
void snap_x_left(int32_t* x);
void snap_x_right(int32_t* x);
void snap_y_up(int32_t* y);
void snap_y_down(int32_t* y);

void init_actor_body(ActorBody* body, int32_t x, int32_t y, int32_t w, int32_t h, double speed, ActorFn state_fn,
                     ActorFn draw_fn);
// fall_table needs FALL_TABLE_SIZE entries. The result joins the flags of both probes, so one step
// can report a landing and a wall.
uint32_t actor_step(ActorBody* body, const int32_t* fall_table);
void actor_turn_around(ActorBody* body);
int is_off_screen(int32_t x, int32_t y, int32_t w, int32_t h);
int rect_in_active_area(int32_t x, int32_t y, int32_t w, int32_t h);
