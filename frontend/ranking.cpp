// The score table: its defaults, "score.dat", and the insertion of a result.
#include "frontend/ranking.h"

#include <cstring>

#include "frontend/flow.h"
#include "host/host.h"
#include "world/scene.h"

RankingRow g_ranking[RANKING_ROWS + 1];
RankingState g_ranking_state = nullptr;

namespace {

constexpr uint32_t kRecordSize = 48;
constexpr uint32_t kFileSize = kRecordSize * (RANKING_ROWS + 1);

void blank_name(RankingEntry& e) {
    for (int32_t& g : e.name) g = GLYPH_BLANK;
}

}  // namespace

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
    HostFile file = host_file_open("score.dat", HOST_FILE_READ);
    if (!file) return;
    // A short file fills only the rows it covers; the rest keep their defaults.
    for (int32_t row = 0; row <= RANKING_ROWS; ++row) {
        uint8_t record[kRecordSize];
        if (host_file_read(file, record, kRecordSize) != kRecordSize) break;
        RankingEntry& e = g_ranking[row].entry;
        std::memcpy(&e.character, record, 4);
        std::memcpy(&e.score, record + 4, 4);
        std::memcpy(e.name, record + 8, 40);
    }
    host_file_close(file);
}

void ranking_save() {
    uint8_t bytes[kFileSize];
    for (int32_t row = 0; row <= RANKING_ROWS; ++row) {
        const RankingEntry& e = g_ranking[row].entry;
        uint8_t* record = bytes + kRecordSize * row;
        std::memcpy(record, &e.character, 4);
        std::memcpy(record + 4, &e.score, 4);
        std::memcpy(record + 8, e.name, 40);
    }
    // Written beside the table and then put in its place, so a failed write
    // never leaves the old table lost or half replaced.
    HostFile file = host_file_open("score.dat.new", HOST_FILE_WRITE_TRUNCATE);
    if (!file) return;
    bool whole = host_file_write(file, bytes, kFileSize) == kFileSize;
    host_file_close(file);
    if (!whole || !host_file_replace("score.dat.new", "score.dat")) host_file_remove("score.dat.new");
}

int32_t ranking_insert_score() {
    if (g_entry_score == 0) return RANKING_ROWS;
    RankingEntry* newest = &g_ranking[RANKING_ROWS].entry;
    newest->character = g_character;
    newest->score = g_entry_score;
    int32_t at = RANKING_ROWS;   // where the new result is now
    for (int pass = 0; pass < 10; ++pass) {
        for (int32_t i = 0; i < RANKING_ROWS; ++i) {
            RankingEntry& upper = g_ranking[i].entry;
            RankingEntry& lower = g_ranking[i + 1].entry;
            if (upper.score < lower.score || (upper.score == lower.score && i + 1 == at)) {
                RankingEntry t = upper;
                upper = lower;
                lower = t;
                if (at == i + 1) at = i;
                else if (at == i) at = i + 1;
            }
        }
    }
    for (int32_t row = 0; row <= RANKING_ROWS; ++row)
        if (g_ranking[row].entry.score == g_entry_score) return row;
    return RANKING_ROWS;
}
