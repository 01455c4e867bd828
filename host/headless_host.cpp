// The headless back end: no window system, a virtual clock, keys from a
// script, message boxes recorded, faults injectable.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/headless_audio.h"
#include "host/headless_render.h"
#include "host/host_internal.h"

namespace {

struct KeyEvent {
    uint32_t frame;
    bool down;
    int vk;
};

// Everything headless_reset restores by assigning a new State. frames_started doubles as the
// number of the frame about to begin.
struct State {
    uint32_t clock = 0;
    bool first_read_of_frame = false;
    uint32_t frames_started = 0;
    uint32_t frame_limit = 0;
    bool limit_sent = false;
    HeadlessFrameHook hook = nullptr;
    HeadlessFrameHook limit_hook = nullptr;
    std::vector<KeyEvent> keys;   // sorted by frame, stable
    // Index of the first event not yet delivered; the entries before it are spent.
    size_t next_key = 0;
    bool window_created = false;
    bool window_shown = false;
    std::string title;
    std::vector<HeadlessMessageBox> boxes;
    std::set<std::string> failing_files;
    uint32_t fail_alloc_countdown = 0;
    bool fail_window = false;
    std::map<std::string, uint32_t> writes;
};

State& state() {
    static State s;
    return s;
}

}   // namespace

void backend_init() {}

bool backend_create_window(HostWindowRec* window, int, int, int, int) {
    State& s = state();
    if (s.fail_window) return false;
    s.window_created = true;
    s.title = window->title;
    return true;
}

void backend_show_window(HostWindowRec*) { state().window_shown = true; }
void backend_destroy_window(HostWindowRec*) {}
void backend_pump() {}

// Tries three things in order: key events that are due, the frame limit, then a new frame. It
// returns true after posting a message or a quit, and false only when a frame has begun. Keys for
// a frame are therefore posted in an earlier call than the one that starts it.
bool backend_queue_empty() {
    State& s = state();
    const uint32_t frame = s.frames_started;
    // The comparison also catches events added late: one for frame 3 is still delivered when frame
    // 5 is next. All that are due go out in one call, in order.
    if (s.next_key < s.keys.size() && s.keys[s.next_key].frame <= frame) {
        while (s.next_key < s.keys.size() && s.keys[s.next_key].frame <= frame) {
            const KeyEvent& e = s.keys[s.next_key++];
            HostWindowRec* w = host_current_window();
            host_queue_push(HostMessage{w, e.down ? HOST_WM_KEYDOWN : HOST_WM_KEYUP, e.vk, 0});
        }
        return true;
    }
    // A limit of 3 lets frames 0, 1 and 2 run and stops before frame 3, after any keys due for
    // frame 3 have been posted.
    if (s.frame_limit != 0 && frame >= s.frame_limit) {
        if (s.limit_sent) {
            // The game ignored the close: end the loop all the same.
            host_post_quit_message(0);
            return true;
        }
        s.limit_sent = true;
        if (s.limit_hook) s.limit_hook(frame);
        HostWindowRec* w = host_current_window();
        if (w)
            host_queue_push(HostMessage{w, HOST_WM_CLOSE, 0, 0});
        else
            host_post_quit_message(0);
        return true;
    }
    if (s.hook) s.hook(frame);
    s.frames_started = frame + 1;
    s.first_read_of_frame = true;
    return false;
}

void backend_desktop_size(int* width, int* height) {
    *width = 1920;
    *height = 1080;
}

uint32_t backend_time_ms() {
    State& s = state();
    // With the clock at 100, the reads of a frame return 100, 101, 102 and so on. Because later
    // reads move time, a loop that waits by polling the clock comes to an end.
    if (s.first_read_of_frame) {
        s.first_read_of_frame = false;
        return s.clock;
    }
    s.clock += 1;
    return s.clock;
}

bool backend_may_open(const char* name, bool write) {
    State& s = state();
    // A refused open returns before the count, so only permitted opens for writing are counted.
    if (s.failing_files.count(name)) return false;
    if (write) ++s.writes[name];
    return true;
}

bool backend_may_alloc() {
    State& s = state();
    // The first test keeps a counter at 0 from wrapping. Set to 2, one allocation passes, the next
    // fails, and those after it pass again.
    if (s.fail_alloc_countdown != 0 && --s.fail_alloc_countdown == 0) return false;
    return true;
}

void backend_message_box(HostWindowRec*, const char* text, const char* caption) {
    state().boxes.push_back(HeadlessMessageBox{caption, text});
}

// ---- Controls ----

void headless_reset() {
    host_core_reset();
    // Must come before the audio reset, which takes the present clock as its starting point. With
    // the old clock at 5000 it would see the new one as set back and drop the time before its
    // first mix.
    state() = State{};
    headless_audio_reset();
    headless_render_reset();
}

void headless_set_clock(uint32_t ms) { state().clock = ms; }
// Moving the clock mixes no sound by itself; the audio side measures the whole step when it next
// catches up.
void headless_advance_clock(uint32_t ms) { state().clock += ms; }
uint32_t headless_clock() { return state().clock; }
uint32_t headless_frames_started() { return state().frames_started; }
void headless_set_frame_limit(uint32_t frames) {
    state().frame_limit = frames;
    // Forgets that a close was sent, so the new limit sends its own before resorting to a quit.
    state().limit_sent = false;
}
void headless_set_frame_hook(HeadlessFrameHook hook) { state().hook = hook; }
void headless_set_limit_hook(HeadlessFrameHook hook) { state().limit_hook = hook; }

void headless_add_key_event(uint32_t frame, bool down, int virtual_key) {
    auto& keys = state().keys;
    KeyEvent e{frame, down, virtual_key};
    // The search starts at next_key, so a late event is never placed among the spent ones, where
    // it would be missed. upper_bound puts it after events of the same frame, so a down and an up
    // added for frame 5 keep their order.
    auto it = std::upper_bound(keys.begin() + static_cast<long>(state().next_key), keys.end(), e,
                               [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    keys.insert(it, e);
}

namespace {

int key_from_name(const std::string& name) {
    static const std::map<std::string, int> names = {
        {"enter", 13}, {"ctrl", 17}, {"esc", 27}, {"space", 32}, {"left", 37}, {"up", 38}, {"right", 39}, {"down", 40},
    };
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    // A letter key's code is its capital's: "a" gives 65. Names are matched in lower case only, so
    // "A" is refused.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return 'A' + (name[0] - 'a');
    return -1;
}

// Plain decimal digits only: no sign, no space, no NUL, nothing after them.
bool parse_frame(const std::string& text, uint32_t* out) {
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // Checked at every digit, so the 64-bit value cannot overflow however long the text:
        // 4294967295 passes and 4294967296 is refused.
        if (v > 0xFFFFFFFFu) return false;
    }
    *out = static_cast<uint32_t>(v);
    return true;
}

}   // namespace

bool headless_load_key_script(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Events wait here until the whole script has parsed, so a malformed line leaves the schedule
    // as it was.
    std::vector<KeyEvent> parsed;
    while (std::getline(in, line)) {
        ++number;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frame_text, action, key, extra;
        // Blank lines and lines holding only a comment are skipped, but they still count in the
        // line number reported.
        if (!(words >> frame_text)) continue;
        // Exactly three words are wanted; a fourth makes the line malformed.
        bool ok = static_cast<bool>(words >> action >> key) && !(words >> extra);
        uint32_t frame = 0;
        ok = ok && parse_frame(frame_text, &frame);
        ok = ok && (action == "down" || action == "up");
        int vk = ok ? key_from_name(key) : -1;
        if (!ok || vk < 0) {
            if (error) *error = "line " + std::to_string(number) + ": expected 'FRAME down|up KEY'";
            return false;
        }
        parsed.push_back(KeyEvent{frame, action == "down", vk});
    }
    for (const KeyEvent& e : parsed) headless_add_key_event(e.frame, e.down, e.vk);
    return true;
}

// Goes straight to the key state, with no message queued and no wait for a frame.
void headless_set_key(int virtual_key, bool down) { host_set_key_down(virtual_key, down); }

bool headless_window_created() { return state().window_created; }
bool headless_window_shown() { return state().window_shown; }
const std::string& headless_window_title() { return state().title; }
const std::vector<HeadlessMessageBox>& headless_message_boxes() { return state().boxes; }
void headless_fail_file_open(const std::string& name) { state().failing_files.insert(name); }
void headless_fail_alloc_at(uint32_t nth) { state().fail_alloc_countdown = nth; }
void headless_fail_window_creation(bool fail) { state().fail_window = fail; }
uint32_t headless_file_writes(const std::string& name) {
    // Uses find because indexing the map would add an entry for a name that was merely asked
    // about.
    auto it = state().writes.find(name);
    return it == state().writes.end() ? 0 : it->second;
}
