// The score table: its defaults, "score.dat", the insertion of a result, and
// the ranking screen.
#include "frontend/ranking.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/flow.h"
#include "frontend/name_entry.h"
#include "host/host.h"
#include "platform/draw2d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "world/hud.h"
#include "world/scene.h"

RankingRow g_ranking[RANKING_ROWS + 1];
RankingState g_ranking_state = nullptr;

namespace {

constexpr uint32_t RECORD_SIZE = 48;
constexpr uint32_t FILE_SIZE = RECORD_SIZE * (RANKING_ROWS + 1);
constexpr uint32_t FIELDS_PER_RECORD = RECORD_SIZE / 4;

// The save goes only over a table that was read, or where there was none: one
// that is there but could not be read (no read permission, too many open
// files, a disk error) is still the player's, and the defaults shown in its
// place must not replace it.
bool g_may_replace_table = true;

void blank_name(RankingEntry& e) {
    for (int32_t& g : e.name) g = GLYPH_BLANK;
}

// A damaged file shows and saves back only what a game could have produced:
// the score within the cap, one of the two characters, glyphs that exist.
void keep_in_range(RankingEntry& e) {
    e.character = std::clamp(e.character, 0, 1);
    e.score = std::clamp(e.score, 0, SCORE_CAP);
    for (int32_t& g : e.name)
        if (g < 0 || g >= GLYPH_COUNT) g = GLYPH_BLANK;
}

}   // namespace

void ranking_init() {
    for (int32_t row = 0; row < RANKING_ROWS; ++row) {
        g_ranking[row].entry.character = row & 1;
        g_ranking[row].entry.score = 5000 - 500 * row;
        blank_name(g_ranking[row].entry);
    }
    g_ranking[RANKING_ROWS].entry.character = 0;
    g_ranking[RANKING_ROWS].entry.score = 0;
    blank_name(g_ranking[RANKING_ROWS].entry);
    g_ranking_state = ranking_slide_in;
    ranking_load();
}

void ranking_load() {
    g_may_replace_table = host_file_missing("score.dat");
    HostFile file = host_file_open("score.dat", HOST_FILE_READ);
    if (!file) return;
    uint8_t bytes[FILE_SIZE];
    const uint32_t size = host_file_size(file);
    const uint32_t got = host_file_read(file, bytes, FILE_SIZE);
    host_file_close(file);
    // A read that stops before the end of the file failed part way.
    if (size == 0xFFFFFFFFu || got < std::min(size, FILE_SIZE)) return;
    g_may_replace_table = true;
    // Field by field: a short file sets every whole field it holds and the
    // rest keep their defaults; bytes past the eleven records are ignored.
    const uint32_t fields = got / 4;
    for (uint32_t f = 0; f < fields; ++f) {
        RankingEntry& e = g_ranking[f / FIELDS_PER_RECORD].entry;
        const uint32_t at = f % FIELDS_PER_RECORD;
        int32_t* field = at == 0 ? &e.character : at == 1 ? &e.score : &e.name[at - 2];
        std::memcpy(field, bytes + 4 * f, 4);
    }
    for (RankingRow& row : g_ranking) keep_in_range(row.entry);
}

void ranking_save() {
    if (!g_may_replace_table) {
        std::fprintf(stderr, "orvel: the score table could not be saved: score.dat could not be read, so it stays\n");
        return;
    }
    uint8_t bytes[FILE_SIZE];
    for (int32_t row = 0; row <= RANKING_ROWS; ++row) {
        const RankingEntry& e = g_ranking[row].entry;
        uint8_t* record = bytes + RECORD_SIZE * row;
        std::memcpy(record, &e.character, 4);
        std::memcpy(record + 4, &e.score, 4);
        std::memcpy(record + 8, e.name, 40);
    }
    // Written beside the table, flushed to disk and only then put in its place,
    // so a failed or interrupted save leaves the old table whole. The file
    // beside it is made afresh: a link left under its name is never followed.
    // Files of saves killed before their rename would pile up without end.
    host_file_remove_stale_temps("score.dat");
    char temp[64];
    host_file_temp_name("score.dat", temp, sizeof temp);
    HostFile file = host_file_open(temp, HOST_FILE_CREATE_NEW);
    bool saved = file != nullptr;
    if (file) {
        saved = host_file_write(file, bytes, FILE_SIZE) == FILE_SIZE;
        saved = host_file_sync(file) && saved;
        saved = host_file_close(file) && saved;
        saved = saved && host_file_replace(temp, "score.dat");
        if (!saved) host_file_remove(temp);
    }
    if (!saved) std::fprintf(stderr, "orvel: the score table could not be saved to score.dat\n");
}

int32_t ranking_insert_score() {
    if (g_entry_score == 0) return RANKING_ROWS;
    RankingEntry* newest = &g_ranking[RANKING_ROWS].entry;
    newest->character = g_character;
    newest->score = g_entry_score;
    // Until the name entry writes one, the result has no name of its own: a
    // game closed during the entry must not save it under the old row's name.
    blank_name(*newest);
    int32_t at = RANKING_ROWS;   // where the new result is now
    for (int pass = 0; pass < 10; ++pass) {
        for (int32_t i = 0; i < RANKING_ROWS; ++i) {
            RankingEntry& upper = g_ranking[i].entry;
            RankingEntry& lower = g_ranking[i + 1].entry;
            if (upper.score < lower.score || (upper.score == lower.score && i + 1 == at)) {
                RankingEntry t = upper;
                upper = lower;
                lower = t;
                if (at == i + 1)
                    at = i;
                else if (at == i)
                    at = i + 1;
            }
        }
    }
    for (int32_t row = 0; row <= RANKING_ROWS; ++row)
        if (g_ranking[row].entry.score == g_entry_score) return row;
    return RANKING_ROWS;
}

// ---- The ranking screen ------------------------------------------------------

namespace {

constexpr int32_t SLIDE_STEP = 16;
constexpr int32_t SLIDE_OUT_LIMIT = 740;

}   // namespace

void ranking_reset_rows() {
    g_ranking_state = ranking_slide_in;
    for (int32_t i = 0; i < RANKING_ROWS; ++i) {
        g_ranking[i].x = (i & 1) == 0 ? 640 : -640;
        g_ranking[i].y = 50 + 36 * i;
    }
}

void ranking_begin() {
    ranking_reset_rows();
    set_scene(SCENE_RANKING);
}

int ranking_slide_in(RankingRow* rows) {
    int32_t arrived = 0;
    for (int32_t i = 0; i < RANKING_ROWS; ++i) {
        RankingRow& r = rows[i];
        if ((i & 1) == 0) {
            r.x -= SLIDE_STEP;
            if (r.x < 0) r.x = 0;
        } else {
            r.x += SLIDE_STEP;
            if (r.x > 0) r.x = 0;
        }
        if (r.x == 0) ++arrived;
    }
    if (arrived == RANKING_ROWS) g_ranking_state = ranking_wait;
    return 1;
}

int ranking_wait(RankingRow*) {
    if (key_pressed(KEY_ENTER) || key_pressed(KEY_Z)) {
        g_ranking_state = ranking_slide_out;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    }
    return 1;
}

int ranking_slide_out(RankingRow* rows) {
    for (int32_t i = 0; i < RANKING_ROWS; ++i) {
        RankingRow& r = rows[i];
        if ((i & 1) == 0) {
            r.x -= SLIDE_STEP;
            if (r.x < -SLIDE_OUT_LIMIT) r.x = -SLIDE_OUT_LIMIT;
        } else {
            r.x += SLIDE_STEP;
            if (r.x > SLIDE_OUT_LIMIT) r.x = SLIDE_OUT_LIMIT;
        }
    }
    return rows[0].x == -SLIDE_OUT_LIMIT ? 0 : 1;
}

int ranking_run_state() { return g_ranking_state(g_ranking); }

void ranking_update() {
    poll_keys();
    if (ranking_run_state() == 0) set_scene(SCENE_TITLE);
}

void ranking_draw_row(const RankingRow* row, int32_t index) {
    draw_number_large(row->x + 10, row->y, index + 1, 2, 10);
    draw_character_icon(row->x + 60, row->y, row->entry.character);
    int32_t pen = row->x + 100;
    for (int32_t code : row->entry.name) {
        RECT glyph;
        lookup_glyph_rect(code, &glyph);
        // A blank cell is not drawn but still takes the blank glyph's width.
        draw_glyph(code, pen, row->y, code != GLYPH_BLANK ? 1 : 0, 0xFFFFFFFFu);
        pen += glyph.right - glyph.left;
    }
    draw_number_large(row->x + 450, row->y, row->entry.score, 8, 10000000);
}

void ranking_draw_rows() {
    for (int32_t i = 0; i < RANKING_ROWS; ++i) ranking_draw_row(&g_ranking[i], i);
}

void ranking_draw() {
    draw_background_2();
    const RECT name_label{1181, 627, 1266, 648};
    const RECT score_label{1275, 628, 1370, 649};
    draw_sprite_scaled(100, 20, 1, 0xFFFFFFFFu, &name_label, nullptr);
    draw_sprite_scaled(500, 20, 1, 0xFFFFFFFFu, &score_label, nullptr);
    ranking_draw_rows();
}
