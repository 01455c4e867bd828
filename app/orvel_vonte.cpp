// The game on the SDL back end. The command line is ignored.
#include "platform/app.h"

int main() { return WinMain(nullptr, nullptr, "", 1); }
