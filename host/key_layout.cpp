// Physical keys to the game's virtual keys.
#include "host/key_layout.h"

#include "host/host.h"

int host_virtual_key(int usage, int32_t symbol) {
    switch (usage) {
    case HID_RETURN:
    case HID_KP_ENTER: return HOST_VK_RETURN;
    case HID_LCTRL:
    case HID_RCTRL: return HOST_VK_CONTROL;
    case HID_ESCAPE: return HOST_VK_ESCAPE;
    case HID_SPACE: return HOST_VK_SPACE;
    case HID_LEFT: return HOST_VK_LEFT;
    case HID_UP: return HOST_VK_UP;
    case HID_RIGHT: return HOST_VK_RIGHT;
    case HID_DOWN: return HOST_VK_DOWN;
    default: break;
    }
    // The game binds and names letters by the key codes Windows gives, which
    // follow the layout: AZERTY's A key is A wherever it sits.
    if (symbol >= 'a' && symbol <= 'z') return HOST_VK_A + (symbol - 'a');
    if (symbol >= 'A' && symbol <= 'Z') return HOST_VK_A + (symbol - 'A');
    // A letter key whose layout gives no ASCII character (Cyrillic, Greek...)
    // keeps the letter of its place, or the game could not be played there;
    // one that gives another character (AZERTY's comma on QWERTY's M) is not a letter.
    const bool ascii = symbol > 0 && symbol < 0x80;
    if (!ascii && usage >= HID_A && usage <= HID_Z) return HOST_VK_A + (usage - HID_A);
    return -1;
}
