/*
 * Packs integers into byte vectors low byte first and moves whole files between disk and memory,
 * reporting file failures as false.
 */
#include "tools/content_io.h"

#include <cstdio>

void put_u16(Bytes& out, uint32_t v) {
    // Only the low 16 bits are kept: 0x12345 is stored as 45 23.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put_u32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

void put_bytes(Bytes& out, const Bytes& data) { out.insert(out.end(), data.begin(), data.end()); }

uint32_t get_u32(const Bytes& in, size_t pos) {
    // Each byte is widened before shifting, since a promoted int could overflow at 24 bits.
    return uint32_t(in[pos]) | uint32_t(in[pos + 1]) << 8 | uint32_t(in[pos + 2]) << 16 | uint32_t(in[pos + 3]) << 24;
}

bool load_file(const std::string& path, Bytes* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    // fread returns 0 at the end and on an error alike; after an error out holds what was read so
    // far.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool load_text_file(const std::string& path, std::string* out) {
    Bytes b;
    if (!load_file(path, &b)) return false;
    out->assign(b.begin(), b.end());
    return true;
}

bool save_file(const std::string& path, const Bytes& data) {
    // Write beside the target and rename, so an interrupted build never
    // leaves a half-written data file behind.
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose flushes buffered data, so its failure counts too; it comes first so the file is
    // closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}
