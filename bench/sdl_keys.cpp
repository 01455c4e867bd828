// Loaded into the SDL game (LD_PRELOAD) by bench/sdl_game_use.sh: presses keys
// at given times, so that the game can be measured in play without a person at
// the keyboard. ORVEL_KEYS lists presses as MS:KEY separated by commas (MS
// counted from the game's first look at its events; KEY enter, up, down, left,
// right, z, x or c); each key is let go 60 ms after it went down.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Press {
    Uint32 at;
    SDL_Scancode key;
    bool down_sent, up_sent;
};

std::vector<Press> read_presses() {
    std::vector<Press> out;
    const char* text = std::getenv("ORVEL_KEYS");
    if (!text) return out;
    const std::string all = text;
    const struct {
        const char* name;
        SDL_Scancode key;
    } names[] = {{"enter", SDL_SCANCODE_RETURN}, {"up", SDL_SCANCODE_UP},       {"down", SDL_SCANCODE_DOWN},
                 {"left", SDL_SCANCODE_LEFT},    {"right", SDL_SCANCODE_RIGHT}, {"z", SDL_SCANCODE_Z},
                 {"x", SDL_SCANCODE_X},          {"c", SDL_SCANCODE_C}};
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find(',', at), all.size());
        const std::string item = all.substr(at, end - at);
        const size_t colon = item.find(':');
        if (colon != std::string::npos)
            for (const auto& n : names)
                if (item.substr(colon + 1) == n.name)
                    out.push_back({static_cast<Uint32>(std::strtoul(item.c_str(), nullptr, 10)), n.key, false, false});
        at = end + 1;
    }
    return out;
}

void send(SDL_Scancode key, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&e);
}

}   // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
    using Poll = int (*)(SDL_Event*);
    static const Poll real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    static std::vector<Press> presses = read_presses();
    static const Uint32 start = SDL_GetTicks();
    const Uint32 now = SDL_GetTicks() - start;
    for (Press& p : presses) {
        if (!p.down_sent && now >= p.at) {
            p.down_sent = true;
            send(p.key, true);
        }
        if (p.down_sent && !p.up_sent && now >= p.at + 60) {
            p.up_sent = true;
            send(p.key, false);
        }
    }
    return real ? real(event) : 0;
}
