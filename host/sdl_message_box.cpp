// The SDL host's message box. SDL's own box under X waits in the game's
// process, deaf to SIGTERM, and takes the keyboard only while the pointer is
// over it when no window manager gives it the focus. This one is drawn with
// Xlib in a process of its own, takes the focus itself, and closes on Return
// or Esc as well as on its button; SDL's box remains where there is no X server.
#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "host/host_internal.h"
#include "host/message_box.h"

namespace {

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct Box {
    int width, height;
    XRectangle button;
};

Box lay_out(XFontStruct* font, const char* text) {
    const int text_width =
        font ? XTextWidth(font, text, static_cast<int>(std::strlen(text))) : 8 * static_cast<int>(std::strlen(text));
    Box box{};
    box.width = std::max(text_width + 48, 220);
    box.height = 110;
    box.button = XRectangle{static_cast<short>((box.width - 80) / 2), 64, 80, 28};
    return box;
}

void draw(Display* d, Window w, GC gc, XFontStruct* font, const Box& box, const char* text) {
    const unsigned long black = BlackPixel(d, DefaultScreen(d));
    const unsigned long white = WhitePixel(d, DefaultScreen(d));
    XSetForeground(d, gc, white);
    XFillRectangle(d, w, gc, 0, 0, static_cast<unsigned>(box.width), static_cast<unsigned>(box.height));
    XSetForeground(d, gc, black);
    const int ascent = font ? font->ascent : 10;
    XDrawString(d, w, gc, 24, 24 + ascent, text, static_cast<int>(std::strlen(text)));
    const XRectangle& b = box.button;
    // The default button's double frame: Return and Esc press it.
    XDrawRectangle(d, w, gc, b.x, b.y, b.width, b.height);
    XDrawRectangle(d, w, gc, b.x + 2, b.y + 2, b.width - 4u, b.height - 4u);
    const int ok_width = font ? XTextWidth(font, "OK", 2) : 16;
    XDrawString(d, w, gc, b.x + (b.width - ok_width) / 2, b.y + (b.height + ascent) / 2 - 1, "OK", 2);
}

bool on_button(const Box& box, int x, int y) {
    const XRectangle& b = box.button;
    return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}

void show_box(const char* text, const char* caption) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
        return;
    }
    // A focus the window manager refuses is no reason to end the box.
    XSetErrorHandler(ignore_x_error);
    const int screen = DefaultScreen(d);
    XFontStruct* font = XLoadQueryFont(d, "fixed");
    const Box box = lay_out(font, text);
    const int x = std::max(0, (DisplayWidth(d, screen) - box.width) / 2);
    const int y = std::max(0, (DisplayHeight(d, screen) - box.height) / 3);
    const Window w =
        XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(box.width),
                            static_cast<unsigned>(box.height), 1, BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, w, caption);
    Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &delete_window, 1);
    Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = box.width;
        hints->min_height = hints->max_height = box.height;
        XSetWMNormalHints(d, w, hints);
        XFree(hints);
    }
    XSelectInput(d, w, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    GC gc = XCreateGC(d, w, 0, nullptr);
    if (font) XSetFont(d, gc, font->fid);
    XMapRaised(d, w);

    bool pressed_on_button = false;
    for (bool open = true; open;) {
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case MapNotify:
            // Without a window manager nothing else gives the box the keyboard.
            XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
            break;
        case Expose:
            if (e.xexpose.count == 0) draw(d, w, gc, font, box, text);
            break;
        case KeyPress: open = !host_box_key_closes(XLookupKeysym(&e.xkey, 0)); break;
        case ButtonPress:
            pressed_on_button = e.xbutton.button == Button1 && on_button(box, e.xbutton.x, e.xbutton.y);
            break;
        case ButtonRelease:
            open = !(pressed_on_button && e.xbutton.button == Button1 && on_button(box, e.xbutton.x, e.xbutton.y));
            pressed_on_button = false;
            break;
        case ClientMessage: open = static_cast<Atom>(e.xclient.data.l[0]) != delete_window; break;
        case DestroyNotify: open = false; break;   // destroyed from outside
        default: break;
        }
    }
    XFreeGC(d, gc);
    if (font) XFreeFont(d, font);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

}   // namespace

void backend_message_box(HostWindowRec*, const char* text, const char* caption) {
    // The game then ends as the signal would end it at any other moment.
    if (const int sig = host_run_box_process(show_box, text, caption)) std::raise(sig);
}
