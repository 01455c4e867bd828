// The painted atlas against its manifest: every image is there, the opaque
// ones are opaque, the floor tiles while it slides, and no image spills into
// another's rectangle or into the empty atlas.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "world/figures.h"
#include "world/map.h"

namespace {

// Checks the painted atlas inside the built data.dat against content/atlas/manifest.tsv.
// load_manifest turns the manifest's lines into rectangles, and atlas() decodes entry 1 of the
// archive once and keeps it for all tests. SetUp reads the manifest anew for each test and stops
// the test if the image did not decode, so the bodies can read pixels directly. The tests then
// walk the rectangles pixel by pixel, mostly on the alpha channel.
constexpr int ATLAS = 2048;

// Right and bottom are exclusive. An art value of "same" marks an image painted as part of
// another, and shares names the groups within which overlap is allowed.
struct Rect {
    std::string id;
    int l, t, r, b;
    std::string art;
    std::set<std::string> shares;
    bool contains(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
};

std::vector<Rect> load_manifest() {
    std::vector<Rect> out;
    std::ifstream in(ORVEL_SOURCE_DIR "/content/atlas/manifest.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) f.push_back(cell);
        // Only the first seven cells are read. A short line is reported as a failure and skipped,
        // so the rest of the manifest is still parsed.
        if (f.size() < 8) {
            ADD_FAILURE() << "short manifest line: " << line;
            continue;
        }
        Rect r{f[0], std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), f[5], {}};
        std::stringstream sh(f[6]);
        // A "-" cell means the image shares with nothing.
        while (std::getline(sh, cell, ','))
            if (cell != "-" && !cell.empty()) r.shares.insert(cell);
        out.push_back(r);
    }
    return out;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int32_t le32(const std::vector<uint8_t>& d, size_t at) {
    // Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more does not
    // overflow an int; the result does not depend on the host's byte order.
    uint32_t v = uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
    return int32_t(v);
}

// The atlas as the game gets it: entry 1 of data.dat, decoded to RGBA.
struct Atlas {
    std::vector<uint8_t> px;
    bool ok = false;
    // No bounds check: x and y must be 0 to 2047 and ok must be true. Pixel (1, 1) starts at byte
    // (2048 + 1) * 4 = 8196, with alpha in its fourth byte, 8199.
    uint8_t alpha(int x, int y) const { return px[(size_t(y) * ATLAS + x) * 4 + 3]; }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * ATLAS + x) * 4]; }
};

const Atlas& atlas() {
    // Runs on the first call only; an early return leaves ok false, which SetUp reports for each
    // test.
    static Atlas a = [] {
        Atlas out;
        std::vector<uint8_t> dat = read_file(ORVEL_GAME_DIR "/data.dat");
        if (dat.size() < 124) return out;
        int32_t off = le32(dat, 4);
        // 128 is the 124-byte offset table plus the entry's 4-byte size, so this check must come
        // before the size is read.
        if (off < 0 || size_t(off) + 128 > dat.size()) return out;
        int32_t size = le32(dat, 124 + size_t(off));
        if (size <= 0 || size_t(off) + 128 + size_t(size) > dat.size()) return out;
        png_image img;
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&img, dat.data() + 128 + off, size_t(size))) return out;
        // Tested before RGBA is requested: libpng would fill in opaque alpha for a PNG without
        // any, and the alpha tests would lose their meaning.
        if (img.width != ATLAS || img.height != ATLAS || !(img.format & PNG_FORMAT_FLAG_ALPHA)) {
            // Needed because the read is abandoned here; png_image_finish_read releases the image
            // itself.
            png_image_free(&img);
            return out;
        }
        img.format = PNG_FORMAT_RGBA;
        out.px.resize(size_t(ATLAS) * ATLAS * 4);
        out.ok = png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr) != 0;
        return out;
    }();
    return a;
}

bool shared(const Rect& a, const Rect& b) {
    for (auto& s : a.shares)
        if (b.shares.count(s)) return true;
    return false;
}

class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        rects = load_manifest();
        // A missing manifest loads as an empty list, and the loops over it would then pass without
        // checking anything.
        ASSERT_GT(rects.size(), 300u);
        ASSERT_TRUE(atlas().ok) << "entry 1 of " ORVEL_GAME_DIR "/data.dat is not a 2048x2048 PNG with alpha";
    }
    const Rect* find(const std::string& id) const {
        for (const Rect& r : rects)
            if (r.id == id) return &r;
        return nullptr;
    }
    std::vector<Rect> rects;
};

TEST_F(AtlasTest, ManifestIsConsistent) {
    std::set<std::string> ids;
    for (const Rect& r : rects) {
        EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id " << r.id;
        EXPECT_TRUE(r.l >= 0 && r.t >= 0 && r.r <= ATLAS && r.b <= ATLAS && r.l < r.r && r.t < r.b) << r.id;
        if (r.art == "same") {
            // An image painted by another must lie inside a painted image it shares with.
            bool owner = false;
            for (const Rect& o : rects)
                if (&o != &r && o.art != "same" && shared(r, o) && o.l <= r.l && o.t <= r.t && o.r >= r.r && o.b >= r.b)
                    owner = true;
            EXPECT_TRUE(owner) << r.id << " is painted by nothing";
        }
    }
}

TEST_F(AtlasTest, RectanglesTheGameDrawsAreInTheManifest) {
    auto listed = [&](const RECT& q) {
        for (const Rect& r : rects)
            if (r.l == q.left && r.t == q.top && r.r == q.right && r.b == q.bottom) return true;
        return false;
    };
    for (int32_t row = 0; row < FIGURE_ROW_COUNT; ++row)
        for (int32_t facing : {1, 2, 4, 3})
            for (int32_t frame = 0; frame < FIGURE_FRAME_COUNT; ++frame) {
                // Zeroed so that a getter that writes nothing leaves an empty rectangle, which no
                // consistent manifest line equals.
                RECT q{};
                get_figure_frame(&q, row, facing, frame);
                EXPECT_TRUE(listed(q)) << "figure row " << row << " facing " << facing << " frame " << frame;
            }
    for (int32_t code = 64; code <= 73; ++code) {
        RECT q{};
        get_tile_rect(code, &q);
        EXPECT_TRUE(listed(q)) << "tile " << code;
    }
}

TEST_F(AtlasTest, EveryImageHasVisiblePixels) {
    for (const Rect& r : rects) {
        // At least 2 % of the area must have alpha 100 or more: 20 pixels for a 32x32 image, and
        // no fewer than 1 for tiny ones.
        long seen = 0, area = long(r.r - r.l) * (r.b - r.t);
        for (int y = r.t; y < r.b; ++y)
            for (int x = r.l; x < r.r; ++x)
                if (atlas().alpha(x, y) >= 100) ++seen;
        EXPECT_GE(seen, std::max(1L, area / 50)) << r.id << " is (nearly) empty";
    }
}

TEST_F(AtlasTest, PanelsFillAndFloorsAreOpaque) {
    for (const char* id : {"panel_0", "panel_1", "panel_2", "panel_3", "fill_patch", "floor_stage", "floor_select"}) {
        const Rect* r = find(id);
        ASSERT_NE(r, nullptr) << id;
        long holes = 0;
        for (int y = r->t; y < r->b; ++y)
            for (int x = r->l; x < r->r; ++x)
                if (atlas().alpha(x, y) != 255) ++holes;
        EXPECT_EQ(holes, 0) << id;
    }
    const Rect* fill = find("fill_patch");
    ASSERT_NE(fill, nullptr);
    for (int y = fill->t; y < fill->b; ++y)
        for (int x = fill->l; x < fill->r; ++x) {
            const uint8_t* p = atlas().at(x, y);
            ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "fill patch not black at " << x << "," << y;
        }
}

TEST_F(AtlasTest, StageFloorRepeatsEvery32Pixels) {
    // The floor window slides by fractions and wraps by 32 in both directions,
    // so the whole floor area must repeat with that period.
    const Rect* r = find("floor_stage");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->l, 0);
    EXPECT_LE(r->t, 1024);
    EXPECT_GE(r->r, 352);
    EXPECT_GE(r->b, 1296);
    for (int y = r->t; y < r->b; ++y)
        for (int x = r->l; x < r->r; ++x) {
            // Comparing each pixel with the one 32 to the right and the one 32 below is enough:
            // the equalities chain across the whole area.
            if (x + 32 < r->r) {
                ASSERT_EQ(0, std::memcmp(atlas().at(x, y), atlas().at(x + 32, y), 4)) << x << "," << y;
            }
            if (y + 32 < r->b) {
                ASSERT_EQ(0, std::memcmp(atlas().at(x, y), atlas().at(x, y + 32), 4)) << x << "," << y;
            }
        }
}

TEST_F(AtlasTest, NothingSpillsOutsideOrIntoAnotherImage) {
    // Outside every rectangle the atlas is empty.
    std::vector<uint8_t> covered(size_t(ATLAS) * ATLAS);
    for (const Rect& r : rects)
        for (int y = r.t; y < r.b; ++y)
            for (int x = r.l; x < r.r; ++x) covered[size_t(y) * ATLAS + x] = 1;
    long spill = 0;
    for (int y = 0; y < ATLAS; ++y)
        for (int x = 0; x < ATLAS; ++x)
            if (!covered[size_t(y) * ATLAS + x] && atlas().alpha(x, y) != 0) ++spill;
    EXPECT_EQ(spill, 0) << "pixels painted outside the manifest's rectangles";
    // Where two images overlap without sharing, neither may paint.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const Rect &a = rects[i], &b = rects[j];
            if (shared(a, b)) continue;
            // Starts at the larger top and ends at the smaller bottom, so images apart or merely
            // touching give an empty loop: rows 0 to 32 and 32 to 64 would run from 32 to 32.
            for (int y = std::max(a.t, b.t); y < std::min(a.b, b.b); ++y)
                for (int x = std::max(a.l, b.l); x < std::min(a.r, b.r); ++x)
                    EXPECT_EQ(atlas().alpha(x, y), 0) << a.id << " and " << b.id << " meet at " << x << "," << y;
        }
}

}   // namespace
