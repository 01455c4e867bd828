// Which of the game's virtual keys a physical key is, for a back end that
// reports keys both by position and by the symbol the keyboard layout gives.
#pragma once
#include <cstdint>

// usage: the key's position as a USB HID keyboard usage (SDL's scancodes are
// these). symbol: what the layout puts on it, a Unicode code point for a
// character key. Letters follow the symbol, so on any Latin layout the key
// labelled Z is Z; a layout without Latin letters keeps them where QWERTY has
// them. Enter, Ctrl, Esc, Space and the arrows go by position. -1: a key the
// game does not read.
int host_virtual_key(int usage, int32_t symbol);

// The usages host_virtual_key reads by position.
constexpr int HID_A = 4;
constexpr int HID_Z = 29;
constexpr int HID_RETURN = 40;
constexpr int HID_ESCAPE = 41;
constexpr int HID_SPACE = 44;
constexpr int HID_RIGHT = 79;
constexpr int HID_LEFT = 80;
constexpr int HID_DOWN = 81;
constexpr int HID_UP = 82;
constexpr int HID_KP_ENTER = 88;
constexpr int HID_LCTRL = 224;
constexpr int HID_RCTRL = 228;
