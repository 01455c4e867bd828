/*
 * Runs an enemy made of three segments that share one pivot, one angle and one hit-point pool in
 * their body. Each update moves the segments in array order through update pointers that hold
 * their present role: swinging end, follower or pivot. When the swinging end comes down on solid
 * tiles, the two ends trade roles, or the swing reverses if a wall is in the way. Drawing shifts
 * the stored positions by the scroll, so the next update starts from shifted values.
 */
#include "kinds/pillar.h"

#include "kinds/enemy.h"
#include "kinds/gems.h"
#include "platform/app.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/map.h"

namespace {

constexpr RECT BLOCK_IMAGE = {594, 294, 654, 354};
constexpr int32_t BLOCK = 128;
constexpr int32_t SWING_RADIUS = 256;
constexpr int32_t FOLLOW_RADIUS = 128;
// The pivot lies this far above the spawn cell, so that the pivot segment's
// box ends at the cell's bottom edge.
constexpr int32_t SPAWN_RAISE = 224;
// Breakable blocks, ice and every solid tile stop the pillar; sinking tiles do not.
constexpr int32_t FIRST_SOLID_TILE = TILE_BREAKABLE;

int is_solid_at(int32_t x, int32_t y) {
    // The checked lookup: past the map's edges it answers empty instead of
    // reading a cell of the neighbouring row.
    const int32_t code = static_cast<int8_t>(get_layer_byte(x, y, g_tile_layer));
    return code >= FIRST_SOLID_TILE;
}

// Cells a span of `length` pixels from `start` touches: one more when it is off the grid.
int32_t cells_across(int32_t length, int on_grid) { return length / 32 + (on_grid ? 0 : 1); }

// Returns result at the first solid cell down the column. With h 256 and y 10 px past a grid line
// there are nine probes, and the last, at 266, lies in the same cell as the box's bottom pixel at
// 265.
uint32_t probe_wall_column(int32_t column_x, int32_t y, int32_t h, uint32_t result) {
    const int32_t rows = cells_across(h, is_y_on_grid(y));
    for (int32_t i = 0; i < rows; ++i)
        if (is_solid_at(column_x, y + 32 * i)) return result;
    return 0;
}

}   // namespace

void spawn_tumbling_pillar(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y - SPAWN_RAISE, code, cell, pillar_init);
}

int pillar_init(GameObject* record, int32_t x, int32_t y) {
    const ActorBody* player = find_player();
    if (!player) return 0;
    record->draw_layer = 4;
    record->update = pillar_update;
    record->draw = pillar_draw;
    PillarBody* body = object_body<PillarBody>(record);
    // Pivot and angle have to be set before the segments, because pillar_segment_init places each
    // segment from them.
    body->hit = 0;
    body->pivot_x = x;
    body->pivot_y = y;
    body->hp = PILLAR_HP;
    // The pillar falls toward the player: from 310 in steps of -2 through 270 (upright) to 180 on
    // the left, or from 270 in steps of 2 to 360 on the right.
    if (player->x < x) {
        body->step = -2;
        body->angle = 310;
    } else {
        body->step = 2;
        body->angle = 270;
    }
    PillarSegment* s = body->segments;
    pillar_segment_init(&s[0], &s[2], body, BLOCK, 2 * BLOCK, SWING_RADIUS, pillar_segment_swing);
    pillar_segment_init(&s[1], nullptr, body, BLOCK, BLOCK, FOLLOW_RADIUS, pillar_segment_follow);
    pillar_segment_init(&s[2], &s[0], body, BLOCK, 2 * BLOCK, 0, pillar_segment_pivot);
    for (const PillarSegment& seg : body->segments)
        if (!is_off_screen(seg.x, seg.y, seg.w, seg.h)) return 0;
    return 1;
}

void pillar_segment_init(PillarSegment* segment, PillarSegment* linked_end, PillarBody* owner, int32_t w, int32_t h,
                         int32_t radius, PillarSegmentFn update) {
    segment->linked_end = linked_end;
    segment->owner = owner;
    segment->w = w;
    segment->h = h;
    segment->radius = radius;
    segment->update = update;
    segment->draw = pillar_segment_draw;
    pillar_segment_place(segment);
    segment->old_x = segment->x;
    segment->old_y = segment->y;
}

void pillar_update(GameObject* record) {
    PillarBody* body = object_body<PillarBody>(record);
    // Cleared before the segments run, since pillar_segment_collide sets it; a hit on one segment
    // tints all three in the next draw.
    body->hit = 0;
    // In record order: a tumble by segment 0 already moves 1 and 2 in this update.
    for (PillarSegment& s : body->segments) {
        s.old_x = s.x;
        s.old_y = s.y;
        s.update(&s);
    }
    bool in_area = false;
    for (const PillarSegment& s : body->segments)
        if (rect_in_active_area(s.x, s.y, s.w, s.h)) in_area = true;
    if (!in_area) record->active = 0;
    if (body->hp <= 0) {
        record->active = 0;
        pillar_shatter(body);
    }
}

void pillar_segment_place(PillarSegment* segment) {
    const PillarBody* body = segment->owner;
    polar_offset(&segment->x, &segment->y, body->pivot_x, body->pivot_y, body->angle, segment->radius);
}

void pillar_segment_swing(PillarSegment* segment) {
    PillarBody* body = segment->owner;
    body->angle += body->step;
    if (body->angle > 360) body->angle -= 360;
    if (body->angle < 0) body->angle += 360;
    pillar_segment_place(segment);
    uint32_t landed = 0;
    // Only a falling end can land. The old position was taken at the start of this update, so the
    // scroll added by the last draw does not count as movement.
    if (segment->y > segment->old_y) landed = pillar_probe_floor(segment->x, &segment->y, segment->w, segment->h);
    if (landed != 0) {
        request_sound(SOUND_PILLAR_LAND, SOUND_MODE_RESTART);
        uint32_t wall;
        if (segment->x > segment->old_x)
            wall = pillar_probe_right_wall(segment->x, segment->y, segment->w, segment->h);
        else if (segment->x < segment->old_x)
            wall = pillar_probe_left_wall(segment->x, segment->y, segment->w, segment->h);
        else
            wall = pillar_probe_none(segment->x, segment->y, segment->w, segment->h);
        if (wall != 0) {
            // Swing back up; the snapped end is re-placed by the next step.
            body->step = -body->step;
            return;
        }
        // The landed end becomes the pivot and the other end starts to swing. Seen from the new
        // pivot the pillar points the opposite way, hence the half turn below: landing at 178
        // gives -2, and the next step of -2 makes -4, wrapped to 356. If segment 0 lands, segment
        // 2 takes that step in this same update; if segment 2 lands, segment 0 takes it in the
        // next.
        segment->update = pillar_segment_pivot;
        segment->radius = 0;
        body->pivot_x = segment->x;
        body->pivot_y = segment->y;
        segment->linked_end->update = pillar_segment_swing;
        segment->linked_end->radius = SWING_RADIUS;
        // The next swing step brings a negative angle back into range.
        body->angle -= 180;
    }
    pillar_segment_collide(segment);
}

// The radius of 128 still finds the middle after a handover, because the pivot and the angle have
// both changed ends.
void pillar_segment_follow(PillarSegment* segment) {
    pillar_segment_place(segment);
    pillar_segment_collide(segment);
}

void pillar_segment_pivot(PillarSegment* segment) {
    segment->owner->pivot_x = segment->x;
    segment->owner->pivot_y = segment->y;
    pillar_segment_collide(segment);
}

void pillar_segment_collide(PillarSegment* segment) {
    enemy_hurt_player(segment->x, segment->y, segment->w, segment->h);
    if (hit_by_player_shots(segment->x, segment->y, segment->w, segment->h, &segment->owner->hp))
        segment->owner->hit = 1;
}

// Probes the box's bottom pixel row and, at the first solid cell, snaps the caller's y through the
// pointer. Off the grid, a 128 px box touches five columns instead of four.
uint32_t pillar_probe_floor(int32_t x, int32_t* y, int32_t w, int32_t h) {
    const int32_t columns = cells_across(w, is_x_on_grid(x));
    for (int32_t i = 0; i < columns; ++i) {
        if (is_solid_at(x + 32 * i, *y + h - 1)) {
            snap_y_up(y);
            return PROBE_STOP | PROBE_LANDED;
        }
    }
    return 0;
}

uint32_t pillar_probe_right_wall(int32_t x, int32_t y, int32_t w, int32_t h) {
    return probe_wall_column(x + w - 1, y, h, PROBE_WALL | PROBE_RIGHT);
}

uint32_t pillar_probe_left_wall(int32_t x, int32_t y, int32_t, int32_t h) {
    return probe_wall_column(x, y, h, PROBE_WALL | PROBE_LEFT);
}

uint32_t pillar_probe_none(int32_t, int32_t, int32_t, int32_t) { return 0; }

// Bursts five 128 px blocks, two for each tall end and one for the middle. The gem drops come to
// seven: one extra at segment 0 and two per segment.
void pillar_shatter(PillarBody* body) {
    for (const PillarSegment& s : body->segments) {
        pillar_block_burst(s.x, s.y, s.w);
        if (s.h == 2 * BLOCK) pillar_block_burst(s.x, s.y + BLOCK, s.w);
    }
    score_gem_drop_three(body->segments[0].x - 64, body->segments[0].y - 64);
    for (const PillarSegment& s : body->segments) {
        score_gem_drop_three(s.x - 64, s.y - 64);
        score_gem_drop_three(s.x - 64, s.y + 64);
    }
    request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
}

// Sets off eight explosions on a ring of radius 64. For w 128, c is 32 and the ring's centre lies
// at x + 31, y + 31.
void pillar_block_burst(int32_t x, int32_t y, int32_t w) {
    const int32_t c = w / 2 - 32;
    const int32_t cx = x + c - 1;
    const int32_t cy = y + c - 1;
    for (int32_t i = 0; i < 8; ++i) {
        int32_t ex, ey;
        polar_offset(&ex, &ey, cx, cy, 45 * i, 64);
        explode_silent(ex, ey);
    }
}

// The pivot has to shift along with the segments, or the next swing would be placed about its
// position before the scroll. The middle goes first so that the ends are painted over it.
void pillar_draw(GameObject* record) {
    PillarBody* body = object_body<PillarBody>(record);
    shift_point_by_scroll(&body->pivot_x, &body->pivot_y);
    pillar_segment_draw(&body->segments[1]);
    pillar_segment_draw(&body->segments[0]);
    pillar_segment_draw(&body->segments[2]);
}

// Changes the stored position, so it has to run just once per draw.
void pillar_segment_draw(PillarSegment* segment) {
    shift_point_by_scroll(&segment->x, &segment->y);
    for (int32_t k = 0; k < segment->h / BLOCK; ++k)
        pillar_block_draw(segment->x, segment->y + BLOCK * k, segment->x + segment->w, segment->y + BLOCK * k + BLOCK,
                          segment->owner->hit);
}

void pillar_block_draw(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t hit) {
    // The image overhangs the box by 9 px at the sides and 12 px at the top.
    const RECT dest = {left - 9, top - 12, right + 9, bottom};
    draw_sprite(&dest, &BLOCK_IMAGE, hit ? 0xFFFF0000u : 0xFFFFFFFFu, nullptr);
}
