// A small world for the enemy-kind tests: the player world plus a random table
// whose draws a test can choose, stand-in player shots and a bare update pass.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "tests/support/player_fixture.h"
#include "world/pool.h"

class KindWorld : public PlayerWorld {
public:
    // Score items on. Every draw gives `fill` unless set; random_below(n) then
    // gives fill % n.
    explicit KindWorld(int32_t width = 60, int32_t height = 30, int32_t fill = 1);
    ~KindWorld();

    // The value the k-th draw from now (0 = the next) reads.
    void set_draw(int32_t k, int32_t value);
    // Draws made since the world was made.
    int32_t draws() const;

    // A player attack box that neither moves nor ends.
    GameObject* shot(int32_t x, int32_t y, int32_t w, int32_t h);
    // One update pass with fresh sound requests, no draw.
    void update();
    void updates(int n);
    // The player as find_player sees it, without its own behaviour or harm.
    ActorBody* bare_player(int32_t x, int32_t y);

    static int count(int32_t kind);
    static GameObject* only(int32_t kind);
    static bool sound_requested(int32_t number, int32_t mode);
    // Drop points of the dropped score gems now alive, oldest first.
    static std::vector<std::pair<int32_t, int32_t>> gem_drops();

private:
    std::vector<int32_t> table_;
    int32_t start_cursor_ = 0;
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

private:
    struct Device;
    Device* device_;
};
