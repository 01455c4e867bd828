// The warper's partner: floats, glowing, beside the warper through the fight;
// after the last stage's boss it drops to the floor, walks to the player, has
// the camera centre it and clears the stage.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

int warper_partner_init(GameObject* record, int32_t x, int32_t y);
void warper_partner_update(GameObject* record);
void warper_partner_draw(GameObject* record);
void warper_partner_draw_glow(ActorBody* body);
void warper_partner_draw_plain(ActorBody* body);

void warper_partner_hover(ActorBody* body);
// The closing states, which the player's final walk hands over to.
void warper_partner_fall(ActorBody* body);
void warper_partner_walk_to_player(ActorBody* body);
void warper_partner_pan_camera(ActorBody* body);
void warper_partner_done(ActorBody* body);
