// The resource archive "data.dat" and the random-number table in entry 0.
#pragma once
#include <cstdint>

constexpr int32_t ARCHIVE_ENTRY_COUNT = 31;
constexpr int32_t ARCHIVE_RANDOM_TABLE = 0;
constexpr int32_t ARCHIVE_ATLAS = 1;
constexpr int32_t ARCHIVE_FIRST_SOUND = 2;
constexpr int32_t ARCHIVE_HEADER_SIZE = 124;
constexpr int32_t RANDOM_STEP = 40;
constexpr int32_t RANDOM_CURSOR_MAX = 32766;
constexpr int32_t RANDOM_TABLE_MIN_VALUES = 32761;
// Far above any archive the build makes (a few MiB); a larger file is refused
// unread rather than taken whole into memory.
constexpr uint32_t ARCHIVE_MAX_SIZE = 256u << 20;

extern uint8_t* g_archive;
extern uint32_t g_archive_size;
extern const int32_t* g_random_table;
extern int32_t g_random_cursor;

int load_archive();
// Pointer to entry index's bytes, their count in *size.
const uint8_t* archive_entry(int32_t index, uint32_t* size);
void free_archive();
int bind_random_table();
int32_t random_below(int32_t n);
