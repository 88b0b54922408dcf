#include "engine/X11Desktop.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace lv {

namespace {

bool g_badRequest = false;

// A window named by a property may be gone (a manager that quit): asking
// about it must not end the game the way Xlib's own handler would.
int noteError(Display*, XErrorEvent*) {
    g_badRequest = true;
    return 0;
}

// The first item of a property of type `type` and format 32 on `window`,
// read into `out`; false if it is not there.
bool readFirst(Display* display, Window window, Atom property, Atom type, unsigned long& out) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &left, &data);
    const bool found = status == Success && actualType == type && format == 32 && count >= 1 && data;
    if (found) out = reinterpret_cast<unsigned long*>(data)[0];
    if (data) XFree(data);
    return found;
}

bool supportsFullscreen(Display* display, Window root) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // The list of what the manager supports is a few hundred atoms at most.
    const int status = XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &actualType, &format,
                                          &count, &left, &data);
    bool found = false;
    if (status == Success && actualType == XA_ATOM && format == 32 && data) {
        const auto* atoms = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data) XFree(data);
    return found;
}

}  // namespace

bool x11ManagerLacksFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);

    XSync(display, False);
    g_badRequest = false;
    auto* previous = XSetErrorHandler(noteError);
    // A running manager names a window of its own on the root, and that
    // window names itself: a name left behind by a manager that quit does not.
    unsigned long managerWindow = 0, named = 0;
    bool managed = readFirst(display, root, check, XA_WINDOW, managerWindow) &&
                   readFirst(display, Window(managerWindow), check, XA_WINDOW, named) && named == managerWindow;
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_badRequest) managed = false;
    return !managed || !supportsFullscreen(display, root);
}

}  // namespace lv
