// The game on the headless back end, driven from the command line: for tests,
// tools and benchmarks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/play.h"
#include "host/headless.h"
#include "host/headless_audio.h"
#include "host/headless_render.h"
#include "platform/app.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/map.h"
#include "world/player.h"
#include "world/scene.h"

namespace {

// Reads the command line into file-level variables and requests to the headless host, then runs
// the game through WinMain with two hooks installed. The frame hook starts the game asked for with
// --start and prints a JSON line at each scene change it sees; the limit hook notes the scene for
// the closing status. The hooks receive only a frame number, so the variables below carry what
// main parsed over to them. Relative paths are settled before the change of directory, and the
// hooks are set before WinMain, which returns only when the run is over.
struct StartRequest {
    bool wanted = false;
    int character = 0;
    int stage = 1;
    int mode = PLAY_MODE_LIVE;
};

StartRequest g_start;
bool g_events = false;
// Starts at -1, which is no scene's index, so the first check with --events on prints a line
// whatever the scene is.
int g_last_scene = -1;
// The scene as the run ended, before the shut-down set it idle.
int g_final_scene = -1;
// When a run ends without reaching the limit hook, g_final_scene stays -1 and print_status falls
// back to the current g_scene.
void on_limit(uint32_t) { g_final_scene = g_scene; }

// On standard output when asked for with --help, else on standard error.
[[noreturn]] void usage(const char* message, bool asked = false) {
    FILE* to = asked ? stdout : stderr;
    if (message && *message) std::fprintf(stderr, "orvel-headless: %s\n", message);
    std::fprintf(to,
                 "usage: orvel-headless [--dir DIR] [--frames N] [--keys FILE] [--start C:S:MODE]\n"
                 "                      [--status] [--events] [--shot FRAME:PATH]... [--audio-out PATH]\n"
                 "  MODE is live, playback or record; C is 0 or 1; S is 1..10\n");
    // Help exits with 0, a bad command line with 2. Because this never returns, main needs no
    // error path after a call to it.
    std::exit(asked ? 0 : 2);
}

// Accepts plain decimal digits up to max and leaves *out untouched on failure. There is no lower
// bound, so callers that refuse zero test for it themselves.
bool parse_uint(const std::string& text, unsigned long max, unsigned long* out) {
    // Ten characters are enough for 4294967295, the largest max passed in. Leading zeros count
    // towards the length, so an eleven-digit 00000000001 is refused.
    if (text.empty() || text.size() > 10) return false;
    // strtoul alone would skip leading spaces and take a sign, turning "-1" into a huge value, so
    // every character is checked first.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (v > max) return false;
    *out = v;
    return true;
}

// The fields a run is followed by from outside, shared by --status and --events.
std::string game_fields(int scene) {
    // Returns the members without the surrounding braces, so each caller can put its own fields
    // before or after them. The scene is a parameter because the status may report an earlier one
    // than g_scene.
    std::ostringstream o;
    o << "\"scene\":" << scene << ",\"stage\":" << g_stage << ",\"character\":" << g_character
      << ",\"play_mode\":" << g_play_mode << ",\"score\":" << g_score << ",\"hi_score\":" << g_hi_score
      << ",\"player_hp\":" << g_player_hp << ",\"boss_hp\":" << g_boss_hp << ",\"boss_hp_max\":" << g_boss_hp_max
      << ",\"input_cursor\":" << g_input_cursor << ",\"input_length\":" << g_input_length;
    return o.str();
}

void print_event_on_scene_change(uint32_t frame) {
    if (!g_events || g_scene == g_last_scene) return;
    g_last_scene = g_scene;
    std::printf("{\"frame\":%u,%s}\n", frame, game_fields(g_scene).c_str());
}

void on_frame(uint32_t frame) {
    // Checked both before and after the start below: at frame 0 the title gets its own line, and
    // the scene start_new_game leads to gets another with the same frame number.
    print_event_on_scene_change(frame);
    // Begin the game once start-up has reached the title, as its start item would.
    if (g_start.wanted && frame == 0 && g_scene == SCENE_TITLE) {
        g_start.wanted = false;
        // The choices must be in the globals before start_new_game, which takes no arguments.
        g_character = g_start.character;
        g_stage = g_start.stage;
        g_play_mode = g_start.mode;
        start_new_game();
    }
    print_event_on_scene_change(frame);
}

std::string json_string(const std::string& s) {
    std::string out = "\"";
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative, pass the c <
    // 0x20 test and be escaped wrongly. As it is, UTF-8 text goes through unchanged.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void print_status() {
    std::ostringstream o;
    o << "{" << game_fields(g_final_scene >= 0 ? g_final_scene : g_scene) << ",\"frames\":" << headless_frames_started()
      << ",\"message_boxes\":[";
    bool first = true;
    for (const HeadlessMessageBox& box : headless_message_boxes()) {
        if (!first) o << ",";
        first = false;
        o << "{\"caption\":" << json_string(box.caption) << ",\"text\":" << json_string(box.text) << "}";
    }
    o << "]}";
    std::printf("%s\n", o.str().c_str());
}

// An empty or already absolute path comes back as it is, and so does a relative one if the working
// directory can't be read. From /tmp, "a.png" becomes "/tmp/a.png".
std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

}   // namespace

int main(int argc, char** argv) {
    // Done before the flags are read, since --frames hands its limit to the host from inside the
    // loop.
    headless_reset();
    bool status = false;
    std::string dir;
    std::string keys_path;
    std::vector<std::pair<uint32_t, std::string>> shots;
    std::string audio_out;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. The next
        // argument is taken whatever it looks like, even if it begins with dashes.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(("missing value for " + flag).c_str());
            return argv[++i];
        };
        if (flag == "--help" || flag == "-h") {
            usage(nullptr, true);
        } else if (flag == "--dir") {
            dir = value();
        } else if (flag == "--frames") {
            unsigned long n = 0;
            if (!parse_uint(value(), 0xFFFFFFFFul, &n) || n == 0) usage("--frames needs a positive number");
            headless_set_frame_limit(static_cast<uint32_t>(n));
        } else if (flag == "--keys") {
            keys_path = value();
        } else if (flag == "--start") {
            std::string v = value();
            auto a = v.find(':');
            // A missing first colon carries npos over into b, so the one test below covers both.
            // For "1:3:live", a is 1 and b is 3, giving character "1", stage "3" and mode "live".
            auto b = a == std::string::npos ? a : v.find(':', a + 1);
            if (b == std::string::npos) usage("--start needs C:S:MODE");
            unsigned long c = 0, s = 0;
            std::string mode = v.substr(b + 1);
            if (!parse_uint(v.substr(0, a), 1, &c) || !parse_uint(v.substr(a + 1, b - a - 1), 10, &s) || s < 1)
                usage("--start needs a character 0..1 and a stage 1..10");
            g_start.wanted = true;
            g_start.character = static_cast<int>(c);
            g_start.stage = static_cast<int>(s);
            if (mode == "live")
                g_start.mode = PLAY_MODE_LIVE;
            else if (mode == "playback")
                g_start.mode = PLAY_MODE_PLAYBACK;
            else if (mode == "record")
                g_start.mode = PLAY_MODE_RECORD;
            else
                usage("--start mode must be live, playback or record");
        } else if (flag == "--status") {
            status = true;
        } else if (flag == "--events") {
            g_events = true;
        } else if (flag == "--shot") {
            std::string v = value();
            // Split at the first colon, so the path may hold more of them: "12:out:a.png" means
            // frame 12 and the path "out:a.png".
            auto colon = v.find(':');
            unsigned long frame = 0;
            if (colon == std::string::npos || colon + 1 >= v.size() ||
                !parse_uint(v.substr(0, colon), 0xFFFFFFFFul, &frame))
                usage("--shot needs FRAME:PATH");
            shots.emplace_back(static_cast<uint32_t>(frame), v.substr(colon + 1));
        } else if (flag == "--audio-out") {
            audio_out = value();
        } else {
            usage(("unknown flag " + flag).c_str());
        }
    }
    // Paths given on the command line are taken before the working directory changes.
    if (!keys_path.empty()) {
        // The script is read whole and loaded now, so a bad one stops the program with a usage
        // message before the game starts.
        std::ifstream in(keys_path);
        if (!in) usage(("cannot read key script " + keys_path).c_str());
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!headless_load_key_script(text.str(), &error)) usage((keys_path + ": " + error).c_str());
    }
    for (auto& shot : shots) headless_request_shot(shot.first, absolute(shot.second));
    if (!audio_out.empty()) headless_audio_out(absolute(audio_out));
    if (!dir.empty() && chdir(dir.c_str()) != 0) usage(("cannot enter directory " + dir).c_str());

    headless_set_frame_hook(on_frame);
    headless_set_limit_hook(on_limit);
    int code = WinMain(nullptr, nullptr, "", 1);
    headless_audio_finish();
    // A shot may name a frame the run never reached. That is reported on standard error but does
    // not change the exit code, which is WinMain's own.
    for (const std::string& path : headless_pending_shots())
        std::fprintf(stderr, "orvel-headless: no frame presented for %s\n", path.c_str());
    if (status) print_status();
    std::fflush(stdout);
    return code;
}
