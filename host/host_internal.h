// Shared between host_core.cpp and the two back ends; not for the game's code.
#pragma once
#include <cstdint>
#include "host/host.h"

struct HostWindowRec {
    char class_name[100];
    char title[100];
    bool shown;
};

// Back-end hooks called by the shared core.
void backend_init();   // first use of the host layer
bool backend_create_window(HostWindowRec* window, int x, int y, int w, int h);
void backend_show_window(HostWindowRec* window);
void backend_destroy_window(HostWindowRec* window);
// Moves waiting input into the queue (host_queue_push); called before a take.
void backend_pump();
// Called when the queue is empty and a frame is about to run. May queue
// messages instead; returns true when it did.
bool backend_queue_empty();
void backend_desktop_size(int* width, int* height);
uint32_t backend_time_ms();
bool backend_may_open(const char* name, bool write);
bool backend_may_alloc();
void backend_message_box(HostWindowRec* owner, const char* text, const char* caption);

void host_queue_push(const HostMessage& message);
HostWindowRec* host_current_window();
void host_set_key_down(int virtual_key, bool down);
void host_core_reset();
