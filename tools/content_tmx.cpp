// Tiled maps: reading them with a real XML parser (any attribute order, every
// layer encoding Tiled writes) and writing the CSV form the stages keep.
#include <zlib.h>

#include <cstring>
#include <pugixml.hpp>

#include "tools/content_map.h"

namespace {

// Tiled's flip and rotation flags in the top bits of a global tile id.
constexpr uint32_t TMX_FLIP_BITS = 0xf0000000u;

std::string cell_text(int col, int row) { return "cell (" + std::to_string(col) + ", " + std::to_string(row) + ")"; }

// A whole decimal number without sign, spaces or overflow.
bool int_value(const char* v, int32_t* out) {
    // An empty string fails here. pugixml's as_string() gives one for a missing attribute, so
    // callers need no separate test for absence.
    if (!*v) return false;
    // One leading '-' is accepted: "-5" gives -5, and a lone "-" fails. Callers that need a
    // positive number test the range themselves.
    bool negative = *v == '-';
    const char* p = v + negative;
    if (!*p) return false;
    int64_t n = 0;
    for (; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
        // Testing after each digit keeps n far below the int64_t limit however long the text is.
        // The limit applies to the magnitude, so the lowest accepted value is -2147483647. *out is
        // untouched on failure.
        if (n > 2147483647) return false;
    }
    *out = int32_t(negative ? -n : n);
    return true;
}

// The six-bit value of one digit, from 0 for 'A' to 63 for '/'. Other characters give -1, '='
// included, so the caller has to handle padding first.
int base64_digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Standard base64 with padding; white space anywhere is skipped.
bool decode_base64(const char* text, Bytes* out) {
    out->clear();
    // acc gathers six bits per digit, and bits counts those not yet written out. At most 12 are
    // pending at once, so older bits can fall off the top of acc without loss.
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (const char* p = text; *p; p++) {
        if (is_space(*p)) continue;
        if (*p == '=') {
            pad++;
            continue;
        }
        int d = base64_digit(*p);
        // Padding may only stand at the end: a digit after a '=' makes the text malformed.
        if (d < 0 || pad) return false;
        acc = (acc << 6) | uint32_t(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(uint8_t(acc >> bits));
        }
    }
    // Leftover bits must be zero: "QQ==" gives 12 bits, of which 8 become 'A' and 4 zero bits
    // remain. Six leftover bits mean a lone final digit, too little for a byte, and fail. Empty
    // text succeeds with no bytes, so the length is for the caller to check.
    return pad <= 2 && bits < 6 && (acc & ((1u << bits) - 1)) == 0;
}

// Inflates a zlib or gzip stream into exactly want bytes: a stream that ends
// early, runs longer, or carries anything after its end is refused, so a
// small hostile file cannot make a large buffer.
bool inflate_exact(const Bytes& in, bool gzip, size_t want, Bytes* out, std::string* why) {
    out->assign(want, 0);
    z_stream z{};
    // Window bits of 15 make zlib expect its own header and checksum; adding 16 makes it expect
    // the gzip wrapper instead. The compression named in the map therefore has to match the data.
    if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK) {
        *why = "cannot start the decompressor";
        return false;
    }
    uint8_t spare = 0;
    z.next_in = const_cast<Bytes::value_type*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = want ? out->data() : &spare;
    z.avail_out = uInt(want);
    // Z_FINISH asks for the whole stream in one call, which is possible because all the input and
    // the full expected output size are supplied up front.
    int r = inflate(&z, Z_FINISH);
    bool ended = r == Z_STREAM_END;
    if (r == Z_BUF_ERROR && z.avail_out == 0) {
        // Full: the stream must end right here, with no byte more.
        z.next_out = &spare;
        z.avail_out = 1;
        r = inflate(&z, Z_FINISH);
        if (r == Z_STREAM_END && z.avail_out == 1)
            ended = true;
        else {
            inflateEnd(&z);
            *why = "holds more than width x height cells";
            return false;
        }
    }
    size_t got = want - z.avail_out;
    bool trailing = z.avail_in != 0;
    inflateEnd(&z);
    // Z_DATA_ERROR covers corrupt data and a wrong checksum, and Z_NEED_DICT a preset dictionary,
    // which is never supplied here. Other codes without a stream end are reported as a stream cut
    // short.
    if (!ended) {
        *why = r == Z_DATA_ERROR || r == Z_NEED_DICT ? "is not a valid compressed stream" : "ends before its last cell";
        return false;
    }
    if (trailing) {
        *why = "has bytes after its compressed stream";
        return false;
    }
    // A well-formed stream can still be too short. For 100 cells want is 400, so a stream of 396
    // bytes is reported as 99 cells.
    if (got != want) {
        *why = "holds " + std::to_string(got / 4) + " cells, not " + std::to_string(want / 4);
        return false;
    }
    return true;
}

// The ids from first to first + count - 1. A count of 0 means that the map has not named this
// tileset yet.
struct TilesetRange {
    uint32_t first = 0;
    uint32_t count = 0;
};

// Fills one Stage from a parsed map, with read() as the entry. The size and the tileset ranges
// have to be set before the layers, which are checked and decoded against them. A failure can
// leave the stage partly filled, so its contents count only when read() returns true.
struct TmxReader {
    Stage* s;
    std::string* error;
    TilesetRange tiles, spawns;

    // Returns false so that a check can set the message and leave in one statement.
    bool fail(const std::string& why) {
        *error = s->name + ": " + why;
        return false;
    }

    // The layer's global ids, one per cell, from whichever encoding it uses.
    bool read_gids(const pugi::xml_node& data, const std::string& layer, std::vector<uint32_t>* gids) {
        size_t cells = size_t(s->width) * size_t(s->height);
        std::string enc = data.attribute("encoding").as_string(), comp = data.attribute("compression").as_string();
        std::string what = "layer \"" + layer + "\"";
        if (data.child("chunk"))
            return fail(what + " is made of chunks (an infinite map); save it as a fixed-size map");
        gids->clear();
        gids->reserve(cells);
        if (enc == "csv") {
            if (!comp.empty()) return fail(what + ": CSV data cannot be compressed (\"" + comp + "\")");
            const char* p = data.child_value();
            // Each pass takes one number and the comma after it. A comma after the last number is
            // accepted, since the next pass just finds the end. An empty entry as in "1,,2" fails,
            // and so does "1 2" without a comma.
            while (true) {
                while (is_space(*p)) p++;
                if (!*p) break;
                if (*p < '0' || *p > '9') return fail(what + ": not a number in the CSV data");
                uint64_t n = 0;
                for (; *p >= '0' && *p <= '9'; p++) {
                    n = n * 10 + uint64_t(*p - '0');
                    // Tested at each digit, so n cannot overflow 64 bits. Ids up to the full 32
                    // bits have to pass here, because the flip flags sit in the top bits and
                    // read_layer reports those with their cell.
                    if (n > 0xffffffffu) return fail(what + ": a tile id past 32 bits in the CSV data");
                }
                // Tested before the push, so an overlong list stops at the expected count instead
                // of growing the vector.
                if (gids->size() >= cells) return fail(what + " holds more than width x height cells");
                gids->push_back(uint32_t(n));
                while (is_space(*p)) p++;
                if (*p == ',')
                    p++;
                else if (*p)
                    return fail(what + ": not a number in the CSV data");
            }
        } else if (enc == "base64") {
            if (!comp.empty() && comp != "zlib" && comp != "gzip")
                return fail(what + ": compression \"" + comp +
                            "\" is not read; use CSV or base64, plain, zlib or gzip");
            Bytes raw, bytes;
            if (!decode_base64(data.child_value(), &raw)) return fail(what + ": the base64 data is malformed");
            if (comp.empty()) {
                bytes = std::move(raw);
                // Plain data arrives at whatever length it decoded to, so it needs these two
                // checks; inflate_exact enforces the length for the compressed forms.
                if (bytes.size() % 4) return fail(what + ": the base64 data is not a whole number of tile ids");
                if (bytes.size() / 4 > cells) return fail(what + " holds more than width x height cells");
            } else {
                std::string why;
                if (!inflate_exact(raw, comp == "gzip", cells * 4, &bytes, &why))
                    return fail(what + ": the " + comp + " data " + why);
            }
            // Each id is four bytes, lowest first, and is assembled without regard to the host's
            // byte order. The hex bytes 66 00 00 00 give 102, which is spawn code 1 when the
            // spawns tileset starts at 101.
            for (size_t i = 0; i + 3 < bytes.size(); i += 4)
                gids->push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                                uint32_t(bytes[i + 3]) << 24);
        } else {
            return fail(what + (enc.empty() ? " is in Tiled's old XML form" : " is encoded as \"" + enc + "\"") +
                        "; use CSV or base64, plain, zlib or gzip");
        }
        // CSV and plain base64 that hold too few cells are caught here; their checks above only
        // stop too many.
        if (gids->size() != cells)
            return fail(what + " holds " + std::to_string(gids->size()) + " cells, not " + std::to_string(cells));
        return true;
    }

    bool read_layer(const pugi::xml_node& map, const char* layer, Bytes* out) {
        pugi::xml_node found;
        // The search goes on after a match, so a second layer of the same name is an error and not
        // silently ignored. Only direct children of the map are looked at, so a layer inside a
        // group counts as missing.
        for (pugi::xml_node l : map.children("layer"))
            if (!std::strcmp(l.attribute("name").as_string(), layer)) {
                if (found) return fail(std::string("two layers named \"") + layer + "\"");
                found = l;
            }
        if (!found) return fail(std::string("no layer named \"") + layer + "\"");
        int32_t lw = 0, lh = 0;
        // The layer has to repeat the map's size, because the cell count and the row length used
        // below come from the map.
        if (!int_value(found.attribute("width").as_string(), &lw) ||
            !int_value(found.attribute("height").as_string(), &lh) || lw != s->width || lh != s->height)
            return fail(std::string("layer \"") + layer + "\" is not the size of the map");
        if (found.attribute("offsetx").as_int() || found.attribute("offsety").as_int())
            return fail(std::string("layer \"") + layer + "\" is offset; the game places layers at the map's corner");
        pugi::xml_node data = found.child("data");
        if (!data) return fail(std::string("layer \"") + layer + "\" has no data");
        std::vector<uint32_t> gids;
        if (!read_gids(data, layer, &gids)) return false;
        bool spawn_layer = !std::strcmp(layer, "spawns");
        out->assign(gids.size(), 0);
        for (size_t i = 0; i < gids.size(); i++) {
            uint32_t gid = gids[i];
            // Cells run row by row: with a width of 30, index 65 is column 5, row 2.
            int col = int(i % size_t(s->width)), row = int(i / size_t(s->width));
            std::string where = cell_text(col, row) + ": layer \"" + layer + "\"";
            // This comes before the range tests so that a flipped tile gets its own message. With
            // ordinary first ids, 0x80000001 would otherwise be reported as belonging to no
            // tileset.
            if (gid & TMX_FLIP_BITS)
                return fail(where +
                            ": the tile is flipped or rotated in the editor; the game draws and reads "
                            "codes only, so place it unflipped");
            int code;
            // Id 0 is Tiled's empty cell. Other ids count from their tileset's first id: with
            // tiles at 1, id 5 becomes 64 + 4 = 68, and with spawns at 101, id 127 becomes 26. The
            // order of the two range tests does not matter, since read_tilesets refuses
            // overlapping ranges.
            if (gid == 0) {
                code = 0;
            } else if (gid >= spawns.first && gid - spawns.first < spawns.count) {
                if (!spawn_layer) return fail(where + " uses a tile of the other layer's tileset");
                code = int(gid - spawns.first);
            } else if (gid >= tiles.first && gid - tiles.first < tiles.count) {
                if (spawn_layer) return fail(where + " uses a tile of the other layer's tileset");
                code = TILE_FIRST_DRAWN + int(gid - tiles.first);
            } else {
                return fail(where + ": tile id " + std::to_string(gid) + " belongs to no tileset");
            }
            (*out)[i] = uint8_t(code);
        }
        return true;
    }

    // The two tilesets by their file names; their first ids may be any that
    // keep them apart.
    bool read_tilesets(const pugi::xml_node& map) {
        for (pugi::xml_node t : map.children("tileset")) {
            std::string src = t.attribute("source").as_string();
            // Drops the folders, so "../tiles.tsx" matches tiles.tsx. A tileset embedded in the
            // map has no source, which leaves an empty base that matches neither name.
            std::string base = src.substr(src.find_last_of('/') == std::string::npos ? 0 : src.find_last_of('/') + 1);
            TilesetRange* r = base == "tiles.tsx" ? &tiles : base == "spawns.tsx" ? &spawns : nullptr;
            int32_t first = 0;
            if (!r)
                return fail("tileset \"" + (src.empty() ? std::string(t.attribute("name").as_string()) : src) +
                            "\" is neither tiles.tsx nor spawns.tsx (tilesets stay in their own files)");
            if (r->count) return fail("tileset " + base + " is named twice");
            if (!int_value(t.attribute("firstgid").as_string(), &first) || first < 1)
                return fail("tileset " + base + " has no first id above 0");
            r->first = uint32_t(first);
            // The count comes from the constants, as the tileset file is not opened here. Being
            // above 0, it also makes the test for a repeated tileset work.
            r->count = uint32_t(r == &tiles ? TMX_TILES_COUNT : TMX_SPAWNS_COUNT);
        }
        if (!tiles.count || !spawns.count) return fail("the map does not use both tiles.tsx and spawns.tsx");
        // Two ranges overlap when each starts before the other ends. The ids 1..11 and 101..175
        // pass, because 101 is not below 1 + 11 = 12.
        if (tiles.first < spawns.first + spawns.count && spawns.first < tiles.first + tiles.count)
            return fail("the id ranges of tiles.tsx and spawns.tsx overlap");
        return true;
    }

    bool read(const pugi::xml_node& map) {
        if (!map) return fail("no <map> element");
        std::string w = map.attribute("width").as_string(), h = map.attribute("height").as_string();
        if (!int_value(w.c_str(), &s->width) || !int_value(h.c_str(), &s->height))
            return fail("no <map> with a width and a height");
        if (map.attribute("infinite").as_int() != 0) return fail("the map is infinite; save it as a fixed-size map");
        if (std::string(map.attribute("orientation").as_string("orthogonal")) != "orthogonal")
            return fail("the map is not orthogonal");
        // The cap is 4 * 58500 = 234000 cells, looser than the game's own buffers, so a stage that
        // parses can still be too large to play.
        if (s->width <= 0 || s->height <= 0 || long(s->width) * long(s->height) > 4L * MAP_MAX_CELLS)
            return fail("size " + w + " x " + h + " is out of all reason");
        struct Prop {
            const char* name;
            int32_t* field;
        };
        const Prop props[3] = {{"boss_hp", &s->boss_hp}, {"start_col", &s->start_col}, {"start_row", &s->start_row}};
        for (const Prop& pr : props) {
            // pugixml lets calls on a missing node return empty results, so a map without
            // properties gets as far as the !p test below. A property without a type attribute
            // counts as a string.
            pugi::xml_node p = map.child("properties").find_child_by_attribute("property", "name", pr.name);
            std::string type = p.attribute("type").as_string("string");
            if (!p || (type != "int" && type != "string") || !int_value(p.attribute("value").as_string(), pr.field))
                return fail(std::string("map property ") + pr.name + " is missing or not a number");
        }
        // The order matters: read_layer needs both ranges from read_tilesets. The && stops at the
        // first failure, so its message is not overwritten.
        return read_tilesets(map) && read_layer(map, "tiles", &s->tiles) && read_layer(map, "spawns", &s->spawns);
    }
};

}   // namespace

bool parse_tmx_buffer(const void* data, size_t size, Stage* s, std::string* error) {
    if (size > TMX_MAX_BYTES) {
        *error = s->name + ": " + std::to_string(size) + " bytes, more than a stage source may hold (" +
                 std::to_string(TMX_MAX_BYTES) + ")";
        return false;
    }
    pugi::xml_document doc;
    // No entity expansion happens in pugixml, and its parse is not recursive,
    // so deep or repetitive input costs memory in step with its size only.
    pugi::xml_parse_result r = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        *error = s->name + ": not well-formed XML at byte " + std::to_string(r.offset) + ": " + r.description();
        return false;
    }
    TmxReader reader{s, error, {}, {}};
    // A document without a map element yields a null node, which read() turns into an error.
    return reader.read(doc.child("map"));
}

bool parse_tmx(const std::string& text, Stage* stage, std::string* error) {
    return parse_tmx_buffer(text.data(), text.size(), stage, error);
}

namespace {
// The inverse of read_layer for the fixed first ids. The layer must hold width * height codes, and
// tile codes should be 0 or 64..74, the ones the tiles tileset can express.
std::string csv(const Stage& s, const Bytes& layer, bool spawn) {
    std::string out;
    for (int row = 0; row < s.height; row++) {
        for (int col = 0; col < s.width; col++) {
            int code = layer[size_t(col + row * s.width)];
            // Code 0 is written as the empty cell in both layers. Tile code 68 becomes 1 + 68 - 64
            // = 5, and spawn code 26 becomes 101 + 26 = 127.
            int gid = code == 0 ? 0 : spawn ? TMX_SPAWNS_FIRSTGID + code : TMX_TILES_FIRSTGID + code - TILE_FIRST_DRAWN;
            out += std::to_string(gid);
            // Rows end in a comma too, except the last, because the line break alone does not
            // separate numbers for the reader.
            if (col + 1 < s.width || row + 1 < s.height) out += ',';
        }
        out += '\n';
    }
    return out;
}
}   // namespace

// Writes what read() requires, with the layer, property and tileset names it looks up. The stage's
// name, number and input are not part of the text, so reading it back does not restore them.
std::string write_tmx(const Stage& s) {
    std::string w = std::to_string(s.width), h = std::to_string(s.height);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
        w + "\" height=\"" + h +
        "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n"
        " <properties>\n"
        "  <property name=\"boss_hp\" type=\"int\" value=\"" +
        std::to_string(s.boss_hp) +
        "\"/>\n"
        "  <property name=\"start_col\" type=\"int\" value=\"" +
        std::to_string(s.start_col) +
        "\"/>\n"
        "  <property name=\"start_row\" type=\"int\" value=\"" +
        std::to_string(s.start_row) +
        "\"/>\n"
        " </properties>\n"
        " <tileset firstgid=\"" +
        std::to_string(TMX_TILES_FIRSTGID) +
        "\" source=\"tiles.tsx\"/>\n"
        " <tileset firstgid=\"" +
        std::to_string(TMX_SPAWNS_FIRSTGID) + "\" source=\"spawns.tsx\"/>\n";
    out += " <layer id=\"1\" name=\"tiles\" width=\"" + w + "\" height=\"" + h + "\">\n  <data encoding=\"csv\">\n" +
           csv(s, s.tiles, false) + "</data>\n </layer>\n";
    out += " <layer id=\"2\" name=\"spawns\" width=\"" + w + "\" height=\"" + h + "\">\n  <data encoding=\"csv\">\n" +
           csv(s, s.spawns, true) + "</data>\n </layer>\n</map>\n";
    return out;
}
