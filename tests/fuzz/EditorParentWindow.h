#pragma once

#include <X11/Xlib.h>

#include <cstdint>

class ByteSource;

// The host's window for the editor in a sequence run, on the X display of the run (a
// virtual one), with real input for whatever lies inside it through the XTEST extension.
// Main thread only.
class EditorParentWindow {
public:
    EditorParentWindow() = default;
    ~EditorParentWindow();
    EditorParentWindow(const EditorParentWindow&) = delete;
    EditorParentWindow& operator=(const EditorParentWindow&) = delete;

    // False when there is no display with XTEST: the run then goes on without windows.
    bool Open();
    bool IsOpen() const { return display_ != nullptr; }
    // The window's XID as effEditOpen takes it.
    void* Parent() const;
    // The XID of a window that existed and is gone.
    void* GoneWindow();
    // Destroys the window, with the editor inside it, and makes a new one.
    void Replace();
    // One pointer move, button or key, at a point in or near the window.
    void Input(ByteSource& source);
    // Lets go of every button and key still held, and reads the window's events.
    void ReleaseAll();
    void Pump();

private:
    void MakeWindow();

    Display* display_ = nullptr;
    Window window_ = None;
    unsigned heldButtons_ = 0;  // bit n: button n is down
    unsigned char heldKey_ = 0;
    bool controlHeld_ = false;
};
