// Helpers shared by the tests: scratch directories, archive and file fixtures,
// and a fresh game for each test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh, empty directory made the working directory; restored and removed
// when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

void write_file(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file(const std::string& name);
bool file_exists(const std::string& name);
// The name this process writes the score table under before putting it in place.
std::string score_temp_name();

// A small RGBA PNG of the given size, filled with one colour.
std::vector<uint8_t> make_png(int width, int height, uint32_t argb);
// A RIFF/WAVE PCM file of 16-bit mono samples at the given rate.
std::vector<uint8_t> make_wave(const std::vector<int16_t>& samples, int rate);

// Archive entries in order 0..30; the archive writer lays them out back to back.
std::vector<uint8_t> make_archive(const std::vector<std::vector<uint8_t>>& entries);
// A random table of `count` values, value i = i * 7919 + 13 unless given.
std::vector<uint8_t> make_random_table(int count);
// A whole valid archive: random table, a 64x64 atlas PNG and 29 short tones.
std::vector<uint8_t> make_test_archive();

void put_i32(std::vector<uint8_t>& out, int32_t v);
