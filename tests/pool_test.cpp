// The object pool: spawning, refusal, exhaustion, release write-back and the
// ordering rules of the two passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/headless.h"
#include "platform/app.h"
#include "world/kinds.h"
#include "world/pool.h"

namespace {

// Exercises the object pool with small probe objects whose update and draw callbacks append their
// ids to a shared log, so the order of a pass can be compared as a list of strings. Ids come from
// a counter that goes up with each accepting init, which makes them follow spawn order from 0 in
// every test. The fixture builds map buffers and a new pool, then resets log and counter. A second
// fixture dirties the heap first and checks what a record holds when its init sees it.
std::vector<std::string> g_log;

// Lives in the body part of a GameObject and is reached through object_body, so it holds plain
// values only.
struct ProbeBody {
    int32_t id;
    int32_t spawn_priority;   // >0: spawn a child with this priority on first update
    // Stops a parent from spawning another child in later passes.
    int32_t spawned;
};

int g_next_id = 0;

void log_update(GameObject* o);
void log_draw(GameObject* o) { g_log.push_back("d" + std::to_string(object_body<ProbeBody>(o)->id)); }

int accept_init(GameObject* o, int32_t, int32_t) {
    auto* b = object_body<ProbeBody>(o);
    b->id = g_next_id++;
    // A reused record still holds the body of its last use, so these fields have to be zeroed here
    // or an old spawn_priority would trigger a child.
    b->spawn_priority = 0;
    b->spawned = 0;
    o->update = log_update;
    o->draw = log_draw;
    return 1;
}

int refuse_init(GameObject*, int32_t, int32_t) { return 0; }

// Carries the wanted priority into child_init, whose fixed signature has no parameter for it.
int32_t g_child_priority = 3;
int child_init(GameObject* o, int32_t x, int32_t y) {
    accept_init(o, x, y);
    o->update_priority = g_child_priority;
    return 1;
}

void log_update(GameObject* o) {
    auto* b = object_body<ProbeBody>(o);
    g_log.push_back("u" + std::to_string(b->id));
    if (b->spawn_priority && !b->spawned) {
        // Set before the spawn, so one parent makes one child even when that spawn fails.
        b->spawned = 1;
        g_child_priority = b->spawn_priority;
        spawn_object(0, 0, KIND_EXPLOSION, 0, child_init);
    }
}

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        // Spawning and releasing write to g_spawn_layer, so the map buffers are needed before the
        // pool is used.
        ASSERT_EQ(alloc_map_buffers(), 1);
        ASSERT_EQ(create_object_pool(), 1);
        g_log.clear();
        g_next_id = 0;
    }
    void TearDown() override {
        destroy_object_pool();
        free_map_buffers();
    }
    // The list runs between two sentinel records, head and tail, which are not counted; an empty
    // list has head.next pointing at the tail.
    static int active_count() {
        int n = 0;
        for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next) ++n;
        return n;
    }
    static int free_count() {
        int n = 0;
        for (GameObject* r = g_free_head.next; r != &g_free_tail; r = r->next) ++n;
        return n;
    }
    GameObject* spawn(int32_t kind, int32_t cell = 0, int32_t priority = 3, int32_t layer = 1) {
        GameObject* o = spawn_object(0, 0, kind, cell, accept_init);
        if (o) {
            // Set after spawn_object returns, so these values replace whatever the spawn put in
            // the header.
            o->update_priority = priority;
            o->draw_layer = layer;
        }
        return o;
    }
};

TEST_F(PoolTest, BuildsFourHundredFreeRecords) {
    EXPECT_EQ(free_count(), OBJECT_POOL_SIZE);
    EXPECT_EQ(active_count(), 0);
}

TEST_F(PoolTest, FailedAllocationKeepsTheRecordsMadeSoFar) {
    destroy_object_pool();
    // The count starts from this call: ten records are allocated, the eleventh fails, and the ten
    // stay in the free list for TearDown to destroy.
    headless_fail_alloc_at(11);
    EXPECT_EQ(create_object_pool(), 0);
    EXPECT_EQ(free_count(), 10);
}

// Records as their inits see them. The heap is first filled with freed, dirty
// blocks of a record's size, so a record handed out without clearing shows it.
class PoolClearingTest : public PoolTest {
protected:
    void SetUp() override {
        headless_reset();
        std::vector<void*> dirt;
        // All blocks are held at once and freed together afterwards; freeing each in turn could
        // hand back the same block every time.
        for (int i = 0; i < OBJECT_POOL_SIZE; ++i) {
            dirt.push_back(std::malloc(sizeof(GameObject)));
            std::memset(dirt.back(), 0xA5, sizeof(GameObject));
        }
        for (void* block : dirt) std::free(block);
        PoolTest::SetUp();
        // Static, so results of an earlier test would otherwise still be in it.
        s_clear.clear();
    }
    // Whether each init met a record all zero but for its links and the header
    // spawn_object writes; each init leaves a mark in the body.
    static inline std::vector<bool> s_clear;
    static bool clear_but_header(const GameObject* r) {
        GameObject blank;
        // memset also zeroes padding bytes, which memcmp compares. The active flag is not copied
        // over, so a record whose flag is already set when init runs counts as not clear.
        std::memset(static_cast<void*>(&blank), 0, sizeof blank);
        blank.prev = r->prev;
        blank.next = r->next;
        blank.kind = r->kind;
        blank.draw_layer = r->draw_layer;
        blank.update_priority = r->update_priority;
        return std::memcmp(r, &blank, sizeof blank) == 0;
    }
    static int marking_init(GameObject* o, int32_t x, int32_t y) {
        s_clear.push_back(clear_but_header(o));
        return accept_init(o, x, y);
    }
    static int marking_refusal(GameObject* o, int32_t x, int32_t y) {
        // Runs for its writes alone; the result is dropped and the spawn is refused.
        marking_init(o, x, y);
        return 0;
    }
};

TEST_F(PoolClearingTest, EveryRecordIsClearWhenFirstHandedOut) {
    for (int i = 0; i < OBJECT_POOL_SIZE; ++i) ASSERT_TRUE(spawn_object(0, 0, KIND_EXPLOSION, 0, marking_init));
    EXPECT_EQ(s_clear, std::vector<bool>(OBJECT_POOL_SIZE, true));
}

// Only building the pool clears: a record handed out again keeps what its last
// use left, also when it went back behind records never used yet.
TEST_F(PoolClearingTest, ReusedRecordKeepsWhatItsLastUseLeft) {
    release_object(spawn_object(0, 0, KIND_EXPLOSION, 0, marking_init));
    for (int i = 0; i < OBJECT_POOL_SIZE; ++i) ASSERT_TRUE(spawn_object(0, 0, KIND_EXPLOSION, 0, marking_init));
    std::vector<bool> want(OBJECT_POOL_SIZE + 1, true);
    // The first spawn and the loop make OBJECT_POOL_SIZE + 1 inits. The released record went to
    // the end of the free list, so only the last init meets it again.
    want.back() = false;
    EXPECT_EQ(s_clear, want);
}

TEST_F(PoolClearingTest, RefusingInitLeavesItsWritesForTheNextSpawn) {
    EXPECT_EQ(spawn_object(0, 0, KIND_EXPLOSION, 0, marking_refusal), nullptr);
    ASSERT_TRUE(spawn_object(0, 0, KIND_EXPLOSION, 0, marking_init));
    // The refused record stays first in the free list, so the second spawn gets the same one with
    // the marks still in it.
    EXPECT_EQ(s_clear, (std::vector<bool>{true, false}));
}

TEST_F(PoolTest, SpawnSetsHeaderClearsTheCellAndAppendsInOrder) {
    g_spawn_layer[77] = KIND_WALKER_FLOOR;
    GameObject* a = spawn(KIND_WALKER_FLOOR, 77);
    GameObject* b = spawn(KIND_HEAL_ITEM, 78);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->active, 1);
    EXPECT_EQ(a->kind, KIND_WALKER_FLOOR);
    EXPECT_EQ(a->spawn_cell, 77);
    EXPECT_EQ(g_spawn_layer[77], 0);
    EXPECT_EQ(g_active_head.next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, &g_active_tail);
}

TEST_F(PoolTest, RefusedInitLeavesTheRecordFirstInTheFreeList) {
    GameObject* first = first_free_object();
    g_spawn_layer[5] = 9;
    EXPECT_EQ(spawn_object(0, 0, 9, 5, refuse_init), nullptr);
    EXPECT_EQ(first_free_object(), first);
    EXPECT_EQ(g_spawn_layer[5], 9);
    EXPECT_EQ(spawn(9, 5), first);
}

TEST_F(PoolTest, ExhaustedPoolReturnsNullAndChangesNothing) {
    for (int i = 0; i < OBJECT_POOL_SIZE; ++i) ASSERT_NE(spawn(KIND_SCORE_GEM), nullptr);
    g_spawn_layer[300] = KIND_SCORE_GEM;
    // accept_init raises g_next_id, so an unchanged counter proves it was not called.
    int ids_before = g_next_id;
    EXPECT_EQ(spawn_object(0, 0, KIND_SCORE_GEM, 300, accept_init), nullptr);
    EXPECT_EQ(g_next_id, ids_before) << "no init runs without a free record";
    EXPECT_EQ(g_spawn_layer[300], KIND_SCORE_GEM);
}

TEST_F(PoolTest, ReleaseWritesTheLowByteOfTheKindBack) {
    struct Case {
        int32_t kind;
        int32_t cell;
        uint8_t written;
    };
    // The map cell is one byte wide, so kinds above 255 lose their high bits: 261 is written as 5
    // and 260 as 4.
    for (Case c : {Case{KIND_WALKER_FLOOR, 900, 9}, Case{KIND_NONE, 901, 0}, Case{KIND_EXPLOSION, 0, 261 & 0xFF},
                   Case{KIND_BOSS, 0, 260 & 0xFF}}) {
        GameObject* o = spawn(c.kind, c.cell);
        o->active = 0;
        // The sweep at the end of the update pass releases the inactive record and writes its
        // cell.
        update_objects();
        EXPECT_EQ(g_spawn_layer[c.cell], c.written) << c.kind;
    }
}

TEST_F(PoolTest, FreeListHandsOutTheRecordReleasedLongestAgo) {
    GameObject* a = spawn(1);
    GameObject* b = spawn(2);
    // Released in the opposite order to spawning, so the result shows that release order decides.
    release_object(b);
    release_object(a);
    // The untouched records come first, then b, then a.
    for (int i = 0; i < OBJECT_POOL_SIZE - 2; ++i) spawn(3);
    EXPECT_EQ(spawn(4), b);
    EXPECT_EQ(spawn(4), a);
}

TEST_F(PoolTest, UpdatePassRunsByPriorityThenSpawnOrderAndSweeps) {
    spawn(1, 0, 5);
    spawn(1, 0, 1);
    spawn(1, 0, 3);
    spawn(1, 0, 1);
    update_objects();
    // Priorities by id are 5, 1, 3, 1. Lower numbers run first, and ids 1 and 3 share priority 1,
    // so they keep spawn order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"u1", "u3", "u2", "u0"}));
}

TEST_F(PoolTest, SpawnDuringAPassRunsThisPassOnlyAtTheSameOrALaterPriority) {
    struct Case {
        int32_t child_priority;
        std::vector<std::string> first_pass;
    };
    // The parent runs at priority 3. A child at 3 is appended behind it and one at 4 is still to
    // come, so both run in this pass; priority 2 is already over, so that child waits for the
    // next.
    for (const Case& c : {Case{3, {"u0", "u1"}}, Case{4, {"u0", "u1"}}, Case{2, {"u0"}}}) {
        GameObject* parent = spawn(1, 0, 3);
        object_body<ProbeBody>(parent)->spawn_priority = c.child_priority;
        update_objects();
        EXPECT_EQ(g_log, c.first_pass) << c.child_priority;
        TearDown();   // a fresh pool for the next case
        SetUp();
    }
}

TEST_F(PoolTest, InactiveRecordIsStillUpdatedUntilTheSweepButNeverDrawnAgain) {
    GameObject* late = spawn(KIND_WALKER_FLOOR, 0, 4);
    GameObject* killer = spawn(KIND_PLAYER, 0, 1);
    (void)killer;
    // Clearing the flag does not skip the update, so an update function can still run on an object
    // already marked for removal.
    late->active = 0;   // set by another object earlier in the pass
    update_objects();
    EXPECT_EQ(g_log, (std::vector<std::string>{"u1", "u0"}));
    g_log.clear();
    draw_objects();
    EXPECT_EQ(g_log, (std::vector<std::string>{"d1"}));
}

TEST_F(PoolTest, DrawPassRunsByLayerThenSpawnOrder) {
    spawn(1, 0, 3, 12);
    spawn(1, 0, 3, 1);
    spawn(1, 0, 3, 11);
    spawn(1, 0, 3, 1);
    GameObject* silent = spawn(1, 0, 3, 2);
    // A null draw callback is allowed: the draw pass passes over the record, and its id 4 is
    // missing from the log.
    silent->draw = nullptr;
    draw_objects();
    EXPECT_EQ(g_log, (std::vector<std::string>{"d1", "d3", "d2", "d0"}));
}

TEST_F(PoolTest, StageClearKeepsExactlyThePersistentKinds) {
    const int32_t kinds[] = {KIND_PLAYER,         KIND_WALKER_FLOOR, KIND_COMPANION, KIND_EXPLOSION,
                             KIND_WARPER_PARTNER, KIND_BOSS,         KIND_STAGE,     KIND_PLAYER_SHOT};
    for (int32_t k : kinds) spawn(k);
    // Takes effect at once, with no update pass needed before the list is read.
    release_non_persistent_objects();
    std::vector<int32_t> left;
    for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next) left.push_back(r->kind);
    EXPECT_EQ(left, (std::vector<int32_t>{KIND_PLAYER, KIND_COMPANION, KIND_WARPER_PARTNER, KIND_STAGE}));
    release_all_objects();
    EXPECT_EQ(active_count(), 0);
    EXPECT_EQ(free_count(), OBJECT_POOL_SIZE);
}

TEST_F(PoolTest, FindByKindReturnsTheOldestEvenIfInactive) {
    spawn(KIND_PLAYER);
    GameObject* old_gem = spawn(KIND_SCORE_GEM);
    spawn(KIND_SCORE_GEM);
    old_gem->active = 0;
    // The search ignores the active flag, so a caller that needs a live object has to check it on
    // the result.
    EXPECT_EQ(find_object_by_kind(g_active_head.next, KIND_SCORE_GEM), old_gem);
    EXPECT_EQ(find_object_by_kind(g_active_head.next, KIND_BOSS), nullptr);
}

TEST_F(PoolTest, ReleaseKindMarksEveryRecordOfThatKind) {
    spawn(KIND_ORB_RING);
    spawn(KIND_PLAYER);
    spawn(KIND_ORB_RING);
    release_kind(KIND_ORB_RING);
    // The records are counted only after this pass, whose sweep takes inactive ones off the active
    // list.
    update_objects();
    EXPECT_EQ(active_count(), 1);
    EXPECT_EQ(g_active_head.next->kind, KIND_PLAYER);
}

}   // namespace
