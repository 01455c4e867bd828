// Orb cluster: an invisible core that drifts toward the player inside three
// pulsing rings of orbs, and now and then stops to spray a spiral of bullets.
#pragma once
#include <cstdint>
#include "world/pool.h"

constexpr int32_t ORB_CLUSTER_ORB_COUNT = 36;

struct OrbClusterBody;
using OrbClusterFn = void (*)(OrbClusterBody* body);

struct OrbClusterOrb;
using OrbClusterOrbFn = void (*)(OrbClusterOrb* orb);

struct OrbClusterOrb {
    int32_t x, y;
    int32_t w, h;
    int32_t angle;
    int32_t radius;
    int32_t radius_step;
    int32_t max_radius, min_radius;
    OrbClusterBody* owner;
    OrbClusterOrbFn update;
};

struct OrbClusterBody {
    int32_t x, y;
    int32_t w, h;
    int32_t fire_timer;
    int32_t fire_angle;
    int32_t hp;
    int32_t centre_x, centre_y;
    int32_t hit;
    double heading;
    OrbClusterFn state;
    OrbClusterOrb orbs[ORB_CLUSTER_ORB_COUNT];
};

void spawn_orb_cluster(int32_t x, int32_t y, int32_t code, int32_t cell);
int orb_cluster_init(GameObject* record, int32_t x, int32_t y);
void orb_cluster_orb_init(OrbClusterOrb* orb, int32_t angle, int32_t radius, OrbClusterBody* owner);
void orb_cluster_update(GameObject* record);
void orb_cluster_draw(GameObject* record);
void orb_cluster_recenter(OrbClusterBody* body);
void orb_cluster_drift(OrbClusterBody* body);
void orb_cluster_fire(OrbClusterBody* body);
void orb_cluster_orb_update(OrbClusterOrb* orb);
