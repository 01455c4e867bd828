/*
 * Converts between 16-bit mono samples and RIFF/WAVE bytes. The encoder writes one fixed layout,
 * while the decoder walks the chunks, skips unknown ones and returns the first data chunk that
 * follows a suitable format chunk.
 */
#include "tools/content_wave.h"

#include <cstring>

Bytes encode_wave(const std::vector<int16_t>& samples, int rate) {
    uint32_t data_bytes = uint32_t(samples.size() * 2);
    Bytes out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts everything after this field: three samples are 6 data bytes, so it holds 42 and the
    // file has 50 bytes.
    put_u32(out, 36 + data_bytes + (data_bytes & 1));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(out, 16);
    put_u16(out, 1);   // PCM
    put_u16(out, 1);   // mono
    put_u32(out, uint32_t(rate));
    put_u32(out, uint32_t(rate) * 2);
    put_u16(out, 2);    // block align
    put_u16(out, 16);   // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put_u32(out, data_bytes);
    for (int16_t s : samples) put_u16(out, uint16_t(s));
    return out;
}

bool decode_wave(const Bytes& file, std::vector<int16_t>* samples, int* rate) {
    if (file.size() < 44 || std::memcmp(file.data(), "RIFF", 4) || std::memcmp(file.data() + 8, "WAVE", 4))
        return false;
    size_t p = 12;
    bool have_fmt = false;
    while (p + 8 <= file.size()) {
        uint32_t size = get_u32(file, p + 4);
        if (p + 8 + size > file.size()) return false;
        // The chunk is known to lie inside the file by now, so 16 bytes of size make the fixed
        // offsets readable.
        if (!std::memcmp(file.data() + p, "fmt ", 4) && size >= 16) {
            *rate = int(get_u32(file, p + 12));
            have_fmt = file[p + 8] == 1 && file[p + 10] == 1 && file[p + 22] == 16;
        } else if (!std::memcmp(file.data() + p, "data", 4) && have_fmt) {
            samples->clear();
            for (size_t i = 0; i + 1 < size; i += 2)
                samples->push_back(int16_t(uint16_t(file[p + 8 + i] | file[p + 9 + i] << 8)));
            return true;
        }
        // RIFF chunks start at even offsets, so an odd size is followed by a pad byte.
        p += 8 + size + (size & 1);
    }
    return false;
}
