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
int ranking_slide_in(RankingRow* rows);
