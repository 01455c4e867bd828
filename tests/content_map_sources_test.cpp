// The stage converter's inputs and output: the Tiled sources in every layer
// encoding, hostile layer data, recorded input as text, and the layout of
// "map.dat".
#include <gtest/gtest.h>

#include <zlib.h>

#include "tests/support/stage_fixture.h"
#include "tools/content_map.h"

// Feeds the converter's readers text and bytes built in memory, plus a few saved maps, and checks
// what comes back or which message refuses it. Map sources go through parse_tmx into a Stage, and
// build_map_file turns stages into the bytes that parse_map_file reads again. Refusal cases hold a
// fragment of the expected message, so rewording an error in the converter means changing its case
// here too. The helpers in the unnamed namespace encode a spawn layer as base64, zlib or gzip and
// wrap it in a 21 by 16 map, exactly the size of the view.
TEST(ContentMapSources, TmxRoundTripsAndNamesItsErrors) {
    Stage s = small_stage();
    // Three different values, so that the text value="2" in the broken cases first matches
    // start_col and the error can name that property.
    s.boss_hp = 0, s.start_col = 2, s.start_row = 1;
    // 64 and 74 are the two ends of the tile codes, so an id that is off by one in either
    // direction would show up in the comparison of the layers.
    set_tile(s, 4, 4, 64), set_tile(s, 5, 4, 74), set_spawn(s, 6, 4, 61), set_spawn(s, 7, 4, 17);
    std::string text = write_tmx(s);
    Stage back;
    back.name = s.name;
    std::string error;
    ASSERT_TRUE(parse_tmx(text, &back, &error)) << error;
    EXPECT_EQ(back.width, s.width);
    EXPECT_EQ(back.height, s.height);
    EXPECT_EQ(back.start_col, 2);
    EXPECT_EQ(back.start_row, 1);
    EXPECT_EQ(back.tiles, s.tiles);
    EXPECT_EQ(back.spawns, s.spawns);

    // One edit of the good text: the first occurrence of from becomes to. The fragment in from has
    // to match what write_tmx writes, down to quotes and spaces.
    struct Broken {
        const char* what;
        std::string from, to;
        const char* expect;
    };
    // A cell holds a global id: the tileset's firstgid plus the code's place in the set. Floor
    // tile 68 becomes 1 + 68 - 64 = 5, and the first row that begins with it is row 16, hence cell
    // (0, 16) in the messages. Id 102 is spawn code 1, since the spawns start at 101. The flip
    // cases set one of the top three bits on the same 5: 2147483653 is 2^31 + 5, 1073741829 is
    // 2^30 + 5 and 536870917 is 2^29 + 5.
    const Broken broken[] = {
        {"a renamed layer", "name=\"spawns\"", "name=\"objects\"", "no layer named \"spawns\""},
        {"Tiled's old XML tile elements", "<data encoding=\"csv\">", "<data>", "is in Tiled's old XML form"},
        {"zstd compression", "encoding=\"csv\"", "encoding=\"base64\" compression=\"zstd\"",
         "compression \"zstd\" is not read"},
        {"an infinite map", "infinite=\"0\"", "infinite=\"1\"", "the map is infinite"},
        {"a missing property", "name=\"start_row\"", "name=\"start_y\"", "start_row is missing"},
        {"a property that is not a number", "value=\"2\"", "value=\"2x\"", "start_col is missing or not a number"},
        {"a tile id of no tileset", "\n5,", "\n99,", "tile id 99 belongs to no tileset"},
        {"a tile id past 32 bits", "\n5,", "\n4294967296,", "past 32 bits"},
        {"a spawn tile in the tile layer", "\n5,", "\n102,", "uses a tile of the other layer's tileset"},
        {"a horizontally flipped tile", "\n5,", "\n2147483653,",
         "cell (0, 16): layer \"tiles\": the tile is flipped or rotated"},
        {"a vertically flipped tile", "\n5,", "\n1073741829,",
         "cell (0, 16): layer \"tiles\": the tile is flipped or rotated"},
        {"a rotated tile", "\n5,", "\n536870917,", "cell (0, 16): layer \"tiles\": the tile is flipped or rotated"},
        {"a short layer", "\n5,5", "\n5", "holds 719 cells, not 720"},
        {"a long layer", "\n5,5", "\n5,5,5", "holds more than width x height cells"},
        {"a word in the CSV", "\n5,5", "\n5,x", "not a number in the CSV data"},
        {"a layer of another size", "name=\"tiles\" width=\"30\"", "name=\"tiles\" width=\"31\"",
         "layer \"tiles\" is not the size of the map"},
        {"a second tiles layer", "<layer id=\"2\" name=\"spawns\"",
         "<layer id=\"3\" name=\"tiles\" width=\"30\" height=\"24\"><data encoding=\"csv\"/></layer>\n<layer id=\"2\" "
         "name=\"spawns\"",
         "two layers named \"tiles\""},
        {"a tileset of its own", "source=\"spawns.tsx\"", "source=\"enemies.tsx\"",
         "tileset \"enemies.tsx\" is neither"},
        {"overlapping tilesets", "firstgid=\"101\"", "firstgid=\"5\"", "overlap"},
        {"data never closed", "</data>\n </layer>\n</map>", "", "not well-formed XML"},
        {"a broken tag", "<map ", "<map <", "not well-formed XML"},
    };
    for (const Broken& b : broken) {
        std::string t = text;
        size_t at = t.find(b.from);
        // A fragment that the writer no longer produces ends the test here with the case's name;
        // replace at npos would throw instead.
        ASSERT_NE(at, std::string::npos) << b.what;
        t.replace(at, b.from.size(), b.to);
        Stage out;
        out.name = "x.tmx";
        EXPECT_FALSE(parse_tmx(t, &out, &error)) << b.what;
        EXPECT_NE(error.find(b.expect), std::string::npos) << b.what << ": " << error;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the stage's name.
        EXPECT_EQ(error.rfind("x.tmx: ", 0), 0u) << b.what << ": " << error;
    }
}

namespace {
std::string base64(const Bytes& b) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < b.size(); i += 3) {
        // Packs up to three bytes into 24 bits, the first one on top. Bytes past the end count as
        // zero.
        uint32_t v =
            uint32_t(b[i]) << 16 | (i + 1 < b.size() ? uint32_t(b[i + 1]) << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
        // Cuts the 24 bits into four digits, top six bits first. With one byte left, k = 0 and 1
        // pass the test and k = 2 and 3 write '='; with two bytes left only k = 3 pads.
        for (size_t k = 0; k < 4; k++) out += i + k <= b.size() ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

Bytes zlib_of(const Bytes& raw, bool gzip) {
    z_stream z{};
    // Window bits of 15 give a zlib header and trailer. Adding 16, which makes 31, asks zlib for
    // the gzip wrapper around the same kind of data.
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, uLong(raw.size())) + 32);
    z.next_in = const_cast<uint8_t*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // A single call can finish the stream because the buffer holds at least deflateBound bytes.
    deflate(&z, Z_FINISH);
    // Drops the unused end of the buffer. Left in place, it would count as bytes after the stream,
    // which the reader refuses.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A 21 by 16 map whose spawn layer is the given base64 data element.
std::string map_with_spawn_data(const std::string& data) {
    std::string zeros;
    for (int i = 0; i < 21 * 16; i++) zeros += i ? ",0" : "0";
    // The map element has no infinite attribute, and the cases that expect success rely on its
    // absence meaning a finite map. The start view at (0, 0) covers the whole map.
    return "<map width=\"21\" height=\"16\"><properties><property name=\"boss_hp\" value=\"0\"/>"
           "<property name=\"start_col\" value=\"0\"/><property name=\"start_row\" value=\"0\"/></properties>"
           "<tileset firstgid=\"1\" source=\"tiles.tsx\"/><tileset firstgid=\"101\" source=\"spawns.tsx\"/>"
           "<layer name=\"tiles\" width=\"21\" height=\"16\"><data encoding=\"csv\">" +
           zeros +
           "</data></layer>"
           "<layer name=\"spawns\" width=\"21\" height=\"16\">" +
           data + "</layer></map>";
}
}   // namespace

TEST(ContentMapSources, EveryLayerEncodingGivesTheSameRecord) {
    // One map saved in each encoding, and once with its attributes and
    // elements in another order.
    const char* files[] = {"encoding_csv", "encoding_base64", "encoding_zlib", "encoding_gzip", "encoding_reordered"};
    Bytes first;
    // The CSV file comes first and sets the record that the others are compared with. Each stage
    // gets another name, so equal records also show that the name does not enter them.
    for (const char* f : files) {
        std::string text, error;
        ASSERT_TRUE(load_text_file(std::string(ORVEL_SOURCE_DIR) + "/tests/stage_sources/" + f + ".tmx", &text)) << f;
        Stage s;
        s.name = f;
        ASSERT_TRUE(parse_tmx(text, &s, &error)) << error;
        // Cells are stored row by row, so cell (2, 11) of this 21-column map is at index 2 + 11 *
        // 21 = 233.
        EXPECT_EQ(s.spawns[size_t(2 + 11 * 21)], SPAWN_PLAYER) << f;
        EXPECT_EQ(s.tiles[size_t(15 + 13 * 21)], TILE_SINK) << f;
        Bytes record = build_map_file({s});
        if (first.empty()) first = record;
        EXPECT_EQ(record, first) << f << " does not give the record the CSV file gives";
    }
}

TEST(ContentMapSources, HostileLayerDataIsRefused) {
    // A cell takes four bytes, so a full layer is 21 * 16 * 4 = 1344 bytes and longer holds one
    // cell more. The ids are little-endian, which is why setting byte 0 alone is enough to give
    // the first cell an id.
    Bytes one_layer(21 * 16 * 4, 0), longer(21 * 16 * 4 + 4, 0), huge(size_t(64) << 20, 0);
    one_layer[0] = 102;   // the player at (0, 0)
    struct Case {
        const char* what;
        std::string data;
        const char* expect;   // null: read
    };
    Bytes zlib = zlib_of(one_layer, false), truncated = zlib;
    // The last four bytes of a zlib stream are its checksum. Cutting six also takes two bytes of
    // compressed data, so the last cells cannot be produced.
    truncated.resize(truncated.size() - 6);
    Bytes trailing = zlib;
    trailing.push_back(0);
    Bytes corrupt = zlib;
    // The zlib header is two bytes long. Flipping byte 2 leaves it valid and damages the start of
    // the compressed data itself.
    corrupt[2] ^= 0xff;
    // The two short base64 strings are sized by hand: AAAAAAA= decodes to five bytes, one whole
    // tile id and a quarter of the next, while the '*' in the other is outside the alphabet.
    const Case cases[] = {
        {"plain base64", "<data encoding=\"base64\">\n   " + base64(one_layer) + "\n  </data>", nullptr},
        {"zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64(zlib) + "</data>", nullptr},
        {"gzip", "<data compression=\"gzip\" encoding=\"base64\">" + base64(zlib_of(one_layer, true)) + "</data>",
         nullptr},
        {"a cell too many in plain base64", "<data encoding=\"base64\">" + base64(longer) + "</data>",
         "more than width x height"},
        {"a cell too many in zlib",
         "<data encoding=\"base64\" compression=\"zlib\">" + base64(zlib_of(longer, false)) + "</data>",
         "more than width x height"},
        // 64 MiB of zeros from a few tens of kilobytes: refused without
        // inflating past the layer's size.
        {"a compression bomb",
         "<data encoding=\"base64\" compression=\"gzip\">" + base64(zlib_of(huge, true)) + "</data>",
         "more than width x height"},
        {"a truncated stream", "<data encoding=\"base64\" compression=\"zlib\">" + base64(truncated) + "</data>",
         "ends before its last cell"},
        {"bytes after the stream", "<data encoding=\"base64\" compression=\"zlib\">" + base64(trailing) + "</data>",
         "bytes after"},
        {"a corrupt stream", "<data encoding=\"base64\" compression=\"zlib\">" + base64(corrupt) + "</data>",
         "not a valid compressed stream"},
        {"gzip data called zlib",
         "<data encoding=\"base64\" compression=\"zlib\">" + base64(zlib_of(one_layer, true)) + "</data>",
         "not a valid compressed stream"},
        {"a stray character in base64", "<data encoding=\"base64\">AAAA*AAA</data>", "base64 data is malformed"},
        {"base64 cut inside a tile id", "<data encoding=\"base64\">AAAAAAA=</data>", "not a whole number of tile ids"},
        {"chunks of an infinite map",
         "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"16\" height=\"16\">0</chunk></data>", "made of chunks"},
        {"no data", "", "has no data"},
    };
    for (const Case& c : cases) {
        Stage s;
        s.name = "h.tmx";
        std::string error;
        bool ok = parse_tmx(map_with_spawn_data(c.data), &s, &error);
        if (!c.expect) {
            EXPECT_TRUE(ok) << c.what << ": " << error;
            // The expected layer is compared in full, so an id in the wrong cell or a stray value
            // elsewhere fails too.
            Bytes want(21 * 16, 0);
            want[0] = SPAWN_PLAYER;
            EXPECT_EQ(s.spawns, want) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
        }
    }
    // Larger than any stage source: refused before parsing.
    std::string big(TMX_MAX_BYTES + 1, ' ');
    Stage s;
    s.name = "big.tmx";
    std::string error;
    // A buffer of blanks is no XML either, so only the text of the message shows that the size was
    // what refused it.
    EXPECT_FALSE(parse_tmx_buffer(big.data(), big.size(), &s, &error));
    EXPECT_NE(error.find("more than a stage source may hold"), std::string::npos) << error;
}

TEST(ContentMapSources, InputFilesReadAndWrite) {
    Bytes in;
    std::string error;
    ASSERT_TRUE(parse_input("# a comment\n3 R\n\n2 RJ  # jump\n1 -\n1 LADUS\n", &in, &error)) << error;
    // R is 1 and J is 8, so RJ gives 9; '-' is a frame with no key; the five letters of LADUS set
    // the five bits of 0x76. Counts repeat the byte, and comments and blank lines add nothing.
    EXPECT_EQ(in, (Bytes{1, 1, 1, 9, 9, 0, 0x76}));
    Bytes back;
    ASSERT_TRUE(parse_input(write_input(in), &back, &error)) << error;
    // The text may differ after a round trip, with comments gone for instance; the bytes may not.
    EXPECT_EQ(back, in);

    EXPECT_FALSE(parse_input("2 RX\n", &in, &error));
    EXPECT_NE(error.find("line 1: unknown key 'X'"), std::string::npos) << error;
    EXPECT_FALSE(parse_input("R 2\n", &in, &error));
    EXPECT_FALSE(parse_input("0 R\n", &in, &error));
    // A huge count stops growing just past what the validator refuses.
    ASSERT_TRUE(parse_input("2000000000 R\n", &in, &error));
    // One more than the 15,000 bytes the validator allows: the stage is still refused as too long,
    // without two billion bytes being stored.
    EXPECT_EQ(in.size(), 15001u);
}

TEST(ContentMapFile, LayoutOfTheRecords) {
    std::vector<Stage> slots;
    for (int i = 0; i < MAP_SLOTS; i++) {
        Stage s = small_stage();
        s.boss_hp = i;
        // Widths of 1 to 3 and inputs of 0 to 19 bytes give the records different lengths, so the
        // offsets in the table cannot be right by a fixed stride. These stages are smaller than
        // the view: writing and reading the file does not apply the validator's rules.
        s.width = 1 + i % 3, s.height = 2;
        s.tiles.assign(size_t(s.width * 2), uint8_t(64 + i % 11));
        s.spawns.assign(size_t(s.width * 2), uint8_t(i));
        s.start_col = 3, s.start_row = 2;
        s.input.assign(size_t(i), uint8_t(i));
        slots.push_back(s);
    }
    Bytes file = build_map_file(slots);
    // Slot 10 (character 1, stage 1): its offset counts from byte 80.
    uint32_t off = get_u32(file, 40);
    // Twenty offsets of four bytes make the 80-byte table, and slot 10's entry is at 10 * 4 = 40.
    // Its stage is 1 + 10 % 3 = 2 wide and 2 high, so each layer takes four bytes: tiles at 20,
    // spawns at 24, and the input's length at 28.
    size_t rec = 80 + off;
    EXPECT_EQ(get_u32(file, rec), 10u);        // boss_hp
    EXPECT_EQ(get_u32(file, rec + 4), 2u);     // width
    EXPECT_EQ(get_u32(file, rec + 8), 2u);     // height
    EXPECT_EQ(get_u32(file, rec + 12), 3u);    // start_col
    EXPECT_EQ(get_u32(file, rec + 16), 2u);    // start_row
    EXPECT_EQ(file[rec + 20], 64 + 10 % 11);   // tile layer
    EXPECT_EQ(file[rec + 24], 10);             // spawn layer
    EXPECT_EQ(get_u32(file, rec + 28), 10u);   // input_length
    EXPECT_EQ(get_u32(file, 0), 0u);           // the first record follows the table

    std::vector<Stage> back;
    std::string why;
    ASSERT_TRUE(parse_map_file(file, &back, &why)) << why;
    ASSERT_EQ(back.size(), 20u);
    for (int i = 0; i < MAP_SLOTS; i++) {
        EXPECT_EQ(back[size_t(i)].boss_hp, i);
        EXPECT_EQ(back[size_t(i)].tiles, slots[size_t(i)].tiles);
        EXPECT_EQ(back[size_t(i)].spawns, slots[size_t(i)].spawns);
        EXPECT_EQ(back[size_t(i)].input, slots[size_t(i)].input);
    }
    // A file only one byte short must be refused, not read with a shortened last record.
    file.pop_back();
    EXPECT_FALSE(parse_map_file(file, &back, &why));
}
