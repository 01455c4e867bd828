// Images for the atlas: PNG and JPEG decode exactly, damaged files fail
// cleanly, and textures get power-of-two sides with the image at the top left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <png.h>

#include "host/headless_render.h"
#include "host/image.h"
#include "host/render.h"
#include "tests/support/jpeg.h"
#include "tests/support/render_fixture.h"

namespace {

// Encodes small images in memory, decodes them with image_decode or loads them as textures, and
// compares the pixels with what went in. One generator supplies both the encoder's input and the
// expected result, so PNG can be compared exactly, while JPEG gets flat colours and a small
// tolerance. The failure tests cut files short, change bytes or enlarge the sizes in the headers,
// and expect a refusal or, for changed bytes, at least an image of consistent size.
std::vector<uint32_t> pattern(uint32_t w, uint32_t h, bool alpha) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t a = alpha ? (x * 37 + y * 11) & 0xFF : 0xFF;
            // Packed as alpha, red, green, blue from the top byte down, each from its own formula
            // so that swapped channels or axes show. Pixel (1, 1) with alpha is 48, 5, 7, 0, which
            // makes 0x30050700.
            px[y * w + x] = (a << 24) | ((x * 5) & 0xFF) << 16 | ((y * 7) & 0xFF) << 8 | ((x ^ y) & 0xFF);
        }
    return px;
}

std::vector<uint8_t> png_of(uint32_t w, uint32_t h, bool alpha) {
    std::vector<uint8_t> out;
    std::vector<uint32_t> px = pattern(w, h, alpha);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not compile in
    // a function that returns one.
    EXPECT_TRUE(image_encode_png(px.data(), w, h, alpha, &out));
    return out;
}

std::vector<uint8_t> jpeg_of(uint32_t w, uint32_t h, uint32_t colour) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, colour);
    std::vector<uint8_t> out;
    EXPECT_TRUE(encode_jpeg(px.data(), w, h, 100, &out));
    return out;
}

// The atlas's texture as the device loads it: sides and format from the file.
RenderResult texture_from(TestDevice& dev, const std::vector<uint8_t>& file, RenderTexture** out) {
    return render_create_texture_from_file_in_memory(
        dev.get(), file.data(), static_cast<uint32_t>(file.size()), RENDER_DEFAULT_SIZE, RENDER_DEFAULT_SIZE, 1, 0,
        RENDER_FMT_UNKNOWN, RENDER_POOL_MANAGED, RENDER_FILTER_NONE, RENDER_FILTER_NONE, 0, out);
}

TEST(Image, PngKeepsItsPixelsAndAlphaExactly) {
    for (bool alpha : {true, false}) {
        std::vector<uint8_t> file = png_of(37, 21, alpha);
        HostImage image;
        ASSERT_TRUE(image_decode(file.data(), file.size(), &image));
        EXPECT_EQ(image.width, 37u);
        EXPECT_EQ(image.height, 21u);
        EXPECT_EQ(image.has_alpha, alpha);
        EXPECT_EQ(image.pixels, pattern(37, 21, alpha));
    }
}

// A grey PNG, with or without its alpha channel, from the pattern's blue bytes.
std::vector<uint8_t> grey_png_of(uint32_t w, uint32_t h, bool alpha) {
    const std::vector<uint32_t> px = pattern(w, h, alpha);
    std::vector<uint8_t> samples;
    for (uint32_t p : px) {
        samples.push_back(static_cast<uint8_t>(p));
        if (alpha) samples.push_back(static_cast<uint8_t>(p >> 24));
    }
    png_image image;
    // libpng's simplified interface needs the struct zeroed and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY;
    png_alloc_size_t bytes = 0;
    // This macro takes the variables themselves, not their addresses, and encodes without an
    // output buffer to set bytes to the size needed. The row stride 0 means tightly packed rows.
    EXPECT_TRUE(png_image_write_get_memory_size(image, bytes, 0, samples.data(), 0, nullptr));
    std::vector<uint8_t> out(bytes);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &bytes, 0, samples.data(), 0, nullptr));
    out.resize(bytes);
    return out;
}

TEST(Image, GreyPngBecomesEqualRedGreenAndBlue) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "grey and alpha" : "grey");
        std::vector<uint8_t> file = grey_png_of(19, 7, alpha);
        HostImage image;
        ASSERT_TRUE(image_decode(file.data(), file.size(), &image));
        EXPECT_EQ(image.has_alpha, alpha);
        std::vector<uint32_t> expected = pattern(19, 7, alpha);
        // Keeps alpha and blue and copies blue into red and green: 0x25050001 becomes 0x25010101.
        for (uint32_t& p : expected) p = (p & 0xFF0000FFu) | (p & 0xFFu) << 16 | (p & 0xFFu) << 8;
        EXPECT_EQ(image.pixels, expected);
    }
}

TEST(Image, JpegIsOpaqueWithItsColours) {
    std::vector<uint8_t> file = jpeg_of(24, 16, 0xFF4080C0u);
    HostImage image;
    ASSERT_TRUE(image_decode(file.data(), file.size(), &image));
    EXPECT_EQ(image.width, 24u);
    EXPECT_FALSE(image.has_alpha);
    for (uint32_t p : image.pixels) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x40, 2);
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 2);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 2);
    }
}

// Truncation anywhere inside the image data, and damaged bytes anywhere, must
// fail cleanly or decode to an image of the declared size, never crash.
TEST(Image, DamagedFilesFailCleanly) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        size_t tail;   // bytes after the image data that a reader may leave unread
    } cases[] = {{"png", png_of(64, 48, true), 12}, {"jpeg", jpeg_of(64, 48, 0xFF102030u), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A PNG ends with an empty IEND chunk of 12 bytes (length, type and CRC of 4 each), which
        // a decoder need not reach. Adding the tail to len, instead of subtracting it from the
        // size, keeps the unsigned arithmetic from wrapping.
        for (size_t len = 0; len + c.tail < c.file.size(); len += 7) {
            HostImage image;
            EXPECT_FALSE(image_decode(c.file.data(), len, &image)) << "truncated to " << len;
            EXPECT_TRUE(image.pixels.empty());
        }
        uint32_t seed = 12345;
        for (int i = 0; i < 3000; ++i) {
            std::vector<uint8_t> bad = c.file;
            for (int k = 0; k < 1 + i % 4; ++k) {
                seed = seed * 1103515245u + 12345u;
                // The XOR value runs from 1 to 255 and is never 0, so each step changes its byte.
                // The position comes from the bits above the lowest eight, since the low bits of
                // such a generator repeat quickly.
                bad[(seed >> 8) % bad.size()] ^= static_cast<uint8_t>(1 + (seed >> 24) % 255);
            }
            HostImage image;
            if (image_decode(bad.data(), bad.size(), &image)) {
                EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height);
            } else {
                EXPECT_TRUE(image.pixels.empty());
            }
        }
    }
    HostImage image;
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(image_decode(junk, sizeof junk, &image));
    EXPECT_FALSE(image_decode(nullptr, 0, &image));
}

TEST(Image, OversizedHeadersAreRefusedBeforeAnyAllocation) {
    // A valid PNG whose header claims 100000 pixels across (CRC fixed up).
    std::vector<uint8_t> png = png_of(8, 8, true);
    auto put_be = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // Width starts at byte 16, after the 8-byte signature and the chunk's length and type; 100000
    // is stored as 00 01 86 A0.
    put_be(16, 100000);
    uint32_t crc = 0xFFFFFFFFu;
    // The CRC covers the chunk type and its 13 data bytes, 12 to 28, and is stored at 29. Left
    // stale, it could cause the refusal instead of the width.
    for (size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    put_be(29, ~crc);
    HostImage image;
    EXPECT_FALSE(image_decode(png.data(), png.size(), &image));
    // A JPEG whose frame header claims 60000 lines.
    std::vector<uint8_t> jpg = jpeg_of(8, 8, 0xFFFFFFFFu);
    for (size_t i = 0; i + 8 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            // FF C0 opens a baseline frame header: two length bytes and one precision byte follow,
            // then the line count at offsets 5 and 6; 0xEA60 is 60000.
            jpg[i + 5] = 0xEA;
            jpg[i + 6] = 0x60;
            break;
        }
    EXPECT_FALSE(image_decode(jpg.data(), jpg.size(), &image));
}

// A side that is already a power of two is kept: the atlas is 2048 square and
// its texture coordinates are pixel / 2048.
TEST(Image, TextureSidesAreTheNextPowerOfTwoAtOrAboveTheImagesSides) {
    struct Case {
        uint32_t w, h, tw, th;
    } const cases[] = {
        {1, 1, 1, 1}, {2, 3, 2, 4}, {64, 64, 64, 64}, {65, 33, 128, 64}, {2048, 1, 2048, 1}, {1, 1025, 1, 2048},
    };
    headless_render_reset();
    TestDevice dev;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<uint8_t> file = png_of(c.w, c.h, false);
        RenderTexture* t = nullptr;
        ASSERT_EQ(texture_from(dev, file, &t), RENDER_OK);
        EXPECT_EQ(render_texture_width(t), c.tw);
        EXPECT_EQ(render_texture_height(t), c.th);
        render_release_texture(t);
    }
}

TEST(Image, TextureSidesRoundUpToPowersOfTwoWithTheImageTopLeft) {
    headless_render_reset();
    TestDevice dev;
    std::vector<uint8_t> file = png_of(100, 60, true);
    RenderTexture* t = nullptr;
    ASSERT_EQ(texture_from(dev, file, &t), RENDER_OK);
    EXPECT_EQ(render_texture_width(t), 128u);
    EXPECT_EQ(render_texture_height(t), 64u);
    EXPECT_EQ(render_texture_format(t), RENDER_FMT_A8R8G8B8);
    std::vector<uint32_t> px = pattern(100, 60, true);
    const uint32_t* texels = render_texture_pixels(t);
    EXPECT_EQ(texels[0], px[0]);
    // Last pixel of the image: index 59 * 128 + 99 = 7651 in the texture but 5999 in the image,
    // since the rows differ in length.
    EXPECT_EQ(texels[59 * 128 + 99], px[59 * 100 + 99]);
    // Outside the image, beside its rows and below them: transparent.
    int outside_set = 0;
    // Covers 28 texels beside each of the 60 image rows and 4 full rows below, 2192 in all.
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = y < 60 ? 100 : 0; x < 128; ++x) outside_set += texels[y * 128 + x] != 0;
    EXPECT_EQ(outside_set, 0);
    render_release_texture(t);

    std::vector<uint8_t> jpg = jpeg_of(16, 16, 0xFF808080u);
    ASSERT_EQ(texture_from(dev, jpg, &t), RENDER_OK);
    EXPECT_EQ(render_texture_format(t), RENDER_FMT_X8R8G8B8);
    EXPECT_EQ(render_texture_pixels(t)[0] >> 24, 0xFFu);
    render_release_texture(t);

    file.resize(file.size() / 2);
    EXPECT_LT(texture_from(dev, file, &t), 0);
    // t still held the released JPEG texture, so null here shows that a failed load clears the
    // output.
    EXPECT_EQ(t, nullptr);
}

}   // namespace
