// The packer: the layout of "data.dat", the random table, and the archive the
// build makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tools/content_archive.h"
#include "tools/content_image.h"
#include "tools/content_wave.h"
#include "tools/synth.h"

namespace {
Bytes built_archive() {
    Bytes file;
    EXPECT_TRUE(load_file(std::string(ORVEL_GAME_DIR) + "/data.dat", &file));
    return file;
}
}   // namespace

TEST(ContentArchive, LayoutRoundTrips) {
    std::vector<Bytes> entries;
    for (int i = 0; i < ARCHIVE_ENTRIES; i++) entries.push_back(Bytes(size_t(i * 3 % 7), uint8_t(i)));   // sizes 0..6
    Bytes file = build_archive(entries);
    // Offsets count from byte 124; entry 0 comes first, its size right after the table.
    EXPECT_EQ(get_u32(file, 0), 0u);
    EXPECT_EQ(get_u32(file, 124), 0u);
    for (int i = 0; i < ARCHIVE_ENTRIES; i++) {
        size_t at = 124 + get_u32(file, size_t(i) * 4);
        EXPECT_EQ(at % 4, 0u) << "entry " << i << " is aligned";
        EXPECT_EQ(get_u32(file, at), entries[size_t(i)].size()) << "entry " << i;
    }
    std::vector<Bytes> back;
    std::string why;
    ASSERT_TRUE(parse_archive(file, &back, &why)) << why;
    EXPECT_EQ(back, entries);
}

TEST(ContentArchive, DamagedArchivesAreRefused) {
    std::vector<Bytes> entries(ARCHIVE_ENTRIES, Bytes(8, 1));
    Bytes good = build_archive(entries);
    struct Case {
        const char* what;
        size_t keep;      // bytes kept
        size_t poke_at;   // word to overwrite (SIZE_MAX: none)
        uint32_t value;
        const char* expect;
    };
    const Case cases[] = {
        {"shorter than the table", 100, SIZE_MAX, 0, "shorter than the offset table"},
        {"last entry cut short", good.size() - 1, SIZE_MAX, 0, "entry 30: size past the end"},
        {"offset past the end", good.size(), 4 * 5, 0x7fffffff, "entry 5: offset past the end"},
        {"size past the end", good.size(), 124, 0xfffffff0u, "entry 0: size past the end"},
    };
    for (const Case& c : cases) {
        Bytes file(good.begin(), good.begin() + long(c.keep));
        if (c.poke_at != SIZE_MAX)
            for (int b = 0; b < 4; b++) file[c.poke_at + size_t(b)] = uint8_t(c.value >> (8 * b));
        std::vector<Bytes> out;
        std::string why;
        EXPECT_FALSE(parse_archive(file, &out, &why)) << c.what;
        EXPECT_NE(why.find(c.expect), std::string::npos) << c.what << ": " << why;
    }
}

TEST(ContentArchive, RandomTableIsNonNegativeAndWellSpread) {
    std::vector<int32_t> t = make_random_values(RANDOM_TABLE_SEED, RANDOM_TABLE_VALUES);
    ASSERT_GE(t.size(), 32761u);
    for (int32_t v : t) ASSERT_GE(v, 0);
    // The game reads every 40th value from index 0 to 32,760 and takes them
    // modulo 2..160: each remainder should turn up about equally often.
    for (int n = 2; n <= 160; n++) {
        std::vector<int> hist(size_t(n), 0);
        for (int i = 0; i <= 32760; i += 40) hist[size_t(t[size_t(i)] % n)]++;
        double expect = 820.0 / n, chi = 0.0;
        for (int h : hist) chi += (h - expect) * (h - expect) / expect;
        double df = n - 1;
        EXPECT_LT(chi, df + 5.0 * std::sqrt(2.0 * df) + 5.0) << "n = " << n;
    }
    // Chance 1/2 draws in a row should not repeat a pattern.
    int runs = 0;
    for (int i = 40; i <= 32760; i += 40) runs += (t[size_t(i)] & 1) != (t[size_t(i - 40)] & 1);
    EXPECT_GT(runs, 330);
    EXPECT_LT(runs, 490);
    EXPECT_EQ(t, make_random_values(RANDOM_TABLE_SEED, RANDOM_TABLE_VALUES));
}

TEST(ContentArchive, TheBuiltArchiveHoldsTableAtlasAndSounds) {
    std::vector<Bytes> entries;
    std::string why;
    ASSERT_TRUE(parse_archive(built_archive(), &entries, &why)) << why;
    ASSERT_EQ(entries.size(), 31u);
    EXPECT_EQ(entries[0], random_table_bytes(make_random_values(RANDOM_TABLE_SEED, RANDOM_TABLE_VALUES)));
    Image atlas;
    ASSERT_TRUE(decode_png(entries[1], &atlas));
    EXPECT_EQ(atlas.width, 2048);
    EXPECT_EQ(atlas.height, 2048);
    // The sounds are the synthesiser's, byte for byte: generation is deterministic.
    for (int s = 0; s < 29; s++)
        EXPECT_EQ(entries[size_t(2 + s)], encode_wave(to_pcm16(make_sound(s)), SYNTH_RATE)) << "sound " << s;
}
