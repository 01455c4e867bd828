/*
 * Makes a repeatable table of pseudo-random numbers as bytes, and packs or unpacks an archive of
 * sized entries behind a table of offsets. build_archive writes one offset per entry given, while
 * parse_archive expects ARCHIVE_ENTRIES of them, so a list must have that length to be read back.
 */
#include "tools/content_archive.h"

std::vector<int32_t> make_random_values(uint64_t seed, int count) {
    // splitmix64: every output bit depends on every seed bit, so the values
    // the game samples (every 40th) are as well spread as the whole table.
    std::vector<int32_t> out;
    out.reserve(size_t(count));
    uint64_t s = seed;
    for (int i = 0; i < count; i++) {
        s += 0x9e3779b97f4a7c15ull;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        // Dropping 33 bits keeps the top 31, so the sign bit is never set.
        out.push_back(int32_t(uint32_t(z >> 33)));
    }
    return out;
}

Bytes random_table_bytes(const std::vector<int32_t>& values) {
    Bytes out;
    out.reserve(values.size() * 4);
    for (int32_t v : values) put_u32(out, uint32_t(v));
    return out;
}

Bytes build_archive(const std::vector<Bytes>& entries) {
    Bytes body;
    std::vector<uint32_t> offsets;
    for (const Bytes& e : entries) {
        while (body.size() % 4) body.push_back(0);
        // Offsets count from the start of the body: a 5-byte first entry takes 4 + 5 = 9 bytes,
        // padded to 12, so the second offset is 12.
        offsets.push_back(uint32_t(body.size()));
        put_u32(body, uint32_t(e.size()));
        put_bytes(body, e);
    }
    Bytes out;
    for (uint32_t o : offsets) put_u32(out, o);
    put_bytes(out, body);
    return out;
}

bool parse_archive(const Bytes& file, std::vector<Bytes>* entries, std::string* why) {
    entries->clear();
    if (file.size() < ARCHIVE_TABLE_BYTES) {
        *why = "file shorter than the offset table";
        return false;
    }
    for (int i = 0; i < ARCHIVE_ENTRIES; i++) {
        // Summed in 64 bits, so a huge offset or size fails the range checks instead of wrapping
        // round.
        uint64_t at = ARCHIVE_TABLE_BYTES + uint64_t(get_u32(file, size_t(i) * 4));
        if (at + 4 > file.size()) {
            *why = "entry " + std::to_string(i) + ": offset past the end";
            return false;
        }
        uint64_t size = get_u32(file, size_t(at));
        if (at + 4 + size > file.size()) {
            *why = "entry " + std::to_string(i) + ": size past the end";
            return false;
        }
        entries->emplace_back(file.begin() + long(at + 4), file.begin() + long(at + 4 + size));
    }
    return true;
}
