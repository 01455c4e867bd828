// orvel-search-stage: finds a stage's recorded play by searching over the game
// itself, and writes it with the digest of its playback.
//
// usage: orvel-search-stage STAGE.tmx [options]
//        orvel-search-stage map.dat --slot N [options]
//   -o STEM           write STEM.input and STEM.digest (default: beside the
//                     .tmx, or content-style names beside map.dat)
//   --jobs N          game processes running at once (default: cores - 1); the
//                     machine is shared, so give a small number
//   --time-limit S    give up after S seconds of search (default 600)
//   --beam N          states kept per step (default 12)
//   --data FILE       the game's data.dat (default: build/game/data.dat next
//                     to this program)
//   --digest-only     no search: replay STEM.input and write its STEM.digest
//                     (after a change to the game that alters how it plays)
//   --fresh           start the stage as a new game; without it a later stage
//                     starts where STEM's previous stage's .digest, beside it,
//                     says the stage before left the game (score, HP, specials),
//                     as in the title's recorded play
//   --write-cut       write what a search cut short found all the same (below)
//   --segment N       input bytes per step (default 8)
//   --verbose         the best state every 25 steps
//   --slot N          the stage's map slot (character * 10 + stage - 1); taken
//                     from a name char<C>_stage<SS> when not given
//
// Each search node is a paused process of the game (forked, so its whole state
// is kept by the system). Expanding a node forks it once per candidate input
// segment; each child plays its segment with the rasteriser off, scores its
// own state and pauses again. The best states of every step are kept (a beam),
// the rest end. Ranking uses only the children's reports, ordered by a fixed
// tie-break, so the result does not depend on which process finishes first.
//
// Specials are tried only in boss fights, and as many are kept as there are
// boss stages after this one.
//
// The found play is then replayed in a fresh game as the recording it will be
// (the bytes read up to the clear, then 60 of no input), and that replay's
// digest is written beside the recording.
//
// After the first clear the search goes on for a few steps for a better one.
// Stopped by the time limit before those are done, it is cut: what it found
// depends on the machine's speed, so it is reported as cut, written only with
// --write-cut, and the exit status is 3 either way (0: written, 1: not cleared,
// 2: a wrong command line).
#include "tools/search_stage_search.h"

int main(int argc, char** argv) { return search_stage_main(argc, argv); }
