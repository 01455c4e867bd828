// Helpers for the tests of the object kinds: a random table whose draws a test
// chooses, a world for the enemy kinds on top of the player world, and a log of
// the quads drawn.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "tests/support/player_fixture.h"
#include "world/pool.h"

class TestDevice;

// While it lives the game draws from this table, cursor starting at 0; every
// draw gives `fill` unless set otherwise, so random_below(n) gives fill % n.
// The previous table and cursor come back when it goes.
class RandomTable {
public:
    explicit RandomTable(int32_t fill = 1);
    ~RandomTable();
    RandomTable(const RandomTable&) = delete;
    RandomTable& operator=(const RandomTable&) = delete;

    // Every draw from now on gives `value`.
    void set(int32_t value);
    // The value the k-th draw from now (0 = the next) reads.
    void set_draw(int32_t k, int32_t value);
    // The values of the next draws, in order.
    void queue(std::initializer_list<int32_t> values);

private:
    std::vector<int32_t> table_;
    const int32_t* previous_table_;
    int32_t previous_cursor_;
};

// Draws taken since the cursor stood at `from` (no wrap in a test's span).
int32_t draws_since(int32_t from);
bool sound_requested(int32_t number, int32_t mode);
// Drop points of the dropped score gems now alive, oldest first.
std::vector<std::pair<int32_t, int32_t>> gem_drops();

class KindWorld : public PlayerWorld {
public:
    // Score items on; every draw gives `fill` unless set.
    explicit KindWorld(int32_t width = 60, int32_t height = 30, int32_t fill = 1);
    ~KindWorld();

    void set_draw(int32_t k, int32_t value) { random_.set_draw(k, value); }
    void queue_random(std::initializer_list<int32_t> values) { random_.queue(values); }
    // Draws made since the world was made.
    int32_t draws() const { return draws_since(0); }

    // One update pass with fresh sound requests, no draw.
    void update();
    void updates(int n);
    // The player as find_player sees it, without its own behaviour or harm.
    ActorBody* bare_player(int32_t x, int32_t y);

private:
    RandomTable random_;
};

struct DrawnSprite {
    RECT dest;
    RECT src;
    uint32_t colour;
};

// A headless render device that logs every quad while it lives.
class DrawLog {
public:
    DrawLog();
    ~DrawLog();
    DrawLog(const DrawLog&) = delete;
    DrawLog& operator=(const DrawLog&) = delete;
    // The colour of each quad the record's draw makes, in order.
    std::vector<uint32_t> colours(GameObject* record);
    // The quads drawn since the last call.
    std::vector<DrawnSprite> take();

private:
    std::unique_ptr<TestDevice> device_;
};
