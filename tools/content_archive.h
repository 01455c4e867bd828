// The archive "data.dat": 31 entry offsets counted from the end of the table,
// then per entry a 32-bit size and its bytes.
#pragma once
#include "tools/content_io.h"

constexpr int ARCHIVE_ENTRIES = 31;
constexpr size_t ARCHIVE_TABLE_BYTES = 124;
constexpr int RANDOM_TABLE_VALUES = 32768;   // the game reads up to index 32,760
constexpr uint64_t RANDOM_TABLE_SEED = 0x4f5256454c564f4eull;

// Non-negative 31-bit values from a fixed seed.
std::vector<int32_t> make_random_values(uint64_t seed, int count);
Bytes random_table_bytes(const std::vector<int32_t>& values);

// Lays out entries 0..30 in order, each starting on a 4-byte boundary.
Bytes build_archive(const std::vector<Bytes>& entries);
// Splits an archive back into its entries; false (with a reason) when the
// table, a size or an entry does not fit inside the file.
bool parse_archive(const Bytes& file, std::vector<Bytes>* entries, std::string* why);
