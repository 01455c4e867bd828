// RGBA images in memory and as PNG, for the content tools.
#pragma once
#include "tools/content_io.h"

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0xAARRGGBB, row-major
};

Image make_image(int width, int height, uint32_t fill);
void fill_rect(Image& img, int x, int y, int w, int h, uint32_t argb);
// Copies a w by h block from src (sx, sy) to dst (dx, dy), clipped to both.
void blit(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h);
bool encode_png(const Image& img, Bytes* out);
bool decode_png(const Bytes& data, Image* img);
