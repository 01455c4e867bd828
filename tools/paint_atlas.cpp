// orvel-paint-atlas: paints the game's 2048x2048 texture atlas from the manifest.
//   orvel-paint-atlas <manifest.tsv> <font dir> <out.png>
// Every image is painted into its own rectangle only; where two rectangles
// overlap without sharing a tag the overlap is left empty, so neither image
// is disturbed. The output is the same bytes on every run.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/atlas/art.h"
#include "tools/atlas/painters.h"
#include "tools/atlas/text.h"
#include "tools/content_io.h"

using namespace art;

namespace {

constexpr int ATLAS = 2048;

// l and t are inside the rectangle, r and b just past it, so the width is r - l. The first word of
// art names the painter and the others are its arguments.
struct Entry {
    std::string id;
    int l = 0, t = 0, r = 0, b = 0;
    std::vector<std::string> art;
    std::set<std::string> shares;
};

// Empty fields in the middle are kept, but a separator at the very end adds none: "a,,b" gives
// three parts, "a," gives one.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) out.push_back(cur);
    return out;
}

// Stops at the first bad line and returns false; out may then already hold the entries read before
// it.
bool read_manifest(const char* path, std::vector<Entry>& out) {
    std::string text, why;
    if (!load_text_file(path, &text, &why)) {
        std::fprintf(stderr, "orvel-paint-atlas: %s\n", why.c_str());
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so that messages give the line's
        // true place in the manifest.
        ++n;
        if (line.empty() || line[0] == '#') continue;
        auto f = split(line, '\t');
        // Only f[0] to f[6] are used, and split returns no eighth field when the last column is
        // empty, so seven are enough.
        if (f.size() < 7) {
            std::fprintf(stderr, "%s:%d: expected 8 tab-separated columns\n", path, n);
            return false;
        }
        Entry e;
        e.id = f[0];
        try {
            e.l = std::stoi(f[1]);
            e.t = std::stoi(f[2]);
            e.r = std::stoi(f[3]);
            e.b = std::stoi(f[4]);
        } catch (...) {
            std::fprintf(stderr, "%s:%d: bad rectangle\n", path, n);
            return false;
        }
        // Also refuses empty rectangles, so each canvas in main is at least 1 by 1 and its pixels
        // stay inside the atlas. An r or b of 2048 is allowed.
        if (e.l < 0 || e.t < 0 || e.r > ATLAS || e.b > ATLAS || e.l >= e.r || e.t >= e.b) {
            std::fprintf(stderr, "%s:%d: rectangle outside the atlas\n", path, n);
            return false;
        }
        for (auto& w : split(f[5], ' '))
            if (!w.empty()) e.art.push_back(w);
        // "-" stands for no tags. Such an entry shares with nobody, not even with another "-".
        if (f[6] != "-")
            for (auto& s : split(f[6], ','))
                if (!s.empty()) e.shares.insert(s);
        out.push_back(std::move(e));
    }
    return true;
}

// One common tag is enough.
bool share(const Entry& a, const Entry& b) {
    for (auto& s : a.shares)
        if (b.shares.count(s)) return true;
    return false;
}

bool write_png(const char* path, const Canvas& c) {
    FILE* fp = std::fopen(path, "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero and leads
    // to the clean-up. The null tests come first because png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, c.w, c.h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(c.w) * 4);
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            Rgba p = c.get(x, y);
            if (p.a == 0) p = Rgba{};   // no stray colour under empty pixels
            // Needs Rgba to be four bytes in the order red, green, blue, alpha, as
            // PNG_COLOR_TYPE_RGBA expects.
            std::memcpy(&row[size_t(x) * 4], &p, 4);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    return std::fclose(fp) == 0;
}

}   // namespace

int main(int argc, char** argv) {
    static const char usage[] = "usage: orvel-paint-atlas <manifest.tsv> <font dir> <out.png>\n";
    if (asks_for_help(argc, argv)) exit_with_usage(usage, true);
    if (argc != 4) exit_with_usage(usage, false);
    std::vector<Entry> entries;
    if (!read_manifest(argv[1], entries)) return 1;
    if (!text_init(argv[2])) {
        std::fprintf(stderr, "orvel-paint-atlas: FreeType failed to start\n");
        return 1;
    }
    Canvas atlas(ATLAS, ATLAS);
    // Counted rather than ending the run, so that one run names every bad entry. Any failure keeps
    // the PNG from being written.
    int failures = 0;
    for (const Entry& e : entries) {
        if (e.art.empty()) {
            std::fprintf(stderr, "orvel-paint-atlas: %s has no art\n", e.id.c_str());
            ++failures;
            continue;
        }
        // Paints nothing, yet the entry still takes part in the overlap pass below. It needs a tag
        // in common with the image it lies on, or their overlap is cleared.
        if (e.art[0] == "same") continue;
        PaintFn fn = nullptr;
        for (const Painter& p : painters())
            if (e.art[0] == p.name) fn = p.fn;
        if (!fn) {
            std::fprintf(stderr, "orvel-paint-atlas: %s: unknown art '%s'\n", e.id.c_str(), e.art[0].c_str());
            ++failures;
            continue;
        }
        // The painter works on a canvas of the entry's size with its own origin at (0, 0), and the
        // result is then moved to (l, t).
        Canvas c(e.r - e.l, e.b - e.t);
        Args args(e.art.begin() + 1, e.art.end());
        fn(c, e.id, args);
        bool under = e.art[0] == "underlay";
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // An underlay fills only what is not yet opaque, so the manifest's order counts:
                // entries painted earlier keep their pixels, later ones blend over it.
                if (under && atlas.opaque(e.l + x, e.t + y)) continue;
                atlas.blend(e.l + x, e.t + y, c.get(x, y));
            }
    }
    // Overlaps that are not shared stay empty.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const Entry &a = entries[i], &b = entries[j];
            if (share(a, b)) continue;
            // The common part of the two rectangles. Columns 0 to 100 and 80 to 200 give l = 80
            // and r = 100, so 20 columns are cleared; when they do not meet, l >= r or t >= bt and
            // the loops do nothing. This must follow all painting, or a later image would fill the
            // gap again.
            int l = std::max(a.l, b.l), t = std::max(a.t, b.t), r = std::min(a.r, b.r), bt = std::min(a.b, b.b);
            for (int y = t; y < bt; ++y)
                for (int x = l; x < r; ++x) atlas.set(x, y, Rgba{});
        }
    // Asked before text_done shuts the text code down.
    if (text_failed()) ++failures;
    text_done();
    if (failures) return 1;
    if (!write_png(argv[3], atlas)) {
        std::fprintf(stderr, "orvel-paint-atlas: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
