// The object pool: 400 records reused for the whole run, two linked lists with
// sentinels, the update pass by priority and the draw pass by layer.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t OBJECT_POOL_SIZE = 400;
constexpr int32_t DRAW_LAYER_COUNT = 12;
constexpr int32_t UPDATE_PRIORITY_COUNT = 5;
constexpr size_t OBJECT_BODY_SIZE = 18432;

struct GameObject;
using ObjectFn = void (*)(GameObject* self);
using ObjectInit = int (*)(GameObject* self, int32_t x, int32_t y);

struct GameObject {
    int32_t active;
    int32_t kind;
    int32_t spawn_cell;
    int32_t draw_layer;
    int32_t update_priority;
    GameObject* prev;
    GameObject* next;
    ObjectFn update;
    ObjectFn draw;
    alignas(16) unsigned char body[OBJECT_BODY_SIZE];
};

// A kind's view of a record's body; the size check keeps every body inside its record.
template <class Body>
inline Body* object_body(GameObject* object) {
    static_assert(sizeof(Body) <= OBJECT_BODY_SIZE, "body does not fit its record");
    static_assert(alignof(Body) <= 16, "body alignment exceeds the record's");
    return reinterpret_cast<Body*>(object->body);
}

extern GameObject g_free_head, g_free_tail, g_active_head, g_active_tail;

int create_object_pool();
void destroy_object_pool();
GameObject* first_free_object();
void unlink_object(GameObject* record);
void clear_object_keep_links(GameObject* record);
void append_object(GameObject* tail, GameObject* record);
void free_object(GameObject* record);
GameObject* spawn_object(int32_t x, int32_t y, int32_t kind, int32_t cell, ObjectInit init);
void release_object(GameObject* record);
void release_all_objects();
void release_non_persistent_objects();
void release_kind(int32_t kind);
GameObject* find_object_by_kind(GameObject* start, int32_t kind);
void update_objects();
void draw_objects();
