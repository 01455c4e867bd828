// The score table and "score.dat".
#pragma once
#include <cstdint>

constexpr int32_t RANKING_ROWS = 10;
constexpr int32_t GLYPH_BLANK = 28;

struct RankingEntry {
    int32_t character;
    int32_t score;
    int32_t name[10];
};

struct RankingRow {
    int32_t x, y;
    RankingEntry entry;
};

using RankingState = int (*)(RankingRow* rows);

extern RankingRow g_ranking[RANKING_ROWS + 1];
extern RankingState g_ranking_state;

void ranking_init();
void ranking_load();
void ranking_save();
int32_t ranking_insert_score();

// The ranking screen: the rows slide in, wait for a confirmation, slide out.
void ranking_begin();
void ranking_reset_rows();
void ranking_update();
void ranking_draw();
int ranking_run_state();
int ranking_slide_in(RankingRow* rows);
int ranking_wait(RankingRow* rows);
int ranking_slide_out(RankingRow* rows);
void ranking_draw_rows();
void ranking_draw_row(const RankingRow* row, int32_t index);
