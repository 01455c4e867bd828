// Helpers for the tests of the object kinds: a random table that gives one
// chosen value, player attack boxes placed by hand, record counts and a log
// of the sprites drawn.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/types.h"
#include "world/pool.h"

class TestDevice;

// While it lives every random_below(n) gives value % n; the cursor starts at 0.
class FixedRandom {
public:
    explicit FixedRandom(int32_t value);
    ~FixedRandom();
    FixedRandom(const FixedRandom&) = delete;
    FixedRandom& operator=(const FixedRandom&) = delete;
    void set(int32_t value);

private:
    std::vector<int32_t> table_;
    const int32_t* previous_table_;
    int32_t previous_cursor_;
};

// A player attack box that stays where it is put (it neither updates nor draws).
GameObject* place_player_shot(int32_t x, int32_t y, int32_t w, int32_t h);
// Records of the kind in the active list, ended or not.
int count_kind(int32_t kind);
// The first record of the kind, or null.
GameObject* first_of_kind(int32_t kind);

struct DrawnSprite {
    RECT dest;
    RECT src;
    uint32_t colour;
};

// Logs every quad drawn on a headless device while it lives.
class SpriteLog {
public:
    SpriteLog();
    ~SpriteLog();
    SpriteLog(const SpriteLog&) = delete;
    SpriteLog& operator=(const SpriteLog&) = delete;
    // The quads drawn since the last call.
    std::vector<DrawnSprite> take();

private:
    std::unique_ptr<TestDevice> device_;
};
