// The object pool and the two passes over its live records.
#include "world/pool.h"

#include <cstring>
#include <initializer_list>

#include "platform/app.h"
#include "world/hud.h"
#include "world/kinds.h"

// Sentinels, not objects: each list's real records sit between its head and tail, so linking and
// unlinking never meet a null neighbour. They are static and must not go to mem_free.
GameObject g_free_head, g_free_tail, g_active_head, g_active_tail;

namespace {

// Records are cleared when first handed out rather than all at start-up: 7 MB
// of records, most never used, cost their page faults and clearing only once
// they are. The free list is first in, first out and the pool's records go in
// first, so those never handed out are one run in build order, from this one
// on: the count stops it before the records released behind them, which keep
// what their last use left.
GameObject* g_first_uncleared = nullptr;
int32_t g_uncleared = 0;

void link_empty(GameObject* head, GameObject* tail) {
    head->prev = nullptr;
    head->next = tail;
    tail->prev = head;
    tail->next = nullptr;
}

}   // namespace

// Wipes the record but keeps its place in whichever list holds it, so it can be used on a linked
// record without cutting the chain.
void clear_object_keep_links(GameObject* record) {
    GameObject* prev = record->prev;
    GameObject* next = record->next;
    std::memset(static_cast<void*>(record), 0, sizeof(GameObject));
    record->prev = prev;
    record->next = next;
}

// The record's own prev and next are left stale, so it must be appended somewhere or freed right
// after.
void unlink_object(GameObject* record) {
    record->prev->next = record->next;
    record->next->prev = record->prev;
}

// Inserts just before the tail sentinel, so list order is spawn order. tail->prev has to be read
// for the old last record before the final line overwrites it.
void append_object(GameObject* tail, GameObject* record) {
    record->prev = tail->prev;
    record->next = tail;
    tail->prev->next = record;
    tail->prev = record;
}

int create_object_pool() {
    for (GameObject* s : {&g_free_head, &g_free_tail, &g_active_head, &g_active_tail})
        std::memset(static_cast<void*>(s), 0, sizeof(GameObject));
    link_empty(&g_free_head, &g_free_tail);
    link_empty(&g_active_head, &g_active_tail);
    g_first_uncleared = nullptr;
    g_uncleared = 0;
    for (int32_t i = 0; i < OBJECT_POOL_SIZE; ++i) {
        auto* record = static_cast<GameObject*>(mem_alloc(sizeof(GameObject)));
        if (!record) return 0;
        append_object(&g_free_tail, record);
        if (!g_first_uncleared) g_first_uncleared = record;
        ++g_uncleared;
    }
    return 1;
}

void free_object(GameObject* record) {
    unlink_object(record);
    mem_free(record);
}

void destroy_object_pool() {
    // A pool never built has unlinked sentinels; there is nothing to free then.
    if (!g_active_head.next || !g_free_head.next) return;
    while (g_active_head.next != &g_active_tail) free_object(g_active_head.next);
    while (g_free_head.next != &g_free_tail) free_object(g_free_head.next);
    g_first_uncleared = nullptr;
    g_uncleared = 0;
}

GameObject* first_free_object() {
    if (!g_free_head.next || g_free_head.next == &g_free_tail) return nullptr;
    GameObject* r = g_free_head.next;
    if (r == g_first_uncleared) {
        g_first_uncleared = --g_uncleared > 0 ? r->next : nullptr;
        clear_object_keep_links(r);
    }
    return r;
}

// Takes the first free record, lets init fill it and moves it to the active list. The record is
// not wiped, so init gets whatever its last user left in the body and the update and draw
// pointers. Returns null when the pool is empty or init refuses.
GameObject* spawn_object(int32_t x, int32_t y, int32_t kind, int32_t cell, ObjectInit init) {
    GameObject* r = first_free_object();
    if (!r) return nullptr;
    // Defaults come before init so that init can replace them; the special attacks, for example,
    // raise draw_layer to 10.
    r->draw_layer = 1;
    r->update_priority = 3;
    r->kind = kind;
    // The record is still first in the free list here. A refusal therefore needs no undo, but an
    // init that spawned something itself would be handed this same record.
    if (!init(r, x, y)) return nullptr;
    unlink_object(r);
    r->active = 1;
    r->spawn_cell = cell;
    // Emptying the cell stops the map from spawning a second copy while this one lives;
    // release_object puts the kind back.
    if (g_spawn_layer && cell >= 0 && cell < MAP_LAYER_SIZE) g_spawn_layer[cell] = 0;
    append_object(&g_active_tail, r);
    return r;
}

void release_object(GameObject* record) {
    // Writing the kind back lets the cell spawn the object again later.
    if (g_spawn_layer && record->spawn_cell >= 0 && record->spawn_cell < MAP_LAYER_SIZE)
        g_spawn_layer[record->spawn_cell] = static_cast<uint8_t>(record->kind & 0xFF);
    unlink_object(record);
    // Released records go to the back and spawns take from the front, so a record rests as long as
    // possible before reuse.
    append_object(&g_free_tail, record);
}

void release_all_objects() {
    while (g_active_head.next && g_active_head.next != &g_active_tail) release_object(g_active_head.next);
}

void release_non_persistent_objects() {
    if (!g_active_head.next) return;
    GameObject* r = g_active_head.next;
    while (r != &g_active_tail) {
        GameObject* next = r->next;
        if (r->kind != KIND_PLAYER && r->kind != KIND_COMPANION && r->kind != KIND_WARPER_PARTNER &&
            r->kind != KIND_STAGE)
            release_object(r);
        r = next;
    }
}

// Only marks the records. They stay linked until the sweep at the end of update_objects, so a walk
// in progress is not disturbed.
void release_kind(int32_t kind) {
    if (!g_active_head.next) return;
    for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next)
        if (r->kind == kind) r->active = 0;
}

// Searches from start onwards; passing a found record's next continues the search. The active flag
// is not tested, so a record marked for release is still found until the sweep.
GameObject* find_object_by_kind(GameObject* start, int32_t kind) {
    for (GameObject* r = start; r && r != &g_active_tail; r = r->next)
        if (r->kind == kind) return r;
    return nullptr;
}

void update_objects() {
    if (g_hud_hook_player) g_hud_hook_player();
    if (g_hud_hook_boss) g_hud_hook_boss();
    if (!g_active_head.next) return;
    // An object spawned during the pass joins at the tail. It still gets its update this time if
    // its priority is the current one or a later one; with an earlier priority it waits for the
    // next pass.
    for (int32_t priority = 1; priority <= UPDATE_PRIORITY_COUNT; ++priority) {
        for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next)
            if (r->update_priority == priority && r->update) r->update(r);
    }
    GameObject* r = g_active_head.next;
    while (r != &g_active_tail) {
        // release_object relinks r into the free list, so next must be read first or the walk
        // would leave the active list.
        GameObject* next = r->next;
        if (r->active == 0) release_object(r);
        r = next;
    }
}

void draw_objects() {
    if (!g_active_head.next) return;
    // Layer 1 goes first and layer 12 last, and within a layer older objects go before newer ones.
    // A record with a layer outside 1 to 12 is not drawn.
    for (int32_t layer = 1; layer <= DRAW_LAYER_COUNT; ++layer) {
        for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next)
            if (r->draw_layer == layer && r->draw) r->draw(r);
    }
}
