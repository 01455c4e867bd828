/*
 * Compresses 32-bit pixels into a JPEG held in memory, using libjpeg. encode_jpeg owns the library
 * object and the output buffer, while compress makes the calls from the image settings to the
 * finish. A library error in those calls goes through jump_out back to the setjmp in compress,
 * which then returns false.
 */
#include "tests/support/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, and jump_out
// casts that to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void jump_out(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// Nothing with a destructor lives here: the library's errors jump out of it.
bool compress(jpeg_compress_struct* cinfo, JpegError* err, const uint32_t* pixels, uint32_t width, uint32_t height,
              int quality) {
    if (setjmp(err->jump)) return false;
    cinfo->image_width = width;
    cinfo->image_height = height;
    cinfo->input_components = 4;
    // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A, so the fourth byte is
    // skipped as padding.
    cinfo->in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(pixels) +
                                                  static_cast<size_t>(cinfo->next_scanline) * width);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}   // namespace

bool encode_jpeg(const uint32_t* pixels, uint32_t width, uint32_t height, int quality, std::vector<uint8_t>* out) {
    out->clear();
    if (!pixels || width == 0 || height == 0) return false;
    jpeg_compress_struct cinfo;
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jump_out;
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long mem_size = 0;
    jpeg_mem_dest(&cinfo, &mem, &mem_size);
    bool ok = compress(&cinfo, &err, pixels, width, height, quality);
    jpeg_destroy_compress(&cinfo);
    if (ok && mem) out->assign(mem, mem + mem_size);
    std::free(mem);
    return ok && !out->empty();
}
