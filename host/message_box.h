// Message boxes shown in a process of their own: the game waits for the box
// without being deaf to the signals that end it at any other moment.
#pragma once

// Shows the box and returns once the player has closed it.
using HostBoxShow = void (*)(const char* text, const char* caption);

// Runs show(text, caption) in a process of its own and waits for it while
// watching SIGTERM and SIGINT. Either signal ends that process at once, with
// every process it started, and is returned for the caller to act on; 0 when
// the box was closed.
int host_run_box_process(HostBoxShow show, const char* text, const char* caption);

// Whether a key, as an X keysym, closes a box as its OK button does: Return,
// keypad Enter or Esc.
bool host_box_key_closes(unsigned long keysym);
