/*
 * Builds, draws on and converts images held as row-major 0xAARRGGBB words. Drawing clips pixel by
 * pixel, so a rectangle may lie partly or wholly outside an image. Encoding reorders each word
 * into RGBA bytes and streams the PNG through a callback into a byte vector; decoding has libpng
 * deliver the words straight into the pixel array.
 */
#include "tools/content_image.h"

#include <png.h>

#include <cstring>

Image make_image(int width, int height, uint32_t fill) {
    Image img;
    img.width = width;
    img.height = height;
    img.pixels.assign(size_t(width) * size_t(height), fill);
    return img;
}

void fill_rect(Image& img, int x, int y, int w, int h, uint32_t argb) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (i >= 0 && j >= 0 && i < img.width && j < img.height)
                img.pixels[size_t(j) * size_t(img.width) + size_t(i)] = argb;
}

// Pixels are overwritten, alpha included, not blended. Copying runs top-left first, so an
// overlapping copy down or right within one image would reread pixels already written.
void blit(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h) {
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            int x = sx + i, y = sy + j, tx = dx + i, ty = dy + j;
            // With dx = -2, columns i = 0 and 1 are skipped and i = 2 lands on column 0.
            if (x < 0 || y < 0 || x >= src.width || y >= src.height) continue;
            if (tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
            dst.pixels[size_t(ty) * size_t(dst.width) + size_t(tx)] =
                src.pixels[size_t(y) * size_t(src.width) + size_t(x)];
        }
}

namespace {
void png_append(png_structp png, png_bytep data, png_size_t len) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
void png_no_flush(png_structp) {}

}   // namespace

bool encode_png(const Image& img, Bytes* out) {
    out->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(size_t(img.width) * 4);
    // libpng reports errors by jumping back here with a nonzero result. The row buffer is built
    // before this point so that its destructor still runs; out may keep a partial PNG.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, out, png_append, png_no_flush);
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; y++) {
        for (int x = 0; x < img.width; x++) {
            uint32_t p = img.pixels[size_t(y) * size_t(img.width) + size_t(x)];
            // 0x80FF2010 becomes the bytes FF 20 10 80.
            row[size_t(x) * 4 + 0] = uint8_t(p >> 16);
            row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 4 + 2] = uint8_t(p);
            row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool decode_png(const Bytes& data, Image* img) {
    png_image im;
    std::memset(&im, 0, sizeof im);
    im.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&im, data.data(), data.size())) return false;
    im.format = PNG_FORMAT_BGRA;   // little-endian words of 0xAARRGGBB
    img->width = int(im.width);
    img->height = int(im.height);
    img->pixels.assign(size_t(im.width) * im.height, 0);
    // Stride 0 means tightly packed rows. On failure img keeps its new size.
    if (!png_image_finish_read(&im, nullptr, img->pixels.data(), 0, nullptr)) {
        png_image_free(&im);
        return false;
    }
    return true;
}
