// The host layer: the small set of operating-system services the game needs,
// provided on Linux by one of two back ends (SDL2 for play, headless for tests).
// Only files in host/ may include SDL.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Window and message queue ------------------------------------------------

using HostWindow = struct HostWindowRec*;   // null while no window exists

// Message numbers follow the values the game's window procedure expects.
enum : uint32_t {
    HOST_WM_NULL = 0x0000,
    HOST_WM_DESTROY = 0x0002,
    HOST_WM_CLOSE = 0x0010,
    HOST_WM_QUIT = 0x0012,
    HOST_WM_KEYDOWN = 0x0100,   // wparam: virtual-key code
    HOST_WM_KEYUP = 0x0101,
    HOST_WM_PAINT = 0x000F,
};

struct HostMessage {
    HostWindow window;
    uint32_t message;
    intptr_t wparam;
    intptr_t lparam;
};

using HostWindowProc = intptr_t (*)(HostWindow window, uint32_t message, intptr_t wparam, intptr_t lparam);

// The one window class; its procedure receives every message dispatched to the window.
bool host_register_window_class(const char* class_name, HostWindowProc proc);
// Creates the (hidden) top-level window. w and h are the outer size; the client
// area is always 640 by 480. Returns null on failure.
HostWindow host_create_window(const char* class_name, const char* title, int x, int y, int w, int h);
void host_show_window(HostWindow window);
// Sends HOST_WM_DESTROY to the procedure (synchronously), then removes the window.
void host_destroy_window(HostWindow window);
bool host_window_exists(HostWindow window);
// Default handling of a message the game does not handle; closing is not implied.
intptr_t host_default_window_proc(HostWindow window, uint32_t message, intptr_t wparam, intptr_t lparam);
// Queues HOST_WM_QUIT with the given code.
void host_post_quit_message(int code);
// Posts a message to the queue (used by back ends and tests).
void host_post_message(HostWindow window, uint32_t message, intptr_t wparam, intptr_t lparam);
// Takes one message off the queue; false when none is waiting. Key messages
// update the key state as they are taken.
bool host_peek_message(HostMessage* out);
// Runs the window procedure for the message; returns its result.
intptr_t host_dispatch_message(const HostMessage* msg);

// Desktop size, and the frame metrics used to size the outer window.
void host_desktop_size(int* width, int* height);
int host_frame_border_x();   // one side's frame width
int host_frame_border_y();   // one side's frame height
int host_caption_height();
// Moves and sizes the window (outer size), above every other window or not.
void host_set_window_pos(HostWindow window, bool topmost, int x, int y, int width, int height);

// ---- Clock -----------------------------------------------------------------------

// Milliseconds since an arbitrary start, wrapping as an unsigned 32-bit counter.
uint32_t host_time_ms();
void host_time_begin_period(uint32_t ms);
void host_time_end_period(uint32_t ms);

// ---- Keyboard ------------------------------------------------------------------

// Windows virtual-key codes used by the game.
enum : int {
    HOST_VK_RETURN = 13,
    HOST_VK_CONTROL = 17,
    HOST_VK_ESCAPE = 27,
    HOST_VK_SPACE = 32,
    HOST_VK_LEFT = 37,
    HOST_VK_UP = 38,
    HOST_VK_RIGHT = 39,
    HOST_VK_DOWN = 40,
    HOST_VK_A = 65,
    HOST_VK_Z = 90,
};
// Key state as of the key messages already taken from the queue: the top bit of
// the 16-bit result (0x8000, negative) is set while the key is down.
int16_t host_key_state(int virtual_key);

// ---- Files (working directory) -------------------------------------------------------

using HostFile = struct HostFileRec*;   // null: could not be opened
// Only plain files open; a link, FIFO, device or directory is refused at once.
// HOST_FILE_CREATE_NEW removes whatever is left under the name and makes the
// file afresh, so it never writes through a link into another file.
enum HostFileMode { HOST_FILE_READ, HOST_FILE_WRITE_TRUNCATE, HOST_FILE_CREATE_NEW };
HostFile host_file_open(const char* name, HostFileMode mode);
// Returns the count of bytes actually transferred.
uint32_t host_file_read(HostFile file, void* buffer, uint32_t count);
uint32_t host_file_write(HostFile file, const void* buffer, uint32_t count);
enum HostSeek { HOST_SEEK_BEGIN, HOST_SEEK_CURRENT, HOST_SEEK_END };
// Returns the new position, or 0xFFFFFFFF on failure.
uint32_t host_file_seek(HostFile file, int32_t offset, HostSeek from);
// The file's size, or 0xFFFFFFFF on failure.
uint32_t host_file_size(HostFile file);
// Flushes what was written to the disk; false when it could not be.
bool host_file_sync(HostFile file);
// False when the data may not all have reached the file.
bool host_file_close(HostFile file);
// Puts `from` in place of `to` in one step, so `to` is never left half written.
// Refused when `to` is there but is not a plain file, or is one the player may
// not write (write-protected); a replaced file's permissions pass to `from`.
bool host_file_replace(const char* from, const char* to);
bool host_file_remove(const char* name);
// True only when nothing at all stands under the name; false when something
// does, or when that cannot be told.
bool host_file_missing(const char* name);
// A name beside `name` for a file to be written and then put in its place: one
// per process, so two games saving in one directory never take each other's.
void host_file_temp_name(const char* name, char* out, size_t size);
// Removes the files host_file_temp_name gave processes that no longer run
// (saves killed before their file was put in place); another game's file
// stays while that game runs.
void host_file_remove_stale_temps(const char* name);

// ---- Heap ------------------------------------------------------------------------

void* host_alloc(size_t size);
void host_free(void* block);

// ---- Message box ----------------------------------------------------------------

// Shows a modal box with one OK button; always also writes "caption: text" to stderr.
void host_message_box(HostWindow owner, const char* text, const char* caption);
