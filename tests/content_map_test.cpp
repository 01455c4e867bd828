// The stage converter's rules: what the validator refuses, and the twenty
// stages the build makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/stage_fixture.h"
#include "tools/content_image.h"
#include "tools/content_map.h"
namespace {

// The small stage's cells copied into a w by h stage, its floor running on
// to the right edge of a wider one (rows past its 24 stay empty).
Stage resized(int w, int h) {
    // Copying the whole stage first keeps the name, start view and other fields; only the size and
    // the two layers are rebuilt.
    Stage from = small_stage(), s = from;
    s.width = w, s.height = h;
    // The layers are cleared before copying because a cell's index depends on the width: old cells
    // kept in place would land in other columns.
    s.tiles.assign(size_t(w) * size_t(h), 0), s.spawns.assign(size_t(w) * size_t(h), 0);
    for (int r = 0; r < from.height && r < h; r++)
        for (int c = 0; c < w; c++) {
            // Columns past the old right edge repeat its last column, so in a 40-column stage
            // column 35 takes the tiles of column 29.
            s.tiles[size_t(c + r * w)] = from.tiles[size_t(std::min(c, from.width - 1) + r * from.width)];
            // Spawn codes are not repeated to the right. A stage narrower than the goal's column
            // 25 loses the goal, so a case that needs one has to place it again.
            if (c < from.width) s.spawns[size_t(c + r * w)] = from.spawns[size_t(c + r * from.width)];
        }
    return s;
}

// A deadly pit in column col, through the floor from row 16 to the map's
// bottom, drawn as a drop: its lips in code 71, used for nothing else, over
// the floor's wall.
void pit(Stage& s, int col) {
    // The pit has to be empty down to the last row; a tile left there would be a floor to land on,
    // and the lips beside it would be wrong.
    for (int r = 16; r < s.height; r++) set_tile(s, col, r, 0);
    for (int c : {col - 1, col + 1})
        if (c >= 0 && c < s.width) set_tile(s, c, 16, 71);
}

// Closes the space above floor row 16 into a boss arena: a ceiling on row 0,
// walls in the first and last columns; the goal goes.
Stage& arena(Stage& s) {
    // Uses the stage's present width, and resized replaces the whole stage, so a case has to
    // resize before it calls arena.
    for (int c = 0; c < s.width; c++) set_tile(s, c, 0, 69);
    // The walls end at row 15, which leaves floor row 16 as it was, corners included.
    for (int r = 0; r < 16; r++) set_tile(s, 0, r, 69), set_tile(s, s.width - 1, r, 69);
    // A goal on a boss stage is refused, and the small stage has its goal at this cell. The caller
    // still has to place a boss and set boss_hp.
    set_spawn(s, 25, 14, 0);
    return s;
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& x : v) out += x + "\n";
    return out;
}

// change edits a fresh small stage, or replaces it with a resized one, before the validator sees
// it.
struct RuleCase {
    const char* what;
    std::function<void(Stage&)> change;
    const char* expect;   // a fragment of the one message; null: the stage is accepted
};

}   // namespace

// A refused case must bring out exactly one message, so its change may break only one rule. Moving
// the player out of the start view, for instance, first clears the old code at (3, 14); otherwise
// a second player would be reported instead of, or besides, the one out of view. Where a limit is
// tested, an accepted case often stands next to the refused one to pin the exact value.
TEST(ContentMapValidator, RulesAsATable) {
    // Some of the numbers: 234 x 250 is 58,500 cells, the limit itself, and at 24 rows 2437
    // columns give 58,488, so 2438 is the first width over it. The view is 21 columns wide, so on
    // 30 columns a start_col of 9 still fits and 10 does not. Facing scans at columns 5 and 10
    // loop, while those at 5 and 15 are too far apart to reach each other.
    const RuleCase cases[] = {
        {"the small stage itself", [](Stage&) {}, nullptr},
        {"58,500 cells exactly", [](Stage& s) { s = resized(234, 250); }, nullptr},
        {"58,512 cells", [](Stage& s) { s = resized(2438, 24); }, "size 2438 x 24 = 58512 cells, over 58500"},
        {"narrower than the view", [](Stage& s) { s = resized(20, 24), set_spawn(s, 15, 14, 26); },
         "smaller than the view of 21 x 16"},
        {"input of 15,000 bytes", [](Stage& s) { s.input.assign(15000, 0); }, nullptr},
        {"input of 15,001 bytes", [](Stage& s) { s.input.assign(15001, 0); }, "input of 15001 bytes, over 15000"},
        {"no player", [](Stage& s) { set_spawn(s, 3, 14, 0); }, "test.tmx: no player code"},
        {"two players", [](Stage& s) { set_spawn(s, 8, 14, 1); }, "cell (8, 14): a second player code"},
        {"player outside the start view", [](Stage& s) { set_spawn(s, 3, 14, 0), set_spawn(s, 22, 14, 1); },
         "cell (22, 14): the player code lies outside the start view"},
        {"start view past the right edge",
         [](Stage& s) { s.start_col = 10, set_spawn(s, 3, 14, 0), set_spawn(s, 12, 14, 1); },
         "cell (10, 0): the start view runs outside"},
        {"tile byte 63", [](Stage& s) { set_tile(s, 5, 5, 63); }, "cell (5, 5): tile byte 63"},
        {"tile byte 75", [](Stage& s) { set_tile(s, 6, 5, 75); }, "cell (6, 5): tile byte 75"},
        {"tile byte 200", [](Stage& s) { set_tile(s, 6, 5, 200); }, "cell (6, 5): tile byte 200"},
        {"tile byte 74, the hidden wall", [](Stage& s) { set_tile(s, 6, 5, 74); }, nullptr},
        {"spawn byte 39", [](Stage& s) { set_spawn(s, 7, 5, 39); }, "cell (7, 5): spawn byte 39"},
        {"spawn byte 60", [](Stage& s) { set_spawn(s, 7, 5, 60); }, "cell (7, 5): spawn byte 60"},
        {"spawn byte 75", [](Stage& s) { set_spawn(s, 7, 5, 75); }, "cell (7, 5): spawn byte 75"},
        {"rail and path codes 61 and 74", [](Stage& s) { set_spawn(s, 7, 5, 61), set_spawn(s, 8, 5, 74); }, nullptr},
        {"scan right facing scan left", [](Stage& s) { set_spawn(s, 5, 5, 2), set_spawn(s, 10, 5, 3); },
         "cell (5, 5): scan codes reach each other in a loop"},
        {"scan right facing scan left past an object code",
         [](Stage& s) { set_spawn(s, 5, 5, 2), set_spawn(s, 7, 5, 9), set_spawn(s, 10, 5, 3); },
         "scan codes reach each other in a loop"},
        {"a ring of four scans",
         [](Stage& s) { set_spawn(s, 5, 5, 2), set_spawn(s, 9, 5, 4), set_spawn(s, 9, 9, 3), set_spawn(s, 5, 9, 5); },
         "scan codes reach each other in a loop"},
        {"facing scans ten cells apart", [](Stage& s) { set_spawn(s, 5, 5, 2), set_spawn(s, 15, 5, 3); }, nullptr},
        {"a chain that ends", [](Stage& s) { set_spawn(s, 5, 5, 2), set_spawn(s, 9, 5, 4), set_spawn(s, 9, 8, 9); },
         nullptr},
        {"facing scans split by the border",
         [](Stage& s) { set_spawn(s, 26, 5, 2), set_spawn(s, 28, 5, 3); },   // column 28 lies outside the interior
         nullptr},
        {"a boss with boss_hp 0", [](Stage& s) { arena(s), set_spawn(s, 20, 14, 37); },
         "a boss stage needs a boss_hp above 0"},
        {"a brute with boss_hp 1000", [](Stage& s) { arena(s), set_spawn(s, 20, 14, 37), s.boss_hp = 1000; }, nullptr},
        {"a gunner with boss_hp 500", [](Stage& s) { arena(s), set_spawn(s, 20, 14, 38), s.boss_hp = 500; },
         "boss_hp 500 for the gunner, which always starts at 1000"},
        {"a boss stage with a goal",
         [](Stage& s) { arena(s), set_spawn(s, 25, 14, 26), set_spawn(s, 20, 14, 37), s.boss_hp = 1000; },
         "cell (25, 14): a goal on a boss stage"},
        {"two boss codes",
         [](Stage& s) { arena(s), set_spawn(s, 20, 14, 37), set_spawn(s, 22, 14, 38), s.boss_hp = 1000; },
         "cell (22, 14): a second boss code"},
        {"boss_hp without a boss", [](Stage& s) { s.boss_hp = 500; }, "boss_hp 500 without a boss code"},
        {"no goal and no boss", [](Stage& s) { set_spawn(s, 25, 14, 0); }, "neither a goal nor a boss"},
        {"stage 10 with a goal only", [](Stage& s) { s.number = 10; }, "stage 10 holds no warper (35)"},
        {"stage 10 with the warper at 720",
         [](Stage& s) { s.number = 10, arena(s), set_spawn(s, 12, 14, 35), s.boss_hp = 720; }, nullptr},
        {"a brute dropping to its floor", [](Stage& s) { arena(s), set_spawn(s, 20, 3, 37), s.boss_hp = 1000; },
         nullptr},
        {"a brute with no wall on the right",
         [](Stage& s) {
             // Both rows above the floor have to be opened. The next case opens row 15 alone and
             // is accepted, because the wall tile left at row 14 still closes the arena.
             arena(s), set_spawn(s, 20, 14, 37), s.boss_hp = 1000, set_tile(s, 29, 14, 0), set_tile(s, 29, 15, 0);
         },
         "cell (20, 14): no wall closes the brute's arena on the right of floor row 16"},
        {"a brute's wall two rows up",
         [](Stage& s) { arena(s), set_spawn(s, 20, 14, 37), s.boss_hp = 1000, set_tile(s, 29, 15, 0); }, nullptr},
        {"a gunner's arena with a pit",
         [](Stage& s) { arena(s), set_spawn(s, 20, 14, 38), s.boss_hp = 1000, set_tile(s, 6, 16, 0); },
         "cell (20, 14): the gunner's arena floor has a gap at (6, 16)"},
        {"a brute's arena with sinking ground",
         [](Stage& s) { arena(s), set_spawn(s, 20, 14, 37), s.boss_hp = 1000, set_tile(s, 24, 16, 65); },
         "the brute's arena floor has sinking ground at (24, 16)"},
        {"the warper at 719", [](Stage& s) { arena(s), set_spawn(s, 12, 14, 35), s.boss_hp = 719; },
         "needs at least 720"},
        {"the warper at 10000", [](Stage& s) { arena(s), set_spawn(s, 12, 14, 35), s.boss_hp = 10000; },
         "more than the gauge's 9999"},
        {"the warper's partner over a pit",
         [](Stage& s) { arena(s), set_spawn(s, 12, 14, 35), s.boss_hp = 2000, pit(s, 16); },
         "cell (12, 14): the warper's partner appears 4 columns to the right"},
        // The ring and tentacle arenas: a 30-row map keeps floor row 16 in
        // the camera's reach.
        {"the rings on a floor",
         [](Stage& s) { s = resized(30, 30), arena(s), set_spawn(s, 10, 15, 25), s.boss_hp = 5000; }, nullptr},
        {"the tentacles on ice",
         [](Stage& s) {
             // The height matters because the rings cases further down allow a floor no lower than
             // row height - 10: row 14 of 24 rows, 15 of 25 and 16 of 26. With 30 rows the limit
             // is row 20, well below floor row 16.
             s = resized(30, 30), arena(s), set_spawn(s, 10, 15, 28), s.boss_hp = 5000;
             // Turns the floor from the code's own column to column 18 into ice, tile 67, which
             // has to count as floor just as the usual tile does.
             for (int c = 10; c < 19; c++) set_tile(s, c, 16, 67);
         },
         nullptr},
        {"the rings too high",
         [](Stage& s) { s = resized(30, 30), arena(s), set_spawn(s, 10, 8, 25), s.boss_hp = 5000; },
         "cell (10, 8): the rings need map row 9 or below"},
        {"the rings against a wall",
         [](Stage& s) {
             // Cell (14, 9) is four columns right of the code and six rows above it, inside the
             // rings' body. Tile 66 is a breakable block, yet it counts as a wall here.
             s = resized(30, 30), arena(s), set_spawn(s, 10, 15, 25), s.boss_hp = 5000, set_tile(s, 14, 9, 66);
         },
         "body meets a wall or the map's edge at (14, 9)"},
        {"the tentacles against the arena's wall",
         [](Stage& s) { s = resized(30, 30), arena(s), set_spawn(s, 22, 15, 28), s.boss_hp = 5000; },
         "body meets a wall or the map's edge at (29, 7)"},
        {"the rings over a sinking tile",
         [](Stage& s) {
             // Three columns right of the code, in the row directly below it. Sinking ground, tile
             // 65, does not count as floor for the rings.
             s = resized(30, 30), arena(s), set_spawn(s, 10, 15, 25), s.boss_hp = 5000, set_tile(s, 13, 16, 65);
         },
         "(13, 16) is not"},
        {"the rings without a ceiling",
         [](Stage& s) {
             // Takes one tile back out of the ceiling that arena has just laid. A single open
             // column is enough to refuse the stage, and the message names it.
             s = resized(30, 30), arena(s), set_spawn(s, 10, 15, 25), s.boss_hp = 5000, set_tile(s, 14, 0, 0);
         },
         "no ceiling closes the rings' arena above column 14"},
        {"the tentacles in an open arena",
         [](Stage& s) {
             s = resized(30, 30), arena(s), set_spawn(s, 10, 15, 28), s.boss_hp = 5000;
             // Starts at row 1 and stops at row 15, so the ceiling and floor tiles of column 0
             // stay and only the missing wall can be reported.
             for (int r = 1; r < 16; r++) set_tile(s, 0, r, 0);
         },
         "no wall closes the tentacles' arena on the left"},
        {"the rings' floor out of the camera's reach",
         [](Stage& s) { arena(s), set_spawn(s, 10, 15, 25), s.boss_hp = 5000; }, "floor lies below row 14"},
        {"the rings' floor on the camera's lowest reach",
         [](Stage& s) { s = resized(30, 26), arena(s), set_spawn(s, 10, 15, 25), s.boss_hp = 5000; }, nullptr},
        {"the rings' floor a row past it",
         [](Stage& s) { s = resized(30, 25), arena(s), set_spawn(s, 10, 15, 25), s.boss_hp = 5000; },
         "cell (10, 15): the rings' floor lies below row 15"},
        {"an orb wheel in a corridor", [](Stage& s) { s = resized(40, 24), set_spawn(s, 22, 15, 15); }, nullptr},
        {"an orb wheel too high", [](Stage& s) { s = resized(40, 24), set_spawn(s, 22, 7, 15); },
         "cell (22, 7): the orb wheel needs map row 8"},
        {"an orb wheel under a ledge",
         [](Stage& s) { s = resized(40, 24), set_spawn(s, 22, 15, 15), set_tile(s, 30, 7, 68); }, "at (30, 7)"},
        // With the camera starting at the top-left, cells left of column 21
        // and above row 16 are offered only by the left and top strips.
        {"a walker the right strip offers", [](Stage& s) { set_spawn(s, 22, 5, 9); }, nullptr},
        {"a gem the left strip offers", [](Stage& s) { set_spawn(s, 5, 5, 17); }, nullptr},
        {"a walker only the left and top strips offer", [](Stage& s) { set_spawn(s, 5, 5, 9); },
         "cell (5, 5): the floor walker can never spawn here"},
        {"that walker reached by a scan", [](Stage& s) { set_spawn(s, 5, 5, 9), set_spawn(s, 13, 5, 3); }, nullptr},
        {"a walker in the map's last rows", [](Stage& s) { set_spawn(s, 22, 18, 9); },
         "cell (22, 18): the floor walker can never spawn here"},
        {"an orb wheel the bottom strip cannot show", [](Stage& s) { s = resized(30, 40), set_spawn(s, 5, 33, 15); },
         "cell (5, 33): the orb wheel can never spawn here"},
        {"a platform wheel under a scan down 8 cells up",
         [](Stage& s) { set_spawn(s, 12, 11, 12), set_spawn(s, 12, 3, 4); }, nullptr},
        {"a platform wheel over a scan up 9 cells down",
         [](Stage& s) { set_spawn(s, 12, 11, 12), set_spawn(s, 12, 20, 5); }, nullptr},
        {"a platform wheel 7 cells from its scan", [](Stage& s) { set_spawn(s, 12, 11, 12), set_spawn(s, 12, 4, 4); },
         "cell (12, 11): a platform wheel spawns only from a scan"},
        {"a platform wheel behind a gem",
         [](Stage& s) { set_spawn(s, 12, 11, 12), set_spawn(s, 12, 3, 4), set_spawn(s, 12, 6, 17); },
         "a platform wheel spawns only from a scan"},
        {"a platform wheel too low", [](Stage& s) { set_spawn(s, 12, 12, 12), set_spawn(s, 12, 4, 4); },
         "hub below row 11"},
        {"a path platform that stops", [](Stage& s) { set_spawn(s, 25, 10, 6), set_spawn(s, 20, 10, 74); }, nullptr},
        {"a path platform that comes round",
         [](Stage& s) {
             // The markers enclose a rectangle from column 22 to 26 and row 6 to 10. The route
             // comes back to where it has been, so it needs no stop marker 74 and does not run off
             // the map as the platform without markers does.
             set_spawn(s, 25, 10, 7), set_spawn(s, 25, 6, 72), set_spawn(s, 22, 6, 71), set_spawn(s, 22, 10, 73);
             set_spawn(s, 26, 10, 70), set_spawn(s, 26, 6, 72);
         },
         nullptr},
        {"a path platform without markers", [](Stage& s) { set_spawn(s, 25, 10, 6); },
         "cell (25, 10): the path platform left's route runs out of the map at (0, 10)"},
        {"an elevator in a clear shaft",
         [](Stage& s) { s = resized(60, 24), set_spawn(s, 25, 15, 31), set_spawn(s, 25, 5, 74); }, nullptr},
        {"an elevator under a ledge",
         [](Stage& s) {
             // A 14-cell shaft from column 25 covers columns 25 to 38, so the ledge sits in its
             // very last column. Row 9 lies between the elevator's start at row 15 and its stop
             // marker at row 5.
             s = resized(60, 24), set_spawn(s, 25, 15, 31), set_spawn(s, 25, 5, 74), set_tile(s, 38, 9, 68);
         },
         "cell (25, 15): the elevator's 14-cell shaft is blocked at (38, 9)"},
        {"a swing arm in the open", [](Stage& s) { set_spawn(s, 15, 12, 33); }, nullptr},
        {"a swing arm over a wall", [](Stage& s) { set_spawn(s, 15, 12, 33), set_tile(s, 20, 7, 68); }, nullptr},
        {"a swing arm near the map's top", [](Stage& s) { set_spawn(s, 15, 6, 33); },
         "cell (15, 6): the swing arm's 256 px half circle above its pivot leaves the map at (12, -2)"},
        {"a swing arm whose arc reaches the map's last column", [](Stage& s) { set_spawn(s, 22, 12, 33); }, nullptr},
        {"a swing arm a column further right", [](Stage& s) { set_spawn(s, 23, 12, 33); },
         "cell (23, 12): the swing arm's 256 px half circle above its pivot leaves the map at (30, 9)"},
        {"a tumbling pillar on the floor", [](Stage& s) { set_spawn(s, 8, 15, 27); }, nullptr},
        {"a tumbling pillar in the air", [](Stage& s) { set_spawn(s, 8, 14, 27); },
         "cell (8, 14): a tumbling pillar stands on the row just above"},
        {"a goal over a pit", [](Stage& s) { pit(s, 25); }, "cell (25, 14): no floor below the goal"},
        {"a heal item over a pit", [](Stage& s) { set_tile(s, 23, 10, 66), set_spawn(s, 23, 10, 16), pit(s, 23); },
         "cell (23, 10): no floor below the heal item"},
        {"a heal item in a block over ground", [](Stage& s) { set_tile(s, 23, 10, 66), set_spawn(s, 23, 10, 16); },
         nullptr},
        {"a heal item in the open", [](Stage& s) { set_spawn(s, 23, 10, 16); },
         "cell (23, 10): the heal item lies hidden in a breakable block"},
        {"a heal item in the start view",
         [](Stage& s) { s = resized(60, 24), set_tile(s, 12, 10, 66), set_spawn(s, 12, 10, 16); },
         "cell (12, 10): the heal item lies in the start view"},
        {"a rail on the map's edge", [](Stage& s) { set_spawn(s, 0, 5, 61); }, "cell (0, 5): a rail on the map's edge"},
        // Decor stands directly on a floor tile.
        {"decor on the floor", [](Stage& s) { set_tile(s, 5, 15, 64); }, nullptr},
        {"decor on sinking ground", [](Stage& s) { set_tile(s, 5, 16, 65), set_tile(s, 5, 15, 64); }, nullptr},
        {"decor on decor", [](Stage& s) { set_tile(s, 5, 15, 64), set_tile(s, 5, 14, 64); },
         "cell (5, 14): decor (64) over decor (64)"},
        {"decor in the air", [](Stage& s) { set_tile(s, 5, 10, 64); }, "cell (5, 10): decor (64) over empty"},
        {"decor filling a pit", [](Stage& s) { pit(s, 12), set_tile(s, 12, 16, 64); },
         "cell (12, 16): decor (64) over empty"},
        {"decor on the map's last row", [](Stage& s) { set_tile(s, 5, 23, 64); },
         "cell (5, 23): decor (64) on the map's last row"},
        // The lips of deadly drops: a shaft wall below, one code of their own.
        {"a pit drawn as a drop", [](Stage& s) { pit(s, 12); }, nullptr},
        {"a gap with a floor on the map's last row",
         [](Stage& s) {
             // Leaves the tile at row 23, the map's last. The gap then has a floor, so it is no
             // deadly drop and its edges need no lip code.
             for (int r = 16; r < 23; r++) set_tile(s, 12, r, 0);
         },
         nullptr},
        {"a pit whose lips are the floor's code",
         [](Stage& s) {
             // Opens the same column as pit(s, 12) would but draws no lips. The cells beside the
             // drop keep floor tile 68, which makes 68 the lip code, and every other 68 then lies
             // off a lip. The first, at (0, 16), stands for all of them in one message.
             for (int r = 16; r < s.height; r++) set_tile(s, 12, r, 0);
         },
         "cell (0, 16): tile 68, the stage's lip code, off a lip (and in"},
        {"lips of two codes", [](Stage& s) { pit(s, 12), set_tile(s, 13, 16, 70); },
         "cell (13, 16): this lip is tile 70 and the stage's first lip, at (11, 16), tile 71"},
        {"a lip over sinking ground", [](Stage& s) { pit(s, 12), set_tile(s, 11, 20, 65); },
         "cell (11, 16): under this lip its column is not wall down to the map's last row: (11, 20) is tile 65"},
        {"a lip over a notch, not a shaft", [](Stage& s) { s = resized(30, 30), pit(s, 0); },
         "cell (1, 16): under this lip its column is not wall down to the map's last row: (1, 24) is empty"},
        // Stage 1: no lip in the first 450 columns from the player's start at column 3.
        {"stage 1's first lip 451 columns right of the start",
         [](Stage& s) { s = resized(470, 24), s.number = 1, pit(s, 455); }, nullptr},
        {"stage 1's first lip 450 columns right of the start",
         [](Stage& s) { s = resized(470, 24), s.number = 1, pit(s, 454); },
         "cell (453, 16): a lip of a deadly drop 450 columns right of the player's start"},
        {"that lip on stage 2", [](Stage& s) { s = resized(470, 24), s.number = 2, pit(s, 454); }, nullptr},
    };
    for (const RuleCase& c : cases) {
        Stage s = small_stage();
        // A case may assign a whole new stage here. It comes from resized, which keeps the small
        // stage's name, so the prefix checked below still holds.
        c.change(s);
        // The terrain rules too, whether or not the build applies them yet.
        std::vector<std::string> problems = validate_stage(s);
        if (!c.expect) {
            EXPECT_TRUE(problems.empty()) << c.what << ":\n" << joined(problems);
        } else {
            // The next lines read problems[0], so a wrong count has to stop here. It ends the
            // whole test: cases further down the table do not run until this one is right.
            ASSERT_EQ(problems.size(), 1u) << c.what << ":\n" << joined(problems);
            EXPECT_NE(problems[0].find(c.expect), std::string::npos) << c.what << ": " << problems[0];
            // The text must begin with the stage's name, which is how a message is traced to its
            // source among twenty stages.
            EXPECT_EQ(problems[0].rfind("test.tmx: ", 0), 0u) << c.what << ": " << problems[0];
        }
    }
}

TEST(ContentMapReport, CountsWhatADesignerChecks) {
    // Two walkers and a swing arm count, a gem and a platform do not; one pit
    // drawn as a drop, one filled with decor.
    Stage s = resized(60, 24);
    // Code 9 is the floor walker and 33 the swing arm: the three that the report should count as
    // enemies and hazards.
    set_spawn(s, 22, 15, 9), set_spawn(s, 30, 15, 9), set_spawn(s, 40, 12, 33);
    // The gem, 17, and the path platform, 6, must stay out of that count. The 74 at column 31
    // stops the platform on its way left from column 35.
    set_spawn(s, 24, 10, 17), set_spawn(s, 35, 10, 6), set_spawn(s, 31, 10, 74);
    // The pits put lips at columns 11, 13, 49 and 51, the four in the report. The decor has to be
    // set after its pit, which would clear it again; it then hangs over the empty cell (50, 17),
    // and the lips beside it still count.
    pit(s, 12), pit(s, 50), set_tile(s, 50, 16, 64);
    const std::string report = stage_report(s);
    // Compares the first line alone, up to the line break, as a whole string: any change to the
    // wording of the summary has to be made here as well.
    EXPECT_EQ(report.substr(0, report.find('\n')),
              "test.tmx: 60 x 24, 3 enemies and hazards, no boss, 4 lips (tile 71); decor 1 refused, lips kept, "
              "first minute kept")
        << report;
    // Below the summary each problem has a line of its own, indented by two spaces and worded as
    // the validator words it.
    EXPECT_NE(report.find("\n  test.tmx: cell (50, 16): decor (64) over empty"), std::string::npos) << report;
}

TEST(ContentMapValidator, NoViewSizedWindowInTwoStages) {
    // Two 30 by 48 stages: floor rows 16..23, then open rows where windows
    // see no floor.
    struct Case {
        const char* what;
        std::function<void(Stage& a, Stage& b)> change;
        const char* expect;   // null: no window shared
    };
    // Fills w by h cells with tile t, with the top-left corner at column c0, row r0.
    auto block = [](Stage& s, int c0, int r0, int w, int h, uint8_t t) {
        for (int r = r0; r < r0 + h; r++)
            for (int c = c0; c < c0 + w; c++) set_tile(s, c, r, t);
    };
    // The wall at columns 5 to 9, rows 40 to 46, first fits whole into the window at (0, 31),
    // which covers rows 31 to 46; one row higher a window holds only 30 of its 35 tiles. Moved to
    // (7, 38) in the second stage, it shows at the same place in the window at (2, 29), since 7 -
    // 2 = 5 and 38 - 29 = 9 = 40 - 31. In the last case the block's height above the floor
    // differs, so no pair of windows matches.
    const Case cases[] = {
        {"sky and flat floor alike", [](Stage&, Stage&) {}, nullptr},
        {"the same few ledges in the sky",
         [&](Stage& a, Stage& b) { block(a, 5, 40, 4, 1, 68), block(b, 5, 40, 4, 1, 68); }, nullptr},
        {"the same wall of 35 tiles", [&](Stage& a, Stage& b) { block(a, 5, 40, 5, 7, 68), block(b, 5, 40, 5, 7, 68); },
         "b.tmx: cell (0, 31): the 21 x 16 window of tiles from here repeats a.tmx at cell (0, 31)"},
        {"the same wall elsewhere in the second",
         [&](Stage& a, Stage& b) { block(a, 5, 40, 5, 7, 68), block(b, 7, 38, 5, 7, 68); },
         "b.tmx: cell (2, 29): the 21 x 16 window of tiles from here repeats a.tmx at cell (0, 31)"},
        {"the same wall in other tiles",
         [&](Stage& a, Stage& b) { block(a, 5, 40, 5, 7, 68), block(b, 5, 40, 5, 7, 69); }, nullptr},
        {"a block on the floor and one a row above it",
         [&](Stage& a, Stage& b) { block(a, 5, 10, 6, 6, 70), block(b, 5, 9, 6, 6, 70); }, nullptr},
    };
    for (const Case& c : cases) {
        // Both stages start out identical, so what they share before the change, open sky and flat
        // floor, must not be reported by itself.
        Stage a = resized(30, 48), b = a;
        a.name = "a.tmx", b.name = "b.tmx";
        c.change(a, b);
        // The order counts: the message is given for the later stage and points back to the
        // earlier one.
        std::vector<std::string> problems = repeated_windows({a, b});
        if (!c.expect) {
            EXPECT_TRUE(problems.empty()) << c.what << ":\n" << joined(problems);
        } else {
            // Windows next to the reported one repeat as well, for the wall fits into many
            // positions, yet the pair of stages gets a single message.
            ASSERT_EQ(problems.size(), 1u) << c.what << ":\n" << joined(problems);
            EXPECT_NE(problems[0].find(c.expect), std::string::npos) << c.what << ": " << problems[0];
        }
    }
    // Within one stage a window may repeat.
    Stage a = resized(60, 24);
    // Two blocks of 36 tiles, 30 columns apart: the windows at columns 0 and 30 show the same
    // picture, with more tiles than the wall reported above.
    for (int r = 10; r < 16; r++)
        for (int c = 0; c < 6; c++) set_tile(a, 3 + c, r, 70), set_tile(a, 33 + c, r, 70);
    EXPECT_TRUE(repeated_windows({a}).empty());
}

// Checks coverage over the whole set. The stages go to validate_stage_set alone, so their crowded
// top rows need not pass the rules for a single stage.
TEST(ContentMapValidator, EachCharacterMeetsEveryKind) {
    // Twenty stages, each with every map kind in its top row but one.
    std::vector<Stage> slots;
    for (int i = 0; i < MAP_SLOTS; i++) {
        Stage s = small_stage();
        s.name = stage_stem(i) + ".tmx";
        int col = 0;
        // Slots 0 and 10 leave out code 8, slots 1 and 11 code 10, and so on up to 26 for slots 9
        // and 19. A kind left out in one stage is still in the character's nine others. The test
        // on col keeps the row inside the map; kinds that no longer fitted would be missing from
        // every stage and fail the check below.
        for (int code = 0; code <= SPAWN_LAST_OBJECT; code++)
            if (is_map_kind(code) && code != 8 + i % 10 * 2 && col < s.width) set_spawn(s, col++, 2, uint8_t(code));
        slots.push_back(s);
    }
    // Stage by stage another kind is left out, so each is placed somewhere.
    EXPECT_TRUE(validate_stage_set(slots).empty()) << joined(validate_stage_set(slots));
    // Slots 10 to 19 belong to character 1. Character 0 keeps kind 34 in its own stages, so
    // exactly one message is due.
    for (int i = 10; i < MAP_SLOTS; i++)
        for (uint8_t& c : slots[size_t(i)].spawns)
            if (c == 34) c = 0;
    std::vector<std::string> problems = validate_stage_set(slots);
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    // Characters are counted from 0 here, so "character 1" is the second one.
    EXPECT_EQ(problems[0], "character 1: kind 34 (riser) is placed in none of its stages");
}

namespace {
// Uses EXPECT because the ASSERT macros return without a value and so need a void function. A
// stage that fails to load is still added, which keeps each later stage in its own slot.
std::vector<Stage> stages_from_sources() {
    std::vector<Stage> out;
    for (int slot = 0; slot < MAP_SLOTS; slot++) {
        Stage s;
        std::string stem = std::string(ORVEL_SOURCE_DIR) + "/content/stages/" + stage_stem(slot), text, input, error;
        // The name is set before parsing because parse errors begin with it.
        s.name = stage_stem(slot) + ".tmx";
        EXPECT_TRUE(load_text_file(stem + ".tmx", &text)) << stem;
        EXPECT_TRUE(parse_tmx(text, &s, &error)) << error;
        EXPECT_TRUE(load_text_file(stem + ".input", &input)) << stem;
        EXPECT_TRUE(parse_input(input, &s.input, &error)) << error;
        out.push_back(s);
    }
    return out;
}
}   // namespace

namespace {
// Reads the file the build made, not the sources. If loading or parsing fails, the result may be
// short or empty, so callers assert its size before they index it.
std::vector<Stage> built_stages() {
    Bytes file;
    std::vector<Stage> slots;
    std::string why;
    EXPECT_TRUE(load_file(std::string(ORVEL_GAME_DIR) + "/map.dat", &file));
    EXPECT_TRUE(parse_map_file(file, &slots, &why)) << why;
    // A record holds neither a name nor a number, so both are restored from the slot. The
    // validator needs the number for the rules of stages 1 and 10: slots 0 and 10 become stage 1,
    // slots 9 and 19 stage 10.
    for (size_t i = 0; i < slots.size(); i++) {
        slots[i].name = stage_stem(int(i));
        slots[i].number = int(i) % 10 + 1;
    }
    return slots;
}
}   // namespace

TEST(ContentMapStages, TheBuiltMapHoldsTwentyValidStages) {
    std::vector<Stage> slots = built_stages();
    // Has to be fatal: the loop below indexes all the slots.
    ASSERT_EQ(slots.size(), size_t(MAP_SLOTS));
    for (int i = 0; i < MAP_SLOTS; i++) {
        Stage& s = slots[size_t(i)];
        EXPECT_TRUE(validate_stage(s).empty()) << joined(validate_stage(s));
        // Which items and kinds each character meets is the coverage test's
        // business; here only what every stage needs to start and end.
        int spawn_counts[256] = {}, bosses = 0;
        // Both layers have one byte per cell, so one index serves for both, and a table of 256 has
        // room for any spawn byte.
        for (size_t c = 0; c < s.tiles.size(); c++) {
            spawn_counts[s.spawns[c]]++;
            // Adds one for each boss code. The validator has already refused a second boss, so the
            // sum also tells whether this is a boss stage.
            bosses += is_boss_code(s.spawns[c]);
        }
        // A goal ends each stage without a boss; a boss stage has none.
        EXPECT_EQ(spawn_counts[SPAWN_GOAL], bosses ? 0 : 1) << s.name;
        // More than a few screens of map.
        EXPECT_GE(s.width * s.height, 4 * VIEW_COLS * VIEW_ROWS) << s.name;
        // The validator limits only how long an input may be and accepts an empty one, as the
        // small stage shows, so a stage without recorded input has to be caught here.
        EXPECT_GT(s.input.size(), 0u) << s.name;
    }
    // Rules that concern several stages at once cannot show up in the loop above, which looks at
    // one stage at a time.
    EXPECT_TRUE(validate_stage_set(slots).empty()) << joined(validate_stage_set(slots));
}

TEST(ContentMapStages, EveryKindIsPlacedAndEveryBossStandsOnItsStage) {
    std::vector<Stage> slots = built_stages();
    ASSERT_EQ(slots.size(), size_t(MAP_SLOTS));
    // stages[code]: the slots that place the code.
    std::vector<std::vector<int>> stages(SPAWN_LAST_OBJECT + 1);
    for (int i = 0; i < MAP_SLOTS; i++) {
        // Marks codes instead of counting them, so a slot appears once in a code's list however
        // often the stage uses it.
        bool seen[256] = {};
        for (uint8_t c : slots[size_t(i)].spawns) seen[c] = true;
        // Stops at the last object code; rail and path markers such as 61 and 74 lie beyond it and
        // would not fit the table.
        for (int code = 0; code <= SPAWN_LAST_OBJECT; code++)
            if (seen[code]) stages[size_t(code)].push_back(i);
    }
    for (int code = SPAWN_FIRST_KIND; code <= SPAWN_LAST_OBJECT; code++) {
        if (!is_map_kind(code)) continue;
        const std::vector<int>& at = stages[size_t(code)];
        // Two slots are required, and the loop after it asks for one per character: a kind placed
        // twice by the same character passes here and fails there.
        EXPECT_GE(at.size(), 2u) << "kind " << code << " (" << kind_name(code) << ") placed in " << at.size()
                                 << " stage(s)";
        // Slots 0 to 9 divide to character 0 and slots 10 to 19 to character 1.
        for (int character = 0; character < 2; character++)
            EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](int slot) { return slot / 10 == character; }))
                << "character " << character << " never meets kind " << code << " (" << kind_name(code) << ")";
    }
    // The bosses in rising difficulty on the even stages, the warper last.
    const int boss_of_stage[10] = {0, SPAWN_BOSS_BRUTE,     0, SPAWN_BOSS_GUNNER, 0, SPAWN_BOSS_RINGS,
                                   0, SPAWN_BOSS_TENTACLES, 0, SPAWN_BOSS_WARPER};
    // The table is indexed from 0, so i % 10 = 1 is stage 2 with the brute and 9 is stage 10 with
    // the warper. Both characters follow the same order.
    for (int i = 0; i < MAP_SLOTS; i++) {
        std::vector<int> bosses;
        for (uint8_t c : slots[size_t(i)].spawns)
            if (is_boss_code(c)) bosses.push_back(c);
        int want = boss_of_stage[i % 10];
        if (want) {
            // Comparing the whole list refuses a missing boss, a wrong one and a second one in a
            // single check.
            EXPECT_EQ(bosses, std::vector<int>{want})
                << stage_stem(i) << " should hold the " << kind_name(want) << " (" << want << ")";
        } else {
            EXPECT_TRUE(bosses.empty()) << stage_stem(i) << " holds a boss";
        }
    }
}

TEST(ContentMapStages, GenerationIsDeterministic) {
    // The sources are read and parsed anew for each build, so a difference in the parser shows as
    // well as one in the writer.
    Bytes first = build_map_file(stages_from_sources());
    Bytes second = build_map_file(stages_from_sources());
    EXPECT_EQ(first, second);
    Bytes built;
    ASSERT_TRUE(load_file(std::string(ORVEL_GAME_DIR) + "/map.dat", &built));
    // Fails when a stage source or the converter has changed and map.dat has not been built again.
    EXPECT_EQ(first, built) << "build/game/map.dat is not what the sources make";
}

TEST(ContentMapStages, EditorTilesetsMatchTheirDescriptions) {
    // Tiled cuts the images by the sizes the .tsx files state; a mismatch
    // would shift every code by a tile.
    struct Set {
        const char* tsx;
        const char* png;
        int width, height;
    };
    // Cells are 32 pixels square. The tiles lie in one row; the spawns lie 15 to a row, and adding
    // 14 before dividing rounds the rows up, so 31 codes would need (31 + 14) / 15 = 3 rows.
    const Set sets[] = {{"tiles.tsx", "tiles.png", 32 * TMX_TILES_COUNT, 32},
                        {"spawns.tsx", "spawns.png", 32 * 15, 32 * ((TMX_SPAWNS_COUNT + 14) / 15)}};
    for (const Set& s : sets) {
        std::string tsx;
        ASSERT_TRUE(load_text_file(std::string(ORVEL_SOURCE_DIR) + "/content/stages/" + s.tsx, &tsx));
        // Searches for the two attributes as one piece of text, so the .tsx file must state width
        // directly before height with a single space between them.
        std::string size = "width=\"" + std::to_string(s.width) + "\" height=\"" + std::to_string(s.height) + "\"";
        EXPECT_NE(tsx.find(size), std::string::npos) << s.tsx << " should say " << size;
        Bytes png;
        Image img;
        // The images come from the tilesets folder beside the game's build folder, while the .tsx
        // files are read from the source tree, so both have to agree with the sizes above.
        ASSERT_TRUE(load_file(std::string(ORVEL_GAME_DIR) + "/../tilesets/" + s.png, &png)) << s.png;
        ASSERT_TRUE(decode_png(png, &img));
        EXPECT_EQ(img.width, s.width) << s.png;
        EXPECT_EQ(img.height, s.height) << s.png;
    }
}
