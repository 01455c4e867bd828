// Loaded into the SDL game (LD_PRELOAD) by orvel-startup-bench: at the game's
// first present, writes the processor time the whole process has used since
// exec and the monotonic clock to the descriptor ORVEL_FIRST_PRESENT_FD names,
// then ends the process at once.
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" void SDL_RenderPresent(SDL_Renderer*) {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                       static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    const char* fd = std::getenv("ORVEL_FIRST_PRESENT_FD");
    if (fd) {
        char line[96];
        const int n =
            std::snprintf(line, sizeof line, "%.6f %lld.%09ld\n", cpu, static_cast<long long>(now.tv_sec), now.tv_nsec);
        if (n > 0 && write(std::atoi(fd), line, static_cast<size_t>(n)) < 0) _exit(3);
    }
    _exit(0);
}
