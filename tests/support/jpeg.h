// JPEG files made in memory for the decoder's tests.
#pragma once
#include <cstdint>
#include <vector>

// Encodes 0xAARRGGBB pixels (alpha ignored) as a baseline JPEG at the given
// quality. Returns false on a library error or an empty image.
bool encode_jpeg(const uint32_t* pixels, uint32_t width, uint32_t height, int quality, std::vector<uint8_t>* out);
