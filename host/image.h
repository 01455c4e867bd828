// Image files in memory: PNG (libpng) and JPEG (libjpeg) decoding for the
// atlas, and PNG encoding for screenshots and test fixtures. Damaged input
// fails cleanly: no crash, no read outside the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t IMAGE_MAX_SIDE = 8192;

struct HostImage {
    uint32_t width = 0;
    uint32_t height = 0;
    bool has_alpha = false;         // false for JPEG and for PNG without alpha
    std::vector<uint32_t> pixels;   // 0xAARRGGBB, width per row; alpha 0xFF when has_alpha is false
};

// Decodes a PNG or JPEG held in memory. On failure returns false, leaves *out
// empty and, when error is given, says why.
bool image_decode(const uint8_t* data, size_t size, HostImage* out, std::string* error = nullptr);
bool image_decode_png(const uint8_t* data, size_t size, HostImage* out, std::string* error = nullptr);
bool image_decode_jpeg(const uint8_t* data, size_t size, HostImage* out, std::string* error = nullptr);

// Where a decoder writes the image once it knows its size: returns the first
// row and sets *stride to the words from one row to the next, or returns null
// to refuse the image. Should not throw: the decoder would leak its state.
struct ImageTarget {
    virtual ~ImageTarget() = default;
    virtual uint32_t* place(uint32_t width, uint32_t height, bool has_alpha, size_t* stride) = 0;
};
// The same decoders, writing straight into the target (which may hold
// rows of a failed decode).
bool image_decode_to(const uint8_t* data, size_t size, ImageTarget* target, std::string* error = nullptr);
bool image_decode_png_to(const uint8_t* data, size_t size, ImageTarget* target, std::string* error = nullptr);
bool image_decode_jpeg_to(const uint8_t* data, size_t size, ImageTarget* target, std::string* error = nullptr);

// Encodes 0xAARRGGBB pixels as an 8-bit PNG (with alpha when with_alpha).
bool image_encode_png(const uint32_t* pixels, uint32_t width, uint32_t height, bool with_alpha,
                      std::vector<uint8_t>* out);
bool image_write_png_file(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
                          bool with_alpha);
