// The command line of orvel-search-stage (see tools/search_stage.cpp).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/search_stage_ipc.h"
#include "tools/search_stage_search.h"

namespace {

constexpr char kUsage[] =
    "usage: orvel-search-stage STAGE.tmx|map.dat [--slot N] [-o STEM] [--jobs N]\n"
    "                          [--time-limit S] [--beam N] [--segment N] [--data data.dat]\n"
    "                          [--verbose] [--digest-only] [--fresh] [--write-cut]\n"
    "  -o STEM          write STEM.input and STEM.digest (default: beside the stage)\n"
    "  --jobs N         game processes at once (default: cores - 1; the machine is shared)\n"
    "  --time-limit S   stop searching after S seconds (default 600)\n"
    "  --beam N         states kept per step (default 12)\n"
    "  --segment N      input bytes per step (default 8)\n"
    "  --data FILE      the game's data.dat (default: build/game/data.dat)\n"
    "  --digest-only    no search: replay STEM.input and write its STEM.digest\n"
    "  --fresh          start as a new game, not after the stage before's digest\n"
    "  --write-cut      write what a search cut by the time limit found all the same\n"
    "  --slot N         the map slot (character * 10 + stage - 1); from the name when not given\n"
    "Exit status: 0 written; 1 not cleared; 2 a wrong command line; 3 cut by the time limit\n"
    "after a first clear (nothing written without --write-cut).\n";

// Never returns, so callers need no return or else after it: the code after a failed check can
// count on the check having passed.
[[noreturn]] void usage(const std::string& message) {
    exit_with_usage(kUsage, false, message.empty() ? "" : "orvel-search-stage: " + message);
}

// An empty stem or data_path and a slot of -1 mean not given. parse_command_line fills in the data
// path, load_stage the slot and the stem, and set_start the starting state and keep_specials
// inside opt.
struct CommandLine {
    std::string source, stem, data_path;
    int slot = -1;
    bool digest_only = false, fresh = false, write_cut = false;
    SearchOptions opt;
};

// Found through the kernel's link to the running program, so the default data path does not depend
// on the directory the tool is called from. When the link cannot be read, the current directory
// stands in.
std::string exe_dir() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink writes no closing zero, so the length has to come from its return value.
    std::string p(buf, size_t(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// Gives -1 when the name does not fit. Example: maps/char1_stage03.tmx reads c = 1 and s = 3, so
// the slot is 1 * 10 + 3 - 1 = 12. Searching from the right lets the file name win over a
// directory that also contains "char".
int slot_from_name(const std::string& path) {
    const size_t at = path.rfind("char");
    int c = -1, s = -1;
    if (at == std::string::npos || std::sscanf(path.c_str() + at, "char%d_stage%d", &c, &s) != 2) return -1;
    // These limits keep the result within 0..19, and keep a stage number from running into the
    // next character's ten slots.
    if (c < 0 || c > 1 || s < 1 || s > 10) return -1;
    return c * 10 + s - 1;
}

bool ends_with(const std::string& s, const std::string& tail) {
    // The length is compared first because the unsigned subtraction would wrap around for a text
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The slash stays on, so a file name can be appended directly: "a/b.tmx" gives "a/", and a bare
// "b.tmx" gives an empty string, which still makes a valid relative path.
std::string dir_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The game processes fork all the time: huge pages for the heap make forking several
// times cheaper (fewer page-table entries to copy). The allocator reads this setting
// only at start, hence the restart.
void restart_with_huge_pages(char** argv) {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // This test also ends the restart: the second run finds the setting in its environment and
    // goes straight on. A hugetlb value set by the user, whatever it is, is left alone.
    if (!tunables || !std::strstr(tunables, "glibc.malloc.hugetlb")) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
        // execv comes back only when it fails; the search then runs on with ordinary pages, slower
        // to fork but otherwise the same.
        execv("/proc/self/exe", argv);
    }
}

CommandLine parse_command_line(int argc, char** argv) {
    if (asks_for_help(argc, argv)) exit_with_usage(kUsage, true);
    CommandLine cl;
    // hardware_concurrency may return 0 when the count is unknown, which would give -1 here; the
    // lower bound makes that one job. With 8 cores it is 7.
    cl.opt.jobs = std::max(1, int(std::thread::hardware_concurrency()) - 1);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value it takes, so the loop does not read that value again as an
        // option. Call it once per option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage("missing value for " + a);
            return argv[++i];
        };
        auto number = [&](int lo, int hi) {
            std::string v = value();
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // The whole text must be a number: "12x" stops at the x and is refused. A number too
            // big for long comes back as the largest long, above every hi used here, so it is
            // refused as well.
            if (v.empty() || *end || n < lo || n > hi)
                usage(a + " needs a number " + std::to_string(lo) + ".." + std::to_string(hi));
            return int(n);
        };
        if (a == "-o")
            cl.stem = value();
        else if (a == "--jobs")
            cl.opt.jobs = number(1, 256);
        else if (a == "--time-limit")
            cl.opt.time_limit = number(1, 100000);
        else if (a == "--beam")
            cl.opt.beam = number(1, 512);
        else if (a == "--segment")
            cl.opt.segment = number(1, search::kMaxSegment);
        else if (a == "--slot")
            cl.slot = number(0, MAP_SLOTS - 1);
        else if (a == "--data")
            cl.data_path = value();
        else if (a == "--verbose")
            cl.opt.verbose = true;
        else if (a == "--digest-only")
            cl.digest_only = true;
        else if (a == "--fresh")
            cl.fresh = true;
        else if (a == "--write-cut")
            cl.write_cut = true;
        else if (!a.empty() && a[0] == '-')
            usage("unknown option " + a);
        else if (cl.source.empty())
            cl.source = a;
        else
            usage("one stage at a time");
    }
    if (cl.source.empty()) usage("");
    // Relative to the program, not to the stage: the game directory is expected next to the one
    // that holds the tool.
    if (cl.data_path.empty()) cl.data_path = exe_dir() + "/../game/data.dat";
    return cl;
}

// The stage searched, from its source or from a map file's slot (then all the
// slots too); fills in the slot and the stem from the names when not given.
Stage load_stage(CommandLine& cl, std::vector<Stage>* slots) {
    Stage stage;
    std::string why;
    if (ends_with(cl.source, ".tmx")) {
        std::string text;
        if (!load_text_file(cl.source, &text, &why, TMX_MAX_BYTES)) usage(why);
        if (!parse_tmx(text, &stage, &why)) usage(cl.source + ": " + why);
        stage.name = cl.source;
        // An explicit --slot goes before the name, so a file with any name can be searched.
        if (cl.slot < 0) cl.slot = slot_from_name(cl.source);
        if (cl.slot < 0) usage("no slot: name the stage char<C>_stage<SS>.tmx or give --slot");
        // Drops the four characters of ".tmx", so the recording and digest land beside the source
        // under the same name.
        if (cl.stem.empty()) cl.stem = cl.source.substr(0, cl.source.size() - 4);
        // slots stays empty on this path, which is how is_boss_stage knows to look at the
        // neighbouring source files instead.
        return stage;
    }
    Bytes file;
    if (!load_file(cl.source, &file, &why)) usage(why);
    if (!parse_map_file(file, slots, &why)) usage(cl.source + ": " + why);
    if (cl.slot < 0) usage("a map file needs --slot");
    if (cl.stem.empty()) cl.stem = dir_of(cl.source) + stage_stem(cl.slot);
    return (*slots)[size_t(cl.slot)];
}

// Whether the stage in `slot` is a boss stage: from map.dat's slots when given,
// else from its source beside the stage searched (false when there is none).
bool is_boss_stage(int slot, const std::vector<Stage>& slots, const std::string& source_dir) {
    // A source that is missing or does not parse counts as no boss below, so no special is held
    // back for it.
    if (!slots.empty()) return slots[size_t(slot)].boss_hp > 0;
    std::string text, why;
    Stage s;
    return load_text_file(source_dir + stage_stem(slot) + ".tmx", &text, &why, TMX_MAX_BYTES) &&
           parse_tmx(text, &s, &why) && s.boss_hp > 0;
}

// The title's recorded play runs the ten stages as one game: a later stage starts
// where the digest of the stage before it, beside this one, ends. And as many
// specials are kept as there are boss stages after this one.
void set_start(CommandLine& cl, const std::vector<Stage>& slots) {
    std::string why;
    // Slots 0 and 10 are each character's first stage and have no stage before them, so they keep
    // the default start even without --fresh.
    if (!cl.fresh && cl.slot % 10 != 0) {
        // Looked up beside the stem, not the source: with -o in another directory, the earlier
        // digests must be there too. Slot 12 reads the digest of slot 11.
        const std::string before = dir_of(cl.stem) + stage_stem(cl.slot - 1) + ".digest";
        std::string text;
        StageDigest d;
        if (!load_text_file(before, &text, &why, TMX_MAX_BYTES) || !parse_digest(text, &d, &why))
            usage("cannot read " + before + " (record the stages in order, or give --fresh) " + why);
        cl.opt.start = start_after(d);
    }
    // Stops at the end of the character's ten slots: from slot 12 it checks 13 to 19, and from
    // slot 19 nothing, so the last stage adds no special to keep.
    for (int later = cl.slot + 1; later < (cl.slot / 10 + 1) * 10; ++later)
        if (is_boss_stage(later, slots, dir_of(cl.source))) ++cl.opt.keep_specials;
    std::printf("%s: starts with score %d, HP %d, %d specials; keeps %d for the bosses after\n",
                stage_stem(cl.slot).c_str(), cl.opt.start.score, cl.opt.start.hp, cl.opt.start.special,
                cl.opt.keep_specials);
}

// Re-digests a recording after a change that alters how it plays, without a search.
int digest_only(const CommandLine& cl, const Stage& stage, const Bytes& data) {
    // Plays from the start that set_start took from the digest before, so after a change to the
    // game the stages must be redone in order, each one building on the new digest of the last.
    std::string text, why;
    Bytes input;
    if (!load_text_file(cl.stem + ".input", &text, &why, TMX_MAX_BYTES) || !parse_input(text, &input, &why))
        usage("cannot read " + cl.stem + ".input " + why);
    const StageRun run = replay_stage(stage, cl.slot, data, input, cl.opt.start);
    const bool ok = run.cleared_by_rules && !run.died;
    std::printf("%s: %s; HP lost %d, enemies destroyed %d, score %d\n", stage_stem(cl.slot).c_str(),
                ok ? "the recording clears the stage" : "the recording does NOT clear the stage", run.hp_lost,
                run.kills, run.digest.score);
    // A recording that no longer clears the stage returns here before saving, so its old digest
    // stays as it was.
    if (!ok || !save_file(cl.stem + ".digest", text_bytes(write_digest(run.digest)))) return 1;
    std::printf("  wrote %s.digest\n", cl.stem.c_str());
    return 0;
}

}   // namespace

// Returns the program's exit status. The figures are printed for a failed search too, since they
// show how far it got.
int report_search(const std::string& name, const SearchResult& r, const std::string& stem, bool write_cut) {
    if (r.found && r.cut)
        std::printf("%s: cut: %s after a first clear, before the steps that look for a better one\n", name.c_str(),
                    r.error.c_str());
    else
        std::printf("%s: %s\n", name.c_str(), r.found ? "cleared" : ("not cleared: " + r.error).c_str());
    std::printf("  updates used %u (%zu bytes), HP lost %d, enemies destroyed %d, boss %s%s, score %d\n",
                r.replay.updates, r.recording.size(), r.replay.hp_lost, r.replay.kills,
                r.replay.boss_seen ? (r.replay.boss_beaten ? "beaten in " : "not beaten after ") : "none",
                r.replay.boss_seen ? (std::to_string(r.replay.boss_updates) + " updates").c_str() : "",
                r.replay.digest.score);
    std::printf("  search %.1f s, %d steps, %llu game updates, %.0f updates per processor second\n", r.seconds, r.steps,
                static_cast<unsigned long long>(r.updates), r.updates_per_core_second);
    // Leaves before any file is touched, so a failed search does not overwrite an earlier
    // recording.
    if (!r.found) return 1;
    // A cut result keeps its own status even when it is written, so a script can tell it from a
    // full search.
    const int done = r.cut ? SEARCH_EXIT_CUT : 0;
    if (r.cut && !write_cut) {
        std::printf("  nothing written: give a longer --time-limit, or --write-cut to write it all the same\n");
        return done;
    }
    if (!save_file(stem + ".input", text_bytes(write_input(r.recording))) ||
        !save_file(stem + ".digest", text_bytes(write_digest(r.replay.digest)))) {
        std::fprintf(stderr, "orvel-search-stage: cannot write %s.input/.digest\n", stem.c_str());
        return 1;
    }
    std::printf("  wrote %s.input and %s.digest%s\n", stem.c_str(), stem.c_str(), r.cut ? " (cut)" : "");
    return done;
}

int search_stage_main(int argc, char** argv) {
    // Must come first: the restart replaces the process, and work done before it would be lost and
    // repeated.
    restart_with_huge_pages(argv);
    CommandLine cl = parse_command_line(argc, argv);
    Bytes data;
    std::string why;
    if (!load_file(cl.data_path, &data, &why)) usage(why);
    std::vector<Stage> slots;
    const Stage stage = load_stage(cl, &slots);
    // Problems found here are only printed; the search goes on with the stage as it is.
    for (const std::string& problem : validate_stage(stage)) std::fprintf(stderr, "%s\n", problem.c_str());
    // Needs the slot and stem that load_stage settles, and must run before either path below, as
    // both the replay and the search begin from cl.opt.start.
    set_start(cl, slots);
    if (cl.digest_only) return digest_only(cl, stage, data);
    const SearchResult r = search_stage(stage, cl.slot, data, cl.opt);
    return report_search(stage_stem(cl.slot), r, cl.stem, cl.write_cut);
}
