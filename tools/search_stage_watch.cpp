/*
 * Runs one stage in playback from the headless frame hook and records how it went. The constructor
 * only stores the settings and installs the hooks; the stage itself starts in on_frame at frame 0,
 * on the title scene. From then on each on_frame call hashes new sound, detects the play scene
 * being entered or left, and hands over to follow_play, which compares the object list with the
 * one kept from the previous update. Pictures arrive separately through on_present, which finds
 * the current watch in g_watch. The text functions store a digest and read it back.
 */
#include "tools/search_stage_watch.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "frontend/play.h"
#include "host/headless.h"
#include "host/headless_audio.h"
#include "host/headless_render.h"
#include "platform/app.h"
#include "tools/enemy_codes.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

namespace {

constexpr uint64_t kHashStart = 1469598103934665603ull;
constexpr uint64_t kHashPrime = 1099511628211ull;
// on_frame paints and on_present hashes by this same divisor (frames 0, 60, 120 and so on), so
// both must use it or unpainted frames would be hashed.
constexpr uint32_t kDigestEvery = 60;

// The result depends on word order as well as content, since each word is mixed in before the
// multiplication, which wraps modulo 2^64.
uint64_t hash_words(uint64_t h, const uint32_t* words, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ words[i]) * kHashPrime;
    return h;
}

// on_present is static and gets no object, so it reaches the watch through this pointer. The watch
// constructed last receives the frames.
StageWatch* g_watch = nullptr;

bool contains(const void* const* list, int n, const void* p) {
    for (int i = 0; i < n; ++i)
        if (list[i] == p) return true;
    return false;
}

}   // namespace

// The range test comes first, so the code lookup is only asked about 0 to SPAWN_CODE_COUNT - 1.
bool is_enemy_kind(int32_t kind) { return kind >= 0 && kind < SPAWN_CODE_COUNT && is_enemy_or_hazard_code(kind); }

std::string write_digest(const StageDigest& d) {
    // With the widest values the text takes 209 characters plus the terminator; a new key needs
    // this size checked again.
    char text[256];
    std::snprintf(text, sizeof text,
                  "# The playback digest of the recording beside it (written by orvel-search-stage).\n"
                  "score %" PRId32 "\nhp %" PRId32 "\nspecial %" PRId32 "\nframes %" PRIu32 "\nframe_hash %016" PRIx64
                  "\nsound_hash %016" PRIx64 "\n",
                  d.score, d.hp, d.special, d.frames, d.frame_hash, d.sound_hash);
    return text;
}

// Keys may come in any order, and a repeated key keeps its last value. *digest is written only
// when the whole text is accepted, and error may be null.
bool parse_digest(const std::string& text, StageDigest* digest, std::string* error) {
    std::istringstream in(text);
    std::string line;
    StageDigest d;
    int seen = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key, value, extra;
        if (!(words >> key >> value) || (words >> extra)) {
            if (error) *error = "bad line: " + line;
            return false;
        }
        char* end = nullptr;
        const bool hex = key == "frame_hash" || key == "sound_hash";
        // A minus sign works for the signed fields: "-5" becomes 2^64 - 5 here, and the int32_t
        // cast below turns it back into -5.
        unsigned long long v = std::strtoull(value.c_str(), &end, hex ? 16 : 10);
        if (!end || *end != 0) {
            if (error) *error = "bad number: " + line;
            return false;
        }
        if (key == "score")
            d.score = int32_t(v), seen |= 1;
        else if (key == "hp")
            d.hp = int32_t(v), seen |= 2;
        else if (key == "special")
            d.special = int32_t(v), seen |= 32;
        else if (key == "frames")
            d.frames = uint32_t(v), seen |= 4;
        else if (key == "frame_hash")
            d.frame_hash = v, seen |= 8;
        else if (key == "sound_hash")
            d.sound_hash = v, seen |= 16;
        else {
            if (error) *error = "unknown key: " + key;
            return false;
        }
    }
    // One bit per key: 1 + 2 + 4 + 8 + 16 + 32 = 63. A new key needs its own bit and a larger
    // total.
    if (seen != 63) {
        if (error) *error = "missing keys";
        return false;
    }
    *digest = d;
    return true;
}

// Running out leaves the cursor on the last byte.
bool recording_left_at_clear() { return g_input_cursor < g_input_length - 1; }

// Without a player it returns false and leaves both outputs untouched. With a stored x of 300, a
// scroll to the right at speed 4 and g_scroll_x at 1000, x becomes 300 - 4 + 1000 = 1296.
bool player_map_position(int32_t* x, int32_t* y) {
    ActorBody* p = find_player();
    if (!p) return false;
    // Stored points take the camera's last move only in the next draw.
    *x = p->x - (g_scroll_h_state == SCROLL_RIGHT || g_scroll_h_state == SCROLL_LEFT ? g_scroll_h_speed : 0) +
         g_scroll_x;
    *y = p->y - (g_scroll_v_state == SCROLL_DOWN || g_scroll_v_state == SCROLL_UP ? g_scroll_v_speed : 0) + g_scroll_y;
    return true;
}

StageWatch::StageWatch(int character, int stage, bool digest, StageStart start)
    : character_(character), stage_(stage), digest_(digest), start_(start) {
    g_watch = this;
    if (digest_) {
        headless_render_set_present_hook(on_present);
        headless_audio_capture(true);
    }
}

StageWatch::~StageWatch() {
    if (g_watch == this) g_watch = nullptr;
    if (digest_) {
        headless_render_set_present_hook(nullptr);
        headless_audio_capture(false);
        // on_frame leaves painting off for most frames, so it is switched back on for whoever runs
        // next.
        headless_render_set_raster(true);
    }
}

void StageWatch::on_present(uint32_t frame, const uint32_t* pixels) {
    StageWatch* w = g_watch;
    if (!w || !w->digest_ || w->run_.ended || frame % kDigestEvery != 0) return;
    // Mixing in the frame number makes the same picture on another frame give another hash.
    w->run_.digest.frame_hash = hash_words(w->run_.digest.frame_hash ^ frame, pixels, size_t(640) * 480);
}

void StageWatch::on_frame(uint32_t frame) {
    if (frame == 0 && g_scene == SCENE_TITLE && !run_.started) {
        g_character = character_;
        g_stage = stage_;
        g_play_mode = PLAY_MODE_PLAYBACK;
        start_new_game();
        // Score, HP and specials are written after start_new_game, so the values carried over from
        // the previous stage stand whatever that call sets.
        g_score = start_.score;
        if (g_hi_score < g_score) g_hi_score = g_score;
        g_player_hp = start_.hp;
        g_special_stock = start_.special;
        run_.digest.frame_hash = kHashStart;
        run_.digest.sound_hash = kHashStart;
    }
    if (digest_ && !run_.ended) {
        // Only the hashed frames are painted; each frame clears and redraws all.
        headless_render_set_raster(frame % kDigestEvery == 0);
        // sound_hashed_ remembers how far the capture has been read, so each sample enters the
        // hash once. The uint16_t cast keeps a negative sample to 16 bits: -1 is mixed in as
        // 65535.
        const std::vector<int16_t>& sound = headless_audio_captured();
        for (; sound_hashed_ < sound.size(); ++sound_hashed_)
            run_.digest.sound_hash = (run_.digest.sound_hash ^ uint16_t(sound[sound_hashed_])) * kHashPrime;
    }
    if (run_.ended) return;
    // A pause counts as playing; otherwise pausing would end the run.
    const bool playing = g_scene == SCENE_PLAY || g_scene == SCENE_PAUSE;
    if (playing && !in_play_) {
        in_play_ = true;
        run_.started = true;
        // Setting last_hp_ here keeps the first follow_play call from seeing a loss.
        run_.hp_start = last_hp_ = g_player_hp;
        run_.input_length = g_input_length;
    }
    if (!in_play_) return;
    if (!playing) {
        run_.ended = true;
        run_.end_scene = g_scene;
        run_.digest.frames = frame;
        run_.digest.score = g_score;
        run_.digest.hp = g_player_hp;
        run_.digest.special = g_special_stock;
        if (digest_) headless_render_set_raster(true);
        return;
    }
    follow_play();
}

void StageWatch::follow_play() {
    // Only drops add up, and healing does not cancel them: HP going 10, 7, 9, 8 gives 3 + 1 = 4
    // lost.
    if (g_player_hp < last_hp_) run_.hp_lost += last_hp_ - g_player_hp;
    last_hp_ = g_player_hp;
    if (g_player_hp <= 0) run_.died = true;
    if (g_stage_cleared == 1 && !run_.cleared) {
        run_.cleared = true;
        run_.cursor_at_clear = g_input_cursor;
        run_.cleared_by_rules = recording_left_at_clear();
    }
    // HP and the clear are checked on every frame, pauses included; the object lists only at phase
    // 0 of the play scene.
    if (g_scene != SCENE_PLAY || g_logic_phase != 0) return;
    // From here once per logic update, before it runs.
    ++run_.updates;
    const void* enemies[kMaxSeen];
    int32_t cells[kMaxSeen];
    const void* explosions[kMaxSeen];
    int ne = 0, nx = 0;
    bool boss = false;
    for (GameObject* r = g_active_head.next; r && r != &g_active_tail; r = r->next) {
        if (!r->active) continue;
        if (r->kind == KIND_BOSS)
            boss = true;
        else if (r->kind == KIND_EXPLOSION && nx < kMaxSeen)
            explosions[nx++] = r;
        else if (is_enemy_kind(r->kind) && ne < kMaxSeen)
            cells[ne] = r->spawn_cell, enemies[ne++] = r;
    }
    for (int i = 0; i < ne; ++i)
        if (!contains(enemies_, enemy_count_, enemies[i])) ++run_.enemies_seen;
    // Kills are inferred: an enemy record that left the list is paired with an explosion that is
    // new in it. With 3 gone and 2 new explosions, 2 kills are counted and no cell is credited;
    // with 2 gone and 3 new, both count and their cells are credited.
    int gone = 0, burst = 0, first_gone = 0;
    if (cell_killed_.empty()) cell_killed_.assign(size_t(MAP_LAYER_SIZE), false);
    for (int i = 0; i < enemy_count_; ++i) {
        if (contains(enemies, ne, enemies_[i])) continue;
        ++gone;
        const int32_t cell = enemy_cells_[i];
        if (cell >= 0 && cell < MAP_LAYER_SIZE && !cell_killed_[size_t(cell)]) ++first_gone;
    }
    for (int i = 0; i < nx; ++i)
        if (!contains(explosions_, explosion_count_, explosions[i])) ++burst;
    const int killed = gone < burst ? gone : burst;
    run_.kills += killed;
    // The cells are marked only when every enemy gone this update went in a burst;
    // otherwise which of them were destroyed is not known.
    if (killed == gone) {
        run_.cell_kills += first_gone;
        for (int i = 0; i < enemy_count_; ++i) {
            const int32_t cell = enemy_cells_[i];
            if (cell >= 0 && cell < MAP_LAYER_SIZE && !contains(enemies, ne, enemies_[i]))
                cell_killed_[size_t(cell)] = true;
        }
    }
    // The new lists replace the old ones only after all comparisons above have read them.
    std::copy(enemies, enemies + ne, enemies_);
    std::copy(cells, cells + ne, enemy_cells_);
    std::copy(explosions, explosions + nx, explosions_);
    enemy_count_ = ne;
    explosion_count_ = nx;
    if (boss) run_.boss_seen = true;
    // g_boss_hp is consulted only once a boss has been in the list, so a value of 0 before its
    // arrival is not taken as a defeat.
    if (run_.boss_seen && !run_.boss_beaten) {
        if (g_boss_hp <= 0)
            run_.boss_beaten = true;
        else
            ++run_.boss_updates;
    }
}
