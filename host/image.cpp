// PNG and JPEG in memory. The decoders longjmp out of the libraries on any
// error; everything that must survive the jump lives in a context owned by
// the caller's frame, and no object with a destructor lives in a frame the
// jump skips.
#include "host/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace {

// Callers may pass a null error when they don't want the reason, so failures report through here
// instead of assigning directly.
void set_error(std::string* error, const char* text) {
    if (error) *error = text;
}

// ---- PNG -------------------------------------------------------------------------

struct PngContext {
    const uint8_t* data;
    size_t size;
    size_t pos;
    char message[200];
    ImageTarget* target;
    // Row pointers for png_read_image. They sit here, not in png_decode_guarded, because a longjmp
    // out of that function would skip the vector's destructor.
    std::vector<png_bytep> rows;
};

void png_read_memory(png_structp png, png_bytep out, size_t count) {
    PngContext* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    // pos never exceeds size, so the subtraction cannot wrap. With size 100 and pos 90, a request
    // for 20 bytes is more than the 10 left and ends the decode before the copy.
    if (count > ctx->size - ctx->pos) png_error(png, "file is truncated");
    std::memcpy(out, ctx->data + ctx->pos, count);
    ctx->pos += count;
}

// Copies the text into the context before jumping, since the caller reads it only after the png
// struct is destroyed. Must not return: libpng does not expect to continue after an error.
void png_error_to_context(png_structp png, png_const_charp message) {
    PngContext* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

// Runs inside the setjmp guard; holds nothing that needs destroying.
void png_decode_guarded(png_structp png, png_infop info, PngContext* ctx) {
    png_set_read_fn(png, ctx, png_read_memory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
        png_error(png, "image size out of range");
    // Transparency may come from an alpha channel or from a tRNS chunk, as in palette images. Both
    // are read here, before the transforms below change the layout.
    bool alpha = (color & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Together these transforms bring each PNG colour type to four 8-bit channels: palette,
    // low-depth grey and tRNS are expanded, 16-bit samples cut to 8, grey copied to three
    // channels, and a missing alpha filled with 0xFF.
    png_set_expand(png);
    png_set_strip_16(png);
    if (!(color & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_bgr(png);   // bytes B, G, R, A: one little-endian 0xAARRGGBB word
    if (!(color & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The target's rows are sized for 4 bytes per pixel, so any other layout has to stop here,
    // before libpng writes a row.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row layout");

    size_t stride = 0;
    // The target is asked only after the header has passed every check, so a refused header never
    // reaches it. A failure after this point can leave it partly written.
    uint32_t* first = ctx->target->place(width, height, alpha, &stride);
    if (!first) png_error(png, "no room for the image");
    ctx->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        ctx->rows[y] = reinterpret_cast<png_bytep>(first + static_cast<size_t>(y) * stride);
    png_read_image(png, ctx->rows.data());
}

bool png_decode_with_jump(png_structp png, png_infop info, PngContext* ctx) {
    // The jump is valid only while this frame is live, so the decoding runs in a callee and the
    // result is returned from here. An error arrives as a second, non-zero return of setjmp.
    if (setjmp(png_jmpbuf(png))) return false;
    png_decode_guarded(png, info, ctx);
    return true;
}

// ---- JPEG ------------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: the handlers get only cinfo->err, a pointer to this manager, and
    // cast it back to the whole JpegError.
    jpeg_error_mgr manager;
    jmp_buf jump;
    int warnings;
    char message[JMSG_LENGTH_MAX];
};

void jpeg_error_exit_jump(j_common_ptr cinfo) {
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Replaces the library's own handler, so nothing is printed. Decoding goes on after a warning, and
// image_decode_jpeg_to turns the count into a failure at the end.
void jpeg_count_warning(j_common_ptr cinfo, int level) {
    // Level -1 is a warning about damaged data (also a premature end).
    if (level < 0) reinterpret_cast<JpegError*>(cinfo->err)->warnings++;
}

// Raises an error of our own with the same jump as the library's errors. It writes the text
// directly because format_message only knows the library's message codes.
[[noreturn]] void jpeg_fail(jpeg_decompress_struct* cinfo, const char* text) {
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", text);
    std::longjmp(err->jump, 1);
}

struct JpegContext {
    const uint8_t* data;
    size_t size;
    ImageTarget* target;
};

void jpeg_decode_guarded(jpeg_decompress_struct* cinfo, JpegContext* ctx) {
    jpeg_mem_src(cinfo, ctx->data, static_cast<unsigned long>(ctx->size));
    jpeg_read_header(cinfo, TRUE);
    // Checked before jpeg_start_decompress, which allocates working memory according to the image
    // size.
    if (cinfo->image_width == 0 || cinfo->image_height == 0 || cinfo->image_width > IMAGE_MAX_SIDE ||
        cinfo->image_height > IMAGE_MAX_SIDE) {
        jpeg_fail(cinfo, "image size out of range");
    }
    // Has to follow jpeg_read_header, which sets the default output colour space. This gives the
    // same B, G, R, A byte order as the PNG path, with alpha 0xFF.
    cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4) jpeg_fail(cinfo, "unexpected colour layout");
    uint32_t width = cinfo->output_width;
    uint32_t height = cinfo->output_height;
    size_t stride = 0;
    uint32_t* first = ctx->target->place(width, height, false, &stride);
    if (!first) jpeg_fail(cinfo, "no room for the image");
    // jpeg_read_scanlines advances output_scanline itself. On truncated input the memory source
    // supplies an end marker and a warning, so the loop still finishes and the warning count
    // rejects the image.
    while (cinfo->output_scanline < height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(first + static_cast<size_t>(cinfo->output_scanline) * stride);
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
}

bool jpeg_decode_with_jump(jpeg_decompress_struct* cinfo, JpegError* err, JpegContext* ctx) {
    if (setjmp(err->jump)) return false;
    jpeg_decode_guarded(cinfo, ctx);
    return true;
}

// Decodes into a HostImage of its own size.
struct WholeImage : ImageTarget {
    HostImage* image;
    explicit WholeImage(HostImage* out) : image(out) {}
    uint32_t* place(uint32_t width, uint32_t height, bool has_alpha, size_t* stride) override {
        image->width = width;
        image->height = height;
        image->has_alpha = has_alpha;
        // Rows are packed, so stride equals width. At the largest size, 8192 by 8192, this is
        // 67,108,864 words or 256 MiB.
        image->pixels.assign(static_cast<size_t>(width) * height, 0);
        *stride = width;
        return image->pixels.data();
    }
};

}   // namespace

bool image_decode_png(const uint8_t* data, size_t size, HostImage* out, std::string* error) {
    *out = HostImage{};
    WholeImage whole(out);
    // A decode can fail after place has sized the image and some rows are written, so the failure
    // path empties out a second time.
    if (image_decode_png_to(data, size, &whole, error)) return true;
    *out = HostImage{};
    return false;
}

bool image_decode_jpeg(const uint8_t* data, size_t size, HostImage* out, std::string* error) {
    *out = HostImage{};
    WholeImage whole(out);
    if (image_decode_jpeg_to(data, size, &whole, error)) return true;
    *out = HostImage{};
    return false;
}

bool image_decode(const uint8_t* data, size_t size, HostImage* out, std::string* error) {
    *out = HostImage{};
    WholeImage whole(out);
    if (image_decode_to(data, size, &whole, error)) return true;
    *out = HostImage{};
    return false;
}

bool image_decode_png_to(const uint8_t* data, size_t size, ImageTarget* target, std::string* error) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        set_error(error, "not a PNG image");
        return false;
    }
    // pos starts at 0 although the signature was just checked, because libpng reads those 8 bytes
    // again through png_read_memory. The context must outlive png, which keeps pointers to it.
    PngContext ctx{data, size, 0, {0}, target, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, png_error_to_context, png_ignore_warning);
    if (!png) {
        set_error(error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        set_error(error, "out of memory");
        return false;
    }
    png_set_user_limits(png, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE);
    bool ok = png_decode_with_jump(png, info, &ctx);
    // Reached on success and after a jump alike, as both come back through png_decode_with_jump.
    // This is the one place that frees the structs once decoding has begun.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        set_error(error, ctx.message);
        return false;
    }
    // Alpha words of images without alpha are already 0xFF (filler).
    return true;
}

bool image_decode_jpeg_to(const uint8_t* data, size_t size, ImageTarget* target, std::string* error) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        set_error(error, "not a JPEG image");
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.manager);
    // Set after jpeg_std_error, which fills in the whole manager and would overwrite these two
    // handlers.
    err.manager.error_exit = jpeg_error_exit_jump;
    err.manager.emit_message = jpeg_count_warning;
    JpegContext ctx{data, size, target};
    jpeg_create_decompress(&cinfo);
    bool ok = jpeg_decode_with_jump(&cinfo, &err, &ctx);
    jpeg_destroy_decompress(&cinfo);
    // The library patches over damaged data and still reports success. Here a single warning fails
    // the image, though its rows have already gone to the target.
    if (ok && err.warnings > 0) {
        ok = false;
        std::snprintf(err.message, sizeof err.message, "damaged JPEG data");
    }
    if (!ok) {
        set_error(error, err.message);
        return false;
    }
    return true;
}

// Chooses by the leading bytes alone. Input of 2 or 3 bytes starting FF D8 goes to the JPEG
// decoder, whose 4-byte minimum then refuses it.
bool image_decode_to(const uint8_t* data, size_t size, ImageTarget* target, std::string* error) {
    if (data && size >= 8 && png_sig_cmp(data, 0, 8) == 0) return image_decode_png_to(data, size, target, error);
    if (data && size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return image_decode_jpeg_to(data, size, target, error);
    set_error(error, "unknown image format");
    return false;
}

bool image_encode_png(const uint32_t* pixels, uint32_t width, uint32_t height, bool with_alpha,
                      std::vector<uint8_t>* out) {
    out->clear();
    if (!pixels || width == 0 || height == 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = with_alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    std::vector<uint8_t> packed;
    const void* buffer = pixels;
    // PNG_FORMAT_BGR expects three bytes per pixel, so the alpha byte is squeezed out first:
    // 0xFF102030 becomes 30 20 10. With alpha, the words are passed as they lie in little-endian
    // memory.
    if (!with_alpha) {
        packed.resize(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
            packed[i * 3 + 0] = static_cast<uint8_t>(pixels[i]);
            packed[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
            packed[i * 3 + 2] = static_cast<uint8_t>(pixels[i] >> 16);
        }
        buffer = packed.data();
    }
    png_alloc_size_t bytes = 0;
    // The first pass only measures the encoded size, the second writes into a buffer of that size.
    // A row stride of 0 means tightly packed rows.
    if (!png_image_write_get_memory_size(image, bytes, 0, buffer, 0, nullptr)) return false;
    out->resize(bytes);
    if (!png_image_write_to_memory(&image, out->data(), &bytes, 0, buffer, 0, nullptr)) {
        out->clear();
        return false;
    }
    out->resize(bytes);
    return true;
}

bool image_write_png_file(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
                          bool with_alpha) {
    std::vector<uint8_t> bytes;
    // Encoding comes before the file is opened, so pixels that cannot be encoded leave an existing
    // file untouched.
    if (!image_encode_png(pixels, width, height, with_alpha, &bytes)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may only reach the disk on closing, so a failed fclose counts as a failed
    // write. It stands first in the expression so that the file is closed even after a short
    // write.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}
