#include "kinds/bosses/tentacles.h"

#include "kinds/bosses/ball_snake_boss.h"
#include "kinds/bosses/boss.h"
#include "kinds/bosses/mortar.h"
#include "kinds/bullets.h"
#include "kinds/flyer.h"
#include "kinds/gems.h"
#include "platform/archive.h"
#include "platform/colours.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/player.h"

namespace {

// Both images are 27 pixels square and are stretched to the 64 by 64 ball when drawn.
constexpr RECT BALL_IMAGE = {539, 456, 566, 483};
constexpr RECT BALL_IMAGE_SLAM = {512, 485, 539, 512};

struct ArmGroup {
    int32_t count, angle_step, radius;
};
// Each group closes a full circle: 20 arms by 18 degrees, 10 by 36 and 6 by 60. That makes 36
// arms, which must match the length of the body's arm array, since init fills it by walking one
// pointer through these groups.
constexpr ArmGroup ARM_GROUPS[3] = {{20, 18, 96}, {10, 36, 64}, {6, 60, 32}};

constexpr int32_t FLYER_HEADINGS[3] = {60, 180, 300};
constexpr int32_t SNAKE_HEADINGS[2] = {90, 270};

// Relies on boss_tentacles_init having stored the whole body in main.self; the pointer has the
// type ActorBody* only because the field does, so it is cast back here.
TentaclesBossBody* boss_of(ActorBody* body) { return reinterpret_cast<TentaclesBossBody*>(body->self); }
TentaclesBossBody* boss_of(TentacleSegment* segment) { return boss_of(segment->arm->owner); }

// The counter of the quakes and the timed states.
int32_t& counter(ActorBody* main) { return main->anim_frame; }

}   // namespace

void spawn_boss_tentacles(int32_t x, int32_t y, int32_t, int32_t cell) {
    spawn_object(x, y - 256, KIND_BOSS, cell, boss_tentacles_init);
}

int boss_tentacles_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = 4;
    record->update = boss_tentacles_update;
    record->draw = boss_tentacles_draw;
    TentaclesBossBody* body = object_body<TentaclesBossBody>(record);
    body->hit_flash = 0;
    // Equals what boss_tentacles_track_centre computes: half of 288 is 144, less 33 is 111. It has
    // to be set before the arms are built, because their roots and balls are placed from it.
    body->centre_x = x + 111;
    body->centre_y = y + 111;
    // The health comes in through the global, so g_boss_hp must be set before the boss is created;
    // boss_tentacles_draw writes the remaining value back.
    body->hp = g_boss_hp;
    body->death_counter = 0;
    body->dash_toggle = 0;
    body->attack_index = 0;
    body->contact_count = 0;
    init_actor_body(&body->main, x, y, 288, 288, 2.0, boss_tentacles_quake, boss_tentacles_draw_body);
    // Must precede the arm loop, since boss_tentacles_arm_init already goes through self to find
    // the centre.
    body->main.self = reinterpret_cast<ActorBody*>(body);
    counter(&body->main) = 140;
    TentacleArm* arm = body->arms;
    for (const ArmGroup& group : ARM_GROUPS)
        for (int32_t i = 0; i < group.count; ++i)
            boss_tentacles_arm_init(arm++, group.angle_step * i, group.radius, &body->main);
    return 1;
}

void boss_tentacles_arm_init(TentacleArm* arm, int32_t angle, int32_t radius, ActorBody* owner) {
    const TentaclesBossBody* boss = boss_of(owner);
    arm->angle = angle;
    arm->radius = radius;
    arm->owner = owner;
    arm->update_fn = boss_tentacles_arm_update;
    arm->draw_fn = boss_tentacles_arm_draw;
    // The tip writes each slot before a follower reads it; filled all the same.
    for (int32_t& a : arm->angle_history) a = 270;
    polar_offset(&arm->root_x, &arm->root_y, boss->centre_x, boss->centre_y, angle, radius);
    // The tip, index 0, lies farthest out at 160; the next ball is at 128, and so on inwards by
    // 32.
    for (int32_t i = 0; i < TENTACLE_SEGMENTS; ++i)
        boss_tentacles_segment_init(&arm->segments[i], i, (5 - i) * 32, arm);
}

// The balls start in a column above the centre, not around the root.
void boss_tentacles_segment_init(TentacleSegment* segment, int32_t index, int32_t radius, TentacleArm* arm) {
    const TentaclesBossBody* boss = boss_of(arm->owner);
    segment->w = 64;
    segment->h = 64;
    segment->angle = 270;
    segment->radius = radius;
    segment->step = 4;
    segment->history_pos = 0;
    // The tip gets 0 and starts at once, ball 1 waits 2 updates, ball 2 waits 4. As every ball
    // starts at history slot 0, this wait alone sets how far it trails the tip, so twice the
    // largest index must stay below TENTACLE_HISTORY.
    segment->delay = 2 * index;
    segment->arm = arm;
    segment->update_fn = index == 0 ? boss_tentacles_tip_update : boss_tentacles_follower_update;
    segment->draw_fn = boss_tentacles_segment_draw;
    polar_offset(&segment->x, &segment->y, boss->centre_x, boss->centre_y, 270, radius);
}

void boss_tentacles_update(GameObject* record) {
    TentaclesBossBody* body = object_body<TentaclesBossBody>(record);
    // Cleared before the arms run, so a hit found in this update tints the balls in the following
    // draw and the tint ends unless another hit comes.
    body->hit_flash = 0;
    body->main.state_fn(&body->main);
    for (TentacleArm& arm : body->arms) arm.update_fn(&arm);
    // Tested after the main state, so the record is dropped in the same update in which
    // boss_tentacles_dying reaches the count.
    if (body->death_counter >= BOSS_DEATH_COUNT) record->active = 0;
}

void boss_tentacles_draw(GameObject* record) {
    TentaclesBossBody* body = object_body<TentaclesBossBody>(record);
    body->main.draw_fn(&body->main);
    for (TentacleArm& arm : body->arms) arm.draw_fn(&arm);
    g_boss_hp = body->hp;
}

// Taking off 33, about half a ball, makes the stored centre the top left corner of a ball in the
// middle of the box, which is what the polar placement needs. g_boss_center_x gets the true middle
// instead.
void boss_tentacles_track_centre(ActorBody* main) {
    TentaclesBossBody* boss = boss_of(main);
    boss->centre_x = main->x + (main->w >> 1) - 33;
    boss->centre_y = main->y + (main->w >> 1) - 33;
    g_boss_center_x = main->x + main->w / 2;
}

// ---- Arms ----

void boss_tentacles_arm_update(TentacleArm* arm) {
    const TentaclesBossBody* boss = boss_of(arm->owner);
    polar_offset(&arm->root_x, &arm->root_y, boss->centre_x, boss->centre_y, arm->angle, arm->radius);
    // Array order matters: the tip is segment 0 and must write its angle before the followers read
    // the history.
    for (TentacleSegment& s : arm->segments) s.update_fn(&s);
}

void boss_tentacles_segment_combat(TentacleSegment* segment) {
    TentaclesBossBody* boss = boss_of(segment);
    // All balls pass the same health, so a shot on any of them wears down the whole boss.
    if (hit_by_player_shots(segment->x, segment->y, 64, 64, &boss->hp)) {
        boss->hit_flash = 1;
        request_sound(SOUND_ORB_HIT, SOUND_MODE_CONTINUE);
    }
    // The box that hurts the player is 44 wide and set in by 12, smaller than the 64 box that
    // catches shots, so brushing a ball's edge does no harm.
    hurt_player_on_contact(segment->x + 12, segment->y + 12, 44, 44, CONTACT_DAMAGE);
}

void boss_tentacles_tip_update(TentacleSegment* segment) {
    boss_tentacles_segment_combat(segment);
    if (segment->delay > 0) {
        segment->delay -= 1;
        return;
    }
    // Sweeps 4 degrees per update and turns back at random, on average once in 30 updates. The
    // wrap keeps the angle within 0 to 359 before it is stored: 358 + 4 = 362 becomes 2, and 2 - 4
    // = -2 becomes 358.
    segment->angle += segment->step;
    if (random_below(30) == 0) segment->step = -segment->step;
    if (segment->angle >= 360) segment->angle -= 360;
    if (segment->angle < 0) segment->angle += 360;
    boss_tentacles_segment_place(segment);
    TentacleArm* arm = segment->arm;
    arm->angle_history[segment->history_pos] = segment->angle;
    segment->history_pos += 1;
    if (segment->history_pos > TENTACLE_HISTORY - 1) segment->history_pos = 0;
    boss_tentacles_segment_check_dead(segment);
}

// Takes the tip's angle of 2i updates before.
void boss_tentacles_follower_update(TentacleSegment* segment) {
    boss_tentacles_segment_combat(segment);
    if (segment->delay > 0) {
        segment->delay -= 1;
        return;
    }
    // Ball 1 first gets here on its third update and reads slot 0, which the tip wrote on its
    // first; both then advance one slot per update, so the gap stays at 2.
    segment->angle = segment->arm->angle_history[segment->history_pos];
    boss_tentacles_segment_place(segment);
    segment->history_pos += 1;
    if (segment->history_pos > TENTACLE_HISTORY - 1) segment->history_pos = 0;
    boss_tentacles_segment_check_dead(segment);
}

// Replaces the normal update once health is gone: the ball keeps its angle and follows its root,
// but no longer takes shots or hurts the player.
void boss_tentacles_segment_hold(TentacleSegment* segment) { boss_tentacles_segment_place(segment); }

void boss_tentacles_segment_place(TentacleSegment* segment) {
    const TentacleArm* arm = segment->arm;
    polar_offset(&segment->x, &segment->y, arm->root_x, arm->root_y, segment->angle, segment->radius);
}

void boss_tentacles_segment_check_dead(TentacleSegment* segment) {
    if (boss_of(segment)->hp <= 0) segment->update_fn = boss_tentacles_segment_hold;
}

// ---- Walking and the attack schedule ----

uint32_t boss_tentacles_walk_step(ActorBody* main, const int32_t* table, ActorFn other) {
    const int32_t x = main->x, y = main->y;
    // Read before actor_step, which may change fall_index, so that the landing test sees the speed
    // of the fall itself. The index is capped to stay inside the table.
    const int32_t dy = table[main->fall_index > FALL_INDEX_MAX ? FALL_INDEX_MAX : main->fall_index];
    const uint32_t flags = actor_step(main, table);
    if (flags & PROBE_STOP) {
        if (random_below(40) == 0) main->state_fn = other;
        // Down on a floor at full falling speed.
        if (dy >= 30) {
            counter(main) = 140;
            main->state_fn = boss_tentacles_quake;
            return flags;
        }
    }
    // A throwaway health value: shots that strike the box cost the boss nothing, since only the
    // balls carry its health, but they undo this update's movement and so hold it in place.
    int32_t one = 1;
    if (hit_by_player_shots(main->x, main->y, main->w, main->h, &one)) {
        main->x = x;
        main->y = y;
    }
    if (random_below(120) == 0) request_sound(SOUND_BOSS_CRY, SOUND_MODE_CONTINUE);
    if (flags & PROBE_STOP) boss_tentacles_schedule_attack(main);
    return flags;
}

void boss_tentacles_schedule_attack(ActorBody* main) {
    static constexpr ActorFn ATTACKS[3] = {boss_tentacles_flyer_volleys, boss_tentacles_ring_burst,
                                           boss_tentacles_slam};
    TentaclesBossBody* boss = boss_of(main);
    // Counts updates spent touching floor or ceiling, not time, and keeps its value when the boss
    // swaps between them. The first 51 calls raise it to 51 and the 52nd resets it and starts an
    // attack.
    if (boss->contact_count <= 50) {
        boss->contact_count += 1;
        return;
    }
    boss->contact_count = 0;
    counter(main) = 100;
    // The index is raised after use, so it stands at 3 after the slam and is brought back to 0
    // here, giving flyers, ring burst, slam and flyers again.
    if (boss->attack_index > 2 || boss->attack_index < 0) boss->attack_index = 0;
    main->state_fn = ATTACKS[boss->attack_index];
    boss->attack_index += 1;
}

// Falls to the floor without moving sideways.
void boss_tentacles_vertical_step(ActorBody* main) {
    const int32_t x = main->x;
    actor_step(main, g_fall_table);
    main->x = x;
}

// ---- Main states ----

void boss_tentacles_quake(ActorBody* main) {
    shake_screen_step(&counter(main));
    if (counter(main) <= 0) main->state_fn = boss_tentacles_walk_floor;
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_walk_floor(ActorBody* main) {
    if (random_below(160) == 0) main->input |= INPUT_JUMP;
    boss_tentacles_walk_step(main, g_fall_table, boss_tentacles_walk_ceiling);
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_walk_ceiling(ActorBody* main) {
    boss_tentacles_walk_step(main, g_fall_table_mirrored, boss_tentacles_walk_floor);
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_fire_flyers(ActorBody* main) {
    // Tested before the countdown, so a start of 100 fires at 90, 60 and 30: three volleys of
    // three flyers.
    if (counter(main) % 30 != 0) return;
    const TentaclesBossBody* boss = boss_of(main);
    for (int32_t heading : FLYER_HEADINGS) {
        // The spawn functions take no heading, so it travels in this global and must be set anew
        // before each call.
        g_spawn_param = heading;
        spawn_homing_flyer_at_angle(boss->centre_x, boss->centre_y, KIND_HOMING_FLYER, 0);
    }
    request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
}

void boss_tentacles_flyer_volleys(ActorBody* main) {
    boss_tentacles_track_centre(main);
    boss_tentacles_fire_flyers(main);
    counter(main) -= 1;
    if (counter(main) <= 0) main->state_fn = boss_tentacles_walk_floor;
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_ring_burst(ActorBody* main) {
    // Fires at 100, 80, 60, 40 and 20, starting with the first update; each ring has 36 bullets,
    // 10 degrees apart.
    if (counter(main) % 20 == 0) {
        const TentaclesBossBody* boss = boss_of(main);
        for (int32_t angle = 0; angle < 360; angle += 10) {
            g_spawn_param = angle;
            spawn_enemy_bullet(boss->centre_x, boss->centre_y, KIND_ENEMY_BULLET, 0);
        }
        request_sound(SOUND_BULLET_BURST, SOUND_MODE_CONTINUE);
    }
    counter(main) -= 1;
    if (counter(main) <= 0) {
        counter(main) = 0;
        main->state_fn = boss_tentacles_walk_floor;
    }
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_slam(ActorBody* main) {
    const int32_t x = main->x;
    const uint32_t flags = actor_step(main, g_fall_table);
    main->x = x;   // the vertical step
    if (flags & PROBE_LANDED) {
        counter(main) = 140;
        main->state_fn = boss_tentacles_slam_quake;
    }
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_slam_quake(ActorBody* main) {
    shake_screen_step(&counter(main));
    // The state is left only if boss_tentacles_choose_dash finds a player. Otherwise the counter
    // stays spent and the choice is tried again on the next update.
    if (counter(main) <= 0) boss_tentacles_choose_dash(main);
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

// Alternately the bouncing dash and the charge; waits for a player.
void boss_tentacles_choose_dash(ActorBody* main) {
    const ActorBody* player = find_player();
    if (!player) return;
    TentaclesBossBody* boss = boss_of(main);
    // The dash speed is set before the windup, which holds x still, so the direction is fixed from
    // where the player stood 50 updates before the dash.
    main->vx = main->x > player->x ? -12.0 : 12.0;
    counter(main) = 50;
    // Raised after each choice like the attack index: 0 gives the bounce, 1 the charge, and 2
    // wraps back to 0.
    if (boss->dash_toggle > 1 || boss->dash_toggle < 0) boss->dash_toggle = 0;
    main->state_fn = boss->dash_toggle == 0 ? boss_tentacles_bounce_windup : boss_tentacles_charge_windup;
    boss->dash_toggle += 1;
}

void boss_tentacles_charge_windup(ActorBody* main) {
    boss_tentacles_vertical_step(main);
    boss_tentacles_track_centre(main);
    counter(main) -= 1;
    if (counter(main) <= 0) main->state_fn = boss_tentacles_charge;
    request_sound(SOUND_BOSS_CRY, SOUND_MODE_CONTINUE);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_charge(ActorBody* main) {
    const uint32_t flags = actor_step(main, g_fall_table);
    boss_tentacles_track_centre(main);
    if (flags & PROBE_WALL) {
        counter(main) = 140;
        main->state_fn = boss_tentacles_wall_quake;
        // The step has already turned it away from the wall.
        main->vx = main->vx > 0 ? 2.0 : -2.0;
    }
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_wall_quake(ActorBody* main) {
    shake_screen_step(&counter(main));
    if (counter(main) <= 0) {
        counter(main) = 230;
        main->state_fn = boss_tentacles_ceiling_fan;
        // The backdrop stays changed through the fan, the descent and the snakes;
        // boss_tentacles_release_snakes ends it, or boss_tentacles_check_defeat if the boss falls
        // sooner.
        spawn_backdrop_fade(0, 0, KIND_BACKDROP_FADE, 0);
    }
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_fire_fan(ActorBody* main) {
    // From 230 this fires at 210, 180 and so on down to 30, seven times. Each fan is ten bullets
    // with speeds from 40 down to 4, so here g_spawn_param carries a speed and not a heading.
    if (counter(main) % 30 != 0) return;
    const TentaclesBossBody* boss = boss_of(main);
    for (int32_t speed = 40; speed >= 4; speed -= 4) {
        g_spawn_param = speed;
        spawn_enemy_bullet_slowing(boss->centre_x, boss->centre_y, KIND_ENEMY_BULLET, 0);
    }
    request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
}

void boss_tentacles_ceiling_fan(ActorBody* main) {
    // The mirrored table carries the box up to the ceiling; x is not restored as in the vertical
    // moves, so it goes on moving sideways while firing.
    actor_step(main, g_fall_table_mirrored);
    boss_tentacles_track_centre(main);
    boss_tentacles_fire_fan(main);
    counter(main) -= 1;
    if (counter(main) <= 0) main->state_fn = boss_tentacles_descend;
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_descend(ActorBody* main) {
    const int32_t x = main->x;
    const uint32_t flags = actor_step(main, g_fall_table);
    main->x = x;
    if (flags & PROBE_LANDED) {
        counter(main) = 140;
        main->state_fn = boss_tentacles_landing_quake;
    }
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_landing_quake(ActorBody* main) {
    shake_screen_step(&counter(main));
    if (counter(main) <= 0) {
        counter(main) = 400;
        main->state_fn = boss_tentacles_release_snakes;
    }
    boss_tentacles_track_centre(main);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_release_snakes(ActorBody* main) {
    boss_tentacles_track_centre(main);
    // The counter starts at 400, so the first pair leaves at once and others follow at 300, 200
    // and 100, eight snakes in all.
    if (counter(main) % 100 == 0) {
        const TentaclesBossBody* boss = boss_of(main);
        for (int32_t heading : SNAKE_HEADINGS) {
            g_spawn_param = heading;
            spawn_boss_ball_snake(boss->centre_x, boss->centre_y, KIND_BOSS_BALL_SNAKE, 0);
        }
        request_sound(SOUND_BULLET_BURST, SOUND_MODE_CONTINUE);
    }
    counter(main) -= 1;
    if (counter(main) <= 0) {
        main->state_fn = boss_tentacles_walk_floor;
        start_backdrop_fade_out();
    }
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_bounce_windup(ActorBody* main) {
    boss_tentacles_vertical_step(main);
    boss_tentacles_track_centre(main);
    counter(main) -= 1;
    if (counter(main) <= 0) {
        // Here main.hp counts the bounces left; the boss's health is the separate hp of the whole
        // body.
        main->hp = 20;
        counter(main) = 100;
        main->state_fn = boss_tentacles_bounce_down;
    }
    request_sound(SOUND_BOSS_CRY, SOUND_MODE_CONTINUE);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_bounce_turn(ActorBody* main, ActorFn next) {
    main->state_fn = next;
    main->hp -= 1;
    // Turns alternate between floor and ceiling, starting at the floor, so the 20th comes at the
    // ceiling. The floor walk then takes over from up there, with the walking speed of 2 in the
    // current direction.
    if (main->hp <= 0) {
        counter(main) = 0;
        main->state_fn = boss_tentacles_walk_floor;
        main->vx = main->vx > 0 ? 2.0 : -2.0;
    }
    request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
}

// The shaking never stops while it bounces.
void boss_tentacles_bounce_down(ActorBody* main) {
    shake_screen_step(&counter(main));
    // Restarted whenever it runs out, as the bounces and not this counter decide when the state
    // ends.
    if (counter(main) <= 0) counter(main) = 100;
    const uint32_t flags = actor_step(main, g_fall_table);
    boss_tentacles_track_centre(main);
    if (flags & PROBE_LANDED) boss_tentacles_bounce_turn(main, boss_tentacles_bounce_up);
    boss_tentacles_check_defeat(main);
}

void boss_tentacles_bounce_up(ActorBody* main) {
    shake_screen_step(&counter(main));
    if (counter(main) <= 0) counter(main) = 100;
    const uint32_t flags = actor_step(main, g_fall_table_mirrored);
    boss_tentacles_track_centre(main);
    if (flags & PROBE_CEILING) boss_tentacles_bounce_turn(main, boss_tentacles_bounce_down);
    boss_tentacles_check_defeat(main);
}

// ---- Defeat and dying ----

void boss_tentacles_explode_arms(ActorBody* main) {
    for (const TentacleArm& arm : boss_of(main)->arms)
        for (const TentacleSegment& s : arm.segments) explode_silent(s.x, s.y);
}

void boss_tentacles_drop_gems(ActorBody* main) {
    for (const TentacleArm& arm : boss_of(main)->arms)
        for (const TentacleSegment& s : arm.segments) score_gem_drop_rising(s.x + 16, s.y + 16, KIND_SCORE_GEM, 0);
}

// Every bullet and flyer of the stage goes, not only the boss's, and every ball snake.
void boss_tentacles_clear_projectiles() {
    for (GameObject* r = g_active_head.next; r && r != &g_active_tail; r = r->next) {
        if (r->active == 0) continue;   // already burst in this pass
        if (r->kind == KIND_ENEMY_BULLET || r->kind == KIND_HOMING_FLYER) {
            r->active = 0;
            const int32_t* words = object_body<int32_t>(r);   // alive, x, y
            explode_silent(words[1], words[2]);
        } else if (r->kind == KIND_BOSS_BALL_SNAKE) {
            boss_ball_snake_break_up(r);
        }
    }
}

// Runs its effects once: it switches to boss_tentacles_dying, which does not call it again, so the
// gems drop a single time. Main states call it last, after their own state changes.
void boss_tentacles_check_defeat(ActorBody* main) {
    if (boss_of(main)->hp > 0) return;
    main->state_fn = boss_tentacles_dying;
    boss_tentacles_explode_arms(main);
    boss_tentacles_drop_gems(main);
    boss_tentacles_clear_projectiles();
    start_backdrop_fade_out();
    // The fade out above is requested whatever the state was, since defeat can come in the middle
    // of the changed backdrop.
    set_player_state(player_after_boss);
    request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
}

void boss_tentacles_dying(ActorBody* main) {
    TentaclesBossBody* boss = boss_of(main);
    boss_tentacles_track_centre(main);
    // Only odd counts spawn an explosion, so there is one every second update.
    if (boss->death_counter & 1) boss_spawn_death_explosion(main);
    boss->death_counter += 1;
    if (boss->death_counter >= BOSS_DEATH_COUNT) {
        boss->death_counter = BOSS_DEATH_COUNT;
        boss_tentacles_explode_arms(main);
        request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    }
}

// ---- Draws ----

void boss_tentacles_draw_body(ActorBody* main) {
    shift_point_by_scroll(&main->x, &main->y);
    draw_boss_marker(main->x + main->w / 2);
}

void boss_tentacles_arm_draw(TentacleArm* arm) {
    shift_point_by_scroll(&arm->root_x, &arm->root_y);
    for (TentacleSegment& s : arm->segments) s.draw_fn(&s);
}

void boss_tentacles_segment_draw(TentacleSegment* segment) {
    // Moves the stored position, not a copy, so the combat test at the start of the next update
    // uses the place where the ball was last drawn.
    shift_point_by_scroll(&segment->x, &segment->y);
    TentaclesBossBody* boss = boss_of(segment);
    const RECT* image = boss->main.state_fn == boss_tentacles_slam_quake ? &BALL_IMAGE_SLAM : &BALL_IMAGE;
    const RECT dest = {segment->x, segment->y, segment->x + 64, segment->y + 64};
    draw_sprite(&dest, image, boss->hit_flash == 1 ? HIT_TINT : OPAQUE, nullptr);
}
