// Small helpers shared by the content tools: little-endian byte buffers,
// whole-file reads and writes, and the command-line convention.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

void put_u16(Bytes& out, uint32_t v);
void put_u32(Bytes& out, uint32_t v);
void put_bytes(Bytes& out, const Bytes& data);
// Reads a little-endian word at pos; the caller checks the bounds.
uint32_t get_u32(const Bytes& in, size_t pos);

// Far above the largest file a tool reads (data.dat, the atlas): a larger one
// is refused before a byte of it is read.
constexpr size_t TOOL_INPUT_MAX_BYTES = size_t(256) << 20;

// Reads a whole input file the way the game reads its own: a plain file only
// (a link is not followed; a FIFO, device or directory is refused without
// blocking), and no more than max_bytes, which is checked before reading and
// again while reading, should the file grow. On failure *why, when given,
// names the file and says what is wrong with it.
bool load_file(const std::string& path, Bytes* out, std::string* why = nullptr,
               size_t max_bytes = TOOL_INPUT_MAX_BYTES);
bool load_text_file(const std::string& path, std::string* out, std::string* why = nullptr,
                    size_t max_bytes = TOOL_INPUT_MAX_BYTES);
bool save_file(const std::string& path, const Bytes& data);

// Every tool takes --help (or -h) anywhere on its command line: the usage
// goes to standard output and the tool exits 0. A wrong command line gets the
// message, if any, and the usage on standard error, and exit status 2.
bool asks_for_help(int argc, char** argv);
[[noreturn]] void exit_with_usage(const char* usage, bool asked, const std::string& message = "");
