// "data.dat" loading, entry lookup, damaged archives and the random table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "host/headless.h"
#include "platform/archive.h"
#include "tests/support/fixture.h"

namespace {

// Writes archives into a scratch directory, well-formed or deliberately damaged, and checks that
// load_archive accepts or refuses them. The layout used throughout is 31 four-byte offsets (124
// bytes), counted from the end of that header, each leading to a four-byte size and then the
// entry's bytes. Loaded archives are freed in TearDown or inside the loops that load several. The
// random-number tests need no file: they point g_random_table at a vector of their own.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
    void TearDown() override { free_archive(); }
    ScratchDir dir;
};

TEST_F(ArchiveTest, EntriesAreFoundInPlaceInAnyOrder) {
    // Entries laid out in reverse order, with a gap.
    std::vector<uint8_t> body;
    std::vector<int32_t> offsets(31);
    std::vector<std::vector<uint8_t>> data(31);
    data[0] = make_random_table(32761);
    // Entry i is i bytes of value i, so a wrong offset or a wrong size shows up in the comparison.
    for (int i = 1; i < 31; ++i) data[i] = std::vector<uint8_t>(static_cast<size_t>(i), static_cast<uint8_t>(i));
    for (int i = 30; i >= 0; --i) {
        body.push_back(0xEE);   // gap
        // Taken after the gap byte, so it points at the size field: entry 30 gets offset 1, and
        // entry 29 gets 1 + 4 + 30 + 1 = 36.
        offsets[i] = static_cast<int32_t>(body.size());
        put_i32(body, static_cast<int32_t>(data[i].size()));
        body.insert(body.end(), data[i].begin(), data[i].end());
    }
    std::vector<uint8_t> file;
    for (int32_t o : offsets) put_i32(file, o);
    file.insert(file.end(), body.begin(), body.end());
    write_file("data.dat", file);

    ASSERT_EQ(load_archive(), 1);
    for (int i = 1; i < 31; ++i) {
        uint32_t size = 0;
        const uint8_t* p = archive_entry(i, &size);
        ASSERT_EQ(size, static_cast<uint32_t>(i));
        EXPECT_EQ(std::memcmp(p, data[i].data(), size), 0);
    }
    EXPECT_NE(g_random_table, nullptr);
}

struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>& file);
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Copies bytes because a field may lie at an unaligned position in the file.
void set_i32(std::vector<uint8_t>& f, size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); }
int32_t get_i32(const std::vector<uint8_t>& f, size_t at) {
    int32_t v;
    std::memcpy(&v, &f[at], 4);
    return v;
}

class DamagedArchiveTest : public ArchiveTest, public ::testing::WithParamInterface<Damage> {};

// Each case damages a fresh, valid archive in one way, so the refusal can be put down to that
// damage alone.
TEST_P(DamagedArchiveTest, IsRefusedInsteadOfReadPastItsBlock) {
    std::vector<uint8_t> file = make_test_archive();
    GetParam().apply(file);
    write_file("data.dat", file);
    EXPECT_EQ(load_archive(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedArchiveTest,
    ::testing::Values(
        Damage{"empty_file", [](std::vector<uint8_t>& f) { f.clear(); }},
        Damage{"header_cut_short", [](std::vector<uint8_t>& f) { if (f.size() > 100) f.erase(f.begin() + 100, f.end()); }},
        Damage{"offset_past_end", [](std::vector<uint8_t>& f) { set_i32(f, 4 * 7, 0x7FFFFF00); }},
        Damage{"negative_offset", [](std::vector<uint8_t>& f) { set_i32(f, 4 * 3, -200); }},
        Damage{"size_header_cut", [](std::vector<uint8_t>& f) {
                   // Leaves just two of the size field's four bytes inside the file.
                   set_i32(f, 4 * 30, static_cast<int32_t>(f.size()) - 124 - 2);
               }},
        Damage{"size_past_end", [](std::vector<uint8_t>& f) {
                   // Entry 30 ends the test archive, so one byte more in its size reaches past the
                   // end of the file.
                   size_t at = 124 + static_cast<size_t>(get_i32(f, 4 * 30));
                   set_i32(f, at, get_i32(f, static_cast<int32_t>(at)) + 1);
               }},
        Damage{"negative_size", [](std::vector<uint8_t>& f) {
                   set_i32(f, 124 + static_cast<size_t>(get_i32(f, 4 * 5)), -1);
               }},
        Damage{"file_truncated", [](std::vector<uint8_t>& f) { f.pop_back(); }},
        Damage{"random_table_too_short", [](std::vector<uint8_t>& f) {
                   // Entry 0 placed at the very end with fewer than 32,761 values.
                   std::vector<uint8_t> table = make_random_table(32760);
                   // The offset is taken before the append, so it leads to the new size field at
                   // the old end of the file. Draws read as far as index 32760 (819 * 40), which a
                   // table of 32,760 values does not have.
                   set_i32(f, 0, static_cast<int32_t>(f.size()) - 124);
                   put_i32(f, static_cast<int32_t>(table.size()));
                   f.insert(f.end(), table.begin(), table.end());
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, MissingOrUnopenableFileFails) {
    EXPECT_EQ(load_archive(), 0);
    write_file("data.dat", make_test_archive());
    headless_fail_file_open("data.dat");
    EXPECT_EQ(load_archive(), 0);
}

// A valid archive with a sparse tail: a huge one was read whole (gigabytes of
// memory, a slow start); past the limit it is refused before anything is taken.
TEST_F(ArchiveTest, OversizedFileIsRefusedUnread) {
    const struct {
        // The sizes are 64-bit values: 3 << 30 would overflow an int, and such a file is also
        // longer than a signed 32-bit size can tell.
        off_t size;
        bool loads;
    } cases[] = {{0, true}, {1 << 20, true}, {off_t{ARCHIVE_MAX_SIZE} + 1, false}, {off_t{3} << 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        write_file("data.dat", make_test_archive());
        // Size 0 means the archive as written; truncating to 0 would empty it.
        if (c.size) {
            ASSERT_EQ(::truncate("data.dat", c.size), 0);
        }
        EXPECT_EQ(load_archive(), c.loads ? 1 : 0);
        EXPECT_EQ(g_archive != nullptr, c.loads);
        free_archive();
    }
}

// Entry 0 is judged by the room left in the file, not by its size field, so even -1 loads here,
// while the same value in entry 5 is refused above.
TEST_F(ArchiveTest, RandomTableSizeFieldIsNotUsed) {
    for (int32_t field : {0, -1, 0x7FFFFFFF}) {
        std::vector<uint8_t> file = make_test_archive();
        set_i32(file, 124 + static_cast<size_t>(get_i32(file, 0)), field);
        write_file("data.dat", file);
        EXPECT_EQ(load_archive(), 1) << field;
        free_archive();
    }
}

// Gives random_below a table of the minimum length with the cursor at 0. The pointer is cleared
// afterwards because the vector dies with the fixture.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.assign(32761, 1000);
        g_random_table = table.data();
        g_random_cursor = 0;
    }
    void TearDown() override { g_random_table = nullptr; }
    std::vector<int32_t> table;
};

TEST_F(RandomTest, RemainderKeepsTheSignAndNegativeGivesZero) {
    table[0] = 7;
    // The second draw reads index 40, one step on. -3 % 4 is -3 in C++, and a negative remainder
    // is returned as 0.
    table[40] = -3;
    EXPECT_EQ(random_below(4), 3);
    EXPECT_EQ(random_below(4), 0);
    EXPECT_EQ(g_random_cursor, 80);
}

TEST_F(RandomTest, EightHundredTwentyDrawsWrapToTheFirstValue) {
    for (int i = 0; i < 820; ++i) table[static_cast<size_t>(i) * 40] = i;
    for (int i = 0; i < 820; ++i) ASSERT_EQ(random_below(1000), i);
    // The last draw read index 32760 and left the cursor past RANDOM_CURSOR_MAX. It is not wrapped
    // until the next call, which reads index 0 and leaves 40.
    EXPECT_EQ(g_random_cursor, 32800);
    EXPECT_EQ(random_below(1000), 0);
    EXPECT_EQ(g_random_cursor, 40);
    EXPECT_EQ(random_below(1000), 1);
}

TEST_F(RandomTest, ResultIsAlwaysBelowN) {
    // Fills the table with values from -1,000,000 to 1,000,002, so both signs occur; the product
    // needs 64 bits, as it passes 3.4 billion.
    for (int i = 0; i < 32761; ++i)
        table[static_cast<size_t>(i)] = static_cast<int32_t>((static_cast<int64_t>(i) * 104729) % 2000003) - 1000000;
    // 900 draws exceed the 820 of one trip through the table, so the wrap is covered for each n.
    for (int n : {1, 2, 3, 7, 160})
        for (int i = 0; i < 900; ++i) {
            int32_t r = random_below(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
        }
}

}   // namespace
