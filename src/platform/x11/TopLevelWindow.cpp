/*
 * Finds the window-manager-managed ancestor of an embedded window by walking XQueryTree parents,
 * and reads or asks for its _NET_WM_STATE_ABOVE state. HasProperty only tests whether a property
 * exists. SetAbove first checks that an EWMH window manager runs, since only one would answer the
 * request.
 */
#include "platform/x11/TopLevelWindow.h"

#include <X11/Xatom.h>

namespace platform::x11 {

namespace {

bool HasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A read of length 0 fetches no data, only the type; a missing property reports type None.
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && type != None;
}

bool WindowManagerRuns(Display* display) {
    return HasProperty(display, DefaultRootWindow(display),
                       XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
}

}  // namespace

Window TopLevelWindow::Find(Display* display, Window inside) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Window current = inside;
    Window rootChild = None;
    while (current != None) {
        if (HasProperty(display, current, wmState)) return current;
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        // XQueryTree fails when the window no longer exists, and then the result is None.
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return None;
        if (children) XFree(children);
        // Example: inside → host frame → root child → root; without WM_STATE on any of them, the
        // root child is returned.
        if (parent == root || parent == None) {
            rootChild = current;
            break;
        }
        current = parent;
    }
    return rootChild;
}

bool TopLevelWindow::SetAbove(Display* display, Window topLevel, bool above) {
    if (topLevel == None || !WindowManagerRuns(display)) return false;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = topLevel;
    message.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    message.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    // data.l[2] stays 0: no second property changes along with the first.
    message.xclient.data.l[3] = 1;  // asked for by a normal application
    // The request goes to the root with the redirect masks, so that the window manager gets it
    // rather than the window.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    return true;
}

bool TopLevelWindow::IsAbove(Display* display, Window topLevel) {
    if (topLevel == None) return false;
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads at most 64 atoms of the state list; atoms beyond that are not looked at.
    const int status = XGetWindowProperty(display, topLevel,
                                          XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                                          False, XA_ATOM, &type, &format, &count, &after, &data);
    bool found = false;
    // With format 32 Xlib hands the items back as longs, which matches the Atom array read here.
    if (status == Success && data && format == 32) {
        const auto* states = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || states[i] == above;
    }
    if (data) XFree(data);
    return found;
}

}  // namespace platform::x11
