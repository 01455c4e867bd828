/*
 * Gives tests a directory of their own and builds in memory the files the game reads: pictures,
 * waves and whole archives. A ScratchDir moves the process into a new temporary directory, so the
 * relative names passed to the file helpers land there until it is destroyed. The builders append
 * bytes to vectors, low byte first, and make_archive joins such vectors into one data file.
 * make_test_archive uses the other builders for a complete set of entries, ready for write_file.
 */
#include "tests/support/fixture.h"

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/host.h"

ScratchDir::ScratchDir() {
    char cwd[4096];
    // Kept for the destructor to return to; the root stands in when the current directory can't be
    // read.
    previous_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    char pattern[] = "/tmp/orvel-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

ScratchDir::~ScratchDir() {
    // The process leaves the directory before it is removed. Errors are printed or dropped, since
    // a destructor must not throw.
    if (chdir(previous_.c_str()) != 0) std::perror("chdir");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& name) { return std::filesystem::exists(name); }

std::string score_temp_name() {
    char name[64];
    host_file_temp_name("score.dat", name, sizeof name);
    return name;
}

void put_i32(std::vector<uint8_t>& out, int32_t v) {
    // Shifted as unsigned, so negative values keep their bit pattern: -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

namespace {

// libpng hands over its output in pieces, so each one is added at the end.
void png_write_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_tag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}   // namespace

std::vector<uint8_t> make_png(int width, int height, uint32_t argb) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to here, and the caller then gets an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, png_write_to_vector, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row serves for the whole picture, as every pixel has the same colour. ARGB is reordered
    // to RGBA: 0x80FF0000 becomes FF 00 00 80.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (int x = 0; x < width; ++x) {
        row[x * 4 + 0] = (argb >> 16) & 0xFF;
        row[x * 4 + 1] = (argb >> 8) & 0xFF;
        row[x * 4 + 2] = argb & 0xFF;
        row[x * 4 + 3] = (argb >> 24) & 0xFF;
    }
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> make_wave(const std::vector<int16_t>& samples, int rate) {
    std::vector<uint8_t> out;
    uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    put_tag(out, "RIFF");
    // 36 is the 4 bytes of "WAVE", 24 of the format chunk and 8 of the data chunk's header.
    put_i32(out, static_cast<int32_t>(36 + data_bytes));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_i32(out, 16);
    put_u16(out, 1);   // PCM
    put_u16(out, 1);   // mono
    put_i32(out, rate);
    put_i32(out, rate * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    put_tag(out, "data");
    put_i32(out, static_cast<int32_t>(data_bytes));
    for (int16_t s : samples) put_u16(out, static_cast<uint16_t>(s));
    return out;
}

std::vector<uint8_t> make_archive(const std::vector<std::vector<uint8_t>>& entries) {
    std::vector<uint8_t> header;
    std::vector<uint8_t> body;
    // Writes 31 entries whatever is given: missing ones get size 0 and extra ones are left out.
    // Offsets count from the end of the 124-byte header, and each entry starts with its 4-byte
    // size, so entries of 10 and 5 bytes put the third at 14 + 9 = 23.
    for (size_t i = 0; i < 31; ++i) {
        put_i32(header, static_cast<int32_t>(body.size()));
        const std::vector<uint8_t> empty;
        const auto& e = i < entries.size() ? entries[i] : empty;
        put_i32(body, static_cast<int32_t>(e.size()));
        body.insert(body.end(), e.begin(), e.end());
    }
    header.insert(header.end(), body.begin(), body.end());
    return header;
}

std::vector<uint8_t> make_random_table(int count) {
    std::vector<uint8_t> out;
    // The same numbers on each run: 13, 7932, 15851. With a count of 32761 the product stays below
    // 2^31.
    for (int i = 0; i < count; ++i) put_i32(out, static_cast<int32_t>((i * 7919 + 13) & 0x7FFFFFFF));
    return out;
}

std::vector<uint8_t> make_test_archive() {
    std::vector<std::vector<uint8_t>> entries;
    entries.push_back(make_random_table(32761));
    entries.push_back(make_png(64, 64, 0xFF808080u));
    // 29 waves after the table and the picture fill the 31 entries. Each lasts 0.1 s at a pitch of
    // its own, from 220 to 780 Hz.
    for (int s = 0; s < 29; ++s) {
        std::vector<int16_t> tone(2205);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(3000.0 *
                                           std::sin(6.2831853 * (220.0 + 20.0 * s) * static_cast<double>(i) / 22050.0));
        entries.push_back(make_wave(tone, 22050));
    }
    return make_archive(entries);
}
