// The SDL game's start-up as a whole process, from exec to its first present
// (bench/first_present.cpp stops it there), by processor time and wall time,
// against a bare libpng decode of the same atlas in this process. Runs each in
// turn and keeps the least of each. SDL's offscreen video driver and dummy
// sound driver are used unless a display is given. Several games (a build
// before a change and one after) are started in turn, each printed beside the
// decode.
//
//   orvel-startup-bench [--game-dir DIR] [--runs N] [GAME...]   (default: this build's SDL game)
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/image.h"
#include "platform/archive.h"

namespace {

double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double monotonic_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One start of the game in `dir`: false when it did not reach a present.
bool start_game(const std::string& game, const std::string& dir, double* cpu, double* wall) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const double start = monotonic_seconds();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (chdir(dir.c_str()) != 0) _exit(2);
        setenv("ORVEL_FIRST_PRESENT_FD", std::to_string(fds[1]).c_str(), 1);
        setenv("LD_PRELOAD", ORVEL_FIRST_PRESENT_LIB, 1);
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(2);
    }
    close(fds[1]);
    char line[128] = {};
    size_t got = 0;
    for (ssize_t n; got + 1 < sizeof line && (n = read(fds[0], line + got, sizeof line - 1 - got)) > 0;)
        got += static_cast<size_t>(n);
    close(fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    double presented = 0.0;
    return std::sscanf(line, "%lf %lf", cpu, &presented) == 2 && (*wall = presented - start) > 0.0;
}

}   // namespace

int main(int argc, char** argv) {
    std::string dir = ORVEL_GAME_DIR;
    std::vector<std::string> games;
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--game-dir") && i + 1 < argc)
            dir = argv[++i];
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argv[i][0] != '-')
            games.push_back(std::filesystem::absolute(argv[i]).string());
        else {
            std::fprintf(stderr, "usage: orvel-startup-bench [--game-dir DIR] [--runs N] [GAME]\n");
            return 2;
        }
    }
    if (games.empty()) games.push_back(ORVEL_SDL_GAME);
    // The game writes its score table where it runs: run it in a scratch copy.
    namespace fs = std::filesystem;
    const fs::path scratch = fs::temp_directory_path() / ("orvel-startup-bench-" + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(scratch, error);
    for (const char* name : {"data.dat", "map.dat"}) fs::copy_file(fs::path(dir) / name, scratch / name, error);
    if (error || chdir(scratch.c_str()) != 0 || !load_archive()) {
        std::fprintf(stderr, "orvel-startup-bench: cannot read the game in %s\n", dir.c_str());
        return 1;
    }
    uint32_t size = 0;
    const uint8_t* atlas = archive_entry(ARCHIVE_ATLAS, &size);
    std::vector<double> game_cpu(games.size(), 1e9), game_wall(games.size(), 1e9);
    std::vector<int> started(games.size(), 0);
    double decode_cpu = 1e9, decode_wall = 1e9;
    for (int r = 0; r < runs; ++r) {
        for (size_t g = 0; g < games.size(); ++g) {
            double cpu = 0.0, wall = 0.0;
            if (!start_game(games[g], scratch.string(), &cpu, &wall)) continue;
            ++started[g];
            game_cpu[g] = std::min(game_cpu[g], cpu);
            game_wall[g] = std::min(game_wall[g], wall);
        }
        const double w0 = monotonic_seconds(), c0 = thread_seconds();
        HostImage image;
        if (!image_decode_png(atlas, size, &image)) {
            std::fprintf(stderr, "orvel-startup-bench: the atlas does not decode\n");
            return 1;
        }
        decode_cpu = std::min(decode_cpu, thread_seconds() - c0);
        decode_wall = std::min(decode_wall, monotonic_seconds() - w0);
    }
    free_archive();
    chdir("/");
    fs::remove_all(scratch, error);
    std::printf("bare atlas decode (least of %d): %.1f ms processor, %.1f ms wall\n", runs, decode_cpu * 1e3,
                decode_wall * 1e3);
    int code = 0;
    for (size_t g = 0; g < games.size(); ++g) {
        if (started[g] == 0) {
            std::printf("%s: never presented a frame\n", games[g].c_str());
            code = 1;
            continue;
        }
        std::printf(
            "%s, exec to first present (least of %d): %.1f ms processor, %.1f ms wall; ratio %.2f by "
            "processor time (goal at most 1.25), %.2f by wall time\n",
            games[g].c_str(), started[g], game_cpu[g] * 1e3, game_wall[g] * 1e3, game_cpu[g] / decode_cpu,
            game_wall[g] / decode_wall);
    }
    return code;
}
