// Small helpers shared by the content tools: little-endian byte buffers and
// whole-file reads and writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

void put_u16(Bytes& out, uint32_t v);
void put_u32(Bytes& out, uint32_t v);
void put_bytes(Bytes& out, const Bytes& data);
// Reads a little-endian word at pos; the caller checks the bounds.
uint32_t get_u32(const Bytes& in, size_t pos);

bool load_file(const std::string& path, Bytes* out);
bool load_text_file(const std::string& path, std::string* out);
bool save_file(const std::string& path, const Bytes& data);
